/*
 * Checks compressing, turning and flipping of scans on pictures it draws itself. The pictures are
 * encoded as PNG or JPEG, passed through ScanImageUtils and decoded again, and the result is
 * judged by size, format or colour. For the turning, an orientation tag is inserted into the bytes
 * of a JPEG. Bytes that are no image must raise ImageDecodeError from both compressing functions
 * but come back unchanged from the flip.
 */
#include "data/services/prescription_scan/scan_image_utils.h"

#include "test_support/png_images.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Left half red, right half blue.
QImage halves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The integer division leaves the middle column blue when the width is odd.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) image.setPixelColor(x, y, Qt::red);
    return image;
}

QByteArray jpeg(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return out;
}

// The JPEG with an orientation tag (6: to be turned clockwise for viewing).
QByteArray withOrientationTag(const QByteArray& jpeg, int orientation) {
    const char exif[] = {'\xFF', '\xE1', 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
                         0x01, 0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, char(orientation), 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00};
    // The segment goes right behind the two-byte start marker, so a reader meets the tag before
    // the picture data.
    return jpeg.left(2) + QByteArray(exif, sizeof exif) + jpeg.mid(2);
}

TEST(ScanImageUtils, CompressesToAJpegWhoseLongerEdgeIsAtMostTheMaximum) {
    struct Case {
        QSize input;
        int maxEdge;
        QSize expected;
    };
    // The longer edge comes down to the maximum and the other follows in proportion: 3001 × 1000
    // at 2000 gives 1000 · 2000 / 3001 = 666.4, so 666. The first case is already small enough and
    // must not be enlarged.
    const std::vector<Case> cases = {
        {{1000, 500}, 1600, {1000, 500}},
        {{4000, 3000}, 1600, {1600, 1200}},
        {{3001, 1000}, 2000, {2000, 666}},
        {{1000, 3001}, 2000, {666, 2000}},
        {{800, 3}, 400, {400, 2}},  // 1.5 rounds away from zero
    };
    for (const Case& c : cases) {
        // A PNG is scaled after decoding, a JPEG while it is decoded: the same sizes.
        QImage image(c.input, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        for (const QByteArray& input : {test::encodePng(image), jpeg(image)}) {
            QByteArray format;
            const QImage out = test::decodeImage(ScanImageUtils::compress(input, c.maxEdge), &format);
            EXPECT_EQ(out.size(), c.expected) << c.input.width() << "x" << c.input.height();
            EXPECT_EQ(format, QByteArray("jpeg"));
        }
    }
    // Base64 of the same JPEG, with fill characters.
    const QByteArray png = test::solidPng({10, 10}, Qt::white);
    EXPECT_EQ(QByteArray::fromBase64(ScanImageUtils::compressToBase64(png, 90)), ScanImageUtils::compress(png, 1600, 90));
}

TEST(ScanImageUtils, TurnsATaggedPhotoUprightBeforeScaling) {
    // Stored 400 wide and 100 high, tagged to be shown turned: upright it is 100 × 400.
    const QByteArray tagged = withOrientationTag(jpeg(halves(400, 100)), 6);
    // Scaling without turning would give 200 × 50.
    EXPECT_EQ(test::decodeImage(ScanImageUtils::compress(tagged, 200)).size(), QSize(50, 200));
    // The picture is turned even when it is too small to need scaling.
    EXPECT_EQ(test::decodeImage(ScanImageUtils::compress(tagged, 1600)).size(), QSize(100, 400));
}

TEST(ScanImageUtils, FlipsLeftToRightAndLeavesWhatIsNoImageAlone) {
    const QImage flipped = test::decodeImage(ScanImageUtils::flipHorizontal(test::encodePng(halves(40, 20))));
    ASSERT_EQ(flipped.size(), QSize(40, 20));
    // This spot was red before the flip. Both samples lie well away from the colour border, and a
    // threshold instead of an exact value tolerates small colour shifts.
    EXPECT_GT(flipped.pixelColor(5, 10).blue(), 200);
    EXPECT_GT(flipped.pixelColor(35, 10).red(), 200);

    const QByteArray noImage("kein Bild");
    EXPECT_EQ(ScanImageUtils::flipHorizontal(noImage), noImage);
    // Caught by hand because the message is checked as well as the type.
    try {
        (void)ScanImageUtils::compress(noImage, 1600);
        ADD_FAILURE() << "no exception";
    } catch (const ImageDecodeError& e) {
        EXPECT_STREQ(e.what(), "Could not decode image");
    }
    EXPECT_THROW((void)ScanImageUtils::compressToBase64(noImage, 90), ImageDecodeError);
}

}  // namespace
}  // namespace halvex
