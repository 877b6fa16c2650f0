#pragma once

#include "core/date_time_range.h"
#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/office_permissions.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/office/office_image_uploader.h"
#include "data/entities/db/working_time_plan.h"
#include "data/services/therapist/appointment_conflicts_flow.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/focus_request.h"
#include "ui/office/screens/therapists/detail/absence_statistics.h"
#include "ui/office/screens/therapists/detail/pending_ticks.h"
#include "ui/office/screens/therapists/detail/therapist_detail_state.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class HolidayService;
class NameService;
class OfficeService;
class PermissionService;
class TherapistReassignmentService;
class TherapistService;
class TimerSource;
class UniversalAssociationService;
class UniversalEntityService;
class UniversalOneToManyService;

// The tabs of an existing therapist's page, in their order; the treatment and Heilpraktiker tabs only
// with the roles that use them.
enum class TherapistDetailTab { stammdaten, arbeitszeiten, abwesenheiten, behandlungen, heilpraktiker };

// The therapist detail: one therapist (or a new one being entered) with the master-data form, the
// practice's treatments and service blocks, the rights of the person at the device, the editing
// operations, the absences with requests and approval, and the yearly absence statistics.
class TherapistDetailViewModel : public StateViewModel<TherapistDetailState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its route's arguments by the page that shows it.")
    Q_PROPERTY(TextController* firstName READ firstName CONSTANT)
    Q_PROPERTY(TextController* lastName READ lastName CONSTANT)
    Q_PROPERTY(TextController* email READ email CONSTANT)
    Q_PROPERTY(TextController* phone READ phone CONSTANT)
    Q_PROPERTY(TextController* vacationDays READ vacationDays CONSTANT)
    Q_PROPERTY(FocusRequest* firstNameFocus READ firstNameFocusRequest CONSTANT)
    Q_PROPERTY(FocusRequest* lastNameFocus READ lastNameFocusRequest CONSTANT)
    Q_PROPERTY(int activeTab READ activeTab NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool isTherapistRole READ isTherapistRole NOTIFY changed)
    Q_PROPERTY(bool isTestPractice READ isTestPractice NOTIFY changed)
    Q_PROPERTY(QVariant activeTherapistId READ activeTherapistIdValue NOTIFY changed)
    Q_PROPERTY(bool showWeekends READ showWeekends NOTIFY changed)
    Q_PROPERTY(bool rosterMode READ rosterMode NOTIFY changed)
    Q_PROPERTY(bool isOwnTherapist READ isOwnTherapist NOTIFY changed)
    Q_PROPERTY(bool canManageThisTherapist READ canManageThisTherapist NOTIFY changed)
    Q_PROPERTY(bool canEditImage READ canEditImage NOTIFY changed)
    Q_PROPERTY(bool canSeePersonalSections READ canSeePersonalSections NOTIFY changed)
    Q_PROPERTY(bool availabilityMissing READ availabilityMissing NOTIFY changed)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY changed)
    Q_PROPERTY(QString calendarFeedUrl READ calendarFeedUrlText NOTIFY changed)
    Q_PROPERTY(bool absencesAreRequestOnly READ absencesAreRequestOnly NOTIFY changed)
    Q_PROPERTY(bool canModerateAbsences READ canModerateAbsences NOTIFY changed)
    Q_PROPERTY(int openAbsenceRequestCount READ openAbsenceRequestCount NOTIFY changed)
    // {id, label, index, badge ({tone: "error", count, text} or null)} per tab present.
    Q_PROPERTY(QVariantList tabs READ tabList NOTIFY changed)
    // {year, totalDays, vacationDaysPerYear, plannedVacationDays, daysByReason [{reason, label, days}]}.
    Q_PROPERTY(QVariantList absenceStatistics READ absenceStatisticsList NOTIFY changed)
    // The therapist's working time for the working-hours and roster sections (workingTimeValues); empty
    // without a therapist.
    Q_PROPERTY(QVariantMap workingTime READ workingTimeValueMap NOTIFY changed)
