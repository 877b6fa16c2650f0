/*
 * Turns two JSON texts into state polygons and cities and paints them as a map background with
 * city labels. A worker thread reads and parses the files, and setData takes the result and drops
 * everything derived from the previous data. paintStates works in two cached stages, paths
 * projected for one zoom and an image rasterised from them, and repeats a stage when the camera or
 * pixel ratio no longer fits it. City labels bypass both caches: cityLabels computes them for a
 * camera, and paintCityLabels needs that same camera to put them in the right place.
 */
#include "ui/office/screens/statistics/complaints/catchment/offline_germany_layers.h"

#include "core/debug_log.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace halvex {

namespace {

using nlohmann::json;

// Integers pass as well as fractions and are converted to double. The label in what opens the
// error text, so a bad asset names the value at fault.
double jsonNumber(const json& v, const char* what) {
    if (!v.is_number()) throw std::runtime_error(std::string(what) + " ist keine Zahl");
    return v.get<double>();
}

// Positions come longitude first, so x holds the longitude and y the latitude. Numbers after the
// second are ignored: [11.5, 48.1, 520] becomes (11.5, 48.1). An empty ring is accepted and stays
// empty.
std::vector<QPointF> jsonRing(const json& ring) {
    if (!ring.is_array()) throw std::runtime_error("Ring ist keine Liste");
    std::vector<QPointF> out;
    out.reserve(ring.size());
    for (const json& position : ring) {
        if (!position.is_array() || position.size() < 2) throw std::runtime_error("Position ohne zwei Zahlen");
        out.emplace_back(jsonNumber(position[0], "Längengrad"), jsonNumber(position[1], "Breitengrad"));
    }
    return out;
}

// Failure to open is thrown with the path and Qt's reason, which the worker's catch turns into the
// load's error text.
QByteArray readAssetFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
    return file.readAll();
}

}  // namespace

// All or nothing: one malformed polygon or city throws, and no partial data is returned.
OfflineGermanyData parseOfflineGermanyData(const QByteArray& statesJson, const QByteArray& citiesJson) {
    OfflineGermanyData out;
    const json states = json::parse(statesJson.begin(), statesJson.end());
    if (!states.is_array()) throw std::runtime_error("Bundesländer sind keine Liste");
    for (const json& polygon : states) {
        if (!polygon.is_array() || polygon.empty()) throw std::runtime_error("Polygon ohne Ringe");
        StatePolygon p;
        p.outline = jsonRing(polygon[0]);
        // Ring 0 is the outline and the later ones are holes, so a polygon with a single ring has
        // none.
        for (std::size_t i = 1; i < polygon.size(); ++i) p.holes.push_back(jsonRing(polygon[i]));
        out.states.push_back(std::move(p));
    }
    const json cities = json::parse(citiesJson.begin(), citiesJson.end());
    if (!cities.is_array()) throw std::runtime_error("Städte sind keine Liste");
    out.cities.reserve(cities.size());
    for (const json& city : cities) {
        // A city is [name, latitude, longitude, population], with latitude first, the opposite of
        // the ring positions.
        if (!city.is_array() || city.size() < 4 || !city[0].is_string()) throw std::runtime_error("Stadt ohne Name, Lage und Einwohner");
        // The population may be written as a fraction and is cut towards zero, so 1234.9 counts as
        // 1234.
        out.cities.push_back({.name = QString::fromStdString(city[0].get<std::string>()),
                              .latitude = jsonNumber(city[1], "Breitengrad"),
                              .longitude = jsonNumber(city[2], "Längengrad"),
                              .population = qint64(std::trunc(jsonNumber(city[3], "Einwohnerzahl")))});
    }
    // Cities of equal population keep their order from the file, which a plain sort would not
    // promise.
    std::stable_sort(out.cities.begin(), out.cities.end(),
                     [](const CatchmentCity& a, const CatchmentCity& b) { return a.population > b.population; });
    return out;
}

QFuture<OfflineGermanyLoad> loadOfflineGermanyData(const QString& statesPath, const QString& citiesPath) {
    // The paths are captured by value because the worker may run after the caller's strings are
    // gone. Catching std::exception covers the JSON parser's own errors as well as those thrown
    // here, so a failure arrives as a result with null data.
    return QtConcurrent::run([statesPath, citiesPath]() -> OfflineGermanyLoad {
        try {
            const QByteArray states = readAssetFile(statesPath);
            const QByteArray cities = readAssetFile(citiesPath);
            return {std::make_shared<const OfflineGermanyData>(parseOfflineGermanyData(states, cities)), {}};
        } catch (const std::exception& e) {
            return {nullptr, QString::fromUtf8(e.what())};
        }
    });
}

void logOfflineGermanyFailure(const QString& error) { debugLog(u"❌ Offline-Kartendaten nicht ladbar: "_qs + error); }

