// The catchment map: its projection and camera, the drag, glide, wheel, pinch and double tap on the real
// item in an offscreen window, reading the offline map's files, and the heat layer's colours.
#include "core/debug_log.h"
#include "test_support/test_util.h"
#include "ui/office/screens/statistics/complaints/catchment/catchment_heat_layer.h"
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_camera.h"
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_view.h"
#include "ui/office/screens/statistics/complaints/catchment/offline_germany_layers.h"

#include <QFile>
#include <QImage>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace halvex {
namespace {

using namespace halvex::test;

constexpr double kStuttgartLat = 48.775845, kStuttgartLon = 9.182932;

void expectNear(const QPointF& a, const QPointF& b, double tolerance, const char* what) {
    EXPECT_NEAR(a.x(), b.x(), tolerance) << what;
    EXPECT_NEAR(a.y(), b.y(), tolerance) << what;
}

TEST(CatchmentMapCamera, ProjectsMercatorAndZoomsAboutAPoint) {
    // The world's middle, a pixel of the world's width per zoom and the round trip.
    expectNear(mercator::project(0, 0, 0), {128, 128}, 1e-9, "origin");
    EXPECT_DOUBLE_EQ(mercator::worldSize(10), 256.0 * 1024);
    for (double zoom : {3.0, 7.0, 10.5, 15.0}) {
        const QPointF back = mercator::unproject(mercator::project(kStuttgartLat, kStuttgartLon, zoom), zoom);
        expectNear(back, {kStuttgartLat, kStuttgartLon}, 1e-9, "round trip");
    }
    // North is up: a higher latitude lies higher on the screen.
    EXPECT_LT(mercator::project(54, 9, 7).y(), mercator::project(48, 9, 7).y());

    CatchmentMapCamera camera(kStuttgartLat, kStuttgartLon, 10);
    camera.setViewSize({800, 462});
    expectNear(camera.toView(kStuttgartLat, kStuttgartLon), {400, 231}, 1e-6, "centre in the middle");

    // Zooming about a point keeps the place under it; about the middle it keeps the centre.
    const QPointF point(650, 80);
    const QPointF placeUnder = camera.toGeo(point);
    camera.zoomAbout(point, 12.25);
    EXPECT_DOUBLE_EQ(camera.zoom(), 12.25);
    expectNear(camera.toView(placeUnder.x(), placeUnder.y()), point, 1e-6, "place under the point");
    CatchmentMapCamera middle(kStuttgartLat, kStuttgartLon, 10);
    middle.setViewSize({800, 462});
    middle.zoomAbout({400, 231}, 7);
    EXPECT_NEAR(middle.latitude(), kStuttgartLat, 1e-9);
    EXPECT_NEAR(middle.longitude(), kStuttgartLon, 1e-9);

    // A drag to the right and down moves every place with it: what lay west and north comes into view.
    CatchmentMapCamera pan(kStuttgartLat, kStuttgartLon, 10);
    pan.setViewSize({800, 462});
    const QPointF before = pan.toView(48.9, 9.0);
    pan.panBy({100, 40});
    expectNear(pan.toView(48.9, 9.0), before + QPointF(100, 40), 1e-6, "panned place");
    EXPECT_GT(pan.latitude(), kStuttgartLat);
    EXPECT_LT(pan.longitude(), kStuttgartLon);

    // The label camera's edges are those of the view.
    const CatchmentCamera edges = pan.labelCamera();
    const QPointF nw = pan.toGeo({0, 0}), se = pan.toGeo({800, 462});
    EXPECT_DOUBLE_EQ(edges.north, nw.x());
    EXPECT_DOUBLE_EQ(edges.west, nw.y());
    EXPECT_DOUBLE_EQ(edges.south, se.x());
    EXPECT_DOUBLE_EQ(edges.east, se.y());
    EXPECT_DOUBLE_EQ(edges.zoom, 10);
}

TEST(CatchmentMapCamera, GlideSlowsDownAndEnds) {
    MapFling fling;
    EXPECT_FALSE(fling.start({60, 50})) << "too slow to glide";
    EXPECT_FALSE(fling.active());
    ASSERT_TRUE(fling.start({1200, -400}));
    QPointF travelled;
    int steps = 0;
    double lastSpeed = 1e9;
    while (fling.active() && steps < 1000) {
        const QPointF moved = fling.step(0.016);
        travelled += moved;
        const double speed = std::hypot(fling.velocity().x(), fling.velocity().y());
        EXPECT_LT(speed, lastSpeed);
        lastSpeed = speed;
        ++steps;
    }
    EXPECT_FALSE(fling.active());
    EXPECT_LT(steps, 200);
    // It glides on in the direction of the release, about velocity ÷ friction far.
    EXPECT_NEAR(travelled.x(), 1200 / MapFling::kFriction, 10);
    EXPECT_NEAR(travelled.y(), -400 / MapFling::kFriction, 10);

    // The release velocity is that of the last tenth of a second; a pointer that rested gives none.
    DragVelocity v;
    v.add({0, 0}, 1000);
    v.add({10, 0}, 1100);
    v.add({30, 0}, 1150);
    v.add({60, 0}, 1200);
    expectNear(v.velocityAt(1200), {500, 0}, 1e-9, "last 100 ms");
    expectNear(v.velocityAt(1400), {0, 0}, 1e-9, "rested before the release");
}

// ---- The item in a window

// Writes the two assets of a small map: one state with a hole round the practice, and three cities.
struct Assets {
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    QString states = dir->filePath(u"de_states.json"_qs);
    QString cities = dir->filePath(u"de_cities.json"_qs);
    explicit Assets(const QByteArray& statesJson = kStates, const QByteArray& citiesJson = kCities) {
        write(states, statesJson);
        write(cities, citiesJson);
    }
    static void write(const QString& path, const QByteArray& text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text);
    }
    static constexpr const char* kStates =
        "[[[[8.0,48.0],[10.5,48.0],[10.5,49.5],[8.0,49.5],[8.0,48.0]],"
        "[[9.3,48.6],[9.6,48.6],[9.6,48.9],[9.3,48.9],[9.3,48.6]]]]";
    static constexpr const char* kCities =
        "[[\"Esslingen\",48.74,9.31,89000.7],[\"Stuttgart\",48.7758,9.1829,626275],[\"Ludwigsburg\",48.897,9.19,93000]]";
};

