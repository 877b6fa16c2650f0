#pragma once

#include "data/entities/db/user_profile.h"
#include "data/entities/office_device.h"
#include "data/services/device_registry/device_registry_service.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

struct DeviceStatus {
    QString label;
    QString color;  // #RRGGBB
    QString tooltip;
};

// Signed out, sign-out pending, not seen for more than 30 days, or active; the first that holds.
DeviceStatus deviceStatus(const OfficeDevice& device);

// The account of a device: the first profile with that user id by its trimmed e-mail address, else its
// name; "Unbekanntes Konto" without one.
QString accountLabelFor(const std::vector<UserProfile>& users, const QString& userUuid);

// Below the label: the platform unless the label holds it (case-sensitive), the app version, and
// "dieses Gerät" on this installation, joined by " · ".
QString deviceSecondLine(const OfficeDevice& device, const std::optional<QString>& ownDeviceKey);

// The devices table's rows in the given order: id, label, secondLine, account, lastSeen
// ("dd.MM.yyyy HH:mm", local), statusLabel, statusColor, statusTooltip, own, canSignOut, canRemove.
QVariantList teamDeviceRows(const std::vector<OfficeDevice>& devices, const std::optional<QString>& ownDeviceKey,
                            const std::vector<UserProfile>& users, bool canManage);

// The toast of a sign-out request (the label between „ and a straight quote); empty when it failed.
QString deviceSignOutInfo(const QString& label, const DeviceSignOutResult& result);

}  // namespace halvex
