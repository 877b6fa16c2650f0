#include "data/database/daos/complaint_dao.h"

#include "data/database/converters.h"
#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<Complaint> ComplaintDao::tableMapping() {
    return {
        .table = u"pain_areas"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .order = u"ORDER BY created_at DESC"_qs,
        .toRow =
            [](const Complaint& c, LocalRowWriter& w) {
                w.set(u"id", c.id)
                    .set(u"patient_id", c.patientId)
                    .set(u"office_id", c.officeId)
                    .set(u"description", c.description)
                    .set(u"complaint_duration", c.complaintDuration)
                    .set(u"pain_level", c.painLevel)
                    .set(u"pain_character", c.painCharacter)
                    .set(u"data", JsonMapConverter::encode(c.data))
                    .set(u"is_completed", c.isCompleted)
                    .set(u"operated", c.operated)
                    .set(u"created_at", c.createdAt)
                    .set(u"updated_at", c.updatedAt)
                    .set(u"deleted", c.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"pain_areas");
                return Complaint{
                    .id = r.optInteger(u"id"),
                    .patientId = r.integer(u"patient_id"),
                    .officeId = r.integer(u"office_id"),
                    .description = r.text(u"description"),
                    .complaintDuration = r.text(u"complaint_duration"),
                    .painLevel = r.optInteger(u"pain_level"),
                    .painCharacter = r.textList(u"pain_character"),
                    .data = JsonMapConverter::decode(r.text(u"data")),
                    .isCompleted = r.boolean(u"is_completed"),
                    .operated = r.boolean(u"operated"),
                    .createdAt = r.dateTime(u"created_at"),
                    .updatedAt = r.optDateTime(u"updated_at"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

ComplaintDao::ComplaintDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

Stream<std::vector<Complaint>> ComplaintDao::observeByPatientId(qint64 patientId) const {
    return observeList(u"SELECT * FROM pain_areas WHERE patient_id = ?1 AND deleted = 0 ORDER BY created_at DESC"_qs,
                       sqlArgs(patientId));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Complaint>;
}  // namespace halvex::db
