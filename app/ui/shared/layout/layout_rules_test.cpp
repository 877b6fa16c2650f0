#include "ui/shared/layout/layout_rules.h"

#include "ui/shared/layout/surface_box.h"
#include "ui/shared/theme/theme_helpers.h"

#include <gtest/gtest.h>

#include "test_support/test_util.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cstdlib>

namespace halvex {
namespace {

TEST(LayoutRulesTest, InitialsOfNames) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"Anna Schmidt"_qs, u"AS"_qs},
        {u"  anna maria schmidt "_qs, u"AM"_qs},
        {u"Hans-Peter"_qs, u"HP"_qs},
        {u"O'Neill Praxis"_qs, u"ON"_qs},
        {u"Ölmann"_qs, u"ÖL"_qs},
        {u"x"_qs, u"XX"_qs},
        {u"--- !!"_qs, u"??"_qs},
        {u""_qs, u"??"_qs},
        {u"   "_qs, u"??"_qs},
    };
    for (const auto& [name, initials] : cases) EXPECT_EQ(initialsOf(name), initials) << name.toStdString();
}

TEST(LayoutRulesTest, SortCycleStartsDescendingAndFlips) {
    SortChoice choice;
    choice = nextSortChoice(choice, 1);
    EXPECT_EQ(choice, (SortChoice{1, false}));
    choice = nextSortChoice(choice, 1);
    EXPECT_EQ(choice, (SortChoice{1, true}));
    choice = nextSortChoice(choice, 1);
    EXPECT_EQ(choice, (SortChoice{1, false}));
    choice = nextSortChoice(nextSortChoice(choice, 1), 3);
    EXPECT_EQ(choice, (SortChoice{3, false}));
}

TEST(LayoutRulesTest, TableCardFloatsWithHysteresis) {
    struct Case {
        bool floating;
        std::optional<double> measured;
        double available;
        bool hasAction;
        bool expected;
    };
    const std::vector<Case> cases = {
        {false, std::nullopt, 800, true, false},
        {false, 783.4, 800, true, false},
        {false, 783.5, 800, true, true},
        {false, 784, 800, true, true},
        {true, 700, 800, true, true},
        {true, 688, 800, true, true},
        {true, 687.9, 800, true, false},
        {true, 783, 800, false, true},
        {true, 782.9, 800, false, false},
        {true, 100, std::numeric_limits<double>::infinity(), true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextTableCardFloating(c.floating, c.measured, c.available, c.hasAction), c.expected)
            << c.floating << " " << c.measured.value_or(-1) << " " << c.available;
}

TEST(LayoutRulesTest, TileRowsSplitOnNarrowScreens) {
    struct Case {
        int tiles;
        double width;
        int firstRow;
    };
    const std::vector<Case> cases = {{5, 650, 3}, {4, 650, 4}, {5, 700, 5}, {7, 699, 4}, {6, 300, 3}, {0, 300, 0}};
    for (const auto& c : cases) EXPECT_EQ(expandedTileFirstRowCount(c.tiles, c.width), c.firstRow) << c.tiles << "@" << c.width;
}

TEST(LayoutRulesTest, ClampAndCompactThresholds) {
    EXPECT_EQ(clampIndex(7, 3), 2);
    EXPECT_EQ(clampIndex(-2, 3), 0);
    EXPECT_EQ(clampIndex(4, 0), 0);
    EXPECT_EQ(bottomBarCompactThreshold(false, true), 400);
    EXPECT_EQ(bottomBarCompactThreshold(true, false), 500);
    EXPECT_EQ(bottomBarCompactThreshold(true, true), 600);
}

TEST(LayoutRulesTest, BottomBarWidthCountsButtonsAndLabels) {
    const QFont font = ThemeHelpers().styledFont(ThemeHelpers().titleMedium());
    const QFontMetricsF m(font);
    // Help button alone: 44 + 32 + 8.
    EXPECT_DOUBLE_EQ(bottomBarNeededWidth({}, font), 84);
    // Back and help buttons, a leading view, one further action and the primary action.
    const BottomBarLabels labels{true, true, {u"Vorschau"_qs}, u"Speichern"_qs};
    const double expected = 88 + 32 + 208 + m.horizontalAdvance(u"Vorschau"_qs) + 74 +
                            m.horizontalAdvance(u"Speichern"_qs) + 74 + 8 * 4;
    EXPECT_DOUBLE_EQ(bottomBarNeededWidth(labels, font), expected);
    // Tabs: at least 24 per label, plus 32 each.
    EXPECT_DOUBLE_EQ(detailTabsWidth({u"i"_qs, u""_qs}, font), 2 * (24 + 32));
}

TEST(LayoutRulesTest, ColumnWidthsShareTheFreeWidthByFlex) {
    const auto widths = columnWidths({{std::nullopt, 1}, {100.0, 5}, {std::nullopt, 3}}, 516, 8);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_DOUBLE_EQ(widths[1], 100);
    EXPECT_DOUBLE_EQ(widths[0], 100);
    EXPECT_DOUBLE_EQ(widths[2], 300);
    // More fixed width than room: flexible columns get nothing, never less.
    const auto crowded = columnWidths({{std::nullopt, 1}, {500.0, 1}}, 300, 8);
    EXPECT_DOUBLE_EQ(crowded[0], 0);
}

TEST(LayoutRulesTest, TextFallsBackToTheDarkColourBelowFourAndAHalfToOne) {
    ThemeHelpers theme;
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(169, 211, 185), Qt::white), 1.65, 0.01);
    struct Case {
        QColor background;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {QColor(0xFF06675Fu), theme.onPrimary()},             // the dark teal keeps white
        {QColor(169, 211, 185), theme.onPrimaryContainer()},  // a faded past tile
        {QColor(0xFFC34A36u), theme.onPrimary()},             // the error red holds 4.5 : 1
        {Qt::white, theme.onPrimaryContainer()},
    };
    for (const Case& c : cases) {
        const QColor text = readableTextOn(c.background, theme.onPrimary());
        EXPECT_EQ(text, c.expected) << c.background.name().toStdString();
        EXPECT_GE(contrastRatio(c.background, text), 4.5) << c.background.name().toStdString();
    }
}

