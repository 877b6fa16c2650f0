#include "utils/avatar_image_utils.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace halvex {
namespace {

// GIF without compression (the image codec reads GIF but cannot write it): colours reduced to 3-3-2 bits,
// pixels under half opacity transparent; a clear code every 250 pixels keeps the codes at 9 bits.
QByteArray gifOf(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = source.hasAlphaChannel();
    QByteArray out("GIF89a");
    auto put16 = [&out](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    put16(image.width());
    put16(image.height());
    out += char(0xF7);
    out += char(0);
    out += char(0);
    for (int i = 0; i < 256; ++i) {
        out += char(((i >> 5) & 7) * 255 / 7);
        out += char(((i >> 2) & 7) * 255 / 7);
        out += char((i & 3) * 255 / 3);
    }
    if (alpha) out += QByteArray("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);  // index 0 is transparent
    out += char(0x2C);
    put16(0);
    put16(0);
    put16(image.width());
    put16(image.height());
    out += char(0);
    out += char(8);  // minimum code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 9;
        while (count >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (run++ % 250 == 0) code(256);
            const QRgb p = image.pixel(x, y);
            int index = (qRed(p) >> 5) << 5 | (qGreen(p) >> 5) << 2 | (qBlue(p) >> 6);
            if (alpha) index = qAlpha(p) < 128 ? 0 : std::max(index, 1);
            code(index);
        }
    }
    code(257);
    if (count > 0) data += char(bits & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    out += char(0x3B);
    return out;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    if (QByteArrayView(format) == "GIF") return gifOf(image);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&b, format, quality)) << format;
    return bytes;
}

QByteArray formatOf(const QByteArray& bytes) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return QImageReader(&b).format();
}

// A photo-like picture: a gradient with a disc, opaque or on a transparent background.
QImage picture(int w, int h, bool alpha) {
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? Qt::transparent : Qt::white);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(200, 120, 40));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
    return image;
}

// A gradient over the whole picture: no frame.
QImage photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(200, 120, 40));
    p.fillRect(image.rect(), g);
    return image;
}

// A picture filled with one colour with a differently coloured block inside `content`.
QImage framed(QSize size, QRect content, QColor frame = Qt::white, QColor inside = QColor(20, 60, 120)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(frame);
    QPainter p(&image);
    p.fillRect(content, inside);
    return image;
}

TEST(AvatarImageUtilsTest, SignatureTest) {
    const QByteArray jpeg = encoded(picture(16, 16, false), "JPEG");
    EXPECT_FALSE(isDisplayDecodableImage(jpeg.left(11)));
    EXPECT_TRUE(isDisplayDecodableImage(jpeg.left(12)));
    struct Case {
        const char* format;
        bool shown;
    };
    for (const Case& c : {Case{"JPEG", true}, Case{"PNG", true}, Case{"GIF", true}, Case{"BMP", true}, Case{"WEBP", true},
                          Case{"TIFF", false}, Case{"PPM", false}, Case{"ICO", false}}) {
        EXPECT_EQ(isDisplayDecodableImage(encoded(picture(16, 16, false), c.format)), c.shown) << c.format;
    }
    EXPECT_FALSE(isDisplayDecodableImage(QByteArray("RIFF\0\0\0\0WAVEfmt ", 16)));
    EXPECT_TRUE(isDisplayDecodableImage(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)));
    EXPECT_FALSE(isDisplayDecodableImage(QByteArray(40, 'x')));
}

TEST(AvatarImageUtilsTest, OtherFormatsBecomeJpegForDisplay) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        for (const char* format : {"JPEG", "PNG", "GIF", "BMP", "WEBP"}) {
            const QByteArray bytes = encoded(picture(40, 30, alpha), format);
            EXPECT_EQ(toDisplayableImageBytes(bytes), bytes) << format;
        }
        const QByteArray shown = toDisplayableImageBytes(encoded(picture(40, 30, alpha), "TIFF"));
        EXPECT_EQ(formatOf(shown), "jpeg");
        EXPECT_EQ(QImage::fromData(shown).size(), QSize(40, 30));
    }
    EXPECT_EQ(toDisplayableImageBytes({}), QByteArray());
    EXPECT_EQ(toDisplayableImageBytes("kein Bild, nur Text"), "kein Bild, nur Text");
    // A TIFF cut short does not decode: unchanged.
    const QByteArray cut = encoded(picture(40, 30, false), "TIFF").left(20);
    EXPECT_EQ(toDisplayableImageBytes(cut), cut);
}

TEST(AvatarImageUtilsTest, CompressionLimitsTheLongerSideAndAlwaysGivesJpeg) {
    const QByteArray large = compressAvatarImage(encoded(framed({4000, 3000}, QRect(500, 500, 3000, 2000)), "BMP"), 800);
    EXPECT_EQ(formatOf(large), "jpeg");
    EXPECT_EQ(QImage::fromData(large).size(), QSize(800, 600));
    // Rounded to the nearest pixel; portrait pictures by their height.
    EXPECT_EQ(QImage::fromData(compressAvatarImage(encoded(picture(1001, 333, false), "JPEG"), 800)).size(), QSize(800, 266));
    EXPECT_EQ(QImage::fromData(compressAvatarImage(encoded(picture(300, 1200, false), "BMP"), 800)).size(), QSize(200, 800));
    for (const bool alpha : {false, true}) {
        for (const char* format : {"JPEG", "PNG", "GIF", "BMP", "WEBP", "TIFF"}) {
            SCOPED_TRACE(format);
            const QByteArray small = compressAvatarImage(encoded(picture(600, 400, alpha), format), 800);
            EXPECT_EQ(formatOf(small), "jpeg");
            const QImage decoded = QImage::fromData(small);
            EXPECT_EQ(decoded.size(), QSize(600, 400));
            EXPECT_FALSE(decoded.hasAlphaChannel());
        }
    }
    EXPECT_EQ(compressAvatarImage("kein Bild", 800), "kein Bild");
}

