#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace halvex {

class BackendClient;
class BackendException;

// Bytes that hold no image the codecs read (JPEG, PNG, BMP and the other installed formats).
class ImageDecodeError : public std::runtime_error {
public:
    ImageDecodeError() : std::runtime_error("Could not decode image") {}
};

// The shared steps of every captured image. Each returns a new array and leaves its input alone. They
// decode and encode synchronously: asynchronous callers run them on a worker.
namespace ScanImageUtils {
// Decoded and turned upright by its orientation tag, scaled down so that neither side exceeds maxEdge
// (rounded to the nearest pixel, halves away from zero), as baseline JPEG of the quality. Throws
// ImageDecodeError.
QByteArray compress(const QByteArray& image, int maxEdge, int quality = 90);
// compress, then standard Base64 with "=" fill.
QByteArray compressToBase64(const QByteArray& image, int quality, int maxEdge = 1600);
// Mirrored left to right as JPEG of quality 90, unscaled; bytes that do not decode come back unchanged.
QByteArray flipHorizontal(const QByteArray& image);
}  // namespace ScanImageUtils

// The outcome of the mirror check: the image to go on with, and whether it differs from the input.
struct MirrorCorrection {
    QByteArray image;
    bool changed = false;
};

namespace ScanOrientationHelper {
// Asks the backend ("gemini_detect_mirror", on a copy of at most 800 pixels at JPEG quality 70) whether
// the image is mirrored; the flipped full-size image when it is, else the input (also on every failure
// and without a client). Never throws.
QCoro::Task<MirrorCorrection> correctMirroring(BackendClient* client, QByteArray image);
}  // namespace ScanOrientationHelper

// A refused AI call for the debug log: its status and error code, never the answer's body (it may hold
// what the image shows).
QString statusAndCode(const BackendException& e);

}  // namespace halvex
