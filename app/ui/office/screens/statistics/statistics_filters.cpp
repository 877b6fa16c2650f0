/*
 * Turns the choices of the statistics tab into labels, names, date cut-offs and age bounds, and
 * narrows appointment lists by them. Three constant tables hold the enum values with their texts,
 * and the lookups and value lists read from these tables. The filters pass on lists of pointers:
 * refsOf makes the first one from the caller's vector, and each filter returns a new list that its
 * result can feed into the next. Nothing here copies an appointment, so the source vector has to
 * outlive all lists made from it.
 */
#include "ui/office/screens/statistics/statistics_filters.h"

#include "utils/date_time_formatting.h"

namespace halvex {

namespace {

template <typename E>
struct Row {
    E value;
    const char16_t* name;
    const char* label;
};

// The `all` row has to stay first in this table and the two below, because rowOf falls back to the
// first row. The row order is also the order in which the value lists return the choices.
const Row<StatisticsTimeRange> kRanges[] = {
    {StatisticsTimeRange::all, u"all", "Alle"},
    {StatisticsTimeRange::last30Days, u"last30Days", "Letzte 30 Tage"},
    {StatisticsTimeRange::last3Months, u"last3Months", "Letzte 3 Monate"},
    {StatisticsTimeRange::last6Months, u"last6Months", "Letzte 6 Monate"},
    {StatisticsTimeRange::last12Months, u"last12Months", "Letzte 12 Monate"},
};
const Row<StatisticsGender> kGenders[] = {
    {StatisticsGender::all, u"all", "Alle"},
    {StatisticsGender::male, u"male", "Männlich"},
    {StatisticsGender::female, u"female", "Weiblich"},
    {StatisticsGender::diverse, u"diverse", "Divers"},
};
struct AgeRow {
    StatisticsAgeGroup value;
    const char16_t* name;
    const char* label;
    int min, max;
};
// Both bounds count, and no two groups overlap: age 4 belongs to age0to5, age 5 to age5to15, age
// 85 to age75to85 and age 86 to age86plus. The 0, 0 of the `all` row is a filler that ageBounds
// doesn't hand out.
const AgeRow kAges[] = {
    {StatisticsAgeGroup::all, u"all", "Alle", 0, 0},
    {StatisticsAgeGroup::age0to5, u"age0to5", "0-4", 0, 4},
    {StatisticsAgeGroup::age5to15, u"age5to15", "5-14", 5, 14},
    {StatisticsAgeGroup::age15to25, u"age15to25", "15-24", 15, 24},
    {StatisticsAgeGroup::age25to35, u"age25to35", "25-34", 25, 34},
    {StatisticsAgeGroup::age35to45, u"age35to45", "35-44", 35, 44},
    {StatisticsAgeGroup::age45to55, u"age45to55", "45-54", 45, 54},
    {StatisticsAgeGroup::age55to65, u"age55to65", "55-64", 55, 64},
    {StatisticsAgeGroup::age65to75, u"age65to75", "65-74", 65, 74},
    {StatisticsAgeGroup::age75to85, u"age75to85", "75-85", 75, 85},
    {StatisticsAgeGroup::age86plus, u"age86plus", "86+", 86, 120},
};

template <typename Table, typename E>
const auto& rowOf(const Table& table, E v) {
    for (const auto& r : table)
        if (r.value == v) return r;
    // A value without a row gets the first row, so the reference returned is valid for a table
    // with at least one row.
    return table[0];
}

template <typename Table>
auto valuesOf(const Table& table) {
    // decltype of the plain member access gives the member's declared type, without the const of
    // the table, which a vector element needs.
    std::vector<decltype(table[0].value)> out;
    for (const auto& r : table) out.push_back(r.value);
    return out;
}

}  // namespace

const std::vector<StatisticsTimeRange>& allStatisticsTimeRanges() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The same goes for the two functions below.
    static const auto v = valuesOf(kRanges);
    return v;
}
const std::vector<StatisticsGender>& allStatisticsGenders() {
    static const auto v = valuesOf(kGenders);
    return v;
}
const std::vector<StatisticsAgeGroup>& allStatisticsAgeGroups() {
    static const auto v = valuesOf(kAges);
    return v;
}

