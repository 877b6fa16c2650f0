#include "ui/shared/views/qr/form_qr_code.h"

#include "test_support/pdf_tools.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(FormQrCodeTest, WhiteModulesOnTransparentReadBackAsTheLink) {
    const QString url = u"https://formular.halvex.de/f/8c1e2f0a-77b4-4c55-9a0e-1d2f3a4b5c6d?praxis=12"_qs;
    const QImage code = FormQrCode::render(url, 200);
    ASSERT_EQ(code.size(), QSize(200, 200));
    int white = 0;
    int clear = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = code.pixelColor(x, y);
            if (c.alpha() == 255 && c == QColor(Qt::white)) ++white;
            if (c.alpha() == 0) ++clear;
        }
    EXPECT_EQ(white + clear, 200 * 200) << "only white modules and transparency";
    EXPECT_GT(white, 4000);
    // zbar reads dark modules on light ground: over a dark background, then inverted.
    QImage onDark(code.size(), QImage::Format_RGB32);
    onDark.fill(QColor(20, 40, 60));
    QPainter p(&onDark);
    p.drawImage(0, 0, code);
    p.end();
    onDark.invertPixels();
    EXPECT_EQ(test::zbarRead(onDark), url);
    EXPECT_TRUE(FormQrCode::moduleImage(QString()).isNull());
}

}  // namespace
}  // namespace halvex
