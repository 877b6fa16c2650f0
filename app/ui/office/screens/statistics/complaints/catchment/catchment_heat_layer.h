#pragma once

#include "ui/office/screens/statistics/complaints/catchment/catchment_map_camera.h"

#include <QImage>
#include <QRgb>
#include <QString>

#include <array>
#include <vector>

class QPainter;

namespace halvex {

// A weighted place of the heat layer.
struct CatchmentHeatPlace {
    double latitude = 0;
    double longitude = 0;
    double weight = 1;
};

// The heat layer's look: each place adds a round stamp of `radius` view pixels, full in its inner
// (1 − blur) part and fading to nothing at the edge, at the place's share of the heaviest place; the
// stamps add up as alpha (a + s·(1 − a)). The sum then picks its colour from the table.
struct CatchmentHeatStyle {
    static constexpr double kRadius = 50;
    static constexpr double kBlur = 0.6;
    static constexpr double kMinOpacity = 0.08;
    static constexpr double kLayerOpacity = 0.6;
};

// The colour of each intensity 0 … 255 (premultiplied): 0 is transparent; otherwise the gradient (blue up
// to 0.5, to purple at 0.8, to red at 1.0) at an alpha of max(minimum opacity, intensity) × layer opacity.
const std::array<QRgb, 256>& heatColorTable();

// The heat of the places over a part of the world (world pixels at a zoom) as an image of that part.
QImage renderHeat(const std::vector<CatchmentHeatPlace>& places, const QRectF& world, double zoom, qreal devicePixelRatio);

// The heat layer: rendered for the part of the world round the view, again when its places or the zoom
// change or the view leaves that part; a pan within it only moves the image.
class CatchmentHeatLayer {
public:
    // New places under their identity; they are rendered at the next paint.
    void setPlaces(const QString& identity, std::vector<CatchmentHeatPlace> places);
    const QString& identity() const { return m_identity; }
    void paint(QPainter& painter, const CatchmentMapCamera& camera, qreal devicePixelRatio);
    int renders() const { return m_renders; }

private:
    QString m_identity;
    std::vector<CatchmentHeatPlace> m_places;
    bool m_dirty = true;
    QImage m_image;
    QRectF m_imageWorld;
    double m_imageZoom = -1;
    int m_renders = 0;
};

}  // namespace halvex
