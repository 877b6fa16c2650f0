#include "data/database/daos/invoice_item_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<InvoiceItem> InvoiceItemDao::tableMapping() {
    return {
        .table = u"invoice_item"_qs,
        .liveFilter = u"deleted = 0"_qs,
        // An invoice's lines in their order: the order of their ids.
        .parentOrder = u"ORDER BY id ASC"_qs,
        .parentColumn = u"invoice_id"_qs,
        .toRow =
            [](const InvoiceItem& i, LocalRowWriter& w) {
                w.set(u"id", i.id)
                    .set(u"invoice_id", i.invoiceId)
                    .set(u"office_id", i.officeId)
                    .set(u"appointment_id", i.appointmentId)
                    .set(u"description", i.description)
                    .set(u"quantity", i.quantity)
                    .set(u"unit_price_cents", i.unitPriceCents)
                    .set(u"total_cents", i.totalCents)
                    .set(u"created_at", i.createdAt)
                    .set(u"deleted", i.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"invoice_item");
                return InvoiceItem{
                    .id = r.optInteger(u"id"),
                    .invoiceId = r.integer(u"invoice_id"),
                    .officeId = r.integer(u"office_id"),
                    .appointmentId = r.optInteger(u"appointment_id"),
                    .description = r.text(u"description"),
                    .quantity = r.integer(u"quantity"),
                    .unitPriceCents = r.integer(u"unit_price_cents"),
                    .totalCents = r.integer(u"total_cents"),
                    .createdAt = r.dateTime(u"created_at"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

InvoiceItemDao::InvoiceItemDao(std::shared_ptr<DatabaseCore> core)
    : BaseOneToManyDao(std::move(core), tableMapping()) {}

QCoro::Task<std::vector<InvoiceItem>> InvoiceItemDao::getAllForInvoices(std::vector<qint64> invoiceIds) const {
    QStringList ids;
    ids.reserve(qsizetype(invoiceIds.size()));
    for (qint64 id : invoiceIds) ids << QString::number(id);
    // The ids as one JSON array: no limit on the number of bound values.
    co_return co_await queryList(
        u"SELECT * FROM invoice_item WHERE invoice_id IN (SELECT value FROM json_each(?1)) AND deleted = 0"_qs,
        sqlArgs(u'[' + ids.join(u',') + u']'));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<InvoiceItem>;
}  // namespace halvex::db