struct MapWindow {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<CatchmentMapView> view;

    explicit MapWindow(const Assets& assets, QSize size = {800, 462}) {
        engine.addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Halvex
CatchmentMapView {
    property string states
    property string cities
    statesSource: states
    citiesSource: cities
}
)", QUrl(u"map.qml"_qs));
        QObject* made = component.createWithInitialProperties(
            {{u"states"_qs, assets.states}, {u"cities"_qs, assets.cities}, {u"width"_qs, size.width()}, {u"height"_qs, size.height()}});
        if (!made) ADD_FAILURE() << component.errorString().toStdString();
        view.reset(qobject_cast<CatchmentMapView*>(made));
        window.resize(size);
        if (view) view->setParentItem(window.contentItem());
        window.show();
    }
    bool loaded() { return view && spinUntil([&] { return !view->loading(); }); }
    QImage frame() { return window.grabWindow(); }
    QColor pixel(const QImage& image, QPointF at) { return image.pixelColor(at.toPoint()); }
};

TEST(CatchmentMapView, LoadsStatesWithHolesAndCitiesAndDrawsThem) {
    Assets assets;
    DebugLogCapture log;
    MapWindow map(assets);
    ASSERT_TRUE(map.view);
    ASSERT_TRUE(map.loaded());
    ASSERT_TRUE(map.view->dataLoaded());
    const OfflineGermanyData& data = *map.view->offlineLayers().data();
    ASSERT_EQ(data.states.size(), 1u);
    EXPECT_EQ(data.states[0].outline.size(), 5u);
    ASSERT_EQ(data.states[0].holes.size(), 1u);
    // Longitude first in the file; the population's fraction is cut off; largest first.
    EXPECT_DOUBLE_EQ(data.states[0].outline[1].x(), 10.5);
    EXPECT_DOUBLE_EQ(data.states[0].outline[1].y(), 48.0);
    ASSERT_EQ(data.cities.size(), 3u);
    EXPECT_EQ(data.cities[0].name, u"Stuttgart"_qs);
    EXPECT_EQ(data.cities[2].name, u"Esslingen"_qs);
    EXPECT_EQ(data.cities[2].population, 89000);

    // Starts on the practice (the default place) at zoom 10.
    EXPECT_DOUBLE_EQ(map.view->zoom(), 10);
    EXPECT_NEAR(map.view->centerLatitude(), kStuttgartLat, 1e-9);

    const QImage frame = map.frame();
    // The state is filled; its hole and the world outside it show the background.
    EXPECT_EQ(map.pixel(frame, map.view->pointOf(48.9, 8.7)), QColor::fromRgba(OfflineGermanyLayers::kStateFill));
    EXPECT_EQ(map.pixel(frame, map.view->pointOf(48.75, 9.45)), QColor::fromRgba(OfflineGermanyLayers::kBackground));
    // The practice marker in its colour in the middle.
    EXPECT_EQ(map.pixel(frame, map.view->pointOf(kStuttgartLat, kStuttgartLon) + QPointF(-14, -14)), map.view->markerColor());
    // All three cities are labelled at zoom 10 (≥ 5,000 inhabitants, apart enough).
    EXPECT_EQ(map.view->cityLabels().size(), 3u);
    EXPECT_TRUE(log.lines().filter(u"Offline-Kartendaten"_qs).isEmpty());
}

