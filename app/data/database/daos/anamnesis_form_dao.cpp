/*
 * Maps anamnesis forms to their table and back for the generic operations. Neither lambda captures
 * anything, so a query or write holding the shared mapping can outlive the access object.
 */
#include "data/database/daos/anamnesis_form_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<AnamnesisForm> AnamnesisFormDao::tableMapping() {
    // With no order set, a table whose id is its integer key is observed row by row. If the list
    // holds ids 3, 5 and 8 and a write naming 5 marks it deleted, the filtered re-read returns
    // nothing and patchRows leaves 3 and 8.
    return {
        .table = u"anamnesis_form"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const AnamnesisForm& f, LocalRowWriter& w) {
                // Every column is written from the record, timestamps included, and nothing here
                // renews updated_at. To change one field, start from a completely read record.
                w.set(u"id", f.id)
                    .set(u"office_id", f.officeId)
                    .set(u"name", f.name)
                    .set(u"fields", f.fields)
                    .set(u"show_complaints", f.showComplaints)
                    .set(u"default_for_type", f.defaultForType)
                    .set(u"created_at", f.createdAt)
                    .set(u"updated_at", f.updatedAt)
                    .set(u"deleted", f.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"anamnesis_form");
                return AnamnesisForm{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .name = r.text(u"name"),
                    .fields = r.text(u"fields"),
                    .showComplaints = r.boolean(u"show_complaints"),
                    .defaultForType = r.optText(u"default_for_type"),
                    .createdAt = r.dateTime(u"created_at"),
                    .updatedAt = r.dateTime(u"updated_at"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

AnamnesisFormDao::AnamnesisFormDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<AnamnesisForm>;
}  // namespace halvex::db
