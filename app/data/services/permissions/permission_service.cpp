#include "data/services/permissions/permission_service.h"

namespace halvex {

OfficePermissions PermissionService::noRights() {
    static const OfficePermissions none = [] {
        Json off = Json::object();
        for (const auto p : enumMembers<OfficePermission>()) off[storedText(p).toStdString()] = false;
        return OfficePermissions::resolve(UserRole::receptionist, Json{{"receptionist", off}});
    }();
    return none;
}

std::function<bool()>& PermissionService::isMobileDevice() {
    static std::function<bool()> predicate = [] { return false; };
    return predicate;
}

PermissionService::PermissionService(std::optional<Stream<AppLockState>> lockStates,
                                     std::optional<Stream<std::vector<Office>>> offices, QObject* parent)
    : QObject(parent) {
    m_values.add(m_current);
    if (lockStates)
        m_lockSub = lockStates->listen(this, [this](const AppLockState& s) {
            m_lock = s;
            recompute();
        });
    if (offices)
        m_officeSub = offices->listen(this, [this](const std::vector<Office>& list) {
            m_overrides = list.empty() ? std::nullopt : list.front().rolePermissions;
            recompute();
        });
}

PermissionService::~PermissionService() { dispose(); }

void PermissionService::recompute() {
    const bool known = m_lock && (m_lock->authenticatedUser || (m_lock->activeAccessType == ActiveAccessType::localUser &&
                                                                 m_lock->activeUserProfileId));
    const OfficePermissions candidate =
        known ? OfficePermissions::resolve(m_lock->effectiveRole.value_or(UserRole::receptionist), m_overrides) : noRights();
    if (candidate == m_current || m_closed) return;
    m_current = candidate;
    m_values.add(m_current);
}

std::optional<QString> PermissionService::appointmentTimeChangeBlock(const QString& action) const {
    if (!can(OfficePermission::changeAppointmentTimes)) return action + u" — dafür fehlt dieser Rolle das Recht."_qs;
    const auto& mobile = isMobileDevice();
    if (mobile && mobile() && !can(OfficePermission::changeAppointmentTimesOnMobile))
        return action + u" — für diese Rolle nur am Rechner, nicht auf Tablet oder Handy."_qs;
    return std::nullopt;
}

void PermissionService::dispose() {
    if (m_closed) return;
    m_closed = true;
    m_lockSub = {};
    m_officeSub = {};
    m_values.close();
}

}  // namespace halvex
