#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/accident_insurer.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; no order.
class AccidentInsurerDao : public BaseEntityDao<AccidentInsurer> {
public:
    explicit AccidentInsurerDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<AccidentInsurer> tableMapping();
};

}  // namespace halvex::db