// Clearing the image and the path zoom makes the next paintStates project and rasterise again.
// Null data is allowed and leaves just the background to paint.
void OfflineGermanyLayers::setData(std::shared_ptr<const OfflineGermanyData> data) {
    m_data = std::move(data);
    m_paths.clear();
    m_pathZoom = -1;
    m_image = {};
}

void OfflineGermanyLayers::paintStates(QPainter& painter, const CatchmentMapCamera& camera, qreal dpr) {
    const QRectF view = camera.viewWorldRect();
    // The view rectangle is in world pixels but the painter in view coordinates, so the fill
    // starts at (0, 0). It comes before the data check so that the background shows while nothing
    // is loaded.
    painter.fillRect(QRectF(QPointF(0, 0), view.size()), QColor::fromRgba(kBackground));
    if (!m_data) return;
    // The zoom is compared exactly, so even a fractional zoom step projects all polygons again,
    // while a pan does not.
    if (m_pathZoom != camera.zoom()) {
        m_paths.clear();
        for (const StatePolygon& polygon : m_data->states) {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            auto addRing = [&](const std::vector<QPointF>& ring) {
                // The closing step below reads the first and last point, which an empty ring
                // lacks.
                if (ring.empty()) return;
                QPolygonF projected;
                projected.reserve(qsizetype(ring.size()) + 1);
                for (const QPointF& p : ring) projected << mercator::project(p.y(), p.x(), camera.zoom());
                // addPolygon leaves a subpath open, so the first point is repeated to carry the
                // border all the way round. The extra place reserved above is for it.
                if (projected.first() != projected.last()) projected << projected.first();
                path.addPolygon(projected);
            };
            addRing(polygon.outline);
            for (const auto& hole : polygon.holes) addRing(hole);
            m_paths.push_back(std::move(path));
        }
        m_pathZoom = camera.zoom();
        // The old image is in world pixels of the former zoom. Its rectangle could still contain
        // the new view by its numbers alone, so it has to go.
        m_image = {};
        ++m_projections;
    }
    // The raster covers the view and half a view round it; a pan inside that only moves it.
    if (m_image.isNull() || m_image.devicePixelRatio() != dpr || !m_imageWorld.contains(view)) {
        // A view of 800 by 600 at (1000, 2000) gives an image from (600, 1700) to (2200, 2900).
        // The view can then move 400 pixels sideways or 300 up or down before a new raster is
        // needed.
        m_imageWorld = view.adjusted(-view.width() / 2, -view.height() / 2, view.width() / 2, view.height() / 2);
        const QSize pixels((m_imageWorld.size() * dpr).toSize());
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so that drawing into the image uses logical units on
        // dense screens too.
        m_image.setDevicePixelRatio(dpr);
        // A new QImage holds uninitialised pixels. Transparent ones let the background show
        // through outside the states and in their holes.
        m_image.fill(Qt::transparent);
        QPainter p(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the world position of the image's top left corner to the image's origin, so the
        // paths can be drawn in world pixels.
        p.translate(-m_imageWorld.topLeft());
        p.setPen(QPen(QColor::fromRgba(kStateBorder), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor::fromRgba(kStateFill));
        for (const QPainterPath& path : m_paths)
            if (path.controlPointRect().intersects(m_imageWorld)) p.drawPath(path);
        ++m_rasterisations;
    }
    // With the image starting at x 600 and the view panned to 1100, it is drawn at -500.
    painter.drawImage(m_imageWorld.topLeft() - view.topLeft(), m_image);
}

std::vector<CatchmentCityLabel> OfflineGermanyLayers::cityLabels(const CatchmentMapCamera& camera,
                                                                 const std::optional<CatchmentMarker>& marker) const {
    if (!m_data) return {};
    return placeCityLabels(m_data->cities, camera.labelCamera(), marker);
}

void OfflineGermanyLayers::paintCityLabels(QPainter& painter, const CatchmentMapCamera& camera,
                                           const std::vector<CatchmentCityLabel>& labels) {
    QFont font(u"Roboto"_qs);
    for (const CatchmentCityLabel& label : labels) {
        const QPointF at = camera.toView(label.latitude, label.longitude);
        // The box starts at the city's x, is centred on its y and clips a name longer than
        // label.width.
        const QRectF box(at.x(), at.y() - 10, label.width, 20);
        painter.save();
        painter.setClipRect(box);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kCityDot));
        const double dot = label.dotSize;
        painter.drawEllipse(QRectF(box.left(), at.y() - dot / 2, dot, dot));
        font.setPixelSize(label.fontSize);
        font.setWeight(QFont::Weight(label.fontWeight));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(label.color));
        // The text starts 4 pixels after the dot plus the label's shift: a dot of 6 and no shift
        // put it 10 pixels into the box.
        painter.drawText(box.adjusted(dot + 4 + label.textShift, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.name);
        painter.restore();
    }
}

}  // namespace halvex
