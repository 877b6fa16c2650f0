// The absences tab's rows and figures: working days and durations by local calendar date (both clock
// changes included), the status by the start of today, the six tiles and the years.
#include "ui/office/screens/therapists/detail/absencesection/absence_rows.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace absence_rows;

// A QDateTime built without a zone is local time, which matches the local dates the rows read
// back.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

TherapistAbsence absence(qint64 id, QDateTime start, QDateTime end, std::optional<QString> status = {},
                         QString reason = u"Urlaub"_qs) {
    return TherapistAbsence{.id = id, .therapistId = 1, .officeId = 1,
                            .startDate = Timestamp::fromQDateTime(start), .endDate = Timestamp::fromQDateTime(end),
                            .reason = std::move(reason), .status = std::move(status)};
}

const std::set<int> kWeekdays{0, 1, 2, 3, 4};
// Includes the weekend so that the clock-change cases count each date of the range and a skipped
// or repeated one shows.
const std::set<int> kEveryDay{0, 1, 2, 3, 4, 5, 6};

// 2 June 2025 is a Monday and 8 June a Sunday. The holiday case runs from Monday 28 April to
// Friday 2 May and includes 1 May, which still counts because workingDays knows no holidays.
TEST(AbsenceRows, WorkingDaysCountCalendarDates) {
    struct Case {
        const char* name;
        QDate start, end;
        std::set<int> days;
        int expected;
    };
    for (const Case& c : {
             Case{"a working week", QDate(2025, 6, 2), QDate(2025, 6, 8), kWeekdays, 5},
             Case{"Saturday as a working day", QDate(2025, 6, 2), QDate(2025, 6, 8), {0, 5}, 2},
             Case{"a public holiday counts", QDate(2025, 4, 28), QDate(2025, 5, 2), kWeekdays, 5},
             Case{"start after end", QDate(2025, 6, 9), QDate(2025, 6, 2), kWeekdays, 0},
             Case{"across the spring change", QDate(2025, 3, 28), QDate(2025, 3, 31), kEveryDay, 4},
             Case{"across the autumn change", QDate(2025, 10, 24), QDate(2025, 10, 27), kEveryDay, 4},
         })
        EXPECT_EQ(workingDays(c.start, c.end, c.days), c.expected) << c.name;
}

// The expected label follows n = d + 1: 1 June 00:00 to 14 June 23:59 has d = 13, so n = 14 and "2
// Wochen". The morning and the overnight case both have d = 0.
TEST(AbsenceRows, DurationsByWallClockDays) {
    struct Case {
        const char* name;
        QDateTime start, end;
        QString expected;
    };
    // The two clock-change cases separate clock readings from elapsed time only where the local
    // zone changes its clock on 30 March and 26 October 2025; elsewhere the labels come out the
    // same.
    for (const Case& c : {
             Case{"two weeks", at(2025, 6, 1), at(2025, 6, 14, 23, 59), u"2 Wochen"_qs},
             Case{"ten days", at(2025, 6, 1), at(2025, 6, 10, 23, 59), u"10 Tage"_qs},
             Case{"a morning", at(2025, 6, 2, 8), at(2025, 6, 2, 12), u"1 Tag"_qs},
             Case{"an evening to the next morning", at(2025, 6, 2, 20), at(2025, 6, 3, 8), u"1 Tag"_qs},
             Case{"Monday to Sunday", at(2025, 6, 2), at(2025, 6, 8, 23, 59), u"1 Woche"_qs},
             // 7 days and 59 minutes elapse: counted in 24-hour periods this would read "8 Tage".
             Case{"Monday to Sunday over the autumn change", at(2025, 10, 20), at(2025, 10, 26, 23, 59),
                  u"1 Woche"_qs},
             // 23 hours elapse: counted in 24-hour periods this would read "1 Tag".
             Case{"noon to noon over the spring change", at(2025, 3, 29, 12), at(2025, 3, 30, 12), u"2 Tage"_qs},
         })
        EXPECT_EQ(durationLabel(c.start, c.end), c.expected) << c.name;
}

