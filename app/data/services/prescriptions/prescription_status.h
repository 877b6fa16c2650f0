#pragma once

#include "core/timestamp.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/enums/appointment_enums.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// Where a prescription stands between its first appointment and its settled invoice.
enum class PrescriptionStatus { current, openAppointments, future, billable, awaitingPayment, settled, closed };

// "Aktiv", "Offene Termine", "Zukünftig", "Abrechenbar", "Warten auf Geldeingang", "Abgerechnet", "Abgeschlossen".
QString prescriptionStatusLabel(PrescriptionStatus status);

// The prescriptions new appointments can still go to: not deleted, no orphan, not billable by hand, billing
// not closed (judged at `now`, default the current time), not fully planned and without a billed invoice;
// oldest first by prescription date (creation time without one), equal dates in input order.
std::vector<PrescriptionWithDetails> findOpenPrescriptions(const std::vector<Invoice>& invoices,
                                                           const std::vector<PrescriptionWithDetails>& prescriptions,
                                                           const std::optional<Timestamp>& now = std::nullopt);

// The first open prescription of each therapy type, in the order of the open prescriptions.
std::vector<PrescriptionWithDetails> findActivePrescriptions(const std::vector<Invoice>& invoices,
                                                             const std::vector<PrescriptionWithDetails>& prescriptions,
                                                             const std::optional<Timestamp>& now = std::nullopt);

// The first of findActivePrescriptions, of the therapy type when one is given.
std::optional<PrescriptionWithDetails> findActivePrescription(const std::vector<Invoice>& invoices,
                                                              const std::vector<PrescriptionWithDetails>& prescriptions,
                                                              const std::optional<Timestamp>& now = std::nullopt,
                                                              std::optional<AppointmentType> therapyType = std::nullopt);

// The status of one of the patient's prescriptions at the current time: from its billed invoices
// (settled, awaiting payment, closed), billable, none for an orphan, current, open appointments or future.
std::optional<PrescriptionStatus> resolvePrescriptionStatus(const std::vector<PrescriptionWithDetails>& prescriptions,
                                                            const std::vector<Invoice>& invoices,
                                                            const PrescriptionWithDetails& prescription);

}  // namespace halvex
