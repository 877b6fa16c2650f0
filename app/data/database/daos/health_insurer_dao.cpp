#include "data/database/daos/health_insurer_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<HealthInsurer> HealthInsurerDao::tableMapping() {
    return {
        .table = u"health_insurer"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const HealthInsurer& h, LocalRowWriter& w) {
                w.set(u"id", h.id)
                    .set(u"office_id", h.officeId)
                    .set(u"name", h.name)
                    .set(u"ik", h.ik)
                    .set(u"data_acceptance_point_ik", h.dataAcceptancePointIk)
                    .set(u"vknr", h.vknr)
                    .set(u"payer_group", h.payerGroup)
                    .set(u"valid_from", h.validFrom)
                    .set(u"valid_to", h.validTo)
                    .set(u"deleted", h.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"health_insurer");
                return HealthInsurer{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .name = r.text(u"name"),
                    .ik = r.text(u"ik"),
                    .dataAcceptancePointIk = r.optText(u"data_acceptance_point_ik"),
                    .vknr = r.optText(u"vknr"),
                    .payerGroup = r.optText(u"payer_group"),
                    .validFrom = r.optDateTime(u"valid_from"),
                    .validTo = r.optDateTime(u"valid_to"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

HealthInsurerDao::HealthInsurerDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<HealthInsurer>;
}  // namespace halvex::db
