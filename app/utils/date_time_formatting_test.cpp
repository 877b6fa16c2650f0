/*
 * Checks the date texts and calendar helpers, and also the possessive names and toast reading
 * times. Most tests run a table of inputs and expected results through one loop and print the
 * failing entry. Expected names are the full German texts, so they also depend on the locale data
 * of the Qt build. Helpers that read the current moment are tested under a fixed clock, the others
 * with dates passed in directly.
 */
#include "utils/date_time_formatting.h"

#include "core/clock.h"
#include "utils/possessive_name.h"
#include "utils/toast_reading_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// Gives no time zone, so QDateTime takes the machine's local time and the tests compare wall-clock
// readings.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

TEST(DateTimeFormatting, FixedPatterns) {
    // Day, month, hour and minute all have one digit, so a pattern that loses or adds a leading
    // zero fails.
    const QDateTime t = local(2025, 3, 5, 8, 5);
    struct Case {
        QString (*f)(const QDateTime&);
        QDateTime at;
        QString expected;
    };
    const std::vector<Case> cases = {
        {DateTimeFormatting::formattedDate, t, u"05.03.2025"_qs},
        {DateTimeFormatting::formattedTime, t, u"08:05"_qs},
        {DateTimeFormatting::formattedDateTime, t, u"05.03.2025 08:05"_qs},
        {DateTimeFormatting::formattedShortDate, t, u"05.03."_qs},
        {DateTimeFormatting::formattedTimeShort, t, u"08"_qs},
        {DateTimeFormatting::formattedTimeCompact, t, u"8:05"_qs},
        {DateTimeFormatting::formattedTimeCompact, local(2025, 3, 5, 8, 0), u"8"_qs},
        {DateTimeFormatting::formattedTimeCompact, local(2025, 3, 5, 14, 30), u"14:30"_qs},
        {DateTimeFormatting::formattedDayOfMonth, t, u"5"_qs},
        {DateTimeFormatting::formattedFullWeekday, t, u"Mittwoch"_qs},
        {DateTimeFormatting::formattedShortWeekday, t, u"MI."_qs},
        {DateTimeFormatting::formattedDateLong, t, u"5. März 2025"_qs},
        {DateTimeFormatting::formattedMonthAndYear, t, u"März 2025"_qs},
        {DateTimeFormatting::formattedMonthShort, t, u"März"_qs},
        {DateTimeFormatting::formattedWeekdayWithDateTime, t, u"Mi., 05.03. 08:05"_qs},
        {DateTimeFormatting::formattedShortWeekdayWithDateTime, local(2025, 12, 28, 23, 59), u"So., 28.12. 23:59"_qs},
        {DateTimeFormatting::formattedDateLong, local(2024, 12, 31, 23, 59), u"31. Dezember 2024"_qs},
        // A zone-less date-time on the day the clocks go forward keeps its wall-clock reading.
        {DateTimeFormatting::formattedDateTime, local(2025, 3, 30, 1, 30), u"30.03.2025 01:30"_qs},
    };
    // The formatters are static members with one signature, which lets a plain function pointer
    // stand in the table.
    for (const auto& c : cases) EXPECT_EQ(c.f(c.at), c.expected) << c.expected.toStdString();
}

TEST(DateTimeFormatting, GermanWeekdayAndMonthNames) {
    const QStringList longNames = {u"Montag"_qs,  u"Dienstag"_qs, u"Mittwoch"_qs, u"Donnerstag"_qs,
                                   u"Freitag"_qs, u"Samstag"_qs,  u"Sonntag"_qs};
    // The dots are part of the locale's abbreviations, not added by the code.
    const QStringList shortNames = {u"MO."_qs, u"DI."_qs, u"MI."_qs, u"DO."_qs, u"FR."_qs, u"SA."_qs, u"SO."_qs};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(formattedWeekDayLong(i), longNames[i]);
        EXPECT_EQ(weekdayShortName(germanLocale(), i), shortNames[i]);
        // 6 January 2025 is a Monday.
        EXPECT_EQ(DateTimeFormatting::formattedShortWeekday(local(2025, 1, 6 + i, 12)), shortNames[i]);
    }
    const QStringList months = {u"Januar"_qs,    u"Februar"_qs, u"März"_qs,     u"April"_qs,
                                u"Mai"_qs,       u"Juni"_qs,    u"Juli"_qs,     u"August"_qs,
                                u"September"_qs, u"Oktober"_qs, u"November"_qs, u"Dezember"_qs};
    // German shortens unevenly: März, Mai, Juni and Juli stay whole and have no dot, and September
    // keeps four letters.
    const QStringList shortMonths = {u"Jan."_qs, u"Feb."_qs, u"März"_qs,  u"Apr."_qs, u"Mai"_qs,  u"Juni"_qs,
                                     u"Juli"_qs, u"Aug."_qs, u"Sept."_qs, u"Okt."_qs, u"Nov."_qs, u"Dez."_qs};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(DateTimeFormatting::formattedMonthAndYear(local(2025, m, 1)), months[m - 1] + u" 2025"_qs);
        EXPECT_EQ(DateTimeFormatting::formattedMonthShort(local(2025, m, 15)), shortMonths[m - 1]);
    }
    // Index 0 stays Monday even in a locale whose week starts on Sunday, and the English
    // abbreviation has no dot.
    EXPECT_EQ(weekdayShortName(QLocale(QLocale::English, QLocale::UnitedStates), 0), u"MON"_qs);
    EXPECT_EQ(TimeOfDayFormatting::formattedTime(7, 5), u"07:05"_qs);
    EXPECT_EQ(TimeOfDayFormatting::formattedTime(QTime(23, 0)), u"23:00"_qs);
}

