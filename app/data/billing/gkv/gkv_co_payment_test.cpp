/*
 * Pins the co-payment rules through tables of cases: the amount in cents, the age limit, the
 * choice of mark or warning, and the numbering of receipts. The table for marks builds a
 * prescription and a patient per row and passes a fixed time, so results do not depend on the day
 * of the run. The last two tests cover the stored values and labels of the statutory enumerations
 * and the JSON form of collection attempts, which the calculation itself does not go through.
 */
#include "data/billing/gkv/gkv_co_payment.h"
#include "core/clock.h"
#include "data/entities/enums/gkv_enums.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Timestamp local(int y, int m, int d, int hh = 0, int mm = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hh, mm));
}

TEST(GkvCoPaymentTest, TenPercentPlusTenEurosCappedAtTheTotal) {
    // Pairs of total and expected co-payment. 12345 and 12344 lie on either side of the rounding
    // step: 1234.5 goes up to 1235, 1234.4 down to 1234. At 1100 the rule gives 110 + 1000 = 1110,
    // so the cap still applies, while 1500 gives 1150 and stays below its total. A negative total
    // counts as 0.
    const std::vector<std::pair<qint64, qint64>> cases = {
        {20000, 3000}, {12345, 2235}, {12344, 2234}, {1500, 1150}, {1100, 1100},  {500, 500},
        {0, 0},        {-700, 0},     {15, 15},      {1005, 1005}, {11005, 2101}, {99999, 11000},
    };
    for (const auto& [total, expected] : cases) {
        EXPECT_EQ(GkvCoPayment::forPrescription(false, false, total), expected) << total;
        // Either flag alone brings the amount to 0, whatever the total.
        EXPECT_EQ(GkvCoPayment::forPrescription(true, false, total), 0) << total;
        EXPECT_EQ(GkvCoPayment::forPrescription(false, true, total), 0) << total;
    }
}

TEST(GkvCoPaymentTest, MinorsByTheLocalCalendar) {
    const auto born = local(2007, 3, 15);
    // One minute before the 18th birthday still counts as a minor, as only the calendar day is
    // compared.
    EXPECT_TRUE(GkvCoPayment::isMinorAt(born, local(2025, 3, 14, 23, 59)));
    EXPECT_FALSE(GkvCoPayment::isMinorAt(born, local(2025, 3, 15)));  // the 18th birthday
    // An earlier month with a later day number: the month has to be compared before the day.
    EXPECT_TRUE(GkvCoPayment::isMinorAt(born, local(2025, 2, 28)));
    EXPECT_FALSE(GkvCoPayment::isMinorAt(born, local(2025, 4, 1)));
    EXPECT_FALSE(GkvCoPayment::isMinorAt(std::nullopt, local(2025, 3, 14)));
    // A leap-day child is of age on 1 March of the 18th year.
    EXPECT_TRUE(GkvCoPayment::isMinorAt(local(2008, 2, 29), local(2026, 2, 28)));
    EXPECT_FALSE(GkvCoPayment::isMinorAt(local(2008, 2, 29), local(2026, 3, 1)));
}

// One row of the mark table. The defaults describe a liable prescription over 20000 cents with
// nothing collected and no reminder, so a row names just what differs; cents has no default and is
// set in each row.
struct MarkCase {
    const char* name;
    std::optional<QString> status = u"liable"_qs;
    bool patientExempt = false;
    std::optional<Timestamp> birthDate;
    std::optional<qint64> collected;
    std::optional<Timestamp> reminder;
    qint64 total = 20000;
    qint64 cents;
    std::optional<int> mark;
    qint64 retained = 0;
    std::optional<QString> warning;
};

