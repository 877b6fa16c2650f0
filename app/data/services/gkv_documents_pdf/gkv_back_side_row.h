#pragma once

#include "core/timestamp.h"

#include <QString>

namespace halvex {

// One treatment day on the back of a statutory prescription: a completed appointment.
struct GkvBackSideRow {
    Timestamp treatmentDate;   // the appointment's start
    QString treatmentNames;    // its treatments' names joined by ", "
    qint64 durationMinutes = 0;  // whole minutes from start to end, rounded down
    bool isHomeVisit = false;
};

}  // namespace halvex
