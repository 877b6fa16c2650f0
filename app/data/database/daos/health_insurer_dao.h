#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/health_insurer.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; no order.
class HealthInsurerDao : public BaseEntityDao<HealthInsurer> {
public:
    explicit HealthInsurerDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<HealthInsurer> tableMapping();
};

}  // namespace halvex::db
