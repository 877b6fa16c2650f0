#pragma once

#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/working_time_plan.h"
#include "data/services/availability/availability_service.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDate>
#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halvex {

class AppointmentConflictsFlow;
class OfficeService;
class TherapistReassignmentService;
class UniversalOneToManyService;

// One date of the roster with its ranges, sorted by start; an empty list is a free day (shown, not stored).
using RosterDay = std::pair<QDate, std::vector<TimeRange>>;

// The roster page's state: the dates in the order they were first entered (saving keeps it; the page
// sorts them for display). Compared deeply and in order.
struct ShiftScheduleState {
    Q_GADGET
public:
    std::vector<RosterDay> shiftsPerDate;
    const std::vector<TimeRange>* rangesOf(const QDate& date) const;
    friend bool operator==(const ShiftScheduleState& a, const ShiftScheduleState& b);
};

// The roster of one therapist as its page edits it: opened from the therapist's shift rows (past dates
// too), changed day by day or by free text, and stored as a whole after the conflict step. The page
// works on the therapist it was opened with.
class ShiftScheduleViewModel : public StateViewModel<ShiftScheduleState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its therapist by the roster page.")
public:
    struct Dependencies {
        UniversalOneToManyService* children = nullptr;
        OfficeService* office = nullptr;
        TherapistReassignmentService* reassignment = nullptr;
        AppointmentConflictsFlow* conflicts = nullptr;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    ShiftScheduleViewModel(TherapistWithDetails therapist, Dependencies deps, QObject* parent = nullptr);
    ~ShiftScheduleViewModel() override;
    void dispose() override;

    const TherapistWithDetails& therapist() const { return m_therapist; }
    std::vector<QDate> sortedDates() const;
    // The day a new entry proposes: the day after the last shift date of today or later, else tomorrow.
    QDate defaultNewDate(const QDate& today) const;

    // The day dialog's result: `date` takes `ranges` (sorted; an empty list removes the date); a day the
    // dialog was opened for and moved away from is removed.
    void upsertDay(const QDate& date, std::vector<TimeRange> ranges, std::optional<QDate> openedFor = std::nullopt);
    void deleteDay(const QDate& date);
    // Every date of the text takes its parsed ranges ("18.6. frei" an empty list); nothing for a text
    // without dates.
    void applyFreeText(const QString& text);
    // Stores the dates with ranges, in their order, after the conflict step; true when stored.
    QCoro::Task<bool> save();

    TextController freeText;

private:
    void replace(std::vector<RosterDay> days);

    TherapistWithDetails m_therapist;
    Dependencies m_deps;
    AvailabilityService m_parser;
};

// The QML side of the roster page: the view model from the route's therapist, the plain values of the
// page and the day dialog's inputs, dates as Julian day numbers.
class ShiftSchedulePage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {title, breadcrumbId, color, darkColor, days: [{day, label, ranges: [text]}]}.
    Q_PROPERTY(QVariantMap page READ page NOTIFY changed)
    Q_PROPERTY(TextController* freeText READ freeText NOTIFY openedChanged)
public:
    explicit ShiftSchedulePage(QObject* parent = nullptr);
    ~ShiftSchedulePage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<ShiftScheduleViewModel> vm);
    ShiftScheduleViewModel* viewModel() const { return m_vm.get(); }
    QVariantMap page() const { return m_page; }
    TextController* freeText() const { return m_vm ? &m_vm->freeText : nullptr; }

    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();

    // The day dialog for a date of the roster, or for a new day (0): {initialDay, isEditing, initialRanges:
    // [{start, end}], otherDays: [{day, label, ranges}], firstDay, lastDay, color, darkColor}.
    Q_INVOKABLE QVariantMap dayDialog(int day) const;
    // The dialog's save: its day and ranges ([{start, end}]) and the day it was opened for (0: a new day).
    Q_INVOKABLE void upsertDay(int day, const QVariant& ranges, int openedFor);
    Q_INVOKABLE void deleteDay(int day);
    Q_INVOKABLE void applyFreeText(const QString& text);
    Q_INVOKABLE QmlAnswer* save();

Q_SIGNALS:
    void changed();
    void openedChanged();

private:
    void refresh();

    std::unique_ptr<ShiftScheduleViewModel> m_vm;
    QPointer<QObject> m_context;
    QVariantMap m_page;
};

}  // namespace halvex
