#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/letter_dispatch.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; no order.
class LetterDispatchDao : public BaseEntityDao<LetterDispatch> {
public:
    explicit LetterDispatchDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<LetterDispatch> tableMapping();
};

}  // namespace halvex::db
