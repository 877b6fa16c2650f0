#include "data/services/messages/failed_email_retry.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"

namespace halvex {

namespace {

QString reasonOf(const Json& answer) {
    if (!answer.is_object() || !answer.contains("error") || answer["error"].is_null()) return u"Unbekannter Fehler"_qs;
    const Json& e = answer["error"];
    return e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump());
}

}  // namespace

QCoro::Task<FailedEmailRetryAnswer> requestFailedEmailRetry(FunctionInvoker invoke, qint64 mailId, QString address) {
    const Json body{{"sent_email_id", mailId}, {"recipient_email", address.toStdString()}};
    Json answer;
    QString failure;
    bool answered = false;
    try {
        answer = co_await invoke(u"retry_failed_email"_qs, body);
        answered = true;
    } catch (const BackendException& e) {
        // An answer with another status is a refusal, not a failed call.
        if (e.status > 0) {
            answer = e.body.is_object() ? e.body : Json{{"error", e.code.value_or(QString()).toStdString()}};
            answer["ok"] = false;
            answered = true;
        } else {
            failure = e.message;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!answered) {
        debugLog(u"❌ retry_failed_email error: "_qs + failure);
        co_return FailedEmailRetryAnswer{.kind = FailedEmailRetryAnswer::Kind::failed, .reason = failure};
    }
    if (answer.is_object() && answer.value("ok", Json()) == Json(true))
        co_return FailedEmailRetryAnswer{.kind = FailedEmailRetryAnswer::Kind::sent};
    const QString reason = reasonOf(answer);
    debugLog(u"❌ Erneutes Senden fehlgeschlagen: "_qs + reason);
    co_return FailedEmailRetryAnswer{.kind = FailedEmailRetryAnswer::Kind::refused, .reason = reason};
}

QString failedEmailRetryToast(const FailedEmailRetryAnswer& answer) {
    return answer.kind == FailedEmailRetryAnswer::Kind::failed ? u"Erneutes Senden fehlgeschlagen."_qs
                                                               : u"Erneutes Senden fehlgeschlagen. Bitte erneut versuchen."_qs;
}

}  // namespace halvex
