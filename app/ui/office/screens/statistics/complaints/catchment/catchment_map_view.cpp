/*
 * Shows a map as stacked layers and turns mouse, wheel and touch input into changes of one shared
 * camera. Setters and input handlers only change state and request a repaint; paint() then
 * refreshes what is stale: the heat by its key, the labels by the camera, the marker image by
 * colour, icon and pixel ratio. Mouse and one-finger touch both run through pressAt, moveTo and
 * releaseAt in that order, and a fast release hands over to a timer that pans until the glide
 * ends. The outlines and cities arrive asynchronously after componentComplete, so painting has to
 * work before they are there.
 */
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_view.h"

#include "ui/shared/layout/surface_box.h"
#include "ui/shared/theme/app_fonts.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QStyleHints>

#include <cmath>

namespace halvex {

namespace {

constexpr double kMarkerSize = 42;
constexpr double kMarkerShadowBlur = 8;
constexpr double kMarkerShadowOffset = 4;
constexpr double kMarkerIconSize = 24;
// Room round the circle for the blurred, shifted shadow: 2 × 8 = 16 on each side, so the whole
// image is 42 + 2 × 16 = 74 wide.
constexpr double kMarkerPad = kMarkerShadowBlur * 2;

}  // namespace

CatchmentMapView::CatchmentMapView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    // About 60 steps a second; flingStep measures the real time between them, so a late tick does
    // not shorten the glide.
    m_flingTimer.setInterval(16);
    connect(&m_flingTimer, &QTimer::timeout, this, &CatchmentMapView::flingStep);
}

// Until the item is complete a new position also recentres the camera; later only the marker moves
// and the view stays where the user left it.
void CatchmentMapView::setPracticeLatitude(double v) {
    if (v == m_practiceLatitude) return;
    m_practiceLatitude = v;
    m_labelCamera.reset();  // the labels make room for the marker
    if (!isComponentComplete()) m_camera.setCenter(m_practiceLatitude, m_practiceLongitude);
    Q_EMIT practiceChanged();
    update();
}

void CatchmentMapView::setPracticeLongitude(double v) {
    if (v == m_practiceLongitude) return;
    m_practiceLongitude = v;
    m_labelCamera.reset();  // the labels make room for the marker
    if (!isComponentComplete()) m_camera.setCenter(m_practiceLatitude, m_practiceLongitude);
    Q_EMIT practiceChanged();
    update();
}

// New points alone do not change the heat: takePlaces reads the list during paint, and only when
// the key differs from the one last taken. Set the points and their new key before the next paint,
// in either order.
void CatchmentMapView::setPoints(const QVariantList& points) {
    m_points = points;
    Q_EMIT pointsChanged();
    update();
}

void CatchmentMapView::setHeatKey(const QString& key) {
    if (key == m_heatKey) return;
    m_heatKey = key;
    Q_EMIT heatKeyChanged();
    update();
}

void CatchmentMapView::takePlaces() {
    // The places go with their identity: a new identity renders the heat anew, the same one keeps it.
    if (m_heat.identity() == m_heatKey && m_heatTaken) return;
    std::vector<CatchmentHeatPlace> places;
    places.reserve(std::size_t(m_points.size()));
    for (const QVariant& v : m_points) {
        const QVariantMap p = v.toMap();
        // An entry without a weight counts as 1; a missing coordinate becomes 0.
        places.push_back({p.value(u"lat"_qs).toDouble(), p.value(u"lon"_qs).toDouble(), p.value(u"weight"_qs, 1.0).toDouble()});
    }
    m_heat.setPlaces(m_heatKey, std::move(places));
    // The flag makes the first call take the points even if the key already equals the layer's
    // initial identity.
    m_heatTaken = true;
}

void CatchmentMapView::setMarkerColor(const QColor& c) {
    if (c == m_markerColor) return;
    m_markerColor = c;
    Q_EMIT markerChanged();
    update();
}

