/*
 * Turns a therapist with its hours and shifts into plain QVariantMaps and back, and derives from
 * them what two sections of the therapist page draw. The entity-to-map function and its inverse
 * share their keys and text formats, so a change to one needs the same change in the other. The
 * section functions take the current day as a parameter and read no clock. The WorkingTime methods
 * join the parts: they decode the map, read the local date and pass both on. Nothing is kept
 * between calls.
 */
#include "ui/office/screens/therapists/detail/working_hours/working_time_values.h"

#include "core/clock.h"
#include "data/database/converters.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"
#include "utils/date_time_formatting.h"

#include <QVariantList>

namespace halvex {

using namespace working_hours;

namespace {

constexpr int kCalendarIcon = 0xEBCC;
constexpr int kAddIcon = 0xE145;

QString dateText(const QDate& d) { return d.toString(u"yyyy-MM-dd"_qs); }

TimeOfDay timeOf(const QVariant& text) { return db::TimeOfDayConverter::decode(text.toString()); }

// Converting to local time comes before taking the date, so that close to midnight the day is the
// one on the local calendar.
QDate localDate() { return Clock::now().toLocal().date(); }

}  // namespace

QVariantMap workingTimeValues(const TherapistWithDetails& t) {
    const Therapist& r = t.therapist;
    QVariantList hours, shifts;
    for (const TherapistWorkingHour& h : t.workingHours)
        hours << QVariantMap{{u"weekIndex"_qs, h.weekIndex},
                             {u"weekday"_qs, h.weekday},
                             {u"start"_qs, timeText(h.startTime)},
                             {u"end"_qs, timeText(h.endTime)}};
    for (const TherapistShift& s : t.shifts)
        shifts << QVariantMap{
            {u"date"_qs, dateText(s.date.date())}, {u"start"_qs, timeText(s.startTime)}, {u"end"_qs, timeText(s.endTime)}};
    QVariantMap out{{u"name"_qs, r.formattedName()},
                    {u"colorIndex"_qs, r.color},
                    {u"workingHours"_qs, hours},
                    {u"shifts"_qs, shifts}};
    // Optional fields get a key only when set, so that decoding the map leaves them unset again
    // instead of reading a zero.
    if (r.id) out[u"id"_qs] = *r.id;
    if (r.rotationWeeks) out[u"rotationWeeks"_qs] = *r.rotationWeeks;
    if (r.rotationAnchorDate) out[u"rotationAnchorDate"_qs] = dateText(r.rotationAnchorDate->date());
    return out;
}

// Entity fields that the map has no key for keep their defaults, so the result is no full record
// of the therapist. A missing list reads as an empty one.
TherapistWithDetails therapistFromWorkingTimeValues(const QVariantMap& values) {
    TherapistWithDetails t;
    if (values.contains(u"id"_qs)) t.therapist.id = values.value(u"id"_qs).toLongLong();
    // The first word becomes the first name and the rest the last name: "Anna Maria Berg" gives
    // "Anna" and "Maria Berg". A single word leaves the last name empty.
    const QStringList name = values.value(u"name"_qs).toString().split(u' ');
    t.therapist.firstName = name.value(0);
    t.therapist.lastName = name.mid(1).join(u' ');
    t.therapist.color = values.value(u"colorIndex"_qs).toLongLong();
    // A key that is present but null counts as unset too; without the check toLongLong would store
    // 0 as the rotation.
    if (values.contains(u"rotationWeeks"_qs) && !values.value(u"rotationWeeks"_qs).isNull())
        t.therapist.rotationWeeks = values.value(u"rotationWeeks"_qs).toLongLong();
    // A missing key or unreadable text parses to an invalid date, which leaves the anchor unset.
    const QDate anchor = QDate::fromString(values.value(u"rotationAnchorDate"_qs).toString(), u"yyyy-MM-dd"_qs);
    if (anchor.isValid()) t.therapist.rotationAnchorDate = Timestamp::localMidnight(anchor);
    for (const QVariant& item : values.value(u"workingHours"_qs).toList()) {
        const QVariantMap m = item.toMap();
        TherapistWorkingHour h;
        h.weekIndex = m.value(u"weekIndex"_qs).toInt();
        h.weekday = m.value(u"weekday"_qs).toInt();
        h.startTime = timeOf(m.value(u"start"_qs));
        h.endTime = timeOf(m.value(u"end"_qs));
        t.workingHours.push_back(h);
    }
    for (const QVariant& item : values.value(u"shifts"_qs).toList()) {
        const QVariantMap m = item.toMap();
        TherapistShift s;
        s.date = Timestamp::localMidnight(QDate::fromString(m.value(u"date"_qs).toString(), u"yyyy-MM-dd"_qs));
        s.startTime = timeOf(m.value(u"start"_qs));
        s.endTime = timeOf(m.value(u"end"_qs));
        t.shifts.push_back(s);
    }
    return t;
}

QVariantMap workingHoursSectionValues(const TherapistWithDetails& t, bool showWeekends, const QDate& today) {
    const std::optional<qint64> stored = t.therapist.rotationWeeks;
    // The plan holds three weeks: a stored rotation beyond them shows those three.
    const int rotation = std::clamp(rotationOf(t.therapist), 1, kWeeks);
    const int current = currentWeekIndex(t.therapist, today);
    const WorkingHoursPlan plan = planFromRows(t.workingHours);
    QString subtitle = u"Wochenplan"_qs;
    // This reads the stored value, not the clamped one: unset or 1 adds nothing, 2 names two
    // weeks, and 3 or more names three.
    if (stored && *stored >= 2)
        subtitle += *stored == 2 ? u" · 2-Wochen-Rotation"_qs : u" · 3-Wochen-Rotation"_qs;

    QVariantList weeks;
    for (int w = 0; w < rotation; ++w) {
        // at() throws on a missing key, so planFromRows must supply an entry for each week and
        // weekday visited here, days without hours included.
        const auto& week = plan.at(w);
        // Weekday 0 is Monday, so stopping at 5 drops the weekend. The choice is made per week, so
        // one week can list seven days and the next five.
        const int visible = showWeekends || hasWeekendRange(week) ? 7 : 5;
        QVariantList days;
        for (int d = 0; d < visible; ++d) {
            const std::vector<TimeRange>& day = week.at(d);
            QVariantList ranges;
            for (const TimeRange& r : day) ranges << rangeText(r, u" – "_qs);
            days << QVariantMap{{u"name"_qs, formattedWeekDayLong(d)},
                                {u"free"_qs, day.empty()},
                                {u"hoursLabel"_qs, day.empty() ? QString() : dayHoursLabel(day)},
                                {u"ranges"_qs, ranges}};
        }
        QString header, totals;
        if (rotation > 1) {
            // Indexes count from 0 and labels from 1: with two weeks and current 1 the headers are
            // "Woche 1" and "Woche 2 · läuft".
            header = u"Woche "_qs + QString::number(w + 1) + (w == current ? u" · läuft"_qs : QString());
            totals = weekTotalsText(week);
        }
        weeks << QVariantMap{{u"index"_qs, w}, {u"header"_qs, header}, {u"totals"_qs, totals}, {u"days"_qs, days}};
    }
    return {{u"subtitle"_qs, subtitle},
            {u"rotation"_qs, rotation},
            {u"currentWeekIndex"_qs, current},
            {u"weeks"_qs, weeks},
            {u"editor"_qs, QVariantMap{{u"therapistName"_qs, t.therapist.formattedName()},
                                       {u"rotationWeeks"_qs, rotation},
                                       {u"hoursByWeek"_qs, planToVariant(plan)},
                                       {u"currentWeekIndex"_qs, current}}}};
}

QVariantMap shiftScheduleSectionValues(const TherapistWithDetails& t, const QDate& today) {
    // Rows are counted, not days, so two shifts on one date count twice. Only dates are compared:
    // a shift that ended earlier today still counts.
    const int n = int(std::count_if(t.shifts.begin(), t.shifts.end(),
                                    [&](const TherapistShift& s) { return s.date.date() >= today; }));
    const QString text = n == 0 ? u"Kein Dienstplan hinterlegt"_qs
                                : QString::number(n) + u" kommende Schicht"_qs + (n > 1 ? u"en"_qs : QString());
    return {{u"count"_qs, n},
            {u"text"_qs, text},
            {u"buttonLabel"_qs, n > 0 ? u"Dienstplan öffnen"_qs : u"Dienstplan erstellen"_qs},
            {u"buttonIcon"_qs, n > 0 ? kCalendarIcon : kAddIcon}};
}

QVariantMap WorkingTime::hoursSection(const QVariantMap& therapist, bool showWeekends) const {
    // The date is read anew on each call, so a result holds for the day on which it was made.
    return workingHoursSectionValues(therapistFromWorkingTimeValues(therapist), showWeekends, localDate());
}

QVariantMap WorkingTime::shiftSection(const QVariantMap& therapist) const {
    return shiftScheduleSectionValues(therapistFromWorkingTimeValues(therapist), localDate());
}

}  // namespace halvex
