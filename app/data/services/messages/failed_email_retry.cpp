/*
 * Sends one retry request to the backend, sorts the outcome into sent, refused or failed, and
 * words the toast for the two unhappy kinds.
 */
#include "data/services/messages/failed_email_retry.h"

#include "core/debug_log.h"
#include "data/services/backend/function_answer.h"

namespace halvex {

QCoro::Task<FailedEmailRetryAnswer> requestFailedEmailRetry(FunctionInvoker invoke, qint64 mailId, QString address) {
    const Json body{{"sent_email_id", mailId}, {"recipient_email", address.toStdString()}};
    const FunctionAnswer answer = co_await callFunctionForAnswer(std::move(invoke), u"retry_failed_email"_qs, body);
    // Has to come before ok() and reason(): without an answer the error text is in `failure`, and
    // the result is `failed`, not `refused`.
    if (!answer.answered) {
        debugLog(u"❌ retry_failed_email error: "_qs + answer.failure);
        co_return FailedEmailRetryAnswer{.kind = FailedEmailRetryAnswer::Kind::failed, .reason = answer.failure};
    }
    if (answer.ok()) co_return FailedEmailRetryAnswer{.kind = FailedEmailRetryAnswer::Kind::sent};
    const QString reason = answer.reason();
    debugLog(u"❌ Erneutes Senden fehlgeschlagen: "_qs + reason);
    co_return FailedEmailRetryAnswer{.kind = FailedEmailRetryAnswer::Kind::refused, .reason = reason};
}

// Only `failed` is singled out, so `sent` would get the refusal text; check the kind before
// calling.
QString failedEmailRetryToast(const FailedEmailRetryAnswer& answer) {
    return answer.kind == FailedEmailRetryAnswer::Kind::failed ? u"Erneutes Senden fehlgeschlagen."_qs
                                                               : u"Erneutes Senden fehlgeschlagen. Bitte erneut versuchen."_qs;
}

}  // namespace halvex
