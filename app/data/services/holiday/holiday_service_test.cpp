/*
 * Checks the date arithmetic, the postal code mapping, the state rules and the range clipping
 * against fixed results. Tables of cases drive the first tests, with the year, code or date added
 * to a failure message so that the failing row can be found. Tests that need the service build
 * their own, so no cached list passes from one test to another. Times are built as local ones,
 * because the service splits a range into local days.
 */
#include "data/services/holiday/holiday_service.h"

#include <QTime>

#include <gtest/gtest.h>

#include <set>

using namespace halvex;

namespace {

const std::optional<QString> kMunich = u"80331"_qs;   // Bavaria
const std::optional<QString> kDresden = u"01067"_qs;  // Saxony
const std::optional<QString> kBerlin = u"10115"_qs;

}  // namespace

TEST(HolidayService, EasterSundayOverManyYears) {
    // Includes the earliest and latest dates Easter can take, 22 March (1818, 2285) and 25 April
    // (1943, 2038). 1954 and 1981 are years where the correction term m is 1; without it they
    // would come out a week late, on 25 and 26 April.
    const std::vector<QDate> cases = {
        {1818, 3, 22}, {1943, 4, 25}, {1954, 4, 18}, {1981, 4, 19}, {2000, 4, 23}, {2008, 3, 23}, {2011, 4, 24},
        {2019, 4, 21}, {2020, 4, 12}, {2021, 4, 4},  {2022, 4, 17}, {2023, 4, 9},  {2024, 3, 31}, {2025, 4, 20},
        {2026, 4, 5},  {2027, 3, 28}, {2028, 4, 16}, {2029, 4, 1},  {2030, 4, 21}, {2038, 4, 25}, {2285, 3, 22},
    };
    for (const QDate& easter : cases) {
        EXPECT_EQ(easterSunday(easter.year()), easter) << easter.year();
        EXPECT_EQ(easterSunday(easter.year()).dayOfWeek(), 7);
    }
}

TEST(HolidayService, BussUndBettagIsTheWednesdayBeforeTheTwentyThirdOfNovember) {
    // Covers both ends of the span: the 16th in 2022, when 22 November is a Tuesday, and the 22nd
    // in 2023 and 2028, when that day is itself a Wednesday and nothing is subtracted.
    const std::vector<std::pair<int, int>> cases = {{2020, 18}, {2021, 17}, {2022, 16}, {2023, 22}, {2024, 20},
                                                    {2025, 19}, {2026, 18}, {2027, 17}, {2028, 22}, {2029, 21}};
    for (const auto& [year, day] : cases) EXPECT_EQ(bussUndBettag(year), QDate(year, 11, day)) << year;
    HolidayServiceImpl service;
    // Ties the date to the state rule: just Saxony's branch adds it, so the same day is an
    // ordinary one in Munich.
    EXPECT_EQ(service.holidayLabel(QDate(2026, 11, 18), kDresden), u"Buß- und Bettag"_qs);
    EXPECT_FALSE(service.isHoliday(QDate(2026, 11, 18), kMunich));
}

