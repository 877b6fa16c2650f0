/*
 * Pins down how Timestamp reads ISO texts, writes them back and rounds to milliseconds. Texts with
 * a zone are checked through their UTC form, so those results hold on a machine in any time zone,
 * while zoneless texts are checked by their local date and time parts. The last test joins both
 * directions by writing an instant and reading it again. Instants before 1970 appear throughout,
 * because negative microsecond counts are where rounding can go wrong.
 */
#include "core/timestamp.h"

#include <gtest/gtest.h>

using halvex::Timestamp;

namespace {

// One text and what parseIso must make of it. With a null isoUtc only success or failure is
// checked and `utc` is not compared, as for "2024-03-01T10", which must be readable but has no
// expected instant here.
struct ParseCase {
    const char* text;
    bool ok;
    bool utc;
    const char* isoUtc;  // expected instant written in UTC; for local texts, checked via local parts
};

TEST(TimestampTest, ParsesUtcAndOffsetTexts) {
    const ParseCase cases[] = {
        {"2024-03-01T10:15:30Z", true, true, "2024-03-01T10:15:30.000Z"},
        {"2024-03-01T10:15:30.123456Z", true, true, "2024-03-01T10:15:30.123456Z"},
        {"2024-03-01T10:15:30.1234567Z", true, true, "2024-03-01T10:15:30.123456Z"},
        {"2024-03-01 10:15:30+01:00", true, true, "2024-03-01T09:15:30.000Z"},
        {"2024-03-01T10:15:30+0130", true, true, "2024-03-01T08:45:30.000Z"},
        {"2024-03-01T10:15:30-02", true, true, "2024-03-01T12:15:30.000Z"},
        {"20240301T101530Z", true, true, "2024-03-01T10:15:30.000Z"},
        {"2024-03-01T10:15:30.5+00:00", true, true, "2024-03-01T10:15:30.500Z"},
        {"1969-12-31T23:59:59.999999Z", true, true, "1969-12-31T23:59:59.999999Z"},
        {"2024-13-01T00:00:00Z", true, true, "2025-01-01T00:00:00.000Z"},
        {"", false, false, nullptr},
        {"not a date", false, false, nullptr},
        {"2024-3-1", false, false, nullptr},
        {"2024-03-01T10", true, false, nullptr},
        // Six-digit years read up to about 200,000 years from 1970; beyond, the text is unreadable.
        {"+199999-12-31T00:00:00Z", true, true, "+199999-12-31T00:00:00.000Z"},
        {"-190000-01-01T00:00:00Z", true, true, "-190000-01-01T00:00:00.000Z"},
        {"-199999-01-01T00:00:00Z", false, false, nullptr},
        {"393960-02-29T00:00:00Z", false, false, nullptr},
        {"393960-02-29", false, false, nullptr},
        {"-999999-01-01T00:00:00Z", false, false, nullptr},
    };
    for (const auto& c : cases) {
        const auto t = Timestamp::parseIso(QString::fromLatin1(c.text));
        EXPECT_EQ(t.has_value(), c.ok) << c.text;
        // Runs after the has_value check, so a wrong result is still reported before the row is
        // left; it also keeps the lines below from reading an empty optional.
        if (!t || !c.isoUtc) continue;
        EXPECT_EQ(t->isUtc(), c.utc) << c.text;
        EXPECT_EQ(t->toIsoUtc(), QString::fromLatin1(c.isoUtc)) << c.text;
    }
}

TEST(TimestampTest, ZonelessTextsAreLocalWallClock) {
    // The fraction .000250 is 0 ms and 250 µs, so the QTime below is exactly 08:30 and the 250
    // shows up only in microsecondOfMillisecond.
    const auto t = Timestamp::parseIso(u"2024-07-01T08:30:00.000250");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isUtc());
    EXPECT_EQ(t->toQDateTime().date(), QDate(2024, 7, 1));
    EXPECT_EQ(t->toQDateTime().time(), QTime(8, 30));
    EXPECT_EQ(t->microsecondOfMillisecond(), 250);
    EXPECT_EQ(t->toIsoString(), u"2024-07-01T08:30:00.000250"_qs);
    const auto d = Timestamp::parseIso(u"2024-10-27");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toQDateTime().time(), QTime(0, 0));
    EXPECT_EQ(d->date(), QDate(2024, 10, 27));
}

TEST(TimestampTest, WritesUtcWithMicrosecondsOnlyWhenPresent) {
    EXPECT_EQ(Timestamp::fromMicros(0, true).toIsoString(), u"1970-01-01T00:00:00.000Z"_qs);
    EXPECT_EQ(Timestamp::fromMicros(1, true).toIsoString(), u"1970-01-01T00:00:00.000001Z"_qs);
    EXPECT_EQ(Timestamp::fromMicros(-1, true).toIsoString(), u"1969-12-31T23:59:59.999999Z"_qs);
    // Marked local on purpose: toIsoUtc changes the mark but not the instant, so the expected text
    // does not depend on the machine's zone.
    EXPECT_EQ(Timestamp::fromMillis(1700000000123, false).toIsoUtc(), u"2023-11-14T22:13:20.123Z"_qs);
    EXPECT_EQ(Timestamp::utcFromParts(QDate(12345, 1, 2)).toIsoString(), u"+012345-01-02T00:00:00.000Z"_qs);
}

TEST(TimestampTest, MillisecondsFloorTowardMinusInfinity) {
    // Plain integer division would cut -1 / 1000 to 0. The floor gives -1, and -1001 gives -2,
    // while -1000 divides evenly and stays -1.
    EXPECT_EQ(Timestamp::fromMicros(-1, true).millisFloor(), -1);
    EXPECT_EQ(Timestamp::fromMicros(1999, true).millisFloor(), 1);
    EXPECT_EQ(Timestamp::fromMicros(-1000, true).millisFloor(), -1);
    EXPECT_EQ(Timestamp::fromMicros(-1001, true).millisFloor(), -2);
}

TEST(TimestampTest, RoundTripsThroughText) {
    // The last value lies one microsecond before 1969-12-31T00:00:00Z, so its text falls on the
    // day before, 1969-12-30T23:59:59.999999Z.
    for (qint64 us : {0LL, 1LL, -1LL, 1718000000123456LL, -86400000001LL}) {
        const auto utc = Timestamp::fromMicros(us, true);
        EXPECT_EQ(Timestamp::parseIso(utc.toIsoString())->micros(), us);
        // The local text carries no zone designator, so parseIso has to read it as local time
        // again to reach the same instant.
        const auto local = Timestamp::fromMicros(us, false);
        EXPECT_EQ(Timestamp::parseIso(local.toIsoString())->micros(), us) << local.toIsoString().toStdString();
    }
}

}  // namespace
