/*
 * Turns weighted places into a heat image and draws it over the map. renderHeat first gathers all
 * stamps in a field of intensities and colours the sum afterwards through the shared table, so
 * overlapping places become hotter instead of mixing their colours. CatchmentHeatLayer keeps the
 * last image with the world part, zoom and pixel ratio it was made for, and renders again when one
 * of these no longer fits.
 */
#include "ui/office/screens/statistics/complaints/catchment/catchment_heat_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

struct HeatStop {
    double at;
    double r, g, b;
};
constexpr HeatStop kHeatStops[] = {{0.5, 0, 0, 255}, {0.8, 128, 0, 128}, {1.0, 255, 0, 0}};

std::array<QRgb, 256> makeHeatTable() {
    std::array<QRgb, 256> table{};
    for (int i = 1; i < 256; ++i) {
        const double t = i / 255.0;
        HeatStop c = kHeatStops[0];
        // Each segment that t has passed overwrites the colour of the one before. For t = 0.9 the
        // first segment is capped at purple, then the second goes halfway to red, about (192, 0,
        // 64).
        for (std::size_t s = 1; s < std::size(kHeatStops); ++s) {
            const HeatStop& a = kHeatStops[s - 1];
            const HeatStop& b = kHeatStops[s];
            if (t <= a.at) break;
            const double f = std::min(1.0, (t - a.at) / (b.at - a.at));
            c = {t, a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
        }
        const double alpha = std::max(CatchmentHeatStyle::kMinOpacity, t) * CatchmentHeatStyle::kLayerOpacity;
        // The channels are multiplied by alpha because the image format is premultiplied.
        table[std::size_t(i)] = qRgba(int(std::lround(c.r * alpha)), int(std::lround(c.g * alpha)), int(std::lround(c.b * alpha)),
                                      int(std::lround(255 * alpha)));
    }
    return table;
}

}  // namespace

const std::array<QRgb, 256>& heatColorTable() {
    static const std::array<QRgb, 256> table = makeHeatTable();
    return table;
}

QImage renderHeat(const std::vector<CatchmentHeatPlace>& places, const QRectF& world, double zoom, qreal dpr) {
    // The image is sized in device pixels; its pixel ratio lets the painter place it in view
    // pixels.
    const QSize size((world.size() * dpr).toSize());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    if (places.empty() || size.isEmpty()) return image;
    double heaviest = 0;
    for (const CatchmentHeatPlace& p : places) heaviest = std::max(heaviest, p.weight);
    // Also prevents a division by zero when the shares are worked out.
    if (heaviest <= 0) return image;

    // The stamp: 1 inside (1 − blur) of the radius, falling linearly to 0 at the radius.
    const int r = std::max(1, int(std::lround(CatchmentHeatStyle::kRadius * dpr)));
    // At a ratio of 1 the radius is 50 and the full part 20, so a pixel 35 away gets (50 − 35) /
    // 30 = 0.5.
    const double inner = r * (1.0 - CatchmentHeatStyle::kBlur);
    const int side = 2 * r + 1;
    std::vector<float> stamp(std::size_t(side * side));
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            const double d = std::hypot(double(x), double(y));
            stamp[std::size_t((y + r) * side + x + r)] = d <= inner ? 1.f : d >= r ? 0.f : float((r - d) / (r - inner));
        }

    const int w = size.width(), h = size.height();
    std::vector<float> alpha(std::size_t(w) * std::size_t(h), 0.f);
    for (const CatchmentHeatPlace& p : places) {
        const QPointF at = (mercator::project(p.latitude, p.longitude, zoom) - world.topLeft()) * dpr;
        const int cx = int(std::lround(at.x())), cy = int(std::lround(at.y()));
        // Skips stamps wholly outside the image; the limits below clip the rest, so no write
        // leaves the field.
        if (cx + r < 0 || cy + r < 0 || cx - r >= w || cy - r >= h) continue;
        const float share = float(std::min(1.0, p.weight / heaviest));
        const int x0 = std::max(0, cx - r), x1 = std::min(w - 1, cx + r);
        const int y0 = std::max(0, cy - r), y1 = std::min(h - 1, cy + r);
        for (int y = y0; y <= y1; ++y) {
            float* row = alpha.data() + std::size_t(y) * std::size_t(w);
            const float* s = stamp.data() + std::size_t((y - cy + r) * side);
            for (int x = x0; x <= x1; ++x) {
                const float v = s[x - cx + r] * share;
                // Two stamps of 0.5 give 0.75. The sum approaches 1 without passing it, and the
                // order of the places doesn't matter.
                row[x] += v * (1.f - row[x]);
            }
        }
    }
    const std::array<QRgb, 256>& table = heatColorTable();
    for (int y = 0; y < h; ++y) {
        const float* a = alpha.data() + std::size_t(y) * std::size_t(w);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int i = std::clamp(int(a[x] * 255.f + 0.5f), 0, 255);
            out[x] = table[std::size_t(i)];
        }
    }
    return image;
}

// Marks the image as stale even when the identity is the same; the identity is just stored for the
// caller.
void CatchmentHeatLayer::setPlaces(const QString& identity, std::vector<CatchmentHeatPlace> places) {
    m_identity = identity;
    m_places = std::move(places);
    m_dirty = true;
}

void CatchmentHeatLayer::paint(QPainter& painter, const CatchmentMapCamera& camera, qreal dpr) {
    if (m_places.empty()) return;
    const QRectF view = camera.viewWorldRect();
    if (m_dirty || m_imageZoom != camera.zoom() || m_image.devicePixelRatio() != dpr || !m_imageWorld.contains(view)) {
        // Adds half a view on each side: a view of 800 × 600 gets an image of 1600 × 1200 and can
        // be panned 400 sideways before the next render.
        m_imageWorld = view.adjusted(-view.width() / 2, -view.height() / 2, view.width() / 2, view.height() / 2);
        m_imageZoom = camera.zoom();
        m_image = renderHeat(m_places, m_imageWorld, m_imageZoom, dpr);
        m_dirty = false;
        ++m_renders;
    }
    // The offset is negative while the image begins left of and above the view.
    painter.drawImage(m_imageWorld.topLeft() - view.topLeft(), m_image);
}

}  // namespace halvex
