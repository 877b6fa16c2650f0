#pragma once

#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription_with_details.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// The texts and lists of the bank receipt page, computed from the receipt, the invoices, and the
// prescriptions and patients that name the invoices' patients.

// Invoices a receipt can be assigned to: not deleted, no cancellation invoice, issued; newest first.
// A draft has no number yet and nobody has been asked to pay it.
std::vector<Invoice> openInvoicesOf(const std::vector<Invoice>& invoices);

// "+12,50 €", "-0,50 €"; zero counts as positive.
QString formatSignedCents(qint64 cents);
// Lower case without blanks: the form in which the assignment search compares.
QString normalizeSearchValue(const QString& text);

const PrescriptionWithDetails* detailsForPrescriptionId(const std::vector<PrescriptionWithDetails>& prescriptions,
                                                        std::optional<qint64> id);
// As the invoice lists name it: the names on the invoice's prescription, else the patient's, else
// "Patient " and the patient id.
QString patientNameForInvoice(const Invoice& invoice, const std::vector<PrescriptionWithDetails>& prescriptions,
                              const QHash<qint64, Patient>& patients);
QString appointmentsTextForInvoice(const Invoice& invoice, const std::vector<PrescriptionWithDetails>& prescriptions);

// The number shown for an assignment whose invoice is not among the practice's invoices: the stored
// public number, else that of the open invoice with the matched id, else "-".
QString currentInvoiceNumber(const std::optional<BankTransaction>& transaction, const std::vector<Invoice>& openInvoices);

// The open invoices the search finds, sorted by "number", "patient" or "total" when a column is given.
std::vector<Invoice> filterOpenInvoices(const std::vector<Invoice>& openInvoices,
                                        const std::vector<PrescriptionWithDetails>& prescriptions,
                                        const QHash<qint64, Patient>& patients, const QString& search, const std::optional<QString>& sortColumn,
                                        bool ascending);

// A chargeback, or a status other than matched, other income or amount mismatch.
bool bankTransactionNeedsAttention(const BankTransaction& transaction);
// The rows of the "Hinweise" section, each {kind, text, color, icon, warns}: the status explanation,
// and with a known invoice the amount and the name comparison.
QVariantList bankTransactionHints(const BankTransaction& transaction, const Invoice* assignedInvoice,
                                  const std::vector<PrescriptionWithDetails>& prescriptions,
                                  const QHash<qint64, Patient>& patients);

}  // namespace halvex
