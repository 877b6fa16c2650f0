#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/therapist.h"

#include <QLocale>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

class BackendException;

// ---- Parallel booking
// Whether a new appointment of the therapist may take time that the overlapping appointments take:
// always for sport therapists; otherwise only when there are live overlapping appointments and each
// of them was not attended or cancelled late.
bool parallelAllowedOver(const std::vector<Appointment>& overlapping, const Therapist& therapist);

// ---- Clashes
// The German message for the backend's refusal of an overlapping appointment (REST errors whose
// message contains "overlapping"); none for every other error.
std::optional<QString> appointmentOverlapMessage(const BackendException& error);
std::optional<QString> appointmentOverlapMessage(const std::exception& error);

// The first live, slot-occupying appointment of the patient (other than `ignoreAppointmentId`) that
// overlaps start–end; none for a patient id of 0 or less.
std::optional<Appointment> patientDoubleBooking(const std::vector<Appointment>& appointments, const Timestamp& end,
                                                qint64 patientId, const Timestamp& start,
                                                std::optional<qint64> ignoreAppointmentId = std::nullopt);

// ---- Rooms
// For each room that another live, slot-occupying appointment overlapping start–end takes:
// "Belegt HH:mm–HH:mm", with " · " and the therapist's name when `therapistNames` has it. A later
// appointment of the same room replaces the hint of an earlier one.
std::map<qint64, QString> occupiedRoomHintsFor(const std::vector<Appointment>& appointments,
                                               std::optional<qint64> editedAppointmentId, const Timestamp& end,
                                               const Timestamp& start, const std::map<qint64, QString>& therapistNames);

// ---- Next appointment
// "" without a next appointment; "Heute <time>" or "Morgen <time>" (time in the locale's short
// format) for today and tomorrow (by Clock); else the weekday with date and time.
QString formatAppointmentTime(const QLocale& locale, const PatientWithDetails& patient);

}  // namespace halvex