TEST(LayoutRulesTest, LightColoursTakeTheContainerForeground) {
    LayoutRules rules;
    ThemeHelpers theme;
    EXPECT_EQ(rules.foregroundOn(Qt::white), theme.onPrimaryContainer());
    EXPECT_EQ(rules.foregroundOn(QColor(0xFF06675Fu)), theme.onPrimary());
    EXPECT_NEAR(rules.borderOn(QColor(0xFF06675Fu)).alphaF(), 0.18, 0.005);
    const QColor bar = rules.barColor(QColor(100, 200, 50), 230, true);
    EXPECT_EQ(bar.alpha(), 230);
    EXPECT_EQ(bar.red(), 90);
    EXPECT_EQ(bar.green(), 180);
}

TEST(SurfaceBoxTest, BlurSoftensEdgesAndKeepsFlatAreas) {
    QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (int y = 0; y < 16; ++y)
        for (int x = 32; x < 64; ++x) image.setPixel(x, y, qRgb(255, 255, 255));
    QImage blurred = image;
    blurImage(blurred, 4);
    EXPECT_EQ(qRed(blurred.pixel(2, 8)), 0);
    EXPECT_EQ(qRed(blurred.pixel(61, 8)), 255);
    const int atEdge = qRed(blurred.pixel(31, 8));
    EXPECT_GT(atEdge, 40);
    EXPECT_LT(atEdge, 215);
    EXPECT_LT(qRed(blurred.pixel(28, 8)), atEdge);
    QImage untouched = image;
    blurImage(untouched, 0);
    EXPECT_EQ(untouched, image);
    // Down the columns the blur is the same as along the rows: the turned band blurs into the turned result.
    QImage turned = image.transformed(QTransform().rotate(90));
    blurImage(turned, 4);
    EXPECT_EQ(turned, blurred.transformed(QTransform().rotate(90)));
}

