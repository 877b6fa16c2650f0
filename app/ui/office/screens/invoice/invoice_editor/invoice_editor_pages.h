#pragma once

#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace halvex::invoice_editor {

// One sheet of the paper preview: its lines and whether it carries the totals and the payment QR block.
struct InvoiceEditorPageSpec {
    // Index in the whole line list of the sheet's first line.
    int startIndex = 0;
    std::vector<InvoiceLineDraft> items;
    bool showPaymentQr = false;
    bool showTotals = false;
    friend bool operator==(const InvoiceEditorPageSpec&, const InvoiceEditorPageSpec&) = default;
};

inline constexpr int kSinglePageLines = 6;
inline constexpr int kFollowPageLines = 20;

// The lines the first sheet of a longer invoice holds: 10, less one per started 45 characters of the
// dates text beyond 40 and one for the prescription reference; between 4 and 10.
int resolveFirstPageWithoutQrCapacity(const QString& datesText, bool hasPrescriptionReference);
// Up to six lines on one sheet; otherwise a first sheet by its capacity, sheets of 20, and a last sheet
// with the rest (possibly none) that alone carries the totals and the QR block.
std::vector<InvoiceEditorPageSpec> buildInvoiceEditorPageSpecs(const std::vector<InvoiceLineDraft>& lines,
                                                               const QString& datesText,
                                                               bool hasPrescriptionReference);
// The sheet a new line would land on, never beyond the preview's last sheet; 0 without sheets.
int resolveInlineAddPageIndex(const std::vector<InvoiceLineDraft>& lines, const QString& datesText,
                              bool hasPrescriptionReference);

// The prescription names a doctor or has a date.
bool hasPrescriptionReference(const InvoiceEditorState& s);
// The appointment date lines joined by ", ".
QString appointmentDatesInline(const InvoiceEditorState& s);
// A street (the patient's, else the prescription's) and a postcode with its city (the patient's pair
// when both are filled, else the prescription's).
bool hasPatientAddress(const InvoiceEditorState& s);
// Not loading, a patient is there, and the address is incomplete.
bool addressMissing(const InvoiceEditorState& s);
// "Ida Voss' Rechnung", "Ida Bergs Rechnung".
QString headerTitle(const Patient& patient);
// The warnings before an invoice is created: a zero total, a line at 0 €, a line of quantity 0.
QStringList zeroWarnings(const std::vector<InvoiceLineDraft>& lines);
// The quantity a picked suggestion gets: the most frequent one among the sheet's lines, the largest of
// equally frequent ones; 1 without lines.
qint64 defaultQuantityForSuggestion(const std::vector<InvoiceLineDraft>& pageLines);

}  // namespace halvex::invoice_editor
