/*
 * Decodes an image upright and within an edge limit: the reader is asked for the smaller size
 * first, and the result is scaled afterwards if it is still too large.
 */
#include "utils/upright_image.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace halvex {

QSize sizeWithinEdge(QSize size, int maxEdge) {
    const int longer = std::max(size.width(), size.height());
    if (maxEdge <= 0 || longer <= maxEdge) return size;
    // 4000 × 3000 with an edge of 1000 gives the factor 0.25 and 1000 × 750. For 5000 × 1 the
    // height would round to 0, hence the minimum.
    const double factor = double(maxEdge) / double(longer);
    return {std::max(1, int(std::lround(size.width() * factor))), std::max(1, int(std::lround(size.height() * factor)))};
}

std::optional<QImage> decodeUpright(const QByteArray& bytes, int maxEdge) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The stored size: a turn by the orientation tag keeps the longer side.
    const QSize stored = reader.size();
    // An unknown stored size skips this step; the check after reading then does the scaling.
    if (stored.isValid() && sizeWithinEdge(stored, maxEdge) != stored) reader.setScaledSize(sizeWithinEdge(stored, maxEdge));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (const QSize within = sizeWithinEdge(image.size(), maxEdge); within != image.size())
        image = image.scaled(within, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace halvex