// One frame of a surface over `backdrop`: the backdrop is drawn, then the surface over it at `at`.
QImage surfaceFrame(const SurfaceBox& box, const QImage& backdrop, QPointF at = QPointF(20, 20)) {
    QImage frame = backdrop.copy();
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform toDevice = QTransform::fromTranslate(at.x(), at.y());
    painter.setTransform(toDevice);
    box.paintSurface(painter, &frame, toDevice);
    return frame;
}

// A backdrop of yellow and blue stripes, 160 × 120.
QImage stripedBackdrop() {
    QImage striped(160, 120, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < striped.height(); ++y)
        for (int x = 0; x < striped.width(); ++x) striped.setPixel(x, y, (x / 7 + y / 5) % 2 ? qRgb(250, 240, 10) : qRgb(20, 30, 200));
    return striped;
}

TEST(SurfaceBoxTest, BlurIsReusedWhileTheBackdropIsUnchanged) {
    const QImage striped = stripedBackdrop();
    auto spot = [&striped](QRect where) {
        QImage image = striped.copy();
        QPainter(&image).fillRect(where, QColor(255, 0, 255));
        return image;
    };
    const QImage spotted = spot(QRect(56, 46, 8, 8));
    const QImage spottedOutside = spot(QRect(146, 108, 12, 12));  // beyond the surface and its blur margin

    const QColor white(255, 255, 255, 80), teal(6, 103, 95, 150);
    struct Step {
        const char* what;
        const QImage* backdrop;
        qreal blur;
        int computations;
        QColor color = QColor(255, 255, 255, 80);
        qreal border = 0;
        QPointF at = QPointF(20, 20);
    };
    const std::vector<Step> steps = {
        {"first frame", &striped, 6, 1},
        {"same backdrop", &striped, 6, 1},
        {"a pixel changed behind", &spotted, 6, 2},
        {"the changed backdrop again", &spotted, 6, 2},
        {"a change outside what is sampled", &striped, 6, 3},
        {"outside only", &spottedOutside, 6, 3},
        {"another blur radius", &spottedOutside, 4, 4},
        // The finished surface follows its appearance and its place over the same blur.
        {"another colour", &spottedOutside, 4, 4, teal},
        {"a border", &spottedOutside, 4, 4, teal, 1},
        {"the colour back", &spottedOutside, 4, 4, white, 1},
        {"moved by a fraction of a pixel", &spottedOutside, 4, 5, white, 1, QPointF(20.5, 20.25)},
        {"moved back", &spottedOutside, 4, 6, white, 1},
        {"no blur", &spottedOutside, 0, 6, white, 1},
        {"the blur again", &spottedOutside, 4, 6, white, 1},
    };
    // 90 wide, the reduced backdrop's samples lie unevenly; 92 wide, at every fourth pixel.
    for (const qreal width : {90.0, 92.0}) {
        SurfaceBox box;
        box.setSize(QSizeF(width, 60));
        box.setColor(QColor(255, 255, 255, 80));
        box.setTopLeftRadius(12);
        for (const Step& step : steps) {
            box.setBlurRadius(step.blur);
            box.setColor(step.color);
            box.setBorderWidth(step.border);
            box.setBorderColor(QColor(255, 255, 255, 46));
            const QImage frame = surfaceFrame(box, *step.backdrop, step.at);
            EXPECT_EQ(box.blurComputations(), step.computations) << step.what << " at width " << width;
            // Reused or not, the frame is the one a surface without history draws.
            SurfaceBox fresh;
            fresh.setSize(box.size());
            fresh.setColor(step.color);
            fresh.setBorderWidth(step.border);
            fresh.setBorderColor(QColor(255, 255, 255, 46));
            fresh.setTopLeftRadius(12);
            fresh.setBlurRadius(step.blur);
            EXPECT_EQ(frame, surfaceFrame(fresh, *step.backdrop, step.at)) << step.what;
            EXPECT_EQ(fresh.blurComputations(), step.blur > 0 ? 1 : 0) << step.what;
        }
    }
}

