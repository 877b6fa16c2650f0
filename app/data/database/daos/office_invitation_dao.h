#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/office_invitation.h"

namespace halvex::db {

// Lists hold the open invitations, newest first; by id and unfiltered, every invitation.
class OfficeInvitationDao : public BaseEntityDao<OfficeInvitation> {
public:
    explicit OfficeInvitationDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}
    static TableMapping<OfficeInvitation> tableMapping();
};

}  // namespace halvex::db
