// The helper of the CatchmentMap benchmark: the catchment map at zoom 7 with all of Germany in view,
// panned by 50 pixels before every frame, and prints the median frame time in milliseconds ("frame_ms N").
// Usage: catchment_map_frames full|outlines FRAMES
//   full: the state outlines, the heat of 8,000 patients in 2,500 places, the labels of every place of
//   5,000 inhabitants or more and the practice marker; outlines: the outlines and the marker only.
#include "offscreen_frames.h"
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_view.h"
#include "ui/office/screens/statistics/complaints/catchment/offline_germany_layers.h"
#include "ui/shared/theme/app_fonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickView>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* kMap = R"(
import QtQuick
import Halvex

Item {
    readonly property Item map: map
    CatchmentMapView {
        id: map
        objectName: "map"
        anchors.fill: parent
        statesSource: ""
        citiesSource: ""
        cornerRadius: 32
        markerColor: "#06675F"
        markerIcon: 0xE548
    }
    CatchmentMapOverlayHeader { x: 12; y: 12; backdrop: map }
}
)";

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 2,500 places spread over the German towns (each a little off its town), 8,000 patients in all.
QVariantList benchPlaces(const std::vector<halvex::CatchmentCity>& cities) {
    QVariantList out;
    if (cities.empty()) return out;
    for (int i = 0; i < 2500; ++i) {
        const halvex::CatchmentCity& c = cities[std::size_t(i * 7919) % cities.size()];
        out << QVariantMap{{QStringLiteral("lat"), c.latitude + 0.03 * std::sin(i * 1.3)},
                           {QStringLiteral("lon"), c.longitude + 0.04 * std::cos(i * 2.1)},
                           {QStringLiteral("weight"), i < 500 ? 4.0 : 3.0}};
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const bool full = std::strcmp(argv[1], "full") == 0;
    const int frames = std::atoi(argv[2]);
    halvex::loadAppFonts();

    auto data = std::make_shared<halvex::OfflineGermanyData>();
    try {
        *data = halvex::parseOfflineGermanyData(readAll(QStringLiteral(":/assets/data/de_states.json")),
                                                readAll(QStringLiteral(":/assets/data/de_cities.json")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "map data: %s\n", e.what());
        return 1;
    }
    std::erase_if(data->cities, [](const halvex::CatchmentCity& c) { return c.population < 5000; });
    const QVariantList places = benchPlaces(data->cities);
    if (!full) data->cities.clear();

    QQuickView view;
    // All of Germany at zoom 7 is about 1,130 pixels high.
    QQuickItem* root = halvex::bench::showPage(view, kMap, "catchment_map_frames.qml", QSize(1100, 1250), {});
    if (!root) return 1;
    auto* map = qobject_cast<halvex::CatchmentMapView*>(root->property("map").value<QQuickItem*>());
    if (!map) return 1;
    map->useOfflineData(data);
    if (full) {
        map->setPoints(places);
        map->setHeatKey(QStringLiteral("bench"));
    }
    map->centerOn(51.16, 10.45, 7);
    for (int i = 0; i < 3; ++i) (void)view.grabWindow();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        map->panBy(i % 2 == 0 ? 50 : -50, 0);
        const double ms = halvex::bench::timedFrame(view);
        if (ms < 0) return 1;
        times.push_back(ms);
    }
    std::printf("frame_ms %.4f\n", halvex::bench::median(times));
    std::printf("labels %d\n", int(map->cityLabels().size()));
    std::printf("heat_renders %d\n", map->heatLayer().renders());
    std::printf("outline_rasters %d\n", map->offlineLayers().rasterisations());
    return 0;
}