// The labels are UTF-8 literals with umlauts, as in "Männlich", hence fromUtf8; the names are
// UTF-16 literals and go through fromUtf16.
QString label(StatisticsTimeRange v) { return QString::fromUtf8(rowOf(kRanges, v).label); }
QString label(StatisticsGender v) { return QString::fromUtf8(rowOf(kGenders, v).label); }
QString label(StatisticsAgeGroup v) { return QString::fromUtf8(rowOf(kAges, v).label); }
QString toString(StatisticsTimeRange v) { return u"StatisticsTimeRange."_qs + QString::fromUtf16(rowOf(kRanges, v).name); }
QString toString(StatisticsGender v) { return u"StatisticsGender."_qs + QString::fromUtf16(rowOf(kGenders, v).name); }
QString toString(StatisticsAgeGroup v) { return u"StatisticsAgeGroup."_qs + QString::fromUtf16(rowOf(kAges, v).name); }

// Stores addresses of the vector's own elements, which is why the loop variable has to be a
// reference. Growing or destroying the vector leaves the pointers dangling.
AppointmentRefs refsOf(const std::vector<AppointmentWithDetails>& list) {
    AppointmentRefs out;
    out.reserve(list.size());
    for (const AppointmentWithDetails& a : list) out.push_back(&a);
    return out;
}

// Months are counted back on the local calendar, while last30Days is a fixed span of 30 times 24
// hours. Across a clock change its cut-off therefore falls on another local time of day than
// `now`.
std::optional<Timestamp> statisticsRangeStart(StatisticsTimeRange range, const Timestamp& now) {
    const auto monthsBack = [&](int n) { return Timestamp::fromQDateTime(monthsAgoClamped(now.toLocal().toQDateTime(), n)); };
    switch (range) {
    case StatisticsTimeRange::all: return std::nullopt;
    // The qint64 cast comes before the multiplication because the product, about 2.6 trillion
    // microseconds, doesn't fit a 32-bit int.
    case StatisticsTimeRange::last30Days: return now.addMicros(-qint64(2'592'000) * 1'000'000);
    case StatisticsTimeRange::last3Months: return monthsBack(3);
    case StatisticsTimeRange::last6Months: return monthsBack(6);
    case StatisticsTimeRange::last12Months: return monthsBack(12);
    }
    return std::nullopt;
}

std::optional<AgeBounds> ageBounds(StatisticsAgeGroup group) {
    if (group == StatisticsAgeGroup::all) return std::nullopt;
    const AgeRow& r = rowOf(kAges, group);
    return AgeBounds{r.min, r.max};
}

// Case and outer blanks don't matter, so " Weiblich " gives female. A missing text is handled like
// an empty one, and `all` is never returned.
std::optional<StatisticsGender> normalizeGender(const std::optional<QString>& text) {
    const QString t = text.value_or(QString()).trimmed().toLower();
    if (t == u"male" || t == u"männlich" || t == u"mann") return StatisticsGender::male;
    if (t == u"female" || t == u"weiblich" || t == u"frau") return StatisticsGender::female;
    if (t == u"diverse" || t == u"divers") return StatisticsGender::diverse;
    return std::nullopt;
}

bool isAgeInGroup(int age, StatisticsAgeGroup group) {
    const std::optional<AgeBounds> b = ageBounds(group);
    // No bounds means `all`, which takes any age.
    return !b || (age >= b->min && age <= b->max);
}

// There is only a lower limit, and it is included: an appointment starting exactly at the cut-off
// stays, and so do appointments after `now`.
AppointmentRefs filterByTimeRange(const AppointmentRefs& list, std::optional<StatisticsTimeRange> range, const Timestamp& now) {
    if (!range) return list;
    const std::optional<Timestamp> cutOff = statisticsRangeStart(*range, now);
    if (!cutOff) return list;
    AppointmentRefs out;
    for (const AppointmentWithDetails* a : list)
        if (a->appointment.start >= *cutOff) out.push_back(a);
    return out;
}

AppointmentRefs filterByAgeGroup(const AppointmentRefs& list, std::optional<StatisticsAgeGroup> group, const QDate& today) {
    if (!group || *group == StatisticsAgeGroup::all) return list;
    AppointmentRefs out;
    // A patient without a birth date fits no specific age group and drops out here, but stays in
    // the list under `all`. The age is the one on `today`, not on the day of the appointment.
    for (const AppointmentWithDetails* a : list)
        if (a->patient.birthDate && isAgeInGroup(ageInYears(a->patient.birthDate->toLocal().date(), today), *group))
            out.push_back(a);
    return out;
}

AppointmentRefs filterByGender(const AppointmentRefs& list, std::optional<StatisticsGender> gender) {
    if (!gender || *gender == StatisticsGender::all) return list;
    AppointmentRefs out;
    // `gender` holds a value at this point, so an unrecognised text, which normalises to none,
    // can't compare equal and the entry is dropped.
    for (const AppointmentWithDetails* a : list)
        if (normalizeGender(a->patient.gender) == gender) out.push_back(a);
    return out;
}

}  // namespace halvex
