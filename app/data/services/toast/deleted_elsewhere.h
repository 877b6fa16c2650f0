#pragma once

#include "data/services/toast/toast_service.h"

#include <QObject>
#include <QString>

namespace halvex {

// Tells that a save found its record deleted at another desk meanwhile (UpdateResult::Gone): "<what>
// wurde inzwischen gelöscht.", e.g. what = "Der Patient". A blocked toast: nothing failed on this
// device, so nothing goes to crash reporting.
inline void tellDeletedElsewhere(ToastService& toasts, QObject* where, const QString& what) {
    toasts.logBlocked(where, what + QStringLiteral(" wurde inzwischen gelöscht."));
}

}  // namespace halvex
