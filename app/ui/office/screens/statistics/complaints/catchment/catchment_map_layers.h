#pragma once

#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// A place of the offline map's city list.
struct CatchmentCity {
    QString name;
    double latitude = 0;
    double longitude = 0;
    qint64 population = 0;
};

// The part of the map in view: its zoom, the latitude of its centre and its edges in degrees.
struct CatchmentCamera {
    double zoom = 10;
    double centerLatitude = 0;
    double south = 0, north = 0, west = 0, east = 0;
};

// A city label as the map draws it: a dot and the name, w × 20 with its left edge's middle at the city;
// a name that would lie under the practice marker starts `textShift` further right, past the marker.
struct CatchmentCityLabel {
    QString name;
    double latitude = 0;
    double longitude = 0;
    int fontSize = 12;
    int fontWeight = 400;
    QRgb color = 0;
    int dotSize = 4;
    double width = 0;
    double textShift = 0;
    friend bool operator==(const CatchmentCityLabel&, const CatchmentCityLabel&) = default;
};

// The fewest inhabitants a city needs to be labelled at a zoom.
qint64 minimumLabelPopulation(double zoom);

// Where the practice marker stands (latitude, longitude) and its side in pixels.
struct CatchmentMarker {
    double latitude = 0;
    double longitude = 0;
    double size = 42;
};

// The labels of the cities (largest first) in view at the camera's zoom: a city whose label box
// overlaps one placed before (enlarged by 2 on every side) gets none, so bigger cities win. A name the
// practice marker would cover moves to the marker's right, its dot staying at the city.
std::vector<CatchmentCityLabel> placeCityLabels(const std::vector<CatchmentCity>& citiesLargestFirst, const CatchmentCamera& camera,
                                                const std::optional<CatchmentMarker>& marker = std::nullopt);

}  // namespace halvex
