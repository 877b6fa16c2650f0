#pragma once

#include "data/entities/db/working_time_plan.h"
#include "data/services/availability/availability_service.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace halvex {

class AiInputLogService;

// What the working-hours editor edits: the rotation (1 to 3 weeks) and a plan of all three weeks, kept
// while the page is open also for the weeks the rotation leaves out; the free text's target week; and
// whether anything differs from the plan it was opened with. The page asks its questions itself.
class WorkingHoursEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rotationWeeks READ rotationWeeks WRITE setRotationWeeks NOTIFY changed)
    Q_PROPERTY(int freeTextWeek READ freeTextWeek WRITE setFreeTextWeek NOTIFY changed)
    Q_PROPERTY(bool showWeekends READ showWeekends WRITE setShowWeekends NOTIFY changed)
    Q_PROPERTY(int currentWeekIndex READ currentWeekIndex WRITE setCurrentWeekIndex NOTIFY changed)
    Q_PROPERTY(bool saving READ saving WRITE setSaving NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(int visibleDayCount READ visibleDayCount NOTIFY changed)
    Q_PROPERTY(QString rhythmCaption READ rhythmCaption NOTIFY changed)
    // Per week of the rotation: {index, title, totals, days: [{weekday, label, dayName, hoursLabel,
    // ranges: [{start, end, text}]}]} with the visible days only.
    Q_PROPERTY(QVariantList weeks READ weeks NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // Empty for a rotation of one week.
    Q_PROPERTY(QString average READ average NOTIFY changed)
public:
    explicit WorkingHoursEditorModel(QObject* parent = nullptr);

    // The plan at opening (weeks as planFromVariant reads them); the state it leaves is the unchanged one.
    Q_INVOKABLE void open(int rotationWeeks, const QVariant& hoursByWeek);
    void open(int rotationWeeks, const WorkingHoursPlan& plan);

    int rotationWeeks() const { return m_rotationWeeks; }
    // 1 to 3; the free text's target week follows into the new rotation.
    void setRotationWeeks(int weeks);
    int freeTextWeek() const { return m_freeTextWeek; }
    void setFreeTextWeek(int week);
    bool showWeekends() const { return m_showWeekends; }
    void setShowWeekends(bool show);
    int currentWeekIndex() const { return m_currentWeekIndex; }
    void setCurrentWeekIndex(int week);
    bool saving() const { return m_saving; }
    void setSaving(bool saving);

    bool hasChanges() const;
    // 7 when weekends are shown or any of the three weeks has a range on Saturday or Sunday, else 5.
    int visibleDayCount() const;
    QString rhythmCaption() const;
    QVariantList weeks() const;
    QString summary() const;
    QString average() const;
    const WorkingHoursPlan& plan() const { return m_plan; }

    // Adds the range to the day and sorts it; false (nothing changed) when it overlaps a range of the day
    // or does not end after its start.
    Q_INVOKABLE bool addRange(int week, int weekday, int startMinutes, int endMinutes);
    Q_INVOKABLE void removeRange(int week, int weekday, int index);

    // Reads the free text for the target week (logged for the AI input statistics first):
    // {recognized, week (the target week), days (seven lists of {start, end}), losses (names of the
    // target week's weekdays that would lose their times), clamped (a range ran over midnight)}.
    Q_INVOKABLE QVariantMap readFreeText(const QString& text);
    // Week `week` as a whole becomes `days` (seven lists of {start, end}; missing ones empty).
    Q_INVOKABLE void replaceWeek(int week, const QVariant& days);

    // A week that the rotation leaves out holds a range (saving drops it).
    Q_INVOKABLE bool dropsRanges() const;
    // The weeks of the rotation, as saving hands them over.
    Q_INVOKABLE QVariantList planForSave() const;

    // Tests give their own log; the registry's otherwise.
    void setAiInputLog(AiInputLogService* log) { m_aiLog = log; }

Q_SIGNALS:
    void changed();

private:
    bool validWeek(int week) const { return week >= 0 && week < 3; }
    bool validDay(int day) const { return day >= 0 && day < 7; }

    AvailabilityService m_parser;
    AiInputLogService* m_aiLog = nullptr;
    int m_rotationWeeks = 1;
    WorkingHoursPlan m_plan;
    QString m_original;
    int m_freeTextWeek = 0;
    bool m_showWeekends = false;
    int m_currentWeekIndex = 0;
    bool m_saving = false;
};

}  // namespace halvex
