/*
 * Translates PatientSignature records to rows of patient_signature and back, and offers streams of
 * one patient's rows. The constructor hands the static mapping to the base class for the generic
 * operations. The three observe methods instead pass complete SQL to observeList, so each spells
 * out the deleted condition itself; a change to liveFilter has to be repeated in them.
 */
#include "data/database/daos/patient_signature_dao.h"

#include "data/database/converters.h"
#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<PatientSignature> PatientSignatureDao::tableMapping() {
    return {
        .table = u"patient_signature"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const PatientSignature& s) {
                // The columns go in table order, seven through the writer and five set on the row
                // afterwards, which makes the 12 given here. The mapping test compares this order
                // with the schema.
                SqlRow row = LocalRowWriter(12)
                                 .set(u"id", s.id)
                                 .set(u"office_id", s.officeId)
                                 .set(u"patient_id", s.patientId)
                                 .set(u"document_type", s.documentType)
                                 .set(u"document_version", s.documentVersion)
                                 .set(u"storage_path", s.storagePath)
                                 .set(u"document_pdf_path", s.documentPdfPath)
                                 .take();
                row.set(u"proposed_data"_qs, JsonMapConverterNullable::encode(s.proposedData));
                // A missing status becomes an empty QVariant, not an empty text, so that "no
                // review" stays distinct from any status value.
                row.set(u"review_status"_qs, s.reviewStatus ? QVariant(*s.reviewStatus) : QVariant());
                row.set(u"signed_at"_qs, QVariant::fromValue(DateTimeConverter::encode(s.signedAt)));
                row.set(u"created_at"_qs, QVariant::fromValue(DateTimeConverter::encode(s.createdAt)));
                // The flag is stored as integer 1 or 0, which the "deleted IS NOT TRUE" conditions
                // can test.
                row.set(u"deleted"_qs, QVariant::fromValue<qint64>(s.deleted ? 1 : 0));
                return row;
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"patient_signature");
                return PatientSignature{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .patientId = r.integer(u"patient_id"),
                    .documentType = r.text(u"document_type"),
                    .documentVersion = r.text(u"document_version"),
                    .storagePath = r.text(u"storage_path"),
                    .documentPdfPath = r.optText(u"document_pdf_path"),
                    .proposedData = JsonMapConverterNullable::decode(row.value(u"proposed_data")),
                    .reviewStatus = r.optText(u"review_status"),
                    .signedAt = r.dateTime(u"signed_at"),
                    .createdAt = r.dateTime(u"created_at"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

// tableMapping() is static, so it can be called here before the object exists.
PatientSignatureDao::PatientSignatureDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

// IS NOT TRUE also keeps rows whose deleted is NULL; "deleted = 0" would drop them.
Stream<std::vector<PatientSignature>> PatientSignatureDao::observeByPatient(qint64 patientId) const {
    return observeList(u"SELECT * FROM patient_signature WHERE patient_id = ?1 AND deleted IS NOT TRUE"_qs,
                       sqlArgs(patientId));
}

// Once a row's status changes from pending, it no longer matches and leaves the list, though
// observeByPatient still returns it.
Stream<std::vector<PatientSignature>> PatientSignatureDao::observePendingProposals(qint64 patientId) const {
    return observeList(
        u"SELECT * FROM patient_signature WHERE patient_id = ?1 AND document_type = 'questionnaire' "
        "AND review_status = 'pending' AND deleted IS NOT TRUE"_qs,
        sqlArgs(patientId));
}

// Differs from the questionnaire query only in the document type, so a row can appear in at most
// one of the two.
Stream<std::vector<PatientSignature>> PatientSignatureDao::observePendingComplaintProposals(qint64 patientId) const {
    return observeList(
        u"SELECT * FROM patient_signature WHERE patient_id = ?1 AND document_type = 'complaint_proposal' "
        "AND review_status = 'pending' AND deleted IS NOT TRUE"_qs,
        sqlArgs(patientId));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<PatientSignature>;
}  // namespace halvex::db
