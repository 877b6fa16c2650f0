/*
 * Sends the trimmed description and the accent colour to a server function and decodes the base64
 * picture in its answer. Backend errors and unusable answers both end as an empty optional, so
 * callers need no exception handling for them; caught errors are logged first.
 */
#include "data/services/avatar_generator/avatar_generator_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"

namespace halvex {

QCoro::Task<std::optional<QByteArray>> AvatarGeneratorServiceImpl::generate(QString accentColor, QString description) {
    const QString trimmed = description.trimmed();
    // Checked before the request, so a description such as "  ab  " costs no call.
    if (trimmed.size() < 3) co_return std::nullopt;
    Json answer;
    try {
        answer = co_await invokeFunction(m_client, u"gemini_avatar"_qs,
                                         Json{{"description", trimmed.toStdString()}, {"accent_color", accentColor.toStdString()}});
    } catch (const BackendException& e) {
        // A status above 0 means the function itself answered, so its body can explain the
        // refusal.
        if (e.kind == BackendException::Kind::Function && e.status > 0) {
            // A textual "detail" is logged as it is, any other value as JSON; without the key the
            // whole body is logged.
            const bool hasDetail = e.body.is_object() && e.body.contains("detail");
            const QString detail = hasDetail ? (e.body["detail"].is_string()
                                                    ? QString::fromStdString(e.body["detail"].get<std::string>())
                                                    : QString::fromStdString(e.body["detail"].dump()))
                                             : QString::fromStdString(e.body.dump());
            debugLog(u"❌ Avatar konnte nicht erzeugt werden ("_qs + QString::number(e.status) + u"): "_qs + detail);
        } else {
            debugLog(u"❌ Avatar konnte nicht erzeugt werden: "_qs + e.message);
        }
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(u"❌ Avatar konnte nicht erzeugt werden: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // The type is checked first because get<std::string>() throws on other types, and this is
    // outside the try block.
    if (!answer.is_object() || !answer.contains("image_base64") || !answer["image_base64"].is_string()) co_return std::nullopt;
    const QByteArray encoded = QByteArray::fromStdString(answer["image_base64"].get<std::string>());
    if (encoded.isEmpty()) co_return std::nullopt;
    // Decoding is strict: one invalid character rejects the whole picture instead of yielding
    // damaged bytes.
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) co_return std::nullopt;
    co_return decoded.decoded;
}

}  // namespace halvex
