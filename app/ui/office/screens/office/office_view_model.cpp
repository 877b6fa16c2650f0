/*
 * Collects streams, writers and callbacks from the service registry, and the constructor
 * subscribes to the streams to keep the state, the rights, the lock state and the meetings
 * current. Calls from the screen are checked against these and then run as coroutines that may
 * wait for a dialog or a write. Such a coroutine can outlast the view model, so what it needs
 * after a wait is copied into it beforehand, or a guard is tested before members are used again.
 */
#include "ui/office/screens/office/office_view_model.h"

#include "core/debug_log.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_meeting_writer.h"
#include "data/services/office/office_pictures.h"
#include "data/services/office/office_service.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/office/documents/pdf_file_picker.h"
#include "ui/office/screens/office/office_tabs.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "utils/bank_callback_address.h"

#include <QDir>

namespace halvex {

namespace {

// Meetings cross to QML as minutes since midnight: 570 becomes 9:30 here, and minutesOf turns 9:30
// back into 570.
TimeOfDay timeOf(int minutes) { return TimeOfDay{.hour = minutes / 60, .minute = minutes % 60}; }
int minutesOf(const TimeOfDay& t) { return t.hour * 60 + t.minute; }

}  // namespace

OfficeViewModel::Dependencies OfficeViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isRegistered<OfficeService>()) d.office = registry.get<OfficeService>().observeOffice();
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.treatments = entities.observe<Treatment>();
        d.serviceBlocks = entities.observe<HeilpraktikerServiceBlock>();
        d.therapists = entities.observe<Therapist>();
        wireDocuments(d, entities);
        wireAnamnesisForms(d, entities);
    }
    d.pickPdf = [] { return pickPdfFile(); };
    d.push = [](QObject* context, const RouteValue& route) { (void)pushRoute(context, route); };
    // The writer is built from all three services, so if one is missing the meetings are neither
    // observed nor written.
    if (registry.isReady<UniversalOneToManyService>() && registry.isRegistered<db::TherapistMeetingDao>() &&
        registry.isRegistered<OfficeService>()) {
        auto& children = registry.get<UniversalOneToManyService>();
        d.meetings = children.observe<TherapistMeeting>();
        d.meetingWriter = std::make_shared<OfficeMeetingWriter>(children, registry.get<db::TherapistMeetingDao>(),
                                                                registry.get<OfficeService>(), ToastService::shared());
    }
    if (registry.isRegistered<AppLockService>()) d.lockStates = registry.get<AppLockService>().observeState();
    if (registry.isReady<PermissionService>()) d.permissions = registry.get<PermissionService>().observe();
    d.settings = OfficeSettingsWriter::fromRegistry();
    // Looks the service up at each call, so one that becomes ready after this view model was built
    // is still reached.
    d.applySalutation = [](const QString& policy) {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (r.isReady<SalutationService>()) r.get<SalutationService>().setFromString(policy);
    };
    d.promptQuestionnairePin = [](QPointer<QObject> context) { return promptForQuestionnairePin(context); };
    if (registry.isRegistered<OfficeService>()) {
        // Captures the service by reference: the registry's OfficeService has to outlive each copy
        // of this function.
        auto& office = registry.get<OfficeService>();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    if (registry.isReady<UniversalEntityService>())
        d.invokeFunction = functionInvokerFor(registry.get<UniversalEntityService>().client());
    d.pictures = OfficePictures::fromRegistry();
    d.bankCallbackUrl = bankCallbackAddress();
    d.startedFromBankReturn = [] { return QDir::currentPath().contains(u"baReentry"_qs); };
    d.openDetails = [](QObject* context, std::optional<Office> office, std::optional<QString> focusField) {
        (void)pushRoute(context, routeTo(OfficeDetailRouteArgs{.office = std::move(office), .focusField = std::move(focusField)}));
    };
    return d;
}

