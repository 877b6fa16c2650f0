// The editor screen's rules: the page split with its first-page capacity and the add page, the address
// test, the header title, the zero warnings and the quantity of a picked suggestion.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_pages.h"

#include <gtest/gtest.h>

namespace halvex::invoice_editor {
namespace {

// Numbers the descriptions from 0, so a line's text reveals its index in the whole list after the
// split.
std::vector<InvoiceLineDraft> lines(int n, qint64 quantity = 1) {
    std::vector<InvoiceLineDraft> out;
    for (int i = 0; i < n; ++i) out.push_back({.description = u"KG "_qs + QString::number(i), .quantity = quantity, .unitPriceCents = 2500});
    return out;
}

// The price is fixed above zero, so only the quantities can influence a result.
std::vector<InvoiceLineDraft> quantities(std::initializer_list<qint64> list) {
    std::vector<InvoiceLineDraft> out;
    for (qint64 q : list) out.push_back({.description = u"MT"_qs, .quantity = q, .unitPriceCents = 3000});
    return out;
}

// A dates text of the length: 10 (capacity 10), 5 with a reference (dates of 176 characters cost 4).
QString dates(int length) { return QString(length, u'x'); }

// The lengths sit on both sides of each step: 40 and 41, 85 and 86, 130 and 131. At 400 characters
// the result is 4 with or without the reference, because both fall below the lower bound.
TEST(InvoiceEditorPages, FirstPageCapacityByDatesTextAndReference) {
    struct Case { int length; bool reference; int capacity; };
    for (const Case c : {Case{0, false, 10}, {40, false, 10}, {41, false, 9}, {85, false, 9}, {86, false, 8},
                         {130, false, 8}, {131, false, 7}, {40, true, 9}, {85, true, 8}, {400, false, 4},
                         {400, true, 4}}) {
        EXPECT_EQ(resolveFirstPageWithoutQrCapacity(dates(c.length), c.reference), c.capacity)
            << c.length << " " << c.reference;
    }
    // Blanks around the text do not count.
    EXPECT_EQ(resolveFirstPageWithoutQrCapacity(u"   "_qs + dates(40) + u"   "_qs, false), 10);
}

// One expected split; starts and counts run in parallel with one entry per sheet.
struct Split { int lineCount; int dateLength; bool reference; std::vector<int> starts; std::vector<int> counts; };

// Covers the single sheet up to its limit of 6, the empty closing sheet at 7 and 10 lines, and the
// full one at 30. In the last case 48 lines split into 5, 20 and 20, which leaves 3 for the sheet
// starting at 45.
TEST(InvoiceEditorPages, SplitIntoSheets) {
    // Capacity 5: 176 characters cost 4 lines, the reference one more.
    for (const Split& c : {Split{0, 0, false, {0}, {0}},
                           Split{6, 0, false, {0}, {6}},
                           Split{7, 0, false, {0, 7}, {7, 0}},
                           Split{10, 0, false, {0, 10}, {10, 0}},
                           Split{11, 0, false, {0, 10}, {10, 1}},
                           Split{30, 0, false, {0, 10}, {10, 20}},
                           Split{31, 0, false, {0, 10, 30}, {10, 20, 1}},
                           Split{48, 176, true, {0, 5, 25, 45}, {5, 20, 20, 3}}}) {
        const auto pages = buildInvoiceEditorPageSpecs(lines(c.lineCount), dates(c.dateLength), c.reference);
        // Must stop the test on a mismatch, since the loop below indexes starts and counts by the
        // sheet number.
        ASSERT_EQ(pages.size(), c.starts.size()) << c.lineCount;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].startIndex, c.starts[i]) << c.lineCount << " page " << i;
            EXPECT_EQ(int(pages[i].items.size()), c.counts[i]) << c.lineCount << " page " << i;
            // The totals and the QR block are expected together on the closing sheet, even when it
            // has no lines.
            const bool last = i + 1 == pages.size();
            EXPECT_EQ(pages[i].showTotals, last);
            EXPECT_EQ(pages[i].showPaymentQr, last);
            // The closing sheet may be empty, and front() on an empty vector is undefined.
            if (!pages[i].items.empty())
                EXPECT_EQ(pages[i].items.front().description, u"KG "_qs + QString::number(c.starts[i]));
        }
    }
}

// Six lines still give sheet 0, as the seventh fits the first sheet's capacity. Ten give sheet 1,
// which already exists as the empty closing sheet. Thirty stay on sheet 1 although a 31st line
// would open sheet 2; with 31 lines that sheet is in the preview and is returned.
TEST(InvoiceEditorPages, InlineAddRowLandsWhereTheNextLineGoes) {
    struct Case { int lineCount; int page; };
    // Capacity 10 throughout.
    for (const Case c : {Case{0, 0}, {5, 0}, {6, 0}, {7, 0}, {9, 0}, {10, 1}, {11, 1}, {29, 1}, {30, 1}, {31, 2}})
        EXPECT_EQ(resolveInlineAddPageIndex(lines(c.lineCount), QString(), false), c.page) << c.lineCount;
}

