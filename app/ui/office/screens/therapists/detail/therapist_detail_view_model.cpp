/*
 * Drives the therapist page: it builds the starting state, starts the listeners, answers what the
 * person may do and see, and prepares tabs, feed link and statistics for QML. Edits copy state(),
 * change the copy and pass it to announce(), which stores it and emits changed(). Values kept
 * outside the state, such as the active tab and the form texts, need changed() on their own,
 * because QML properties here are re-read on that signal. Construction fills the form before it
 * listens to the text fields; dispose() cuts those connections before the base class is disposed.
 */
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "core/clock.h"
#include "core/timer_source.h"
#include "data/di/service_registry.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/backend/backend_client.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/shared/views/pin_dialogs.h"

#include <QVariantMap>

namespace halvex {

namespace {

// Builds the state the page opens with. No therapist means one is being entered, so the form
// starts in edit mode; an existing one starts read-only.
TherapistDetailState initialState(const std::optional<TherapistWithDetails>& therapist,
                                  std::vector<TherapistWithDetails> existing) {
    TherapistDetailState s;
    s.therapist = therapist;
    // The free colour has to be found before the next line moves the list away; afterwards
    // `existing` could no longer be relied on to hold the therapists.
    s.initialColorIndex = nextFreeTherapistColorIndex(existing);
    s.existingTherapists = std::move(existing);
    s.editMode = !therapist.has_value();
    return s;
}

}  // namespace

// Collects what the registry can offer now. A service that is not there leaves its pointer null,
// its stream or its text at the default, so users of the dependencies check before calling, as
// absenceStatistics() does with the holidays. The timers and the PIN dialog are left unset here
// and filled in by the constructor.
TherapistDetailViewModel::Dependencies TherapistDetailViewModel::registryDependencies() {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<UniversalEntityService>()) deps.entities = &registry.get<UniversalEntityService>();
    if (registry.isReady<UniversalAssociationService>()) deps.links = &registry.get<UniversalAssociationService>();
    if (registry.isReady<UniversalOneToManyService>()) deps.children = &registry.get<UniversalOneToManyService>();
    if (registry.isReady<OfficeService>()) deps.office = &registry.get<OfficeService>();
    if (registry.isReady<TherapistService>()) deps.therapists = &registry.get<TherapistService>();
    if (registry.isRegistered<TherapistReassignmentService>())
        deps.reassignment = &registry.get<TherapistReassignmentService>();
    if (registry.isRegistered<AppointmentConflictsFlow>()) deps.conflicts = &registry.get<AppointmentConflictsFlow>();
    if (registry.isReady<HolidayService>()) deps.holidays = &registry.get<HolidayService>();
    if (registry.isReady<AppLockService>()) {
        deps.appLock = &registry.get<AppLockService>();
        deps.lockStates = deps.appLock->observeState();
    }
    if (registry.isReady<PermissionService>()) deps.permissions = &registry.get<PermissionService>();
    if (registry.isRegistered<BackendClient>()) deps.backendUrl = registry.get<BackendClient>().config().url;
    if (registry.isReady<OfficeImageUploader>()) {
        // The picker captures the service's pointer, not this function's locals, so it can be
        // called after the dependencies were handed on; the uploader has to outlive it.
        OfficeImageUploader* images = &registry.get<OfficeImageUploader>();
        deps.pickImage = [images] { return images->pickImage(); };
    }
    return deps;
}

