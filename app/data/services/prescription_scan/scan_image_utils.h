#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

namespace ScanImageUtils {
// The image for the AI scan: decoded (none for bytes that do not decode), its longer edge at most
// 1600 pixels, as JPEG of quality 90, base64-encoded.
std::optional<QByteArray> compressToBase64(const QByteArray& image);
}  // namespace ScanImageUtils

namespace ScanOrientationHelper {
// Asks the backend whether the photo is mirrored left to right; the flipped image when it is, else
// the same bytes (also on any failure, and without a client).
QCoro::Task<QByteArray> correctMirroring(BackendClient* client, QByteArray image);
}  // namespace ScanOrientationHelper

}  // namespace halvex
