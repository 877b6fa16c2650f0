#pragma once

#include "core/timestamp.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace halvex {

// ---- Billed and cancelled (status and type compared trimmed and lower-cased)

// Not deleted, no storno invoice, and issued or paid.
bool invoiceCountsAsBilled(const Invoice& invoice);
bool isInvoiceCancelled(const Invoice& invoice);

// Where the invoice area lists an invoice. Waiting for payment: issued, no cancellation and no storno
// invoice, created no earlier than twelve months before `now`. Closed: paid, cancelled or a storno
// invoice, or issued and older. Neither: every other one (a draft).
enum class InvoiceListBucket { none, waiting, closed };
InvoiceListBucket invoiceListBucket(const Invoice& invoice, const Timestamp& now);

// ---- Status pill

inline constexpr quint32 kInvoiceGreen = 0xFF318843;
inline constexpr quint32 kInvoiceTeal = 0xFF008EA8;
inline constexpr quint32 kInvoiceRed = 0xFFC34A36;

struct InvoiceStatusPill {
    QString label;
    quint32 color = 0;  // 0xAARRGGBB
    friend bool operator==(const InvoiceStatusPill&, const InvoiceStatusPill&) = default;
};

// The pill of an invoice in the lists; none for a paid invoice without overpayment and for unknown
// statuses. `assignedCents`: what bank receipts brought to the invoice (none when nothing is assigned);
// `dunningDays`: the practice's days after a dunning notice; `now` defaults to Clock::now().
std::optional<InvoiceStatusPill> invoiceStatusPillFor(std::optional<qint64> assignedCents, qint64 dunningDays,
                                                      const std::optional<Timestamp>& dunningSentAt,
                                                      const Invoice& invoice, bool reminderSent,
                                                      bool dunningBlocked = false,
                                                      const std::optional<Timestamp>& now = std::nullopt);
// The colour of a label where only the label is at hand; none for other texts.
std::optional<quint32> invoiceStatusColor(const QString& label);
// The explanation of a label (exact comparison); none for other texts.
std::optional<QString> invoiceStatusTooltip(const QString& label);

// ---- Numbers

// "R2603-17": "R", two-digit year and month of the local date, "-", the counter.
QString buildPublicInvoiceNumber(const Timestamp& date, qint64 counter);
// The public number, or "R<yyMM of creation>-0<last four digits of the id>", or "-" without id.
QString formatInvoiceNumber(const Invoice& invoice);

// ---- Metadata kept as JSON text in the invoice's notes

struct InvoiceMetadata {
    std::vector<qint64> appointmentIds;
    std::optional<qint64> cancelsInvoiceId;      // on a storno invoice: the invoice it cancels
    std::optional<qint64> cancelledByInvoiceId;  // on a cancelled invoice: its storno invoice
    friend bool operator==(const InvoiceMetadata&, const InvoiceMetadata&) = default;
};

// {"appointment_ids":[distinct, ascending],"cancels_invoice_id":…,"cancelled_by_invoice_id":…}, compact;
// the links only when given.
QString encodeInvoiceMetadata(const std::vector<qint64>& appointmentIds,
                              std::optional<qint64> cancelsInvoiceId = std::nullopt,
                              std::optional<qint64> cancelledByInvoiceId = std::nullopt);
// Damaged or foreign text reads as the empty metadata.
InvoiceMetadata decodeInvoiceMetadata(const std::optional<QString>& notes);

// ---- List texts

QString formatInvoiceTotal(const Invoice& invoice);
// The latest start among the prescription's appointments that were not cancelled.
std::optional<Timestamp> invoiceLatestAppointmentDate(const PrescriptionWithDetails* details);
// "4 von 6" (planned of prescribed), the planned count alone without a prescribed number, "-" without details.
QString invoiceAppointmentsText(const PrescriptionWithDetails* details);
// The patient's name, or "Patient <patientId>".
QString invoicePatientName(const Invoice& invoice, const PatientWithDetails* patient);
// The name the invoice lists show: the first and last name recorded on the invoice's prescription,
// else the patient record's name (a deleted patient's too), else "Patient <patientId>".
QString invoiceListPatientName(const Invoice& invoice, const Prescription* prescription, const Patient* patient);
// Why total and lines disagree (or all lines are 0,00 €); none when they agree.
std::optional<QString> invoiceTotalMismatchReason(qint64 totalCents, qint64 lineCount, qint64 lineSumCents);
// "sofort" below one day, else "zahlbar bis dd.MM.yyyy" (14 days without a term).
QString formatInvoicePaymentTerm(const Timestamp& invoiceDate, std::optional<qint64> termDays);

// ---- Recipient

struct InvoiceRecipient {
    QString name;
    QString salutation;
    QString streetLine;
    QString cityLine;
    friend bool operator==(const InvoiceRecipient&, const InvoiceRecipient&) = default;
};

// The patient's address block, or the accident insurer's when the invoice goes to one.
InvoiceRecipient invoiceRecipientFor(const AccidentInsurer* insurer, const InvoiceRecipient& patient);
// The insured person, accident day, case number and insurer IK lines of an accident-insurance invoice.
QStringList accidentInsuranceLines(const AccidentInsurer* insurer, const QString& insuredName,
                                   const QString& birthDateText, const QString& accidentDateText,
                                   const QString& caseNumber);

}  // namespace halvex
