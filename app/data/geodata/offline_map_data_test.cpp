// The offline map data shipped in the program's resources: the federal states' polygons and the places.

#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace halvex {
namespace {

// Longitude comes first, so that brace initialisation follows the order of the coordinate pairs in
// the states file.
struct Position {
    double lon = 0;
    double lat = 0;
};
using Ring = std::vector<Position>;
using Polygon = std::vector<Ring>;

// Does not throw: a resource that cannot be opened gives JSON null, and text that cannot be parsed
// gives a discarded value. Neither is an array, which is what the callers test.
nlohmann::json readResource(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return nlohmann::json();
    return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
}

// Counts how many edges a line running from p towards greater longitude crosses; an odd number
// means inside. j trails i by one and starts at the last position, so the edge from last to first
// is included.
bool inRing(const Position& p, const Ring& ring) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto& a = ring[i];
        const auto& b = ring[j];
        // The first test holds only when the edge's ends lie on different sides of p's latitude,
        // so the division is never by zero. For an edge from longitude 10, latitude 50 to 12, 52
        // and p at latitude 51, the crossing is at 2 * 1 / 2 + 10 = 11: longitude 10.5 flips the
        // result, 11.5 does not.
        if ((a.lat > p.lat) != (b.lat > p.lat) && p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
            inside = !inside;
    }
    return inside;
}

// The first ring is the outline and the others are holes. The polygon must have at least one ring,
// which the test asserts before calling this.
bool inPolygon(const Position& p, const Polygon& polygon) {
    if (!inRing(p, polygon.front())) return false;
    return std::none_of(polygon.begin() + 1, polygon.end(), [&](const Ring& hole) { return inRing(p, hole); });
}

std::vector<Polygon> readStates() {
    const auto json = readResource(":/assets/data/de_states.json");
    std::vector<Polygon> out;
    if (!json.is_array()) return out;
    for (const auto& polygon : json) {
        Polygon rings;
        for (const auto& ring : polygon) {
            Ring positions;
            // at() throws for a position with fewer than two numbers, so a malformed one ends the
            // test instead of being read as 0.
            for (const auto& p : ring) positions.push_back({p.at(0).get<double>(), p.at(1).get<double>()});
            rings.push_back(std::move(positions));
        }
        out.push_back(std::move(rings));
    }
    return out;
}

TEST(OfflineMapDataTest, StatesArePolygonsOfClosedRingsLongitudeFirstWithTheCityStatesAsHoles) {
    const auto states = readStates();
    ASSERT_FALSE(states.empty());
    for (const auto& polygon : states) {
        ASSERT_FALSE(polygon.empty());
        for (const auto& ring : polygon) {
            // A closed ring repeats its first position at the end, so even a triangle has four.
            ASSERT_GE(ring.size(), 4u);
            EXPECT_EQ(ring.front().lon, ring.back().lon);
            EXPECT_EQ(ring.front().lat, ring.back().lat);
            for (const auto& p : ring) {
                // A rough box around Germany. It also catches swapped coordinates, as a latitude
                // near 50 can't pass as a longitude below 15.1.
                EXPECT_TRUE(p.lon > 5.8 && p.lon < 15.1 && p.lat > 47.2 && p.lat < 55.1) << p.lon << "," << p.lat;
            }
        }
    }
    auto polygonsAt = [&](Position p) {
        return std::count_if(states.begin(), states.end(), [&](const Polygon& s) { return inPolygon(p, s); });
    };
    // Counts the polygons that have p in one of their holes, whereas polygonsAt() leaves such
    // polygons out.
    auto holesAt = [&](Position p) {
        return std::count_if(states.begin(), states.end(), [&](const Polygon& s) {
            return std::any_of(s.begin() + 1, s.end(), [&](const Ring& hole) { return inRing(p, hole); });
        });
    };
    struct Case {
        const char* place;
        Position position;
        long holes;
    };
    // Every place lies in exactly one state; Berlin and Bremen are cut out of the state around them.
    for (const Case& c : {Case{"Stuttgart", {9.182932, 48.775845}, 0}, Case{"Potsdam", {13.0645, 52.3989}, 0},
                          Case{"Berlin", {13.405, 52.52}, 1}, Case{"Bremen", {8.8017, 53.0793}, 1},
                          Case{"Sylt", {8.3, 54.9}, 0}, Case{"Fehmarn", {11.15, 54.45}, 0}}) {
        // Berlin lies within the outline of the state around it, but the hole excludes that state,
        // so only Berlin's own polygon counts.
        EXPECT_EQ(polygonsAt(c.position), 1) << c.place;
        EXPECT_EQ(holesAt(c.position), c.holes) << c.place;
    }
    // Outside Germany: Strasbourg, Basel, Salzburg.
    for (Position p : {Position{7.7521, 48.5734}, Position{7.5886, 47.5596}, Position{13.055, 47.8095}}) {
        EXPECT_EQ(polygonsAt(p), 0) << p.lon << "," << p.lat;
    }
}

TEST(OfflineMapDataTest, PlacesAreNameLatitudeLongitudePopulationLargestFirst) {
    const auto json = readResource(":/assets/data/de_cities.json");
    ASSERT_TRUE(json.is_array());
    ASSERT_GT(json.size(), 2000u);
    // Marks that no place has been read yet, so the first one is not compared.
    long long previous = -1;
    bool stuttgart = false;
    for (const auto& city : json) {
        // These are assertions because the indexing and conversions below need four elements of
        // the right kinds.
        ASSERT_TRUE(city.is_array() && city.size() == 4);
        ASSERT_TRUE(city[0].is_string() && city[1].is_number() && city[2].is_number() && city[3].is_number());
        const auto population = city[3].get<long long>();
        EXPECT_GE(population, 5000);
        // Equal populations may follow one another; only a rise breaks the order.
        if (previous >= 0) EXPECT_LE(population, previous) << city[0].get<std::string>();
        previous = population;
        // Latitude comes before longitude here, the reverse of the states file.
        const double lat = city[1].get<double>();
        const double lon = city[2].get<double>();
        EXPECT_TRUE(lat > 47.2 && lat < 55.1 && lon > 5.8 && lon < 15.1) << city[0].get<std::string>();
        if (city[0] == "Stuttgart") {
            stuttgart = true;
            EXPECT_NEAR(lat, 48.78, 0.05);
            EXPECT_NEAR(lon, 9.18, 0.05);
        }
    }
    EXPECT_EQ(json[0][0], "Berlin");
    EXPECT_TRUE(stuttgart);
    // The umlaut shows that UTF-8 names come through reading and parsing intact.
    EXPECT_TRUE(std::any_of(json.begin(), json.end(), [](const auto& c) { return c[0] == "München"; }));
}

}  // namespace
}  // namespace halvex