public:
    static constexpr int kFirstFocusDelayMs = 300;

    struct Dependencies {
        UniversalEntityService* entities = nullptr;
        UniversalAssociationService* links = nullptr;
        UniversalOneToManyService* children = nullptr;
        OfficeService* office = nullptr;
        TherapistService* therapists = nullptr;
        TherapistReassignmentService* reassignment = nullptr;
        AppointmentConflictsFlow* conflicts = nullptr;
        HolidayService* holidays = nullptr;
        // Sets PINs; the lock states come from `lockStates`.
        AppLockService* appLock = nullptr;
        Stream<AppLockState> lockStates;
        // The rights of the person at the device (current value and changes); none: no rights.
        PermissionService* permissions = nullptr;
        ToastService* toast = nullptr;
        // The backend's base address, for the calendar-feed link.
        QString backendUrl;
        // The dialog for a new PIN (explanation, title): none when closed without one; the standard
        // dialog when unset.
        std::function<QCoro::Task<std::optional<QString>>(QString message, QString title)> promptNewPin;
        // The picture file dialog: none when closed without a file; the practice's picture picker when unset.
        ImagePicker pickImage;
        // The first-name focus after the first frame waits on these; the system's timers when unset.
        TimerSource* timers = nullptr;
    };
    static Dependencies registryDependencies();

    TherapistDetailViewModel(std::optional<TherapistWithDetails> therapist,
                             std::vector<TherapistWithDetails> existingTherapists, int initialTab, Dependencies deps,
                             QObject* parent = nullptr);
    ~TherapistDetailViewModel() override;

    // The view calls this once after its first frame (a new therapist's first-name focus waits for it).
    Q_INVOKABLE void firstFrameDrawn();
    void dispose() override;

    // ---- Rights of the person at the device
    // The device is used in therapist access by the very therapist shown.
    bool isOwnTherapist() const;
    bool canManageThisTherapist() const;
    bool canEditImage() const;
    bool canSeePersonalSections() const;
    // Absences of a person without the right to manage them become requests.
    bool absencesAreRequestOnly() const { return !can(OfficePermission::manageAbsences); }
    bool canModerateAbsences() const { return can(OfficePermission::manageAbsences); }
    const OfficePermissions& permissions() const { return m_permissions; }
    bool isAdmin() const { return m_isAdmin; }
    bool isTherapistRole() const { return m_isTherapistRole; }
    bool isTestPractice() const { return m_isTestPractice; }
    std::optional<qint64> activeTherapistId() const { return m_activeTherapistId; }

    // ---- The practice
    bool showWeekends() const { return m_showWeekends; }
    SchedulingMode schedulingMode() const { return m_schedulingMode; }
    bool rosterMode() const { return m_schedulingMode == SchedulingMode::roster; }
    const std::optional<QString>& postalCode() const { return m_postalCode; }

    // ---- Form and tabs
    bool availabilityMissing() const;
    bool hasUnsavedChanges() const;
    std::vector<TherapistDetailTab> tabs() const;
    int activeTab() const { return m_activeTab; }
    Q_INVOKABLE void setActiveTab(int index);
    Q_INVOKABLE void toggleAssignmentEditMode();
    bool isSaving() const { return m_saving; }

    // ---- Editing (none of them runs for a person who lacks its right; refusals show nothing)
    QCoro::Task<void> saveTherapist();
    Q_INVOKABLE void editTherapist();
    Q_INVOKABLE void cancelEditTherapist();
    Q_INVOKABLE void confirmDiscardUnsavedChanges();
    // The user took the first-name suggestion: the last-name field takes the focus after the next frame.
    Q_INVOKABLE void selectName(const QString& name);
    void updateGender(std::optional<GenderType> gender);
    QCoro::Task<void> toggleRole(TherapistRole role, bool selected);
    QCoro::Task<void> toggleServiceBlock(qint64 serviceBlockId, bool selected);
    QCoro::Task<void> onTreatmentToggle(Treatment treatment, bool selected);
    // A colour of the therapist palette; any other colour changes nothing.
    QCoro::Task<void> updateColor(QColor color);
    QCoro::Task<void> setTherapistPin();
    // True when the therapist was marked deleted.
    QCoro::Task<bool> deleteTherapist();
    QCoro::Task<void> removeImage();
    QCoro::Task<void> pickAndUploadImage();
    QCoro::Task<void> uploadImageFromBytes(QByteArray bytes);
    QCoro::Task<void> generateCalendarFeedToken();
    QCoro::Task<void> disableCalendarFeed();
    // The administration's activation switch: `active` inverted, without a message.
    QCoro::Task<void> toggleActive();
    // The subscription link of the therapist's calendar feed; none without a token.
    std::optional<QString> calendarFeedUrl() const;
    // "<uuid v4><uuid v4 without dashes>", lower case: 68 characters.
    static QString newCalendarFeedToken();

    // ---- Absences
    int openAbsenceRequestCount() const;
    std::vector<AbsenceYearStatistics> absenceStatistics() const;
    QCoro::Task<void> onAddAbsence(DateTimeRange range, QString reason);
    // `base`: the absence as the page showed it.
    QCoro::Task<void> onEditAbsence(TherapistAbsence absence, TherapistAbsence base);
    // The values of an absence that its dialog edits.
    struct AbsenceFields {
        Timestamp start, end;
        QString reason;
    };
    // Saves a dialog's edit of the shown absence with this id: only the fields whose value differs from
    // what the dialog opened with are sent, so a field another device changed since stays.
    QCoro::Task<void> onEditAbsenceFrom(qint64 id, AbsenceFields edited, AbsenceFields opened);
    QCoro::Task<void> onDeleteAbsence(TherapistAbsence absence);
    QCoro::Task<void> onApproveAbsence(TherapistAbsence absence);
    // Lets the user settle the appointments that `change` (a write of the shown therapist's working time)
    // leaves uncovered, running `change` as the flow's step; without conflicts, therapist or screen the
    // change runs at once. True when the change was stored and its follow-up writes succeeded.
    QCoro::Task<bool> resolveAppointmentConflicts(std::vector<AppointmentWithDetails> conflicts,
                                                  WorkingTimeChange change,
                                                  WorkingTimeChangeKind kind = WorkingTimeChangeKind::absence);

    // ---- Working time (therapist_detail_working_hours.cpp)
    // The plan the page shows now, as an editor opened on it starts from.
    OpenedWorkingHours openedWorkingHours() const;
    // Stores the weeks below `rotationWeeks` of the plan with the rotation, after the conflict step, as a
    // change of what its editor opened with (`opened`; none: the page's plan now): a day another desk
    // changed since stays as it is there, and the rotation is written only when the editor changed it.
    // The conflict step asks about the appointments the change puts outside the plan. True when stored;
    // false when refused, cancelled or failed (the user has been told).
    QCoro::Task<bool> saveWorkingHoursPlan(int rotationWeeks, WorkingHoursPlan hoursByWeek,
                                           std::optional<OpenedWorkingHours> opened = std::nullopt);
    // For QML: what an editor opening now starts from (an OpenedWorkingHours), handed back with its save.
    Q_INVOKABLE QVariant workingHoursBase() const;
    // The plan as QML hands it over (working_hours::planFromVariant) with the editor's base; answers
    // whether it was stored.
    Q_INVOKABLE QmlAnswer* saveWorkingHours(int rotationWeeks, const QVariant& hoursByWeek, const QVariant& opened);
    // The roster page of the shown therapist.
    Q_INVOKABLE void openShiftSchedule();

    // ---- QML entry points over the operations above (stored enumeration texts, ids, date-times)
    Q_INVOKABLE QmlAnswer* save() { return QmlAnswer::of(saveTherapist()); }
    Q_INVOKABLE void setGender(const QString& memberName);
    Q_INVOKABLE QmlAnswer* setRole(const QString& stored, bool selected);
    Q_INVOKABLE QmlAnswer* setServiceBlock(qint64 id, bool selected) { return QmlAnswer::of(toggleServiceBlock(id, selected)); }
    Q_INVOKABLE QmlAnswer* setTreatment(qint64 treatmentId, bool selected);
    Q_INVOKABLE QmlAnswer* setColorIndex(int paletteIndex);
    Q_INVOKABLE QmlAnswer* changePin() { return QmlAnswer::of(setTherapistPin()); }
    // Answers true when the therapist was deleted.
    Q_INVOKABLE QmlAnswer* remove() { return QmlAnswer::of(deleteTherapist()); }
    Q_INVOKABLE QmlAnswer* removePicture() { return QmlAnswer::of(removeImage()); }
    Q_INVOKABLE QmlAnswer* pickPicture() { return QmlAnswer::of(pickAndUploadImage()); }
    Q_INVOKABLE QmlAnswer* uploadPicture(const QByteArray& bytes) { return QmlAnswer::of(uploadImageFromBytes(bytes)); }
    Q_INVOKABLE QmlAnswer* createFeedLink() { return QmlAnswer::of(generateCalendarFeedToken()); }
    Q_INVOKABLE QmlAnswer* disableFeed() { return QmlAnswer::of(disableCalendarFeed()); }
    Q_INVOKABLE QmlAnswer* switchActive() { return QmlAnswer::of(toggleActive()); }
    Q_INVOKABLE QmlAnswer* addAbsence(const QDateTime& start, const QDateTime& end, const QString& reason);
    // The shown therapist's absence with this id, changed or acted on; nothing for an unknown id.
    // `opened`: the start, end and reason the dialog opened with (the shown ones when not given).
    Q_INVOKABLE QmlAnswer* editAbsence(qint64 id, const QDateTime& start, const QDateTime& end,
                                           const QString& reason, const QVariantMap& opened = {});
    Q_INVOKABLE QmlAnswer* deleteAbsence(qint64 id);
    Q_INVOKABLE QmlAnswer* approveAbsence(qint64 id);

    // ---- Fields
    TextController firstNameController, lastNameController, emailController, phoneController, vacationDaysController;
    FocusRequest firstNameFocus, lastNameFocus;
    TextController* firstName() { return &firstNameController; }
    TextController* lastName() { return &lastNameController; }
    TextController* email() { return &emailController; }
    TextController* phone() { return &phoneController; }
    TextController* vacationDays() { return &vacationDaysController; }
    FocusRequest* firstNameFocusRequest() { return &firstNameFocus; }
    FocusRequest* lastNameFocusRequest() { return &lastNameFocus; }
    const NameService& nameService() const { return *m_nameService; }

