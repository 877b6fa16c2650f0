#include "ui/shared/layout/backdrop_texture_node.h"


#include <cmath>

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// The area a strip of triangles covers (each triangle of three consecutive points).
double stripArea(const std::vector<QPointF>& strip) {
    double area = 0;
    for (std::size_t i = 2; i < strip.size(); ++i) {
        const QPointF a = strip[i - 2], b = strip[i - 1], c = strip[i];
        area += std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / 2;
    }
    return area;
}

}  // namespace

// The blurred backdrop under a card fills the card's outline: every corner of the strip lies on or
// inside the rounded box the fill is drawn in (radii limited to half the shorter side), and the strip
// covers that box but for the slivers its straight pieces cut off the arcs.
TEST(RoundedBoxStrip, FillsTheRoundedOutlineOfTheSurface) {
    struct Case {
        const char* name;
        QRectF box;
        qreal tl, tr, br, bl;
    } cases[] = {
        {"a card, all corners 32", QRectF(10, 20, 300, 200), 32, 32, 32, 32},
        {"only the top-left corner", QRectF(0, 0, 120, 80), 16, 0, 0, 0},
        {"the top corners of a tab card", QRectF(0, 0, 400, 300), 44, 44, 0, 0},
        {"square", QRectF(5, 5, 50, 40), 0, 0, 0, 0},
        {"radii beyond half the height", QRectF(0, 0, 200, 40), 32, 32, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QPointF> strip = roundedBoxStrip(c.box, c.tl, c.tr, c.br, c.bl);
        ASSERT_GE(strip.size(), 4u);
        ASSERT_EQ(strip.size() % 2, 0u);
        const qreal limit = std::min(c.box.width(), c.box.height()) / 2;
        // On or inside the outline: in the box, and within each rounded corner's circle.
        const auto inside = [&](QPointF p) {
            constexpr qreal e = 1e-6;
            if (p.x() < c.box.left() - e || p.x() > c.box.right() + e || p.y() < c.box.top() - e || p.y() > c.box.bottom() + e)
                return false;
            const struct { qreal r; qreal cx, cy; bool left, top; } corners[] = {
                {std::min(c.tl, limit), c.box.left(), c.box.top(), true, true},
                {std::min(c.tr, limit), c.box.right(), c.box.top(), false, true},
                {std::min(c.br, limit), c.box.right(), c.box.bottom(), false, false},
                {std::min(c.bl, limit), c.box.left(), c.box.bottom(), true, false},
            };
            for (const auto& k : corners) {
                if (k.r <= 0) continue;
                const QPointF centre(k.left ? k.cx + k.r : k.cx - k.r, k.top ? k.cy + k.r : k.cy - k.r);
                const bool inCorner = (k.left ? p.x() < centre.x() : p.x() > centre.x()) &&
                                      (k.top ? p.y() < centre.y() : p.y() > centre.y());
                if (inCorner && std::hypot(p.x() - centre.x(), p.y() - centre.y()) > k.r + e) return false;
            }
            return true;
        };
        for (const QPointF& p : strip) EXPECT_TRUE(inside(p)) << p.x() << "," << p.y();
        // Left, then right, on each height, from the top down.
        for (std::size_t i = 0; i + 1 < strip.size(); i += 2) {
            EXPECT_DOUBLE_EQ(strip[i].y(), strip[i + 1].y());
            EXPECT_LE(strip[i].x(), strip[i + 1].x());
            if (i >= 2) EXPECT_GT(strip[i].y(), strip[i - 2].y());
        }
        EXPECT_DOUBLE_EQ(strip.front().y(), c.box.top());
        EXPECT_DOUBLE_EQ(strip.back().y(), c.box.bottom());
        double exact = c.box.width() * c.box.height();
        for (qreal r : {c.tl, c.tr, c.br, c.bl}) exact -= (4 - M_PI) / 4 * std::pow(std::min(r, limit), 2);
        EXPECT_NEAR(stripArea(strip), exact, exact * 0.002);
    }
}

// A card draws the backdrop only where the page's picture differs from its ground: the strip cut to
// that rectangle covers exactly the card's part of it.
TEST(RoundedBoxStrip, CutToARectangleCoversThePartOfTheOutlineInIt) {
    const QRectF card(0, 0, 300, 200);
    const std::vector<QPointF> strip = roundedBoxStrip(card, 32, 32, 32, 32);
    const double corner = (4 - M_PI) / 4 * 32 * 32;
    struct Case {
        const char* name;
        QRectF clip;
        double area;
        double tolerance;
    } cases[] = {
        {"inside", QRectF(50, 50, 100, 50), 5000, 1e-6},
        {"the right half", QRectF(150, -10, 200, 300), (300 * 200 - 4 * corner) / 2, 0.002},
        {"the top-right corner's square", QRectF(268, 0, 32, 32), M_PI / 4 * 32 * 32, 0.015},
        {"a band across", QRectF(-20, 80, 400, 40), 300 * 40, 1e-6},
        {"beside it", QRectF(310, 0, 50, 50), 0, 1e-6},
        {"above it", QRectF(0, -60, 300, 50), 0, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QPointF> cut = clippedStrip(strip, c.clip);
        for (const QPointF& p : cut) {
            EXPECT_GE(p.x(), c.clip.left() - 1e-9);
            EXPECT_LE(p.x(), c.clip.right() + 1e-9);
            EXPECT_GE(p.y(), c.clip.top() - 1e-9);
            EXPECT_LE(p.y(), c.clip.bottom() + 1e-9);
        }
        EXPECT_NEAR(stripArea(cut), c.area, std::max(1e-6, c.area * c.tolerance));
    }
}
