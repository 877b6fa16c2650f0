/*
 * Converts between degrees, world pixels and view points, moves the camera, and works out the
 * glide after a drag. Panning and zooming shift a point in world pixels at the current zoom and
 * turn it back into a centre through setCenter. Points in degrees hold the latitude in x and the
 * longitude in y, while pixel points run east along x, so the two kinds must not be mixed.
 * DragVelocity gives a release speed in the unit MapFling takes, and the fling's steps are
 * displacements like those panBy expects.
 */
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_camera.h"

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {
constexpr double kMercatorPi = 3.141592653589793;
}

namespace mercator {

double worldSize(double zoom) { return kWorldSize * std::pow(2.0, zoom); }

// The clamp keeps the latitude off the poles, where y would grow without bound. At zoom 0,
// latitude and longitude 0 land on (128, 128).
QPointF project(double latitude, double longitude, double zoom) {
    const double size = worldSize(zoom);
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * kMercatorPi / 180.0;
    const double x = (longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / kMercatorPi) / 2.0 * size;
    return {x, y};
}

QPointF unproject(const QPointF& world, double zoom) {
    const double size = worldSize(zoom);
    const double longitude = world.x() / size * 360.0 - 180.0;
    const double n = kMercatorPi * (1.0 - 2.0 * world.y() / size);
    const double latitude = std::atan(std::sinh(n)) * 180.0 / kMercatorPi;
    return {latitude, longitude};
}

}  // namespace mercator

// The latitude stops at the map's edge, while the longitude comes round: 190 becomes -170.
void CatchmentMapCamera::setCenter(double latitude, double longitude) {
    m_latitude = std::clamp(latitude, -mercator::kMaxLatitude, mercator::kMaxLatitude);
    // Longitudes wrap round the world.
    m_longitude = std::remainder(longitude, 360.0);
}

void CatchmentMapCamera::setZoom(double zoom) { m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom); }

QRectF CatchmentMapCamera::viewWorldRect() const {
    const QPointF c = centerWorld();
    return {c.x() - m_view.width() / 2, c.y() - m_view.height() / 2, m_view.width(), m_view.height()};
}

QPointF CatchmentMapCamera::toView(double latitude, double longitude) const {
    return mercator::project(latitude, longitude, m_zoom) - viewWorldRect().topLeft();
}

QPointF CatchmentMapCamera::toGeo(const QPointF& viewPoint) const {
    return mercator::unproject(viewWorldRect().topLeft() + viewPoint, m_zoom);
}

void CatchmentMapCamera::panBy(const QPointF& delta) {
    // The content moves with the drag, so the centre moves the opposite way.
    const QPointF centre = mercator::unproject(centerWorld() - delta, m_zoom);
    setCenter(centre.x(), centre.y());
}

void CatchmentMapCamera::zoomAbout(const QPointF& viewPoint, double zoom) {
    // Must be read before the zoom changes, since toGeo uses the current zoom.
    const QPointF anchor = toGeo(viewPoint);
    // The zoom may be clamped here, so the steps below use m_zoom and not the argument.
    setZoom(zoom);
    // Put the anchor back under the point: the centre lies (middle − point) away from it.
    const QPointF anchorWorld = mercator::project(anchor.x(), anchor.y(), m_zoom);
    const QPointF middle(m_view.width() / 2, m_view.height() / 2);
    const QPointF centre = mercator::unproject(anchorWorld + (middle - viewPoint), m_zoom);
    setCenter(centre.x(), centre.y());
}

CatchmentCamera CatchmentMapCamera::labelCamera() const {
    // World y grows south, so the view's origin is its north-west corner.
    const QPointF northWest = toGeo({0, 0});
    const QPointF southEast = toGeo({m_view.width(), m_view.height()});
    return {.zoom = m_zoom,
            .centerLatitude = m_latitude,
            .south = southEast.x(),
            .north = northWest.x(),
            .west = northWest.y(),
            .east = southEast.y()};
}

bool MapFling::start(const QPointF& velocity) {
    // A release that is too slow also ends a glide still under way.
    m_active = std::hypot(velocity.x(), velocity.y()) >= kMinStartSpeed;
    m_velocity = m_active ? velocity : QPointF();
    return m_active;
}

QPointF MapFling::step(double seconds) {
    if (!m_active || seconds <= 0) return {};
    // The distance of an exponentially decaying speed over the interval.
    const double decay = std::exp(-kFriction * seconds);
    // The integral of the decaying speed, so the path doesn't depend on how time is cut into
    // steps. At 400 px/s, 0.1 s gives about 33 px, and the whole glide stays below 400 / 4 = 100.
    const QPointF moved = m_velocity * ((1.0 - decay) / kFriction);
    m_velocity *= decay;
    // The displacement of this last step is still returned.
    if (std::hypot(m_velocity.x(), m_velocity.y()) < kStopSpeed) stop();
    return moved;
}

void DragVelocity::add(const QPointF& position, quint64 timeMs) {
    // When full, the oldest sample drops out and the rest move down, which keeps them in the order
    // added.
    if (m_count == kSamples) {
        std::move(m_samples + 1, m_samples + kSamples, m_samples);
        --m_count;
    }
    m_samples[m_count++] = {position, timeMs};
}

QPointF DragVelocity::velocityAt(quint64 releaseMs) const {
    if (m_count < 2) return {};
    const Sample& last = m_samples[m_count - 1];
    if (releaseMs > last.time + 100) return {};
    int first = m_count - 1;
    while (first > 0 && last.time - m_samples[first - 1].time <= 100) --first;
    // If the previous sample is older than 100 ms, it is used all the same, as a speed needs two
    // samples.
    if (first == m_count - 1) first = m_count - 2;
    const Sample& from = m_samples[first];
    const double seconds = double(last.time - from.time) / 1000.0;
    // Samples with the same time would divide by zero.
    if (seconds <= 0) return {};
    return (last.position - from.position) / seconds;
}

}  // namespace halvex
