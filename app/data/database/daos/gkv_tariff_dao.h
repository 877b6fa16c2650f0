#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/gkv_tariff.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; no order.
class GkvTariffDao : public BaseEntityDao<GkvTariff> {
public:
    explicit GkvTariffDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<GkvTariff> tableMapping();
};

}  // namespace halvex::db
