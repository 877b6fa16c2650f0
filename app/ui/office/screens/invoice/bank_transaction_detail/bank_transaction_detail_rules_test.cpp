// The texts and lists of the bank receipt page: signed differences, the search form, the invoices on
// offer, the patient names, the number of an assignment, the search and sorts, and the hints.
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_rules.h"

#include "ui/shared/views/icons.h"

#include <QTime>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Takes local date parts at nine in the morning, well away from midnight, so the day and month the
// tests expect do not shift.
Timestamp created(int year, int month, int day = 10) { return Timestamp::localFromParts(QDate(year, month, day), QTime(9, 0)); }

// Base invoice of 100,00 € for patient 7, created in March 2024, with no prescription and no
// public number. edit runs last and can therefore override every default, the status included.
Invoice invoice(qint64 id, const char* status = "issued", const std::function<void(Invoice&)>& edit = {}) {
    Invoice i;
    i.id = id, i.officeId = 1, i.patientId = 7, i.type = u"prescription"_qs, i.status = QString::fromUtf8(status);
    i.createdAt = created(2024, 3), i.totalCents = 10000;
    if (edit) edit(i);
    return i;
}

// Stores the names untrimmed, so tests can pass blanks on purpose. Ten appointments are planned
// and none recorded until a test adds them.
PrescriptionWithDetails prescription(qint64 id, const char* first, const char* last) {
    PrescriptionWithDetails d;
    d.prescription.id = id, d.prescription.firstName = QString::fromUtf8(first), d.prescription.lastName = QString::fromUtf8(last);
    d.prescription.numberOfAppointments = 10;
    return d;
}

// The amount is in euros as a double, while invoices hold whole cents. By default the receipt is
// "matched" and its counterparty is Lena Wagner, so a test changes only what it is about.
BankTransaction receipt(double euros, const std::function<void(BankTransaction&)>& edit = {}) {
    BankTransaction t;
    t.id = 1, t.officeId = 1, t.amount = euros, t.matchingStatus = u"matched"_qs, t.counterpartyName = u"Lena Wagner"_qs;
    if (edit) edit(t);
    return t;
}

// Reduces a list to its ids, so one comparison checks both content and order. Each invoice must
// have an id, as it is dereferenced unchecked.
std::vector<qint64> idsOf(const std::vector<Invoice>& list) {
    std::vector<qint64> out;
    for (const Invoice& i : list) out.push_back(*i.id);
    return out;
}

TEST(BankTransactionDetailRulesTest, SignedCentsAndSearchForm) {
    // Covers zero, which takes the plus sign, an amount below one euro, which keeps its leading
    // zero, and a thousand euros, which are written without a group separator.
    const std::pair<qint64, const char*> cents[] = {
        {0, "+0,00 €"}, {-50, "-0,50 €"}, {12345, "+123,45 €"}, {-100000, "-1000,00 €"}};
    for (const auto& [value, text] : cents) EXPECT_EQ(formatSignedCents(value), QString::fromUtf8(text)) << value;
    EXPECT_EQ(normalizeSearchValue(u" R 24 03-0\u00A0Lena "_qs), u"r2403-0\u00A0lena"_qs);  // only U+0020 goes
}

TEST(BankTransactionDetailRulesTest, OnlyIssuedInvoicesThatAreNoCancellationAreOffered) {
    struct Case {
        const char* type;
        const char* status;
        bool deleted;
        bool offered;
    };
    // The cases vary case and blanks in the type and case in the status. "stornoartig" pins down
    // that the type is compared whole and not by its beginning, and the deleted row that deletion
    // overrides an otherwise fitting invoice.
    const Case cases[] = {
        {"prescription", "issued", false, true},  {"prescription", "ISSUED", false, true},
        {"prescription", "draft", false, false},  {"prescription", "DRAFT", false, false},
        {" Storno ", "issued", false, false},     {"STORNO", "draft", false, false},
        {"prescription", "paid", false, false},   {"prescription", "cancelled", false, false},
        {"prescription", "issued", true, false},  {"stornoartig", "issued", false, true},
    };
    for (const Case& c : cases) {
        const Invoice i = invoice(1, c.status, [&](Invoice& x) { x.type = QString::fromUtf8(c.type), x.deleted = c.deleted; });
        // With a single invoice going in, the size is 1 when it is offered and 0 when it is not.
        EXPECT_EQ(openInvoicesOf({i}).size(), c.offered ? 1u : 0u) << c.type << " " << c.status << " " << c.deleted;
    }
    // Newest first.
    const auto open = openInvoicesOf({invoice(1, "issued", [](Invoice& i) { i.createdAt = created(2024, 1); }),
                                      invoice(2, "issued", [](Invoice& i) { i.createdAt = created(2024, 5); }),
                                      invoice(3, "Issued", [](Invoice& i) { i.createdAt = created(2024, 3); })});
    // Created in January, May and March, so newest first gives 2, 3, 1; this differs from the
    // input order, and a missing sort would show.
    EXPECT_EQ(idsOf(open), (std::vector<qint64>{2, 3, 1}));
}