TEST(GkvCoPaymentTest, MarkRetainedAmountAndOpenWarning) {
    // Noon, so that the rows with a reminder can hit the 14-day limit to the minute.
    const Timestamp now = local(2025, 6, 20, 12);
    const QString openA =
        u"Zuzahlung offen — erst kassieren oder die schriftliche Zahlungsaufforderung erstellen (Rezept-Detail, "
        u"Abschnitt \"Zuzahlung\")."_qs;
    // The reminder rows surround the limit: sent on 10 June it is due on 24 June, sent on 6 June
    // at 12:00 it is due exactly now and still open, sent on 5 June it is overdue and gives mark
    // 2. "Exempt" with a capital is not recognised, yet a status is present, so the row is treated
    // as liable. The last row has an overdue reminder too, but the absent status returns before
    // any mark is chosen.
    const std::vector<MarkCase> cases = {
        {.name = "exempt patient, liable prescription", .patientExempt = true, .cents = 0, .mark = 1},
        {.name = "exempt prescription", .status = u"exempt"_qs, .cents = 0, .mark = 1},
        {.name = "\"Exempt\" is no exempt status", .status = u"Exempt"_qs, .cents = 3000, .warning = openA},
        {.name = "minor at the prescription date", .birthDate = local(2007, 3, 15), .cents = 0, .mark = 1},
        {.name = "of age at the prescription date", .birthDate = local(2007, 3, 14), .cents = 3000, .warning = openA},
        {.name = "nothing due", .total = 0, .cents = 0, .mark = 0},
        {.name = "collected", .collected = 1, .cents = 3000, .mark = 3, .retained = 1},
        {.name = "collected, request made as well",
         .collected = 3000,
         .reminder = local(2025, 6, 19),
         .cents = 3000,
         .mark = 3,
         .retained = 3000},
        {.name = "no request", .cents = 3000, .warning = openA},
        {.name = "request 10 days ago",
         .reminder = local(2025, 6, 10, 12),
         .cents = 3000,
         .warning = u"Zahlungsfrist der Aufforderung läuft noch bis 24.06.2025 — danach ist die Abrechnung mit "
                    u"Kennzeichen 2 möglich."_qs},
        {.name = "request exactly 14 days ago",
         .reminder = local(2025, 6, 6, 12),
         .cents = 3000,
         .warning = u"Zahlungsfrist der Aufforderung läuft noch bis 20.06.2025 — danach ist die Abrechnung mit "
                    u"Kennzeichen 2 möglich."_qs},
        {.name = "request 15 days ago", .reminder = local(2025, 6, 5, 12), .cents = 3000, .mark = 2},
        {.name = "no status: amount only", .status = std::nullopt, .reminder = local(2025, 6, 5), .cents = 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prescription p;
        p.id = 57;
        // Age is taken at this date, not at now: someone born on 15 March 2007 is one day short of
        // 18 here, although already of age on 20 June.
        p.date = local(2025, 3, 14);
        p.coPaymentStatus = c.status;
        p.coPaymentCollectedCents = c.collected;
        p.coPaymentReminderSentAt = c.reminder;
        Patient patient;
        patient.coPaymentExempt = c.patientExempt;
        patient.birthDate = c.birthDate;
        const auto r = gkvCoPaymentFor(p, patient, c.total, now);
        EXPECT_EQ(r.coPaymentCents, c.cents);
        EXPECT_EQ(r.coPaymentMark, c.mark);
        EXPECT_EQ(r.retainedCoPaymentCents, c.retained);
        if (c.warning) {
            // Must abort on failure, because the lines below dereference the warning.
            ASSERT_TRUE(r.warning);
            EXPECT_EQ(r.warning->severity, GkvIssueSeverity::warning);
            EXPECT_EQ(r.warning->code, u"co_payment_open"_qs);
            EXPECT_EQ(r.warning->message, *c.warning);
        } else {
            // The streamed message is evaluated only when the expectation fails, that is when a
            // warning exists to read from.
            EXPECT_FALSE(r.warning) << r.warning->message.toStdString();
        }
    }
}

TEST(GkvCoPaymentTest, BirthDateFallsBackToThePrescriptionAndDateToNow) {
    Prescription p;
    p.coPaymentStatus = u"liable"_qs;
    p.birthDate = local(2010, 1, 1);
    // No patient, no prescription date: the prescription's birth date at now.
    EXPECT_EQ(gkvCoPaymentFor(p, std::nullopt, 10000, local(2025, 1, 1)).coPaymentMark, 1);
    // On the 18th birthday itself the full amount is due again: 1000 + 1000.
    EXPECT_EQ(gkvCoPaymentFor(p, std::nullopt, 10000, local(2028, 1, 1)).coPaymentCents, 2000);
    // The patient's birth date comes first.
    Patient adult;
    // The prescription still carries the birth date of a minor, so an amount of 2000 shows that
    // the patient's date was used.
    adult.birthDate = local(1980, 1, 1);
    EXPECT_EQ(gkvCoPaymentFor(p, adult, 10000, local(2025, 1, 1)).coPaymentCents, 2000);
    // Without any birth date nobody is a minor.
    p.birthDate.reset();
    // This patient is present but has no birth date, which is a different path from passing no
    // patient at all.
    EXPECT_EQ(gkvCoPaymentFor(p, Patient{}, 10000, local(2025, 1, 1)).coPaymentCents, 2000);
}

TEST(GkvCoPaymentTest, ReceiptNumbersContinueFromThePreviousTail) {
    // Previous number and expected successor for prescription 57. Only the digits at the very end
    // count: "Z57-1a" has none and starts again at 1, while "Z12-4" continues to 5 under the new
    // prefix. Leading zeros are lost, so 007 is followed by 8. The pattern takes ASCII digits
    // only, and the twenty-digit tail does not fit qint64; both restart at 1.
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {std::nullopt, u"Z57-1"_qs}, {u""_qs, u"Z57-1"_qs},
        {u"Z57-9"_qs, u"Z57-10"_qs}, {u" Z57-2 "_qs, u"Z57-3"_qs},
        {u"Z57-1a"_qs, u"Z57-1"_qs}, {u"Z12-4"_qs, u"Z57-5"_qs},
        {u"Z57-"_qs, u"Z57-1"_qs},   {u"X-007"_qs, u"Z57-8"_qs},
        {u"Z57-٣"_qs, u"Z57-1"_qs},  {u"Z57-99999999999999999999"_qs, u"Z57-1"_qs},
    };
    for (const auto& [previous, expected] : cases)
        EXPECT_EQ(nextCoPaymentReceiptNumber(57, previous), expected) << previous.value_or(u"(none)"_qs).toStdString();
}

