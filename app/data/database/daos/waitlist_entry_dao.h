#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/waitlist_entry.h"

namespace halvex::db {

// Waitlist entries; live rows are "deleted IS NOT TRUE", no ordering.
class WaitlistEntryDao : public BaseEntityDao<WaitlistEntry> {
public:
    explicit WaitlistEntryDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<WaitlistEntry> tableMapping();
};

}  // namespace halvex::db
