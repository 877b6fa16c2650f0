// The team tab's devices and invitations.
#include "core/owner_guard.h"
#include "data/database/app_database.h"
#include "data/database/daos/office_invitation_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/office/team/office_team_view_model.h"
#include "ui/office/screens/office/team/team_devices.h"
#include "ui/shared/views/field_rules.h"

#include <QVariantMap>

namespace halvex {

namespace {

// Fills the view model's optional functions from the registry and runs the device and invitation
// actions over them. A click handler finds its row by id, copies it into a detached coroutine,
// asks for confirmation and only then awaits the action. An action copies the functions, toast
// reference and context it needs before its first wait, so it can finish and report after the view
// model has gone. Whatever still touches the view model after a wait does so behind an OwnerGuard
// check. State changes by copying state(), altering the copy and handing it to setState.
struct InviteFailure {
    QString text;
    bool refused = false;  // an address already taken: input to correct, no fault
};

// Two codes count as refused input; any other code, or a body without one, gets the general text
// with `refused` left false. So {"error":"rate_limited"} and an empty Json() end in the same
// message.
InviteFailure inviteFailureText(const Json& body) {
    // The checks run in this order so that the key is read only from an object that holds it, and
    // as a string only when it is one.
    const std::string code = body.is_object() && body.contains("error") && body["error"].is_string()
                                 ? body["error"].get<std::string>()
                                 : std::string();
    if (code == "already_member") return {u"Diese E-Mail gehört bereits zu einem Benutzer dieser Praxis."_qs, true};
    if (code == "email_in_use") return {u"Diese E-Mail wird bereits in einer anderen Praxis verwendet."_qs, true};
    return {u"Benutzer konnte nicht eingeladen werden. Bitte versuche es erneut."_qs};
}

QString quoted(const QString& label) { return u"„"_qs + label + u"\""_qs; }

// The coroutines behind the registry's functions take the services as arguments: a capture would live in
// the function, which ends with the view model while a call still waits.
QCoro::Task<Stream<std::vector<OfficeDevice>>> officeDevices(DeviceRegistryService* devices, OfficeService* office) {
    const qint64 officeId = co_await office->getOfficeId();
    co_return devices->observeOfficeDevices(officeId);
}

// The body is taken by value so that the coroutine owns it until the call is made.
QCoro::Task<void> inviteAtBackend(BackendClient* backend, Json body) {
    co_await invokeFunction(*backend, u"invite_user_to_office"_qs, std::move(body));
}

QCoro::Task<void> deleteInvitationAtBackend(BackendClient* backend, qint64 id) {
    // A refused delete removes no row; it counts as a failure.
    const Json rows = co_await backend->from(u"office_invitation"_qs).remove().eq(u"id"_qs, id).select(u"id"_qs).rows();
    // The delete asks for the ids back, so the reply is an array with one entry per removed row.
    // Throwing on an empty one stops deleteInvitation before it drops the local copy.
    if (!rows.is_array() || rows.empty()) throw std::runtime_error("invitation not deleted");
}

}  // namespace

// A function stays unset when its service is absent, so each user tests it before calling. The
// lambdas hold references or pointers to the services, which therefore have to outlive both the
// functions and the calls still waiting.
void OfficeTeamViewModel::addAccessDependencies(Dependencies& d, ServiceRegistry& registry) {
    if (registry.isRegistered<DeviceRegistryService>() && registry.isRegistered<OfficeService>()) {
        auto& devices = registry.get<DeviceRegistryService>();
        auto& office = registry.get<OfficeService>();
        d.deviceKey = [&devices] { return devices.deviceKey(); };
        d.devices = [devices = &devices, office = &office] { return officeDevices(devices, office); };
        d.removeDevice = [&devices](OfficeDevice device) { return devices.removeDevice(std::move(device)); };
        d.requestSignOut = [&devices](OfficeDevice device) { return devices.requestSignOut(std::move(device)); };
    }
    if (registry.isRegistered<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    // This service is put to use right here, by observe, and not first when a function is called;
    // hence the test for ready instead of registered.
    if (registry.isReady<UniversalEntityService>()) d.invitations = registry.get<UniversalEntityService>().observe<OfficeInvitation>();
    if (registry.isRegistered<BackendClient>()) {
        auto& backend = registry.get<BackendClient>();
        d.inviteAtBackend = [backend = &backend](Json body) { return inviteAtBackend(backend, std::move(body)); };
        d.deleteInvitationAtBackend = [backend = &backend](qint64 id) { return deleteInvitationAtBackend(backend, id); };
    }
    if (registry.isReady<db::AppDatabase>()) {
        auto& dao = registry.get<db::AppDatabase>().officeInvitationDao();
        d.deleteLocalInvitation = [&dao](qint64 id) { return dao.deleteById(id); };
    }
}

// ---- Devices

QCoro::Task<void> OfficeTeamViewModel::followDevices() {
    OwnerGuard<OfficeTeamViewModel> self(this);
    std::optional<QString> key;
    try {
        // A missing function and a failed read both leave the key empty; the list is followed all
        // the same.
        if (m_deps.deviceKey) key = co_await m_deps.deviceKey();
    } catch (...) {
        key.reset();
    }
    // The guard comes first, since isDisposed() may only be called on a view model that still
    // exists.
    if (!self || isDisposed()) co_return;
    // The state is copied after the wait, so changes made in the meantime are kept.
    OfficeTeamState next = state();
    next.deviceKey = key;
    setState(std::move(next));
    if (!m_deps.devices) co_return;
    std::optional<Stream<std::vector<OfficeDevice>>> list;
    try {
        list = co_await m_deps.devices();
    } catch (...) {
        list.reset();
    }
    // Opening the list was another wait, so the view model is checked again before it subscribes.
    if (!self || isDisposed() || !list) co_return;
    // Each delivery replaces the whole list. The key is already in the state by then, so the first
    // rows can mark this device as the own one.
    listenTo(*list, [this](const std::vector<OfficeDevice>& devices) {
        OfficeTeamState next = state();
        next.devices = devices;
        setState(std::move(next));
    });
}

QVariantList OfficeTeamViewModel::deviceRows() const {
    return teamDeviceRows(state().devices, state().deviceKey, state().users, canManageUserRoles());
}

QString OfficeTeamViewModel::accountLabelFor(const QString& userUuid) const {
    // The qualification is needed: inside the class the plain name finds this one-argument member
    // and hides the free function.
    return halvex::accountLabelFor(state().users, userUuid);
}

// The pointer leads into the current state and holds only until that changes. The callers copy the
// device at once, before anything can wait.
const OfficeDevice* OfficeTeamViewModel::deviceById(const QString& id) const {
    for (const OfficeDevice& d : state().devices)
        if (d.id == id) return &d;
    return nullptr;
}

QCoro::Task<bool> OfficeTeamViewModel::confirm(QString title, QString message, QString confirmLabel, bool destructive) {
    DialogAlertArgs args;
    args.title = std::move(title);
    args.message = std::move(message);
    args.confirmLabel = std::move(confirmLabel);
    args.destructive = destructive;
    // An alert function in the dependencies takes the place of the real dialog.
    const auto answer = m_deps.alert ? co_await m_deps.alert(args) : co_await showDialogAlert(args);
    // Only an answer equal to true is consent.
    co_return answer == true;
}

void OfficeTeamViewModel::signOutDeviceById(const QString& id) {
    const OfficeDevice* found = deviceById(id);
    if (!found) return;
    // The lambda captures nothing: guard and device are parameters and so live in the coroutine,
    // while captures would die with the temporary lambda at the end of this statement. The task is
    // dropped on purpose; a QCoro task starts at once and runs on without its handle.
    [](OwnerGuard<OfficeTeamViewModel> self, OfficeDevice device) -> QCoro::Task<void> {
        const bool yes = co_await self->confirm(
            u"Gerät abmelden und Daten löschen?"_qs,
            quoted(device.label()) +
                u" wird abgemeldet, sobald es online ist — auch ein verlorenes oder gestohlenes Gerät. Alle dort "
                u"gespeicherten Praxisdaten (Patienten, Termine, Rezepte) werden vom Gerät gelöscht, es landet auf "
                u"dem Login. Mit dem Praxis-Login lässt es sich wieder anmelden."_qs,
            u"Abmelden und löschen"_qs, false);
        // The screen may have closed while the dialog was open, so the guard is tested before the
        // view model is used again.
        if (self && yes) co_await self->requestDeviceSignOut(device);
    }(this, *found);
}

// An id that has left the list since the click does nothing. The coroutine takes its own copy of
// the device, as in signOutDeviceById.
void OfficeTeamViewModel::removeDeviceById(const QString& id) {
    const OfficeDevice* found = deviceById(id);
    if (!found) return;
    [](OwnerGuard<OfficeTeamViewModel> self, OfficeDevice device) -> QCoro::Task<void> {
        const bool yes = co_await self->confirm(
            u"Gerät entfernen?"_qs,
            quoted(device.label()) +
                u" verschwindet aus der Liste. Läuft die App dort noch, meldet sie sich beim nächsten Start wieder "
                u"an — zuerst abmelden, wenn das Gerät nicht mehr genutzt werden soll."_qs,
            u"Entfernen"_qs, false);
        if (self && yes) co_await self->removeDevice(device);
    }(this, *found);
}

// The outcome of a device request is told also when the screen has gone meanwhile.
QCoro::Task<void> OfficeTeamViewModel::requestDeviceSignOut(OfficeDevice device) {
    const ToastRef toasts(toast());
    const QPointer<QObject> where = ctx();
    // The copy keeps the function alive through the wait, even if the view model and its
    // dependencies are destroyed meanwhile.
    const auto request = m_deps.requestSignOut;
    const DeviceSignOutResult result = request ? co_await request(device) : DeviceSignOutResult{};
    if (result.ok)
        toasts->logInfo(where, deviceSignOutInfo(device.label(), result));
    else
        toasts->logError(where, u"Abmeldung konnte nicht angefordert werden."_qs);
}

QCoro::Task<void> OfficeTeamViewModel::removeDevice(OfficeDevice device) {
    const ToastRef toasts(toast());
    const QPointer<QObject> where = ctx();
    const auto remove = m_deps.removeDevice;
    // An unset function short-circuits to false and is reported like a failed removal.
    const bool removed = remove && co_await remove(device);
    if (removed)
        toasts->logInfo(where, u"Gerät entfernt."_qs);
    else
        toasts->logError(where, u"Gerät konnte nicht entfernt werden."_qs);
}

// ---- Invitations

QVariantList OfficeTeamViewModel::invitationRows() const {
    QVariantList rows;
    // An invitation without an id is still listed, with an invalid QVariant in its place.
    for (const OfficeInvitation& i : state().invitations)
        rows << QVariantMap{{u"id"_qs, i.id ? QVariant(*i.id) : QVariant()}, {u"email"_qs, i.email}};
    return rows;
}

void OfficeTeamViewModel::updateInviteRole(const QString& role) {
    OfficeTeamState next = state();
    // An empty role means receptionist and never reaches the parser.
    next.inviteRole = role.isEmpty() ? UserRole::receptionist : userRoleFromValue(role);
    setState(std::move(next));
}

QCoro::Task<void> OfficeTeamViewModel::inviteUser() {
    OwnerGuard<OfficeTeamViewModel> self(this);
    const QString email = m_inviteEmail.text().trimmed();
    if (email.isEmpty()) {
        toast().logErrorUnreported(ctx(), u"Bitte eine E-Mail eingeben."_qs);
        co_return;
    }
    if (checkFieldText(email, true, true, false).error) {
        toast().logErrorUnreported(ctx(), u"Bitte eine gültige E-Mail-Adresse eingeben."_qs);
        co_return;
    }
    // Captures `this`, so after a wait it may be called only once the guard has been checked.
    auto setInviting = [this](bool on) {
        OfficeTeamState next = state();
        next.inviting = on;
        setState(std::move(next));
    };
    setInviting(true);
    // The form is read now; the outcome is told also when the screen has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = ctx();
    const auto officeIdOf = m_deps.getOfficeId;
    const auto invite = m_deps.inviteAtBackend;
    // The fields and the role are read before the first wait. The null office id is filled in
    // below, once it has been fetched.
    Json body{{"email", email.toStdString()},
              {"office_id", nullptr},
              {"first_name", m_inviteFirstName.text().trimmed().toStdString()},
              {"last_name", m_inviteLastName.text().trimmed().toStdString()},
              {"role", storedText(state().inviteRole).toStdString()}};
    std::optional<InviteFailure> failure;
    try {
        // Thrown inside the try, so a missing function ends in the general failure text and still
        // resets the progress flag.
        if (!officeIdOf || !invite) throw std::runtime_error("no backend");
        body["office_id"] = co_await officeIdOf();
        co_await invite(std::move(body));
    } catch (const BackendException& e) {
        failure = inviteFailureText(e.body);
    } catch (...) {
        failure = inviteFailureText(Json());
    }
    if (failure && failure->refused) {
        toasts->logErrorUnreported(where, failure->text);
    } else if (failure) {
        toasts->logError(where, failure->text);
    } else {
        // The fields are emptied on success only, so a failed invitation can be corrected and sent
        // again. The role stays.
        if (self) {
            m_inviteEmail.clear();
            m_inviteFirstName.clear();
            m_inviteLastName.clear();
        }
        toasts->logInfo(where, u"Einladung an "_qs + email + u" gesendet."_qs);
    }
    // Reached after success and failure alike, because both handlers above swallow the exception;
    // the early returns lie before the flag is set.
    if (self) setInviting(false);
}

void OfficeTeamViewModel::deleteInvitationById(qint64 id) {
    for (const OfficeInvitation& i : state().invitations) {
        // An invitation without an id compares unequal to every number and is skipped.
        if (i.id != id) continue;
        [](OwnerGuard<OfficeTeamViewModel> self, qint64 id, QString email) -> QCoro::Task<void> {
            const bool yes = co_await self->confirm(u"Einladung löschen"_qs,
                                                    u"Möchtest du die Einladung "_qs + email + u" wirklich löschen?"_qs,
                                                    u"Löschen"_qs, true);
            if (self && yes) co_await self->deleteInvitation(id);
        }(this, id, i.email);
        return;
    }
}

QCoro::Task<void> OfficeTeamViewModel::deleteInvitation(qint64 id) {
    // Once the backend has deleted the row, the local copy goes and the toast is told also when the screen
    // has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = ctx();
    const auto deleteAtBackend = m_deps.deleteInvitationAtBackend;
    const auto deleteLocal = m_deps.deleteLocalInvitation;
    try {
        if (!deleteAtBackend) throw std::runtime_error("no backend");
        co_await deleteAtBackend(id);
    } catch (...) {
        toasts->logError(where, u"Einladung konnte nicht gelöscht werden."_qs);
        co_return;
    }
    // Starts as true, so an unset local delete also ends in the plain success message. A local
    // failure only lowers the toast to a warning, as the backend's row is already gone by then.
    bool removedHere = true;
    try {
        if (deleteLocal) co_await deleteLocal(id);
    } catch (...) {
        removedHere = false;
    }
    if (removedHere)
        toasts->logInfo(where, u"Einladung wurde gelöscht."_qs);
    else
        toasts->logWarning(where, u"Einladung wurde gelöscht. Die Liste zeigt sie bis zum nächsten Abgleich noch an."_qs);
}

}  // namespace halvex
