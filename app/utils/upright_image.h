#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace halvex {

// The size scaled down so that its longer side is at most maxEdge: each side × maxEdge ÷ the longer side,
// rounded to the nearest pixel (halves away from zero), at least 1. A size within the edge stays.
QSize sizeWithinEdge(QSize size, int maxEdge);

// The image in the bytes (the format found from the bytes), turned upright by its orientation tag and,
// with a maxEdge above 0, scaled down to it (smoothly; a JPEG decodes at the smaller size directly, so a
// large photo never needs its full size in memory); none when the bytes hold no image.
std::optional<QImage> decodeUpright(const QByteArray& bytes, int maxEdge = 0);

}  // namespace halvex