// Fills just the id and the names; blank names are allowed and lead to the "Patient 8" case below.
Patient patient(qint64 id, const char* first, const char* last) {
    Patient p;
    p.id = id, p.firstName = QString::fromUtf8(first), p.lastName = QString::fromUtf8(last);
    return p;
}

TEST(BankTransactionDetailRulesTest, PatientNamesComeFromThePrescriptionElseThePatientAsInTheInvoiceLists) {
    // The blanks around "Lena" and "Wagner" must be gone from the expected name. 51 has blank
    // names only, and 52 has a first name alone, which is enough to be used before the patient's.
    std::vector<PrescriptionWithDetails> prescriptions{prescription(50, "  Lena ", " Wagner "), prescription(51, " ", ""),
                                                       prescription(52, "Jonas", "")};
    Appointment done, cancelled;
    done.status = u"completed"_qs, cancelled.status = u"canceledByPatient"_qs;
    // Two completed and one cancelled of ten planned, so the expected "2 von 10" shows that the
    // cancelled one is not counted.
    prescriptions[0].appointments = {done, done, cancelled};
    const QHash<qint64, Patient> patients{{7, patient(7, "Ines", "Alt")}, {8, patient(8, " ", "")}};
    struct Case {
        std::optional<qint64> prescriptionId;
        qint64 patientId;
        const char* name;
    };
    // Each case goes one step further down the fallback: prescription, then patient, then the id.
    // Patient 9 is not in the map, while patient 8 is there but nameless, and both end in the id
    // form.
    const Case cases[] = {
        {50, 7, "Lena Wagner"},            // the names recorded on the prescription come first
        {52, 7, "Jonas"},
        {51, 7, "Ines Alt"},               // a prescription without names: the patient's
        {99, 7, "Ines Alt"},               // an unknown prescription
        {std::nullopt, 7, "Ines Alt"},     // no prescription
        {51, 8, "Patient 8"},              // a patient without a name
        {std::nullopt, 9, "Patient 9"},    // an unknown patient
    };
    for (const Case& c : cases) {
        const Invoice i = invoice(1, "issued", [&](Invoice& x) { x.prescriptionId = c.prescriptionId, x.patientId = c.patientId; });
        EXPECT_EQ(patientNameForInvoice(i, prescriptions, patients), QString::fromUtf8(c.name)) << c.name;
    }
    EXPECT_EQ(appointmentsTextForInvoice(invoice(1, "issued", [](Invoice& i) { i.prescriptionId = 50; }), prescriptions), u"2 von 10"_qs);
    // The base invoice has no prescription, so there is nothing to count and a dash is shown.
    EXPECT_EQ(appointmentsTextForInvoice(invoice(1), prescriptions), u"-"_qs);
}

TEST(BankTransactionDetailRulesTest, CurrentInvoiceNumberOfAnAssignment) {
    // The first invoice has no public number, so its number is formed from creation month and id:
    // March 2024 and 12345 give "R2403-02345". The second has a public number, which is shown as
    // it is.
    const std::vector<Invoice> open{invoice(12345), invoice(8, "issued", [](Invoice& i) { i.publicInvoiceNumber = u"R2403-17"_qs; })};
    struct Case {
        std::optional<qint64> matched;
        std::optional<QString> storedNumber;
        std::optional<qint64> invoiceId;
        const char* shown;
    };
    // The order of sources is tested through invoice 8: a stored number of blanks falls through to
    // the open invoice's "R2403-17", while " R2401-3 " is trimmed and wins over it. The last case
    // sets invoiceId to an invoice that is open, which shows that this field is not consulted.
    const Case cases[] = {
        {12345, std::nullopt, std::nullopt, "R2403-02345"},  // the provisional number of the open invoice
        {8, u"  "_qs, std::nullopt, "R2403-17"},            // a blank stored number is passed over
        {8, u" R2401-3 "_qs, std::nullopt, "R2401-3"},      // the stored number wins
        {99, std::nullopt, std::nullopt, "-"},              // not among the open invoices
        {std::nullopt, std::nullopt, 12345, "-"},           // only the invoice id: no matched id
    };
    for (const Case& c : cases) {
        const BankTransaction t = receipt(100, [&](BankTransaction& x) {
            x.matchedInvoiceId = c.matched, x.matchedPublicInvoiceNumber = c.storedNumber, x.invoiceId = c.invoiceId;
        });
        EXPECT_EQ(currentInvoiceNumber(t, open), QString::fromUtf8(c.shown)) << c.shown;
    }
    // No receipt at all gives the same dash as an unresolved assignment.
    EXPECT_EQ(currentInvoiceNumber(std::nullopt, open), u"-"_qs);
}

