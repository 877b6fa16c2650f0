#pragma once

#include "core/date_time_range.h"
#include "core/timer_source.h"
#include "data/entities/db/calendar_day_note.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/screens/calendar/calendar_keys.h"
#include "ui/office/screens/calendar/calendar_state.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/event/calendar_globals.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class CrashReporter;
class HolidayService;
class AppointmentConflictsFlow;
class DayPlanPdfService;
class DialogHost;
class OfficeService;
class PermissionService;
class PrescriptionAppointmentsPdfService;
class PrescriptionService;
class TherapistReassignmentService;
class TrackingService;
class UniversalEntityService;
class UniversalOneToManyService;
struct PrescriptionWithDetails;
struct RouteValue;
namespace db {
class AppointmentDao;
class CalendarDayNoteDao;
}  // namespace db
class ChangeMailFlush;

// The calendar's view model: whose appointments are shown (the selection and the store's filter),
// where the calendar pages to, when weekends show, which hours the grid spans and the days' labels.
class CalendarViewModel : public StateViewModel<CalendarState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CalendarKeys* keys READ keys CONSTANT)
    Q_PROPERTY(TextController* searchController READ searchController CONSTANT)
    Q_PROPERTY(bool showWeekends READ showWeekends NOTIFY stateChanged)
    Q_PROPERTY(bool weekendFilterEnabled READ weekendFilterEnabled NOTIFY stateChanged)
    // The weekend switch is offered to the main user of a practice that shows weekends.
    Q_PROPERTY(bool weekendSwitchOffered READ weekendSwitchOffered NOTIFY stateChanged)
    Q_PROPERTY(QVariant officeZip READ officeZipVariant NOTIFY stateChanged)
    Q_PROPERTY(bool narrowLayout READ isNarrowLayout NOTIFY stateChanged)
    // The quick view panel: open while it has an appointment; what it draws (see quickViewContent);
    // the appointment's id and the x of the tap that opened it (undefined while closed or never tapped).
    Q_PROPERTY(bool quickViewOpen READ isQuickViewOpen NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap quickView READ quickViewMap NOTIFY stateChanged)
    Q_PROPERTY(QVariant quickViewAppointmentId READ quickViewAppointmentIdVariant NOTIFY stateChanged)
    Q_PROPERTY(QVariant quickViewAnchorX READ quickViewAnchorXVariant NOTIFY stateChanged)
    Q_PROPERTY(bool printingQuickView READ isPrintingQuickView NOTIFY stateChanged)
