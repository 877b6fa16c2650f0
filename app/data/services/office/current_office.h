#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/user_profile.h"
#include "data/services/backend/auth_client.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

namespace db {
class OfficeDao;
class UserProfileDao;
}  // namespace db

// The practice a signed-in user works for: the practice of the user's cached profile, else the one the
// session names (the profile may not be cached yet after a change of user); none when neither names one.
std::optional<qint64> practiceIdOf(const std::optional<UserProfile>& profile, const std::optional<Session>& session);

// The local record of the current practice: with a named practice (practiceIdOf) its row alone, none
// while it is not cached, so that a row of another practice left in the cache never stands in for it;
// otherwise the first local practice row.
QCoro::Task<std::optional<Office>> currentLocalOffice(const db::OfficeDao& offices, const db::UserProfileDao* profiles,
                                                      std::optional<Session> session);

}  // namespace halvex
