/*
 * Compresses an image on a worker, sends it to the backend's AI scan as a document of unknown kind
 * and wraps the answer's data object with its type. Refused calls and unusable answers end as none
 * with a log line or silently, while a decoding error reaches the caller.
 */
#include "data/services/prescription_scan/scan_document_helper.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/prescription_scan/scan_image_utils.h"
#include "data/services/universal/async_support.h"

namespace halvex {

QCoro::Task<std::optional<ScanDocumentResult>> ScanDocumentHelper::scan(QByteArray image) {
    debugLog(u"Start unified scan: "_qs + QString::number(image.size()) + u" bytes"_qs);
    // A decoding failure is the caller's to handle.
    const QByteArray encoded = co_await onWorker([image] { return ScanImageUtils::compressToBase64(image, 90, 1600); });
    // Checked after the compression, so bytes that are no image throw even when there is no
    // client.
    if (!m_client) co_return std::nullopt;
    try {
        const Json answer = co_await invokeFunction(*m_client, u"gemini_scan"_qs,
                                                    Json{{"type", "document"}, {"image_base64", encoded.toStdString()}});
        if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) co_return std::nullopt;
        const Json& data = answer["data"];
        const auto type = data.find("type");
        // A missing or null type becomes "unknown" and the fields are kept. A type that is no
        // string, such as 5, makes get throw, and the handler below turns the whole answer into
        // none.
        ScanDocumentResult result{
            .type = type == data.end() || type->is_null() ? u"unknown"_qs : QString::fromStdString(type->get<std::string>()),
            .data = data};
        co_return result;
    } catch (const BackendException& e) {
        if (e.status > 0)
            debugLog(u"gemini_scan failed: "_qs + statusAndCode(e));
        else
            debugLog(u"Error invoking gemini_scan: "_qs + e.message);
    } catch (const std::exception& e) {
        debugLog(u"Error invoking gemini_scan: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

}  // namespace halvex