void CatchmentMapView::setMarkerIcon(int codePoint) {
    if (codePoint == m_markerIcon) return;
    m_markerIcon = codePoint;
    Q_EMIT markerChanged();
    update();
}

void CatchmentMapView::setCornerRadius(double r) {
    if (r == m_cornerRadius) return;
    m_cornerRadius = r;
    Q_EMIT cornerRadiusChanged();
    update();
}

// By now the initial properties are set, so the camera is built from the final practice position.
// It replaces the earlier camera, which is why the view size has to be handed over again.
void CatchmentMapView::componentComplete() {
    QQuickPaintedItem::componentComplete();
    m_camera = CatchmentMapCamera(m_practiceLatitude, m_practiceLongitude, kStartZoom);
    m_camera.setViewSize(size());
    startLoad();
}

void CatchmentMapView::startLoad() {
    // Without sources the data comes from useOfflineData.
    if (m_statesSource.isEmpty() && m_citiesSource.isEmpty()) return;
    m_loading = true;
    Q_EMIT loadingChanged();
    // The watcher ends with the map, so a map no longer shown takes no result.
    auto* watcher = new QFutureWatcher<OfflineGermanyLoad>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const OfflineGermanyLoad result = watcher->result();
        watcher->deleteLater();
        if (result.data)
            m_layers.setData(result.data);
        else
            logOfflineGermanyFailure(result.error);
        // paint() places labels anew only when the camera differs from the remembered one, so
        // without this reset newly loaded cities would stay unlabelled until the map moved.
        m_labelCamera.reset();
        m_loading = false;
        Q_EMIT loadingChanged();
        update();
    });
    // Set after the connection, so the finished signal cannot be missed.
    watcher->setFuture(loadOfflineGermanyData(m_statesSource, m_citiesSource));
}

void CatchmentMapView::useOfflineData(std::shared_ptr<const OfflineGermanyData> data) {
    m_layers.setData(std::move(data));
    m_labelCamera.reset();
    // dataLoaded shares this signal, so it is sent although the loading flag stays as it is.
    Q_EMIT loadingChanged();
    update();
}

void CatchmentMapView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size()) return;
    m_camera.setViewSize(newGeometry.size());
    cameraMoved();
}

void CatchmentMapView::cameraMoved() {
    Q_EMIT cameraChanged();
    update();
}

void CatchmentMapView::panBy(double dx, double dy) {
    m_camera.panBy({dx, dy});
    cameraMoved();
}

void CatchmentMapView::zoomAbout(double x, double y, double zoom) {
    m_camera.zoomAbout({x, y}, zoom);
    cameraMoved();
}

void CatchmentMapView::centerOn(double latitude, double longitude, double zoom) {
    m_camera.setCenter(latitude, longitude);
    m_camera.setZoom(zoom);
    cameraMoved();
}

QPointF CatchmentMapView::pointOf(double latitude, double longitude) const { return m_camera.toView(latitude, longitude); }

// ---- Input

void CatchmentMapView::pressAt(const QPointF& position, quint64 timeMs) {
    stopFling();
    m_dragging = true;
    m_tapMoved = false;
    m_pressPosition = m_lastPosition = position;
    // Samples of an earlier drag must not count towards this one's release speed.
    m_velocity.reset();
    m_velocity.add(position, timeMs);
}

void CatchmentMapView::moveTo(const QPointF& position, quint64 timeMs) {
    if (!m_dragging) return;
    const QPointF delta = position - m_lastPosition;
    m_lastPosition = position;
    m_velocity.add(position, timeMs);
    // Once set, this stays set until the next press, so a drag that returns to its start is no
    // tap. The distance is |dx| + |dy|: with a limit of 10, a shift of 6 and 5 makes 11 and counts
    // as moved. Panning itself does not wait for the limit.
    if ((position - m_pressPosition).manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) m_tapMoved = true;
    if (!delta.isNull()) panBy(delta.x(), delta.y());
}

