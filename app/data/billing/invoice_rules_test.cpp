/*
 * Checks the invoice rules by calling them with hand-built values and comparing whole results,
 * German texts and colours included. Most cases start from the invoice() helper and change only
 * the fields that matter, with local() supplying dates in local time. Rules with many input
 * combinations run through tables whose loops apply the same checks to each row. The pill test
 * also feeds each label it gets into the colour and tooltip lookups, so the three functions have
 * to change together when a label does.
 */
#include "data/billing/invoice_rules.h"
#include "core/clock.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Timestamp local(int y, int m, int d, int hh = 10, int mm = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hh, mm));
}

// Other expectations rest on these defaults: id 42 and creation on 10 March 2026 give the fallback
// number R2603-00042, and 12000 cents is the total that assigned money is measured against in the
// pill cases.
Invoice invoice(const QString& status, const QString& type = u"prescription"_qs, qint64 total = 12000) {
    Invoice i;
    i.id = 42;
    i.status = status;
    i.type = type;
    i.totalCents = total;
    i.createdAt = local(2026, 3, 10);
    return i;
}

TEST(InvoiceRulesTest, BilledAndCancelled) {
    // Padding and mixed case in status and type must not change the answer, hence " Issued ",
    // "PAID" and " Storno".
    EXPECT_TRUE(invoiceCountsAsBilled(invoice(u" Issued "_qs)));
    EXPECT_TRUE(invoiceCountsAsBilled(invoice(u"PAID"_qs)));
    EXPECT_FALSE(invoiceCountsAsBilled(invoice(u"draft"_qs)));
    EXPECT_FALSE(invoiceCountsAsBilled(invoice(u"cancelled"_qs)));
    EXPECT_FALSE(invoiceCountsAsBilled(invoice(u"issued"_qs, u" Storno"_qs)));
    // The deleted flag wins over a status that would count by itself.
    Invoice deleted = invoice(u"paid"_qs);
    deleted.deleted = true;
    EXPECT_FALSE(invoiceCountsAsBilled(deleted));
    // Cancellation depends on the status and not on the type, so a cancelled storno invoice is
    // still cancelled.
    EXPECT_TRUE(isInvoiceCancelled(invoice(u" CANCELLED"_qs, u"storno"_qs)));
    EXPECT_FALSE(isInvoiceCancelled(invoice(u"issued"_qs)));
}