// The order of initialisation matters: the base class reads deps.toast before deps is moved into
// m_deps, and m_permissions reads m_deps, which is declared before it. Without a permission
// service the person starts with no rights. initialState() copies the therapist, so the parameter
// can still be used in the body.
TherapistDetailViewModel::TherapistDetailViewModel(std::optional<TherapistWithDetails> therapist,
                                                   std::vector<TherapistWithDetails> existingTherapists, int initialTab,
                                                   Dependencies deps, QObject* parent)
    : StateViewModel<TherapistDetailState>(initialState(therapist, std::move(existingTherapists)), deps.toast, parent),
      m_deps(std::move(deps)),
      m_nameService(std::make_unique<NameService>()),
      m_permissions(m_deps.permissions ? m_deps.permissions->current() : PermissionService::noRights()),
      m_activeTab(initialTab) {
    // Both defaults apply only when the caller gave none, so a caller can supply its own timers or
    // PIN dialog.
    if (!m_deps.timers) m_deps.timers = &TimerSource::system();
    if (!m_deps.promptNewPin)
        m_deps.promptNewPin = [](QString message, QString title) { return promptForNewPin(4, message, title); };
    // The form is filled before the text connections below exist, so this first fill triggers
    // neither a name suggestion nor a change signal through them.
    if (therapist) initializeWithTherapist(therapist->therapist);

    listenForOfficeSettings();
    listenForAllTreatments();
    listenForServiceBlocks();
    listenToCurrentUserRole();
    // Only a therapist with a stored id can be followed; a new one has no record to listen to yet.
    if (therapist && therapist->therapist.id) listenForTherapist(*therapist->therapist.id);

    // The first name is missing from the loop below because announce() already emits changed()
    // after storing the suggestion.
    connect(&firstNameController, &TextController::textChanged, this, [this] {
        TherapistDetailState next = state();
        next.firstNameSuggestion = m_nameService->getAutocompleteSuggestion(firstNameController.text());
        announce(std::move(next));
    });
    // The unsaved-changes flag follows every text.
    for (TextController* c : {&lastNameController, &emailController, &phoneController, &vacationDaysController})
        connect(c, &TextController::textChanged, this, &TherapistDetailViewModel::changed);
}

// Defined here and not in the header because NameService is only forward declared there, and the
// unique_ptr needs the complete type to delete it.
TherapistDetailViewModel::~TherapistDetailViewModel() = default;

// Runs its work once: a repeated call returns at the flag, and a call after dispose() does
// nothing. An existing therapist's page takes no focus here.
void TherapistDetailViewModel::firstFrameDrawn() {
    if (m_firstFrameDone || isDisposed()) return;
    m_firstFrameDone = true;
    if (state().hasTherapist()) return;
    // The subscription is kept in a member so that dispose() can drop the pending shot; the
    // callback still checks isDisposed() before it asks for focus.
    m_firstFocus = m_deps.timers->singleShot(std::chrono::milliseconds(kFirstFocusDelayMs), [this] {
        if (!isDisposed()) firstNameFocus.request();
    });
}

void TherapistDetailViewModel::dispose() {
    if (isDisposed()) return;
    // Replaces the subscription of the delayed first focus, so the timer's request is let go
    // together with the page.
    m_firstFocus = {};
    for (TextController* c :
         {&firstNameController, &lastNameController, &emailController, &phoneController, &vacationDaysController})
        c->disconnect(this);
    // disconnect() without arguments removes every receiver of the object's signals, so a focus
    // request no longer reaches a field of the closing page.
    firstNameFocus.disconnect();
    lastNameFocus.disconnect();
    StateViewModel<TherapistDetailState>::dispose();
}

// ---- Rights

bool TherapistDetailViewModel::isOwnTherapist() const {
    // Both ids must be present to match. A therapist being entered has no id and is never the
    // person's own, and neither is anyone while no therapist is active at the device.
    const std::optional<qint64> id = state().therapistId();
    return id && m_activeTherapistId && *id == *m_activeTherapistId;
}

bool TherapistDetailViewModel::canManageThisTherapist() const {
    // Either one is enough: a therapist may manage their own page without the right to manage
    // therapists.
    return can(OfficePermission::manageTherapists) || isOwnTherapist();
}

bool TherapistDetailViewModel::canEditImage() const {
    // Unlike managing, being the therapist shown is not enough: the right is needed in any case,
    // and in the therapist role it reaches only the own picture.
    return can(OfficePermission::editTherapistImage) && (!m_isTherapistRole || isOwnTherapist());
}

bool TherapistDetailViewModel::canSeePersonalSections() const { return !m_isTherapistRole || isOwnTherapist(); }

// ---- Form and tabs