TEST(CatchmentMapView, UnreadableDataStoresNothingAndTheHeatAndMarkerStillShow) {
    struct Case {
        const char* name;
        QByteArray states, cities;
        bool removeStates;
    };
    const Case cases[] = {
        {"missing asset", Assets::kStates, Assets::kCities, true},
        {"invalid JSON", "[[[[8.0,48.0],", Assets::kCities, false},
        {"polygon without rings", "[[]]", Assets::kCities, false},
        {"text for a number", "[[[[\"8.0\",48.0]]]]", Assets::kCities, false},
        {"city without population", Assets::kStates, "[[\"Stuttgart\",48.7,9.1]]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets assets(c.states, c.cities);
        if (c.removeStates) QFile::remove(assets.states);
        DebugLogCapture log;
        MapWindow map(assets);
        ASSERT_TRUE(map.view);
        map.view->setPoints({QVariantMap{{u"lat"_qs, 48.80}, {u"lon"_qs, 9.25}, {u"weight"_qs, 3.0}}});
        map.view->setHeatKey(u"k1"_qs);
        ASSERT_TRUE(map.loaded());
        EXPECT_FALSE(map.view->dataLoaded());
        EXPECT_TRUE(map.view->cityLabels().empty());
        const QStringList lines = log.lines().filter(u"❌ Offline-Kartendaten nicht ladbar: "_qs);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(u"❌ Offline-Kartendaten nicht ladbar: "_qs));
        EXPECT_GT(lines[0].size(), 40);
        const QImage frame = map.frame();
        // No outlines: the background where the state would be; the heat and the marker are drawn.
        EXPECT_EQ(map.pixel(frame, map.view->pointOf(48.9, 8.7)), QColor::fromRgba(OfflineGermanyLayers::kBackground));
        EXPECT_NE(map.pixel(frame, map.view->pointOf(48.80, 9.25)), QColor::fromRgba(OfflineGermanyLayers::kBackground));
        EXPECT_EQ(map.pixel(frame, map.view->pointOf(kStuttgartLat, kStuttgartLon) + QPointF(-14, -14)), map.view->markerColor());
    }
}

