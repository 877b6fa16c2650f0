/*
 * Keeps the list of rooms for the office screen and adds, renames and deletes them through the
 * functions in Dependencies. The commands do not touch the list themselves: a change shows once
 * the observed rooms deliver it, and the person learns the outcome from a toast. Without edit
 * permission or without the needed function a command ends silently. The coroutines take what they
 * need for their toasts before the first co_await, because the model may be destroyed while they
 * wait.
 */
#include "ui/office/screens/rooms/rooms_view_model.h"

#include "data/di/service_registry.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/view_model/catalogue_list.h"

#include <QPointer>

#include <algorithm>
#include <QStringList>

namespace halvex {

QString RoomsState::toString() const {
    QStringList names;
    for (const Room& r : rooms) names << u"Room(id: "_qs + (r.id ? QString::number(*r.id) : u"null"_qs) + u", name: "_qs + r.name + u')';
    return u"RoomsState(rooms: ["_qs + names.join(u", "_qs) + u"])"_qs;
}

// The lambdas hold both services by reference, so the services must outlive every model built from
// these dependencies.
RoomsViewModel::Dependencies RoomsViewModel::entityDependencies(UniversalEntityService& entities, OfficeService& office) {
    Dependencies d;
    d.rooms = entities.observe<Room>();
    d.getOfficeId = [&office] { return office.getOfficeId(); };
    d.add = [&entities](Room room) { return entities.add(std::move(room)); };
    // base is the room as it was before the edit and is handed over along with the changed one for
    // the checked update.
    d.update = [&entities](Room room, Room base) { return updateChecked(entities, std::move(room), std::move(base)); };
    d.remove = [&entities](qint64 id) { return entities.delete_<Room>(id); };
    return d;
}

RoomsViewModel::Dependencies RoomsViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    // Both services are needed together; if one is absent the functions stay empty and the
    // commands return at their first check. Permissions are looked up separately.
    if (registry.isReady<UniversalEntityService>() && registry.isRegistered<OfficeService>())
        d = entityDependencies(registry.get<UniversalEntityService>(), registry.get<OfficeService>());
    if (registry.isReady<PermissionService>()) d.permissions = registry.get<PermissionService>().observe();
    return d;
}

RoomsViewModel::RoomsViewModel(QObject* parent) : RoomsViewModel(registryDependencies(), parent) {}

// The base class is initialised first, so deps.toast is read before deps is moved into m_deps.
RoomsViewModel::RoomsViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<RoomsState>(RoomsState{}, deps.toast, parent), m_deps(std::move(deps)) {
    listenToCatalogue(*this, m_deps.rooms, &RoomsState::rooms, m_deps.permissions, u"Laden der Räume fehlgeschlagen."_qs);
}

QVariantList RoomsViewModel::rows() const {
    QVariantList out;
    // A room without an id gets an invalid QVariant, which isNewRoom would take for a new room.
    for (const Room& r : state().rooms)
        out << QVariantMap{{u"id"_qs, r.id ? QVariant(*r.id) : QVariant()},
                           {u"name"_qs, r.name},
                           {u"deleteMessage"_qs, u"Möchtest du den Raum \""_qs + r.name +
                                                     u"\" wirklich löschen?\nBestehende Termine verlieren ihre Raum-Zuweisung."_qs}};
    return out;
}

namespace {

bool isNewRoom(const QVariant& id) { return id.isNull() || !id.isValid(); }

// Expects a trimmed name and ignores case, so "raum 1" clashes with a stored " Raum 1 ".
bool nameTaken(const std::vector<Room>& rooms, const QString& trimmed) {
    const QString key = trimmed.toLower();
    return std::any_of(rooms.begin(), rooms.end(), [&](const Room& r) { return r.name.trimmed().toLower() == key; });
}

}  // namespace

QString RoomsViewModel::nameError(const QVariant& id, const QString& name) const {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return u"Bitte einen Raumnamen eingeben."_qs;
    // Only a new room is compared with the list; in a rename the unchanged name would match its
    // own entry.
    if (isNewRoom(id) && nameTaken(state().rooms, trimmed)) return u"Ein Raum mit diesem Namen existiert bereits."_qs;
    return {};
}

void RoomsViewModel::saveName(const QVariant& id, const QString& name) {
    if (isNewRoom(id)) {
        (void)addRoom(name);
        return;
    }
    // An id that is no longer in the list matches nothing, and the call ends without a change.
    const qint64 wanted = id.toLongLong();
    for (const Room& r : state().rooms)
        if (r.id == wanted) {
            (void)renameRoom(r, name);
            return;
        }
}

QCoro::Task<void> RoomsViewModel::addRoom(QString name) {
    const QString trimmed = name.trimmed();
    // m_adding turns away a second call while the first is still waiting, so a double click does
    // not create the room twice.
    if (trimmed.isEmpty() || m_adding || !state().canEdit || !m_deps.add || !m_deps.getOfficeId) co_return;
    if (nameTaken(state().rooms, trimmed)) {
        toast().logErrorUnreported(context(), u"Ein Raum mit diesem Namen existiert bereits."_qs);
        co_return;
    }
    OwnerGuard<RoomsViewModel> self(this);
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    auto officeIdOf = m_deps.getOfficeId;
    auto add = m_deps.add;
    m_adding = true;
    std::optional<Room> stored;
    // Tells the two failures apart: if the office id cannot be had, the coroutine ends without a
    // toast of its own, while a failed add is reported.
    bool reached = false;
    try {
        const qint64 officeId = co_await officeIdOf();
        reached = true;
        stored = co_await add(Room{.name = trimmed, .officeId = officeId, .deleted = false});
    } catch (...) {
        stored.reset();
    }
    // Comes before the early return, or a failed office lookup would block all later adds. The
    // guard skips it when the model is gone.
    if (self) self->m_adding = false;
    if (!reached) co_return;
    if (stored)
        toasts->logInfo(where, u"Raum wurde erstellt."_qs);
    else
        toasts->logError(where, u"Raum konnte nicht erstellt werden."_qs);
}

QCoro::Task<void> RoomsViewModel::renameRoom(Room room, QString name) {
    const QString trimmed = name.trimmed();
    // The comparison with the old name is exact, so changing only "raum 1" to "Raum 1" is still
    // saved.
    if (trimmed.isEmpty() || trimmed == room.name || !state().canEdit || !m_deps.update) co_return;
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    UpdateResult result = UpdateResult::Failed;
    try {
        // The local copy keeps the function alive during the await even if the model and its
        // m_deps are destroyed.
        auto update = m_deps.update;
        result = co_await update(room.copyWith(trimmed), room);
    } catch (...) {
        result = UpdateResult::Failed;
    }
    // Gone means the room was deleted elsewhere in the meantime and gets its own message; an
    // exception counts as Failed.
    if (result == UpdateResult::Updated)
        toasts->logInfo(where, u"Raum wurde aktualisiert."_qs);
    else if (result == UpdateResult::Gone)
        tellDeletedElsewhere(*toasts, where, u"Der Raum"_qs);
    else
        toasts->logError(where, u"Raum konnte nicht umbenannt werden."_qs);
}

QCoro::Task<void> RoomsViewModel::deleteRoom(qint64 id) {
    if (!state().canEdit || !m_deps.remove) co_return;
    co_await removeCatalogueRecord(m_deps.remove, id, ToastRef(toast()), context(), u"Raum wurde gelöscht."_qs,
                                   u"Raum konnte nicht gelöscht werden."_qs);
}

}  // namespace halvex
