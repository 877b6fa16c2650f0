#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/services/prescriptions/prescription_status.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace halvex {

// One pill of a prescription row: label, colour (ARGB) and tooltip.
struct PrescriptionPill {
    QString label;
    QRgb color = 0;
    QString tooltip;
    friend bool operator==(const PrescriptionPill&, const PrescriptionPill&) = default;
};

// The status pill of a prescription; `hasOpenSlots` (at least one prescribed appointment and fewer
// planned ones) selects the longer tooltip of a current prescription.
PrescriptionPill prescriptionStatusBadge(PrescriptionStatus status, bool hasOpenSlots);
// "PrescriptionStatus.current" and so on.
QString prescriptionStatusDebugText(PrescriptionStatus status);

// One row of the patient's prescription table.
struct PatientPrescriptionRow {
    // Index into the list the rows were built from.
    std::size_t index = 0;
    QString date, type, treatments, doctor, appointments;
    std::vector<PrescriptionPill> pills;
};

// The patient's prescriptions with their invoices, as the table and the badges read them.
struct PatientPrescriptionInput {
    std::span<const PrescriptionWithDetails> prescriptions;
    std::span<const Invoice> invoices;
    bool gkvEnabled = true;
};

// The rows sorted by `sortKey` ("date" or empty, "doctor", "appointments", "status"), the whole
// order reversed when `ascending` is false.
std::vector<PatientPrescriptionRow> patientPrescriptionRows(const PatientPrescriptionInput& in, const QString& sortKey,
                                                            bool ascending);
// The prescriptions that are not deleted and carry the "Unvollständig" pill.
int incompletePrescriptionCount(const PatientPrescriptionInput& in);
// The therapy-type column shows when physiotherapy and sport therapy are both in use.
bool showsPrescriptionTypeColumn(std::span<const Therapist> therapists);
// "Physiotherapie · Rezept vom 02.03.2026", "Ohne Rezept" or none, for the appointment's prescription.
std::optional<QString> reportContextLabel(std::span<const PrescriptionWithDetails> prescriptions,
                                          const AppointmentWithDetails& appointment);

}  // namespace halvex
