/*
 * Keeps the team tab's state in step with the service streams and runs its actions on users,
 * therapists, PINs, roles and images. The registry's services become optional functions and
 * streams; the constructor listens to the streams, and each delivery replaces one part of the
 * state, from which rows and lookups are read. The view's calls find a record by id and pass a
 * copy to a coroutine, which awaits one of those functions and reports by toast. The view model
 * may end during such a wait, so what is needed afterwards is taken beforehand or used only after
 * the guard was checked.
 */
#include "ui/office/screens/office/team/office_team_view_model.h"

#include "data/database/daos/user_profile_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/user_profile/user_profile_service.h"
#include "ui/office/screens/office/team/team_users.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/views/pin_dialogs.h"

namespace halvex {

namespace {

// For length 6 the text begins "Wähle einen 6-stelligen PIN". The rules it names are only told
// here; nothing in this function checks them.
QString pinMessage(int length) {
    return u"Wähle einen "_qs + QString::number(length) +
           u"-stelligen PIN — keine drei gleichen Ziffern, keine Folge, keine Jahreszahl."_qs;
}

// The order of the tests matters: reading a missing key of a const Json is undefined, so contains
// comes first. {"error": 5} gives nullopt, just like a body without the key.
std::optional<QString> errorCodeOf(const Json& body) {
    if (!body.is_object() || !body.contains("error") || !body["error"].is_string()) return std::nullopt;
    return QString::fromStdString(body["error"].get<std::string>());
}

// An operation without its service fails.
QCoro::Task<bool> refused() { co_return false; }

// The coroutines behind the registry's functions take the services as arguments: a capture would live in
// the function, which ends with the view model while a call still waits.
QCoro::Task<bool> updateRoleOf(UniversalEntityService* entities, qint64 id, QString role) {
    // The role is a by-value parameter and so lives in the coroutine's frame until the write is
    // done.
    co_return co_await entities->updateFields<UserProfile>(id, Json{{"role", role.toStdString()}});
}

// Asks for the acting person's own PIN and checks it with the lock (a wrong PIN counts as a failed attempt).
QCoro::Task<bool> confirmOwnPinWith(AppLockService* lock, QPointer<QObject> context) {
    const DialogResult entered = co_await DialogHost::shared().show(
        u"PinEntryDialog"_qs,
        {{u"title"_qs, u"Eigenen PIN eingeben"_qs},
         {u"message"_qs, u"Bestätige mit deinem eigenen PIN, um den PIN anzuzeigen."_qs},
         {u"pinLength"_qs, lock->ownPinLength()},
         {u"showCancel"_qs, true}},
        {}, {});
    // Cancelling ends quietly: no toast, and the lock is not asked, so it counts no attempt.
    if (!entered) co_return false;
    // Read after the dialog has closed, so the PIN is checked for whoever is acting at that
    // moment.
    const AppLockState now = lock->currentState();
    const UserProfile* local = now.activeLocalUser();
    // An active local user is checked against their own profile; with none, the PIN is that of the
    // authenticated account.
    const PinVerificationResult result = local ? lock->unlockLocalUserWithPin(*local, entered->toString())
                                               : lock->unlockAuthenticatedUserWithPin(entered->toString());
    // Any result other than success gives the same toast and false, whatever the lock's reason
    // was.
    if (result == PinVerificationResult::success) co_return true;
    ToastService::shared().logErrorUnreported(context, u"Falscher PIN."_qs);
    co_return false;
}

}  // namespace

OfficeTeamViewModel::Dependencies OfficeTeamViewModel::registryDependencies() {
    return registryDependencies(ServiceRegistry::instance());
}

// Builds on whatever the registry offers. A service that is absent leaves its functions empty, and
// the actions test for that before calling. The functions hold references or pointers to the
// services, so the services must outlive them.
OfficeTeamViewModel::Dependencies OfficeTeamViewModel::registryDependencies(ServiceRegistry& registry) {
    Dependencies d;
    // Asks for ready and not just registered, unlike the blocks below, before the entity streams
    // are opened.
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.users = entities.observe<UserProfile>();
        d.therapists = entities.observe<Therapist>();
        d.updateRole = [entities = &entities](qint64 id, QString role) { return updateRoleOf(entities, id, std::move(role)); };
    }
    if (registry.isRegistered<UserProfileService>()) {
        auto& profiles = registry.get<UserProfileService>();
        d.createLocalUser = [&profiles](QString first, QString last) { return profiles.createLocalUser(first, last); };
    }
    if (registry.isRegistered<AppLockService>()) {
        auto& lock = registry.get<AppLockService>();
        d.lockStates = lock.observeState();
        d.setUserProfilePin = [&lock](UserProfile p, QString pin) { return lock.setUserProfilePin(p, pin); };
        d.setTherapistPin = [&lock](qint64 id, QString pin) { return lock.setTherapistPin(id, pin); };
    }
    if (registry.isRegistered<AppLockService>()) {
        auto& lock = registry.get<AppLockService>();
        // The lambda is no coroutine itself; it passes the pointer on as an argument. The function
        // can therefore be destroyed while the dialog is open and the running check still has its
        // lock.
        d.confirmOwnPin = [lock = &lock](QPointer<QObject> context) { return confirmOwnPinWith(lock, std::move(context)); };
    }
    // This one may be a coroutine because it captures nothing: its parameters live in the frame.
    // The context is not used.
    d.showPin = [](QPointer<QObject>, QString title, QString text, QString pin) -> QCoro::Task<void> {
        co_await showGeneratedPinDialog(pin, text, title);
    };
    if (registry.isRegistered<UnlockPinService>()) {
        auto& pins = registry.get<UnlockPinService>();
        d.revealPin = [&pins](qint64 id, UnlockPinOwner owner) { return pins.reveal(id, owner); };
    }
    if (registry.isRegistered<BackendClient>()) {
        auto& backend = registry.get<BackendClient>();
        // The answer's body is read in deleteUser, which expects "success" and, on refusal,
        // "error".
        d.deleteUserAtBackend = [&backend](qint64 id) {
            return invokeFunction(backend, u"delete_office_user"_qs, Json{{"user_id", id}});
        };
    }
    if (registry.isRegistered<db::UserProfileDao>()) {
        auto& dao = registry.get<db::UserProfileDao>();
        d.deleteLocalProfile = [&dao](qint64 id) { return dao.deleteById(id); };
    }
    if (registry.isRegistered<UserProfileService>()) {
        auto& profiles = registry.get<UserProfileService>();
        d.uploadUserImage = [&profiles](qint64 id, QByteArray png) { return profiles.uploadImageFromBytes(id, png); };
        d.pickUserImage = [&profiles](qint64 id) { return profiles.pickAndUploadImage(id); };
        d.removeUserImage = [&profiles](qint64 id) { return profiles.removeImage(id); };
    }
    addAccessDependencies(d, registry);
    addRightsDependencies(d, registry);
    // Needs no service, so it is set whatever the registry holds.
    d.promptNewPin = [](QPointer<QObject>, int length, QString message, QString title) {
        return promptForNewPin(length, message, title);
    };
    return d;
}

