#pragma once

#include "data/entities/db/therapist.h"
#include "data/entities/db/user_profile.h"
#include "data/entities/office_device.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// The devices of a user that are not signed out (a pending sign-out request still counts); 0 for an
// empty user id.
int activeDeviceCount(const std::vector<OfficeDevice>& devices, const QString& userUuid);

// The users table's rows: every profile in the given order, then the therapists that are not deleted.
// Each row: kind ("user" or "therapist"), id, uuid, name, subtitle (with the active devices), initials,
// imageUrl, role (stored text), roleLabel, hasPin, ringColor (therapists only) and editable (a profile
// other than the signed-in account's while canManage).
QVariantList teamUserRows(const std::vector<UserProfile>& users, const std::vector<Therapist>& therapists,
                          const std::vector<OfficeDevice>& devices, bool canManage,
                          const std::optional<QString>& currentUserUuid);

// The toast of a failed user deletion, by the backend's error code.
QString deleteUserFailureText(const std::optional<QString>& code);

}  // namespace halvex
