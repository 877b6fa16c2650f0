#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/office.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// One row of the appointments table.
struct PrescriptionAppointmentRow {
    QString dateTime;    // the start as "dd.MM.yyyy HH:mm"
    QString therapist;   // first and last name
    QString treatments;  // the treatment names joined by ", "; "-" without any
    QString status;      // the appointment's status label
    bool canceled = false;
};

// What the appointments overview of one prescription shows.
struct PrescriptionAppointmentsPdfData {
    Office office;
    std::optional<QByteArray> logoBytes;  // PDF-safe
    QString patientName;
    QString patientStreetLine;
    QString patientCityLine;
    std::optional<Timestamp> prescriptionDate;
    std::optional<QString> doctor;
    std::optional<QString> diagnosis;
    bool isOrphan = false;  // the holder of the appointments without prescription
    qint64 appointmentCount = 0;      // active appointments
    qint64 numberOfAppointments = 0;  // allowed by the prescription; 0 when not set
    std::vector<PrescriptionAppointmentRow> rows;
    Timestamp createdAt;
};

// Active and cancelled appointments in one list, by start ascending.
std::vector<PrescriptionAppointmentRow> buildPrescriptionAppointmentRows(
    const std::vector<AppointmentWithDetails>& appointments, const std::vector<AppointmentWithDetails>& canceledAppointments);

// The non-empty trimmed parts joined by a blank.
QString joinedAddressParts(const std::optional<QString>& first, const std::optional<QString>& second);

}  // namespace halvex
