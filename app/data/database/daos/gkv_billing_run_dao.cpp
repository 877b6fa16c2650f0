#include "data/database/daos/gkv_billing_run_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<GkvBillingRun> GkvBillingRunDao::tableMapping() {
    return {
        .table = u"gkv_billing_run"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const GkvBillingRun& g, LocalRowWriter& w) {
                w.set(u"id", g.id)
                    .set(u"office_id", g.officeId)
                    .set(u"created_at", g.createdAt)
                    .set(u"insurer_name", g.insurerName)
                    .set(u"insurer_ik", g.insurerIk)
                    .set(u"prescription_ids", g.prescriptionIds)
                    .set(u"total_cents", g.totalCents)
                    .set(u"co_payment_cents", g.coPaymentCents)
                    .set(u"status", g.status)
                    .set(u"deleted", g.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"gkv_billing_run");
                return GkvBillingRun{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .insurerName = r.text(u"insurer_name"),
                    .insurerIk = r.optText(u"insurer_ik"),
                    .prescriptionIds = r.textList(u"prescription_ids"),
                    .totalCents = r.integer(u"total_cents"),
                    .coPaymentCents = r.integer(u"co_payment_cents"),
                    .status = r.text(u"status"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

GkvBillingRunDao::GkvBillingRunDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<GkvBillingRun>;
}  // namespace halvex::db
