/*
 * Holds the weekly plan while it is edited, for up to three rotation weeks, and gives it to the
 * view as variant lists and maps. open() sets the plan and the key that hasChanges() compares
 * against; the edits then change m_plan in place and emit changed(). Weeks beyond the chosen
 * rotation stay in m_plan, so a shorter rhythm can be taken back without loss, and planForSave()
 * restricts the plan to the rotation. Free text takes two steps: readFreeText() only reports what
 * it understood, and replaceWeek() writes it.
 */
#include "ui/office/screens/therapists/detail/working_hours/working_hours_editor_model.h"

#include "data/di/service_registry.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"
#include "utils/date_time_formatting.h"

#include <QDateTime>

namespace halvex {

using namespace working_hours;

WorkingHoursEditorModel::WorkingHoursEditorModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    // Looked up once, here. If the service is not ready now the pointer stays unset, and this
    // model reads free text without logging it.
    if (registry.isReady<AiInputLogService>()) m_aiLog = &registry.get<AiInputLogService>();
    // Fills the plan before anything reads it: weeks() and dropsRanges() use at(), which throws
    // for a missing week or day.
    open(1, WorkingHoursPlan{});
}

void WorkingHoursEditorModel::open(int rotationWeeks, const QVariant& hoursByWeek) {
    open(rotationWeeks, planFromVariant(hoursByWeek));
}

void WorkingHoursEditorModel::open(int rotationWeeks, const WorkingHoursPlan& plan) {
    m_rotationWeeks = std::clamp(rotationWeeks, 1, 3);
    m_plan = completePlan(plan);
    // Taken after clamping and completing, so filling up a sparse plan does not count as a change.
    m_original = dirtyKey(m_rotationWeeks, m_plan);
    m_freeTextWeek = 0;
    Q_EMIT changed();
}

void WorkingHoursEditorModel::setRotationWeeks(int weeks) {
    weeks = std::clamp(weeks, 1, 3);
    if (weeks == m_rotationWeeks) return;
    m_rotationWeeks = weeks;
    // Going from three weeks to two with week index 2 selected moves the selection to 1, so it
    // stays within the rotation.
    m_freeTextWeek = std::clamp(m_freeTextWeek, 0, weeks - 1);
    Q_EMIT changed();
}

void WorkingHoursEditorModel::setFreeTextWeek(int week) {
    week = std::clamp(week, 0, m_rotationWeeks - 1);
    if (week == m_freeTextWeek) return;
    m_freeTextWeek = week;
    Q_EMIT changed();
}

void WorkingHoursEditorModel::setShowWeekends(bool show) {
    if (show == m_showWeekends) return;
    m_showWeekends = show;
    Q_EMIT changed();
}

void WorkingHoursEditorModel::setCurrentWeekIndex(int week) {
    if (week == m_currentWeekIndex) return;
    m_currentWeekIndex = week;
    Q_EMIT changed();
}

void WorkingHoursEditorModel::setSaving(bool saving) {
    if (saving == m_saving) return;
    m_saving = saving;
    Q_EMIT changed();
}

// Compares with the opened state instead of keeping a flag: a range added and removed again leaves
// nothing to save.
bool WorkingHoursEditorModel::hasChanges() const { return dirtyKey(m_rotationWeeks, m_plan) != m_original; }

int WorkingHoursEditorModel::visibleDayCount() const {
    if (m_showWeekends) return 7;
    // A range on a weekend brings the full week into view even with the switch off, so those hours
    // are not hidden.
    for (const auto& [w, week] : m_plan)
        if (hasWeekendRange(week)) return 7;
    return 5;
}

QString WorkingHoursEditorModel::rhythmCaption() const {
    switch (m_rotationWeeks) {
        case 1: return u"Gleich jede Woche"_qs;
        case 2: return u"Zwei Wochenpläne im Wechsel (A/B)"_qs;
        default: return u"Drei Wochenpläne im Wechsel (A/B/C)"_qs;
    }
}