TEST(GkvCoPaymentTest, StatutoryEnumerations) {
    // Interruption marks are read despite padding and lower case, whereas the co-payment status
    // and the category below must match exactly.
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(u" k "), GkvInterruptionMark::illness);
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(u"T"), GkvInterruptionMark::therapeutic);
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(u"x"), std::nullopt);
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(std::nullopt), std::nullopt);
    EXPECT_EQ(gkvCoPaymentStatusFromDbValue(u"Exempt"), std::nullopt);
    EXPECT_EQ(gkvCoPaymentStatusFromDbValue(u"liable"), GkvCoPaymentStatus::liable);
    EXPECT_EQ(gkvPrescriptionCategoryFromDbValue(u"follow_up"), GkvPrescriptionCategory::followUp);
    EXPECT_EQ(gkvPrescriptionCategoryFromDbValue(u" follow_up"), std::nullopt);

    EXPECT_EQ(label(GkvCoPaymentStatus::liable), u"Zuzahlungspflichtig"_qs);
    EXPECT_EQ(label(GkvCoPaymentStatus::exempt), u"Befreit"_qs);
    EXPECT_EQ(label(GkvPrescriptionCategory::initial), u"Erstverordnung"_qs);
    EXPECT_EQ(label(GkvPrescriptionCategory::followUp), u"Folgeverordnung"_qs);
    EXPECT_EQ(label(GkvPrescriptionCategory::outsideRegularCase), u"Außerhalb des Regelfalls"_qs);
    EXPECT_EQ(label(GkvPrescriptionCategory::blanko), u"Blankoverordnung"_qs);
    EXPECT_EQ(label(GkvInterruptionMark::therapeutic), u"T \u2014 therapeutisch indiziert"_qs);
    EXPECT_EQ(label(GkvInterruptionMark::illness), u"K \u2014 Krankheit"_qs);
    EXPECT_EQ(label(GkvInterruptionMark::vacation), u"F \u2014 Ferien/Urlaub"_qs);
    EXPECT_EQ(storedText(GkvPrescriptionCategory::outsideRegularCase), u"outside_regular_case"_qs);
}

TEST(GkvCoPaymentTest, CollectionAttempts) {
    const std::vector<GkvCoPaymentAttempt> attempts = {{QDate(2025, 3, 31), u"angerufen"_qs},
                                                       {QDate(2025, 4, 2), u""_qs}};
    const QString text = encodeCoPaymentAttempts(attempts);
    // Compared as exact text, so key order, the midnight time part and the empty note are all
    // fixed.
    EXPECT_EQ(
        text,
        uR"([{"date":"2025-03-31T00:00:00.000","note":"angerufen"},{"date":"2025-04-02T00:00:00.000","note":""}])"_qs);
    const auto back = parseCoPaymentAttempts(text);
    // Stops here on a wrong size, before the elements are indexed.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].date, QDate(2025, 3, 31));
    EXPECT_EQ(back[1].note, u""_qs);

    // Blank text and the broken "[" are not valid JSON, while the object and the string are valid
    // but no array; each yields an empty list rather than a failure.
    for (const char16_t* empty : {u"[]", u"  ", u"{}", u"[", u"\"x\""})
        EXPECT_TRUE(parseCoPaymentAttempts(QStringView(empty)).empty());
    EXPECT_TRUE(parseCoPaymentAttempts(std::nullopt).empty());
    // Elements without a parsable date, and non-objects, are dropped; a zoned value counts by its UTC day.
    const auto mixed = parseCoPaymentAttempts(
        uR"([{"date":"kaputt","note":"a"}, 5, {"date":"2025-05-01T23:30:00Z"}, {"note":"b"}, {"date":"2025-05-03T10:00:00.000","note":"c"}])");
    // Two of five elements remain; a missing note reads as an empty one and does not drop its
    // element.
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].date, QDate(2025, 5, 1));
    EXPECT_EQ(mixed[0].note, u""_qs);
    EXPECT_EQ(mixed[1].date, QDate(2025, 5, 3));
    EXPECT_EQ(mixed[1].note, u"c"_qs);
    EXPECT_FALSE(GkvCoPaymentAttempt::fromJson(Json::array()));
    EXPECT_EQ(GkvCoPaymentAttempt{QDate(2025, 1, 2)}.toJson().dump(),
              R"({"date":"2025-01-02T00:00:00.000","note":""})");
}

}  // namespace
}  // namespace halvex
