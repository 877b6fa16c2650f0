#pragma once

#include "ui/office/screens/statistics/complaints/catchment/catchment_heat_layer.h"
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_camera.h"
#include "ui/office/screens/statistics/complaints/catchment/offline_germany_layers.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace halvex {

// The catchment map: spherical Mercator over the offline map of Germany (read from the two assets once
// per map), the heat of the patients' places and the practice marker. It starts centred on the practice
// at zoom 10; a drag pans (and glides on when let go), the wheel, a pinch and a double tap zoom; it never
// rotates. Nothing is fetched from a server.
class CatchmentMapView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double practiceLatitude READ practiceLatitude WRITE setPracticeLatitude NOTIFY practiceChanged)
    Q_PROPERTY(double practiceLongitude READ practiceLongitude WRITE setPracticeLongitude NOTIFY practiceChanged)
    // [{lat, lon, weight}]; taken when heatKey changes.
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QString heatKey READ heatKey WRITE setHeatKey NOTIFY heatKeyChanged)
    // The offline map's files, read once when the map is made; both empty reads nothing.
    Q_PROPERTY(QString statesSource MEMBER m_statesSource NOTIFY sourcesChanged)
    Q_PROPERTY(QString citiesSource MEMBER m_citiesSource NOTIFY sourcesChanged)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor NOTIFY markerChanged)
    Q_PROPERTY(int markerIcon READ markerIcon WRITE setMarkerIcon NOTIFY markerChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY cameraChanged)
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY cameraChanged)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY cameraChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool dataLoaded READ dataLoaded NOTIFY loadingChanged)
    Q_PROPERTY(bool flinging READ flinging NOTIFY flingingChanged)

public:
    static constexpr double kStartZoom = 10;
    // Zoom steps per wheel notch.
    static constexpr double kWheelZoomStep = 0.5;

    explicit CatchmentMapView(QQuickItem* parent = nullptr);

    double practiceLatitude() const { return m_practiceLatitude; }
    void setPracticeLatitude(double v);
    double practiceLongitude() const { return m_practiceLongitude; }
    void setPracticeLongitude(double v);
    QVariantList points() const { return m_points; }
    void setPoints(const QVariantList& points);
    QString heatKey() const { return m_heatKey; }
    void setHeatKey(const QString& key);
    QColor markerColor() const { return m_markerColor; }
    void setMarkerColor(const QColor& c);
    int markerIcon() const { return m_markerIcon; }
    void setMarkerIcon(int codePoint);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);

    const CatchmentMapCamera& camera() const { return m_camera; }
    double zoom() const { return m_camera.zoom(); }
    double centerLatitude() const { return m_camera.latitude(); }
    double centerLongitude() const { return m_camera.longitude(); }
    bool loading() const { return m_loading; }
    bool dataLoaded() const { return m_layers.hasData(); }
    bool flinging() const { return m_fling.active(); }

    // Moves the camera (pans by view pixels; zooms about a view point).
    Q_INVOKABLE void panBy(double dx, double dy);
    Q_INVOKABLE void zoomAbout(double x, double y, double zoom);
    Q_INVOKABLE void centerOn(double latitude, double longitude, double zoom);
    // The view point of a place.
    Q_INVOKABLE QPointF pointOf(double latitude, double longitude) const;

    // What the layers did so far (for checks of what a pan redoes).
    const OfflineGermanyLayers& offlineLayers() const { return m_layers; }
    const CatchmentHeatLayer& heatLayer() const { return m_heat; }
    const std::vector<CatchmentCityLabel>& cityLabels() const { return m_labels; }
    // The data of another map, as if this one had read it (benchmarks and tests).
    void useOfflineData(std::shared_ptr<const OfflineGermanyData> data);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void practiceChanged();
    void pointsChanged();
    void heatKeyChanged();
    void sourcesChanged();
    void markerChanged();
    void cornerRadiusChanged();
    void cameraChanged();
    void loadingChanged();
    void flingingChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    void cameraMoved();
    void takePlaces();
    void startLoad();
    void pressAt(const QPointF& position, quint64 timeMs);
    void moveTo(const QPointF& position, quint64 timeMs);
    void releaseAt(quint64 timeMs);
    void flingStep();
    void stopFling();
    const QImage& markerImage(qreal dpr);

    double m_practiceLatitude = 48.775845;
    double m_practiceLongitude = 9.182932;
    QVariantList m_points;
    QString m_heatKey;
    QString m_statesSource = u":/assets/data/de_states.json"_qs;
    QString m_citiesSource = u":/assets/data/de_cities.json"_qs;
    QColor m_markerColor = QColor(0x06, 0x67, 0x5F);
    int m_markerIcon = 0xE548;
    double m_cornerRadius = 0;

    CatchmentMapCamera m_camera{48.775845, 9.182932, kStartZoom};
    bool m_loading = false;
    OfflineGermanyLayers m_layers;
    CatchmentHeatLayer m_heat;
    bool m_heatTaken = false;
    std::vector<CatchmentCityLabel> m_labels;
    std::optional<CatchmentMapCamera> m_labelCamera;
    QImage m_marker;
    QColor m_markerImageColor;
    int m_markerImageIcon = 0;

    // The drag and the glide after it.
    bool m_dragging = false;
    QPointF m_lastPosition;
    DragVelocity m_velocity;
    MapFling m_fling;
    QTimer m_flingTimer;
    QElapsedTimer m_flingClock;
    // Touch: the pinch's last centroid and spread; the last tap for a double tap.
    bool m_pinching = false;
    QPointF m_pinchCentroid;
    double m_pinchSpread = 0;
    quint64 m_lastTapTime = 0;
    QPointF m_lastTapPosition;
    bool m_tapMoved = false;
    QPointF m_pressPosition;
};

}  // namespace halvex
