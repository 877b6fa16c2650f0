/*
 * Turns stored strings, timestamps and names into display text, and answers which kind of
 * prescription the page's state holds. Times pass through local() before formatting, and a missing
 * text or date becomes an empty string. The prescription checks build on each other: a real
 * prescription needs a loaded patient and must not be an orphan.
 */
#pragma once

// Small helpers shared by the appointment detail page's files.
#include "core/timestamp.h"
#include "data/entities/db/therapist.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_state.h"
#include "utils/date_time_formatting.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace halvex::appointment_detail_page {

inline QString trimmed(const std::optional<QString>& s) { return s ? s->trimmed() : QString(); }
inline QDateTime local(const Timestamp& t) { return t.toQDateTime().toLocalTime(); }
inline QString dateTimeText(const Timestamp& t) { return DateTimeFormatting::formattedDateTime(local(t)); }
inline QString dateText(const std::optional<Timestamp>& t) {
    return t ? DateTimeFormatting::formattedDate(local(*t)) : QString();
}
// The outer trim removes the joining space when one of the names is empty.
inline QString therapistName(const Therapist& t) { return QString(t.firstName.trimmed() + u' ' + t.lastName.trimmed()).trimmed(); }

// False also when no prescription is loaded.
inline bool isOrphan(const AppointmentDetailState& s) { return s.prescription() && s.prescription()->prescription.isOrphan(); }
inline bool hasPrescriptionTab(const AppointmentDetailState& s) { return s.prescription() && s.patientWithDetails(); }
inline bool hasRealPrescription(const AppointmentDetailState& s) { return hasPrescriptionTab(s) && !isOrphan(s); }

}  // namespace halvex::appointment_detail_page