// A frame that repaints only a strip across a blurred surface: outside the strip the device still shows
// the last frame, with a line of text drawn over the surface; in the strip the blur is the backdrop's.
TEST(SurfaceBoxTest, APartialRepaintBlursTheBackdropNotWhatTheLastFrameDrewOverIt) {
    const QImage striped = stripedBackdrop();
    SurfaceBox box;
    box.setSize(QSizeF(90, 60));
    box.setColor(QColor(255, 255, 255, 80));
    box.setBlurRadius(6);
    const QImage full = surfaceFrame(box, striped);
    QImage last = full.copy();
    QPainter(&last).fillRect(QRect(24, 56, 80, 4), Qt::black);
    const QRect strip(0, 64, 160, 8);
    // The strip drawn anew: first what lies behind the surface, then the surface, clipped to the strip.
    const auto repaintStrip = [&](const QImage& backdrop) {
        QImage device = last.copy();
        QPainter painter(&device);
        painter.drawImage(strip, backdrop, strip);
        painter.setClipRect(strip);
        const QTransform toDevice = QTransform::fromTranslate(20, 20);
        painter.setTransform(toDevice);
        const QRegion repainted(strip);
        box.paintSurface(painter, &device, toDevice, &repainted);
        return device.copy(strip);
    };
    EXPECT_EQ(repaintStrip(striped), full.copy(strip));
    // A change behind the surface inside the strip still shows.
    QImage spotted = striped.copy();
    QPainter(&spotted).fillRect(QRect(50, 66, 10, 4), QColor(255, 0, 255));
    EXPECT_NE(repaintStrip(spotted), full.copy(strip));
}

// A square bar nearly opaque over a backdrop half black, half white: its fill over the blurred
// backdrop, out to its very corners, the halves' edge softened and the flat areas kept.
TEST(SurfaceBoxTest, ANearlyOpaqueSquareBarShowsTheBlurredBackdrop) {
    QImage halves(200, 80, QImage::Format_ARGB32_Premultiplied);
    halves.fill(Qt::black);
    QPainter(&halves).fillRect(QRect(100, 0, 100, 80), Qt::white);
    SurfaceBox bar;
    bar.setSize(QSizeF(160, 40));
    bar.setColor(QColor(0, 0, 0, 230));
    bar.setBlurRadius(4);
    const QImage frame = surfaceFrame(bar, halves);
    // Black at 230 over white leaves 25 of 255; over black 0.
    const auto red = [&frame](int x, int y) { return qRed(frame.pixel(x, y)); };
    EXPECT_NEAR(red(160, 40), 25, 1);
    EXPECT_EQ(red(40, 40), 0);
    EXPECT_GT(red(100, 40), 5);
    EXPECT_LT(red(100, 40), 20);
    EXPECT_LT(red(97, 40), red(103, 40));
    EXPECT_NEAR(red(179, 20), 25, 1) << "the corner is covered";
    EXPECT_EQ(red(181, 20), 255) << "beside the bar";
    // A border goes over the bar's edge and leaves its inside as it was.
    bar.setBorderWidth(2);
    bar.setBorderColor(Qt::white);
    const QImage bordered = surfaceFrame(bar, halves);
    EXPECT_EQ(qRed(bordered.pixel(40, 20)), 255);
    EXPECT_EQ(bordered.pixel(160, 40), frame.pixel(160, 40));
    EXPECT_EQ(bordered.pixel(40, 40), frame.pixel(40, 40));
}

