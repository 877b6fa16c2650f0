/*
 * Follows the acting person's office permissions and keeps m_allowed in step with the
 * officeSettings right, emitting allowedChanged only when the value flips. The constructor starts
 * following only if the permission service is ready; follow can also be given another stream.
 */
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"

#include "data/di/service_registry.h"
#include "data/services/permissions/permission_service.h"

namespace halvex {

GkvImportAccess::GkvImportAccess(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isReady<PermissionService>()) follow(registry.get<PermissionService>().observe());
}

void GkvImportAccess::follow(const Stream<OfficePermissions>& rights) {
    m_rights = rights.listen(this, [this](const OfficePermissions& r) { apply(r); });
}

void GkvImportAccess::apply(const OfficePermissions& rights) {
    const bool allowed = rights.can(OfficePermission::officeSettings);
    if (allowed == m_allowed) return;
    m_allowed = allowed;
    Q_EMIT allowedChanged();
}

}  // namespace halvex