TEST(CatchmentMapView, DragGlidesWheelPinchAndDoubleTapZoomAndNothingRotates) {
    Assets assets;
    MapWindow map(assets);
    ASSERT_TRUE(map.loaded());
    CatchmentMapView& view = *map.view;
    const QPointF stuttgart = view.pointOf(kStuttgartLat, kStuttgartLon);

    // A slow drag moves the map with the pointer and does not glide.
    QTest::mousePress(&map.window, Qt::LeftButton, {}, QPoint(400, 231));
    QTest::mouseMove(&map.window, QPoint(450, 251), 200);
    QTest::mouseMove(&map.window, QPoint(500, 271), 200);
    QTest::mouseRelease(&map.window, Qt::LeftButton, {}, QPoint(500, 271), 300);
    expectNear(view.pointOf(kStuttgartLat, kStuttgartLon), stuttgart + QPointF(100, 40), 1e-6, "dragged");
    EXPECT_FALSE(view.flinging());

    // A quick one glides on in its direction and comes to rest.
    const QPointF beforeFling = view.pointOf(kStuttgartLat, kStuttgartLon);
    QTest::mousePress(&map.window, Qt::LeftButton, {}, QPoint(300, 200), 500);
    QTest::mouseMove(&map.window, QPoint(320, 200), 20);
    QTest::mouseMove(&map.window, QPoint(340, 200), 20);
    QTest::mouseRelease(&map.window, Qt::LeftButton, {}, QPoint(360, 200), 20);
    EXPECT_TRUE(view.flinging());
    ASSERT_TRUE(spinUntil([&] { return !view.flinging(); }, 10000));
    const QPointF afterFling = view.pointOf(kStuttgartLat, kStuttgartLon);
    EXPECT_GT(afterFling.x() - beforeFling.x(), 60 + 20) << "glided beyond the drag";
    EXPECT_NEAR(afterFling.y(), beforeFling.y(), 1e-6);
    EXPECT_DOUBLE_EQ(view.zoom(), 10);

    // A double click zooms in by one about the pointer.
    const QPoint at(250, 300);
    const QPointF placeAt = view.camera().toGeo(at);
    QTest::mouseDClick(&map.window, Qt::LeftButton, {}, at, 500);
    EXPECT_DOUBLE_EQ(view.zoom(), 11);
    expectNear(view.pointOf(placeAt.x(), placeAt.y()), at, 1e-6, "double click");

    // A wheel notch zooms by half a step about the pointer; back towards the user zooms out.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(600, 100), map.window.mapToGlobal(QPointF(600, 100)), {}, QPoint(0, delta), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&map.window, &e);
    };
    const QPointF placeUnderWheel = view.camera().toGeo({600, 100});
    wheel(120);
    EXPECT_DOUBLE_EQ(view.zoom(), 11.5);
    wheel(-240);
    EXPECT_DOUBLE_EQ(view.zoom(), 10.5);
    expectNear(view.pointOf(placeUnderWheel.x(), placeUnderWheel.y()), {600, 100}, 1e-6, "wheel");

    // Two fingers spread to twice their distance zoom in by one about their middle. (The window hands
    // touch moves on with a later frame.)
    QPointingDevice* touch = QTest::createTouchDevice();
    const auto frames = [&] { (void)map.frame(), (void)map.frame(); };
    QTest::touchEvent(&map.window, touch).press(0, {350, 231}).press(1, {450, 231});
    frames();
    QTest::touchEvent(&map.window, touch).move(0, {325, 231}).move(1, {475, 231});
    frames();
    QTest::touchEvent(&map.window, touch).move(0, {300, 231}).move(1, {500, 231});
    EXPECT_TRUE(spinUntil([&] { (void)map.frame(); return std::abs(view.zoom() - 11.5) < 1e-9; }));
    // Turning the fingers a quarter round at the same spread neither zooms nor turns the map: north stays up.
    QTest::touchEvent(&map.window, touch).move(0, {400, 131}).move(1, {400, 331});
    frames();
    QTest::touchEvent(&map.window, touch).release(0, {400, 131}).release(1, {400, 331});
    frames();
    EXPECT_NEAR(view.zoom(), 11.5, 1e-9);
    const QPointF centre = view.camera().toGeo({400, 231});
    const QPointF above = view.camera().toGeo({400, 100});
    EXPECT_GT(above.x(), centre.x());
    EXPECT_NEAR(above.y(), centre.y(), 1e-9);
}

