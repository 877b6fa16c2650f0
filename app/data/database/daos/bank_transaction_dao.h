#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/bank_transaction.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; every list newest booking first, then newest value date.
class BankTransactionDao : public BaseEntityDao<BankTransaction> {
public:
    explicit BankTransactionDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<BankTransaction> tableMapping();
};

}  // namespace halvex::db
