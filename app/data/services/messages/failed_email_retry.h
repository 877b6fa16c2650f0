#pragma once

#include "data/services/app_context/app_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace halvex {

// What retry_failed_email answered for one mail and address.
struct FailedEmailRetryAnswer {
    enum class Kind {
        sent,     // status 200 with "ok" true
        refused,  // any other answer; `reason` is its "error", or "Unbekannter Fehler"
        failed,   // no answer (network, or the call threw); `reason` is the error
    };
    Kind kind = Kind::failed;
    QString reason;
};

// Asks the backend to send the mail again to the (trimmed, non-empty) address and writes the debug line
// of a refusal ("❌ Erneutes Senden fehlgeschlagen: ") or failure ("❌ retry_failed_email error: ").
QCoro::Task<FailedEmailRetryAnswer> requestFailedEmailRetry(FunctionInvoker invoke, qint64 mailId, QString address);

// The toast of an answer that is not `sent`.
QString failedEmailRetryToast(const FailedEmailRetryAnswer& answer);

}  // namespace halvex