TEST(CatchmentMapView, APanMovesTheLayersWithoutRedoingThemAndANewHeatKeepsTheCamera) {
    Assets assets;
    MapWindow map(assets);
    ASSERT_TRUE(map.loaded());
    CatchmentMapView& view = *map.view;
    const QVariantList points{QVariantMap{{u"lat"_qs, 48.80}, {u"lon"_qs, 9.25}, {u"weight"_qs, 2.0}},
                              QVariantMap{{u"lat"_qs, 48.70}, {u"lon"_qs, 9.00}, {u"weight"_qs, 1.0}}};
    view.setPoints(points);
    view.setHeatKey(u"a"_qs);
    (void)map.frame();
    const int projections = view.offlineLayers().projections(), rasters = view.offlineLayers().rasterisations();
    const int heats = view.heatLayer().renders();
    EXPECT_EQ(projections, 1);
    EXPECT_EQ(heats, 1);

    view.panBy(50, 0);
    (void)map.frame();
    view.panBy(0, -50);
    (void)map.frame();
    EXPECT_EQ(view.offlineLayers().projections(), projections);
    EXPECT_EQ(view.offlineLayers().rasterisations(), rasters);
    EXPECT_EQ(view.heatLayer().renders(), heats);

    // The same identity with a fresh list keeps the heat; a new identity renders it anew where the camera is.
    const double lat = view.centerLatitude(), lon = view.centerLongitude();
    view.setPoints(points);
    (void)map.frame();
    EXPECT_EQ(view.heatLayer().renders(), heats);
    view.setPoints({points[0]});
    view.setHeatKey(u"b"_qs);
    (void)map.frame();
    EXPECT_EQ(view.heatLayer().renders(), heats + 1);
    EXPECT_DOUBLE_EQ(view.centerLatitude(), lat);
    EXPECT_DOUBLE_EQ(view.centerLongitude(), lon);
    EXPECT_DOUBLE_EQ(view.zoom(), 10);

    // A zoom projects the outlines again.
    view.zoomAbout(400, 231, 9);
    (void)map.frame();
    EXPECT_EQ(view.offlineLayers().projections(), projections + 1);
}

TEST(CatchmentHeatLayer, ColourTableAndStamp) {
    const std::array<QRgb, 256>& table = heatColorTable();
    EXPECT_EQ(table[0], 0u) << "no heat is transparent";
    // The weakest heat still shows at the minimum opacity times the layer's opacity.
    EXPECT_EQ(qAlpha(table[1]), int(std::lround(255 * 0.08 * 0.6)));
    EXPECT_EQ(qAlpha(table[100]), int(std::lround(255 * (100 / 255.0) * 0.6)));
    // Blue up to 0.5, purple at 0.8, red at 1.0, each at the layer's opacity (premultiplied).
    auto unpremultiplied = [&](int i) { return QColor::fromRgba(qUnpremultiply(table[std::size_t(i)])); };
    EXPECT_EQ(unpremultiplied(60).blue(), 255);
    EXPECT_EQ(unpremultiplied(60).red(), 0);
    const QColor purple = unpremultiplied(204);
    EXPECT_NEAR(purple.red(), 128, 2);
    EXPECT_NEAR(purple.blue(), 128, 2);
    EXPECT_EQ(table[255], qRgba(153, 0, 0, 153));

    // One place: full heat in its middle, none beyond the radius; a lighter place shows its share.
    const double zoom = 10;
    const QPointF centre = mercator::project(kStuttgartLat, kStuttgartLon, zoom);
    const QRectF world(centre - QPointF(100, 100), QSizeF(200, 200));
    const QImage one = renderHeat({{kStuttgartLat, kStuttgartLon, 4.0}}, world, zoom, 1);
    EXPECT_EQ(one.pixel(100, 100), table[255]);
    EXPECT_EQ(one.pixel(100, 100 + 15), table[255]) << "full inside (1 − blur) of the radius";
    EXPECT_EQ(one.pixel(100, 100 + 51), 0u);
    const QPointF other = mercator::unproject(centre + QPointF(200, 0), zoom);
    const QImage two = renderHeat({{kStuttgartLat, kStuttgartLon, 4.0}, {other.x(), other.y(), 1.0}},
                                  QRectF(centre - QPointF(100, 100), QSizeF(400, 200)), zoom, 1);
    EXPECT_EQ(two.pixel(300, 100), table[64]) << "a quarter of the heaviest place";
}

}  // namespace
}  // namespace halvex