bool TherapistDetailViewModel::availabilityMissing() const {
    return state().therapist && therapistHasNoAvailabilityForMode(*state().therapist, m_schedulingMode);
}

bool TherapistDetailViewModel::hasUnsavedChanges() const {
    // A new therapist has no record to compare with, so this stays false however much is typed.
    // Only the five texts are compared; gender, roles and blocks are not.
    const Therapist* t = record();
    if (!t) return false;
    // Spaces at the ends do not count as a change. The vacation days are compared as text: a
    // stored 28 equals "28" but not "028", and an absent value equals an empty field.
    return t->firstName != firstNameController.text().trimmed() || t->lastName != lastNameController.text().trimmed() ||
           formText(t->phoneNumber) != phoneController.text().trimmed() ||
           formText(t->email) != emailController.text().trimmed() ||
           formText(t->vacationDays) != vacationDaysController.text().trimmed();
}

std::vector<TherapistDetailTab> TherapistDetailViewModel::tabs() const {
    if (!state().hasTherapist()) return {};
    // These three are present for every loaded therapist; a new one has no tabs at all. A tab's
    // index is its position in this list, so it shifts with the roles: Heilpraktiker is 3 without
    // the treatments tab and 4 with it.
    std::vector<TherapistDetailTab> out{TherapistDetailTab::stammdaten, TherapistDetailTab::arbeitszeiten,
                                        TherapistDetailTab::abwesenheiten};
    if (state().showsTreatments()) out.push_back(TherapistDetailTab::behandlungen);
    if (state().showsHeilpraktiker()) out.push_back(TherapistDetailTab::heilpraktiker);
    return out;
}

QVariantList TherapistDetailViewModel::tabList() const {
    QVariantList out;
    const std::vector<TherapistDetailTab> present = tabs();
    for (std::size_t i = 0; i < present.size(); ++i) {
        QString id, label;
        QVariant badge;
        switch (present[i]) {
            case TherapistDetailTab::stammdaten:
                id = u"stammdaten"_qs, label = u"Stammdaten"_qs;
                break;
            case TherapistDetailTab::arbeitszeiten:
                id = u"arbeitszeiten"_qs, label = u"Arbeitszeiten"_qs;
                // The count is fixed at 1 since the badge marks a state, not a number of things,
                // and its text stays empty.
                if (availabilityMissing())
                    badge = QVariantMap{{u"tone"_qs, u"error"_qs}, {u"count"_qs, 1}, {u"text"_qs, QString()}};
                break;
            case TherapistDetailTab::abwesenheiten: {
                id = u"abwesenheiten"_qs, label = u"Abwesenheiten"_qs;
                const int open = openAbsenceRequestCount();
                // Without open requests the badge stays an invalid QVariant, which QML sees as no
                // badge. One request takes the singular text; three give "3 offene
                // Abwesenheits-Anträge".
                if (open > 0)
                    badge = QVariantMap{
                        {u"tone"_qs, u"error"_qs},
                        {u"count"_qs, open},
                        {u"text"_qs, open == 1 ? u"1 offener Abwesenheits-Antrag"_qs
                                               : QString::number(open) + u" offene Abwesenheits-Anträge"_qs}};
                break;
            }
            case TherapistDetailTab::behandlungen:
                id = u"behandlungen"_qs, label = u"Behandlungen"_qs;
                break;
            case TherapistDetailTab::heilpraktiker:
                id = u"heilpraktiker"_qs, label = u"Heilpraktiker"_qs;
                break;
        }
        out << QVariantMap{{u"id"_qs, id}, {u"label"_qs, label}, {u"index"_qs, int(i)}, {u"badge"_qs, badge}};
    }
    return out;
}

void TherapistDetailViewModel::setActiveTab(int index) {
    m_activeTab = index;
    // Assignment editing ends with the tab it was started on. setState() is used instead of
    // announce() so that changed() is emitted once, below.
    if (state().assignmentEditMode) {
        TherapistDetailState next = state();
        next.assignmentEditMode = false;
        setState(std::move(next));
    }
    // Needed even when the state stayed the same, because the active tab is a member outside it.
    notify();
}

