#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/invoice.h"

namespace halvex::db {

// Live rows: deleted = 0.
class InvoiceDao : public BaseEntityDao<Invoice> {
public:
    explicit InvoiceDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<Invoice> tableMapping();
};

}  // namespace halvex::db
