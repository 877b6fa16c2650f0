/*
 * Prepares captured images for recognition and upload: decodes them upright, scales them, flips
 * them and writes them as JPEG. The synchronous helpers share one encoder, and the asynchronous
 * mirror check builds on them by sending a small copy to the backend and flipping the full image
 * only on a clear yes. Its failures leave the image as it was.
 */
#include "data/services/prescription_scan/scan_image_utils.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/universal/async_support.h"
#include "utils/upright_image.h"

#include <QBuffer>

#include <optional>

namespace halvex {

namespace {

// JPEG has no alpha channel, so the image is brought to RGB32 before it is saved.
QByteArray jpegBytes(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality);
    return out;
}

// The mirror image, or none when the bytes do not decode.
std::optional<QByteArray> flipped(const QByteArray& bytes) {
    // No size limit is passed, so the mirror image keeps the full resolution.
    const std::optional<QImage> image = decodeUpright(bytes);
    if (!image) return std::nullopt;
    return jpegBytes(image->mirrored(true, false), 90);
}

}  // namespace

namespace ScanImageUtils {

QByteArray compress(const QByteArray& image, int maxEdge, int quality) {
    const std::optional<QImage> decoded = decodeUpright(image, maxEdge);
    if (!decoded) throw ImageDecodeError();
    return jpegBytes(*decoded, quality);
}

// Quality comes before maxEdge here but after it in compress. Both are int, so swapped arguments
// would compile.
QByteArray compressToBase64(const QByteArray& image, int quality, int maxEdge) {
    return compress(image, maxEdge, quality).toBase64();
}

QByteArray flipHorizontal(const QByteArray& image) { return flipped(image).value_or(image); }

}  // namespace ScanImageUtils

namespace ScanOrientationHelper {

QCoro::Task<MirrorCorrection> correctMirroring(BackendClient* client, QByteArray image) {
    bool mirrored = false;
    try {
        // Caught by the handler below, so a missing client takes the same way as a failed call:
        // one log line and the input back.
        if (!client) throw std::runtime_error("no backend client");
        // Decoding, scaling and encoding a camera photo takes long enough to stall the window: on a worker.
        const QByteArray small = co_await onWorker([image] { return ScanImageUtils::compressToBase64(image, 70, 800); });
        const Json answer = co_await invokeFunction(*client, u"gemini_detect_mirror"_qs, Json{{"image_base64", small.toStdString()}});
        // The type is tested before get, so that a text such as "true" counts as not mirrored
        // instead of throwing.
        mirrored = answer.is_object() && answer.contains("mirrored") && answer["mirrored"].is_boolean() &&
                   answer["mirrored"].get<bool>();
    } catch (const BackendException& e) {
        if (e.status > 0)
            debugLog(u"gemini_detect_mirror failed: "_qs + statusAndCode(e));
        else
            debugLog(u"correctMirroring failed; using original bytes: "_qs + e.message);
    } catch (const std::exception& e) {
        debugLog(u"correctMirroring failed; using original bytes: "_qs + QString::fromUtf8(e.what()));
    }
    if (!mirrored) co_return MirrorCorrection{image, false};
    const std::optional<QByteArray> flippedImage = co_await onWorker([image] { return flipped(image); });
    // If the full image gives no flipped copy, changed stays false, so it is true only when the
    // bytes really are new ones.
    if (!flippedImage) co_return MirrorCorrection{image, false};
    co_return MirrorCorrection{*flippedImage, true};
}

}  // namespace ScanOrientationHelper

// Without an error code the text is the status and a trailing space, as in "500 ".
QString statusAndCode(const BackendException& e) { return QString::number(e.status) + u' ' + e.code.value_or(QString()); }

}  // namespace halvex