TEST(HolidayService, PostalCodesMapToFederalStates) {
    struct Case {
        std::optional<QString> code;
        std::optional<GermanFederalState> state;
    };
    using S = GermanFederalState;
    // The rows without a state cover different exits: 14300 and 05123 fall in gaps of the table,
    // 00999 lies below its first range, and 8033 and 803311 have the wrong number of digits. 14199
    // and 14200 check that a range includes its last number and ends there.
    const std::vector<Case> cases = {
        {u"80331"_qs, S::bavaria},
        {u"01067"_qs, S::saxony},
        {u"D-80331"_qs, S::bavaria},
        {u"80 331"_qs, S::bavaria},
        {u"14300"_qs, std::nullopt},
        {u"05123"_qs, std::nullopt},
        {u"00999"_qs, std::nullopt},
        {u"8033"_qs, std::nullopt},
        {u"803311"_qs, std::nullopt},
        {u""_qs, std::nullopt},
        {std::nullopt, std::nullopt},
        {u"01000"_qs, S::saxony},
        {u"02999"_qs, S::saxony},
        {u"03000"_qs, S::brandenburg},
        {u"04109"_qs, S::saxony},
        {u"06108"_qs, S::saxonyAnhalt},
        {u"07743"_qs, S::thuringia},
        {u"09111"_qs, S::saxony},
        {u"14199"_qs, S::berlin},
        {u"14200"_qs, std::nullopt},
        {u"14400"_qs, S::brandenburg},
        {u"17033"_qs, S::mecklenburgWesternPomerania},
        {u"20095"_qs, S::hamburg},
        {u"24103"_qs, S::schleswigHolstein},
        {u"26122"_qs, S::lowerSaxony},
        {u"28195"_qs, S::bremen},
        {u"30159"_qs, S::lowerSaxony},
        {u"33602"_qs, S::northRhineWestphalia},
        {u"34117"_qs, S::hesse},
        {u"37073"_qs, S::lowerSaxony},
        {u"39104"_qs, S::saxonyAnhalt},
        {u"50667"_qs, S::northRhineWestphalia},
        {u"55116"_qs, S::rhinelandPalatinate},
        {u"57072"_qs, S::northRhineWestphalia},
        {u"60311"_qs, S::hesse},
        {u"66111"_qs, S::saarland},
        {u"67059"_qs, S::rhinelandPalatinate},
        {u"70173"_qs, S::badenWuerttemberg},
        {u"87999"_qs, S::bavaria},
        {u"88045"_qs, S::badenWuerttemberg},
        {u"90402"_qs, S::bavaria},
        {u"99084"_qs, S::thuringia},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.value_or(u"<none>"_qs).toStdString());
        EXPECT_EQ(germanFederalStateForPostalCode(c.code), c.state);
        EXPECT_EQ(federalStateCodeForPostalCode(c.code), c.state ? std::optional(stateCode(*c.state)) : std::nullopt);
    }
    // The literal codes check the table behind stateCode. The loop can't, since it uses stateCode
    // for the expected value as well.
    EXPECT_EQ(federalStateCodeForPostalCode(u"80331"_qs), u"BY"_qs);
    EXPECT_EQ(federalStateCodeForPostalCode(u"66111"_qs), u"SL"_qs);
    EXPECT_EQ(toString(GermanFederalState::mecklenburgWesternPomerania),
              u"GermanFederalState.mecklenburgWesternPomerania"_qs);
}