OfficeTeamViewModel::OfficeTeamViewModel(QObject* parent) : OfficeTeamViewModel(registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
OfficeTeamViewModel::OfficeTeamViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<OfficeTeamState>(OfficeTeamState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // Each callback copies the current state and replaces a single field, so a delivery on one
    // stream keeps what the others brought.
    listenTo(
        m_deps.users,
        [this](const std::vector<UserProfile>& list) {
            OfficeTeamState next = state();
            next.users = list;
            setState(std::move(next));
        },
        errorToast(u"Laden der Benutzer fehlgeschlagen."_qs));
    listenTo(
        m_deps.therapists,
        [this](const std::vector<Therapist>& list) {
            OfficeTeamState next = state();
            next.therapists = list;
            setState(std::move(next));
        },
        errorToast(u"Laden der Therapeuten fehlgeschlagen."_qs));
    listenTo(
        m_deps.invitations,
        [this](const std::vector<OfficeInvitation>& list) {
            OfficeTeamState next = state();
            next.invitations = list;
            setState(std::move(next));
        },
        errorToast(u"Laden der Einladungen fehlgeschlagen."_qs));
    // Goes through setOffice, the same path as an edit in the rights matrix, so the next delivery
    // replaces what such an edit showed.
    listenTo(m_deps.office, [this](const std::optional<Office>& office) { setOffice(office); });
    // The lock state tells who is signed in, so a new one can change the rows and the actions
    // allowed.
    listenTo(m_deps.lockStates, [this](const AppLockState& lock) {
        OfficeTeamState next = state();
        next.lock = lock;
        setState(std::move(next));
    });
    followDevices();
}

// Empty when no account is authenticated; the rows are then built without a current user.
std::optional<QString> OfficeTeamViewModel::currentUserUuid() const {
    const auto& account = state().lock.authenticatedUser;
    return account ? std::optional<QString>(account->uuid) : std::nullopt;
}

QVariantList OfficeTeamViewModel::userRows() const {
    return teamUserRows(state().users, state().therapists, state().devices, canManageUserRoles(), currentUserUuid());
}

int OfficeTeamViewModel::activeDeviceCountFor(const QString& userUuid) const {
    return activeDeviceCount(state().devices, userUuid);
}

// The pointer leads into the list held by the state and is good only until the next setState.
// Callers pass the record on by value at once; do not keep the pointer across a co_await.
const UserProfile* OfficeTeamViewModel::profileById(qint64 id) const {
    for (const UserProfile& u : state().users)
        if (u.id == id) return &u;
    return nullptr;
}

// A therapist's id is optional, and one without an id matches no number. The pointer is as
// short-lived as that of profileById.
const Therapist* OfficeTeamViewModel::therapistById(qint64 id) const {
    for (const Therapist& t : state().therapists)
        if (t.id == id) return &t;
    return nullptr;
}

QmlAnswer* OfficeTeamViewModel::createLocalUserFromView(const QString& firstName, const QString& lastName) {
    return QmlAnswer::of(createLocalUser(firstName.trimmed(), lastName.trimmed()));
}

// Any kind other than "therapist" is looked up among the users. An id no longer in the list does
// nothing.
void OfficeTeamViewModel::setPinFor(const QString& kind, qint64 id) {
    if (kind == u"therapist"_qs) {
        if (const Therapist* t = therapistById(id)) setTherapistPin(*t);
    } else if (const UserProfile* u = profileById(id)) {
        setUserPin(*u);
    }
}

// Fills exactly one of the two arguments, which is how revealPin knows whose PIN is meant.
void OfficeTeamViewModel::revealPinFor(const QString& kind, qint64 id) {
    if (kind == u"therapist"_qs) {
        if (const Therapist* t = therapistById(id)) revealPin(std::nullopt, *t);
    } else if (const UserProfile* u = profileById(id)) {
        revealPin(*u, std::nullopt);
    }
}

// The task is left to run on its own; the outcome reaches the user as a toast.
void OfficeTeamViewModel::changeRole(qint64 profileId, const QString& role) {
    if (const UserProfile* u = profileById(profileId)) updateUserRole(*u, userRoleFromValue(role));
}

void OfficeTeamViewModel::deleteUserById(qint64 profileId) {
    if (const UserProfile* u = profileById(profileId)) confirmDeleteUser(*u);
}

// The profile is a copy, since the user list may be replaced while the question is open.
QCoro::Task<void> OfficeTeamViewModel::confirmDeleteUser(UserProfile profile) {
    OwnerGuard<OfficeTeamViewModel> self(this);
    const bool yes = co_await confirm(u"Benutzer löschen"_qs,
                                      u"Möchtest du den Benutzer "_qs + profile.formattedName() + u" wirklich löschen?"_qs,
                                      u"Löschen"_qs, true);
    // The guard comes before deleteUser, a member that reads the view model's toast and
    // dependencies.
    if (!self || !yes) co_return;
    co_await deleteUser(profile.id);
}

// True means the user exists, even if the PIN dialog that follows is cancelled or the PIN cannot
// be stored.
QCoro::Task<bool> OfficeTeamViewModel::createLocalUser(QString firstName, QString lastName) {
    OwnerGuard<OfficeTeamViewModel> self(this);
    if (!canManageUserRoles()) {
        toast().logErrorUnreported(ctx(), u"Nur Admins können Benutzer anlegen."_qs);
        co_return false;
    }
    firstName = firstName.trimmed();
    lastName = lastName.trimmed();
    // One name is enough: "Anna" with an empty last name passes, two blank fields do not.
    if (firstName.isEmpty() && lastName.isEmpty()) {
        toast().logErrorUnreported(ctx(), u"Bitte Vor- und Nachname eingeben."_qs);
        co_return false;
    }
    // The outcome is told also when the screen has gone meanwhile; the PIN is asked for only while it is shown.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = ctx();
    // Copied out of m_deps, which ends with the view model, so that the function lives as long as
    // this call.
    const auto create = m_deps.createLocalUser;
    std::optional<UserProfile> created;
    if (create) created = co_await create(firstName, lastName);
    if (!created) {
        toasts->logError(where, u"Benutzer konnte nicht angelegt werden."_qs);
        co_return false;
    }
    toasts->logInfo(where, created->formattedName() + u" wurde angelegt."_qs);
    // The user was created, so the answer stays true; only the signal and the PIN dialog are left
    // out.
    if (!self) co_return true;
    // Emitted before the PIN dialog opens, so listeners learn of the new user without waiting for
    // a PIN.
    Q_EMIT localUserCreated();
    co_await setUserPin(*created);
    co_return true;
}

// Asks for a new PIN and stores it for the user. Without a context or a prompt function it ends
// without a word.
QCoro::Task<void> OfficeTeamViewModel::setUserPin(UserProfile profile) {
    OwnerGuard<OfficeTeamViewModel> self(this);
    QPointer<QObject> context = ctx();
    if (!context || !m_deps.promptNewPin) co_return;
    // An admin gets six digits, everyone else four. The same number goes to the dialog and into
    // its message, so the two cannot disagree.
    const int length = profile.userRole() == UserRole::admin ? 6 : 4;
    const QString name = profile.formattedName();
    // A stored PIN is told also when the tab has gone meanwhile.
    const ToastRef toasts(toast());
    const auto pin = co_await m_deps.promptNewPin(context, length, pinMessage(length), u"PIN für "_qs + name);
    // A cancelled dialog gives no PIN and nothing is stored. The guard is needed because the next
    // line reads m_deps.
    if (!self || !pin) co_return;
    // A missing function gives false without a call and so ends in the error toast.
    const bool stored = m_deps.setUserProfilePin && co_await m_deps.setUserProfilePin(profile, *pin);
    if (!context) co_return;
    if (stored)
        toasts->logInfo(context, u"PIN für "_qs + name + u" gespeichert."_qs);
    else
        toasts->logError(context, u"PIN konnte nicht gespeichert werden."_qs);
}

// Runs like setUserPin, but with four digits for everyone. A therapist without an id is turned
// away before the dialog, since there would be nothing to store the PIN under.
QCoro::Task<void> OfficeTeamViewModel::setTherapistPin(Therapist therapist) {
    OwnerGuard<OfficeTeamViewModel> self(this);
    QPointer<QObject> context = ctx();
    if (!context || !therapist.id || !m_deps.promptNewPin) co_return;
    const QString name = therapist.formattedName();
    // A stored PIN is told also when the tab has gone meanwhile.
    const ToastRef toasts(toast());
    const auto pin = co_await m_deps.promptNewPin(context, 4, pinMessage(4), u"PIN für "_qs + name);
    if (!self || !pin) co_return;
    const bool stored = m_deps.setTherapistPin && co_await m_deps.setTherapistPin(*therapist.id, *pin);
    if (!context) co_return;
    if (stored)
        toasts->logInfo(context, u"PIN für "_qs + name + u" gespeichert."_qs);
    else
        toasts->logError(context, u"PIN konnte nicht gespeichert werden."_qs);
}

// Shows a stored PIN in three waits: the acting person's own PIN, the reading of the copy, then
// the dialog. If both arguments are given, the therapist wins.
QCoro::Task<void> OfficeTeamViewModel::revealPin(std::optional<UserProfile> profile, std::optional<Therapist> therapist) {
    OwnerGuard<OfficeTeamViewModel> self(this);
    QPointer<QObject> context = ctx();
    if (!context) co_return;
    const std::optional<qint64> id = therapist ? therapist->id : profile ? std::optional<qint64>(profile->id) : std::nullopt;
    const QString name = therapist ? therapist->formattedName() : profile ? profile->formattedName() : QString();
    // Tested before the own PIN is asked for, so nobody types it for a record that cannot be
    // shown.
    if (!id || !m_deps.revealPin) co_return;
    // Only after the acting admin confirmed with their own PIN.
    if (!m_deps.confirmOwnPin || !co_await m_deps.confirmOwnPin(context)) co_return;
    // Checked anew after each wait: the next function is read from m_deps, and the dialog needs
    // its context.
    if (!self || !context) co_return;
    // The owner kind goes along with the id, because a user and a therapist may have the same
    // number.
    const auto pin = co_await m_deps.revealPin(*id, therapist ? UnlockPinOwner::therapist : UnlockPinOwner::user);
    if (!self || !context) co_return;
    // No readable copy is an expected answer and not a failure, hence an info toast that asks for
    // a new PIN.
    if (!pin) {
        toast().logInfo(context, u"Für "_qs + name +
                                     u" liegt keine lesbare Kopie des PINs vor — bitte den PIN einmal neu vergeben."_qs);
        co_return;
    }
    if (m_deps.showPin)
        co_await m_deps.showPin(context, u"PIN von "_qs + name, u"Mit diesem PIN entsperrt "_qs + name + u" das Gerät."_qs,
                                *pin);
}

QCoro::Task<void> OfficeTeamViewModel::updateUserRole(UserProfile profile, UserRole role) {
    if (!canManageUserRoles()) {
        toast().logErrorUnreported(ctx(), u"Nur Admins können Rollen ändern."_qs);
        co_return;
    }
    // Choosing the current role again writes nothing and shows no toast.
    if (profile.userRole() == role) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = ctx();
    // A copy of the function, as the view model may end during the write; everything used after
    // the wait is a local or a parameter.
    const auto update = m_deps.updateRole;
    const bool stored = update && co_await update(profile.id, storedText(role));
    if (stored)
        toasts->logInfo(where, u"Rolle von "_qs + profile.formattedName() + u" wurde auf "_qs + label(role) +
                                   u" gesetzt."_qs);
    else
        toasts->logError(where, u"Rolle konnte nicht aktualisiert werden."_qs);
}

// Deletes at the backend first and in the local database second, so a refusal leaves the local row
// untouched.
QCoro::Task<void> OfficeTeamViewModel::deleteUser(qint64 profileId) {
    // Once the backend has deleted the user, the local row goes and the toast is told also when the screen
    // has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = ctx();
    const auto deleteAtBackend = m_deps.deleteUserAtBackend;
    const auto deleteLocal = m_deps.deleteLocalProfile;
    // Three outcomes are kept apart: deleted, refused with a possible code, and failed for an
    // unexpected reason.
    std::optional<QString> code;
    bool deleted = false;
    bool failed = false;
    try {
        // Sends a missing backend through the catch-all below, so it is told like any other
        // unexpected failure.
        if (!deleteAtBackend) throw std::runtime_error("no backend");
        const Json body = co_await deleteAtBackend(profileId);
        // Only a boolean true counts; {"success": "true"} or a body without the key is a refusal.
        // The object test comes first because value() throws on anything else.
        deleted = body.is_object() && body.value("success", Json(false)) == Json(true);
        code = errorCodeOf(body);
    } catch (const BackendException& e) {
        // A refusal may also arrive as an exception, and its body can carry the same "error"
        // field.
        code = errorCodeOf(e.body);
    } catch (...) {
        failed = true;
    }
    if (deleted) {
        bool removed = true;
        // Has its own try: the user is already gone at the backend, so an error here must not be
        // told as a failed deletion. It becomes a warning that the list still shows the user.
        try {
            if (deleteLocal) co_await deleteLocal(profileId);
        } catch (...) {
            removed = false;
        }
        if (!removed) {
            toasts->logWarning(where, u"Benutzer wurde gelöscht und der Zugang entzogen. Die Liste zeigt ihn bis zum "
                                      u"nächsten Abgleich noch an."_qs);
            co_return;
        }
        toasts->logInfo(where, u"Benutzer wurde gelöscht und der Zugang entzogen."_qs);
        co_return;
    }
    // After an unexpected failure the text is chosen without a code, otherwise from the code in
    // the answer, if it had one.
    toasts->logError(where, deleteUserFailureText(failed ? std::nullopt : code));
}

void OfficeTeamViewModel::uploadUserImageFor(qint64 profileId, const QByteArray& png) {
    if (const UserProfile* u = profileById(profileId)) uploadUserImageFromBytes(*u, png);
}

void OfficeTeamViewModel::pickUserImageFor(qint64 profileId) {
    if (const UserProfile* u = profileById(profileId)) pickUserImage(*u);
}

void OfficeTeamViewModel::removeUserImageFor(qint64 profileId) {
    if (const UserProfile* u = profileById(profileId)) removeUserImage(*u);
}

// Shared end of the three image actions: awaits the change and turns its result into a toast. The
// flag only picks the wording. An exception counts as a failure and does not leave this coroutine.
QCoro::Task<void> OfficeTeamViewModel::reportImageChange(QCoro::Task<bool> change, bool removing) {
    // Told also when the screen has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> context = ctx();
    bool ok = false;
    try {
        // Awaited as an rvalue, because the task belongs to this call and is used up here.
        ok = co_await std::move(change);
    } catch (...) {
        ok = false;
    }
    if (ok)
        toasts->logInfo(context, removing ? u"Bild entfernt."_qs : u"Bild hochgeladen."_qs);
    else
        toasts->logError(context, removing ? u"Bild konnte nicht entfernt werden."_qs
                                           : u"Bild konnte nicht hochgeladen werden."_qs);
}

QCoro::Task<void> OfficeTeamViewModel::uploadUserImageFromBytes(UserProfile profile, QByteArray png) {
    // Without an upload function refused() stands in, so the user sees the usual error toast
    // instead of nothing.
    co_await reportImageChange(m_deps.uploadUserImage ? m_deps.uploadUserImage(profile.id, png) : refused(), false);
}

QCoro::Task<void> OfficeTeamViewModel::pickUserImage(UserProfile profile) {
    co_await reportImageChange(m_deps.pickUserImage ? m_deps.pickUserImage(profile.id) : refused(), false);
}

QCoro::Task<void> OfficeTeamViewModel::removeUserImage(UserProfile profile) {
    // The only caller that passes true, which selects the texts about removing.
    co_await reportImageChange(m_deps.removeUserImage ? m_deps.removeUserImage(profile.id) : refused(), true);
}

}  // namespace halvex
