#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/anamnesis_form.h"

namespace halvex::db {

// Anamnesis forms; live rows are "deleted IS NOT TRUE", no ordering.
class AnamnesisFormDao : public BaseEntityDao<AnamnesisForm> {
public:
    explicit AnamnesisFormDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<AnamnesisForm> tableMapping();
};

}  // namespace halvex::db
