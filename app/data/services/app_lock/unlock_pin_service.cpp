/*
 * Stores and fetches readable PIN copies through one backend function, with the "action" field
 * choosing between the two. Exceptions derived from std::exception end here as a log line, so
 * callers see a finished task or an empty result instead of an error.
 */
#include "data/services/app_lock/unlock_pin_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"

namespace halvex {

QString unlockPinOwnerKind(UnlockPinOwner owner) { return owner == UnlockPinOwner::therapist ? u"therapist"_qs : u"user"_qs; }

// The PIN is taken by value, so the coroutine holds its own copy.
QCoro::Task<void> UnlockPinService::storeCopy(qint64 id, UnlockPinOwner owner, QString pin) {
    try {
        Json body = {{"action", "store"}, {"kind", unlockPinOwnerKind(owner).toStdString()}, {"id", id}, {"pin", pin.toStdString()}};
        co_await invokeFunction(m_backend, u"unlock_pin"_qs, std::move(body));
    } catch (const std::exception& e) {
        debugLog(u"⚠️ unlock_pin store failed: "_qs + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<QString>> UnlockPinService::reveal(qint64 id, UnlockPinOwner owner) {
    try {
        Json body = {{"action", "reveal"}, {"kind", unlockPinOwnerKind(owner).toStdString()}, {"id", id}};
        const Json answer = co_await invokeFunction(m_backend, u"unlock_pin"_qs, std::move(body));
        // An answer without a text "pin" is not logged; it falls through to the empty result, just
        // as a failed call does.
        if (answer.is_object() && answer.contains("pin") && answer["pin"].is_string())
            co_return QString::fromStdString(answer["pin"].get<std::string>());
    } catch (const std::exception& e) {
        debugLog(u"⚠️ unlock_pin reveal failed: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

}  // namespace halvex