QVariantList WorkingHoursEditorModel::weeks() const {
    QVariantList out;
    const int visible = visibleDayCount();
    // 1 January 2024 was a Monday, so adding d days gives a date with weekday d. It serves only to
    // format the short day names.
    const QDate monday(2024, 1, 1);
    for (int w = 0; w < m_rotationWeeks; ++w) {
        const auto& week = m_plan.at(w);
        QString title = u"Wochenplan"_qs;
        if (m_rotationWeeks >= 2)
            title = u"Woche "_qs + QString::number(w + 1) + (w == m_currentWeekIndex ? u" · aktuelle Woche"_qs : QString());
        QVariantList days;
        for (int d = 0; d < visible; ++d) {
            const std::vector<TimeRange>& day = week.at(d);
            QVariantList ranges;
            for (const TimeRange& r : day)
                ranges << QVariantMap{{u"start"_qs, minutesOf(r.start)},
                                      {u"end"_qs, minutesOf(r.end)},
                                      {u"text"_qs, rangeText(r, u"–"_qs)}};
            days << QVariantMap{
                {u"weekday"_qs, d},
                {u"label"_qs, DateTimeFormatting::formattedShortWeekday(QDateTime(monday.addDays(d), QTime(0, 0)))},
                {u"dayName"_qs, formattedWeekDayLong(d)},
                {u"hoursLabel"_qs, dayHoursLabel(day)},
                {u"ranges"_qs, ranges}};
        }
        out << QVariantMap{{u"index"_qs, w}, {u"title"_qs, title}, {u"totals"_qs, weekTotalsText(week)}, {u"days"_qs, days}};
    }
    return out;
}

QString WorkingHoursEditorModel::summary() const { return summaryLine(m_plan, m_rotationWeeks); }

QString WorkingHoursEditorModel::average() const { return averageLine(m_plan, m_rotationWeeks); }

bool WorkingHoursEditorModel::addRange(int week, int weekday, int startMinutes, int endMinutes) {
    // The end may be 1439 at most, which is 23:59. As the start has to lie before the end, empty
    // ranges and ranges past midnight are refused too.
    if (!validWeek(week) || !validDay(weekday) || startMinutes < 0 || endMinutes >= 24 * 60 ||
        startMinutes >= endMinutes)
        return false;
    // Minutes since midnight become hour and minute: 545 gives 9 and 5, or 09:05.
    const TimeRange range{{startMinutes / 60, startMinutes % 60}, {endMinutes / 60, endMinutes % 60}};
    std::vector<TimeRange>& day = m_plan[week][weekday];
    if (overlapsAny(day, range)) return false;
    day.push_back(range);
    sortByStart(day);
    Q_EMIT changed();
    return true;
}

void WorkingHoursEditorModel::removeRange(int week, int weekday, int index) {
    if (!validWeek(week) || !validDay(weekday)) return;
    std::vector<TimeRange>& day = m_plan[week][weekday];
    // The index is the position in the day's list as weeks() hands it out. It holds only until the
    // next change, since addRange() sorts the day again.
    if (index < 0 || index >= int(day.size())) return;
    day.erase(day.begin() + index);
    Q_EMIT changed();
}

QVariantMap WorkingHoursEditorModel::readFreeText(const QString& text) {
    if (m_aiLog) (void)m_aiLog->log(u"working_hours"_qs, text);
    const WeekdayAvailability parsed = m_parser.parseAvailability(text);
    QVariantList days;
    // There is one entry for each weekday, empty where the text named none, so the position in the
    // list is the weekday. replaceWeek() reads its list the same way.
    for (int d = 0; d < 7; ++d) {
        const auto it = parsed.find(d);
        days << QVariant(it == parsed.end() ? QVariantList{} : rangesToVariant(it->second));
    }
    return {{u"recognized"_qs, !parsed.empty()},
            {u"week"_qs, m_freeTextWeek},
            {u"days"_qs, days},
            {u"losses"_qs, weekdaysLosingTimes(m_plan.at(m_freeTextWeek), parsed)},
            {u"clamped"_qs, !parsed.empty() && hasClampedNightRange(m_parser, text)},
            {u"overlap"_qs, overlapMessage(m_parser.parseAvailabilityAsWritten(text))}};
}

void WorkingHoursEditorModel::replaceWeek(int week, const QVariant& days) {
    if (!validWeek(week)) return;
    const QVariantList list = days.toList();
    // The whole week is replaced: a day that is empty or missing in the list loses its ranges.
    for (int d = 0; d < 7; ++d) {
        std::vector<TimeRange> day = d < int(list.size()) ? rangesFromVariant(list[d]) : std::vector<TimeRange>{};
        sortByStart(day);
        m_plan[week][d] = std::move(day);
    }
    Q_EMIT changed();
}

bool WorkingHoursEditorModel::dropsRanges() const {
    // With two weeks only index 2 is looked at; with three the loop does not run and nothing is
    // dropped.
    for (int w = m_rotationWeeks; w < 3; ++w)
        if (workedDays(m_plan.at(w)) > 0) return true;
    return false;
}

QVariantList WorkingHoursEditorModel::planForSave() const { return planToVariant(restrictedPlan(m_plan, m_rotationWeeks)); }

}  // namespace halvex
