/*
 * Prepares the absences tab's data as German text and QVariantMaps. The year list comes from
 * years(); for one year, statisticsOf() yields the figures that tiles() lays out, and
 * absencesOfYear() picks the absences that row() renders one at a time. The functions keep no
 * state, and the caller passes in today and the working weekdays. Timestamps are converted to
 * local time before a date is read from them.
 */
#include "ui/office/screens/therapists/detail/absencesection/absence_rows.h"

#include "utils/date_time_formatting.h"

#include <QColor>
#include <QLocale>

#include <algorithm>

namespace halvex::absence_rows {

namespace {

// tiles() repeats the codes for vacation, sickness and both kinds of training, so a change has to
// be made in both places. The return after the switch covers a value outside the enumerators.
int reasonIcon(AbsenceReason reason) {
    switch (reason) {
        case AbsenceReason::vacation: return 0xEB3E;
        case AbsenceReason::sickness: return 0xF220;
        case AbsenceReason::trainingPaid: return 0xE80C;
        case AbsenceReason::trainingUnpaid: return 0xEA19;
        case AbsenceReason::other: return 0xE615;
    }
    return 0xE615;
}

QVariantMap tile(const QString& label, int icon, int value, const QString& unit, const QString& caption,
                 bool highlighted = false) {
    return {{u"label"_qs, label}, {u"icon"_qs, icon},       {u"value"_qs, value},
            {u"unit"_qs, unit},   {u"caption"_qs, caption}, {u"highlighted"_qs, highlighted}};
}

QDate localDate(const Timestamp& t) { return t.toLocal().date(); }

}  // namespace

int workingDays(const QDate& start, const QDate& end, const std::set<int>& weekdays) {
    int count = 0;
    // The isValid() check ends the loop for an invalid start date, giving 0. A Saturday counts
    // here if it is in weekdays, unlike in absenceYearStatistics.
    for (QDate d = start; d.isValid() && d <= end; d = d.addDays(1))
        if (weekdays.count(d.dayOfWeek() - 1)) ++count;
    return count;
}

// Example: Monday 20:00 to Tuesday 08:00 is one date apart minus 12 hours, so 43200 seconds, d = 0
// and "1 Tag". Monday 00:00 to Sunday 23:59 gives d = 6, n = 7 and "1 Woche".
QString durationLabel(const QDateTime& start, const QDateTime& end) {
    const QDateTime from = start.toLocalTime(), to = end.toLocalTime();
    // Wall-clock seconds: calendar days apart plus the difference of the times of day.
    const qint64 seconds =
        from.date().daysTo(to.date()) * 86400 + qint64(from.time().msecsTo(to.time()) / 1000);
    const qint64 d = seconds / 86400;  // truncated toward zero
    const qint64 n = d + 1;
    // With the start a full day after the end n is 0, which also divides by 7; n > 0 keeps that
    // from reading "0 Wochen".
    if (n % 7 == 0 && n > 0) return n == 7 ? u"1 Woche"_qs : QString::number(n / 7) + u" Wochen"_qs;
    return d == 0 ? u"1 Tag"_qs : QString::number(n) + u" Tage"_qs;
}

Pill statusPill(const TherapistAbsence& absence, const QDate& today) {
    // Comes before the date checks so that a request keeps its label even when its dates are past.
    if (absence.isRequested())
        return {u"Beantragt"_qs, 0xFF008EA8,
                u"Vom Therapeuten beantragt — blockiert die Planung erst, wenn Admin oder Empfang den Antrag übernimmt."_qs};
    const QDateTime dayStart = today.startOfDay();
    // Both comparisons are strict against the first moment of today: an absence ending this
    // morning isn't past, and one starting exactly then is active, while a start at 08:00 today
    // reads as planned.
    if (absence.endDate.toQDateTime() < dayStart)
        return {u"Vergangen"_qs, 0xFF318843, u"Die Abwesenheit ist abgeschlossen."_qs};
    if (absence.startDate.toQDateTime() > dayStart)
        return {u"Geplant"_qs, 0xFF008EA8, u"Die Abwesenheit liegt in der Zukunft."_qs};
    return {u"Aktiv"_qs, 0xFFC34A36, u"Der Therapeut ist aktuell abwesend."_qs};
}

QString dayMonth(const QDate& date) { return date.toString(u"dd.MM."_qs); }

QString weekdayShort(const QDate& date) {
    return weekdayShortName(QLocale(QLocale::German, QLocale::Germany), date.dayOfWeek() - 1);
}

QString dayWord(int count) { return count == 1 ? u"Tag"_qs : u"Tage"_qs; }

std::vector<int> years(const std::vector<AbsenceYearStatistics>& statistics, int currentYear,
                       const std::vector<TherapistAbsence>& absences) {
    // Seeding with the current year means the list is never empty.
    std::vector<int> out{currentYear};
    const auto add = [&](int year) {
        if (std::find(out.begin(), out.end(), year) == out.end()) out.push_back(year);
    };
    for (const AbsenceYearStatistics& s : statistics) add(s.year);
    for (const TherapistAbsence& a : absences) {
        if (a.deleted) continue;
        const int first = localDate(a.startDate).year(), last = localDate(a.endDate).year();
        // The limit adds at most 100 years per absence, so a far-off end date can't flood the
        // list.
        for (int y = first; y <= last && y - first < 100; ++y) add(y);
    }
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

AbsenceYearStatistics statisticsOf(const std::vector<AbsenceYearStatistics>& statistics, int year, int allowance) {
    for (const AbsenceYearStatistics& s : statistics)
        if (s.year == year) return s;
    // A negative allowance becomes 0, which tiles() shows as not set.
    return AbsenceYearStatistics{.year = year, .vacationDaysPerYear = std::max(0, allowance)};
}

std::vector<TherapistAbsence> absencesOfYear(const std::vector<TherapistAbsence>& absences, int year) {
    std::vector<TherapistAbsence> out;
    for (const TherapistAbsence& a : absences)
        if (!a.deleted && localDate(a.startDate).year() <= year && localDate(a.endDate).year() >= year)
            out.push_back(a);
    // Stable, so absences with the same start keep their given order.
    std::stable_sort(out.begin(), out.end(), [](const TherapistAbsence& a, const TherapistAbsence& b) {
        return a.startDate.micros() > b.startDate.micros();
    });
    return out;
}

QVariantList tiles(const AbsenceYearStatistics& s) {
    const int vacation = s.daysFor(AbsenceReason::vacation);
    const int planned = s.plannedVacationDays;
    const int allowance = s.vacationDaysPerYear;
    // Example: 17 vacation days, 5 of them planned, and an allowance of 30 give 12 taken and 13
    // left. Planned days reduce the rest too, and it goes negative once vacation exceeds the
    // allowance.
    const int taken = vacation - planned;
    const int rest = allowance - vacation;
    const bool hasAllowance = allowance > 0;
    const QString takenUnit =
        hasAllowance ? u"/ "_qs + QString::number(allowance) + u' ' + dayWord(allowance) : dayWord(taken);
    const QString takenCaption = !hasAllowance ? u"Urlaubstage pro Jahr nicht hinterlegt"_qs
                                 : rest == 1   ? u"1 Tag Rest"_qs
                                               : QString::number(rest) + u" Tage Rest"_qs;
    const auto plain = [](const QString& label, int icon, int value, const QString& caption) {
        return tile(label, icon, value, dayWord(value), caption);
    };
    // Days of the reason other have no tile of their own and show up just in the total. The total
    // can be smaller than the sum of the reasons, as a date under two reasons counts once there.
    return {tile(u"Urlaub genommen"_qs, 0xEB3E, taken, takenUnit, takenCaption, true),
            plain(u"Zukünftig"_qs, 0xF238, planned, u"geplant"_qs),
            plain(u"Krankheit"_qs, 0xF220, s.daysFor(AbsenceReason::sickness), u"dieses Jahr"_qs),
            plain(u"Fortb. bezahlt"_qs, 0xE80C, s.daysFor(AbsenceReason::trainingPaid), u"bezahlt"_qs),
            plain(u"Fortb. unbez."_qs, 0xEA19, s.daysFor(AbsenceReason::trainingUnpaid), u"unbezahlt"_qs),
            plain(u"Gesamt"_qs, 0xE873, s.totalDays, u"alle Abwesenheiten"_qs)};
}

QVariantMap row(const TherapistAbsence& a, const std::set<int>& weekdays, const QDate& today) {
    const QDate start = localDate(a.startDate), end = localDate(a.endDate);
    const AbsenceReason reason = a.reasonKind();
    const int days = workingDays(start, end, weekdays);
    // dayMonth ends in a dot, so the year can be appended directly: "06.06." and 2025 become
    // "06.06.2025".
    const QString line = weekdayShort(start) + u", "_qs + dayMonth(start) + u" – "_qs + weekdayShort(end) + u", "_qs +
                         dayMonth(end) + QString::number(end.year()) + u" · "_qs + QString::number(days) +
                         (days == 1 ? u" Arbeitstag"_qs : u" Arbeitstage"_qs);
    const Pill pill = statusPill(a, today);
    // The id is a null QVariant for an absence without one. reason carries the stored text and
    // reasonLabel the recognised one, so "Kur" appears there as "Sonstiges". The pill colour is
    // passed as #AARRGGBB text.
    return {{u"id"_qs, a.id ? QVariant(*a.id) : QVariant()},
            {u"reason"_qs, a.reason},
            {u"reasonLabel"_qs, label(reason)},
            {u"icon"_qs, reasonIcon(reason)},
            {u"line"_qs, line},
            {u"workingDays"_qs, days},
            {u"pill"_qs, QVariantMap{{u"label"_qs, pill.label},
                                     {u"color"_qs, QColor::fromRgba(pill.color).name(QColor::HexArgb)},
                                     {u"tooltip"_qs, pill.tooltip}}},
            {u"range"_qs, dayMonth(start) + u" – "_qs + dayMonth(end)},
            {u"duration"_qs, durationLabel(a.startDate.toQDateTime(), a.endDate.toQDateTime())},
            {u"requested"_qs, a.isRequested()},
            {u"start"_qs, a.startDate.toQDateTime().toLocalTime()},
            {u"end"_qs, a.endDate.toQDateTime().toLocalTime()}};
}

}  // namespace halvex::absence_rows
