#include "data/services/prescription_scan/prescription_scan_service.h"
#include "data/services/prescription_scan/scan_image_utils.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/universal/async_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace halvex {

namespace {

std::optional<QImage> decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

QByteArray jpegBytes(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality);
    return out;
}

// Failures are logged by status and error code only: the answer may hold what was read.
QString failureText(const BackendException& e) {
    return QString::number(e.status) + u' ' + e.code.value_or(e.message);
}

}  // namespace

std::optional<QByteArray> PrescriptionScanServiceImpl::compressedJpeg(const QByteArray& bytes, int maxEdge, int quality) {
    std::optional<QImage> image = decoded(bytes);
    if (!image) return std::nullopt;
    const int w = image->width(), h = image->height();
    if (w > maxEdge || h > maxEdge) {
        const double factor = double(maxEdge) / double(std::max(w, h));
        *image = image->scaled(std::max(1, int(std::lround(w * factor))), std::max(1, int(std::lround(h * factor))),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return jpegBytes(*image, quality);
}

QByteArray PrescriptionScanServiceImpl::flippedHorizontally(const QByteArray& bytes) {
    const std::optional<QImage> image = decoded(bytes);
    if (!image) return bytes;
    return jpegBytes(image->mirrored(true, false), 90);
}

namespace ScanImageUtils {
std::optional<QByteArray> compressToBase64(const QByteArray& image) {
    const std::optional<QByteArray> jpeg = PrescriptionScanServiceImpl::compressedJpeg(image, 1600, 90);
    if (!jpeg) return std::nullopt;
    return jpeg->toBase64();
}
}  // namespace ScanImageUtils

namespace ScanOrientationHelper {
QCoro::Task<QByteArray> correctMirroring(BackendClient* client, QByteArray image) {
    // Decoding, scaling and encoding a camera photo takes long enough to stall the window: on a worker.
    const std::optional<QByteArray> small =
        co_await onWorker([image] { return PrescriptionScanServiceImpl::compressedJpeg(image, 800, 70); });
    if (!small || !client) {
        debugLog(u"correctMirroring failed; using original bytes"_qs);
        co_return image;
    }
    bool mirrored = false;
    try {
        const Json answer = co_await invokeFunction(*client, u"gemini_detect_mirror"_qs,
                                                    Json{{"image_base64", small->toBase64().toStdString()}});
        mirrored = answer.is_object() && answer.contains("mirrored") && answer["mirrored"].is_boolean() &&
                   answer["mirrored"].get<bool>();
    } catch (const BackendException& e) {
        debugLog(u"gemini_detect_mirror failed: "_qs + failureText(e));
    } catch (const std::exception& e) {
        debugLog(u"correctMirroring failed; using original bytes: "_qs + QString::fromUtf8(e.what()));
    }
    if (!mirrored) co_return image;
    co_return co_await onWorker([image] { return PrescriptionScanServiceImpl::flippedHorizontally(image); });
}
}  // namespace ScanOrientationHelper

QCoro::Task<QByteArray> PrescriptionScanServiceImpl::correctMirroring(QByteArray image) {
    co_return co_await ScanOrientationHelper::correctMirroring(m_client, std::move(image));
}

QCoro::Task<std::optional<Json>> PrescriptionScanServiceImpl::scanWithAi(QByteArray image) {
    const QByteArray corrected = co_await correctMirroring(image);
    debugLog(u"Start scanning prescription: "_qs + QString::number(corrected.size()));
    const std::optional<QByteArray> encoded = co_await onWorker([corrected] { return ScanImageUtils::compressToBase64(corrected); });
    if (!encoded || !m_client) co_return std::nullopt;
    debugLog(u"Compressed size "_qs + QString::number(encoded->size()));
    Json answer;
    try {
        answer = co_await invokeFunction(*m_client, u"gemini_scan"_qs,
                                         Json{{"type", "prescription"}, {"image_base64", encoded->toStdString()}});
    } catch (const BackendException& e) {
        debugLog(u"gemini_scan failed: "_qs + failureText(e));
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(u"Error invoking gemini_scan: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) co_return std::nullopt;
    Json data = answer["data"];
    if (!corrected.isSharedWith(image))
        data["_scan_image_bytes"] = Json::binary(std::vector<std::uint8_t>(corrected.begin(), corrected.end()));
    co_return data;
}

QCoro::Task<PrescriptionScanOutcome> PrescriptionScanServiceImpl::scanWithOcr(QByteArray image) {
    co_return PrescriptionScanOutcome{.status = PrescriptionScanStatus::ocrUnsupported, .image = image};
}

}  // namespace halvex