TEST(BankTransactionDetailRulesTest, SearchFindsEveryShownTextAndSortsByColumn) {
    const std::vector<PrescriptionWithDetails> prescriptions{prescription(50, "Lena", "Wagner"), prescription(51, "Anton", "Zeller")};
    // Numbers, names and totals each put the three invoices in a different ascending order, so
    // sorting by the wrong column cannot pass. The third has no prescription, and the tests pass
    // no patients, so its name is "Patient 7".
    const std::vector<Invoice> open{
        invoice(12345, "issued", [](Invoice& i) { i.prescriptionId = 50, i.totalCents = 9950; }),
        invoice(20001, "issued", [](Invoice& i) { i.prescriptionId = 51, i.createdAt = created(2025, 11), i.totalCents = 12000; }),
        invoice(3, "issued", [](Invoice& i) { i.publicInvoiceNumber = u"R2502-4"_qs, i.createdAt = created(2025, 2), i.totalCents = 500; })};
    struct Case {
        const char* query;
        std::vector<qint64> found;
    };
    // "2 4 0 3" becomes "2403", which is part of "R2403-02345". "von 10" misses invoice 3, because
    // without a prescription its appointments text is a dash.
    const Case cases[] = {
        {"", {12345, 20001, 3}},
        {"2 4 0 3", {12345}},         // the provisional number typed with blanks
        {"r2502", {3}},               // the public number
        {"lenawag", {12345}},         // the patient name without its blank
        {"99,50", {12345}},           // the total
        {"2025-11", {20001}},         // the creation date as ISO text
        {"von 10", {12345, 20001}},   // the appointments
        {"nichts", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(filterOpenInvoices(open, prescriptions, {}, QString::fromUtf8(c.query), std::nullopt, false)), c.found) << c.query;

    // The empty search lets all invoices through, so these checks see the sorting alone.
    const auto sorted = [&](const char* column, bool ascending) {
        return idsOf(filterOpenInvoices(open, prescriptions, {}, {}, QString::fromUtf8(column), ascending));
    };
    // Sorted by cents: 500, 9950, 12000. As text "120,00" would come before "99,50", so this also
    // shows that the total is compared as a number.
    EXPECT_EQ(sorted("total", true), (std::vector<qint64>{3, 12345, 20001}));
    EXPECT_EQ(sorted("total", false), (std::vector<qint64>{20001, 12345, 3}));
    // "Patient 7" < "Anton Zeller"? By character code: "A" < "L" < "P".
    EXPECT_EQ(sorted("patient", true), (std::vector<qint64>{20001, 12345, 3}));
    // R2403-02345 < R2502-4 < R2511-00001 as text.
    EXPECT_EQ(sorted("number", true), (std::vector<qint64>{12345, 3, 20001}));
    // No two invoices tie here, so descending is the exact reverse of the ascending order.
    EXPECT_EQ(sorted("number", false), (std::vector<qint64>{20001, 3, 12345}));
    // Another column keeps the order.
    EXPECT_EQ(sorted("appointments", false), (std::vector<qint64>{12345, 20001, 3}));
}

TEST(BankTransactionDetailRulesTest, HintsCompareAmountAndName) {
    // The program's own prescriptions carry no names: the recipient is the invoice's patient.
    const std::vector<PrescriptionWithDetails> prescriptions{prescription(50, "", "")};
    const QHash<qint64, Patient> patients{{7, patient(7, "Lena", "Wagner")}};
    // Keeps the default of 10000 cents, against which the amounts below are measured.
    const Invoice hundred = invoice(1, "issued", [](Invoice& i) { i.prescriptionId = 50; });
    struct Case {
        double euros;
        std::optional<QString> counterparty;
        const char* amountText;
        bool amountWarns;
        const char* nameText;
        bool nameWarns;
    };
    // Amount and name warn independently, so the cases mix them. 99.5 euros are 9950 cents and 50
    // short; "Dr. Wagner" still matches, since one shared name part is enough. 100.01 has no exact
    // binary form, so its "+0,01 €" also shows that the conversion lands on 10001 cents.
    const Case cases[] = {
        {100.0, u"Lena Wagner"_qs, "Betrag: 100,00 € · Rechnungsbetrag: 100,00 €", false,
         "Versender: Lena Wagner · Rechnungsempfänger: Lena Wagner", false},
        {99.5, u"Dr. Wagner"_qs, "Betrag: 99,50 € · Rechnungsbetrag: 100,00 € · Differenz: -0,50 €", true,
         "Versender: Dr. Wagner · Rechnungsempfänger: Lena Wagner", false},
        {100.01, u"Max Mustermann"_qs, "Betrag: 100,01 € · Rechnungsbetrag: 100,00 € · Differenz: +0,01 €", true,
         "Versender: Max Mustermann · Rechnungsempfänger: Lena Wagner — weicht ab, bitte Zuordnung prüfen", true},
        // Name parts of at most two letters always match.
        {100.0, u"Dr. Al"_qs, "Betrag: 100,00 € · Rechnungsbetrag: 100,00 €", false,
         "Versender: Dr. Al · Rechnungsempfänger: Lena Wagner", false},
    };
    for (const Case& c : cases) {
        const QVariantList rows = bankTransactionHints(receipt(c.euros, [&](BankTransaction& t) { t.counterpartyName = c.counterparty; }),
                                                       &hundred, prescriptions, patients);
        // ASSERT and not EXPECT, because the lines below index rows 1 and 2 and must not run on a
        // shorter list.
        ASSERT_EQ(rows.size(), 3) << c.euros;
        // The row order is fixed: status, amount, name.
        const QVariantMap amount = rows[1].toMap(), name = rows[2].toMap();
        // Compared as std::string so that a failure prints readable text with its umlauts and euro
        // signs.
        EXPECT_EQ(amount[u"text"_qs].toString().toStdString(), std::string(c.amountText));
        EXPECT_EQ(amount[u"warns"_qs].toBool(), c.amountWarns) << c.amountText;
        // The colours are written out here, so a change of either constant in the rules has to be
        // repeated in this line.
        EXPECT_EQ(amount[u"color"_qs].toString(), c.amountWarns ? u"#ff008ea8"_qs : u"#ff318843"_qs);
        EXPECT_EQ(name[u"text"_qs].toString().toStdString(), std::string(c.nameText));
        EXPECT_EQ(name[u"warns"_qs].toBool(), c.nameWarns) << c.nameText;
    }
    // Without a known invoice only the status row.
    const QVariantList alone = bankTransactionHints(receipt(100), nullptr, prescriptions, patients);
    // Guards the index below in the same way.
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone[0].toMap()[u"kind"_qs], u"status"_qs);
    // The status marker carries an icon like the others.
    EXPECT_EQ(alone[0].toMap()[u"icon"_qs].toInt(), int(icons::Info));
}

TEST(BankTransactionDetailRulesTest, AttentionForChargebacksAndOpenStatuses) {
    // An amount mismatch needs no attention by this rule, although the hints warn about the
    // difference. The empty status stands for values the rule does not know.
    const std::pair<const char*, bool> statuses[] = {
        {"matched", false}, {"other_output", false}, {"amount_mismatch", false}, {"unmatched", true}, {"", true}};
    for (const auto& c : statuses)
        EXPECT_EQ(bankTransactionNeedsAttention(receipt(50, [&](BankTransaction& t) { t.matchingStatus = QString::fromUtf8(c.first); })),
                  c.second)
            << c.first;
    // The status is still the default "matched", which alone would give false. The result is true
    // only because a negative amount with an invoice id counts as a chargeback, and that is tested
    // first.
    EXPECT_TRUE(bankTransactionNeedsAttention(receipt(-50, [](BankTransaction& t) { t.invoiceId = 4; })));
}

}  // namespace
}  // namespace halvex
