/*
 * Builds the rows of the users table from two sources, the user profiles and the therapists, and
 * words the message for a failed deletion. teamUserRows gives both kinds the same keys, so the
 * table can treat them alike; keys that do not apply to a kind are filled with empty values. The
 * device count in a profile's subtitle comes from activeDeviceCount, matched by the profile's
 * uuid. Everything is computed from the arguments, with no state kept.
 */
#include "ui/office/screens/office/team/team_users.h"

#include "data/entities/enums/enum_table.h"

#include <QColor>
#include <QVariantMap>

namespace halvex {

namespace {

// A count of 1 appends " · 1 Gerät", 3 appends " · 3 Geräte", and 0 leaves the subtitle as it is.
QString withDevices(const QString& subtitle, int count) {
    if (count < 1) return subtitle;
    return subtitle + u" · "_qs + QString::number(count) + (count == 1 ? u" Gerät"_qs : u" Geräte"_qs);
}

// An empty stored text counts like an unset one, so an empty PIN hash does not show as a PIN.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

int activeDeviceCount(const std::vector<OfficeDevice>& devices, const QString& userUuid) {
    // Two empty ids would compare equal, and a profile without a uuid would be given the devices
    // that have no user.
    if (userUuid.isEmpty()) return 0;
    int count = 0;
    for (const OfficeDevice& d : devices)
        if (d.userUuid == userUuid && !d.signOutAt) ++count;
    return count;
}

QVariantList teamUserRows(const std::vector<UserProfile>& users, const std::vector<Therapist>& therapists,
                          const std::vector<OfficeDevice>& devices, bool canManage,
                          const std::optional<QString>& currentUserUuid) {
    QVariantList rows;
    for (const UserProfile& u : users) {
        // Trimmed first, so that an address of blanks alone gets the subtitle for PIN-only users.
        const QString email = u.email.trimmed();
        const UserRole role = u.userRole();
        // The row is not editable for the signed-in account itself. Without a known current uuid,
        // canManage alone decides for each profile.
        rows << QVariantMap{
            {u"kind"_qs, u"user"_qs},
            {u"id"_qs, u.id},
            {u"uuid"_qs, u.uuid},
            {u"name"_qs, u.formattedName()},
            {u"subtitle"_qs, withDevices(email.isEmpty() ? u"Kein Zugang — Anmeldung nur per PIN"_qs : email,
                                         activeDeviceCount(devices, u.uuid))},
            {u"initials"_qs, u.initials()},
            {u"imageUrl"_qs, u.imageUrl.value_or(QString())},
            {u"role"_qs, storedText(role)},
            {u"roleLabel"_qs, label(role)},
            {u"hasPin"_qs, present(u.unlockPinHash)},
            {u"ringColor"_qs, QString()},
            {u"editable"_qs, canManage && (!currentUserUuid || u.uuid != *currentUserUuid)},
        };
    }
    for (const Therapist& t : therapists) {
        if (t.deleted) continue;
        const QString name = t.formattedName();
        // Therapist rows are never editable, whatever canManage says, and carry no uuid and no
        // device count. A missing id becomes an invalid QVariant rather than a number, and an
        // empty name gets "?" as its initials.
        rows << QVariantMap{
            {u"kind"_qs, u"therapist"_qs},
            {u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
            {u"uuid"_qs, QString()},
            {u"name"_qs, name},
            {u"subtitle"_qs, u"Anmeldung am Sperrbildschirm"_qs},
            {u"initials"_qs, name.isEmpty() ? u"?"_qs : name.left(1)},
            {u"imageUrl"_qs, t.imageUrl.value_or(QString())},
            {u"role"_qs, storedText(UserRole::therapist)},
            {u"roleLabel"_qs, label(UserRole::therapist)},
            {u"hasPin"_qs, present(t.unlockPinHash)},
            {u"ringColor"_qs, QColor::fromRgba(t.getColor()).name(QColor::HexArgb)},
            {u"editable"_qs, false},
        };
    }
    return rows;
}

QString deleteUserFailureText(const std::optional<QString>& code) {
    // An unset code equals neither text and so ends at the general message, as an unknown code
    // does.
    if (code == u"self_delete_forbidden"_qs) return u"Du kannst deinen eigenen Benutzer nicht löschen."_qs;
    if (code == u"admin_required"_qs) return u"Nur Admins können Benutzer löschen."_qs;
    return u"Benutzer konnte nicht gelöscht werden."_qs;
}

}  // namespace halvex
