/*
 * Sends a POST through the client and maps the answer: a failed status throws, an empty body gives
 * null, and other content has to parse as JSON.
 */
#include "data/services/backend/functions_client.h"

#include "core/safe_json.h"

namespace halvex {

QCoro::Task<Json> invokeFunction(BackendClient& client, QString name, Json body, RequestOptions options) {
    HttpRequest r;
    r.method = "POST";
    r.path = u"/functions/v1/"_qs + name;
    r.body = QByteArray::fromStdString(body.dump());
    r.headers = options.headers;
    const HttpResponse res = co_await client.send(std::move(r));
    if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Function, res.status, res.body);
    // Checked before parsing, since empty text is not valid JSON and would be thrown as an invalid
    // answer.
    if (res.body.trimmed().isEmpty()) co_return Json(nullptr);
    Json j = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    if (j.is_discarded())
        throw BackendException(BackendException::Kind::Function, res.status, std::nullopt, u"invalid JSON answer"_qs);
    co_return j;
}

}  // namespace halvex