TEST(HolidayService, StateHolidaysFollowTheirStates) {
    // (postal code of the state, holiday date) -> holiday?
    struct Case {
        QString code;
        QDate date;
        bool holiday;
    };
    // Rows with false catch a rule placed in a state where it doesn't belong. Easter Sunday, 5
    // April 2026, and 24 December are false as well, since no rule adds them.
    const std::vector<Case> cases = {
        // Epiphany only in Baden-Württemberg, Bavaria and Saxony-Anhalt.
        {u"70173"_qs, {2026, 1, 6}, true},
        {u"80331"_qs, {2026, 1, 6}, true},
        {u"39104"_qs, {2026, 1, 6}, true},
        {u"10115"_qs, {2026, 1, 6}, false},
        {u"01067"_qs, {2026, 1, 6}, false},
        {u"50667"_qs, {2026, 1, 6}, false},
        {u"99084"_qs, {2026, 1, 6}, false},
        // Reformation Day: not in Berlin, Bavaria or the west and south.
        {u"10115"_qs, {2026, 10, 31}, false},
        {u"80331"_qs, {2026, 10, 31}, false},
        {u"14467"_qs, {2026, 10, 31}, true},
        {u"20095"_qs, {2026, 10, 31}, true},
        {u"01067"_qs, {2026, 10, 31}, true},
        {u"99084"_qs, {2026, 10, 31}, true},
        // International Women's Day: Berlin and Mecklenburg-Western Pomerania.
        {u"10115"_qs, {2026, 3, 8}, true},
        {u"17033"_qs, {2026, 3, 8}, true},
        {u"20095"_qs, {2026, 3, 8}, false},
        // Corpus Christi (Easter + 60, 4 June 2026).
        {u"60311"_qs, {2026, 6, 4}, true},
        {u"66111"_qs, {2026, 6, 4}, true},
        {u"10115"_qs, {2026, 6, 4}, false},
        // Assumption: Bavaria and Saarland.
        {u"80331"_qs, {2026, 8, 15}, true},
        {u"66111"_qs, {2026, 8, 15}, true},
        {u"70173"_qs, {2026, 8, 15}, false},
        // All Saints.
        {u"50667"_qs, {2026, 11, 1}, true},
        {u"55116"_qs, {2026, 11, 1}, true},
        {u"60311"_qs, {2026, 11, 1}, false},
        // World Children's Day only in Thuringia.
        {u"99084"_qs, {2026, 9, 20}, true},
        {u"01067"_qs, {2026, 9, 20}, false},
        // Everywhere: the nine common holidays of 2026.
        {u"20095"_qs, {2026, 1, 1}, true},
        {u"20095"_qs, {2026, 4, 3}, true},
        {u"20095"_qs, {2026, 4, 6}, true},
        {u"20095"_qs, {2026, 5, 1}, true},
        {u"20095"_qs, {2026, 5, 14}, true},
        {u"20095"_qs, {2026, 5, 25}, true},
        {u"20095"_qs, {2026, 10, 3}, true},
        {u"20095"_qs, {2026, 12, 25}, true},
        {u"20095"_qs, {2026, 12, 26}, true},
        {u"20095"_qs, {2026, 4, 5}, false},
        {u"20095"_qs, {2026, 12, 24}, false},
    };
    // One service serves all rows, so rows of the same state read one cached 2026 list.
    HolidayServiceImpl service;
    for (const Case& c : cases)
        EXPECT_EQ(service.isHoliday(c.date, c.code), c.holiday)
            << c.code.toStdString() << " " << c.date.toString(Qt::ISODate).toStdString();
}

TEST(HolidayService, NamesInRuleOrderAndALaterRuleReplacesTheName) {
    // Four state rules follow the nine common ones, so Epiphany comes tenth although it is the
    // second holiday of the year. The comparison also fixes the order of calls in the Bavarian
    // branch.
    const HolidayList bavaria = computeHolidays(GermanFederalState::bavaria, 2026);
    QStringList names;
    for (const auto& [date, name] : bavaria) names << name;
    EXPECT_EQ(names, (QStringList{u"Neujahr"_qs, u"Karfreitag"_qs, u"Ostermontag"_qs, u"Tag der Arbeit"_qs,
                                  u"Christi Himmelfahrt"_qs, u"Pfingstmontag"_qs, u"Tag der Deutschen Einheit"_qs,
                                  u"1. Weihnachtstag"_qs, u"2. Weihnachtstag"_qs, u"Heilige Drei Könige"_qs,
                                  u"Fronleichnam"_qs, u"Mariä Himmelfahrt"_qs, u"Allerheiligen"_qs}));

    // In 2008 Ascension Day fell on 1 May: one date, the later name, the earlier place.
    const HolidayList y2008 = computeHolidays(GermanFederalState::hamburg, 2008);
    // Ten rules run for Hamburg, the nine common ones and Reformation Day. Easter was 23 March,
    // and 39 days later is 1 May, so two rules meet on one date and nine entries remain.
    EXPECT_EQ(y2008.size(), 9u);
    EXPECT_EQ(y2008[3].first, QDate(2008, 5, 1));
    EXPECT_EQ(y2008[3].second, u"Christi Himmelfahrt"_qs);
    HolidayServiceImpl service;
    EXPECT_EQ(service.holidayLabel(QDate(2008, 5, 1), u"20095"_qs), u"Christi Himmelfahrt"_qs);
    EXPECT_EQ(service.holidayLabel(QDate(2026, 12, 24), u"20095"_qs), std::nullopt);
    // 25 December is a holiday in each state, but 00999 maps to no state, so there is no list to
    // take a label from.
    EXPECT_EQ(service.holidayLabel(QDate(2026, 12, 25), u"00999"_qs), std::nullopt);
}

