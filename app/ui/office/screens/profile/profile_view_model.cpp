/*
 * Merges the app lock's state and the profile access into the one state the profile tab shows, and
 * runs the tab's actions: setting a PIN, the prescription question, a full resync, signing out,
 * deleting the account and resetting the onboarding. Deliveries and flag changes are first stored
 * in members, and rebuild() then derives a whole new state from them. The actions are coroutines
 * that may outlive the view model, so they check a guard after waiting before they touch members
 * again. Signing out is normally only signalled to the screen; after an account deletion it is
 * started directly if the screen is gone.
 */
#include "ui/office/screens/profile/profile_view_model.h"

#include "build_settings.h"

#include "core/debug_log.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/office/office_service.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/session/session_handler.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/user_profile/user_profile_service.h"
#include "ui/shared/help/one_time_hints.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/views/pin_dialogs.h"
#include "ui/shared/views/standard_dialogs.h"

namespace halvex {

namespace {
// Gives null for a service that is not ready, because get() is called only after isReady(). The
// users of these pointers therefore check them first.
template <typename T>
T* registered() {
    auto& registry = ServiceRegistry::instance();
    return registry.isReady<T>() ? &registry.get<T>() : nullptr;
}
}  // namespace

// Admin leaves the switch and shares the final return, so the function has a result for every
// value. Without a default label a compiler can still warn about a role added later.
QString profileRoleLabel(UserRole role) {
    switch (role) {
    case UserRole::therapist: return u"Therapeut"_qs;
    case UserRole::receptionist: return u"Empfang"_qs;
    case UserRole::admin: break;
    }
    return u"Admin"_qs;
}

// The services are looked up once, when the view model is built. The session's e-mail is a
// function instead, so that rebuild() gets the current value each time it needs it.
ProfileViewModel::ProfileViewModel(QObject* parent)
    : ProfileViewModel(
          Dependencies{
              .access = registered<ProfileAccessSource>(),
              .lock = registered<AppLockService>(),
              .entities = registered<UniversalEntityService>(),
              .therapists = registered<db::TherapistDao>(),
              .profiles = registered<UserProfileService>(),
              .sync = registered<SubscriptionService>(),
              .sessionEmail =
                  [] {
                      // Without a backend or a session the result is an empty text, which
                      // rebuild() treats as having no address.
                      BackendClient* backend = registered<BackendClient>();
                      const auto session = backend ? backend->auth().currentSession() : std::nullopt;
                      return session ? session->email() : QString();
                  },
              .resetOnboardingSteps = registryResetSteps(),
              .developerTools = build::kDeveloperTools,
          },
          parent) {}

// The base class reads deps.toast before m_deps takes over deps by move; bases are initialised
// before members, so this order holds.
ProfileViewModel::ProfileViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<ProfileState>(ProfileState{}, deps.toast, parent), m_deps(std::move(deps)) {
    if (m_deps.lock) listenTo(m_deps.lock->observeState(), [this](const AppLockState& s) { onLock(s); });
    if (m_deps.access) listenTo(m_deps.access->observeAccess(), [this](const ProfileAccess& a) { onAccess(a); });
    // Gives the screen a complete state even if neither source exists or has delivered anything
    // yet.
    rebuild();
}

// Coroutines that are still waiting see through their OwnerGuard that this object is gone and stop
// before using its members.
ProfileViewModel::~ProfileViewModel() { *m_alive = false; }

void ProfileViewModel::onLock(const AppLockState& lock) {
    m_lock = lock;
    rebuild();
}

// Takes over a new access. While a write of the prescription question is running, the pending
// choice is kept, so a delivery that still has the old value cannot flip the switch back.
void ProfileViewModel::onAccess(const ProfileAccess& access) {
    // Has to be read before m_access is overwritten below. An id counts only while the access is
    // of the therapist kind, so leaving that kind also registers as a change.
    const std::optional<qint64> previousTherapist =
        m_access.kind == ProfileAccessKind::therapist ? m_access.activeTherapistId : std::nullopt;
    m_access = access;
    // The device's copy of the profile has caught up with the last written choice.
    if (m_askWrites == 0) m_pendingAsk.reset();
    const std::optional<qint64> therapist =
        access.kind == ProfileAccessKind::therapist ? access.activeTherapistId : std::nullopt;
    // Repeated deliveries for the same therapist do not load the name again. On a change the old
    // name is dropped at once, so it is never shown for the new therapist.
    if (therapist != previousTherapist) {
        m_therapistName.reset();
        if (therapist) (void)loadTherapistName(*therapist);
    }
    rebuild();
}

QCoro::Task<void> ProfileViewModel::loadTherapistName(qint64 id) {
    if (!m_deps.therapists) co_return;
    const OwnerGuard alive(this, m_alive);
    const std::optional<Therapist> therapist = co_await m_deps.therapists->getById(id);
    // The access may have changed during the wait. If 3 was asked for and 5 is active by now, the
    // late answer for 3 is dropped.
    if (!alive || m_access.activeTherapistId != id) co_return;
    // A therapist that is not found gets the general word, so m_therapistName is set either way.
    m_therapistName = therapist ? therapist->formattedName() : u"Therapeut"_qs;
    rebuild();
}

// Starts from an empty ProfileState each time, so nothing lingers from the state before. Whatever
// must survive a rebuild, such as m_busy and m_pendingAsk, has to live in a member.
void ProfileViewModel::rebuild() {
    ProfileState s;
    // The kind alone is not enough: without an id the title falls through to the account's own, in
    // the last branch.
    const bool therapistActive = m_access.kind == ProfileAccessKind::therapist && m_access.activeTherapistId;
    const bool localUserActive = m_access.kind == ProfileAccessKind::localUser && m_access.activeUserProfileId;
    if (m_access.authenticatedUser)
        s.accountEmail = m_access.authenticatedUser->email;
    else if (m_deps.sessionEmail)
        s.accountEmail = m_deps.sessionEmail();
    if (therapistActive) {
        // Until the name is loaded this reads "Therapeut (Therapeut)".
        s.activeTitle = m_therapistName.value_or(u"Therapeut"_qs) + u" (Therapeut)"_qs;
    } else if (localUserActive) {
        const auto& profile = m_access.currentUserProfile;
        // Without a profile the title becomes "Benutzer (Empfang)", the role with the least claim
        // here.
        s.activeTitle = (profile ? profile->formattedName() : u"Benutzer"_qs) + u" ("_qs +
                        profileRoleLabel(profile ? profile->userRole() : UserRole::receptionist) + u")"_qs;
    } else {
        // Without an authenticated user the role is taken as admin. With no address either, the
        // title is just "Admin".
        const UserRole role = m_access.authenticatedUser ? m_access.authenticatedUser->userRole() : UserRole::admin;
        s.activeTitle = s.accountEmail.isEmpty() ? profileRoleLabel(role)
                                                 : s.accountEmail + u" ("_qs + profileRoleLabel(role) + u")"_qs;
    }
    s.needsPinSetup = m_lock.currentAccessNeedsPinSetup;
    s.showsPinButton = !m_access.isTestPractice;
    s.pinButtonLabel = s.needsPinSetup ? u"PIN vergeben"_qs : u"PIN ändern"_qs;
    // A therapist or local user is active within the account and signs in by other means, so the
    // password is offered only for the account itself.
    s.canChangePassword = m_access.kind != ProfileAccessKind::therapist && m_access.kind != ProfileAccessKind::localUser;
    s.canLogout = m_access.canLogout;
    // Deleting is confirmed by typing the account's address, so it is not offered when no address
    // is known.
    s.canDeleteAccount = s.canLogout && !s.accountEmail.isEmpty();
    s.canForceResync = m_lock.effectiveRole != UserRole::therapist;
    s.canChooseActivePrescriptionConfirm = m_access.currentUserProfile.has_value();
    // A choice not yet confirmed by a delivery wins over the profile. Otherwise only a stored
    // false turns the question off: null, true and a missing profile all mean asking.
    if (m_pendingAsk)
        s.asksBeforeActivePrescription = *m_pendingAsk;
    else
        s.asksBeforeActivePrescription =
            !(m_access.currentUserProfile && m_access.currentUserProfile->confirmActivePrescription == false);
    // Developer builds only; resetting the onboarding affects the whole practice: administrators only.
    s.showsDebug = m_deps.developerTools && m_lock.effectiveRole == UserRole::admin;
    // Set again on each rebuild; otherwise a delivery arriving during an action would release the
    // buttons early.
    s.busy = m_busy;
    setState(std::move(s));
}

void ProfileViewModel::setBusy(bool busy) {
    m_busy = busy;
    rebuild();
}

// Says more than the OwnerGuard: the object can still exist when it has been disposed or its
// screen taken down.
bool ProfileViewModel::shown() const { return !isDisposed() && isContextMounted(context()); }

QCoro::Task<void> ProfileViewModel::setOwnPinNow() {
    if (!context()) co_return;
    const OwnerGuard alive(this, m_alive);
    // Toasts and context are taken before the first wait, so the outcome can be reported even if
    // the view model is gone by then.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Six digits for an admin, four for the other roles. An active therapist gets four further
    // down, whatever the effective role.
    int length = m_lock.effectiveRole == UserRole::admin ? 6 : 4;
    QString title = u"PIN vergeben"_qs;
    std::optional<QColor> background, button;
    if (m_access.kind == ProfileAccessKind::therapist && m_access.activeTherapistId) {
        length = 4;
        title = u"Therapeuten-PIN vergeben"_qs;
        if (m_deps.therapists) {
            // Loaded only for the dialog's colours; if the therapist is not found the dialog keeps
            // its defaults.
            const std::optional<Therapist> t = co_await m_deps.therapists->getById(*m_access.activeTherapistId);
            if (!alive) co_return;
            if (t) {
                background = therapistDarkColor(t->color);
                button = QColor::fromRgba(t->getColor());
            }
        }
    }
    const QString hint = u"Wähle einen "_qs + QString::number(length) + u"-stelligen PIN — "_qs +
                         u"keine drei gleichen Ziffern, keine Folge, keine Jahreszahl."_qs;
    const std::optional<QString> pin = co_await promptForNewPin(length, hint, title, background, button);
    // An empty result means that no PIN was entered, so nothing is stored and no message appears.
    if (!alive || !pin || !shown()) co_return;
    setBusy(true);
    // A missing access source counts as a failed write and leads to the same error message.
    const bool stored = m_deps.access ? co_await m_deps.access->setOwnPin(*pin) : false;
    if (stored)
        toasts->logInfo(where, u"PIN wurde gespeichert."_qs);
    else
        toasts->logError(where, u"PIN konnte nicht gespeichert werden."_qs);
    if (!alive) co_return;
    setBusy(false);
}

// Shows the new choice before it is stored and takes it back when storing fails. Without a stored
// profile, meaning an id above zero, there is nothing to write to.
QCoro::Task<void> ProfileViewModel::setAskBeforeActivePrescriptionNow(bool ask) {
    const auto& profile = m_access.currentUserProfile;
    if (!profile || profile->id <= 0 || !m_deps.entities) co_return;
    // Copied because profile refers into m_access, which a delivery can replace during the wait.
    const qint64 id = profile->id;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Must be read before rebuild() puts the new choice into the state, since a refused write
    // returns to it.
    const bool before = state().asksBeforeActivePrescription;
    m_pendingAsk = ask;
    // A counter and not a flag, because a second click can start another write while the first is
    // still running.
    ++m_askWrites;
    rebuild();
    bool ok = false;
    try {
        // Asking is the default: it is stored as the empty value.
        ok = co_await m_deps.entities->updateFields<UserProfile>(
            id, Json{{"confirm_active_prescription", ask ? Json(nullptr) : Json(false)}});
    } catch (const std::exception& e) {
        debugLog(u"❌ confirm_active_prescription: "_qs + QString::fromUtf8(e.what()));
    }
    if (!ok) toasts->logError(where, u"Einstellung konnte nicht gespeichert werden."_qs);
    if (!alive) co_return;
    --m_askWrites;
    // Written: the choice stays shown until the profile's next delivery. Refused: back to what was shown.
    if (ok) co_return;
    // If the switch went from on to off, before is true and the switch moves back to on. The value
    // stays pending until a delivery arrives with no write running.
    m_pendingAsk = before;
    rebuild();
}

QCoro::Task<void> ProfileViewModel::confirmForceResyncNow() {
    const OwnerGuard alive(this, m_alive);
    const std::optional<bool> confirmed = co_await showDialogAlert(
        {.title = u"Daten neu laden"_qs,
         .message = u"Es werden alle Daten neu vom Server geladen. Das kann je nach Datenmenge eine Weile dauern. "
                    "Möchtest du fortfahren?"_qs,
         .confirmLabel = u"Synchronisieren"_qs,
         .cancelLabel = u"Nein"_qs});
    // The answer is optional, so an empty one ends the action just as a refusal does.
    if (!alive || confirmed != true) co_return;
    co_await forceResync();
}

QCoro::Task<void> ProfileViewModel::forceResync() {
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    setBusy(true);
    bool ok = false;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed sync:
        // logged, reported and the busy state lifted.
        if (!m_deps.sync) throw std::runtime_error("no sync service");
        co_await m_deps.sync->forceFullResync();
        ok = true;
    } catch (const std::exception& e) {
        debugLog(u"❌ Synchronisierung fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
    }
    if (ok)
        toasts->logInfo(where, u"Synchronisierung abgeschlossen."_qs);
    else
        toasts->logError(where, u"Synchronisierung fehlgeschlagen."_qs);
    if (!alive) co_return;
    setBusy(false);
}

// Does not sign out by itself: the listener of logoutRequested does, and the signal is sent only
// while there is a context.
void ProfileViewModel::logout() {
    m_busy = true;
    rebuild();
    // The busy flag stays: the login screen replaces this one.
    if (context()) Q_EMIT logoutRequested();
}

QCoro::Task<void> ProfileViewModel::runDeleteAccountFlow(QString accountEmail) {
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Lives in the coroutine's frame, so it stays valid for the dialog, which gets a pointer to
    // it, and can be read after the wait.
    TextController input;
    const std::optional<bool> confirmed = co_await showDialogAlert(
        {.title = u"Konto endgültig löschen?"_qs,
         .message = u"Dein Zugang zu halvex wird sofort und unwiderruflich gelöscht — du kannst dich danach nicht "
                    "mehr anmelden.\n\nBist du der letzte Benutzer mit eigenem Zugang, wird zusätzlich die Löschung "
                    "der kompletten Praxis mit allen Patienten-, Termin- und Rechnungsdaten beim halvex-Betrieb "
                    "beantragt.\n\nGib zur Bestätigung deine E-Mail-Adresse ein."_qs,
         .maximumWidth = 380,
         .confirmLabel = u"Konto löschen"_qs,
         .cancelLabel = u"Abbrechen"_qs,
         .destructive = true,
         .inputLabel = u"E-Mail-Adresse"_qs,
         .inputHint = accountEmail,
         .inputController = &input});
    const QString typed = input.text().trimmed();
    if (confirmed != true) co_return;
    // Both sides are trimmed and put in lower case, so capitals or stray blanks do not matter. A
    // different address ends the flow before the backend is asked.
    if (typed.toLower() != accountEmail.trimmed().toLower()) {
        toasts->logErrorUnreported(where, u"Die eingegebene E-Mail-Adresse stimmt nicht mit deinem Konto überein."_qs);
        co_return;
    }
    // The last check before the step that cannot be undone: if the screen went away during the
    // dialog, nothing is deleted.
    if (!alive || !shown()) co_return;
    setBusy(true);
    AccountDeletionResult result;
    try {
        if (!m_deps.profiles) throw std::runtime_error("no user profile service");
        result = co_await m_deps.profiles->deleteOwnAccount();
    } catch (const std::exception& e) {
        debugLog(u"❌ Konto konnte nicht gelöscht werden: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, u"Konto konnte nicht gelöscht werden. Bitte versuche es später erneut."_qs);
        if (!alive) co_return;
        setBusy(false);
        co_return;
    }
    // The account is gone: the device signs out even when this screen was taken down meanwhile.
    if (!alive || !shown()) {
        // A QCoro task starts running when it is called, so the sign-out goes on although the
        // handle is dropped at the return.
        auto logout = logoutSupabase();
        co_return;
    }
    co_await showDialogAlert(
        {.title = u"Konto gelöscht"_qs,
         .message = result.officeDeletionRequested
                        ? u"Dein Zugang wurde gelöscht. Da kein weiterer Benutzer mit eigenem Zugang übrig ist, wurde "
                          "die Löschung der Praxisdaten beim halvex-Betrieb beantragt und wird dort bestätigt."_qs
                        : u"Dein Zugang wurde gelöscht. Die Praxis bleibt für die übrigen Benutzer bestehen."_qs,
         .maximumWidth = 380,
         .confirmLabel = u"Schließen"_qs,
         .cancelLabel = QString()});
    // Checked again because the screen can be taken down while the dialog is open; the signal
    // might then reach nobody.
    if (!alive || !shown()) {
        auto logout = logoutSupabase();
        co_return;
    }
    // The busy state set before the deletion is not lifted here, so the screen stays blocked until
    // the sign-out replaces it.
    Q_EMIT logoutRequested();
}

QCoro::Task<void> ProfileViewModel::resetOnboardingNow() {
    const OwnerGuard alive(this, m_alive);
    AppValues& values = AppValues::instance();
    // The mark is set for the whole app and must be cleared on both ways out, which is why the
    // handler below clears it before passing the error on.
    values.setOnboardingResetInProgress(true);
    try {
        if (m_deps.resetOnboardingSteps) co_await m_deps.resetOnboardingSteps();
    } catch (...) {
        values.setOnboardingResetInProgress(false);
        throw;
    }
    values.setOnboardingResetInProgress(false);
    // Requested only after the mark is cleared, and even if this screen is gone; only the message
    // below needs the screen.
    values.requestOnboardingRestart();
    if (!alive || !shown()) co_return;
    toast().logInfo(context(), u"Onboarding und Hilfe-Hinweise zurückgesetzt — es startet gleich neu."_qs);
}

// The returned function captures nothing, so its coroutine depends neither on a view model nor on
// the function object staying alive.
std::function<QCoro::Task<void>()> ProfileViewModel::registryResetSteps() {
    return []() -> QCoro::Task<void> {
        if (auto* consent = registered<PrivacyConsentService>()) consent->reset();
        co_await OneTimeHints::memory().resetAll();
        AppValues::instance().setHeldMailTriggeredByUser(false);
        // Without an office writer the steps end here; consent, hints and the held-mail mark have
        // been reset by then.
        const std::shared_ptr<OfficeSettingsWriter> office = OfficeSettingsWriter::fromRegistry();
        if (!office) co_return;
        // Every local profile asks again before adding to the active prescription.
        QString failure;
        // If the first call throws, the second is not made. The error is logged and not passed on,
        // so resetOnboardingNow() continues with the restart.
        try {
            co_await office->resetActivePrescriptionConfirmation();
            co_await office->resetOnboarding();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) debugLog(u"❌ resetOnboarding: "_qs + failure);
    };
}

}  // namespace halvex
