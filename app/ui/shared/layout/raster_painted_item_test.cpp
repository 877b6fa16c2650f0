// The item's picture on screen against painting it straight into an image, and what repaints it.
#include "ui/shared/layout/raster_painted_item.h"
#include "test_support/test_util.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A frame of 1-pixel lines and an antialiased diagonal, with a colour that changes per paint.
class Sample : public RasterPaintedItem {
public:
    using RasterPaintedItem::RasterPaintedItem;
    int paints = 0;
    QColor color = Qt::red;
    void paint(QPainter* p) override {
        ++paints;
        p->fillRect(QRectF(0, 0, width(), 1), color);
        p->fillRect(QRectF(0, 0, 1, height()), Qt::blue);
        p->setPen(QPen(Qt::darkGreen, 2));
        p->drawLine(QPointF(3, 3), QPointF(width() - 3, height() - 3));
    }
};

TEST(RasterPaintedItemTest, ShowsWhatItPaintsAndRepaintsOnUpdateAndResize) {
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(120, 80);
    Sample item(window.contentItem());
    item.setAntialiasing(true);
    // At a fractional place and size, as in a layout.
    item.setPosition(QPointF(10.4, 5.6));
    item.setSize(QSizeF(60.4, 40.3));
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return item.paints > 0; }));

    const auto expected = [&] {
        QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        item.paint(&p);
        --item.paints;
        p.end();
        QImage frame(120, 80, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter f(&frame);
        f.drawImage(QPointF(10.4, 5.6), picture);
        return frame;
    };
    const auto shown = [&] { return window.grabWindow().convertToFormat(QImage::Format_RGB32); };
    EXPECT_EQ(shown(), expected());
    // The top line lies on the row the item starts on (5.6 rounds to 6).

    const int before = item.paints;
    item.color = Qt::magenta;
    item.update();
    ASSERT_TRUE(test::spinUntil([&] { return item.paints > before; }));
    EXPECT_EQ(QColor(shown().pixel(30, 6)), QColor(Qt::magenta));

    const int resized = item.paints;
    item.setWidth(90);
    ASSERT_TRUE(test::spinUntil([&] { return item.paints > resized; }));
    EXPECT_EQ(QColor(shown().pixel(95, 6)), QColor(Qt::magenta));
}

// A dot on a line across the item, with the band around them as its painted area (or none).
class Band : public RasterPaintedItem {
public:
    using RasterPaintedItem::RasterPaintedItem;
    int paints = 0;
    bool nothing = false;
    void paint(QPainter* p) override {
        ++paints;
        p->fillRect(QRectF(8, 20.5, width() - 8, 2), Qt::red);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::red);
        p->drawEllipse(QPointF(8, 21.5), 6, 6);
    }
    QRectF paintedArea() const override { return nothing ? QRectF() : QRectF(1, 14.5, width() - 1, 14); }
};

TEST(RasterPaintedItemTest, APaintedAreaShowsTheSamePixelsAsTheWholePictureAndNoAreaShowsNothing) {
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(120, 80);
    Band item(window.contentItem());
    item.setAntialiasing(true);
    item.setPosition(QPointF(10.4, 5.6));
    item.setSize(QSizeF(60.4, 40.3));
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return item.paints > 0; }));
    const auto shown = [&] { return window.grabWindow().convertToFormat(QImage::Format_RGB32); };

    // The whole picture, as the item painted it without an area of its own.
    QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        item.paint(&p);
        --item.paints;
    }
    QImage expected(120, 80, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter f(&expected);
        f.drawImage(QPointF(10.4, 5.6), picture);
    }
    EXPECT_EQ(shown(), expected);

    const int before = item.paints;
    item.nothing = true;
    item.update();
    QImage blank(120, 80, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(test::spinUntil([&] { return shown() == blank; }));
    EXPECT_EQ(item.paints, before);
}

}  // namespace
}  // namespace halvex
