/*
 * Supplies the row mapping for the link between a therapist and a treatment to the generic
 * association DAO. The operations come from that base, while this code fixes the table, the column
 * names and the conversion in both directions.
 */
#include "data/database/daos/therapist_treatment_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<TherapistTreatment> TherapistTreatmentDao::tableMapping() {
    // therapist_id is the first id of the pair, so operations by first id select a therapist's
    // links; naming treatment_id instead would turn them into operations on a treatment's links.
    return {
        .table = u"therapist_treatment"_qs,
        .firstIdColumn = u"therapist_id"_qs,
        .toRow =
            [](const TherapistTreatment& l, LocalRowWriter& w) {
                w.set(u"id", l.id)
                    .set(u"therapist_id", l.therapistId)
                    .set(u"treatment_id", l.treatmentId)
                    .set(u"office_id", l.officeId);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"therapist_treatment");
                return TherapistTreatment{
                    .id = r.optInteger(u"id"),
                    .therapistId = r.integer(u"therapist_id"),
                    .treatmentId = r.integer(u"treatment_id"),
                    .officeId = r.integer(u"office_id"),
                };
            },
    };
}

TherapistTreatmentDao::TherapistTreatmentDao(std::shared_ptr<DatabaseCore> core)
    : BaseAssociationDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<TherapistTreatment>;
}  // namespace halvex::db