// Runs each length through both overloads, which must agree. In the last check the clock shows
// three hours from 1:00 to 4:00, but Berlin skips 2:00 to 3:00 that night, so two hours have
// elapsed.
TEST(DateTimeFormatting, Durations) {
    struct Case {
        qint64 minutes;
        QString expected;
    };
    const std::vector<Case> cases = {
        {0, u"0 Min."_qs},          {45, u"45 Min."_qs}, {59, u"59 Min."_qs},         {60, u"1 Std."_qs},
        {90, u"1 Std. 30 Min."_qs}, {120, u"2 Std."_qs}, {605, u"10 Std. 5 Min."_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDuration(c.minutes), c.expected);
        const QDateTime start = local(2025, 3, 5, 8, 0);
        // 59 extra seconds are the most that may not change the text: 59 minutes and 59 seconds
        // still give "59 Min.", not "1 Std.".
        EXPECT_EQ(formatDuration(start, start.addSecs(c.minutes * 60 + 59)), c.expected);  // seconds cut
    }
    // Over the night the clocks go forward the real elapsed time counts.
    EXPECT_EQ(formatDuration(QDateTime(QDate(2025, 3, 30), QTime(1, 0), QTimeZone("Europe/Berlin")),
                             QDateTime(QDate(2025, 3, 30), QTime(4, 0), QTimeZone("Europe/Berlin"))),
              u"2 Std."_qs);
}

TEST(DateTimeFormatting, IsoWeekNumbers) {
    struct Case {
        QDate date;
        int week;
    };
    // The dates lie around the turn of the year, where week and calendar year part. 30 December
    // 2024 is a Monday whose Thursday is 2 January 2025, hence week 1; 1 January 2023 is a Sunday
    // whose Thursday is 29 December 2022, hence week 52.
    const std::vector<Case> cases = {
        {QDate(2021, 1, 1), 53},   {QDate(2021, 1, 3), 53},  {QDate(2021, 1, 4), 1},
        {QDate(2024, 12, 30), 1},  {QDate(2024, 12, 31), 1}, {QDate(2025, 3, 5), 10},
        {QDate(2026, 12, 31), 53}, {QDate(2027, 1, 1), 53},  {QDate(2023, 1, 1), 52},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getIsoWeekNumber(c.date), c.week) << c.date.toString(Qt::ISODate).toStdString();
        // A QDateTime argument selects the other overload.
        EXPECT_EQ(getIsoWeekNumber(c.date.startOfDay()), c.week);
        // Qt's own ISO week number serves as a second source, so a wrong entry in the table would
        // be noticed too.
        EXPECT_EQ(getIsoWeekNumber(c.date), c.date.weekNumber());
    }
}

TEST(DateTimeFormatting, MonthsAgoClampedAtLocalMidnight) {
    struct Case {
        QDate date;
        int months;
        QDate expected;
    };
    // Covers the day limit in leap and common years, steps over one and two year boundaries, zero
    // months, and a negative count, which goes forward: 15 March less -2 months is 15 May.
    const std::vector<Case> cases = {
        {QDate(2024, 3, 31), 1, QDate(2024, 2, 29)},  {QDate(2025, 5, 31), 3, QDate(2025, 2, 28)},
        {QDate(2024, 5, 31), 3, QDate(2024, 2, 29)},  {QDate(2025, 5, 31), 0, QDate(2025, 5, 31)},
        {QDate(2025, 5, 15), 13, QDate(2024, 4, 15)}, {QDate(2025, 1, 31), 1, QDate(2024, 12, 31)},
        {QDate(2025, 3, 15), -2, QDate(2025, 5, 15)}, {QDate(2025, 1, 10), 24, QDate(2023, 1, 10)},
    };
    for (const auto& c : cases) {
        // Starts at 17:45 so that a time of day carried over into the result would show.
        const QDateTime r = monthsAgoClamped(QDateTime(c.date, QTime(17, 45)), c.months);
        EXPECT_EQ(r.date(), c.expected) << c.date.toString(Qt::ISODate).toStdString() << " " << c.months;
        // Expects exact midnight, so the machine's time zone must not skip it on one of the
        // expected dates.
        EXPECT_EQ(r.time(), QTime(0, 0));
        EXPECT_EQ(r.timeSpec(), Qt::LocalTime);
    }
}

