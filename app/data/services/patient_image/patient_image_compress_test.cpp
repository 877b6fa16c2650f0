// The photo re-encoding before upload: the turn a camera recorded is applied, since the new file
// carries no orientation tag.
#include "data/services/patient_image/patient_image_service.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvex {
namespace {

QByteArray jpeg(const QImage& image, int quality = 95) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return out;
}

// The JPEG with an EXIF segment holding only the orientation tag (little-endian TIFF).
QByteArray withOrientation(const QByteArray& jpegBytes, quint16 orientation) {
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    tiff += QByteArray("\x01\x00", 2);                  // one entry
    tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);  // 0x0112, SHORT, count 1
    tiff += char(orientation & 0xFF);
    tiff += char(orientation >> 8);
    tiff += QByteArray("\x00\x00", 2);
    tiff += QByteArray("\x00\x00\x00\x00", 4);  // no further directory
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpegBytes.left(2) + segment + jpegBytes.mid(2);
}

QImage decoded(const QByteArray& bytes, bool autoTransform = false) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(autoTransform);
    return reader.read();
}

TEST(PatientImageCompressTest, TheRecordedTurnIsAppliedAndSmallPhotosAreReencoded) {
    // Left half dark, right half light; the camera says "turn 90° clockwise to view".
    QImage source(400, 200, QImage::Format_RGB32);
    source.fill(Qt::white);
    QPainter(&source).fillRect(0, 0, 200, 200, Qt::black);
    const QByteArray tagged = withOrientation(jpeg(source), 6);
    ASSERT_EQ(decoded(tagged, true).size(), QSize(200, 400));  // the tag is read

    const QByteArray out = PatientImageServiceImpl::compressImage(tagged);
    const QImage result = decoded(out);  // read without the reader's own turn
    ASSERT_EQ(result.size(), QSize(200, 400));
    // Turned clockwise, the dark half is on top.
    EXPECT_LT(qGray(result.pixel(100, 50)), 60);
    EXPECT_GT(qGray(result.pixel(100, 350)), 200);

    // A photo inside the limit keeps its size but is always re-encoded.
    const QByteArray small = jpeg(source, 100);
    const QByteArray again = PatientImageServiceImpl::compressImage(small);
    EXPECT_NE(again, small);
    EXPECT_LT(again.size(), small.size());
    EXPECT_EQ(decoded(again).size(), QSize(400, 200));
}

TEST(PatientImageCompressTest, SizesRoundHalfAwayFromZeroAndOtherFormatsBecomeJpeg) {
    QImage wide(3200, 1001, QImage::Format_RGB32);
    wide.fill(QColor(40, 120, 160));
    EXPECT_EQ(decoded(PatientImageServiceImpl::compressImage(jpeg(wide))).size(), QSize(1600, 501));  // 500.5 → 501

    if (!QImageWriter::supportedImageFormats().contains("webp")) GTEST_SKIP() << "no WebP plug-in";
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&buffer, "WEBP"));
    const QByteArray out = PatientImageServiceImpl::compressImage(webp);
    QBuffer in;
    in.setData(out);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1600, 501));
}

TEST(PatientImageCompressTest, VideoExtensionsKeepLettersAndDigitsOnly) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"MOV"_qs, u"mov"_qs}, {u".mp4"_qs, u"mp4"_qs}, {u"m.4.v"_qs, u"m4v"_qs}, {u"../../etc"_qs, u"etc"_qs},
        {u"webm123"_qs, u"webm1"_qs}, {u"mp 4"_qs, u"mp4"_qs}, {u"ävi"_qs, u"vi"_qs}, {u"..//"_qs, u""_qs}, {u""_qs, u""_qs},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PatientImageServiceImpl::videoExtension(in), out) << in.toStdString();
}

}  // namespace
}  // namespace halvex
