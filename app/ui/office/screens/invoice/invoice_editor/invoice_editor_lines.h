#pragma once

#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex::invoice_editor {

// ---- Which appointments and which invoice the editor works on

// Cancelled by the practice or the patient (a late cancellation or a no-show is no plain cancellation).
bool isPlainCancellation(const Appointment& appointment);
// Not deleted, no plain cancellation, not marked non-billable: late cancellations and no-shows stay,
// they carry the no-show fee.
bool isBillable(const Appointment& appointment);
// The appointment was not cancelled in any way and was not missed.
bool tookPlace(const Appointment& appointment);
// The type, trimmed and lower-cased, is "storno".
bool isStorno(const Invoice& invoice);

// The draft to continue among the invoices, newest first; none when there is no draft. Issued, paid
// and cancelled invoices are never reopened: a correction of a sent invoice is a cancellation and a
// new invoice.
std::optional<Invoice> findExistingInvoice(const std::vector<Invoice>& invoices, qint64 prescriptionId);
// A draft of the patient without prescription whose metadata lists exactly the given appointments
// (compared as sets); none without a patient.
std::optional<Invoice> findExistingInvoiceForAppointments(const std::vector<Invoice>& invoices,
                                                          std::optional<qint64> patientId,
                                                          const std::vector<qint64>& appointmentIds);
// A "no_show" draft (type compared exactly) whose metadata lists this one appointment alone.
std::optional<Invoice> findExistingNoShowInvoice(const std::vector<Invoice>& invoices, qint64 appointmentId);

// ---- Prices and default lines

// The prescription's insured type when set, else the patient's insurance type.
std::optional<QString> insuranceTypeFor(const PrescriptionWithDetails* prescription, const Patient* patient);
qint64 unitPriceFor(const Treatment& treatment, const std::optional<QString>& insuranceType);

// The treatment lines of the appointments that took place, grouped by name and price and sorted by
// name; without linked treatments the prescription's treatments, one line each, or one line
// "Physiotherapeutische Behandlung" at 0 when there are no Heilpraktiker lines either.
std::vector<InvoiceLineDraft> buildDefaultItems(bool heilpraktikerLinesEmpty,
                                                const std::vector<AppointmentWithDetails>& appointments,
                                                const PrescriptionWithDetails* prescription,
                                                const std::optional<QString>& insuranceType);
// "analog " for an analogue assessment, then type, a blank, code, " – " and name.
QString heilpraktikerItemDescription(bool isAnalog, const QString& type, const QString& code, const QString& name);
// The Heilpraktiker items of the appointments, live ones in the given order, grouped by text and
// price in the order the groups first occur.
std::vector<InvoiceLineDraft> groupHeilpraktikerItems(const std::vector<AppointmentHeilpraktikerItem>& items);
// One "Hausbesuch-Pauschale" line for the home visits at the practice's fee, when it is above 0.
std::vector<InvoiceLineDraft> buildHomeVisitFeeItems(const std::vector<AppointmentWithDetails>& appointments,
                                                     const Office* office);
// One fee line per missed or late-cancelled appointment with a fee, sorted by text.
std::vector<InvoiceLineDraft> buildNoShowItems(const std::vector<AppointmentWithDetails>& appointments,
                                               const PrescriptionWithDetails* prescription, const Office* office);

// ---- Saved mark and suggestions

// "description|quantity|unitPriceCents" per line, joined by ";"; ids and service dates are no part of it.
QString itemsFingerprint(const std::vector<InvoiceLineDraft>& lines);
QString normalizeTreatmentKey(const QString& text);
// A therapist of the billed appointments is a Heilpraktiker.
bool involvesHeilpraktiker(const InvoiceEditorState& state);
// The service blocks, then the treatments not yet used by a line, then (for a Heilpraktiker) the
// catalogue positions not yet used, at their maximum price.
std::vector<InvoiceItemSuggestion> autocompleteSuggestions(const InvoiceEditorState& state,
                                                           const std::vector<InvoiceLineDraft>& lines);

}  // namespace halvex::invoice_editor