TEST(InvoiceRulesTest, StatusPills) {
    const Timestamp now = local(2026, 4, 30, 12);
    // The calls below leave out the last argument, so the rule takes its time from the clock.
    // Pinning it to the value the dunning times are derived from keeps the 30-day boundary exact.
    ScopedFixedClock clock(now);
    struct Case {
        const char* name;
        Invoice invoice;
        std::optional<qint64> assigned;
        std::optional<Timestamp> dunning;
        bool reminder = false;
        bool blocked = false;
        // An empty label means that no pill is expected, and the colour is then not looked at.
        std::optional<QString> label;
        quint32 color = 0;
    };
    // 29 * 24 + 23 = 719 hours, one hour short of the 720 that make up 30 days. With 30 dunning
    // days this still reads as sent, while exactly 720 hours already reads as overdue, so the
    // limit itself belongs to overdue.
    const Timestamp almost30 = now.addMicros(-(29LL * 24 + 23) * 3600 * 1000000);
    const Timestamp exactly30 = now.addMicros(-30LL * 24 * 3600 * 1000000);
    // The rows fix the precedence as well as the labels. For an issued invoice a sent dunning
    // notice comes before a held one, that before a partial payment, and that before a reminder.
    // An assigned amount of 0 differs from none: 0 of 12000 gives "Teilzahlung", no value gives
    // "Offen". A paid invoice ignores dunning, reminder and hold, but 15000 against 12000 still
    // shows the overpayment.
    const std::vector<Case> cases = {
        {"cancelled storno",
         invoice(u"cancelled"_qs, u"storno"_qs),
         {},
         {},
         false,
         false,
         u"Storniert"_qs,
         kInvoiceTeal},
        {"storno",
         invoice(u"issued"_qs, u"storno"_qs, -12000),
         {},
         {},
         false,
         false,
         u"Stornorechnung"_qs,
         kInvoiceTeal},
        {"overpaid", invoice(u"issued"_qs), 15000, {}, false, false, u"Überzahlt"_qs, kInvoiceRed},
        {"overpaid and paid", invoice(u"paid"_qs), 15000, {}, false, false, u"Überzahlt"_qs, kInvoiceRed},
        {"paid exactly", invoice(u"paid"_qs), 12000, {}, false, false, std::nullopt},
        {"paid", invoice(u"paid"_qs), {}, exactly30, true, true, std::nullopt},
        {"dunning 29 d 23 h ago",
         invoice(u"issued"_qs),
         {},
         almost30,
         false,
         false,
         u"Mahnung gesendet"_qs,
         kInvoiceTeal},
        {"dunning 30 d ago", invoice(u"issued"_qs), {}, exactly30, false, false, u"Überfällig"_qs, kInvoiceRed},
        {"dunning outranks hold and partial payment", invoice(u"issued"_qs), 5000, almost30, true, true,
         u"Mahnung gesendet"_qs, kInvoiceTeal},
        {"held dunning with partial payment",
         invoice(u"issued"_qs),
         5000,
         {},
         true,
         true,
         u"Mahnung ausgesetzt"_qs,
         kInvoiceTeal},
        {"partial payment", invoice(u"issued"_qs), 5000, {}, true, false, u"Teilzahlung"_qs, kInvoiceTeal},
        {"nothing assigned yet", invoice(u"issued"_qs), 0, {}, false, false, u"Teilzahlung"_qs, kInvoiceTeal},
        {"reminder", invoice(u"issued"_qs), 12000, {}, true, false, u"Erinnerung gesendet"_qs, kInvoiceTeal},
        {"draft", invoice(u" Draft"_qs), {}, {}, false, false, u"Entwurf"_qs, kInvoiceTeal},
        {"issued", invoice(u"issued"_qs), {}, {}, false, false, u"Offen"_qs, kInvoiceGreen},
        {"unknown status", invoice(u"open"_qs), {}, {}, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pill = invoiceStatusPillFor(c.assigned, 30, c.dunning, c.invoice, c.reminder, c.blocked);
        if (!c.label) {
            // The streamed text is evaluated only when the expectation fails, which is when a pill
            // exists, so reading its label here never touches an empty optional.
            EXPECT_FALSE(pill) << pill->label.toStdString();
            continue;
        }
        // ASSERT leaves the test function on failure, which keeps the lines below from reading an
        // empty optional. The remaining rows are then not run.
        ASSERT_TRUE(pill);
        EXPECT_EQ(pill->label, *c.label);
        EXPECT_EQ(pill->color, c.color);
        // Every label the pill shows has the same colour by name, and a tooltip.
        EXPECT_EQ(invoiceStatusColor(pill->label), c.color);
        EXPECT_TRUE(invoiceStatusTooltip(pill->label));
    }
}

TEST(InvoiceRulesTest, LabelColoursAndTooltips) {
    // The lookup knows more labels than the pill rule produces: a paid invoice gets no pill, yet
    // "Bezahlt" has a colour.
    EXPECT_EQ(invoiceStatusColor(u"Bezahlt"_qs), kInvoiceGreen);
    EXPECT_EQ(invoiceStatusColor(u"Abgeschlossen"_qs), kInvoiceGreen);
    // A lower-case first letter is enough to miss. Unlike status and type, labels are not
    // normalised, and the trailing blank in "Storniert " below shows the same for tooltips.
    EXPECT_EQ(invoiceStatusColor(u"offen"_qs), std::nullopt);
    EXPECT_EQ(invoiceStatusTooltip(u"Offen"_qs),
              u"Die Rechnung wurde gestellt — es wird auf den Zahlungseingang gewartet."_qs);
    EXPECT_EQ(invoiceStatusTooltip(u"Exportiert"_qs), u"Die Rechnung wurde als DATEV-Buchungsstapel exportiert."_qs);
    EXPECT_EQ(invoiceStatusTooltip(u"Abgerechnet"_qs), u"Die Rechnung zu diesem Rezept wurde bezahlt."_qs);
    EXPECT_EQ(invoiceStatusTooltip(u"Warten auf Geldeingang"_qs), invoiceStatusTooltip(u"Offen"_qs));
    EXPECT_EQ(
        invoiceStatusTooltip(u"Überzahlt"_qs),
        u"Es ist mehr Geld eingegangen als in Rechnung gestellt — der Differenzbetrag muss zurücküberwiesen werden."_qs);
    EXPECT_EQ(
        invoiceStatusTooltip(u"Mahnung ausgesetzt"_qs),
        u"Eine automatische Mahnung ist fällig, wird aber ausgesetzt, weil der letzte Konto-Import fehlgeschlagen oder "
        u"veraltet ist. Nach einem erfolgreichen Import wird sie versendet."_qs);
    EXPECT_EQ(invoiceStatusTooltip(u"Storniert "_qs), std::nullopt);
}

TEST(InvoiceRulesTest, InvoiceNumbers) {
    EXPECT_EQ(buildPublicInvoiceNumber(local(2026, 3, 1), 17), u"R2603-17"_qs);
    // One minute before midnight on the last day of the year still belongs to December 2009 by
    // local time, and the year keeps its leading zero as "09".
    EXPECT_EQ(buildPublicInvoiceNumber(local(2009, 12, 31, 23, 59), 1), u"R0912-1"_qs);
    // Only the last two digits of the year are used, so 2100 becomes "00". The counter is neither
    // padded nor cut.
    EXPECT_EQ(buildPublicInvoiceNumber(local(2100, 1, 1), 123456), u"R0001-123456"_qs);

    struct Case {
        std::optional<qint64> id;
        std::optional<QString> number;
        QString expected;
    };
    // Without a usable number the id supplies the digits: 42 is padded to 0042, 123456 is cut to
    // 3456, and a negative id loses its sign, each with a 0 in front. A blank number counts as
    // missing, a real one is trimmed, and it is used even when there is no id.
    const std::vector<Case> cases = {
        {42, std::nullopt, u"R2603-00042"_qs},
        {123456, std::nullopt, u"R2603-03456"_qs},
        {-1734000000123, std::nullopt, u"R2603-00123"_qs},  // an optimistic placeholder
        {42, u"   "_qs, u"R2603-00042"_qs},
        {42, u" R2603-17 "_qs, u"R2603-17"_qs},
        {std::nullopt, std::nullopt, u"-"_qs},
        {std::nullopt, u"R2601-3"_qs, u"R2601-3"_qs},
    };
    for (const auto& c : cases) {
        Invoice i = invoice(u"draft"_qs);
        i.id = c.id;
        i.publicInvoiceNumber = c.number;
        EXPECT_EQ(formatInvoiceNumber(i), c.expected);
    }
}

TEST(InvoiceRulesTest, Metadata) {
    EXPECT_EQ(encodeInvoiceMetadata({12, 15}, 40), uR"({"appointment_ids":[12,15],"cancels_invoice_id":40})"_qs);
    // The duplicate 5 is dropped and the rest sorted, so the same appointments give the same text
    // in whatever order they were collected.
    EXPECT_EQ(encodeInvoiceMetadata({5, 3, 5}), uR"({"appointment_ids":[3,5]})"_qs);
    EXPECT_EQ(encodeInvoiceMetadata({}, std::nullopt, 9), uR"({"appointment_ids":[],"cancelled_by_invoice_id":9})"_qs);

    // Damage is judged at two levels. In the list, "7" and 3.9 read as 7 and 3, -2.5 is cut
    // towards zero to -2, and entries that are not numbers are skipped. If appointment_ids is a
    // string instead of a list, the whole metadata is empty, even the valid link 5; a null there
    // keeps the links. A link that is not numeric or too large for qint64, such as 1e300, is left
    // out alone.
    const std::vector<std::pair<std::optional<QString>, InvoiceMetadata>> cases = {
        {std::nullopt, {}},
        {u"  "_qs, {}},
        {u"kein JSON"_qs, {}},
        {u"[1,2]"_qs, {}},
        {uR"({"appointment_ids":["7", 3.9, null, "x", -2.5, true, {"a":1}]})"_qs, {{7, 3, -2}}},
        {uR"({"appointment_ids":"7","cancels_invoice_id":5})"_qs, {}},
        {uR"({"appointment_ids":null,"cancels_invoice_id":"5","cancelled_by_invoice_id":6.7})"_qs, {{}, 5, 6}},
        {uR"({"cancels_invoice_id":"x","cancelled_by_invoice_id":1e300})"_qs, {}},
        {encodeInvoiceMetadata({1, 2}, 3, 4), {{1, 2}, 3, 4}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(decodeInvoiceMetadata(text), expected) << text.value_or(u"(none)"_qs).toStdString();
}

TEST(InvoiceRulesTest, ListTexts) {
    EXPECT_EQ(formatInvoiceTotal(invoice(u"issued"_qs, u"prescription"_qs, 123456)), u"1234,56 €"_qs);

    PrescriptionWithDetails details;
    details.prescription.numberOfAppointments = 6;
    const auto appointment = [](Timestamp start, const char16_t* status) {
        Appointment a;
        a.start = start;
        a.status = QString::fromUtf16(status);
        return a;
    };
    // Three of the five count: completed, didNotShowUp and planned. The two latest starts, 20 and
    // 30 March, are cancelled, so the latest date is the missed appointment on 9 March.
    details.appointments = {appointment(local(2026, 3, 2), u"completed"),
                            appointment(local(2026, 3, 20), u"canceledLate"),
                            appointment(local(2026, 3, 9), u"didNotShowUp"), appointment(local(2026, 3, 5), u"planned"),
                            appointment(local(2026, 3, 30), u"canceledByPatient")};
    EXPECT_EQ(invoiceLatestAppointmentDate(&details), local(2026, 3, 9));
    EXPECT_EQ(invoiceAppointmentsText(&details), u"3 von 6"_qs);
    details.prescription.numberOfAppointments.reset();
    EXPECT_EQ(invoiceAppointmentsText(&details), u"3"_qs);
    EXPECT_EQ(invoiceLatestAppointmentDate(nullptr), std::nullopt);
    EXPECT_EQ(invoiceAppointmentsText(nullptr), u"-"_qs);
    // With nothing but cancelled appointments there is no date, the same result as for missing
    // details.
    details.appointments = {appointment(local(2026, 3, 20), u"canceledByOffice")};
    EXPECT_EQ(invoiceLatestAppointmentDate(&details), std::nullopt);

    Invoice i = invoice(u"issued"_qs);
    i.patientId = 77;
    PatientWithDetails p;
    p.patient.firstName = u" Anna "_qs;
    p.patient.lastName = u"Berg"_qs;
    EXPECT_EQ(invoicePatientName(i, &p), u"Anna Berg"_qs);
    // An empty part takes its separating blank with it, giving "Berg" and not " Berg". Once both
    // parts are blank the patient id stands in, just as without a record.
    p.patient.firstName = u""_qs;
    EXPECT_EQ(invoicePatientName(i, &p), u"Berg"_qs);
    p.patient.lastName = u"  "_qs;
    EXPECT_EQ(invoicePatientName(i, &p), u"Patient 77"_qs);
    EXPECT_EQ(invoicePatientName(i, nullptr), u"Patient 77"_qs);
}

TEST(InvoiceRulesTest, TotalMismatchAndPaymentTerm) {
    EXPECT_EQ(invoiceTotalMismatchReason(5000, 0, 0), u"Die Rechnung hat keine Positionen."_qs);
    // Total and sum are both 0 here and so agree, yet a reason is still given: lines that add up
    // to nothing are reported before the comparison counts.
    EXPECT_EQ(invoiceTotalMismatchReason(0, 2, 0),
              u"Alle Positionen stehen auf 0,00 €. Bitte die Preise der Behandlungen ergänzen."_qs);
    EXPECT_EQ(invoiceTotalMismatchReason(5000, 2, 5000), std::nullopt);
    EXPECT_EQ(invoiceTotalMismatchReason(5000, 2, 4950),
              u"Der Rechnungsbetrag (50,00 €) passt nicht zur Summe der Positionen (49,50 €)."_qs);

    // By calendar days, 14 days from 20 March are 11 to the end of the month plus 3, so 3 April;
    // 30 days end on 19 April.
    const Timestamp date = local(2026, 3, 20, 0, 30);
    EXPECT_EQ(formatInvoicePaymentTerm(date, std::nullopt), u"zahlbar bis 03.04.2026"_qs);  // across summer time
    EXPECT_EQ(formatInvoicePaymentTerm(date, 30), u"zahlbar bis 19.04.2026"_qs);
    EXPECT_EQ(formatInvoicePaymentTerm(date, 0), u"sofort"_qs);
    EXPECT_EQ(formatInvoicePaymentTerm(date, -3), u"sofort"_qs);
}

TEST(InvoiceRulesTest, RecipientAndAccidentInsuranceLines) {
    const InvoiceRecipient patient{u"Anna Berg"_qs, u"Sehr geehrte Frau Berg,"_qs, u"Hauptstr. 1"_qs,
                                   u"10115 Berlin"_qs};
    EXPECT_EQ(invoiceRecipientFor(nullptr, patient), patient);
    AccidentInsurer bg;
    bg.name = u" BG Bau "_qs;
    bg.ik = u" 120391035 "_qs;
    bg.street = u"Hildegardstr."_qs;
    bg.houseNumber = u"29/30"_qs;
    bg.zip = u"10715"_qs;
    bg.city = u"Berlin"_qs;
    // The insurer's block replaces the patient's completely. The salutation becomes empty instead
    // of keeping the patient's, and the name is trimmed.
    EXPECT_EQ(invoiceRecipientFor(&bg, patient),
              (InvoiceRecipient{u"BG Bau"_qs, u""_qs, u"Hildegardstr. 29/30"_qs, u"10715 Berlin"_qs}));

    EXPECT_TRUE(accidentInsuranceLines(nullptr, u"Anna"_qs, u"01.01.1990"_qs, u""_qs, u""_qs).isEmpty());
    // The order of the lines is part of the expectation, and padded names, case numbers and IKs
    // come out trimmed.
    EXPECT_EQ(accidentInsuranceLines(&bg, u" Anna Berg "_qs, u"01.02.1990"_qs, u"03.03.2026"_qs, u" AZ-7 "_qs),
              (QStringList{u"Versicherte(r): Anna Berg, geb. 01.02.1990"_qs, u"Unfalltag: 03.03.2026"_qs,
                           u"Aktenzeichen: AZ-7"_qs, u"IK des Kostenträgers: 120391035"_qs}));
    bg.ik.reset();
    // Blank values drop their whole line, as does a missing IK. The line for the insured person
    // stays even with an empty name, and it loses its ", geb." part only when the birth date is
    // empty.
    EXPECT_EQ(accidentInsuranceLines(&bg, u""_qs, u"01.02.1990"_qs, u" "_qs, u""_qs),
              QStringList{u"Versicherte(r): , geb. 01.02.1990"_qs});
    EXPECT_EQ(accidentInsuranceLines(&bg, u"Anna"_qs, u""_qs, u""_qs, u""_qs), QStringList{u"Versicherte(r): Anna"_qs});
}

}  // namespace
}  // namespace halvex
