#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/office_permissions.h"
#include "data/services/app_lock/app_lock_service.h"

#include <QObject>

#include <functional>
#include <optional>

namespace halvex {

// Which in-practice rights the person acting on the device holds: the role defaults of the acting
// person's role with the practice's overrides.
class PermissionService : public QObject {
    Q_OBJECT
public:
    // Either source may be absent: no lock state grants nothing, no practice means role defaults.
    PermissionService(std::optional<Stream<AppLockState>> lockStates, std::optional<Stream<std::vector<Office>>> offices,
                      QObject* parent = nullptr);
    ~PermissionService() override;

    bool can(OfficePermission permission) const { return m_current.can(permission); }
    const OfficePermissions& current() const { return m_current; }
    // Replays the current rights, then every change.
    Stream<OfficePermissions> observe() const { return m_values; }
    // None when the acting person may change appointment times on this device, else the refusal that
    // starts with the given action.
    std::optional<QString> appointmentTimeChangeBlock(const QString& action) const;
    void dispose();

    // Whether this device is a tablet or a phone (the desktop build answers false).
    static std::function<bool()>& isMobileDevice();
    // The value while nobody is known: receptionist without any right.
    static OfficePermissions noRights();

private:
    void recompute();

    OfficePermissions m_current = noRights();
    Stream<OfficePermissions> m_values = Stream<OfficePermissions>::replaying();
    std::optional<AppLockState> m_lock;
    std::optional<Json> m_overrides;
    Subscription m_lockSub, m_officeSub;
    bool m_closed = false;
};

}  // namespace halvex