// Each row gives the patient's street, postcode and city, then the prescription's. A null pointer
// stands for an unset field, while a text of blanks is set but must count as missing. The second
// and fourth rows complete an address from both records.
TEST(InvoiceEditorPages, PatientAddressFromPatientOrPrescription) {
    struct Case { const char* street; const char* zip; const char* city; const char* rxStreet; const char* rxZip;
                  const char* rxCity; bool has; };
    for (const Case c : {Case{"Lindenweg", "79098", "Freiburg", nullptr, nullptr, nullptr, true},
                         {"Lindenweg", nullptr, nullptr, nullptr, "79098", "Freiburg", true},
                         {nullptr, "79098", "Freiburg", nullptr, nullptr, nullptr, false},
                         {nullptr, "79098", "Freiburg", "Bergstraße 3", nullptr, nullptr, true},
                         {"  ", "79098", "Freiburg", nullptr, nullptr, nullptr, false},
                         {"Lindenweg", "79098", " ", nullptr, "79100", nullptr, false},
                         {"Lindenweg", "79098", nullptr, nullptr, "79100", "Freiburg", true}}) {
        InvoiceEditorState s;
        Patient p;
        p.id = 7;
        // Keeps null apart from blank text: null becomes an empty optional, blanks stay a set
        // value, so both ways of missing are exercised.
        const auto opt = [](const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
        p.street = opt(c.street), p.zip = opt(c.zip), p.city = opt(c.city);
        s.patient = p;
        PrescriptionWithDetails rx;
        rx.prescription.patientStreet = opt(c.rxStreet), rx.prescription.patientZipCode = opt(c.rxZip),
        rx.prescription.patientCity = opt(c.rxCity);
        s.prescription = rx;
        EXPECT_EQ(hasPatientAddress(s), c.has) << (c.street ? c.street : "-") << " " << (c.rxStreet ? c.rxStreet : "-");
        EXPECT_EQ(addressMissing(s), !c.has);
        // The state is built anew for each row, so the loading flag set here can't leak into the
        // next one. While loading, even an incomplete address must not be reported.
        s.isLoading = true;
        EXPECT_FALSE(addressMissing(s));
    }
    // Without a patient nothing is reported, although there is no address either.
    EXPECT_FALSE(addressMissing(InvoiceEditorState{}));
}

// Last names ending in s, ß, x or z take a bare apostrophe, while Berg takes an s without one.
TEST(InvoiceEditorPages, PossessiveHeaderTitle) {
    struct Case { const char16_t* last; const char16_t* title; };
    for (const Case c : {Case{u"Voss", u"Ida Voss' Rechnung"}, {u"Weiß", u"Ida Weiß' Rechnung"},
                         {u"Marx", u"Ida Marx' Rechnung"}, {u"Kranz", u"Ida Kranz' Rechnung"},
                         {u"Berg", u"Ida Bergs Rechnung"}}) {
        Patient p;
        p.firstName = u"Ida"_qs, p.lastName = QString::fromUtf16(c.last);
        EXPECT_EQ(headerTitle(p), QString::fromUtf16(c.title));
    }
}

// Compares whole lists, so the order total, price, quantity is checked along with the texts.
TEST(InvoiceEditorPages, ZeroWarningsInOrder) {
    EXPECT_TRUE(zeroWarnings(quantities({1, 2})).isEmpty());
    // A single line with both quantity and price at zero triggers all three warnings.
    std::vector<InvoiceLineDraft> zero = {{.description = u"KG"_qs, .quantity = 0, .unitPriceCents = 0}};
    EXPECT_EQ(zeroWarnings(zero), (QStringList{u"der Gesamtbetrag ist 0 €"_qs, u"mindestens eine Position hat 0 € Preis"_qs,
                                               u"mindestens eine Position hat Anzahl 0"_qs}));
    // A credit line that cancels the sum: only the total.
    std::vector<InvoiceLineDraft> cancelled = {{.description = u"KG"_qs, .quantity = 1, .unitPriceCents = 500},
                                               {.description = u"Gutschrift"_qs, .quantity = 1, .unitPriceCents = -500}};
    // 500 and -500 cents sum to zero, yet neither line has a zero price or quantity, so the other
    // two warnings stay out.
    EXPECT_EQ(zeroWarnings(cancelled), QStringList{u"der Gesamtbetrag ist 0 €"_qs});
}

// Frequency comes before size: in 1, 1, 4 the 1 wins by two to one. Size decides ties only, so 2,
// 2, 1, 1 gives 2 and 3, 1 gives 3.
TEST(InvoiceEditorPages, DefaultQuantityIsTheMostFrequentLargestFirst) {
    EXPECT_EQ(defaultQuantityForSuggestion({}), 1);
    EXPECT_EQ(defaultQuantityForSuggestion(quantities({2, 2, 1, 1})), 2);
    EXPECT_EQ(defaultQuantityForSuggestion(quantities({3, 1})), 3);
    EXPECT_EQ(defaultQuantityForSuggestion(quantities({1, 1, 4})), 1);
    EXPECT_EQ(defaultQuantityForSuggestion(quantities({1, 6, 6, 2, 2})), 6);
}

}  // namespace
}  // namespace halvex::invoice_editor
