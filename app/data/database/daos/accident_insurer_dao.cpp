/*
 * Supplies the column mapping through which the generic operations read and write accident
 * insurers. The constructor hands it to BaseDao, which shares it with running queries; writes pass
 * through toRow, and selected rows come back through fromRow.
 */
#include "data/database/daos/accident_insurer_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<AccidentInsurer> AccidentInsurerDao::tableMapping() {
    // The filter starts with "deleted", so filtersListsOnly() is false and getById hides deleted
    // rows too. IS NOT TRUE also keeps rows whose deleted is NULL.
    return {
        .table = u"accident_insurer"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const AccidentInsurer& a, LocalRowWriter& w) {
                // Taking the writer as second parameter selects the sink form of RowWriteFn, which
                // lets insertAll bind values straight into its prepared statement.
                w.set(u"id", a.id)
                    .set(u"office_id", a.officeId)
                    .set(u"name", a.name)
                    .set(u"ik", a.ik)
                    .set(u"street", a.street)
                    .set(u"house_number", a.houseNumber)
                    .set(u"zip", a.zip)
                    .set(u"city", a.city)
                    .set(u"email", a.email)
                    .set(u"deleted", a.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"accident_insurer");
                // Columns are looked up by name, so the names must match those toRow writes.
                return AccidentInsurer{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .name = r.text(u"name"),
                    .ik = r.optText(u"ik"),
                    .street = r.optText(u"street"),
                    .houseNumber = r.optText(u"house_number"),
                    .zip = r.optText(u"zip"),
                    .city = r.optText(u"city"),
                    .email = r.optText(u"email"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

AccidentInsurerDao::AccidentInsurerDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<AccidentInsurer>;
}  // namespace halvex::db