TEST(AvatarImageUtilsTest, FramesAreTrimmedOnlyWhenWideEnough) {
    // A one-pixel white frame around 1000 × 1000 is below 2 % (20 px); 20 px on one side is not.
    EXPECT_EQ(uniformBorderInsets(framed({1000, 1000}, QRect(1, 1, 998, 998))), std::nullopt);
    EXPECT_EQ(uniformBorderInsets(framed({1000, 1000}, QRect(20, 0, 980, 1000))), QRect(20, 0, 980, 1000));
    EXPECT_EQ(uniformBorderInsets(framed({1000, 1000}, QRect(0, 19, 1000, 981))), std::nullopt);  // 19 px
    EXPECT_EQ(uniformBorderInsets(framed({400, 300}, QRect(30, 40, 200, 100))), QRect(30, 40, 200, 100));
    // Channels within 24 of the corner count as frame.
    QImage noisy = framed({200, 100}, QRect(50, 20, 100, 60), QColor(200, 200, 200));
    noisy.setPixelColor(10, 10, QColor(224, 176, 200));
    EXPECT_EQ(uniformBorderInsets(noisy), QRect(50, 20, 100, 60));
    noisy.setPixelColor(10, 10, QColor(225, 200, 200));
    EXPECT_EQ(uniformBorderInsets(noisy), QRect(10, 10, 140, 70));
    // A corner mark of another colour: the frame does not match the reference, nothing to trim.
    QImage mark = framed({300, 300}, QRect(40, 40, 220, 220));
    mark.setPixelColor(0, 0, Qt::red);
    EXPECT_EQ(uniformBorderInsets(mark), std::nullopt);
    // Uniform pictures and pictures under 8 pixels.
    EXPECT_EQ(uniformBorderInsets(framed({300, 200}, QRect())), std::nullopt);
    EXPECT_EQ(uniformBorderInsets(framed({7, 100}, QRect(3, 30, 1, 30))), std::nullopt);
    EXPECT_EQ(uniformBorderInsets(framed({100, 7}, QRect(30, 3, 30, 1))), std::nullopt);
    EXPECT_EQ(uniformBorderInsets(framed({8, 8}, QRect(3, 3, 2, 2))), QRect(3, 3, 2, 2));
}

TEST(AvatarImageUtilsTest, TrimmingKeepsPngForAlphaAndGivesJpegOtherwise) {
    // A logo on a transparent background (nearly transparent pixels of any colour count as frame).
    QImage logo(400, 200, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    logo.setPixelColor(399, 199, QColor(255, 0, 0, 10));
    {
        QPainter p(&logo);
        p.fillRect(QRect(100, 50, 150, 80), QColor(0, 120, 60));
    }
    for (const char* format : {"PNG", "WEBP", "TIFF"}) {
        SCOPED_TRACE(format);
        const auto trimmed = trimAvatarBorder(encoded(logo, format, 100));
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(trimmed->second, u"png"_qs);
        EXPECT_EQ(formatOf(trimmed->first), "png");
        const QImage out = QImage::fromData(trimmed->first);
        EXPECT_EQ(out.size(), QSize(150, 80));
        EXPECT_TRUE(out.hasAlphaChannel());
    }
    for (const char* format : {"PNG", "BMP", "GIF", "TIFF"}) {
        SCOPED_TRACE(format);
        const auto trimmed = trimAvatarBorder(encoded(framed({500, 400}, QRect(60, 50, 300, 200)), format));
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(trimmed->second, u"jpg"_qs);
        EXPECT_EQ(formatOf(trimmed->first), "jpeg");
        EXPECT_EQ(QImage::fromData(trimmed->first).size(), QSize(300, 200));
    }
    // A JPEG's frame is found despite its compression noise.
    const auto fromJpeg = trimAvatarBorder(encoded(framed({500, 400}, QRect(60, 50, 300, 200)), "JPEG", 90));
    ASSERT_TRUE(fromJpeg);
    EXPECT_NEAR(QImage::fromData(fromJpeg->first).width(), 300, 4);
    EXPECT_EQ(trimAvatarBorder(encoded(photo(500, 400), "JPEG")), std::nullopt);  // nothing to trim
    EXPECT_EQ(uniformBorderInsets(photo(500, 400)), std::nullopt);
    EXPECT_EQ(trimAvatarBorder("kein Bild"), std::nullopt);
}

TEST(AvatarImageUtilsTest, DeclaredSizesBeyondTheLimitAreNotDecoded) {
    // A BMP header that declares 20,000 × 20,000 pixels over a few bytes of data.
    QByteArray bmp = encoded(picture(16, 16, false), "BMP");
    auto put32 = [&bmp](int at, qint32 v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(18, 20000);
    put32(22, 20000);
    EXPECT_EQ(compressAvatarImage(bmp, 800), bmp);
    EXPECT_EQ(trimAvatarBorder(bmp), std::nullopt);
}

}  // namespace
}  // namespace halvex
