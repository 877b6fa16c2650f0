/*
 * Mirrors one permission from a stream of rights into a flag and signals only when that flag
 * flips, so changes to other rights cause no notification.
 */
#include "ui/office/screens/office/history/history_access.h"

#include "data/di/service_registry.h"
#include "data/services/permissions/permission_service.h"

namespace halvex {

HistoryAccess::HistoryAccess(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    // Without a ready service nothing is followed and the flag stays false.
    if (registry.isReady<PermissionService>()) follow(registry.get<PermissionService>().observe());
}

void HistoryAccess::follow(const Stream<OfficePermissions>& rights) {
    m_rights = rights.listen(this, [this](const OfficePermissions& r) {
        const bool allowed = r.can(OfficePermission::viewHistory);
        if (allowed == m_allowed) return;
        m_allowed = allowed;
        Q_EMIT allowedChanged();
    });
}

}  // namespace halvex
