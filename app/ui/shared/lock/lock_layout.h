#pragma once

#include "data/entities/db/appointment_with_details.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// The row lengths of the tile grid: as few rows as the row length allows, filled as evenly as
// possible, the longer rows first. Empty when either number is below 1.
std::vector<int> lockTileRowCounts(int total, int perRow);
// Tiles per row by window width: 2 below 600, 3 below 850, 4 from 850 on.
int lockTilesPerRow(double windowWidth);
// Tile width divided by height by window width.
double lockTileRatio(double windowWidth);

// The appointment a therapist is in now or that starts within the next 30 minutes: not deleted, not
// cancelled, starting before now + 30 min and ending after now; the earliest start wins.
std::optional<AppointmentWithDetails> currentAppointmentOf(const std::vector<AppointmentWithDetails>& list,
                                                           qint64 therapistId, qint64 nowMicros);

// The grid rules for QML (singleton LockLayout).
class LockLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantList rowCounts(int total, int perRow) const;
    Q_INVOKABLE int tilesPerRow(double windowWidth) const { return lockTilesPerRow(windowWidth); }
    Q_INVOKABLE double tileRatio(double windowWidth) const { return lockTileRatio(windowWidth); }
};

}  // namespace halvex
