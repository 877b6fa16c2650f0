#pragma once

#include "core/timestamp.h"
#include "data/entities/db/therapist.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// What the calendar screen shows. Replaced by a modified copy on each change, compared by value. Its
// functions are defined with the view model's (calendar_view_model.cpp).
struct CalendarState {
    Q_GADGET
    QML_VALUE_TYPE(calendarState)
    Q_PROPERTY(QString selectedViewMode READ selectedViewModeName)
    Q_PROPERTY(QDateTime selectedDate READ selectedDateTime)
    // A date-time, or undefined while no jump or page change happened.
    Q_PROPERTY(QVariant selectedDateInPicker READ selectedDateInPickerVariant)
    // [{id, firstName, lastName, color}] in the service's order.
    Q_PROPERTY(QVariantList therapists READ therapistsVariant)
    Q_PROPERTY(QVariantList selectedTherapists READ selectedTherapistsVariant)
    Q_PROPERTY(QVariantMap dayNotesByDate READ dayNotesVariant)
    Q_PROPERTY(int openingHour MEMBER openingHour)
    Q_PROPERTY(int closingHour MEMBER closingHour)
    Q_PROPERTY(int slotLength MEMBER slotLength)
    Q_PROPERTY(int appointmentDurationMinutes MEMBER appointmentDurationMinutes)
    Q_PROPERTY(QString filterText MEMBER filterText)
    Q_PROPERTY(bool topBarExpanded MEMBER topBarExpanded)
public:
    CalendarViewMode selectedViewMode = CalendarViewMode::week;
    Timestamp selectedDate;
    std::optional<Timestamp> selectedDateInPicker;
    std::vector<Therapist> therapists;          // the active therapists, in the service's order
    std::vector<Therapist> selectedTherapists;  // the shown ones, in the selection's order
    std::map<QString, QString> dayNotesByDate;  // date key → label of each visible day that has one
    int openingHour = 7;
    int closingHour = 18;
    int slotLength = 60;
    int appointmentDurationMinutes = 60;
    QString filterText;
    bool topBarExpanded = false;

    QString selectedViewModeName() const { return calendarViewModeName(selectedViewMode); }
    QDateTime selectedDateTime() const { return selectedDate.toQDateTime(); }
    QVariant selectedDateInPickerVariant() const;
    QVariantList therapistsVariant() const;
    QVariantList selectedTherapistsVariant() const;
    QVariantMap dayNotesVariant() const;
    friend bool operator==(const CalendarState& a, const CalendarState& b);
};

}  // namespace halvex
