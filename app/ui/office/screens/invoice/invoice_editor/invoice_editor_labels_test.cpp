// The texts and amounts of the invoice paper from hand-built editor states, with a fixed clock.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"

#include "core/clock.h"
#include "data/billing/money/money_format.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex::invoice_editor {
namespace {

// Built in local time, as the labels print local dates. The default hour of 10 keeps the date well
// away from midnight.
Timestamp at(int y, int m, int d, int hour = 10) { return Timestamp::localFromParts(QDate(y, m, d), QTime(hour, 0)); }

// The state holds its office as shared and const, so the fields have to be filled in before the
// copy is wrapped.
std::shared_ptr<const Office> office(std::function<void(Office&)> fill) {
    Office o;
    fill(o);
    return std::make_shared<const Office>(o);
}

// Covers the three ways to reach a practice text: no office at all, an office with blank fields,
// and a filled one.
TEST(InvoiceEditorLabels, PracticeBlockFallsBackToSamples) {
    // Mixes fields of blanks, an empty street and fields never set; all of them must end in the
    // same samples as a missing office.
    const std::shared_ptr<const Office> blank =
        office([](Office& o) { o.name = u"  "_qs, o.street = u""_qs, o.invoiceIban = u" "_qs; });
    // The blanks around the name and the house number must vanish. The city is left out on purpose
    // of the expected line: a zip alone gives "20095" and does not bring back the sample city.
    const std::shared_ptr<const Office> filled = office([](Office& o) {
        o.name = u" Praxis Nord "_qs, o.street = u"Hafenweg"_qs, o.houseNumber = u" 4 "_qs, o.zip = u"20095"_qs;
        o.invoiceOwnerName = u"Eva Berg"_qs, o.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs,
        o.invoiceBic = u"COBADEFFXXX"_qs;
        o.invoiceBankName = u"Hafenbank"_qs, o.invoiceTaxNumber = u"12/345/67890"_qs;
    });
    // Collects the eight texts in a fixed order, which the expected lists must follow.
    auto texts = [](std::shared_ptr<const Office> o) {
        InvoiceEditorState s;
        s.office = std::move(o);
        return QStringList{officeName(s),       officeStreetLine(s), officeCityLine(s),       invoiceOwnerLabel(s),
                           invoiceIbanLabel(s), invoiceBicLabel(s),  invoiceBankNameLabel(s), invoiceTaxNumberLabel(s)};
    };
    const QStringList samples{u"Ihre Praxis"_qs,
                              u"Musterstraße 1"_qs,
                              u"70173 Musterstadt"_qs,
                              u"Max Mustermann"_qs,
                              u"DE12 3456 7890 1234 5678 90"_qs,
                              u"GENODEF1XXX"_qs,
                              u"Musterbank Musterstadt"_qs,
                              u"00000/00000"_qs};
    EXPECT_EQ(texts(nullptr), samples);
    EXPECT_EQ(texts(blank), samples);
    EXPECT_EQ(texts(filled),
              (QStringList{u"Praxis Nord"_qs, u"Hafenweg 4"_qs, u"20095"_qs, u"Eva Berg"_qs,
                           u"DE89 3704 0044 0532 0130 00"_qs, u"COBADEFFXXX"_qs, u"Hafenbank"_qs, u"12/345/67890"_qs}));
}

TEST(InvoiceEditorLabels, SalutationFromTitleElseGender) {
    struct Case {
        std::optional<QString> title;
        std::optional<QString> gender;
        QString expected;
    };
    // A title wins over the gender, and known titles are brought to one spelling whatever their
    // case or points. "Keine Angaben" and "empty" count as no title, so the gender decides. An
    // unknown title such as "Mag." is kept as typed, and a gender without a matching form of
    // address gives an empty text.
    const std::vector<Case> cases{
        {u"DR. MED."_qs, u"male"_qs, u"Dr. med."_qs},
        {u"prof dr"_qs, std::nullopt, u"Prof. Dr."_qs},
        {u"drMed"_qs, std::nullopt, u"Dr. med."_qs},
        {u" dr. med "_qs, std::nullopt, u"dr. med"_qs},  // without its final point it matches no title
        {u"Keine Angaben"_qs, u"weiblich"_qs, u"Frau"_qs},
        {u"empty"_qs, u" Männlich "_qs, u"Herr"_qs},
        {std::nullopt, u"mann"_qs, u"Herr"_qs},
        {std::nullopt, u"FEMALE"_qs, u"Frau"_qs},
        {std::nullopt, u"diverse"_qs, QString()},
        {u"Mag."_qs, u"male"_qs, u"Mag."_qs},
    };
    for (const Case& c : cases) {
        // Names the title and gender in a failure message, since all cases share one expectation.
        SCOPED_TRACE((c.title.value_or(u"-"_qs) + u'/' + c.gender.value_or(u"-"_qs)).toStdString());
        InvoiceEditorState s;
        s.patient = Patient{};
        s.patient->title = c.title, s.patient->gender = c.gender;
        EXPECT_EQ(patientSalutation(s), c.expected);
    }
    // Without a patient there is no salutation, and no sample takes its place.
    EXPECT_EQ(patientSalutation(InvoiceEditorState{}), QString());
}

TEST(InvoiceEditorLabels, RecipientIsThePatientWithThePrescriptionsDataElseTheAccidentInsurer) {
    InvoiceEditorState s;
    // Captures the state by reference, so each call shows the changes made since the last one. The
    // steps below build on each other and their order matters.
    auto block = [&s] {
        const InvoiceRecipient r = recipient(s);
        return QStringList{r.name, r.salutation, r.streetLine, r.cityLine};
    };
    // An empty state gives "-" for the name, which has no sample, and sample lines for the
    // address.
    EXPECT_EQ(block(), (QStringList{u"-"_qs, QString(), u"Musterstraße 9"_qs, u"12345 Musterstadt"_qs}));

    s.prescription = PrescriptionWithDetails{};
    // Refers into the state's prescription, so these assignments change what block() sees. It
    // would dangle if the prescription were reset.
    Prescription& p = s.prescription->prescription;
    p.firstName = u" Ida "_qs, p.lastName = u"Voss"_qs;
    p.patientStreet = u"Lindenweg"_qs, p.patientHouseNumber = u"2a"_qs, p.patientZipCode = u"79098"_qs,
    p.patientCity = u"Freiburg"_qs;
    s.patient = Patient{};
    // A street of blanks must count as missing and let the prescription's address through. The
    // salutation still comes from the patient, so one block can draw on both sources.
    s.patient->street = u"  "_qs, s.patient->gender = u"female"_qs;
    EXPECT_EQ(block(), (QStringList{u"Ida Voss"_qs, u"Frau"_qs, u"Lindenweg 2a"_qs, u"79098 Freiburg"_qs}));

    s.patient->firstName = u"Ida"_qs, s.patient->lastName = u"Voss-Berg"_qs;
    // The patient now has a street without a number and a city without a zip. The prescription has
    // both, but "2a" and "79098" must not be mixed into the patient's lines.
    s.patient->street = u"Hauptstraße"_qs, s.patient->city = u"Basel"_qs;
    EXPECT_EQ(block(), (QStringList{u"Ida Voss-Berg"_qs, u"Frau"_qs, u"Hauptstraße"_qs, u"Basel"_qs}));

    AccidentInsurer bg;
    bg.name = u" BG Holz "_qs, bg.street = u"Am Knie"_qs, bg.houseNumber = u"6"_qs, bg.zip = u"81241"_qs,
    bg.city = u"München"_qs;
    s.accidentInsurer = bg;
    // The insurer replaces the whole block, and the patient's "Frau" must not remain beside its
    // name.
    EXPECT_EQ(block(), (QStringList{u"BG Holz"_qs, QString(), u"Am Knie 6"_qs, u"81241 München"_qs}));
    // The patient's own name stays available while the invoice goes to the insurer.
    EXPECT_EQ(patientName(s), u"Ida Voss-Berg"_qs);
}

TEST(InvoiceEditorLabels, NumberDateTermAndPrescriptionDate) {
    // Fixes "now" at 20 March 2025 until the test ends. The first labels have no stored invoice
    // and would otherwise change with the day of the run.
    ScopedFixedClock clock(at(2025, 3, 20));
    InvoiceEditorState s;
    EXPECT_EQ(invoiceNumberLabel(s), u"Wird beim Erstellen vergeben"_qs);
    EXPECT_EQ(invoiceNumberTitle(s), u"Nr. wird beim Erstellen vergeben"_qs);
    EXPECT_EQ(invoiceDateLabel(s), u"20.03.2025"_qs);
    EXPECT_EQ(paymentTermLabel(s), u"zahlbar bis 03.04.2025"_qs);  // 14 days without a setting
    EXPECT_EQ(prescriptionDateLabel(s), u"-"_qs);

    Invoice draft;
    // Stored in UTC as a different representation of the same moment; the label must still show
    // the local day.
    draft.createdAt = at(2025, 3, 2).toUtc();
    s.invoice = draft;
    EXPECT_EQ(invoiceNumberLabel(s), u"Wird beim Erstellen vergeben"_qs);
    EXPECT_EQ(invoiceDateLabel(s), u"02.03.2025"_qs);
    // A saved draft has no number yet: none is made up from its id.
    for (qint64 id : {123, 12345}) {
        s.invoice->id = id;
        EXPECT_EQ(invoiceNumberLabel(s), u"Wird beim Erstellen vergeben"_qs);
        EXPECT_EQ(invoiceNumberTitle(s), u"Nr. wird beim Erstellen vergeben"_qs);
    }
    // A number of blanks counts as none, so the placeholder stays.
    s.invoice->publicInvoiceNumber = u"  "_qs;
    EXPECT_EQ(invoiceNumberLabel(s), u"Wird beim Erstellen vergeben"_qs);
    s.invoice->publicInvoiceNumber = u" R2503-17 "_qs;
    EXPECT_EQ(invoiceNumberLabel(s), u"R2503-17"_qs);
    EXPECT_EQ(invoiceNumberTitle(s), u"Nr. R2503-17"_qs);

    // Zero days is a setting of its own and must not fall back to the 14 days used when nothing is
    // set.
    s.office = office([](Office& o) { o.paymentReminderAfterDays = 0; });
    EXPECT_EQ(paymentTermLabel(s), u"sofort"_qs);
    s.office = office([](Office& o) { o.paymentReminderAfterDays = 30; });
    // Counted from the invoice's creation on 2 March and not from the fixed clock: 2 March plus 30
    // days is 1 April.
    EXPECT_EQ(paymentTermLabel(s), u"zahlbar bis 01.04.2025"_qs);

    s.prescription = PrescriptionWithDetails{};
    // In a zone ahead of UTC, local midnight of 14 February is still 13 February in UTC, so this
    // fails there if the label skips the conversion to local time.
    s.prescription->prescription.date = Timestamp::localMidnight(QDate(2025, 2, 14)).toUtc();
    EXPECT_EQ(prescriptionDateLabel(s), u"14.02.2025"_qs);
}

TEST(InvoiceEditorLabels, ServiceDatesAreTheChosenOnesWhenTheyFitTheAppointments) {
    InvoiceEditorState s;
    // Three appointments of which two count: the late cancellation on the 5th drops out, while the
    // planned one on the 7th stays in.
    for (const auto& [id, status, dayOfMonth] :
         {std::tuple{1, "completed", 3}, {2, "canceledLate", 5}, {3, "planned", 7}}) {
        AppointmentWithDetails a;
        a.appointment.id = id, a.appointment.status = QString::fromUtf8(status),
        a.appointment.start = at(2025, 3, dayOfMonth);
        s.billableAppointments.push_back(a);
    }
    EXPECT_EQ(appointmentDateLines(s), (QStringList{u"03.03.2025"_qs, u"07.03.2025"_qs}));
    // Each chosen date lies one day after its appointment, so the result shows plainly which list
    // was used.
    s.serviceDates =
        std::vector{Timestamp::localMidnight(QDate(2025, 3, 4)), Timestamp::localMidnight(QDate(2025, 3, 8))};
    EXPECT_EQ(appointmentDateLines(s), (QStringList{u"04.03.2025"_qs, u"08.03.2025"_qs}));
    s.serviceDates->pop_back();  // no longer as many as the appointments
    // One chosen date against two starts: the remaining choice of 4 March must not be used for the
    // first appointment either.
    EXPECT_EQ(appointmentDateLines(s), (QStringList{u"03.03.2025"_qs, u"07.03.2025"_qs}));
}

TEST(InvoiceEditorLabels, MoneyIsCentsInSixtyFourBitsWithOneFormat) {
    EXPECT_EQ(formatMoney(123456), u"1234,56 €"_qs);
    EXPECT_EQ(formatMoney(-50), u"-0,50 €"_qs);
    EXPECT_EQ(formatMoney(0), u"0,00 €"_qs);
    // 10 000 000 005 cents no longer fit 32 bits, and the digits stay without a thousands
    // separator.
    EXPECT_EQ(formatMoney(100'000'000'05), u"100000000,05 €"_qs);
    struct Parse {
        const char16_t* text;
        qint64 cents;
    };
    // Both point and comma can be the decimal sign. In "1.234,5 €" and "1,234.56" the later
    // separator is the decimal one. A lone comma before three digits groups thousands, so "12,345"
    // is 12345 euros, or 1234500 cents. Text without a number gives 0.
    for (const Parse& p : {Parse{u"1.234,5 €", 123450},
                           {u"12,345", 1234500},
                           {u"-3,5", -350},
                           {u"abc", 0},
                           {u" 25,00 € ", 2500},
                           {u"1,234.56", 123456}})
        EXPECT_EQ(parseEuroToCents(QString::fromUtf16(p.text)), p.cents) << QString::fromUtf16(p.text).toStdString();

    // 3 000 000 × 1 000 000,00 € is beyond 32 bits of cents by far.
    const std::vector<InvoiceLineDraft> big{
        {.description = u"x"_qs, .quantity = 3'000'000, .unitPriceCents = 100'000'000},
        {.description = u"y"_qs, .quantity = 1, .unitPriceCents = -1}};
    // 3 000 000 × 100 000 000 cents is 300 000 000 000 000, and the second line takes off one
    // cent. That last digit would expose rounding as well as overflow.
    EXPECT_EQ(subtotalCents(big), 299'999'999'999'999LL);
}

TEST(InvoiceEditorLabels, PaymentQrCarriesThePracticesOwnAccountOnly) {
    InvoiceEditorState s;
    s.items = {{.description = u"KG"_qs, .quantity = 2, .unitPriceCents = 2500},
               {.description = u"MT"_qs, .quantity = 1, .unitPriceCents = 3000}};
    // 2 × 2500 + 1 × 3000 = 8000 cents, which the code below carries as EUR80.00.
    EXPECT_EQ(subtotalCents(s.items), 8000);
    // Without the practice's IBAN there is no payment code, whatever the paper's sample lines say.
    EXPECT_EQ(paymentQrPayload(s), QString());
    // The paper shows the sample IBAN in the very state for which the payment code is empty.
    EXPECT_EQ(invoiceIbanLabel(s), u"DE12 3456 7890 1234 5678 90"_qs);

    s.office = office([](Office& o) { o.name = u"Praxis Nord"_qs, o.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs; });
    // A draft's code carries no reference until its number is given: the sheet's placeholder for the
    // number, or one made up from its id, would send a transfer no receipt can be matched by.
    const auto code = [](const QString& reference) {
        // The lines of an EPC code in their fixed order: the BIC at index 4, the name at 5, the
        // IBAN without blanks at 6, the amount at 7 and the free-text reference last. Empty lines
        // have to stay, because a reader finds the fields by position.
        return QStringList{u"BCD"_qs, u"002"_qs, u"1"_qs, u"SCT"_qs, QString(), u"Praxis Nord"_qs,
                           u"DE89370400440532013000"_qs, u"EUR80.00"_qs, QString(), QString(), reference};
    };
    EXPECT_EQ(invoiceNumberLabel(s), u"Wird beim Erstellen vergeben"_qs);
    // With no number passed in, the free text is the plain word "Rechnung" and not the placeholder
    // on the paper.
    EXPECT_EQ(paymentQrPayload(s).split(u'\n'), code(u"Rechnung"_qs)) << "not saved yet";
    s.invoice = Invoice{.id = 123, .createdAt = Timestamp::localFromParts(QDate(2025, 3, 4), QTime(9, 0)), .status = u"draft"_qs};
    EXPECT_EQ(paymentQrPayload(s).split(u'\n'), code(u"Rechnung"_qs)) << "a saved draft";
    // The blanks around the number must not get into the reference.
    s.invoice->publicInvoiceNumber = u" R2503-0042 "_qs;
    EXPECT_EQ(paymentQrPayload(s).split(u'\n'), code(u"R2503-0042"_qs)) << "numbered";
    s.invoice.reset();
    // This office has no name, so the code carries the sample name "Ihre Praxis" beside a real
    // account. The BIC must come out trimmed and in capitals.
    s.office =
        office([](Office& o) { o.invoiceIban = u"DE89370400440532013000"_qs, o.invoiceBic = u" cobadeffxxx"_qs; });
    // 999 999 999,99 € is the largest amount an EPC code allows; it also shows that the step from
    // cents to euros loses no cent at this size.
    s.items = {{.description = u"x"_qs, .quantity = 1, .unitPriceCents = 99'999'999'999}};
    const QStringList lines = paymentQrPayload(s).split(u'\n');
    EXPECT_EQ(lines[4], u"COBADEFFXXX"_qs);
    EXPECT_EQ(lines[5], u"Ihre Praxis"_qs);
    EXPECT_EQ(lines[7], u"EUR999999999.99"_qs);
    // The IBAN is still set here, so the empty result comes from the zero sum alone.
    s.items = {{.description = u"Gutschrift"_qs, .quantity = 1, .unitPriceCents = 0}};
    EXPECT_EQ(paymentQrPayload(s), QString());
}

}  // namespace
}  // namespace halvex::invoice_editor
