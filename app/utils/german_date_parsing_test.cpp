/*
 * Pins down the date parsing with tables of inputs and expected results, from whole texts down to
 * single helpers. Reference year and current time are fixed values, so the outcomes do not change
 * with the day the tests run. Several rows sit in pairs on both sides of a limit, which shows
 * where a changed rule moved it.
 */
#include "utils/german_date_parsing.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(GermanDateParsing, FindsGermanAndIsoDatesWithOcrLettersAndRefusesImpossibleOnes) {
    struct Case {
        QString text;
        std::vector<QDate> dates;
    };
    // With reference 2026 the pivot is 27, so "01.02.27" and "01.02.28" land a century apart.
    // "01.02.0024" has four year digits but the value 24, so it is completed to 2024 too. A letter
    // before the day blocks a match while one after the year does not, because the pattern's
    // lookahead bars digits only.
    const std::vector<Case> cases = {
        {u"O1.O2.199O"_qs, {QDate(1990, 2, 1)}},
        {u"1.l.OO"_qs, {}},  // fewer than three real digits
        {u"12/05/2024"_qs, {QDate(2024, 5, 12)}},
        {u"12, 05, 2024"_qs, {QDate(2024, 5, 12)}},
        {u"12 . 05 . 2024"_qs, {QDate(2024, 5, 12)}},
        {u"12  .05.2024"_qs, {}},  // two blanks before a separator
        {u"2024-05-12"_qs, {QDate(2024, 5, 12)}},
        {u"31.02.2024"_qs, {}},
        {u"29.02.2024 29.02.2023"_qs, {QDate(2024, 2, 29)}},
        {u"00.01.2024"_qs, {}},
        {u"01.13.2024"_qs, {}},
        {u"2024-13-01"_qs, {}},
        {u"01.02.27"_qs, {QDate(2027, 2, 1)}},
        {u"01.02.28"_qs, {QDate(1928, 2, 1)}},
        {u"01.02.2036 01.02.1899"_qs, {}},
        {u"01.02.0024"_qs, {QDate(2024, 2, 1)}},
        {u"A01.02.2024"_qs, {}},
        {u"01.02.2024A"_qs, {QDate(2024, 2, 1)}},
        {u"01.02.20245"_qs, {}},  // a digit after the year
        {u"am 2024-01-03 und 02.01.2024"_qs, {QDate(2024, 1, 3), QDate(2024, 1, 2)}},  // by position
    };
    for (const Case& c : cases) {
        // Comparing whole lists checks number and order as well, so an empty expectation fails on
        // any date found.
        std::vector<QDate> found;
        for (const GermanDateMatch& m : findGermanDates(c.text, 2026)) found.push_back(m.date);
        EXPECT_EQ(found, c.dates) << c.text.toStdString();
    }
}

TEST(GermanDateParsing, KeepsWhereAMatchStartsAndItsTextAsRecognised) {
    const std::vector<GermanDateMatch> found = findGermanDates(u"Geb. O1.O2.199O"_qs, 2026);
    // ASSERT stops the test here, since reading found[0] from an empty vector would be undefined.
    ASSERT_EQ(found.size(), 1u);
    // "Geb. " takes up positions 0 to 4. The matched text keeps its misread letters; only the date
    // is repaired.
    EXPECT_EQ(found[0].start, 5);
    EXPECT_EQ(found[0].matchedText, u"O1.O2.199O"_qs);
    EXPECT_EQ(found[0].describe(), u"GermanDateMatch(O1.O2.199O → 01.02.1990)"_qs);
}

