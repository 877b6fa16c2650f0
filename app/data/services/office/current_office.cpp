/*
 * Decides which practice a user belongs to and loads its local row: currentLocalOffice looks up
 * the cached profile, and practiceIdOf weighs it against the session.
 */
#include "data/services/office/current_office.h"

#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"

namespace halvex {

std::optional<qint64> practiceIdOf(const std::optional<UserProfile>& profile, const std::optional<Session>& session) {
    // An id of zero or below counts as no practice, so the session gets its turn.
    if (profile && profile->officeId > 0) return profile->officeId;
    if (session) return session->officeId();
    return std::nullopt;
}

QCoro::Task<std::optional<Office>> currentLocalOffice(const db::OfficeDao& offices, const db::UserProfileDao* profiles,
                                                      std::optional<Session> session) {
    std::optional<UserProfile> profile;
    if (session && profiles) profile = co_await profiles->findByUuid(session->userId());
    if (const auto id = practiceIdOf(profile, session)) co_return co_await offices.getOfficeById(*id);
    co_return co_await offices.getOffice();
}

}  // namespace halvex
