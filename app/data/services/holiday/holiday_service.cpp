/*
 * Turns a postal code into a federal state, and a state and year into a list of dated holiday
 * names, then answers range, day and label questions from that list. The dates are fixed or
 * counted from Easter Sunday, apart from one Wednesday in November. The range and day queries go
 * through holidaysInRange, while holidayLabel reads the list itself to get at the name. Both fetch
 * the list through holidaysFor, which fills a cache under a mutex, so a state's year is worked out
 * on first use and shared by later queries.
 */
#include "data/services/holiday/holiday_service.h"

#include <QTime>

#include <algorithm>
#include <array>

namespace halvex {

namespace {

struct StateInfo {
    QStringView member;
    QStringView code;
};

// Indexed by the enum's numeric value, so the rows must stay in the order of GermanFederalState; a
// row moved here would give another state's name and code without an error.
constexpr std::array<StateInfo, 16> kStates{{
    {u"badenWuerttemberg", u"BW"},
    {u"bavaria", u"BY"},
    {u"berlin", u"BE"},
    {u"brandenburg", u"BB"},
    {u"bremen", u"HB"},
    {u"hamburg", u"HH"},
    {u"hesse", u"HE"},
    {u"lowerSaxony", u"NI"},
    {u"mecklenburgWesternPomerania", u"MV"},
    {u"northRhineWestphalia", u"NW"},
    {u"rhinelandPalatinate", u"RP"},
    {u"saarland", u"SL"},
    {u"saxony", u"SN"},
    {u"saxonyAnhalt", u"ST"},
    {u"schleswigHolstein", u"SH"},
    {u"thuringia", u"TH"},
}};

struct PostalRange {
    int first;
    int last;
    GermanFederalState state;
};

using S = GermanFederalState;
// Both ends are included, and leading zeros are gone: 01067 is looked up as 1067. The ranges don't
// overlap, so their order doesn't decide the result. Gaps such as 5000 to 5999 and 14200 to 14399
// belong to no state.
constexpr std::array<PostalRange, 29> kPostalRanges{{
    {1000, 2999, S::saxony},
    {3000, 3999, S::brandenburg},
    {4000, 4999, S::saxony},
    {6000, 6999, S::saxonyAnhalt},
    {7000, 7999, S::thuringia},
    {8000, 9999, S::saxony},
    {10000, 14199, S::berlin},
    {14400, 16999, S::brandenburg},
    {17000, 19999, S::mecklenburgWesternPomerania},
    {20000, 22999, S::hamburg},
    {23000, 25999, S::schleswigHolstein},
    {26000, 27999, S::lowerSaxony},
    {28000, 28999, S::bremen},
    {29000, 31999, S::lowerSaxony},
    {32000, 33999, S::northRhineWestphalia},
    {34000, 36999, S::hesse},
    {37000, 38999, S::lowerSaxony},
    {39000, 39999, S::saxonyAnhalt},
    {40000, 53999, S::northRhineWestphalia},
    {54000, 56999, S::rhinelandPalatinate},
    {57000, 59999, S::northRhineWestphalia},
    {60000, 65999, S::hesse},
    {66000, 66999, S::saarland},
    {67000, 67999, S::rhinelandPalatinate},
    {68000, 79999, S::badenWuerttemberg},
    {80000, 87999, S::bavaria},
    {88000, 89999, S::badenWuerttemberg},
    {90000, 97999, S::bavaria},
    {98000, 99999, S::thuringia},
}};

// Keeps each date once in the list, which lets holidayLabel stop at the first match and
// holidaysInRange return no date twice.
void add(HolidayList& list, const QDate& date, const QString& name) {
    for (auto& entry : list) {
        if (entry.first == date) {
            entry.second = name;
            return;
        }
    }
    list.emplace_back(date, name);
}

}  // namespace

QString memberName(GermanFederalState state) { return kStates[size_t(state)].member.toString(); }

QString toString(GermanFederalState state) { return u"GermanFederalState."_qs + memberName(state); }

QString stateCode(GermanFederalState state) { return kStates[size_t(state)].code.toString(); }

std::optional<GermanFederalState> germanFederalStateForPostalCode(const std::optional<QString>& postalCode) {
    if (!postalCode) return std::nullopt;
    QString digits;
    for (const QChar c : *postalCode)
        if (c >= u'0' && c <= u'9') digits.append(c);
    // The length is tested on the text, before toInt drops leading zeros: 01067 passes, 1067
    // doesn't. Five digits can't overflow an int.
    if (digits.size() != 5) return std::nullopt;
    const int number = digits.toInt();
    for (const PostalRange& r : kPostalRanges)
        if (number >= r.first && number <= r.last) return r.state;
    return std::nullopt;
}

std::optional<QString> federalStateCodeForPostalCode(const std::optional<QString>& postalCode) {
    const auto state = germanFederalStateForPostalCode(postalCode);
    if (!state) return std::nullopt;
    return stateCode(*state);
}

QDate easterSunday(int year) {
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    // m is 1 in rare years and then moves the date back a week: 1954 has a = 16, h = 28 and l = 6,
    // so 456 / 451 = 1 and the result is 18 April instead of 25 April.
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2026, h = 12, l = 2 and m = 0 give the sum 128; 128 / 31 = 4 and 128 % 31 + 1 = 5, so 5
    // April.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

QDate bussUndBettag(int year) {
    const QDate nov22(year, 11, 22);
    // Steps back from the latest possible day to a Wednesday, day 3 in Qt's count from Monday = 1.
    // Adding 7 keeps the remainder from going negative on a Monday or Tuesday: 22 November 2022 is
    // a Tuesday, (2 - 3 + 7) % 7 = 6, giving the 16th.
    return nov22.addDays(-((nov22.dayOfWeek() - 3 + 7) % 7));
}

HolidayList computeHolidays(GermanFederalState state, int year) {
    const QDate easter = easterSunday(year);
    HolidayList list;
    add(list, QDate(year, 1, 1), u"Neujahr"_qs);
    add(list, easter.addDays(-2), u"Karfreitag"_qs);
    add(list, easter.addDays(1), u"Ostermontag"_qs);
    add(list, QDate(year, 5, 1), u"Tag der Arbeit"_qs);
    add(list, easter.addDays(39), u"Christi Himmelfahrt"_qs);
    add(list, easter.addDays(50), u"Pfingstmontag"_qs);
    add(list, QDate(year, 10, 3), u"Tag der Deutschen Einheit"_qs);
    add(list, QDate(year, 12, 25), u"1. Weihnachtstag"_qs);
    add(list, QDate(year, 12, 26), u"2. Weihnachtstag"_qs);

    const auto epiphany = [&] { add(list, QDate(year, 1, 6), u"Heilige Drei Könige"_qs); };
    const auto corpusChristi = [&] { add(list, easter.addDays(60), u"Fronleichnam"_qs); };
    const auto allSaints = [&] { add(list, QDate(year, 11, 1), u"Allerheiligen"_qs); };
    const auto assumption = [&] { add(list, QDate(year, 8, 15), u"Mariä Himmelfahrt"_qs); };
    const auto womensDay = [&] { add(list, QDate(year, 3, 8), u"Internationaler Frauentag"_qs); };
    const auto reformation = [&] { add(list, QDate(year, 10, 31), u"Reformationstag"_qs); };

    // The order of the calls in a branch is the order in the list. A state without a branch would
    // be left with the nine common dates above.
    switch (state) {
        case S::badenWuerttemberg:
            epiphany();
            corpusChristi();
            allSaints();
            break;
        case S::bavaria:
            epiphany();
            corpusChristi();
            assumption();
            allSaints();
            break;
        case S::berlin:
            womensDay();
            break;
        case S::brandenburg:
        case S::bremen:
        case S::hamburg:
        case S::lowerSaxony:
        case S::schleswigHolstein:
            reformation();
            break;
        case S::mecklenburgWesternPomerania:
            reformation();
            womensDay();
            break;
        case S::hesse:
            corpusChristi();
            break;
        case S::northRhineWestphalia:
        case S::rhinelandPalatinate:
            corpusChristi();
            allSaints();
            break;
        case S::saarland:
            corpusChristi();
            assumption();
            allSaints();
            break;
        case S::saxony:
            reformation();
            add(list, bussUndBettag(year), u"Buß- und Bettag"_qs);
            break;
        case S::saxonyAnhalt:
            epiphany();
            reformation();
            break;
        case S::thuringia:
            add(list, QDate(year, 9, 20), u"Weltkindertag"_qs);
            reformation();
            break;
    }
    return list;
}

const HolidayList& HolidayServiceImpl::holidaysFor(GermanFederalState state, int year) {
    // The lock covers the computation too, so two threads asking for the same state and year can't
    // both compute it.
    const std::lock_guard lock(m_mutex);
    const auto key = std::make_pair(int(state), year);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) it = m_cache.emplace(key, computeHolidays(state, year)).first;
    // Map nodes stay where they are and are never changed again, so the list may be read unlocked.
    return it->second;
}

int HolidayServiceImpl::computedYears() const {
    const std::lock_guard lock(m_mutex);
    return int(m_cache.size());
}

std::vector<QDate> HolidayServiceImpl::holidaysInRange(const QDate& firstDay, const QDate& lastDay,
                                                       const std::optional<QString>& postalCode) {
    std::vector<QDate> out;
    if (!firstDay.isValid() || !lastDay.isValid() || lastDay < firstDay) return out;
    const auto state = germanFederalStateForPostalCode(postalCode);
    if (!state) return out;
    // Dates may come out unsorted within a year: for Bavaria, 6 January follows 26 December,
    // because the state rules run after the common ones.
    for (int year = firstDay.year(); year <= lastDay.year(); ++year)
        for (const auto& [date, name] : holidaysFor(*state, year))
            if (date >= firstDay && date <= lastDay) out.push_back(date);
    return out;
}

std::vector<DateTimeRange> HolidayServiceImpl::getHolidayRanges(const std::optional<QString>& postalCode,
                                                                const DateTimeRange& range) {
    std::vector<DateTimeRange> out;
    for (const QDate& d : holidaysInRange(range.start.toLocal().date(), range.end.toLocal().date(), postalCode)) {
        const Timestamp dayStart = Timestamp::localMidnight(d);
        const Timestamp dayEnd = Timestamp::localFromParts(d, QTime(23, 59, 59, 999));
        const Timestamp s = std::max(dayStart, range.start);
        const Timestamp e = std::min(dayEnd, range.end);
        // Drops empty pieces: a range ending at 00:00 on a holiday still has that day among its
        // local dates, but start and end then coincide.
        if (s < e) out.push_back({s, e});
    }
    return out;
}

bool HolidayServiceImpl::isHoliday(const QDate& date, const std::optional<QString>& postalCode) {
    return !holidaysInRange(date, date, postalCode).empty();
}

std::optional<QString> HolidayServiceImpl::holidayLabel(const QDate& date, const std::optional<QString>& postalCode) {
    const auto state = germanFederalStateForPostalCode(postalCode);
    // An invalid date has year 0 in Qt, so without this test it would add a cache entry for that
    // year.
    if (!state || !date.isValid()) return std::nullopt;
    for (const auto& [d, name] : holidaysFor(*state, date.year()))
        if (d == date) return name;
    return std::nullopt;
}

}  // namespace halvex
