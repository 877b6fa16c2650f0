#pragma once

#include "core/timestamp.h"
#include "data/entities/db/therapist_absence.h"
#include "ui/office/screens/therapists/detail/absence_statistics.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <set>
#include <vector>

namespace halvex {

// What the absences tab shows of one therapist's absences and yearly statistics: the year choice, the six
// figures of a year and one row per absence. Dates are local calendar dates throughout.
namespace absence_rows {

struct Pill {
    QString label;
    quint32 color = 0;
    QString tooltip;
    friend bool operator==(const Pill&, const Pill&) = default;
};

// The calendar dates from the start's to the end's date, both included, whose weekday (0 = Monday) is
// one of `weekdays`; 0 when the start lies after the end. Holidays count.
int workingDays(const QDate& start, const QDate& end, const std::set<int>& weekdays);
// "1 Tag", "n Tage", "1 Woche" or "n Wochen" for n = d + 1, d the whole days from start to end read on
// the local wall clock (a day with a clock change counts as one day).
QString durationLabel(const QDateTime& start, const QDateTime& end);
// "Beantragt" for a request; else by the start of `today`: "Vergangen", "Geplant" or "Aktiv".
Pill statusPill(const TherapistAbsence& absence, const QDate& today);
// "07.06."
QString dayMonth(const QDate& date);
// "MO."
QString weekdayShort(const QDate& date);
// "Tag" for exactly one, else "Tage".
QString dayWord(int count);

// The years of the statistics, the current year and every year an absence not deleted touches (a request
// or a weekend counts in no figure but is listed), each once, newest first.
std::vector<int> years(const std::vector<AbsenceYearStatistics>& statistics, int currentYear,
                       const std::vector<TherapistAbsence>& absences = {});
// The entry of the year, or an empty one (every count 0) with the therapist's allowance.
AbsenceYearStatistics statisticsOf(const std::vector<AbsenceYearStatistics>& statistics, int year, int allowance);
// The absences not deleted that touch the year (start year at most, end year at least), latest start first.
std::vector<TherapistAbsence> absencesOfYear(const std::vector<TherapistAbsence>& absences, int year);

// The six tiles of a year: {label, icon, value, unit, caption, highlighted}.
QVariantList tiles(const AbsenceYearStatistics& stats);
// One row: {id, reason, reasonLabel, icon, line, workingDays, pill {label, color, tooltip}, range, duration,
// requested, start, end}.
QVariantMap row(const TherapistAbsence& absence, const std::set<int>& weekdays, const QDate& today);

}  // namespace absence_rows

}  // namespace halvex
