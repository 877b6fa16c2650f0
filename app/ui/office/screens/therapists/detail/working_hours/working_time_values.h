#pragma once

#include "data/entities/db/therapist_with_details.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QVariantMap>

namespace halvex {

// A therapist's working time as the sections are given it: {id, name, colorIndex, rotationWeeks (absent
// when unset), rotationAnchorDate ("yyyy-MM-dd", absent when unset), workingHours: [{weekIndex, weekday,
// start, end}], shifts: [{date, start, end}]} with times as "HH:MM"; and back.
QVariantMap workingTimeValues(const TherapistWithDetails& t);
TherapistWithDetails therapistFromWorkingTimeValues(const QVariantMap& values);

// What the working-hours section draws: {subtitle, rotation, currentWeekIndex, weeks: [{index, header,
// totals, days: [{name, free, hoursLabel, ranges: [text]}]}], editor: {therapistName, rotationWeeks,
// hoursByWeek, currentWeekIndex}}. Headers and totals are empty for a one-week plan; each week shows
// Saturday and Sunday when `showWeekends` or when it has a range on one of them.
QVariantMap workingHoursSectionValues(const TherapistWithDetails& t, bool showWeekends, const QDate& today);

// What the roster section draws: {count (shift rows of today or later), text, buttonLabel, buttonIcon}.
QVariantMap shiftScheduleSectionValues(const TherapistWithDetails& t, const QDate& today);

// QML singleton WorkingTime: the two sections' values of a therapist given as workingTimeValues, on the
// current local day.
class WorkingTime : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap hoursSection(const QVariantMap& therapist, bool showWeekends) const;
    Q_INVOKABLE QVariantMap shiftSection(const QVariantMap& therapist) const;
};

}  // namespace halvex