public:
    // What the calendar's actions write through and hand work to; an absent part leaves its actions
    // without effect (the time-change right then counts as missing).
    struct ActionDependencies {
        UniversalEntityService* entities = nullptr;
        UniversalOneToManyService* children = nullptr;
        db::AppointmentDao* appointmentDao = nullptr;
        db::CalendarDayNoteDao* dayNoteDao = nullptr;
        OfficeService* office = nullptr;
        PermissionService* permissions = nullptr;
        TrackingService* tracking = nullptr;
        DayPlanPdfService* dayPlan = nullptr;
        PrescriptionAppointmentsPdfService* prescriptionList = nullptr;
        TherapistReassignmentService* reassignment = nullptr;
        AppointmentConflictsFlow* conflicts = nullptr;
        PrescriptionService* prescriptions = nullptr;      // the quick view's prescription streams
        DialogHost* dialogs = nullptr;                     // the shared host when not given
        std::function<void(const RouteValue&)> navigate;  // the context's router when not given
    };
    // Where the view model's inputs come from.
    struct Dependencies {
        AppointmentService& appointments;
        HolidayService& holidays;
        CalendarPreferencesService& preferences;
        Stream<AppLockState> lockState;
        Stream<std::vector<TherapistWithDetails>> therapists;
        Stream<std::optional<Office>> office;
        Stream<std::vector<CalendarDayNote>> dayNotes;
        Stream<std::vector<Invoice>> invoices;
        CrashReporter* crashReporter = nullptr;
        AppointmentEventStore* store = nullptr;  // mainEventStore() when not given
        TimerSource* timers = nullptr;          // the system's when not given
        ActionDependencies actions = {};
    };
    // The registered services' inputs (QML's form).
    static Dependencies registryDependencies();
    static ActionDependencies registryActionDependencies();

    explicit CalendarViewModel(QObject* parent = nullptr);
    CalendarViewModel(Dependencies deps, ToastService* toast = nullptr, QObject* parent = nullptr);
    ~CalendarViewModel() override;

    // The mode a new view model starts with; the last one chosen in this run.
    static CalendarViewMode sessionViewMode();
    static void setSessionViewMode(CalendarViewMode mode);

    CalendarKeys* keys() { return &m_keys; }
    TextController* searchController() { return &m_search; }

    // ---- Reading
    bool showWeekends() const;
    bool weekendFilterEnabled() const { return m_weekendFilterEnabled; }
    bool weekendSwitchOffered() const { return m_officeShowsWeekends && !m_isTherapistAccess; }
    std::optional<QString> noteForDay(const QDate& day) const;
    Q_INVOKABLE QVariant noteForDay(const QDateTime& day) const;
    bool isTherapistAccess() const { return m_isTherapistAccess; }
    bool isNarrowLayout() const { return m_isNarrowLayout; }
    std::optional<qint64> officeId() const { return m_officeId; }
    std::optional<QString> officeZip() const { return m_officeZip; }
    QVariant officeZipVariant() const { return m_officeZip ? QVariant(*m_officeZip) : QVariant(); }
    SchedulingMode schedulingMode() const { return m_schedulingMode; }
    const std::vector<TherapistWithDetails>& therapistsWithDetails() const { return m_therapistsWithDetails; }
    const QSet<qint64>& billedPrescriptionIdSet() const { return m_billedPrescriptionIds; }
    std::optional<std::vector<qint64>> savedTherapistIds() const { return m_savedTherapistIds; }

    // ---- Search and small setters
    Q_INVOKABLE void filter(const QString& text);
    Q_INVOKABLE void clearSearch();
    CalendarState setDateInPicker(const Timestamp& date);
    Q_INVOKABLE void setDateInPicker(const QDateTime& date) { setDateInPicker(Timestamp::fromQDateTime(date)); }
    Q_INVOKABLE CalendarState expand();

    // ---- Therapists
    void addTherapistToFilter(const Therapist& therapist);
    void removeFromFilter(const Therapist& therapist);
    // QML's form: a therapist of the state's list by id.
    Q_INVOKABLE void addTherapistToFilter(qint64 therapistId);
    Q_INVOKABLE void removeFromFilter(qint64 therapistId);

    // ---- Navigation, modes and weekends
    void setCalendarViewMode(CalendarViewMode mode);
    Q_INVOKABLE void setCalendarViewMode(const QString& modeName);
    Q_INVOKABLE void setNarrowLayout(bool narrow);
    Q_INVOKABLE void setWeekendFilterEnabled(bool enabled);
    void onCalendarPageChanged(const Timestamp& firstDayOfPage);
    Q_INVOKABLE void onCalendarPageChanged(const QDateTime& firstDayOfPage) {
        onCalendarPageChanged(Timestamp::fromQDateTime(firstDayOfPage));
    }
    void jumpToDate(const Timestamp& date);
    Q_INVOKABLE void jumpToDate(const QDateTime& date) { jumpToDate(Timestamp::fromQDateTime(date)); }
    Q_INVOKABLE void jumpToToday();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();

    // ---- Actions: statuses, moves and resizes, blockers and absences, day notes, prints, hand-offs
    // Each awaits its backend answer; the QML forms take an appointment of the main store by id and
    // start the action without waiting.
    QCoro::Task<void> cycleAppointmentStatus(AppointmentWithDetails appointment);
    QCoro::Task<void> changeAppointmentStatus(AppointmentWithDetails appointment,
                                              std::optional<AppointmentStatus> initialStatus = std::nullopt,
                                              std::optional<PrescriptionWithDetails> prescription = std::nullopt);
    QCoro::Task<void> cancelAppointment(AppointmentWithDetails appointment);
    QCoro::Task<void> markAllAppointmentsCompletedForDay(QDate day);
    QCoro::Task<void> rescheduleAppointment(AppointmentWithDetails appointment, Timestamp newStart, Therapist target);
    QCoro::Task<void> resizeAppointment(AppointmentWithDetails appointment, Timestamp newStart, Timestamp newEnd);
    QCoro::Task<void> createBlockerForSlot(Timestamp start, Therapist therapist, int durationMinutes);
    QCoro::Task<void> openAbsenceDialogForSlot(Timestamp start, Timestamp end, Therapist therapist);
    QCoro::Task<void> saveAbsenceForSlot(Therapist therapist, DateTimeRange range, QString reason);
    QCoro::Task<void> openDayNoteDialog(QDate day);
    QCoro::Task<void> saveDayNote(QDate day, QString text);
    QCoro::Task<void> printDayPlan(QDate day);
    QCoro::Task<void> printQuickViewAppointments();
    QCoro::Task<void> openPatientSelectionForSlot(Timestamp start, Therapist therapist, int lengthMinutes);
    QCoro::Task<void> openAppointment(AppointmentWithDetails appointment);
    Q_INVOKABLE void cycleAppointmentStatus(qint64 appointmentId);
    Q_INVOKABLE void changeAppointmentStatus(qint64 appointmentId);
    Q_INVOKABLE void cancelAppointment(qint64 appointmentId);
    Q_INVOKABLE void markAllAppointmentsCompletedForDay(const QDateTime& day);
    Q_INVOKABLE void rescheduleAppointment(qint64 appointmentId, const QDateTime& newStart, qint64 therapistId);
    Q_INVOKABLE void resizeAppointment(qint64 appointmentId, const QDateTime& newStart, const QDateTime& newEnd);
    Q_INVOKABLE void createBlockerForSlot(const QDateTime& start, qint64 therapistId, int durationMinutes);
    Q_INVOKABLE void openAbsenceDialogForSlot(const QDateTime& start, const QDateTime& end, qint64 therapistId);
    Q_INVOKABLE void openDayNoteDialog(const QDateTime& day);
    Q_INVOKABLE void printDayPlan(const QDateTime& day);
    Q_INVOKABLE void openPatientSelectionForSlot(const QDateTime& start, qint64 therapistId, int lengthMinutes);
    Q_INVOKABLE void openAppointment(qint64 appointmentId);

    bool isAppointmentBilled(const AppointmentWithDetails& appointment) const;
    // Whether the active person may create an absence for the therapist, and whether only as a request.
    bool canCreateAbsenceFor(qint64 therapistId) const;
    bool absenceIsRequestOnly() const;
    bool isPrintingDayPlan() const { return m_printingDayPlan; }
    bool isPrintingQuickView() const { return m_printingQuickView; }
    bool isCreatingBlocker() const { return m_creatingBlocker; }
    // The quick view's appointment and prescription (set by the quick view).
    void setQuickView(std::optional<AppointmentWithDetails> appointment, std::optional<PrescriptionWithDetails> prescription);

    // ---- Quick view: a prescription's appointments beside the calendar (the panel), or in a dialog
    // Blockers open their dialog, appointments without a usable prescription their detail page.
    QCoro::Task<void> openAppointmentQuickView(AppointmentWithDetails appointment, bool asPanel = false);
    Q_INVOKABLE void openAppointmentQuickView(qint64 appointmentId, bool asPanel);
    Q_INVOKABLE void closeQuickView();
    // Closes the panel of whichever view model has one open.
    static void closeActiveQuickView();
    // The view model whose panel is open, if any.
    static CalendarViewModel* activeQuickView();
    // The therapists that name the appointments of the list, in the view model's order.
    std::vector<Therapist> quickViewTherapists() const;
    // The panel's actions: a row (or, given none, the panel's own appointment) opened after closing,
    // the status dialog for a row (or the panel's appointment) with the current prescription, the list
    // printed, the held mail.
    Q_INVOKABLE void openQuickViewRow(const QVariant& details = {});
    Q_INVOKABLE void changeQuickViewStatus(const QVariant& details = {});
    Q_INVOKABLE void printQuickView() { printQuickViewAppointments(); }
    Q_INVOKABLE void openQuickViewHeldMail();
    // One key-down while the panel is open: Escape closes, the arrows step. Whether it was handled.
    bool handleQuickViewKey(int key);
    bool isQuickViewOpen() const { return m_quickViewAppointment.has_value(); }
    const std::optional<AppointmentWithDetails>& quickViewAppointment() const { return m_quickViewAppointment; }
    const std::optional<PrescriptionWithDetails>& quickViewPrescription() const { return m_quickViewPrescription; }
    std::optional<qreal> quickViewAnchorX() const { return m_quickViewAnchorX; }
    QVariantMap quickViewMap() const { return m_quickViewContent; }
    QVariant quickViewAppointmentIdVariant() const;
    QVariant quickViewAnchorXVariant() const { return m_quickViewAnchorX ? QVariant(*m_quickViewAnchorX) : QVariant(); }

    // Asks the backend to prepare the held appointment-change mails; never fails. The started call
    // stays in a process-wide slot that openPendingMails waits for (at most 2 s).
    static std::shared_ptr<ChangeMailFlush> flushPendingChangeMails();
    static QCoro::Task<void> openPendingMails();
    // The backend call behind the flush (tests replace it); the registry's backend when not set.
    static std::function<QCoro::Task<void>()>& changeMailFunction();

    // ---- Action texts
    static QString blockerSlotLine(const Therapist& therapist, const Timestamp& start, const Timestamp& end);
    static QString blockerDialogText(const AppointmentWithDetails& blocker);
    static QString dayNoteDialogTitle(const QDate& day);
    static QString otherTherapistQuestion(const Therapist& therapist);
    // The message of a refused move or resize.
    static QString rescheduleErrorMessage(std::exception_ptr error);

    // ---- Day lookups of the day, week and nine-week views
    // The store the views draw from (the main store unless the dependencies gave another).
    AppointmentEventStore& eventStore() const { return m_store; }
    // QML's forms of the calendar-wide day lookups over that store (days as local date-times).
    Q_INVOKABLE bool hasPlannedAppointmentsForDay(const QDateTime& day) const;
    // The therapist ids as numbers.
    Q_INVOKABLE int plannedPastAppointmentsCountForDay(const QDateTime& day, const QVariantList& therapistIds) const;

    // A failure while taking a delivery of the named stream: reported (the stream's name and the
    // error's kind), then shown as an error toast, or written to the debug log before the screen is shown.
    void handleStreamError(const QString& streamName, std::exception_ptr error);

    void dispose() override;

