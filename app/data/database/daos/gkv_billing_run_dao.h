#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/gkv_billing_run.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; no order.
class GkvBillingRunDao : public BaseEntityDao<GkvBillingRun> {
public:
    explicit GkvBillingRunDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<GkvBillingRun> tableMapping();
};

}  // namespace halvex::db
