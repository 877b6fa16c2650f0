/*
 * Works out what the invoice editor shows from its lines and state: how lines spread over sheets,
 * whether the address is complete, the title, the warnings and a suggested quantity. The first
 * sheet's capacity feeds the page split, and the lookup for the add row runs that split twice, so
 * all three must get the same dates text and reference flag. Nothing is kept here between calls.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_pages.h"

#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"
#include "utils/possessive_name.h"

#include <algorithm>
#include <map>

namespace halvex::invoice_editor {

namespace {

// A text of blanks counts as absent, just like an unset one.
bool filled(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// Copies the range; from + count must not exceed the size, which the callers ensure by clamping or
// by checking the remainder first.
std::vector<InvoiceLineDraft> slice(const std::vector<InvoiceLineDraft>& lines, std::size_t from, std::size_t count) {
    return {lines.begin() + qsizetype(from), lines.begin() + qsizetype(from + count)};
}

}  // namespace

int resolveFirstPageWithoutQrCapacity(const QString& datesText, bool hasPrescriptionReference) {
    const int length = int(datesText.trimmed().size());
    // Adding 44 before dividing by 45 rounds up: 41 and 85 characters both cost one line, 86 cost
    // two.
    const int extra = length <= 40 ? 0 : (length - 40 + 44) / 45;
    int capacity = 10 - extra - (hasPrescriptionReference ? 1 : 0);
    // At 400 characters the dates cost 8 lines, which would leave 2; the clamp keeps 4.
    return std::clamp(capacity, 4, 10);
}

std::vector<InvoiceEditorPageSpec> buildInvoiceEditorPageSpecs(const std::vector<InvoiceLineDraft>& lines,
                                                               const QString& datesText,
                                                               bool hasPrescriptionReference) {
    if (lines.size() <= std::size_t(kSinglePageLines))
        return {{.startIndex = 0, .items = lines, .showPaymentQr = true, .showTotals = true}};
    std::vector<InvoiceEditorPageSpec> pages;
    const auto capacity = std::size_t(resolveFirstPageWithoutQrCapacity(datesText, hasPrescriptionReference));
    // Seven lines with capacity 10 all fit here, so the closing sheet starts at index 7 with no
    // lines.
    const std::size_t first = std::min(capacity, lines.size());
    pages.push_back({.startIndex = 0, .items = slice(lines, 0, first)});
    std::size_t at = first;
    // Strictly greater, so exactly 20 remaining lines go onto the closing sheet instead of leaving
    // it empty. As a step of 20 is taken only when more remain, the unsigned subtraction can't
    // wrap.
    while (lines.size() - at > std::size_t(kFollowPageLines)) {
        pages.push_back({.startIndex = int(at), .items = slice(lines, at, kFollowPageLines)});
        at += kFollowPageLines;
    }
    pages.push_back({.startIndex = int(at), .items = slice(lines, at, lines.size() - at), .showPaymentQr = true,
                     .showTotals = true});
    return pages;
}

int resolveInlineAddPageIndex(const std::vector<InvoiceLineDraft>& lines, const QString& datesText,
                              bool hasPrescriptionReference) {
    const auto preview = buildInvoiceEditorPageSpecs(lines, datesText, hasPrescriptionReference);
    if (preview.empty()) return 0;
    const int lastPage = int(preview.size()) - 1;
    // The split is repeated with one dummy line, since a line more can change the layout: a
    // seventh line ends the single sheet. Only its position matters, not its content.
    std::vector<InvoiceLineDraft> withPlaceholder = lines;
    withPlaceholder.push_back({.description = {}, .quantity = 1, .unitPriceCents = 0});
    const auto pages = buildInvoiceEditorPageSpecs(withPlaceholder, datesText, hasPrescriptionReference);
    const int next = int(lines.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const InvoiceEditorPageSpec& p = pages[i];
        // With 30 lines and capacity 10 the dummy opens a third sheet, but the preview has two, so
        // index 2 becomes 1.
        if (next >= p.startIndex && next < p.startIndex + int(p.items.size())) return std::min(int(i), lastPage);
    }
    return lastPage;
}

bool hasPrescriptionReference(const InvoiceEditorState& s) {
    if (!s.prescription) return false;
    const Prescription& p = s.prescription->prescription;
    return filled(p.doctor) || p.date.has_value();
}

QString appointmentDatesInline(const InvoiceEditorState& s) { return appointmentDateLines(s).join(u", "_qs); }

bool hasPatientAddress(const InvoiceEditorState& s) {
    const Patient* patient = s.patient ? &*s.patient : nullptr;
    const Prescription* rx = s.prescription ? &s.prescription->prescription : nullptr;
    const bool street = (patient && filled(patient->street)) || (rx && filled(rx->patientStreet));
    // Street and city may come from different records, but postcode and city must both come from
    // the same one.
    const bool patientCity = patient && filled(patient->zip) && filled(patient->city);
    const bool rxCity = rx && filled(rx->patientZipCode) && filled(rx->patientCity);
    return street && (patientCity || rxCity);
}

bool addressMissing(const InvoiceEditorState& s) { return !s.isLoading && s.patient && !hasPatientAddress(s); }

QString headerTitle(const Patient& patient) {
    // Trimming removes the joining space when the first or last name is empty.
    return possessiveName(QString(patient.firstName + u' ' + patient.lastName).trimmed()) + u" Rechnung"_qs;
}

QStringList zeroWarnings(const std::vector<InvoiceLineDraft>& lines) {
    QStringList out;
    // Checked apart from the lines, because positive and negative amounts can cancel to zero
    // without any zero line.
    if (subtotalCents(lines) == 0) out << u"der Gesamtbetrag ist 0 €"_qs;
    if (std::any_of(lines.begin(), lines.end(), [](const InvoiceLineDraft& l) { return l.unitPriceCents == 0; }))
        out << u"mindestens eine Position hat 0 € Preis"_qs;
    if (std::any_of(lines.begin(), lines.end(), [](const InvoiceLineDraft& l) { return l.quantity == 0; }))
        out << u"mindestens eine Position hat Anzahl 0"_qs;
    return out;
}

qint64 defaultQuantityForSuggestion(const std::vector<InvoiceLineDraft>& pageLines) {
    if (pageLines.empty()) return 1;
    // Quantities 1, 6, 6, 2, 2 are counted as 1 once, 2 twice and 6 twice; 2 replaces 1, then 6
    // replaces 2 on the tie.
    std::map<qint64, int> counts;
    for (const InvoiceLineDraft& l : pageLines) ++counts[l.quantity];
    qint64 best = 1;
    int bestCount = 0;
    // Ascending keys: a later equal count belongs to a larger quantity and wins.
    for (const auto& [quantity, count] : counts)
        if (count >= bestCount) best = quantity, bestCount = count;
    return best;
}

}  // namespace halvex::invoice_editor
