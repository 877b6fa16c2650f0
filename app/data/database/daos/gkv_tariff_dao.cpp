#include "data/database/daos/gkv_tariff_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<GkvTariff> GkvTariffDao::tableMapping() {
    return {
        .table = u"gkv_tariff"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const GkvTariff& t, LocalRowWriter& w) {
                w.set(u"id", t.id)
                    .set(u"office_id", t.officeId)
                    .set(u"position_number", t.positionNumber)
                    .set(u"insurer_ik", t.insurerIk)
                    .set(u"region", t.region)
                    .set(u"description", t.description)
                    .set(u"price_cents", t.priceCents)
                    .set(u"co_payment_applicable", t.coPaymentApplicable)
                    .set(u"valid_from", t.validFrom)
                    .set(u"deleted", t.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"gkv_tariff");
                return GkvTariff{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .positionNumber = r.text(u"position_number"),
                    .insurerIk = r.optText(u"insurer_ik"),
                    .region = r.optText(u"region"),
                    .description = r.optText(u"description"),
                    .priceCents = r.integer(u"price_cents"),
                    .coPaymentApplicable = r.boolean(u"co_payment_applicable"),
                    .validFrom = r.optDateTime(u"valid_from"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

GkvTariffDao::GkvTariffDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<GkvTariff>;
}  // namespace halvex::db