void CatchmentMapView::releaseAt(quint64 timeMs) {
    if (!m_dragging) return;
    m_dragging = false;
    if (m_fling.start(m_velocity.velocityAt(timeMs))) {
        m_flingClock.start();
        m_flingTimer.start();
        Q_EMIT flingingChanged();
    }
}

void CatchmentMapView::flingStep() {
    const double seconds = m_flingClock.isValid() ? double(m_flingClock.restart()) / 1000.0 : 0.016;
    // At least 1 ms is stepped, so a tick that measures 0 ms still advances the glide.
    const QPointF moved = m_fling.step(std::max(seconds, 0.001));
    if (!moved.isNull()) panBy(moved.x(), moved.y());
    if (!m_fling.active()) stopFling();
}

void CatchmentMapView::stopFling() {
    // When a glide runs out by itself the fling is already inactive but the timer still runs;
    // checking both lets the signal go out then, and a call with nothing running stays silent.
    const bool was = m_fling.active() || m_flingTimer.isActive();
    m_fling.stop();
    m_flingTimer.stop();
    if (was) Q_EMIT flingingChanged();
}

void CatchmentMapView::mousePressEvent(QMouseEvent* event) {
    // A drag on the map pans it; the page around it must not take the drag over.
    setKeepMouseGrab(true);
    pressAt(event->position(), event->timestamp());
    event->accept();
}

void CatchmentMapView::mouseMoveEvent(QMouseEvent* event) {
    moveTo(event->position(), event->timestamp());
    event->accept();
}

void CatchmentMapView::mouseReleaseEvent(QMouseEvent* event) {
    // The release may lie beyond the last move, so its position is applied first and counts
    // towards the speed.
    moveTo(event->position(), event->timestamp());
    releaseAt(event->timestamp());
    setKeepMouseGrab(false);
    event->accept();
}

void CatchmentMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    stopFling();
    zoomAbout(event->position().x(), event->position().y(), zoom() + 1);
    // Ends a drag begun by a preceding press, so the release that follows neither pans nor glides.
    m_dragging = false;
    event->accept();
}

// Another item took the pointer and no release will follow, so the drag ends here without a glide.
void CatchmentMapView::mouseUngrabEvent() {
    m_dragging = false;
    setKeepMouseGrab(false);
}

void CatchmentMapView::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units; finer devices send fractions, so 30 units zoom by 0.25 × 0.5 =
    // 0.125.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    stopFling();
    zoomAbout(event->position().x(), event->position().y(), zoom() + notches * kWheelZoomStep);
    event->accept();
}

void CatchmentMapView::touchEvent(QTouchEvent* event) {
    const QList<QEventPoint>& points = event->points();
    // Lifted fingers are still listed in the event; without them the count is that of the fingers
    // still down.
    QList<QPointF> held;
    for (const QEventPoint& p : points)
        if (p.state() != QEventPoint::Released) held << p.position();
    const quint64 t = event->timestamp();
    if (held.size() >= 2) {
        // Two fingers: zoom by their spread about their middle, and move with it.
        const QPointF centroid = (held[0] + held[1]) / 2;
        const double spread = std::hypot(held[0].x() - held[1].x(), held[0].y() - held[1].y());
        if (!m_pinching) {
            stopFling();
            m_dragging = false;
            m_pinching = true;
            m_tapMoved = true;
        } else if (m_pinchSpread > 0 && spread > 0) {
            // The pan brings the place under the old middle to the new one, and the zoom then
            // holds it there. A spread from 100 to 200 gives log2(2) = 1 zoom step, back to 100
            // gives −1. The first pinch event only records its values, so the map does not jump.
            m_camera.panBy(centroid - m_pinchCentroid);
            m_camera.zoomAbout(centroid, zoom() + std::log2(spread / m_pinchSpread));
            cameraMoved();
        }
        m_pinchCentroid = centroid;
        m_pinchSpread = spread;
    } else if (held.size() == 1) {
        // The finger left over from a pinch starts a new press; the pinch ended the drag, so its
        // moves would otherwise be ignored.
        if (m_pinching || event->type() == QEvent::TouchBegin) {
            m_pinching = false;
            const bool doubleTap = event->type() == QEvent::TouchBegin && m_lastTapTime > 0 &&
                                   t - m_lastTapTime <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                                   (held[0] - m_lastTapPosition).manhattanLength() < 24;
            if (doubleTap) {
                stopFling();
                // Forgetting the tap keeps a third quick one from zooming again.
                m_lastTapTime = 0;
                zoomAbout(held[0].x(), held[0].y(), zoom() + 1);
                m_tapMoved = true;
                m_dragging = false;
                event->accept();
                return;
            }
            pressAt(held[0], t);
        } else {
            moveTo(held[0], t);
        }
    } else {
        // All fingers up.
        if (m_dragging) {
            releaseAt(t);
            if (!m_tapMoved) {
                m_lastTapTime = t;
                m_lastTapPosition = m_pressPosition;
            }
        }
        m_pinching = false;
        m_dragging = false;
    }
    event->accept();
}

