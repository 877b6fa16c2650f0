/*
 * Decides which city names the map shows, in what style and where they make room for the marker.
 * Cities are taken in the given order and the first to claim a spot keeps it, so the caller's
 * order sets the priority. The boxes lie in a flat pixel plane measured from latitude and
 * longitude 0, not in view coordinates, and serve just for comparison with each other.
 */
#include "ui/office/screens/statistics/complaints/catchment/catchment_map_layers.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace halvex {

qint64 minimumLabelPopulation(double zoom) {
    if (zoom >= 10) return 5'000;
    if (zoom >= 9) return 15'000;
    if (zoom >= 8) return 40'000;
    if (zoom >= 6.5) return 150'000;
    return 400'000;
}

std::vector<CatchmentCityLabel> placeCityLabels(const std::vector<CatchmentCity>& cities, const CatchmentCamera& camera,
                                                const std::optional<CatchmentMarker>& marker) {
    const qint64 minimum = minimumLabelPopulation(camera.zoom);
    const double scale = std::pow(2.0, camera.zoom);
    // At zoom 10 the world is 262,144 pixels wide, so one pixel is about 0.0014 degrees.
    const double degreesPerPixel = 360.0 / (scale * 256.0);
    // Mercator stretches north to south by 1 / cos of the latitude: at 60 degrees a degree of
    // latitude takes twice the pixels of one of longitude.
    const double c = std::cos(camera.centerLatitude * 3.141592653589793 / 180.0);
    std::vector<QRectF> placed;
    std::vector<CatchmentCityLabel> out;
    std::optional<QRectF> markerBox;
    if (marker) {
        // The latitude is negated so that y grows downwards, as QRectF expects.
        const QPointF centre(marker->longitude / degreesPerPixel, -marker->latitude / (c * degreesPerPixel));
        markerBox = QRectF(centre - QPointF(marker->size / 2, marker->size / 2), QSizeF(marker->size, marker->size));
    }
    for (const CatchmentCity& city : cities) {
        if (city.population < minimum) continue;
        if (city.latitude < camera.south || city.latitude > camera.north || city.longitude < camera.west || city.longitude > camera.east)
            continue;
        CatchmentCityLabel label{.name = city.name, .latitude = city.latitude, .longitude = city.longitude};
        if (city.population > 300'000) {
            label.fontSize = 15, label.fontWeight = 600, label.color = 0xFF3D514C, label.dotSize = 6;
        } else if (city.population > 50'000) {
            label.fontSize = 13, label.fontWeight = 600, label.color = 0xFF5C706B, label.dotSize = 4;
        } else {
            label.fontSize = 12, label.fontWeight = 400, label.color = 0xFF5C706B, label.dotSize = 4;
        }
        // An estimate from the length, without font metrics: six letters at size 13 give 6 × 13 ×
        // 0.62 + 14, about 62.
        label.width = double(city.name.size()) * label.fontSize * 0.62 + 14;
        QRectF box(city.longitude / degreesPerPixel, -city.latitude / (c * degreesPerPixel) - 10, label.width, 20);
        if (markerBox && box.intersects(*markerBox)) {
            // The name starts 4 past the marker; the box grows by as much.
            const double textLeft = box.left() + label.dotSize + 4;
            // With a marker of size 20 centred on the city and a dot of 4, the text moves from 8
            // to 14, a shift of 6. A marker that ends before the text gives 0.
            label.textShift = std::max(0.0, markerBox->right() + 4 - textLeft);
            label.width += label.textShift;
            box.setWidth(label.width);
        }
        bool collides = false;
        for (const QRectF& other : placed) {
            const QRectF overlap = box.intersected(other);
            // Boxes that merely touch don't collide.
            if (overlap.width() > 0 && overlap.height() > 0) {
                collides = true;
                break;
            }
        }
        if (collides) continue;
        // Stored 2 larger on each side, so later names keep a small gap. Skipped names are not
        // stored and block nothing.
        placed.push_back(box.adjusted(-2, -2, 2, 2));
        out.push_back(label);
    }
    return out;
}

}  // namespace halvex