// Checks both sides of the start of 11 June: an end at 23:59 on the day before is past, an end at
// 09:00 on the day itself isn't. A start at exactly midnight is active, a start at 08:00 is
// planned.
TEST(AbsenceRows, StatusByTheStartOfToday) {
    const QDate today(2025, 6, 11);
    struct Case {
        const char* name;
        TherapistAbsence absence;
        QString label;
        quint32 color;
    };
    // The past request proves that the request check wins over the dates. The status "approved"
    // isn't treated as a request, so that case falls through to the date checks.
    for (const Case& c : {
             Case{"a request in the past", absence(1, at(2025, 1, 2), at(2025, 1, 3), u"requested"_qs), u"Beantragt"_qs,
                  0xFF008EA8},
             Case{"ended yesterday", absence(2, at(2025, 6, 9), at(2025, 6, 10, 23, 59)), u"Vergangen"_qs, 0xFF318843},
             Case{"begins today at midnight", absence(3, at(2025, 6, 11), at(2025, 6, 12)), u"Aktiv"_qs, 0xFFC34A36},
             Case{"begins today at eight", absence(4, at(2025, 6, 11, 8), at(2025, 6, 11, 12)), u"Geplant"_qs,
                  0xFF008EA8},
             Case{"ends this morning", absence(5, at(2025, 6, 10), at(2025, 6, 11, 9)), u"Aktiv"_qs, 0xFFC34A36},
             Case{"another status is in force", absence(6, at(2025, 7, 1), at(2025, 7, 2), u"approved"_qs),
                  u"Geplant"_qs, 0xFF008EA8},
         }) {
        const Pill p = statusPill(c.absence, today);
        EXPECT_EQ(p.label, c.label) << c.name;
        EXPECT_EQ(p.color, c.color) << c.name;
    }
    EXPECT_EQ(statusPill(absence(1, at(2025, 1, 2), at(2025, 1, 3), u"requested"_qs), today).tooltip,
              u"Vom Therapeuten beantragt — blockiert die Planung erst, wenn Admin oder Empfang den Antrag übernimmt."_qs);
}

TEST(AbsenceRows, TheSixTiles) {
    struct Case {
        const char* name;
        AbsenceYearStatistics stats;
        // The first three belong to the first tile, value2 to the second. Values are compared as
        // text, which QVariant converts from the stored int.
        QString value1, unit1, caption1, value2;
    };
    // 17 vacation days minus 5 planned leave 12 taken, and 30 minus 17 leaves 13. An allowance of
    // 2 with 3 days gives -1, which takes the plural. Without an allowance the unit is plain "Tag"
    // and the caption reports the missing allowance instead of a rest.
    for (const Case& c : {
             Case{"30 days, 12 taken and 5 planned",
                  {.year = 2025, .totalDays = 17, .vacationDaysPerYear = 30, .plannedVacationDays = 5,
                   .daysByReason = {{AbsenceReason::vacation, 17}}},
                  u"12"_qs, u"/ 30 Tage"_qs, u"13 Tage Rest"_qs, u"5"_qs},
             Case{"an allowance of one", {.year = 2025, .vacationDaysPerYear = 1}, u"0"_qs, u"/ 1 Tag"_qs,
                  u"1 Tag Rest"_qs, u"0"_qs},
             Case{"more taken than allowed",
                  {.year = 2025, .totalDays = 3, .vacationDaysPerYear = 2, .daysByReason = {{AbsenceReason::vacation, 3}}},
                  u"3"_qs, u"/ 2 Tage"_qs, u"-1 Tage Rest"_qs, u"0"_qs},
             Case{"no allowance, one day",
                  {.year = 2025, .totalDays = 1, .daysByReason = {{AbsenceReason::vacation, 1}}}, u"1"_qs, u"Tag"_qs,
                  u"Urlaubstage pro Jahr nicht hinterlegt"_qs, u"0"_qs},
         }) {
        const QVariantList t = tiles(c.stats);
        // Ends the test before t[0] and t[1] are read from a shorter list.
        ASSERT_EQ(t.size(), 6) << c.name;
        const QVariantMap first = t[0].toMap();
        EXPECT_EQ(first[u"value"_qs].toString(), c.value1) << c.name;
        EXPECT_EQ(first[u"unit"_qs].toString(), c.unit1) << c.name;
        EXPECT_EQ(first[u"caption"_qs].toString(), c.caption1) << c.name;
        EXPECT_TRUE(first[u"highlighted"_qs].toBool());
        EXPECT_EQ(t[1].toMap()[u"value"_qs].toString(), c.value2) << c.name;
    }
    // 1 + 2 + 3 + 3 days make the total of 9. The 3 days of other appear in no tile of their own,
    // and with no vacation entry daysFor gives 0 for the first tile.
    const AbsenceYearStatistics mixed{.year = 2025, .totalDays = 9,
                                      .daysByReason = {{AbsenceReason::sickness, 1},
                                                       {AbsenceReason::trainingPaid, 2},
                                                       {AbsenceReason::trainingUnpaid, 3},
                                                       {AbsenceReason::other, 3}}};
    QStringList shown;
    for (const QVariant& v : tiles(mixed)) {
        const QVariantMap m = v.toMap();
        shown << m[u"label"_qs].toString() + u' ' + m[u"value"_qs].toString() + u' ' + m[u"unit"_qs].toString() +
                     u" · "_qs + m[u"caption"_qs].toString();
    }
    // Fixes the order of the tiles as well as their text.
    EXPECT_EQ(shown, (QStringList{u"Urlaub genommen 0 Tage · Urlaubstage pro Jahr nicht hinterlegt"_qs,
                                  u"Zukünftig 0 Tage · geplant"_qs, u"Krankheit 1 Tag · dieses Jahr"_qs,
                                  u"Fortb. bezahlt 2 Tage · bezahlt"_qs, u"Fortb. unbez. 3 Tage · unbezahlt"_qs,
                                  u"Gesamt 9 Tage · alle Abwesenheiten"_qs}));
}

