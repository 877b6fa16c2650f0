#include "data/services/prescription_scan/prescription_scan_service.h"
#include "data/services/prescription_scan/scan_image_utils.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/universal/async_support.h"

namespace halvex {

QCoro::Task<std::optional<Json>> PrescriptionScanServiceImpl::scanWithAi(QByteArray image) {
    const MirrorCorrection corrected = co_await ScanOrientationHelper::correctMirroring(m_client, image);
    debugLog(u"Start scanning prescription: "_qs + QString::number(corrected.image.size()));
    std::optional<QByteArray> encoded;
    try {
        const QByteArray bytes = corrected.image;
        encoded = co_await onWorker([bytes] { return ScanImageUtils::compressToBase64(bytes, 90); });
    } catch (const ImageDecodeError& e) {
        debugLog(u"Error invoking gemini_scan: "_qs + QString::fromUtf8(e.what()));
    }
    if (!encoded || !m_client) co_return std::nullopt;
    debugLog(u"Compressed size "_qs + QString::number(encoded->size()));
    Json answer;
    try {
        answer = co_await invokeFunction(*m_client, u"gemini_scan"_qs,
                                         Json{{"type", "prescription"}, {"image_base64", encoded->toStdString()}});
    } catch (const BackendException& e) {
        debugLog(e.status > 0 ? u"gemini_scan failed: "_qs + statusAndCode(e) : u"Error invoking gemini_scan: "_qs + e.message);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(u"Error invoking gemini_scan: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) co_return std::nullopt;
    Json data = answer["data"];
    if (corrected.changed)
        data["_scan_image_bytes"] = Json::binary(std::vector<std::uint8_t>(corrected.image.begin(), corrected.image.end()));
    co_return data;
}

QCoro::Task<PrescriptionScanOutcome> PrescriptionScanServiceImpl::scanWithOcr(QByteArray image) {
    co_return PrescriptionScanOutcome{.status = PrescriptionScanStatus::ocrUnsupported, .image = image};
}

}  // namespace halvex
