#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/sent_email.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; every list newest created_at first, deleted rows included.
class SentEmailDao : public BaseEntityDao<SentEmail> {
public:
    explicit SentEmailDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<SentEmail> tableMapping();
};

}  // namespace halvex::db
