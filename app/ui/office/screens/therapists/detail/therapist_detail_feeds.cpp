// The streams the therapist detail keeps itself current from, and the form's fill from the record.
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "core/debug_log.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

// Subscribes the view model to its data streams and moves each delivery into what the page shows.
// Settings and rights are compared with the stored members first and end in notify() when
// something differs, while lists replace one part of a copied state that is then announced. The
// therapist record takes the longest path: listenForTherapist() passes it to onTherapist(), which
// settles the open ticks, stores the record and then fills the form. Outside edit mode the whole
// form is overwritten; during an edit the fields the user has changed keep their text.
void TherapistDetailViewModel::listenForOfficeSettings() {
    if (!m_deps.office) return;
    feed(m_deps.office->observeOffice(), u"Fehler beim Laden der Praxis-Einstellungen."_qs,
         [this](const std::optional<Office>& office) {
             // Without an office the postal code is cleared and weekends are off, so values of an
             // earlier office do not linger. An unset showWeekends counts as false as well.
             const std::optional<QString> zip = office ? office->zip : std::nullopt;
             const bool weekends = office && office->showWeekends.value_or(false);
             const SchedulingMode mode = officeSchedulingMode(office);
             // A change to any other field of the office ends here, so listeners are not woken for
             // values this page does not take from it.
             if (zip == m_postalCode && weekends == m_showWeekends && mode == m_schedulingMode) return;
             m_postalCode = zip;
             m_showWeekends = weekends;
             m_schedulingMode = mode;
             notify();
         });
}

void TherapistDetailViewModel::listenForAllTreatments() {
    if (!m_deps.entities) return;
    feed(m_deps.entities->observe<Treatment>(), u"Fehler beim Laden der Behandlungen."_qs,
         [this](const std::vector<Treatment>& list) {
             // The list is replaced as a whole in a copy of the state, which leaves the form's
             // roles, gender and edit flags as they are.
             TherapistDetailState next = state();
             next.treatments = list;
             announce(std::move(next));
             debugLog(u"Updated treatment list: "_qs + QString::number(list.size()));
         });
}

void TherapistDetailViewModel::listenForServiceBlocks() {
    if (!m_deps.entities) return;
    feed(m_deps.entities->observe<HeilpraktikerServiceBlock>(), u"Fehler beim Laden der Leistungsblöcke."_qs,
         [this](const std::vector<HeilpraktikerServiceBlock>& list) {
             TherapistDetailState next = state();
             next.serviceBlocks = list;
             announce(std::move(next));
         });
}

void TherapistDetailViewModel::listenToCurrentUserRole() {
    if (m_deps.permissions)
        feed(m_deps.permissions->observe(), std::nullopt, [this](const OfficePermissions& permissions) {
            // Equal permissions are dropped before the assignment; comparing afterwards would find
            // no difference and lose the notification.
            if (permissions == m_permissions) return;
            m_permissions = permissions;
            notify();
        });
    feed(m_deps.lockStates, std::nullopt, [this](const AppLockState& lock) { onLockState(lock); });
}

// Reduces the lock state to four values. With the role therapist, the access type therapist and
// the active id 7, the result is not admin, therapist role, own id 7; with another access type the
// same id 7 is dropped and no own therapist is set.
void TherapistDetailViewModel::onLockState(const AppLockState& lock) {
    const bool admin = lock.effectiveRole == UserRole::admin;
    const bool therapist = lock.effectiveRole == UserRole::therapist;
    const std::optional<qint64> own =
        lock.activeAccessType == ActiveAccessType::therapist ? lock.activeTherapistId : std::nullopt;
    // All four values take part in the comparison: a switch from one therapist to another changes
    // just the id and still has to reach the page.
    if (admin == m_isAdmin && therapist == m_isTherapistRole && own == m_activeTherapistId &&
        lock.isTestPractice == m_isTestPractice)
        return;
    m_isAdmin = admin;
    m_isTherapistRole = therapist;
    m_activeTherapistId = own;
    m_isTestPractice = lock.isTestPractice;
    notify();
}

