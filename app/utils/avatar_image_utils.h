#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

namespace halvex {

// Preparing uploaded pictures (patient avatars, practice logos and images). The bytes come from
// outside: they are decoded with an allocation limit, after checking the size the file declares.

// Signature test only: JPEG, PNG, GIF, BMP and WebP files of at least 12 bytes.
bool isDisplayDecodableImage(const QByteArray& bytes);

// Bytes a view can show: displayable and empty bytes as they are, other formats the codec reads
// re-encoded as JPEG of quality 90, bytes it cannot read unchanged.
QByteArray toDisplayableImageBytes(const QByteArray& bytes);

// A JPEG of quality 80 whose longer side is at most `maxSide` (smaller pictures keep their size; an
// alpha channel is dropped); undecodable bytes unchanged.
QByteArray compressAvatarImage(const QByteArray& bytes, int maxSide);

// The picture without its uniform frame, as PNG ("png") when it has an alpha channel, else as JPEG of
// quality 90 ("jpg"); none when there is no frame worth cropping or the bytes do not decode.
std::optional<std::pair<QByteArray, QString>> trimAvatarBorder(const QByteArray& bytes);

// Whether the bytes decode as one of the picture formats the practice stores: PNG, JPEG, WebP or GIF.
bool decodesAsStoredPicture(const QByteArray& bytes);

// A practice picture ready for storing: its bytes and its file extension, lower case.
struct PreparedOfficeImage {
    QByteArray bytes;
    QString extension;
};
inline constexpr qsizetype kOfficeImageMaxBytes = 524'288;
inline constexpr int kOfficeImageMaxSide = 1024;
// The picture without a uniform frame; larger than kOfficeImageMaxBytes, recompressed as JPEG ("jpg")
// to at most kOfficeImageMaxSide pixels on the longer side. None unless the bytes decode as one of the
// stored formats; the extension (lower-cased) is the caller's to check.
std::optional<PreparedOfficeImage> prepareOfficeImage(const QByteArray& bytes, const QString& extension);

// The rectangle inside a frame of the top-left pixel's colour (or of transparency); none for pictures
// under 8 pixels in either direction, uniform ones, and frames thinner than 2 % of the shorter side.
std::optional<QRect> uniformBorderInsets(const QImage& image);

}  // namespace halvex