OfficeViewModel::OfficeViewModel(QObject* parent) : OfficeViewModel(registryDependencies(), parent) {}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// from. The rights start as none, which keeps editing closed until the permissions stream
// delivers.
OfficeViewModel::OfficeViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<OfficeState>(OfficeState{}, deps.toast, parent),
      m_deps(std::move(deps)),
      m_rights(PermissionService::noRights()) {
    // The state listeners copy the current state, replace their own part and set it again, so the
    // streams can deliver in any order without undoing one another.
    listenTo(
        m_deps.treatments,
        [this](const std::vector<Treatment>& list) {
            OfficeState next = state();
            next.treatments = list;
            setState(std::move(next));
        },
        errorToast(u"Laden der Behandlungen fehlgeschlagen."_qs));
    listenTo(
        m_deps.serviceBlocks,
        [this](const std::vector<HeilpraktikerServiceBlock>& list) {
            OfficeState next = state();
            next.serviceBlocks = list;
            setState(std::move(next));
        },
        errorToast(u"Laden der Leistungsblöcke fehlgeschlagen."_qs));
    listenTo(
        m_deps.office,
        [this](const std::optional<Office>& office) {
            // When the record is missing the form is left as it was, while the state below does
            // take over the empty record.
            if (office) m_details.setFrom(*office);
            OfficeState next = state().withOffice(office);
            next.slotLength = office ? office->slotLength : std::nullopt;
            setState(std::move(next));
            // Both checks come after setState so that they find the new record in the state. They
            // run on each delivery and limit themselves to one action per view model.
            maybeHandleBankReturn();
            maybeAutoVerifyEmailDomain();
        },
        errorToast(u"Laden der Praxis fehlgeschlagen."_qs));
    listenTo(
        m_deps.documents,
        [this](const std::vector<OfficeDocument>& list) {
            OfficeState next = state();
            next.documents = list;
            setState(std::move(next));
        },
        errorToast(u"Laden der Dokumente fehlgeschlagen."_qs));
    listenTo(
        m_deps.anamnesisForms,
        [this](const std::vector<AnamnesisForm>& list) {
            OfficeState next = state();
            // The list is rebuilt from each delivery, so a form that has since been marked deleted
            // drops out.
            next.anamnesisForms.clear();
            for (const AnamnesisForm& f : list)
                if (!f.deleted) next.anamnesisForms.push_back(f);
            setState(std::move(next));
        },
        errorToast(u"Laden der Anamnesebögen fehlgeschlagen."_qs));
    listenTo(
        m_deps.therapists,
        [this](const std::vector<Therapist>& list) {
            OfficeState next = state();
            next.therapists = list;
            // A failure here is only logged, unlike the lists above, which report theirs with a
            // toast.
            setState(std::move(next));
        },
        [](const StreamError& e) { debugLog(u"❌ Therapisten konnten nicht geladen werden: "_qs + e.message); });
    // The lock state and the rights are members outside OfficeState, so setState does not announce
    // them; accessChanged makes QML read the dependent properties again.
    listenTo(m_deps.lockStates, [this](const AppLockState& lock) {
        m_lock = lock;
        Q_EMIT accessChanged();
    });
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        m_rights = rights;
        Q_EMIT accessChanged();
        // The record and the rights can arrive in either order, so the domain check is started
        // from both listeners.
        maybeAutoVerifyEmailDomain();
    });
    // Deleted rows are dropped here, and the lookups by id search only m_meetings, so a deleted
    // meeting can be neither changed nor deleted again.
    listenTo(m_deps.meetings, [this](const std::vector<TherapistMeeting>& list) {
        m_meetings.clear();
        for (const TherapistMeeting& m : list)
            if (!m.deleted) m_meetings.push_back(m);
        Q_EMIT meetingsChanged();
    });
}

void OfficeViewModel::openDetails(const QString& focusField) {
    if (!canEditDetails() || !m_deps.openDetails) return;
    m_deps.openDetails(context(), state().officeRecord(),
                       focusField.isEmpty() ? std::nullopt : std::optional<QString>(focusField));
}

void OfficeViewModel::pickPicture(bool invoiceLogo) {
    (void)pickAndUpload(invoiceLogo ? OfficePicture::invoiceLogo : OfficePicture::image);
}