TEST(GermanDateParsing, BuildsADateFromItsPartsWithTheYearPivotOnTheReferenceYear) {
    struct Case {
        QString day, month, year;
        int reference;
        std::optional<QDate> date;
    };
    // Reference 2000 puts the pivot at 1, so "01" becomes 2001 and "99" becomes 1999. "S" and "B"
    // are read as 5 and 8 here, although the pattern of findGermanDates would not pick them up.
    // "2O2X" fails because X has no digit reading.
    const std::vector<Case> cases = {
        {u"1"_qs, u"2"_qs, u"27"_qs, 2026, QDate(2027, 2, 1)},
        {u"1"_qs, u"2"_qs, u"28"_qs, 2026, QDate(1928, 2, 1)},
        {u"1"_qs, u"2"_qs, u"99"_qs, 2000, QDate(1999, 2, 1)},
        {u"1"_qs, u"2"_qs, u"01"_qs, 2000, QDate(2001, 2, 1)},
        {u"1"_qs, u"2"_qs, u"0024"_qs, 2026, QDate(2024, 2, 1)},
        {u"1"_qs, u"2"_qs, u"2035"_qs, 2026, QDate(2035, 2, 1)},
        {u"1"_qs, u"2"_qs, u"2036"_qs, 2026, std::nullopt},
        {u"1"_qs, u"2"_qs, u"1899"_qs, 2026, std::nullopt},
        {u"O1"_qs, u"l2"_qs, u"2O2O"_qs, 2026, QDate(2020, 12, 1)},
        {u"S"_qs, u"B"_qs, u"2024"_qs, 2026, QDate(2024, 8, 5)},
        {u"1"_qs, u"2"_qs, u"2O2X"_qs, 2026, std::nullopt},  // not a number
        {u"29"_qs, u"2"_qs, u"2023"_qs, 2026, std::nullopt},
        {u"32"_qs, u"1"_qs, u"2023"_qs, 2026, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildGermanDate(c.day, c.month, c.year, c.reference), c.date)
            << (c.day + u'.' + c.month + u'.' + c.year).toStdString();
}

TEST(GermanDateParsing, RepairsOcrDigitsAndCountsRealOnes) {
    EXPECT_EQ(normalizeOcrDigits(u"1 2 3"_qs), u"123"_qs);
    EXPECT_EQ(normalizeOcrDigits(u"S0B"_qs), u"508"_qs);
    EXPECT_EQ(normalizeOcrDigits(u"OoQIl|!iSsBZz"_qs), u"0001111155822"_qs);
    EXPECT_EQ(normalizeOcrDigits(u"1\t2"_qs), u"1\t2"_qs);  // only the space goes
    // The emoji is a surrogate pair; its two halves pass through one by one and must come out
    // unchanged.
    EXPECT_EQ(normalizeOcrDigits(u"A😀b"_qs), u"A😀b"_qs);
    // The real digits are 1, 2, 1, 9 and 9; the letter O does not count.
    EXPECT_EQ(countRealDigits(u"O1.O2.199O"_qs), 5);
    EXPECT_EQ(countRealDigits(u"١٢٣"_qs), 0);  // only ASCII digits count
}

TEST(GermanDateParsing, ABirthDateIsPlausibleFrom1915AndAtLeastTheMinimumAgeAgo) {
    const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));
    struct Case {
        QDate date;
        int age;
        bool plausible;
    };
    // For 15 years before 15 June 2026 the limit is 15 June 2011, which still passes, while the
    // next day fails. Age 0 moves the limit to today itself.
    const std::vector<Case> cases = {
        {QDate(2011, 6, 16), 15, false},  // 14 years and 364 days
        {QDate(2011, 6, 15), 15, true},
        {QDate(1914, 12, 31), 15, false},
        {QDate(1915, 1, 1), 15, true},
        {QDate(2026, 6, 15), 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPlausibleBirthDate(c.date, c.age, now), c.plausible) << c.date.toString(Qt::ISODate).toStdString();
    // The anniversary of 29 February in a year without it is 1 March.
    const QDateTime leap(QDate(2024, 2, 29), QTime(8, 0));
    EXPECT_TRUE(isPlausibleBirthDate(QDate(2009, 3, 1), 15, leap));
    EXPECT_FALSE(isPlausibleBirthDate(QDate(2009, 3, 2), 15, leap));
}

TEST(GermanDateParsing, FormatsWithTwoDigitDayAndMonth) {
    EXPECT_EQ(formatGermanDate(QDate(2024, 3, 5)), u"05.03.2024"_qs);
    EXPECT_EQ(formatGermanDate(QDate(1990, 12, 31)), u"31.12.1990"_qs);
}

}  // namespace
}  // namespace halvex
