/*
 * Exercises the fee rules on hand-built invoice lines, treatments and offices, with no database
 * involved. Two small builders fill in the fields that matter, and the missed-appointment rules
 * run as a table in which each row sets up a fresh office. Separate checks cover the missing
 * office, the choice of price by insurance type and the date in the line text.
 */
#include "data/billing/money/invoice_fees.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// An invoice line with the fields the dunning functions read; live unless the caller says
// otherwise.
InvoiceItem line(const QString& description, qint64 cents, bool deleted = false) {
    InvoiceItem i;
    i.description = description;
    i.totalCents = cents;
    i.deleted = deleted;
    return i;
}

TEST(InvoiceFeesTest, DunningFeeLines) {
    EXPECT_TRUE(isDunningFeeDescription(u"  MAHNGEBÜHR "_qs));
    EXPECT_TRUE(isDunningFeeDescription(u"Mahngebühr"_qs));
    EXPECT_FALSE(isDunningFeeDescription(u"Mahngebühr 2"_qs));
    EXPECT_FALSE(isDunningFeeDescription(u"Mahngebuehr"_qs));

    // Two fee lines in different spelling add up, 500 + 300 = 800, while the 2500 of the other
    // line stays out.
    const std::vector<InvoiceItem> items = {line(u"KG"_qs, 2500), line(u" MAHNGEBÜHR "_qs, 500),
                                            line(u"mahngebühr"_qs, 300)};
    EXPECT_EQ(bookedDunningFeeCents(items), 800);
    EXPECT_TRUE(hasBookedDunningFee(items));
    EXPECT_EQ(bookedDunningFeeCents({line(u"KG"_qs, 2500)}), 0);
    EXPECT_FALSE(hasBookedDunningFee({line(u"KG"_qs, 2500)}));
    // A deleted fee line is not booked: neither summed nor counted as present.
    const std::vector<InvoiceItem> removed = {line(u"KG"_qs, 2500), line(u"Mahngebühr"_qs, 500, true)};
    EXPECT_EQ(bookedDunningFeeCents(removed), 0);
    EXPECT_FALSE(hasBookedDunningFee(removed));
}

// Prices left out stay unset rather than 0, so a test states which price lists a treatment has.
Treatment treatment(qint64 price, std::optional<qint64> bg = std::nullopt, std::optional<qint64> self = std::nullopt) {
    Treatment t;
    t.priceCents = price;
    t.bgPriceCents = bg;
    t.selfPayPriceCents = self;
    return t;
}

TEST(InvoiceFeesTest, NoShowFeeByPracticeMode) {
    AppointmentWithDetails a;
    a.patient.insuranceType = u"private"_qs;
    a.treatments = {treatment(2000), treatment(999)};  // 2999 cents
    // Has a treatment but no revenue, so the percentage path ends before a fee is computed.
    AppointmentWithDetails unpriced;
    unpriced.treatments = {treatment(0)};

    struct Case {
        const char* name;
        std::optional<QString> mode;
        std::optional<qint64> cents, percent;
        const AppointmentWithDetails* appointment;
        std::optional<qint64> fee;
    };
    // Most rows set both an amount and a percentage, so a fee taken from the wrong setting would
    // show. 33 % of 2999 is 989.67, which rounds to 990.
    const std::vector<Case> cases = {
        {"fixed", u"fixed"_qs, 3500, 50, &a, 3500},
        {"fixed 0", u"fixed"_qs, 0, 50, &a, std::nullopt},
        {"fixed unset", u"fixed"_qs, std::nullopt, 50, &a, std::nullopt},
        {"fixed is case-sensitive", u"Fixed"_qs, 3500, 50, &a, std::nullopt},
        {"50 % of 2999 rounds half away from zero", u"percent"_qs, 3500, 50, &a, 1500},
        {"33 % of 2999", u"percent"_qs, std::nullopt, 33, &a, 990},
        {"percent without price", u"percent"_qs, 3500, 50, &unpriced, std::nullopt},
        {"percent 0", u"percent"_qs, 3500, 0, &a, std::nullopt},
        {"no mode", std::nullopt, 3500, 50, &a, std::nullopt},
        {"other mode", u"none"_qs, 3500, 50, &a, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Office office;
        office.noShowFeeMode = c.mode;
        office.noShowFeeCents = c.cents;
        office.noShowFeePercent = c.percent;
        EXPECT_EQ(noShowFeeCentsForAppointment(*c.appointment, std::nullopt, &office), c.fee);
    }
    // Without an office there are no fee settings to read, so the null check has to come before
    // the first access.
    EXPECT_EQ(noShowFeeCentsForAppointment(a, std::nullopt, nullptr), std::nullopt);

    // The given insurance type picks the price list.
    AppointmentWithDetails bg;
    // Three distinct prices make the chosen one visible at 10 %: 3000 gives 300, 1000 gives 100,
    // and with no type given 2000 gives 200.
    bg.treatments = {treatment(2000, 3000, 1000)};
    Office percent;
    percent.noShowFeeMode = u"percent"_qs;
    percent.noShowFeePercent = 10;
    EXPECT_EQ(noShowFeeCentsForAppointment(bg, u"professionalAssociation"_qs, &percent), 300);
    EXPECT_EQ(noShowFeeCentsForAppointment(bg, u"selfPayer"_qs, &percent), 100);
    EXPECT_EQ(noShowFeeCentsForAppointment(bg, std::nullopt, &percent), 200);
}

TEST(InvoiceFeesTest, NoShowLineText) {
    // Half past eleven at night is already the next day in UTC for zones behind it, so a text
    // built from the UTC date would fail there. Day 5 and month 3 also show the zero padding.
    EXPECT_EQ(noShowInvoiceItemDescription(Timestamp::localFromParts(QDate(2025, 3, 5), QTime(23, 30))),
              u"Ausfallhonorar für den Termin am 05.03.2025"_qs);
}

}  // namespace
}  // namespace halvex
