/*
 * Turns registered devices into the texts, colours and flags of the devices table, and words the
 * message that follows a sign-out request. teamDeviceRows runs the three functions above it for
 * each device and adds which actions the row offers; deviceSignOutInfo stands apart and works from
 * a request's result alone. Nothing is kept between calls, so the rows are a snapshot that has to
 * be built again when devices, profiles or rights change.
 */
#include "ui/office/screens/office/team/team_devices.h"

#include "utils/date_time_formatting.h"

#include <QStringList>
#include <QVariantMap>

namespace halvex {

DeviceStatus deviceStatus(const OfficeDevice& device) {
    // Comes before the request check because a device can carry both times; the other way round a
    // finished sign-out would still show as running.
    if (device.signOutAt)
        return {u"Abgemeldet"_qs, u"#008EA8"_qs,
                u"Das Gerät ist abgemeldet — beim nächsten Login meldet es sich wieder an."_qs};
    if (device.signOutRequestedAt)
        return {u"Abmeldung läuft"_qs, u"#C34A36"_qs,
                u"Die Fernabmeldung ist angefordert. Das Gerät führt sie aus, sobald es online ist."_qs};
    // Reached only without either sign-out time: a device unseen for 31 days with an open request
    // stays "Abmeldung läuft".
    if (device.isStale()) return {u"Inaktiv"_qs, u"#008EA8"_qs, u"Seit über 30 Tagen nicht mehr gesehen."_qs};
    return {u"Aktiv"_qs, u"#318843"_qs, u"Das Gerät ist eingeloggt und meldet sich regelmäßig."_qs};
}

QString accountLabelFor(const std::vector<UserProfile>& users, const QString& userUuid) {
    for (const UserProfile& u : users) {
        if (u.uuid != userUuid) continue;
        const QString email = u.email.trimmed();
        return email.isEmpty() ? u.formattedName() : email;
    }
    return u"Unbekanntes Konto"_qs;
}

QString deviceSecondLine(const OfficeDevice& device, const std::optional<QString>& ownDeviceKey) {
    QStringList parts;
    // The label "iPad Raum 2 · iOS" already holds "iOS", so it is left out; "Laptop macos" does
    // not hold "macOS", so that is added.
    if (!device.platform.isEmpty() && !device.label().contains(device.platform)) parts << device.platform;
    const QString version = device.appVersion.trimmed();
    if (!version.isEmpty()) parts << u"Version "_qs + version;
    if (ownDeviceKey && device.deviceKey == *ownDeviceKey) parts << u"dieses Gerät"_qs;
    return parts.join(u" · "_qs);
}

QVariantList teamDeviceRows(const std::vector<OfficeDevice>& devices, const std::optional<QString>& ownDeviceKey,
                            const std::vector<UserProfile>& users, bool canManage) {
    QVariantList rows;
    for (const OfficeDevice& d : devices) {
        const DeviceStatus status = deviceStatus(d);
        // Without an own key no row counts as own. The own device offers neither action, while one
        // with a sign-out requested or done loses only canSignOut and can still be removed.
        const bool own = ownDeviceKey && d.deviceKey == *ownDeviceKey;
        rows << QVariantMap{
            {u"id"_qs, d.id},
            {u"label"_qs, d.label()},
            {u"secondLine"_qs, deviceSecondLine(d, ownDeviceKey)},
            {u"account"_qs, accountLabelFor(users, d.userUuid)},
            {u"lastSeen"_qs, DateTimeFormatting::formattedDateTime(d.lastSeenAt.toLocal().toQDateTime())},
            {u"statusLabel"_qs, status.label},
            {u"statusColor"_qs, status.color},
            {u"statusTooltip"_qs, status.tooltip},
            {u"own"_qs, own},
            {u"canSignOut"_qs, canManage && !own && !d.signOutAt && !d.signOutRequestedAt},
            {u"canRemove"_qs, canManage && !own},
        };
    }
    return rows;
}

QString deviceSignOutInfo(const QString& label, const DeviceSignOutResult& result) {
    if (!result.ok) return {};
    const QString quoted = u"„"_qs + label + u"\""_qs;
    // With the sessions revoked only the deletion of the data still waits for the device;
    // otherwise the sign-out itself does.
    return result.sessionsRevoked
               ? quoted + u" ist abgemeldet. Die Praxisdaten werden dort gelöscht, sobald das Gerät online ist."_qs
               : quoted + u" wird abgemeldet, sobald es online ist."_qs;
}

}  // namespace halvex
