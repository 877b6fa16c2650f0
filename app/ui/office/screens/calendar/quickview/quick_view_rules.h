#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist.h"
#include "ui/shared/views/event/appointment_indicators.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace halvex {

// The tiles that can carry a quick view (no blockers, not deleted, with a prescription), by start and,
// at equal starts, by the index of their therapist in the column order; a therapist missing from the
// order sorts after every column.
std::vector<AppointmentWithDetails> orderedQuickViewTiles(std::vector<AppointmentWithDetails> tiles,
                                                          const std::vector<qint64>& columnOrder);

// The local minute of the day of a moment.
int minuteOfDay(const Timestamp& t);

// The index of the tile whose local start lies closest to the minute of the day (the date ignored);
// the first of equally close ones. The list must not be empty.
std::size_t nearestTileByTimeOfDay(const std::vector<AppointmentWithDetails>& tiles, int minute);

// "Rezept vom 05.03.2025 · Physiotherapie · 3 von 10 Terminen", the present parts only.
QString quickViewSummaryLine(const PrescriptionWithDetails& prescription);

// The appointment-with-details of one list row: the row's appointment with its therapist from the list
// (else the shown one's), the shown appointment's patient, treatments and unsigned-documents flag.
AppointmentWithDetails quickViewRowDetails(const Appointment& row, const AppointmentWithDetails& shown,
                                           const std::vector<Therapist>& therapists);

// The hints of an appointment: critical ones first when some but not all are critical.
std::vector<AppointmentIndicator> quickViewHintsFor(std::vector<AppointmentIndicator> indicators);

// Green for a normal indicator; for a critical one the error colour when it shows red for the
// appointment now, else teal.
QColor quickViewIndicatorColor(const AppointmentIndicators& rules, const QColor& errorColor,
                               const AppointmentIndicator& indicator, const AppointmentWithDetails& appointment);

// What the panel and the dialog draw, as QML reads it:
// {appointmentId, title, summary, badgeCount, badgeColor, badgeIsError,
//  hints: [{icon, rounded, text, color, heldMail}],
//  rows: [{appointmentId, startText, current, struck, therapistName, therapistColor, details}]}.
QVariantMap quickViewContent(const AppointmentWithDetails& shown, const PrescriptionWithDetails& prescription,
                             const std::vector<Therapist>& therapists, const AppointmentIndicators& rules,
                             const QColor& errorColor);

}  // namespace halvex