TEST(AbsenceRows, YearsAndTheAbsencesOfAYear) {
    // 2025 is both in the statistics and the current year but comes out once, and the unsorted
    // input comes out descending.
    EXPECT_EQ(years({{.year = 2024}, {.year = 2026}, {.year = 2025}}, 2025), (std::vector<int>{2026, 2025, 2024}));
    EXPECT_EQ(years({}, 2025), (std::vector<int>{2025}));
    // A year holding only a request (no figure) or an absence over New Year is offered; a deleted one not.
    TherapistAbsence request = absence(5, at(2027, 3, 1), at(2027, 3, 2));
    request.status = u"requested"_qs;
    TherapistAbsence deleted = absence(6, at(2030, 3, 1), at(2030, 3, 2));
    deleted.deleted = true;
    // 2027 comes from the request, 2028 and 2029 from the absence over New Year; 2030 is missing
    // because its absence is deleted.
    EXPECT_EQ(years({{.year = 2025}}, 2025, {request, deleted, absence(7, at(2028, 12, 30), at(2029, 1, 2))}),
              (std::vector<int>{2029, 2028, 2027, 2025}));
    // A year without figures keeps the therapist's allowance.
    EXPECT_EQ(statisticsOf({{.year = 2024, .totalDays = 3}}, 2025, 28).vacationDaysPerYear, 28);
    // An entry that exists is returned as it is; the allowance of 28 passed here isn't merged into
    // it.
    EXPECT_EQ(statisticsOf({{.year = 2024, .totalDays = 3}}, 2024, 28).totalDays, 3);

    TherapistAbsence gone = absence(4, at(2025, 3, 1), at(2025, 3, 2));
    gone.deleted = true;
    // Absence 1 spans New Year and so belongs to both years, absence 2 is a request and is still
    // listed, and absence 4 is deleted and must not appear.
    const std::vector<TherapistAbsence> all{absence(1, at(2024, 12, 30), at(2025, 1, 2, 23, 59)),
                                            absence(2, at(2025, 6, 2), at(2025, 6, 6), u"requested"_qs),
                                            absence(3, at(2024, 5, 1), at(2024, 5, 3)), gone};
    // Dereferences the id unchecked, which holds because the absences here are built with one.
    auto ids = [](const std::vector<TherapistAbsence>& list) {
        std::vector<qint64> out;
        for (const auto& a : list) out.push_back(*a.id);
        return out;
    };
    EXPECT_EQ(ids(absencesOfYear(all, 2025)), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(ids(absencesOfYear(all, 2024)), (std::vector<qint64>{1, 3}));
    EXPECT_TRUE(absencesOfYear(all, 2023).empty());
}

// 2 June 00:00 to 6 June 23:59 has d = 4, so the duration reads "5 Tage", the same number as the
// working days from Monday to Friday. With today on 11 June the absence is past.
TEST(AbsenceRows, ARow) {
    const QVariantMap r = row(absence(7, at(2025, 6, 2), at(2025, 6, 6, 23, 59), {}, u"Fortbildung bezahlt"_qs),
                              kWeekdays, QDate(2025, 6, 11));
    EXPECT_EQ(r[u"reasonLabel"_qs].toString(), u"Fortbildung bezahlt"_qs);
    EXPECT_EQ(r[u"icon"_qs].toInt(), 0xE80C);
    EXPECT_EQ(r[u"line"_qs].toString(), u"MO., 02.06. – FR., 06.06.2025 · 5 Arbeitstage"_qs);
    EXPECT_EQ(r[u"range"_qs].toString(), u"02.06. – 06.06."_qs);
    EXPECT_EQ(r[u"duration"_qs].toString(), u"5 Tage"_qs);
    EXPECT_EQ(r[u"pill"_qs].toMap()[u"label"_qs].toString(), u"Vergangen"_qs);
    // "Kur" isn't a known reason and falls back to the label of other. 7 June 2025 is a Saturday
    // outside kWeekdays, so the row shows 0, which takes the plural.
    const QVariantMap odd = row(absence(8, at(2025, 6, 7), at(2025, 6, 7, 23, 59), {}, u"Kur"_qs), kWeekdays, QDate(2025, 6, 1));
    EXPECT_EQ(odd[u"reasonLabel"_qs].toString(), u"Sonstiges"_qs);
    EXPECT_EQ(odd[u"line"_qs].toString(), u"SA., 07.06. – SA., 07.06.2025 · 0 Arbeitstage"_qs);
    // Monday 9 June is one working day, the one count that takes the singular.
    EXPECT_EQ(row(absence(9, at(2025, 6, 9), at(2025, 6, 9, 23, 59)), kWeekdays, QDate(2025, 6, 1))[u"line"_qs].toString(),
              u"MO., 09.06. – MO., 09.06.2025 · 1 Arbeitstag"_qs);
}

}  // namespace
}  // namespace halvex