void TherapistDetailViewModel::listenForTherapist(qint64 id) {
    // One subscription per view model: a second call returns even when it brings another id. The
    // flag is set before feed(), so a call made while subscribing cannot subscribe again.
    if (!m_deps.therapists || m_therapistListened) return;
    m_therapistListened = true;
    feed(m_deps.therapists->observeTherapistWithDetailsById(id), u"Fehler beim Laden des Therapeuten."_qs,
         [this](const std::optional<TherapistWithDetails>& value) {
             // An empty delivery is ignored, so the last known record and the form stay on the
             // page.
             if (value) onTherapist(*value);
         });
}

void TherapistDetailViewModel::onTherapist(const TherapistWithDetails& next) {
    // Taken by value before the state is replaced, because refillUntouched() needs the old record
    // to tell typed text from stored text.
    const std::optional<Therapist> before = record() ? std::optional<Therapist>(*record()) : std::nullopt;
    // Ticks this record shows, once their writes have ended, are done; the others stay over it, so that a
    // record read before a write never takes a tick back.
    m_roleTicks->settle(therapistRoleSet(next.therapist.roles));
    m_blockTicks->settle(next.therapist.serviceBlockIdSet());
    // The record has to be in the state before the form is filled: both fill methods start from a
    // copy of state() and would otherwise announce the previous therapist.
    TherapistDetailState s = state();
    s.therapist = next;
    setState(std::move(s));
    // While the form is edited only what the user has not touched follows the stored record: a write
    // of this page (a role) or of a colleague (an absence) must not overwrite what is being typed.
    if (state().editMode && before)
        refillUntouched(*before, next.therapist);
    else
        initializeWithTherapist(next.therapist);
    debugLog(u"Therapist updated (ID: "_qs + (next.therapist.id ? QString::number(*next.therapist.id) : u"null"_qs) +
             u")"_qs);
}

std::vector<TherapistRole> TherapistDetailViewModel::shownRoles(const Therapist& t) const {
    return m_roleTicks->shownOver(therapistRoleSet(t.roles));
}

std::vector<qint64> TherapistDetailViewModel::shownServiceBlocks(const Therapist& t) const {
    return m_blockTicks->shownOver(t.serviceBlockIdSet());
}

// Overwrites all form values without asking what they held, so it is for the first record and for
// updates outside edit mode.
void TherapistDetailViewModel::initializeWithTherapist(const Therapist& t) {
    firstNameController.setText(t.firstName);
    lastNameController.setText(t.lastName);
    emailController.setText(formText(t.email));
    phoneController.setText(formText(t.phoneNumber));
    vacationDaysController.setText(formText(t.vacationDays));
    TherapistDetailState next = state();
    next.roles = shownRoles(t);
    next.assignedServiceBlockIds = shownServiceBlocks(t);
    next.gender = genderByMemberName(t.gender);
    announce(std::move(next));
}

// Compares three versions of each field. If the stored phone goes from 100 to 200 while the field
// still reads 100, the field becomes 200; if the user has typed 150, it stays 150.
void TherapistDetailViewModel::refillUntouched(const Therapist& before, const Therapist& after) {
    auto follow = [](TextController& field, const QString& was, const QString& now) {
        // The comparison is exact, so one added space marks a field as touched, and typing the old
        // value back makes it follow the record again.
        if (field.text() == was) field.setText(now);
    };
    follow(firstNameController, before.firstName, after.firstName);
    follow(lastNameController, before.lastName, after.lastName);
    // Optional values are compared in the text form that formText() also puts into the field, so
    // an unset email matches what the form displays for it.
    follow(emailController, formText(before.email), formText(after.email));
    follow(phoneController, formText(before.phoneNumber), formText(after.phoneNumber));
    follow(vacationDaysController, formText(before.vacationDays), formText(after.vacationDays));
    // Roles and blocks are written as they are ticked, never with the form.
    TherapistDetailState next = state();
    next.roles = shownRoles(after);
    next.assignedServiceBlockIds = shownServiceBlocks(after);
    // The gender follows the same rule as the text fields, applied to the parsed value: a choice
    // that differs from the old record is kept.
    if (next.gender == genderByMemberName(before.gender)) next.gender = genderByMemberName(after.gender);
    announce(std::move(next));
}

}  // namespace halvex
