/*
 * Calls create_form_token and folds a thrown failure as well as an unusable answer into an empty
 * optional; a caller learns that there is no link, not why.
 */
#include "data/services/backend/form_link.h"

#include "core/debug_log.h"
#include "data/services/backend/functions_client.h"

namespace halvex {

QCoro::Task<std::optional<QString>> requestFormLink(BackendClient* backend, Json body) {
    if (!backend) co_return std::nullopt;
    try {
        const Json answer = co_await invokeFunction(*backend, u"create_form_token"_qs, std::move(body));
        // Needs the JSON boolean true; 1, "true" or a missing "ok" gives no link.
        if (answer.is_object() && answer.value("ok", Json()) == Json(true) && answer.contains("url") &&
            answer["url"].is_string())
            co_return QString::fromStdString(answer["url"].get<std::string>());
    } catch (...) {
        debugLog(u"❌ create_form_token failed"_qs);
    }
    co_return std::nullopt;
}

}  // namespace halvex
