/*
 * Maps user profiles to the local table user_profile. The constructor hands the static column
 * mapping to the generic base, and two lookups by account uuid share one query.
 */
#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/user_profile.h"

namespace halvex::db {

class UserProfileDao : public BaseEntityDao<UserProfile> {
public:
    explicit UserProfileDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}
    static TableMapping<UserProfile> tableMapping();

    // The profile of a backend account, or none.
    QCoro::Task<std::optional<UserProfile>> findByUuid(const QString& uuid) const;
    Stream<std::optional<UserProfile>> observeByUuid(const QString& uuid) const;
};

}  // namespace halvex::db
