#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/invoice_item.h"

namespace halvex::db {

// Child rows of `invoice` by invoice_id; live rows: deleted = 0.
class InvoiceItemDao : public BaseOneToManyDao<InvoiceItem> {
public:
    explicit InvoiceItemDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<InvoiceItem> tableMapping();
};

}  // namespace halvex::db
