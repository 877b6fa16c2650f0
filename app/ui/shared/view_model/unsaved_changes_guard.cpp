#include "ui/shared/view_model/unsaved_changes_guard.h"

namespace halvex {

namespace {
DiscardGuardHandle g_current;
}

DiscardGuardHandle UnsavedChangesGuard::currentDiscardGuard() { return g_current; }

void UnsavedChangesGuard::setCurrentDiscardGuard(DiscardGuardHandle guard) { g_current = std::move(guard); }

void UnsavedChangesGuard::clearCurrentDiscardGuardIf(const DiscardGuardHandle& guard) {
    if (g_current && g_current == guard) g_current.reset();
}

QCoro::Task<bool> confirmDiscardIfNeeded() {
    // Keep the guard alive while it asks, even if its screen goes away meanwhile.
    const DiscardGuardHandle guard = g_current;
    if (!guard || !*guard) co_return true;
    co_return co_await (*guard)();
}

}  // namespace halvex