Q_SIGNALS:
    // Listeners are to rebuild without a new state value.
    void changed();

private:
    bool can(OfficePermission p) const { return m_permissions.can(p); }
    void notify() { Q_EMIT changed(); }
    void announce(TherapistDetailState next) {
        setState(std::move(next));
        notify();
    }
    // The loaded therapist's record; none for a new one.
    const Therapist* record() const { return state().therapist ? &state().therapist->therapist : nullptr; }
    QString calendarFeedUrlText() const { return calendarFeedUrl().value_or(QString()); }
    QVariant activeTherapistIdValue() const {
        return m_activeTherapistId ? QVariant(*m_activeTherapistId) : QVariant();
    }
    QVariantList tabList() const;
    QVariantList absenceStatisticsList() const;
    QVariantMap workingTimeValueMap() const;
    std::optional<TherapistAbsence> shownAbsence(qint64 id) const;
    // What a QML entry point answers when it has nothing to do.
    static QCoro::Task<void> noOperation() { co_return; }

    // ---- Feeds (listeners of the streams)
    void listenForOfficeSettings();
    void listenForAllTreatments();
    void listenForServiceBlocks();
    void listenToCurrentUserRole();
    void listenForTherapist(qint64 id);
    void onTherapist(const TherapistWithDetails& next);
    void onLockState(const AppLockState& lock);
    // Fills the five texts, roles, service blocks and gender from the record (roles and blocks with the
    // ticks still open over it).
    void initializeWithTherapist(const Therapist& t);
    // In edit mode: what the user has not changed since `before` follows `after`; roles and blocks follow
    // `after` with the open ticks over it.
    void refillUntouched(const Therapist& before, const Therapist& after);
    // The record's roles and service blocks with the ticks still open over them.
    std::vector<TherapistRole> shownRoles(const Therapist& t) const;
    std::vector<qint64> shownServiceBlocks(const Therapist& t) const;

    // ---- Writes
    QCoro::Task<bool> writeTherapistFields(qint64 id, Json fields);
    // Writes the queued ticks of one list column in order, one write at a time, each adding or removing
    // its member with `write(member, selected)`, as a confirmed job (none when a sender of that column
    // already runs: it sends the new tick too). `told` says each outcome; both capture no page.
    template <typename T, typename Write, typename Told>
    ConfirmedJob* sendTicks(const std::shared_ptr<PendingTicks<T>>& ticks, Write write, Told told);
    QCoro::Task<void> saveNewTherapist(QString first, QString last, std::optional<qint64> vacation);
    QCoro::Task<void> updateLoadedTherapist(QString first, QString last, std::optional<qint64> vacation);
    // Runs an image operation of the therapist service and tells its outcome.
    QCoro::Task<void> imageOperation(std::function<QCoro::Task<bool>(qint64)> run, QString done, QString failed);
    // The absence edit and delete guard: the therapist may be managed, and the person manages absences
    // or the absence is a request.
    bool mayChangeAbsence(const TherapistAbsence& absence) const;
    static QCoro::Task<bool> storeNewAbsence(UniversalOneToManyService* children, ToastRef toasts,
                                             QPointer<QObject> where, TherapistAbsence absence, bool request);

    Dependencies m_deps;
    std::unique_ptr<NameService> m_nameService;
    OfficePermissions m_permissions;
    bool m_isAdmin = false;
    bool m_isTherapistRole = false;
    bool m_isTestPractice = false;
    std::optional<qint64> m_activeTherapistId;
    bool m_showWeekends = false;
    SchedulingMode m_schedulingMode = SchedulingMode::fixed;
    std::optional<QString> m_postalCode;
    int m_activeTab = 0;
    bool m_saving = false;
    // Ticks of the roles and the service blocks that the stored record may not show yet.
    // Shared with the confirmed job that sends them.
    std::shared_ptr<PendingTicks<TherapistRole>> m_roleTicks = std::make_shared<PendingTicks<TherapistRole>>();
    std::shared_ptr<PendingTicks<qint64>> m_blockTicks = std::make_shared<PendingTicks<qint64>>();
    bool m_therapistListened = false;
    bool m_firstFrameDone = false;
    Subscription m_firstFocus;
};

}  // namespace halvex
