#include "utils/avatar_image_utils.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halvex {

namespace {

// An untrusted file never decodes into more than this (megabytes), and one that declares more pixels is
// not decoded at all.
constexpr int kAllocationLimitMb = 256;
constexpr qint64 kMaxPixels = 50'000'000;

// The picture as a viewer shows it (orientation applied), or a null image.
QImage decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMb);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * qint64(declared.height()) > kMaxPixels) return {};
    return reader.read();
}

QByteArray encode(const QImage& image, const char* format, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) return {};
    return out;
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    // JPEG has no alpha: the colour channels are kept as they are.
    return encode(image.convertToFormat(QImage::Format_RGB32), "JPEG", quality);
}

}  // namespace

bool isDisplayDecodableImage(const QByteArray& bytes) {
    if (bytes.size() < 12) return false;
    const QByteArrayView b(bytes);
    if (b.startsWith("\xFF\xD8") || b.startsWith("\x89PN") || b.startsWith("GIF") || b.startsWith("BM")) return true;
    return b.startsWith("RIFF") && b.sliced(8, 4) == "WEBP";
}

QByteArray toDisplayableImageBytes(const QByteArray& bytes) {
    if (bytes.isEmpty() || isDisplayDecodableImage(bytes)) return bytes;
    const QImage image = decode(bytes);
    if (image.isNull()) return bytes;
    const QByteArray jpeg = encodeJpeg(image, 90);
    return jpeg.isEmpty() ? bytes : jpeg;
}

QByteArray compressAvatarImage(const QByteArray& bytes, int maxSide) {
    QImage image = decode(bytes);
    if (image.isNull()) return bytes;
    const int w = image.width();
    const int h = image.height();
    if (maxSide > 0 && (w > maxSide || h > maxSide)) {
        const double scale = double(maxSide) / double(std::max(w, h));
        const int nw = std::max(1, int(std::lround(w * scale)));
        const int nh = std::max(1, int(std::lround(h * scale)));
        image = image.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QByteArray jpeg = encodeJpeg(image, 80);
    return jpeg.isEmpty() ? bytes : jpeg;
}

bool decodesAsStoredPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    const QByteArray format = QImageReader(&buffer).format().toLower();
    if (format != "png" && format != "jpeg" && format != "webp" && format != "gif") return false;
    return !decode(bytes).isNull();
}

std::optional<PreparedOfficeImage> prepareOfficeImage(const QByteArray& bytes, const QString& extension) {
    PreparedOfficeImage out{bytes, extension.trimmed().toLower()};
    if (!decodesAsStoredPicture(bytes)) return std::nullopt;
    if (auto trimmed = trimAvatarBorder(bytes)) out = {std::move(trimmed->first), std::move(trimmed->second)};
    if (out.bytes.size() > kOfficeImageMaxBytes) {
        QByteArray smaller = compressAvatarImage(out.bytes, kOfficeImageMaxSide);
        if (smaller != out.bytes) out = {std::move(smaller), u"jpg"_qs};
    }
    return out;
}

std::optional<QRect> uniformBorderInsets(const QImage& source) {
    const int w = source.width();
    const int h = source.height();
    if (w < 8 || h < 8) return std::nullopt;
    const bool alpha = source.hasAlphaChannel();
    // Unpremultiplied channels, one 32-bit word per pixel.
    const QImage image = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto px = [&image](int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; };
    const QRgb ref = px(0, 0);
    const int refAlpha = alpha ? qAlpha(ref) : 255;
    auto isBorder = [&](QRgb p) {
        const int a = alpha ? qAlpha(p) : 255;
        if (alpha && a < 16 && refAlpha < 16) return true;
        return std::abs(qRed(p) - qRed(ref)) <= 24 && std::abs(qGreen(p) - qGreen(ref)) <= 24 &&
               std::abs(qBlue(p) - qBlue(ref)) <= 24 && std::abs(a - refAlpha) <= 24;
    };
    auto rowIsBorder = [&](int y) {
        for (int x = 0; x < w; ++x) {
            if (!isBorder(px(x, y))) return false;
        }
        return true;
    };
    auto columnIsBorder = [&](int x) {
        for (int y = 0; y < h; ++y) {
            if (!isBorder(px(x, y))) return false;
        }
        return true;
    };
    int top = 0;
    while (top < h && rowIsBorder(top)) ++top;
    if (top == h) return std::nullopt;
    int bottom = h - 1;
    while (bottom > top && rowIsBorder(bottom)) --bottom;
    int left = 0;
    while (left < w && columnIsBorder(left)) ++left;
    int right = w - 1;
    while (right > left && columnIsBorder(right)) --right;
    const double threshold = 0.02 * std::min(w, h);
    if (top < threshold && (h - 1 - bottom) < threshold && left < threshold && (w - 1 - right) < threshold) return std::nullopt;
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

std::optional<std::pair<QByteArray, QString>> trimAvatarBorder(const QByteArray& bytes) {
    const QImage image = decode(bytes);
    if (image.isNull()) return std::nullopt;
    const auto keep = uniformBorderInsets(image);
    if (!keep) return std::nullopt;
    const QImage crop = image.copy(*keep);
    if (image.hasAlphaChannel()) {
        QByteArray png = encode(crop, "PNG", -1);
        if (png.isEmpty()) return std::nullopt;
        return std::pair{std::move(png), u"png"_qs};
    }
    QByteArray jpeg = encodeJpeg(crop, 90);
    if (jpeg.isEmpty()) return std::nullopt;
    return std::pair{std::move(jpeg), u"jpg"_qs};
}

}  // namespace halvex
