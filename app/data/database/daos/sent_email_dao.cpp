/*
 * Maps sent e-mail records to the sent_email table and back, and sets which rows count as live and
 * how lists are sorted. The generic base class takes this mapping at construction and runs the
 * reads and writes with it. Most fields go straight into a column, while the metadata map travels
 * as JSON text.
 */
#include "data/database/daos/sent_email_dao.h"

#include "data/database/converters.h"
#include "data/entities/row/local_row.h"

namespace halvex::db {

// Static, so the mapping can be built without a database, which also lets the constructor pass it
// on before the object exists.
TableMapping<SentEmail> SentEmailDao::tableMapping() {
    // IS NOT TRUE keeps rows whose flag is 0 or NULL; a plain comparison with 0 would lose the
    // NULL ones.
    return {
        .table = u"sent_email"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .order = u"ORDER BY created_at DESC"_qs,
        .toRow =
            [](const SentEmail& e, LocalRowWriter& w) {
                // Writer and reader share nothing but the column names, so a new field needs an
                // entry in both, spelled alike. The metadata has to be encoded here because decode
                // is applied to it on the way back.
                w.set(u"id", e.id)
                    .set(u"created_at", e.createdAt)
                    .set(u"updated_at", e.updatedAt)
                    .set(u"sent_at", e.sentAt)
                    .set(u"office_id", e.officeId)
                    .set(u"patient_id", e.patientId)
                    .set(u"appointment_id", e.appointmentId)
                    .set(u"prescription_id", e.prescriptionId)
                    .set(u"template_identifier", e.templateIdentifier)
                    .set(u"template_title", e.templateTitle)
                    .set(u"recipient_email", e.recipientEmail)
                    .set(u"sender_email", e.senderEmail)
                    .set(u"subject", e.subject)
                    .set(u"body", e.body)
                    .set(u"status", e.status)
                    .set(u"provider", e.provider)
                    .set(u"provider_message_id", e.providerMessageId)
                    .set(u"error_message", e.errorMessage)
                    .set(u"metadata", JsonMapConverter::encode(e.metadata))
                    .set(u"deleted", e.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"sent_email");
                // The opt readers serve the std::optional fields, such as the links to a patient,
                // appointment or prescription, which an e-mail may lack. Moving a field between
                // the two kinds means changing the entity, this call and the column together.
                return SentEmail{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .updatedAt = r.dateTime(u"updated_at"),
                    .sentAt = r.optDateTime(u"sent_at"),
                    .officeId = r.integer(u"office_id"),
                    .patientId = r.optInteger(u"patient_id"),
                    .appointmentId = r.optInteger(u"appointment_id"),
                    .prescriptionId = r.optInteger(u"prescription_id"),
                    .templateIdentifier = r.text(u"template_identifier"),
                    .templateTitle = r.optText(u"template_title"),
                    .recipientEmail = r.text(u"recipient_email"),
                    .senderEmail = r.optText(u"sender_email"),
                    .subject = r.text(u"subject"),
                    .body = r.text(u"body"),
                    .status = r.text(u"status"),
                    .provider = r.text(u"provider"),
                    .providerMessageId = r.optText(u"provider_message_id"),
                    .errorMessage = r.optText(u"error_message"),
                    .metadata = JsonMapConverter::decode(r.text(u"metadata")),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

SentEmailDao::SentEmailDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<SentEmail>;
}  // namespace halvex::db
