#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/enums/staff_enums.h"

#include <QString>

#include <optional>

namespace halvex {

// A person who works with the practice's data: an account holder (uuid = account id) or a local
// user of a shared device (empty e-mail). Profiles are created at the backend only.
struct UserProfile {
    qint64 id = 0;
    QString uuid;
    qint64 officeId = 0;  // 0: no practice
    QString email;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> imageUrl;
    QString role = QStringLiteral("therapist");  // "admin", "therapist" or "receptionist"
    std::optional<QString> unlockPinHash;
    std::optional<QString> unlockPinSalt;
    std::optional<Timestamp> unlockPinUpdatedAt;
    Timestamp createdAt;
    std::optional<bool> confirmActivePrescription;  // false: add to the active prescription without asking

    // Throws TypeError for a value of the wrong kind and FormatError for an unparsable "created_at".
    // A missing role reads as "therapist", the role with the fewest rights.
    static UserProfile fromJson(const Json& row);
    Json toJson() const;

    // Sets the unlock PIN: hash and salt keep their values when not given; the update time is
    // always replaced.
    UserProfile copyWith(std::optional<QString> newUnlockPinHash, std::optional<QString> newUnlockPinSalt,
                         std::optional<Timestamp> newUnlockPinUpdatedAt) const;

    UserRole userRole() const { return userRoleFromValue(role); }
    bool isLocalUser() const { return email.trimmed().isEmpty(); }
    // First and last name, else the e-mail address, else "Benutzer".
    QString formattedName() const;
    // One or two upper-cased initials of the display name, or "?".
    QString initials() const;

    friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

}  // namespace halvex
