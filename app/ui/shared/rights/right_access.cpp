/*
 * Reduces the stream of office permissions to one yes or no for a single right, and signals when
 * that answer changes.
 */
#include "ui/shared/rights/right_access.h"

#include "data/di/service_registry.h"
#include "data/services/permissions/permission_service.h"

namespace halvex {

RightAccess::RightAccess(OfficePermission right, QObject* parent) : QObject(parent), m_right(right) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    // Without a ready service there is no subscription, and m_allowed stays false until follow is
    // called.
    if (registry.isReady<PermissionService>()) follow(registry.get<PermissionService>().observe());
}

void RightAccess::follow(const Stream<OfficePermissions>& rights) {
    m_rights = rights.listen(this, [this](const OfficePermissions& r) {
        const bool allowed = r.can(m_right);
        if (allowed == m_allowed) return;
        // Stored before the signal, so handlers already read the new value.
        m_allowed = allowed;
        Q_EMIT allowedChanged();
    });
}

}  // namespace halvex
