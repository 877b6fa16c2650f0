#pragma once

#include "ui/office/screens/statistics/complaints/catchment/catchment_map_layers.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace halvex {

// Spherical Mercator in pixels of a 256-pixel world at zoom 0: x grows east, y south.
namespace mercator {
inline constexpr double kWorldSize = 256;
inline constexpr double kMaxLatitude = 85.05112878;
// The world's width in pixels at a zoom.
double worldSize(double zoom);
QPointF project(double latitude, double longitude, double zoom);
// (latitude, longitude) of a world pixel.
QPointF unproject(const QPointF& world, double zoom);
}  // namespace mercator

// The map's camera: the centre in degrees and the zoom over a view of a size, north up (it never rotates).
class CatchmentMapCamera {
public:
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 20;

    CatchmentMapCamera() = default;
    CatchmentMapCamera(double latitude, double longitude, double zoom) { setCenter(latitude, longitude), setZoom(zoom); }

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    double zoom() const { return m_zoom; }
    QSizeF viewSize() const { return m_view; }

    void setCenter(double latitude, double longitude);
    void setZoom(double zoom);
    void setViewSize(const QSizeF& size) { m_view = size; }

    // The world pixel in the middle of the view, and the world's part in view.
    QPointF centerWorld() const { return mercator::project(m_latitude, m_longitude, m_zoom); }
    QRectF viewWorldRect() const;
    // A place in view coordinates, and back.
    QPointF toView(double latitude, double longitude) const;
    QPointF toGeo(const QPointF& viewPoint) const;

    // Moves the content by `delta` view pixels (a drag to the right shows what lies west).
    void panBy(const QPointF& delta);
    // Sets the zoom while the place under `viewPoint` stays where it is.
    void zoomAbout(const QPointF& viewPoint, double zoom);

    // Zoom, centre latitude and edges of the view for the city labels.
    CatchmentCamera labelCamera() const;

    bool operator==(const CatchmentMapCamera&) const = default;

private:
    double m_latitude = 0;
    double m_longitude = 0;
    double m_zoom = 10;
    QSizeF m_view;
};

// The glide after a drag is let go: the release velocity (view pixels per second) decays by friction
// until it falls below a crawl.
class MapFling {
public:
    static constexpr double kFriction = 4.0;      // 1/s: the speed falls to 1/e in a quarter second
    static constexpr double kMinStartSpeed = 120;  // px/s: slower releases do not glide
    static constexpr double kStopSpeed = 15;       // px/s

    // Starts gliding at `velocity`; false (and idle) when it is too slow to glide.
    bool start(const QPointF& velocity);
    void stop() { m_velocity = {}, m_active = false; }
    bool active() const { return m_active; }
    QPointF velocity() const { return m_velocity; }
    // The displacement over the next `seconds`; ends the glide when it has slowed down.
    QPointF step(double seconds);

private:
    QPointF m_velocity;
    bool m_active = false;
};

// The velocity of a drag from its last moves (positions with their event times in milliseconds),
// over the final tenth of a second.
class DragVelocity {
public:
    void reset() { m_count = 0; }
    void add(const QPointF& position, quint64 timeMs);
    // Pixels per second; zero when the pointer rested in the last 100 ms or there is one sample only.
    QPointF velocityAt(quint64 releaseMs) const;

private:
    struct Sample { QPointF position; quint64 time = 0; };
    static constexpr int kSamples = 8;
    Sample m_samples[kSamples];
    int m_count = 0;
};

}  // namespace halvex