// Everything needed after the dialog (toasts, context, picture service) is taken into locals
// first; no member may be touched after the co_await.
QCoro::Task<void> OfficeViewModel::pickAndUpload(OfficePicture picture) {
    const auto record = state().officeRecord();
    // Without a stored record or the right it ends silently; a missing picture service, in
    // contrast, ends in the error toast.
    if (!record || !record->id || !canEditDetails()) co_return;
    // The uploads outlive this view model when the screen goes while the dialog is open; their outcome is
    // told then too.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    auto pictures = m_deps.pictures;
    bool uploaded = false;
    if (pictures) uploaded = co_await pictures->pickAndUpload(picture, *record->id);
    if (uploaded)
        toasts->logInfo(where, officePictureToast(picture, true));
    else
        toasts->logError(where, officePictureToast(picture, false));
}

// Three of the conditions come from the lock state and the rights, room management and the badge
// counts from the record state, so the result can change with either.
QVariantList OfficeViewModel::tabs() const {
    const OfficeTabAccess access{.admin = isAdmin(),
                                 .settingsRight = can(OfficePermission::officeSettings),
                                 .historyRight = can(OfficePermission::viewHistory),
                                 .roomManagement = state().roomManagementEnabled()};
    return officeTabs(access, state().setupIssueCount(), state().emptyCategoryCount());
}

// The answer has three values, and a caller has to compare it with true: both false and no answer
// mean not confirmed.
QCoro::Task<std::optional<bool>> OfficeViewModel::alert(DialogAlertArgs args) {
    if (m_deps.alert) co_return co_await m_deps.alert(std::move(args));
    co_return co_await showDialogAlert(std::move(args));
}

// ---- Questionnaire PIN

void OfficeViewModel::setQuestionnairePin() { (void)promptQuestionnairePin(); }

QCoro::Task<void> OfficeViewModel::promptQuestionnairePin() {
    QPointer<QObject> screen = context();
    if (!screen || !m_deps.promptQuestionnairePin) co_return;
    // The prompt outlives this view model when the screen goes while it is open.
    auto prompt = m_deps.promptQuestionnairePin;
    co_await prompt(screen);
}

// ---- Meetings

QVariantList OfficeViewModel::meetingRows() const {
    // An absent id or therapist becomes an invalid QVariant, which changedMeeting reads back as
    // none. A meeting from 8:15 to 9:00 gives startMinutes 495 and endMinutes 540.
    QVariantList out;
    for (const TherapistMeeting& m : m_meetings)
        out << QVariantMap{
            {u"id"_qs, m.id ? QVariant::fromValue(*m.id) : QVariant()},
            {u"therapistId"_qs, m.therapistId ? QVariant::fromValue(*m.therapistId) : QVariant()},
            {u"officeId"_qs, QVariant::fromValue(m.officeId)},
            {u"createdAt"_qs, m.createdAt.toQDateTime().toString(Qt::ISODateWithMs)},
            {u"title"_qs, m.title},
            {u"weekday"_qs, m.weekday},
            {u"startMinutes"_qs, minutesOf(m.startTime)},
            {u"endMinutes"_qs, minutesOf(m.endTime)},
        };
    return out;
}

std::optional<TherapistMeeting> OfficeViewModel::changedMeeting(const QVariantMap& changed) const {
    const QVariant id = changed.value(u"id"_qs);
    if (!id.isValid() || id.isNull()) return std::nullopt;
    for (const TherapistMeeting& stored : m_meetings) {
        // A stored meeting without an id never equals the number and is passed over.
        if (stored.id != id.toLongLong()) continue;
        const QVariant therapist = changed.value(u"therapistId"_qs);
        // The map must be complete: only officeId falls back to the stored value, while a missing
        // title becomes empty, a missing weekday 0 and a missing start 0:00. The creation time is
        // taken from the stored meeting, not from the map.
        return TherapistMeeting{
            .id = stored.id,
            .createdAt = stored.createdAt,
            .therapistId = therapist.isValid() && !therapist.isNull() ? std::optional<qint64>(therapist.toLongLong())
                                                                      : std::nullopt,
            .officeId = changed.value(u"officeId"_qs, QVariant::fromValue(stored.officeId)).toLongLong(),
            .title = changed.value(u"title"_qs).toString(),
            .weekday = changed.value(u"weekday"_qs).toInt(),
            .startTime = timeOf(changed.value(u"startMinutes"_qs).toInt()),
            .endTime = timeOf(changed.value(u"endMinutes"_qs).toInt()),
            .deleted = false,
        };
    }
    return std::nullopt;
}