// ---- Drawing

const QImage& CatchmentMapView::markerImage(qreal dpr) {
    if (!m_marker.isNull() && m_marker.devicePixelRatio() == dpr && m_markerImageColor == m_markerColor &&
        m_markerImageIcon == m_markerIcon)
        return m_marker;
    const double side = kMarkerSize + 2 * kMarkerPad;
    QImage image(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block closes this painter before the blur works on the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 51));
        p.drawEllipse(QRectF(kMarkerPad, kMarkerPad + kMarkerShadowOffset, kMarkerSize, kMarkerSize));
    }
    // A blur of 8 is a Gaussian of about half that sigma.
    blurImage(image, kMarkerShadowBlur / 2 * dpr);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(m_markerColor);
        const QRectF circle(kMarkerPad, kMarkerPad, kMarkerSize, kMarkerSize);
        p.drawEllipse(circle);
        QFont icon(kIconFontFamily);
        icon.setPixelSize(int(kMarkerIconSize));
        p.setFont(icon);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, QString::fromUcs4(reinterpret_cast<const char32_t*>(&m_markerIcon), 1));
    }
    // Set only after drawing: a painter on an image with a ratio scales by itself, which would add
    // to the explicit scale.
    image.setDevicePixelRatio(dpr);
    m_marker = image;
    m_markerImageColor = m_markerColor;
    m_markerImageIcon = m_markerIcon;
    return m_marker;
}

void CatchmentMapView::paint(QPainter* painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    m_camera.setViewSize(size());
    painter->save();
    m_layers.paintStates(*painter, m_camera, dpr);
    takePlaces();
    m_heat.paint(*painter, m_camera, dpr);
    // The labels follow every camera; the greedy pass is cheap next to drawing.
    if (!m_labelCamera || !(*m_labelCamera == m_camera)) {
        m_labels = m_layers.cityLabels(m_camera, CatchmentMarker{m_practiceLatitude, m_practiceLongitude, kMarkerSize});
        m_labelCamera = m_camera;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    OfflineGermanyLayers::paintCityLabels(*painter, m_camera, m_labels);
    const QPointF practice = m_camera.toView(m_practiceLatitude, m_practiceLongitude);
    const double half = kMarkerSize / 2 + kMarkerPad;
    // The offset is 21 + 16 = 37, which puts the circle's middle, not the shadow's, on the
    // practice.
    painter->drawImage(practice - QPointF(half, half), markerImage(dpr));
    if (m_cornerRadius > 0) {
        // Round corners: clear what lies outside them.
        QPainterPath outside;
        outside.addRect(boundingRect());
        QPainterPath inside;
        inside.addRoundedRect(boundingRect(), m_cornerRadius, m_cornerRadius);
        // Clearing comes last, since a layer drawn afterwards would fill the corners again; the
        // brush colour has no effect in this mode.
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillPath(outside.subtracted(inside), Qt::black);
    }
    painter->restore();
}

}  // namespace halvex