// Opaque pixels of pseudo-random colours, the same for the same seed.
QImage opaqueNoise(QSize size, std::uint32_t seed) {
    QImage noise(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    return noise;
}

// The reduced backdrop is the one QImage::scaled gives with Qt::FastTransformation, for any factor and
// part of the image, into a reused image or a fresh one, without touching a copy sharing the old one.
TEST(SurfaceBoxTest, ReductionTakesTheSamplesOfAFastScale) {
    const QImage noise = opaqueNoise(QSize(1300, 820), 7);
    struct Case {
        QRect area;
        QSize size;
    };
    const std::vector<Case> cases = {
        {QRect(0, 6, 1280, 794), QSize(320, 198)}, {QRect(4, 12, 1272, 82), QSize(318, 20)},
        {QRect(0, 0, 794, 819), QSize(198, 213)}, {QRect(13, 5, 101, 103), QSize(25, 17)},
        {QRect(1, 1, 1299, 819), QSize(433, 163)}, {QRect(0, 0, 7, 3), QSize(3, 1)},
        {QRect(40, 30, 999, 601), QSize(333, 150)}, {QRect(2, 9, 1024, 50), QSize(1, 50)},
    };
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        const QImage image = noise.convertToFormat(format);
        QImage reused;
        for (const Case& c : cases) {
            const QImage expected = image.copy(c.area).scaled(c.size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            const QImage shared = reused;
            const QImage before = shared.copy();
            reduceNearest(image, c.area, c.size, reused);
            EXPECT_EQ(reused, expected) << c.area.width() << "x" << c.area.height() << " to " << c.size.width();
            EXPECT_EQ(shared, before);
            QImage fresh;
            reduceNearest(image, c.area, c.size, fresh);
            EXPECT_EQ(fresh, expected);
        }
    }
}

// The fill over the smoothly scaled blur, computed in one pass, is what the painter draws with a smooth
// scale and a fill, to a rounding: up by about four (a bar's blur), by a fraction, one to one, from a
// single row, and with a fill opaque, translucent and none.
TEST(SurfaceBoxTest, TheFillOverTheScaledBlurIsThePaintersToARounding) {
    const QImage noise = opaqueNoise(QSize(41, 13), 3);
    struct Case {
        const char* what;
        QImage source;
        QRect target;
        QSize out;
    };
    const std::vector<Case> cases = {
        {"by four", noise, QRect(-12, -12, 164, 52), QSize(140, 28)},
        {"by a fraction", noise, QRect(-5, -3, 57, 20), QSize(47, 14)},
        {"one to one", noise, QRect(-2, -1, 41, 13), QSize(37, 11)},
        {"a single row", noise.copy(0, 4, 41, 1), QRect(0, -6, 123, 18), QSize(120, 6)},
    };
    for (const QColor fill : {QColor(6, 103, 95, 230), QColor(250, 250, 250, 255), QColor(0, 0, 0, 0)})
        for (const Case& c : cases) {
            QImage out(c.out, QImage::Format_ARGB32_Premultiplied);
            // Opaque pixels under any fill stay opaque.
            EXPECT_TRUE(fillOverScaled(out, c.source, c.target, qPremultiply(fill.rgba()))) << c.what;
            QImage expected(c.out, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            {
                QPainter p(&expected);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRectF(c.target), c.source);
                p.fillRect(expected.rect(), fill);
            }
            int worst = 0;
            for (int y = 0; y < c.out.height(); ++y)
                for (int x = 0; x < c.out.width(); ++x) {
                    const QRgb a = out.pixel(x, y), b = expected.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            EXPECT_LE(worst, 2) << c.what << " under alpha " << fill.alpha();
        }
    // A translucent pixel under a translucent fill lets the backdrop through; under an opaque one not.
    QImage seeThrough = noise.copy();
    seeThrough.setPixel(20, 6, qPremultiply(qRgba(200, 100, 50, 120)));
    QImage out(QSize(140, 28), QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(fillOverScaled(out, seeThrough, QRect(-12, -12, 164, 52), qPremultiply(qRgba(6, 103, 95, 230))));
    EXPECT_TRUE(fillOverScaled(out, seeThrough, QRect(-12, -12, 164, 52), qRgba(6, 103, 95, 255)));
}

// A card over a plain backdrop draws its one-coloured core as a fill and the rest of its finished picture
// around it: the frame is the one the whole picture drawn over the backdrop gives, clipped or not, over a
// backdrop of one colour (a core) and a striped one (none), and at twice the pixels.
TEST(SurfaceBoxTest, ACardDrawsTheSameAsItsWholePicture) {
    QImage plain(400, 300, QImage::Format_RGB32);
    plain.fill(QColor(200, 220, 210));
    const QImage striped = stripedBackdrop().scaled(400, 300).convertToFormat(QImage::Format_RGB32);
    // Twice the pixels at a ratio of 2: the same card in logical coordinates.
    QImage plain2x(800, 600, QImage::Format_RGB32);
    plain2x.fill(QColor(200, 220, 210));
    plain2x.setDevicePixelRatio(2);
    struct Case {
        const char* what;
        const QImage* backdrop;
        QRegion clip;
        qreal bottomRadius = 32;
    };
    const QRegion strips = QRegion(0, 40, 400, 30) + QRegion(100, 150, 120, 100);
    const std::vector<Case> cases = {
        {"plain", &plain, {}},
        {"plain, clipped", &plain, strips},
        {"plain, square bottom", &plain, {}, 0},
        {"striped", &striped, {}},
        {"striped, clipped", &striped, strips},
        {"plain, twice the pixels", &plain2x, strips},
    };
    for (const Case& c : cases) {
        SurfaceBox card;
        card.setSize(QSizeF(360, 260));
        card.setColor(QColor(6, 103, 95, 150));
        card.setBlurRadius(6);
        card.setTopLeftRadius(32);
        card.setTopRightRadius(32);
        card.setBottomLeftRadius(c.bottomRadius);
        card.setBottomRightRadius(c.bottomRadius);
        card.setBorderWidth(1);
        card.setBorderColor(QColor(255, 255, 255, 46));
        const QTransform toDevice = QTransform::fromTranslate(20, 20);
        QImage frame = c.backdrop->copy();
        {
            QPainter p(&frame);
            if (!c.clip.isEmpty()) p.setClipRegion(c.clip);
            p.setTransform(toDevice);
            card.paintSurface(p, &frame, toDevice);
        }
        QImage expected = c.backdrop->copy();
        {
            QPainter p(&expected);
            if (!c.clip.isEmpty()) p.setClipRegion(c.clip);
            p.drawImage(20, 20, card.finishedPicture());
        }
        EXPECT_EQ(frame, expected) << c.what;
        EXPECT_NE(frame, *c.backdrop) << c.what;
        EXPECT_EQ(card.blurComputations(), 1) << c.what;
    }
}

// A square bar whose backdrop changed is computed straight into the frame: the frame is the one its kept
// picture gives (drawn when the backdrop is read from a copy of the frame), whether it goes straight or,
// where it may not, as a picture: clipped or partly repainted, reaching out of the frame, over a
// translucent backdrop, with a border, and over the same backdrop again (then the picture is kept).
TEST(SurfaceBoxTest, ABarDrawnStraightIntoTheFrameGivesThePixelsOfItsPicture) {
    const QImage noise = opaqueNoise(QSize(300, 120), 11);
    QImage seeThrough = noise.copy();
    {
        QPainter p(&seeThrough);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(50, 40, 20, 10), QColor(200, 100, 50, 120));
    }
    struct Case {
        const char* what;
        const QImage* backdrop;
        QPointF at;
        QRegion repainted;
        QRegion clip;
        // Whether it goes straight (and keeps no picture of that frame).
        bool straight;
        qreal border = 0;
    };
    const QRegion all(0, 0, 300, 120);
    const std::vector<Case> cases = {
        {"inside, all repainted", &noise, QPointF(20, 30), all, {}, true},
        {"inside, no region", &noise, QPointF(20, 30), {}, {}, true},
        {"partly repainted", &noise, QPointF(20, 30), QRegion(0, 0, 300, 50), QRegion(0, 0, 300, 50), false},
        {"clipped by the painter", &noise, QPointF(20, 30), all, QRegion(0, 40, 300, 20), false},
        {"out of the frame", &noise, QPointF(180, 30), all, {}, false},
        {"translucent backdrop", &seeThrough, QPointF(20, 30), all, {}, false},
        {"with a border", &noise, QPointF(20, 30), all, {}, false, 1},
    };
    for (const Case& c : cases) {
        const auto frameOf = [&c](SurfaceBox& bar, bool readsItsDevice) {
            QImage frame = c.backdrop->copy();
            const QImage copy = frame.copy();
            QPainter p(&frame);
            p.setRenderHint(QPainter::Antialiasing);
            if (!c.clip.isEmpty()) p.setClipRegion(c.clip);
            const QTransform toDevice = QTransform::fromTranslate(c.at.x(), c.at.y());
            p.setTransform(toDevice);
            QImage behind = readsItsDevice ? QImage() : copy;
            bar.paintSurface(p, readsItsDevice ? &frame : &behind, toDevice,
                             c.repainted.isEmpty() ? nullptr : &c.repainted);
            p.end();
            return frame;
        };
        const auto makeBar = [&c](SurfaceBox& bar) {
            bar.setSize(QSizeF(160, 40));
            bar.setColor(QColor(6, 103, 95, 230));
            bar.setBlurRadius(4);
            bar.setBorderWidth(c.border);
            bar.setBorderColor(QColor(255, 255, 255, 46));
        };
        SurfaceBox bar, pictured;
        makeBar(bar);
        makeBar(pictured);
        const QImage expected = frameOf(pictured, false);
        EXPECT_NE(expected, *c.backdrop) << c.what;
        EXPECT_EQ(frameOf(bar, true), expected) << c.what;
        EXPECT_EQ(bar.finishedPicture().isNull(), c.straight) << c.what;
        EXPECT_EQ(frameOf(bar, true), expected) << c.what << ", the same backdrop again";
        EXPECT_FALSE(bar.finishedPicture().isNull()) << c.what;
        EXPECT_EQ(bar.blurComputations(), 1) << c.what;
    }
}

// Drawn by the software renderer, a box inside a clipping item shows only within it; a box wholly
// outside (a list's page beside the shown one) shows nowhere.
TEST(SurfaceBoxTest, TheSoftwareRendererDrawsABoxOnlyInsideItsClippingItem) {
    const QSGRendererInterface::GraphicsApi before = QQuickWindow::graphicsApi();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(300, 100);
        QQuickItem clipper(window.contentItem());
        clipper.setSize(QSizeF(100, 100));
        clipper.setClip(true);
        SurfaceBox inside(&clipper), outside(&clipper), across(&clipper);
        inside.setPosition(QPointF(10, 10));
        outside.setPosition(QPointF(150, 10));
        across.setPosition(QPointF(60, 60));
        for (SurfaceBox* box : {&inside, &outside, &across}) {
            box->setSize(QSizeF(80, 30));
            box->setColor(Qt::red);
        }
        window.show();
        ASSERT_TRUE(test::spinUntil([&] { return QColor(window.grabWindow().pixel(50, 25)) == QColor(Qt::red); }));
        const QImage shown = window.grabWindow();
        EXPECT_EQ(QColor(shown.pixel(80, 75)), QColor(Qt::red));
        EXPECT_EQ(QColor(shown.pixel(120, 75)), QColor(Qt::white));
        EXPECT_EQ(QColor(shown.pixel(190, 25)), QColor(Qt::white));
    }
    QQuickWindow::setGraphicsApi(before);
}

TEST(SurfaceBoxTest, CornerRadiiApplyPerCorner) {
    const QPainterPath path = roundedBoxPath(QRectF(0, 0, 100, 100), 32, 0, 0, 0);
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(99, 1)));
    EXPECT_TRUE(path.contains(QPointF(1, 99)));
    EXPECT_TRUE(path.contains(QPointF(99, 99)));
    // A radius larger than half the side is limited to it.
    EXPECT_TRUE(roundedBoxPath(QRectF(0, 0, 20, 20), 50, 50, 50, 50).contains(QPointF(10, 10)));
}

}  // namespace
}  // namespace halvex
