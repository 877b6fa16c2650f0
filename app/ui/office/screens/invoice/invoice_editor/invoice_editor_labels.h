#pragma once

#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace halvex::invoice_editor {

// The texts of the invoice paper, derived from the editor's state. Where the practice has not
// filled in a field the paper shows a sample in its place; none of these texts is stored.

// ---- Practice block
QString officeName(const InvoiceEditorState& s);
QString officeStreetLine(const InvoiceEditorState& s);
QString officeCityLine(const InvoiceEditorState& s);
QString invoiceOwnerLabel(const InvoiceEditorState& s);
QString invoiceIbanLabel(const InvoiceEditorState& s);
QString invoiceBicLabel(const InvoiceEditorState& s);
QString invoiceBankNameLabel(const InvoiceEditorState& s);
QString invoiceTaxNumberLabel(const InvoiceEditorState& s);

// ---- Recipient block: the patient, with the prescription's data where the patient has none
QString patientName(const InvoiceEditorState& s);
QString patientSalutation(const InvoiceEditorState& s);
QString patientStreetLine(const InvoiceEditorState& s);
QString patientCityLine(const InvoiceEditorState& s);
// The accident insurer when the prescription names one, else the patient.
InvoiceRecipient recipient(const InvoiceEditorState& s);

// ---- Invoice data
// The invoice's creation time; now for a draft not yet stored.
Timestamp invoiceDate(const InvoiceEditorState& s);
QString invoiceDateLabel(const InvoiceEditorState& s);
// The public number once assigned; before that, saved draft or not, "Wird beim Erstellen vergeben".
QString invoiceNumberLabel(const InvoiceEditorState& s);
// The title line beside "Rechnung": "Nr. " and the number, the placeholder in mid-sentence case.
QString invoiceNumberTitle(const InvoiceEditorState& s);
QString paymentTermLabel(const InvoiceEditorState& s);
QString prescriptionDateLabel(const InvoiceEditorState& s);

// ---- Service dates
// The starts of the billed appointments that took place, in their order.
std::vector<Timestamp> appointmentStarts(const InvoiceEditorState& s);
// The chosen dates when there are as many as starts, else the starts.
std::vector<Timestamp> resolveServiceDates(const std::vector<Timestamp>& starts,
                                           const std::optional<std::vector<Timestamp>>& chosen);
std::vector<Timestamp> serviceDates(const InvoiceEditorState& s);
QStringList appointmentDateLines(const InvoiceEditorState& s);

// ---- Amounts
qint64 subtotalCents(const std::vector<InvoiceLineDraft>& lines);
// The EPC payment text of the paper; empty without the practice's own IBAN and for a sum below one
// cent, as on the rendered invoice (a sample account must never reach a banking app).
QString paymentQrPayload(const InvoiceEditorState& s);
// "1234,56 €", "-0,50 €": two decimals, a comma, no thousands separator.
QString formatMoney(qint64 cents);

}  // namespace halvex::invoice_editor
