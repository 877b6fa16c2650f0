#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/invoice_item.h"

namespace halvex::db {

// Child rows of `invoice` by invoice_id; live rows: deleted = 0.
class InvoiceItemDao : public BaseOneToManyDao<InvoiceItem> {
public:
    explicit InvoiceItemDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<InvoiceItem> tableMapping();

    // The live lines of these invoices, in one query whatever their number.
    QCoro::Task<std::vector<InvoiceItem>> getAllForInvoices(std::vector<qint64> invoiceIds) const;
};

}  // namespace halvex::db
