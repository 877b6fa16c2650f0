/*
 * Maps PatientImage objects to rows of the patient_images table and back, and lists the media of
 * one patient, either once or as a stream. Both per-patient methods run the same SQL text, so they
 * agree on which rows they show and in what order.
 */
#include "data/database/daos/patient_image_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

namespace {
// Repeats the filter and order of the mapping, because this text is a complete query of its own; a
// change to either has to be made in both places. Rows with the same created_at come in no fixed
// order, as there is no second sort key.
const QString kByPatient =
    u"SELECT * FROM patient_images WHERE patient_id = ?1 AND deleted = 0 ORDER BY created_at DESC"_qs;
}

TableMapping<PatientImage> PatientImageDao::tableMapping() {
    return {
        .table = u"patient_images"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .order = u"ORDER BY created_at DESC"_qs,
        .toRow =
            [](const PatientImage& i, LocalRowWriter& w) {
                w.set(u"id", i.id)
                    .set(u"office_id", i.officeId)
                    .set(u"patient_id", i.patientId)
                    .set(u"created_at", i.createdAt)
                    .set(u"title", i.title)
                    .set(u"note", i.note)
                    .set(u"image_path", i.imagePath)
                    .set(u"image_url", i.imageUrl)
                    .set(u"media_type", i.mediaType)
                    .set(u"deleted", i.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"patient_images");
                // image_path is required while image_url may be NULL, so the path is the field to
                // rely on for finding the file.
                return PatientImage{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .patientId = r.integer(u"patient_id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .title = r.optText(u"title"),
                    .note = r.optText(u"note"),
                    .imagePath = r.text(u"image_path"),
                    .imageUrl = r.optText(u"image_url"),
                    .mediaType = r.text(u"media_type"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

PatientImageDao::PatientImageDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

QCoro::Task<std::vector<PatientImage>> PatientImageDao::getByPatientId(qint64 patientId) const {
    return queryList(kByPatient, sqlArgs(patientId));
}

// Emits whole lists, not single changes: each value replaces the one before it. A patient without
// media gives an empty list.
Stream<std::vector<PatientImage>> PatientImageDao::observeByPatientId(qint64 patientId) const {
    return observeList(kByPatient, sqlArgs(patientId));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<PatientImage>;
}  // namespace halvex::db
