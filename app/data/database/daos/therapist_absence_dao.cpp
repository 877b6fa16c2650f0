/*
 * Maps absences to the therapist_absence table and names the column that ties each one to its
 * therapist. With that parent column the one-to-many base class can answer reads for a single
 * therapist, besides the reads over the whole table. Both directions of the mapping use the same
 * column names.
 */
#include "data/database/daos/therapist_absence_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<TherapistAbsence> TherapistAbsenceDao::tableMapping() {
    // The live filter treats a NULL flag as not deleted and any non-zero number as deleted. The
    // parent column must be one that toRow fills, or rows could not be found by therapist.
    return {
        .table = u"therapist_absence"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .parentColumn = u"therapist_id"_qs,
        .toRow =
            [](const TherapistAbsence& a, LocalRowWriter& w) {
                w.set(u"id", a.id)
                    .set(u"therapist_id", a.therapistId)
                    .set(u"office_id", a.officeId)
                    .set(u"created_at", a.createdAt)
                    .set(u"start_date", a.startDate)
                    .set(u"end_date", a.endDate)
                    .set(u"reason", a.reason)
                    .set(u"status", a.status)
                    .set(u"deleted", a.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"therapist_absence");
                // Only id and status may be absent; the start, end and reason are read as required
                // values.
                return TherapistAbsence{
                    .id = r.optInteger(u"id"),
                    .therapistId = r.integer(u"therapist_id"),
                    .officeId = r.integer(u"office_id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .startDate = r.dateTime(u"start_date"),
                    .endDate = r.dateTime(u"end_date"),
                    .reason = r.text(u"reason"),
                    .status = r.optText(u"status"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

TherapistAbsenceDao::TherapistAbsenceDao(std::shared_ptr<DatabaseCore> core)
    : BaseOneToManyDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<TherapistAbsence>;
}  // namespace halvex::db