void TherapistDetailViewModel::toggleAssignmentEditMode() {
    TherapistDetailState next = state();
    next.assignmentEditMode = !next.assignmentEditMode;
    announce(std::move(next));
}

// ---- The edit cycle

void TherapistDetailViewModel::editTherapist() {
    // The right is checked only for a loaded therapist; a new one has no record to protect and
    // passes.
    if (state().hasTherapist() && !canManageThisTherapist()) return;
    TherapistDetailState next = state();
    next.editMode = true;
    announce(std::move(next));
    // Requested after the state is announced, so edit mode is already set when the field is asked
    // to take the focus.
    firstNameFocus.request(FocusRequest::AfterDelay);
}

// Leaves edit mode only; the typed texts stay in their fields. confirmDiscardUnsavedChanges() is
// the way that also puts the record's values back.
void TherapistDetailViewModel::cancelEditTherapist() {
    TherapistDetailState next = state();
    next.editMode = false;
    announce(std::move(next));
}

void TherapistDetailViewModel::confirmDiscardUnsavedChanges() {
    // record() points into the current state, so the record is copied first: the copy stays valid
    // if the state is replaced while the form is being filled.
    if (const Therapist* t = record()) initializeWithTherapist(Therapist(*t));
    // The state is read again after the fill, so the copy announced here carries whatever the fill
    // put into it.
    TherapistDetailState next = state();
    next.editMode = false;
    announce(std::move(next));
    toast().logInfo(context(), u"Änderungen verworfen"_qs);
}

void TherapistDetailViewModel::selectName(const QString&) { lastNameFocus.request(FocusRequest::AfterFrame); }

void TherapistDetailViewModel::updateGender(std::optional<GenderType> gender) {
    TherapistDetailState next = state();
    next.gender = gender;
    announce(std::move(next));
}

void TherapistDetailViewModel::setGender(const QString& memberName) {
    // An empty name clears the gender on purpose; a name that matches no member gives none as well
    // and so clears it too.
    updateGender(memberName.isEmpty() ? std::nullopt : genderByMemberName(memberName));
}

// ---- Calendar feed link

std::optional<QString> TherapistDetailViewModel::calendarFeedUrl() const {
    const Therapist* t = record();
    // An empty token counts like an absent one, so no link is offered that ends in "token=" with
    // nothing after it.
    if (!t || !t->calendarFeedToken || t->calendarFeedToken->isEmpty()) return std::nullopt;
    return m_deps.backendUrl + u"/functions/v1/calendar_feed/HalVex-Termine.ics?token="_qs + *t->calendarFeedToken;
}

// ---- Statistics

std::vector<AbsenceYearStatistics> TherapistDetailViewModel::absenceStatistics() const {
    // Without a therapist or a holiday service the result is an empty list, not years filled with
    // zeros.
    if (!state().therapist || !m_deps.holidays) return {};
    // "Today" is the local calendar day of the application's clock, so the day turns at local
    // midnight and not at midnight UTC.
    return absenceYearStatistics(*state().therapist, *m_deps.holidays, m_postalCode, Clock::now().toLocal().date());
}

QVariantList TherapistDetailViewModel::absenceStatisticsList() const {
    QVariantList out;
    for (const AbsenceYearStatistics& s : absenceStatistics()) {
        QVariantList reasons;
        // Each reason carries both its member name, which code can compare, and its label for
        // display.
        for (const auto& [reason, days] : s.daysByReason)
            reasons << QVariantMap{{u"reason"_qs, enumName(reason)}, {u"label"_qs, label(reason)}, {u"days"_qs, days}};
        out << QVariantMap{{u"year"_qs, s.year},
                           {u"totalDays"_qs, s.totalDays},
                           {u"vacationDaysPerYear"_qs, s.vacationDaysPerYear},
                           {u"plannedVacationDays"_qs, s.plannedVacationDays},
                           {u"daysByReason"_qs, reasons}};
    }
    return out;
}

}  // namespace halvex