TEST(HolidayService, RangesOverDaysAndYears) {
    HolidayServiceImpl service;
    // 30 December to 2 January holds only New Year's Day.
    EXPECT_EQ(service.holidaysInRange({2025, 12, 30}, {2026, 1, 2}, kBerlin), (std::vector<QDate>{{2026, 1, 1}}));
    // A reversed range and a text without digits both end in an empty list before the year loop
    // starts.
    EXPECT_TRUE(service.holidaysInRange({2026, 1, 2}, {2025, 12, 30}, kBerlin).empty());
    EXPECT_TRUE(service.holidaysInRange({2026, 1, 1}, {2026, 12, 31}, u"no code"_qs).empty());
    // Year by year in rule order.
    const auto twoYears = service.holidaysInRange({2025, 12, 1}, {2026, 1, 31}, kMunich);
    // The December days come from Bavaria's 2025 list and the January days from its 2026 list,
    // which is why they are in date order here.
    EXPECT_EQ(twoYears, (std::vector<QDate>{{2025, 12, 25}, {2025, 12, 26}, {2026, 1, 1}, {2026, 1, 6}}));

    // A range from 14:00 on a holiday gives the rest of that day, up to 23:59:59.999 local.
    const DateTimeRange range{Timestamp::localFromParts({2026, 1, 6}, QTime(14, 0)),
                              Timestamp::localFromParts({2026, 1, 9}, QTime(12, 0))};
    const auto ranges = service.getHolidayRanges(kMunich, range);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, range.start);
    EXPECT_EQ(ranges[0].end, Timestamp::localFromParts({2026, 1, 6}, QTime(23, 59, 59, 999)));
    EXPECT_TRUE(service.getHolidayRanges(std::nullopt, range).empty());

    // A range ending at midnight of a holiday gives nothing of it; a whole Good Friday is one local day.
    EXPECT_TRUE(service
                    .getHolidayRanges(
                        kMunich, {Timestamp::localFromParts({2026, 1, 5}), Timestamp::localFromParts({2026, 1, 6})})
                    .empty());
    // Good Friday is two days before Easter, so 3 April in 2026. The range reaches past it on both
    // sides, and clipping leaves its start at local midnight.
    const auto goodFriday = service.getHolidayRanges(
        kMunich, {Timestamp::localFromParts({2026, 4, 2}), Timestamp::localFromParts({2026, 4, 4})});
    ASSERT_EQ(goodFriday.size(), 1u);
    EXPECT_EQ(goodFriday[0].start, Timestamp::localFromParts({2026, 4, 3}));
}

TEST(HolidayService, EachStateYearIsComputedOnce) {
    HolidayServiceImpl service;
    for (int i = 0; i < 3; ++i) {
        service.isHoliday({2026, 5, 1}, kMunich);
        service.isHoliday({2026, 6, 1}, u"80999"_qs);  // also Bavaria
        service.holidaysInRange({2026, 12, 1}, {2027, 1, 31}, kMunich);
        service.holidayLabel({2026, 1, 1}, kBerlin);
    }
    // 80331 and 80999 share an entry because the cache key holds the state, not the postal code. 1
    // June isn't a holiday but still needs the list. The December to January query adds 2027, and
    // the second and third passes add nothing.
    EXPECT_EQ(service.computedYears(), 3);  // bavaria-2026, bavaria-2027, berlin-2026
}