Q_SIGNALS:
    // A new list of therapists with their working hours, shifts, absences and meetings arrived.
    void therapistDetailsChanged();

public:
    // ---- Rules without state
    // The date key "yyyy-MM-dd" of local calendar fields (the year as a plain number).
    static QString dateKey(const QDate& date);
    // Now; with weekends hidden a Saturday or Sunday gives the coming Monday at the current hour and minute.
    static Timestamp today(bool weekendsShown);
    // A Saturday or Sunday gives the following Monday at midnight; other dates stay.
    static Timestamp skipWeekend(const Timestamp& date);
    // The header of a page: the long date of a day; the month (and the end's month when it differs) of
    // a week or nine weeks, their Monday and end taken by calendar days.
    static QString formatHeader(CalendarViewMode mode, const QDate& date);
    // Minutes of the practice's default appointment: the exact preset texts, else the slot length.
    static int appointmentDurationFor(const std::optional<QString>& preset, int slotLength);

private:
    void subscribe();
    QCoro::Task<void> loadMainPreferences();
    // Writes the new absence (a request when requestOnly) with its toasts; false when it was not stored
    // or the view model went away.
    static QCoro::Task<bool> storeAbsence(OwnerGuard<CalendarViewModel> self, Therapist therapist, DateTimeRange range,
                                          QString reason, bool requestOnly);
    template <typename T, typename F>
    void listenGuarded(const Stream<T>& stream, const QString& name, F onData);

    void onLockState(const AppLockState& state);
    void onTherapists(const std::vector<TherapistWithDetails>& list);
    void onOffice(const std::optional<Office>& office);
    void onDayNotes(const std::vector<CalendarDayNote>& notes);
    void onInvoices(const std::vector<Invoice>& invoices);

    bool isSingleSelect(CalendarViewMode mode) const;
    std::vector<Therapist> offeredTherapists() const;
    std::vector<Therapist> mainDefault(const std::vector<Therapist>& offered) const;
    std::vector<Therapist> remap(const std::vector<Therapist>& list) const;
    std::vector<Therapist> selectionForMode(CalendarViewMode mode) const;
    void stashSelection();
    void applySelection(bool reset);
    void selectionChanged(std::vector<Therapist> selection);
    void saveMainSelection();
    void applyEventFilter();
    void enforceWeekendVisibility();

    // Copies of the state with one part recomputed.
    CalendarState withDayNotes(CalendarState s) const;
    CalendarState withWorkingHourSpan(CalendarState s) const;
    void refreshDayNotes() { setState(withDayNotes(state())); }
    void recomputeWorkingHourSpan() { setState(withWorkingHourSpan(state())); }
    Timestamp clampToPastFloor(const Timestamp& date);
    void moveTo(const Timestamp& date, bool animate);
    bool contextMounted() const;

    // ---- Action internals
    bool blockIfBilled(const AppointmentWithDetails& appointment);
    bool blockIfNoTimeChangeRight();
    bool blockIfConcluded(const AppointmentWithDetails& appointment);
    std::optional<QString> resizeBlockReason(const AppointmentWithDetails& appointment, const Timestamp& newStart,
                                             const Timestamp& newEnd) const;
    QCoro::Task<void> pushStatusUpdate(AppointmentWithDetails unchanged, Appointment changed, QString failureMessage);
    void startStatusPush(AppointmentWithDetails unchanged, Appointment changed, QString failureMessage,
                         std::function<void()> afterwards = {});
    void trackManualStatusTap(const AppointmentWithDetails& appointment);
    void resetManualStatusTapTracking();
    QCoro::Task<void> applyDialogStatus(AppointmentWithDetails appointment, AppointmentStatus status,
                                        std::optional<QString> reason, std::optional<PrescriptionWithDetails> prescription);
    QCoro::Task<void> openBlockerDialog(AppointmentWithDetails blocker);
    QCoro::Task<void> deleteBlocker(AppointmentWithDetails blocker);
    void navigateTo(const RouteValue& route);
    DialogHost& dialogs() const;
    std::optional<AppointmentWithDetails> storedAppointment(qint64 appointmentId) const;
    std::optional<Therapist> therapistById(qint64 therapistId) const;
    // The appointment's prescription with its appointments, from the local cache.
    QCoro::Task<std::optional<PrescriptionWithDetails>> cachedPrescription(Appointment appointment) const;

    // ---- Quick view internals
    // The first value of the prescription's stream; none when it fails, is missing or is an orphan.
    QCoro::Task<std::optional<PrescriptionWithDetails>> readQuickViewPrescription(std::optional<qint64> id) const;
    void showQuickViewPanel(AppointmentWithDetails appointment, PrescriptionWithDetails prescription);
    void followQuickViewPrescription(qint64 prescriptionId);
    QCoro::Task<void> showQuickViewDialog(AppointmentWithDetails appointment, PrescriptionWithDetails prescription);
    void refreshQuickViewContent();
    // Stops following the prescription, lets the keys go and gives up the active slot.
    void releaseQuickView();
    void attachQuickViewKeys();
    void detachQuickViewKeys();
    bool stepQuickViewInColumn(int delta);
    bool stepQuickViewAcrossColumns(int delta);
    bool stepQuickViewToDay(int delta);
    QCoro::Task<void> moveQuickViewTo(AppointmentWithDetails tile);
    std::vector<AppointmentWithDetails> quickViewTilesOn(const QDate& day) const;
    std::vector<qint64> quickViewColumnOrder() const;

    std::optional<QDate> m_lastTapDay;
    std::optional<Timestamp> m_lastTapTime;
    int m_tapCount = 0;
    bool m_printingDayPlan = false;
    bool m_printingQuickView = false;
    bool m_creatingBlocker = false;
    std::optional<AppointmentWithDetails> m_quickViewAppointment;
    std::optional<PrescriptionWithDetails> m_quickViewPrescription;
    std::optional<qreal> m_quickViewAnchorX;
    QVariantMap m_quickViewContent;
    Subscription m_quickViewSubscription;
    std::unique_ptr<QObject> m_quickViewKeys;

    Dependencies m_deps;
    AppointmentEventStore& m_store;
    CalendarKeys m_keys;
    TextController m_search;
    bool m_officeShowsWeekends = false;
    bool m_isTherapistAccess = false;
    std::optional<qint64> m_activeTherapistId;
    std::optional<std::vector<qint64>> m_savedTherapistIds;
    std::optional<CalendarViewMode> m_savedViewMode;
    std::optional<qint64> m_officeId;
    std::vector<Therapist> m_multiSelection;
    std::vector<Therapist> m_singleSelection;
    bool m_isNarrowLayout = false;
    std::optional<QString> m_officeZip;
    SchedulingMode m_schedulingMode = SchedulingMode::fixed;
    std::map<QString, CalendarDayNote> m_dayNotesByKey;
    std::vector<TherapistWithDetails> m_therapistsWithDetails;
    bool m_weekendFilterEnabled = true;
    Subscription m_refreshTimer;
    QMetaObject::Connection m_todayRequest;
    bool m_pastFloorHintShown = false;
    QSet<qint64> m_billedPrescriptionIds;
};

}  // namespace halvex