TEST(DateTimeFormatting, ClockDependentHelpers) {
    struct Case {
        QDateTime now;
        QDateTime mondayOrNow;
        bool weekend;
    };
    // Weekend entries carry seconds that the expected Monday lacks, while the Friday keeps its 12
    // seconds. On the last weekend 2:30 stays 2:30 although in Central Europe the clocks change on
    // the Sunday between.
    const std::vector<Case> cases = {
        {local(2025, 3, 8, 14, 37, 12), local(2025, 3, 10, 14, 37), true},      // Saturday
        {local(2025, 3, 9, 23, 59, 59), local(2025, 3, 10, 23, 59), true},      // Sunday
        {local(2025, 3, 7, 14, 37, 12), local(2025, 3, 7, 14, 37, 12), false},  // Friday: unchanged
        {local(2025, 3, 29, 2, 30, 5), local(2025, 3, 31, 2, 30), true},        // Saturday before the clocks go forward
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each fixed clock goes out of scope before the next entry
        // sets its own. The next three helpers called read Clock; isSameDayAs does not.
        ScopedFixedClock clock(Timestamp::fromQDateTime(c.now));
        EXPECT_EQ(nowOrMonday(), c.mondayOrNow) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(isWeekend(), c.weekend);
        // Goes back to the start of the same day, for 14:37:12 by 52632 seconds, which must still
        // count as today.
        EXPECT_TRUE(isToday(c.now.addSecs(-c.now.time().msecsSinceStartOfDay() / 1000)));
        EXPECT_FALSE(isToday(c.now.addDays(1)));
        EXPECT_TRUE(isSameDayAs(c.now, QDateTime(c.now.date(), QTime(0, 0))));
        EXPECT_FALSE(isSameDayAs(c.now, c.now.addDays(-1)));
    }
}

TEST(PossessiveName, GermanGenitive) {
    struct Case {
        QString name;
        QString expected;
    };
    // Names ending in s, z, x or ß are expected to take an apostrophe, also after a capital S, and
    // the others an "s". Spaces around the name are dropped, and a blank name gives an empty text
    // rather than a lone "s".
    const std::vector<Case> cases = {
        {u" Praxis "_qs, u"Praxis'"_qs},
        {u"Kreuz"_qs, u"Kreuz'"_qs},
        {u"Team"_qs, u"Teams"_qs},
        {u""_qs, u""_qs},
        {u"   "_qs, u""_qs},
        {u"Max"_qs, u"Max'"_qs},
        {u"Strauß"_qs, u"Strauß'"_qs},
        {u"JONAS"_qs, u"JONAS'"_qs},
        {u"Lena"_qs, u"Lenas"_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(possessiveName(c.name), c.expected) << c.name.toStdString();
}

// The expected times follow 300 ms a word plus 1000 ms, or 3000 ms with an action, held between
// 4000 and 12000 ms. Eleven words give 3300 + 1000 = 4300; 37 words would give 12100 and are cut
// to 12000.
TEST(ToastReadingTime, WordsTimesThreeHundredPlusBaseWithinLimits) {
    auto words = [](int n) {
        QStringList w;
        for (int i = 0; i < n; ++i) w << u"Wort"_qs;
        // Four whitespace characters in each gap check that a run counts as one separator. Split
        // at every character, 11 words would become 41 parts and reach the upper limit instead of
        // 4300 ms.
        return w.join(u"  \n\t"_qs);
    };
    struct Case {
        QString message;
        bool hasAction;
        qint64 ms;
    };
    // The entries for 10 and 30 words meet the limits exactly: 3000 + 1000 = 4000, and with an
    // action 9000 + 3000 = 12000. The two-word message has an action but only reaches 3600, so the
    // lower limit applies.
    const std::vector<Case> cases = {
        {u""_qs, false, 4000},     {u""_qs, true, 4000},     {u"   "_qs, false, 4000},
        {words(5), false, 4000},   {words(10), false, 4000}, {words(11), false, 4300},
        {words(20), false, 7000},  {words(20), true, 9000},  {words(37), false, 12000},
        {words(50), false, 12000}, {words(30), true, 12000}, {u" Termin   gespeichert "_qs, true, 4000},
    };
    for (const auto& c : cases) EXPECT_EQ(toastReadingTime(c.message, c.hasAction).count(), c.ms) << c.ms;
}
