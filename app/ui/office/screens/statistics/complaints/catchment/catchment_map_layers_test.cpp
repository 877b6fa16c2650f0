// The city labels of the catchment map: the population threshold by zoom and the placement that lets
// bigger cities win every collision.
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_layers.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

std::vector<QString> names(const std::vector<CatchmentCityLabel>& labels) {
    std::vector<QString> out;
    for (const CatchmentCityLabel& l : labels) out.push_back(l.name);
    return out;
}

CatchmentCamera germanyAt(double zoom, double lat = 51.0) { return {zoom, lat, 47.0, 55.5, 5.5, 15.5}; }

TEST(CatchmentMapLabels, TheThresholdFollowsTheZoom) {
    struct Case {
        double zoom;
        qint64 minimum;
    };
    for (const Case& c : std::vector<Case>{{12, 5'000}, {10, 5'000}, {9.9, 15'000}, {9, 15'000}, {8, 40'000}, {7, 150'000},
                                          {6.5, 150'000}, {6.4, 400'000}})
        EXPECT_EQ(minimumLabelPopulation(c.zoom), c.minimum) << c.zoom;

    const std::vector<CatchmentCity> cities{{u"Berlin"_qs, 52.52, 13.405, 3'600'000},
                                            {u"Freiburg im Breisgau"_qs, 47.999, 7.842, 230'000},
                                            {u"Offenburg"_qs, 48.473, 7.944, 60'000},
                                            {u"Staufen im Breisgau"_qs, 47.881, 7.731, 8'000},
                                            {u"Paris"_qs, 48.857, 2.352, 2'100'000}};
    // At zoom 7 only cities of 150,000 and more inside the view.
    EXPECT_EQ(names(placeCityLabels(cities, germanyAt(7))), (std::vector<QString>{u"Berlin"_qs, u"Freiburg im Breisgau"_qs}));
    // At zoom 10 everything of 5,000 and more whose label does not collide.
    const std::vector<CatchmentCityLabel> close = placeCityLabels(cities, {10, 48.2, 47.5, 48.8, 7.0, 8.5});
    EXPECT_EQ(names(close), (std::vector<QString>{u"Freiburg im Breisgau"_qs, u"Offenburg"_qs, u"Staufen im Breisgau"_qs}));
    EXPECT_EQ(close[0].fontSize, 13);
    EXPECT_EQ(close[0].fontWeight, 600);
    EXPECT_EQ(close[2].fontSize, 12);
    EXPECT_EQ(close[2].fontWeight, 400);
    EXPECT_DOUBLE_EQ(close[1].width, 9 * 13 * 0.62 + 14);
    EXPECT_EQ(placeCityLabels(cities, germanyAt(7))[0].dotSize, 6);
}

TEST(CatchmentMapLabels, TheLargerOfTwoCloseCitiesWinsUntilTheZoomSeparatesThem) {
    // Mannheim and Ludwigshafen lie about 3 km apart.
    const std::vector<CatchmentCity> cities{{u"Mannheim"_qs, 49.4875, 8.466, 315'000}, {u"Ludwigshafen"_qs, 49.4774, 8.4452, 172'000}};
    const CatchmentCamera wide{8, 49.5, 48.0, 51.0, 6.0, 11.0};
    EXPECT_EQ(names(placeCityLabels(cities, wide)), std::vector<QString>{u"Mannheim"_qs});
    CatchmentCamera close = wide;
    close.zoom = 14;
    EXPECT_EQ(names(placeCityLabels(cities, close)), (std::vector<QString>{u"Mannheim"_qs, u"Ludwigshafen"_qs}));
    // A city on the view's edge is still labelled; one just outside is not.
    EXPECT_EQ(placeCityLabels(cities, {8, 49.5, 49.4875, 49.6, 8.466, 9.0}).size(), 1u);
    EXPECT_TRUE(placeCityLabels(cities, {8, 49.5, 49.49, 49.6, 8.3, 9.0}).empty());
}

// The practice in Freiburg: the city's name moves past the marker, its dot stays; a city the marker does
// not touch keeps its label as it is.
TEST(CatchmentMapLabels, ANameThePracticeMarkerWouldCoverMovesPastIt) {
    const std::vector<CatchmentCity> cities{{u"Freiburg im Breisgau"_qs, 47.999, 7.842, 230'000},
                                            {u"Offenburg"_qs, 48.473, 7.944, 60'000}};
    const CatchmentCamera camera{10, 48.2, 47.5, 48.8, 7.0, 8.5};
    const std::vector<CatchmentCityLabel> plain = placeCityLabels(cities, camera);
    const std::vector<CatchmentCityLabel> moved = placeCityLabels(cities, camera, CatchmentMarker{47.999, 7.842, 42});
    ASSERT_EQ(names(moved), names(plain));
    EXPECT_EQ(plain[0].textShift, 0);
    // The name starts 4 past the marker's right edge (21 right of the city); the dot stays at the city.
    EXPECT_DOUBLE_EQ(plain[0].dotSize + 4 + moved[0].textShift, 21 + 4);
    EXPECT_DOUBLE_EQ(moved[0].width, plain[0].width + moved[0].textShift);
    EXPECT_EQ(moved[0].latitude, plain[0].latitude);
    EXPECT_EQ(moved[1], plain[1]);
}

}  // namespace
}  // namespace halvex
