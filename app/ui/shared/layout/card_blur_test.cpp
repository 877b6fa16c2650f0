// A card over its page's picture shows that picture blurred, under the renderer the platform gives: the
// software one offscreen, OpenGL with the threaded render loop on an X display (the desktop run). The
// page draws its picture white on black (strong edges); the card lies over the house's left wall.
#include "test_support/test_util.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::test;

namespace {

const char* kPage = R"(
import QtQuick
import Halvex

Window {
    width: 600
    height: 400
    visible: true
    color: "black"
    SystemUiOverlayThemed {
        anchors.fill: parent
        backgroundColor: "black"
        showBackgroundImage: true
        backgroundImage: "assets/images/background/office.webp"
        imageTint: "white"
        // Moved as a list moves its rows: the card's own place stays.
        Item {
            objectName: "holder"
            width: 600
            height: 400
            Section {
                objectName: "card"
                x: 300
                y: 150
                width: 260
                height: 220
            }
            // A card on a card, away from the picture.
            Section {
                objectName: "outer"
                x: 20
                y: 60
                width: 240
                height: 160
                Section {
                    objectName: "inner"
                    x: 40
                    y: 40
                    width: 120
                    height: 80
                }
            }
        }
    }
}
)";

// The brightness of a pixel (the sum of its channels).
int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

// The steepest step between neighbours along row y from x0 to x1.
int steepestStep(const QImage& image, int y, int x0, int x1) {
    int steepest = 0;
    for (int x = x0; x < x1; ++x)
        steepest = std::max(steepest, std::abs(brightness(image.pixel(x + 1, y)) - brightness(image.pixel(x, y))));
    return steepest;
}

// Where along row y the brightness crosses halfway between its ends.
double midCrossing(const QImage& image, int y, int x0, int x1) {
    const double mid = (brightness(image.pixel(x0, y)) + brightness(image.pixel(x1, y))) / 2.0;
    for (int x = x0; x < x1; ++x) {
        const int a = brightness(image.pixel(x, y)), b = brightness(image.pixel(x + 1, y));
        if ((a - mid) * (b - mid) <= 0 && a != b) return x + (mid - a) / double(b - a);
    }
    return -1;
}

struct Page {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* card = nullptr;
    QQuickItem* holder = nullptr;
    QString error;

    Page() : engine(std::make_unique<QQmlEngine>()) {
        engine->addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(engine.get());
        component.setData(kPage, QUrl(u"qrc:/card_blur_test.qml"_qs));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            error = component.errorString();
            return;
        }
        card = window->findChild<QQuickItem*>(u"card"_qs);
        holder = window->findChild<QQuickItem*>(u"holder"_qs);
    }
    QImage grab() const { return window->grabWindow().convertToFormat(QImage::Format_RGB32); }
    // The row across the wall inside the card (clear of its rounded corners and border), in the window.
    int row() const { return int(card->mapToScene(QPointF(0, 110)).y()); }
    int left() const { return int(card->mapToScene(QPointF(40, 0)).x()); }
    int right() const { return int(card->mapToScene(QPointF(card->width() - 40, 0)).x()); }
};

}  // namespace

TEST(CardBlurOnScreen, ACardShowsItsPagesPictureBlurredWhereverItsListMovesIt) {
    Page page;
    ASSERT_TRUE(page.window && page.card && page.holder) << page.error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return page.window->isExposed(); }));
    const bool gpu = page.window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    if (QGuiApplication::platformName() == u"xcb"_qs) ASSERT_TRUE(gpu) << "drawn with OpenGL on the desktop";

    for (const qreal shift : {0.0, -40.0}) {
        SCOPED_TRACE(shift);
        page.holder->setX(shift);
        // The wall as the page draws it, without the card.
        page.card->setVisible(false);
        QImage sharp;
        ASSERT_TRUE(spinUntil([&] {
            sharp = page.grab();
            return steepestStep(sharp, page.row(), page.left(), page.right()) > 150;
        })) << "the page's picture shows a sharp wall under the card's place";
        const double wall = midCrossing(sharp, page.row(), page.left(), page.right());
        page.card->setVisible(true);
        // Through the card the wall is a soft gradient (a blur of radius 6 spreads a step over some 15
        // pixels; the card alone lets through 40 % of a sharp step, about 150 of the sum of channels),
        // and it stands where the wall is.
        QImage through;
        int steepest = 0;
        const bool blurred = spinUntil([&] {
            through = page.grab();
            steepest = steepestStep(through, page.row(), page.left(), page.right());
            return steepest < 40 && brightness(through.pixel(page.left(), page.row())) !=
                                        brightness(sharp.pixel(page.left(), page.row()));
        }, 10000);
        EXPECT_TRUE(blurred) << "steepest step through the card " << steepest << (gpu ? " (GPU renderer)" : " (software renderer)");
        const double seen = midCrossing(through, page.row(), page.left(), page.right());
        EXPECT_NEAR(seen, wall, 4) << "the blurred wall at " << seen << ", the wall at " << wall;
    }
}

// A card on a card lies over the outer card: through it shows the outer card, not the page's picture
// (its ground) as the outer card does.
TEST(CardBlurOnScreen, ACardOnACardShowsTheOuterCardThroughIt) {
    Page page;
    ASSERT_TRUE(page.window && page.card) << page.error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return page.window->isExposed(); }));
    auto* outer = page.window->findChild<QQuickItem*>(u"outer"_qs);
    auto* inner = page.window->findChild<QQuickItem*>(u"inner"_qs);
    ASSERT_TRUE(outer && inner);
    // Dark teal at alpha 150 over black, and once more over that.
    const auto at = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    const auto outerAt = outer->mapToScene(QPointF(20, outer->height() / 2)).toPoint();
    int outerGreen = 0, innerGreen = 0;
    const bool layered = spinUntil([&] {
        const QImage image = page.grab();
        outerGreen = qGreen(image.pixel(outerAt));
        innerGreen = qGreen(image.pixel(at(inner)));
        return outerGreen > 40 && innerGreen - outerGreen > 12;
    });
    EXPECT_TRUE(layered) << "green " << outerGreen << " on the outer card, " << innerGreen << " on the inner";
}
