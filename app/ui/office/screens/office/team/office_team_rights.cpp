// The team tab's matrix of the rights of reception and therapists.
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/entities/office_permissions.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/office/team/office_team_view_model.h"

#include <QVariantMap>

namespace halvex {

// Fills in the office stream and the function that saves the rights. A service the registry lacks
// leaves its field empty, which setRolePermission and resetRolePermissions treat as a failed save.
void OfficeTeamViewModel::addRightsDependencies(Dependencies& d, ServiceRegistry& registry) {
    if (registry.isRegistered<OfficeService>()) d.office = registry.get<OfficeService>().observeOffice();
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        // A plain lambda that hands on the service's own task, so the captured reference is not
        // read again once the call has returned.
        d.writeRolePermissions = [&entities](qint64 officeId, Json overrides) {
            return entities.updateFields<Office>(officeId, Json{{"role_permissions", std::move(overrides)}});
        };
    }
}

// Shared by the office stream and setRolePermission. The state holds a pointer to a const Office,
// so an edit always puts in a new object; nullopt becomes a null pointer, which the readers below
// test for.
void OfficeTeamViewModel::setOffice(std::optional<Office> office) {
    OfficeTeamState next = state();
    next.office = office ? std::make_shared<const Office>(std::move(*office)) : nullptr;
    setState(std::move(next));
}

// Without an office or overrides, both columns show the default rights of their role.
QVariantList OfficeTeamViewModel::permissionRows() const {
    const std::optional<Json> overrides = state().office ? state().office->rolePermissions : std::nullopt;
    const OfficePermissions reception = OfficePermissions::resolve(UserRole::receptionist, overrides);
    const OfficePermissions therapist = OfficePermissions::resolve(UserRole::therapist, overrides);
    QVariantList rows;
    for (const auto& entry : EnumTable<OfficePermission>::entries)
        rows << QVariantMap{{u"key"_qs, entry.stored.toString()},
                            {u"label"_qs, entry.label.toString()},
                            {u"description"_qs, entry.description.toString()},
                            {u"receptionist"_qs, reception.can(entry.member)},
                            {u"therapist"_qs, therapist.can(entry.member)}};
    return rows;
}

// Looks for entries, not for their values: {"receptionist": {"messages_tab": false}} counts, while
// {"therapist": {}} and {"receptionist": 7} do not.
bool OfficeTeamViewModel::hasPermissionDeviations() const {
    if (!state().office || !state().office->rolePermissions) return false;
    const Json& overrides = *state().office->rolePermissions;
    if (!overrides.is_object()) return false;
    for (const auto& [role, rights] : overrides.items())
        if (rights.is_object() && !rights.empty()) return true;
    return false;
}

// An unknown key is dropped silently, and an invalid value unticks the right. The task is not
// awaited; its outcome shows in the state and the toasts.
void OfficeTeamViewModel::setRolePermissionFor(const QString& role, const QString& key, const QVariant& value) {
    const std::optional<OfficePermission> permission = fromStoredExact<OfficePermission>(key);
    if (!permission) return;
    (void)setRolePermission(userRoleFromValue(role), *permission, value.isValid() && value.toBool());
}

QCoro::Task<void> OfficeTeamViewModel::setRolePermission(UserRole role, OfficePermission permission, bool value) {
    OwnerGuard<OfficeTeamViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    if (!state().office || !state().office->id || !canManageUserRoles()) co_return;
    if (role != UserRole::receptionist && role != UserRole::therapist) co_return;
    // A full copy, because setOffice replaces the object in the state and a refused write needs
    // the old one back.
    const Office before = *state().office;
    Office changed = before;
    // The result is the whole override map with earlier deviations included, so the write below
    // replaces the field as a whole.
    changed.rolePermissions = OfficePermissions::withOverride(before.rolePermissions, role, permission, value);
    setOffice(changed);
    const bool stored =
        m_deps.writeRolePermissions && co_await m_deps.writeRolePermissions(*before.id, *changed.rolePermissions);
    if (!stored) toasts->logError(where, u"Recht konnte nicht gespeichert werden."_qs);
    // The toast above needs only locals, but setOffice needs the view model, hence the guard here.
    if (!self || stored) co_return;
    setOffice(before);
}

QCoro::Task<void> OfficeTeamViewModel::resetRolePermissions() {
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    if (!state().office || !state().office->id || !canManageUserRoles()) co_return;
    // The id is read before the wait and only locals are used after it, so no guard is needed. The
    // null value clears the overrides.
    const bool stored = m_deps.writeRolePermissions && co_await m_deps.writeRolePermissions(*state().office->id, Json());
    if (stored)
        toasts->logInfo(where, u"Rechte auf den Standard zurückgesetzt."_qs);
    else
        toasts->logError(where, u"Rechte konnten nicht zurückgesetzt werden."_qs);
}

}  // namespace halvex
