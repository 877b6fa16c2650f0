/*
 * Maps LetterDispatch objects to rows of the letter_dispatch table and back. The constructor hands
 * the mapping to the base class, whose generic operations turn objects into rows with toRow and
 * rows into objects with fromRow. The two lambdas share nothing but the column names, so a new
 * column has to go into both with the same spelling.
 */
#include "data/database/daos/letter_dispatch_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<LetterDispatch> LetterDispatchDao::tableMapping() {
    // IS NOT TRUE keeps rows whose deleted is 0 or NULL and drops those with 1. A plain "deleted =
    // 0" would drop the NULL rows too.
    return {
        .table = u"letter_dispatch"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const LetterDispatch& d, LocalRowWriter& w) {
                w.set(u"id", d.id)
                    .set(u"created_at", d.createdAt)
                    .set(u"office_id", d.officeId)
                    .set(u"patient_id", d.patientId)
                    .set(u"sent_email_id", d.sentEmailId)
                    .set(u"invoice_id", d.invoiceId)
                    .set(u"letter_type", d.letterType)
                    .set(u"subject", d.subject)
                    .set(u"recipient_name", d.recipientName)
                    .set(u"pages", d.pages)
                    .set(u"registered", d.registered)
                    .set(u"cost_cents", d.costCents)
                    .set(u"price_cents", d.priceCents)
                    .set(u"status", d.status)
                    .set(u"provider_job_id", d.providerJobId)
                    .set(u"provider_mode", d.providerMode)
                    .set(u"error_message", d.errorMessage)
                    .set(u"billed_period", d.billedPeriod)
                    .set(u"deleted", d.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"letter_dispatch");
                // The opt readers go with columns that may be NULL: a dispatch can stand without a
                // patient, a sent email or an invoice, but not without an office. Designated
                // initialisers must follow the member order of LetterDispatch, and a field left
                // out here would take its default instead of the stored value.
                return LetterDispatch{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .officeId = r.integer(u"office_id"),
                    .patientId = r.optInteger(u"patient_id"),
                    .sentEmailId = r.optInteger(u"sent_email_id"),
                    .invoiceId = r.optInteger(u"invoice_id"),
                    .letterType = r.text(u"letter_type"),
                    .subject = r.text(u"subject"),
                    .recipientName = r.text(u"recipient_name"),
                    .pages = r.integer(u"pages"),
                    .registered = r.text(u"registered"),
                    .costCents = r.integer(u"cost_cents"),
                    .priceCents = r.integer(u"price_cents"),
                    .status = r.text(u"status"),
                    .providerJobId = r.optText(u"provider_job_id"),
                    .providerMode = r.text(u"provider_mode"),
                    .errorMessage = r.optText(u"error_message"),
                    .billedPeriod = r.optText(u"billed_period"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

// tableMapping is static, so it can be called here before the base class, and with it this object,
// has been constructed.
LetterDispatchDao::LetterDispatchDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<LetterDispatch>;
}  // namespace halvex::db
