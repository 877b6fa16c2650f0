#pragma once

#include "ui/office/screens/statistics/complaints/catchment/catchment_map_camera.h"
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_layers.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace halvex {

// A state polygon: its outline and holes, each a ring of (longitude, latitude) positions.
struct StatePolygon {
    std::vector<QPointF> outline;
    std::vector<std::vector<QPointF>> holes;
};

// The offline map's data: the state polygons and the cities, largest first.
struct OfflineGermanyData {
    std::vector<StatePolygon> states;
    std::vector<CatchmentCity> cities;
};

// The two assets' texts turned into the map's data; throws std::runtime_error naming what is wrong.
OfflineGermanyData parseOfflineGermanyData(const QByteArray& statesJson, const QByteArray& citiesJson);

// What reading the assets gave: the data, or none and the error.
struct OfflineGermanyLoad {
    std::shared_ptr<const OfflineGermanyData> data;
    QString error;
};

// Reads and converts both files on a worker; no data when either cannot be read or converted.
QFuture<OfflineGermanyLoad> loadOfflineGermanyData(const QString& statesPath, const QString& citiesPath);
// The debug line of a failed load.
void logOfflineGermanyFailure(const QString& error);

// The offline map under the heat layer: the background, the state polygons (filled, thinly bordered,
// holes left open) and the city labels of the camera. The outlines are projected once per zoom and
// rasterised into an image over the part of the world around the view, which a pan within it reuses.
class OfflineGermanyLayers {
public:
    static constexpr QRgb kBackground = 0xFFEEF2F1;
    static constexpr QRgb kStateFill = 0xFFF8FAF9;
    static constexpr QRgb kStateBorder = 0xFFD5DDDA;
    static constexpr QRgb kCityDot = 0xFF8FA39E;

    bool hasData() const { return m_data != nullptr; }
    const OfflineGermanyData* data() const { return m_data.get(); }
    void setData(std::shared_ptr<const OfflineGermanyData> data);

    // Draws the background and the outlines of the view (painter in view coordinates).
    void paintStates(QPainter& painter, const CatchmentMapCamera& camera, qreal devicePixelRatio);
    // The labels of the camera (none before the cities are loaded), and drawing them.
    std::vector<CatchmentCityLabel> cityLabels(const CatchmentMapCamera& camera,
                                               const std::optional<CatchmentMarker>& marker = std::nullopt) const;
    static void paintCityLabels(QPainter& painter, const CatchmentMapCamera& camera, const std::vector<CatchmentCityLabel>& labels);

    // How often the outlines were projected and rasterised.
    int projections() const { return m_projections; }
    int rasterisations() const { return m_rasterisations; }

private:
    std::shared_ptr<const OfflineGermanyData> m_data;
    // The outlines in world pixels at m_pathZoom, one path per polygon (odd-even, so holes stay open).
    std::vector<QPainterPath> m_paths;
    double m_pathZoom = -1;
    // The rasterised outlines over m_imageWorld (world pixels at m_pathZoom).
    QImage m_image;
    QRectF m_imageWorld;
    int m_projections = 0;
    int m_rasterisations = 0;
};

}  // namespace halvex