// The writer is held by the running write, so it outlives this view model if need be.
void OfficeViewModel::saveMeeting(const QString& title, int weekday, int startMinutes, int endMinutes) {
    if (!m_deps.meetingWriter) return;
    // The lambda captures nothing and takes parameters because a coroutine copies its parameters
    // into its own frame, whereas captures would die with the temporary lambda at the end of this
    // statement.
    [](std::shared_ptr<OfficeMeetingWriter> w, QPointer<QObject> screen, QString t, int day, TimeOfDay start,
       TimeOfDay end) -> QCoro::Task<void> {
        co_await w->saveMeeting(screen, t, day, start, end);
    }(m_deps.meetingWriter, context(), title, weekday, timeOf(startMinutes), timeOf(endMinutes));
}

void OfficeViewModel::updateMeeting(const QVariantMap& changed, const QVariantMap& opened) {
    (void)onUpdateMeeting(changed, opened);
}

// Not a coroutine itself: it does its checks and reads the members at once, then returns the task
// of a lambda that holds its own copies.
QCoro::Task<bool> OfficeViewModel::onUpdateMeeting(QVariantMap changed, QVariantMap opened) {
    const auto meeting = changedMeeting(changed);
    if (!m_deps.meetingWriter || !meeting) return []() -> QCoro::Task<bool> { co_return false; }();
    // The base is what the writer compares the change with. If the editor's map is empty, is
    // unknown or belongs to another meeting (opened 7, changed 9), the stored meeting 9 takes its
    // place.
    std::optional<TherapistMeeting> base = opened.isEmpty() ? std::nullopt : changedMeeting(opened);
    if (!base || base->id != meeting->id)
        for (const TherapistMeeting& stored : m_meetings)
            if (stored.id == meeting->id) base = stored;
    return [](std::shared_ptr<OfficeMeetingWriter> w, QPointer<QObject> screen, TherapistMeeting m,
              TherapistMeeting b) -> QCoro::Task<bool> {
        // The fallback to the meeting itself is a formality: changedMeeting found its id in
        // m_meetings, so the loop above finds it as well.
        co_return co_await w->updateMeeting(screen, std::move(m), std::move(b));
    }(m_deps.meetingWriter, context(), *meeting, base.value_or(*meeting));
}

// An id that is not in the current list does nothing, and no dialog opens.
void OfficeViewModel::deleteMeeting(qint64 id) {
    for (const TherapistMeeting& stored : m_meetings) {
        if (stored.id != id) continue;
        (void)onDeleteMeeting(stored);
        return;
    }
}

// Takes the meeting by value, because m_meetings may be refilled while the dialog is open and a
// reference into it would dangle.
QCoro::Task<void> OfficeViewModel::onDeleteMeeting(TherapistMeeting meeting) {
    if (!meeting.id) co_return;
    OwnerGuard<OfficeViewModel> self(this);
    auto writer = m_deps.meetingWriter;
    // A title of blanks only is shown as "Meeting"; any other title appears untrimmed.
    const QString name = meeting.title.trimmed().isEmpty() ? u"Meeting"_qs : meeting.title;
    const std::optional<bool> confirmed =
        co_await alert({.title = u"Meeting löschen?"_qs,
                        .message = u"Möchtest du das Meeting „"_qs + name + u"“ wirklich löschen?"_qs,
                        .confirmLabel = u"Löschen"_qs,
                        .cancelLabel = u"Abbrechen"_qs,
                        .destructive = true});
    // The guard is tested first because the dialog may have outlasted the view model, and
    // context() below needs it alive. The writer is a local copy, so it is still held at this
    // point.
    if (!self || confirmed != true || !writer) co_return;
    co_await writer->deleteMeeting(context(), std::move(meeting));
}

}  // namespace halvex
