#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace halvex {

// A screen's veto on leaving it: completes with true (the user may leave) or false (stay).
using DiscardGuard = std::function<QCoro::Task<bool>()>;
// The registered guard; its identity decides whether a screen still owns the slot.
using DiscardGuardHandle = std::shared_ptr<const DiscardGuard>;

// The one process-wide slot of the screen that may hold unsaved edits.
class UnsavedChangesGuard {
public:
    static DiscardGuardHandle currentDiscardGuard();
    static void setCurrentDiscardGuard(DiscardGuardHandle guard);
    // Empties the slot only when it still holds this guard.
    static void clearCurrentDiscardGuardIf(const DiscardGuardHandle& guard);
};

// True at once when no guard is registered, else the registered guard's answer.
QCoro::Task<bool> confirmDiscardIfNeeded();

}  // namespace halvex
