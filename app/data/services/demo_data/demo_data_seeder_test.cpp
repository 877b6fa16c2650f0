/*
 * Checks the pure helpers the demo seeder derives its records from: birth date, payment date,
 * finished therapies, map location and therapist pictures. The first four depend on a patient
 * index or on times passed in, so the expected values are literals worked out by hand. No seeding
 * run, database or backend is involved. Inside the case loops, SCOPED_TRACE names the case in a
 * failure message.
 */
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/demo_data/demo_data_seeder.h"

#include <QImage>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Position 13 gives 91 mod 60 = 31, so 2026 − 31 − 19 = 1976, month 2, day 12 + 1 = 13. The ages
// run from 19 to 78, and the day never exceeds 25, so each date exists even in February.
TEST(DemoDataSeeder, BirthDatesSpreadOverAgesMonthsAndDays) {
    struct Case {
        int position;
        QDate expected;
    };
    // year − ((7 × i) mod 60) − 19, month (i mod 12) + 1, day ((3 × i) mod 27) + 1
    const std::vector<Case> cases = {
        {0, {2007, 1, 1}}, {1, {2000, 2, 4}}, {9, {2004, 10, 1}}, {13, {1976, 2, 13}}, {49, {1964, 2, 13}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const Timestamp t = DemoDataSeeder::demoBirthDate(c.position, 2026);
        EXPECT_EQ(t, Timestamp::localMidnight(c.expected));
    }
}

TEST(DemoDataSeeder, PaymentDateIsSixDaysLaterButNeverInTheFuture) {
    const QDate today(2026, 3, 13);
    const Timestamp now = Timestamp::localFromParts(today, QTime(12, 30));
    auto at = [](QDate d, int h) { return Timestamp::localFromParts(d, QTime(h, 0)); };
    struct Case {
        const char* name;
        Timestamp created, expected;
        Timestamp now;
    };
    // Six days after a creation three days ago lies in the future, so yesterday at ten is taken;
    // for an invoice made yesterday at 11 that would precede the invoice, so its own time stands.
    const std::vector<Case> cases = {
        {"today: the invoice's own time", at(today, 10), at(today, 10), now},
        {"twelve days ago: six days later", at(today.addDays(-12), 10), at(today.addDays(-6), 10), now},
        {"six days ago to the hour", at(today.addDays(-6), 12), at(today, 12), now},
        {"three days ago: yesterday at ten", at(today.addDays(-3), 10), at(today.addDays(-1), 10), now},
        {"yesterday after ten: its own time", at(today.addDays(-1), 11), at(today.addDays(-1), 11), now},
        // Calendar days across the change to summer time (29 March 2026).
        {"across the clock change", at(QDate(2026, 3, 26), 10), at(QDate(2026, 4, 1), 10), at(QDate(2026, 4, 20), 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DemoDataSeeder::paymentDate(c.created, c.now), c.expected);
    }
}

TEST(DemoDataSeeder, FinishedTherapies) {
    std::vector<int> finished;
    for (int i = 0; i < DemoDataSeeder::kPatientCount; ++i)
        if (DemoDataSeeder::isCompletedIndex(i)) finished.push_back(i);
    // The gaps at 33 and 36 are part of the expectation, and kPatientCount must be at least 39 for
    // index 38 to be reached.
    EXPECT_EQ(finished, (std::vector<int>{31, 32, 34, 35, 37, 38}));
}

TEST(DemoDataSeeder, PatientsOfAPostcodeLiveInThreePlacesAroundIt) {
    const GeoPosition freiburg{47.9959, 7.8522};
    struct Case {
        int position;
        QString expected;
    };
    // Ten postal codes: positions 0–9 at the code's position, 10–19 north-east, 20–29 south-west, then again.
    const std::vector<Case> cases = {{0, u"47.995900,7.852200"_qs},  {9, u"47.995900,7.852200"_qs},
                                     {10, u"47.999100,7.856900"_qs}, {25, u"47.993100,7.848100"_qs},
                                     {30, u"47.995900,7.852200"_qs}, {41, u"47.999100,7.856900"_qs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        Patient p;
        p.location = DemoDataSeeder::demoLocation(c.position, freiburg);
        EXPECT_EQ(p.location, c.expected);
        // The text must also survive the patient's own parser, so a change of its format has to
        // fit both sides.
        ASSERT_TRUE(p.parseLocation());
    }
}

TEST(DemoDataSeeder, TherapistPicturesAreBundledAssets) {
    for (const auto& t : demo::kTherapists) {
        SCOPED_TRACE(t.picture.toString().toStdString());
        ASSERT_TRUE(t.picture.startsWith(u"asset://"));
        const QImage picture(u":/"_qs + t.picture.mid(8).toString());
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(256, 256));
    }
}

}  // namespace
}  // namespace halvex
