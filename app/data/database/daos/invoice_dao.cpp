#include "data/database/daos/invoice_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<Invoice> InvoiceDao::tableMapping() {
    return {
        .table = u"invoice"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .toRow =
            [](const Invoice& i, LocalRowWriter& w) {
                w.set(u"id", i.id)
                    .set(u"office_id", i.officeId)
                    .set(u"patient_id", i.patientId)
                    .set(u"prescription_id", i.prescriptionId)
                    .set(u"created_at", i.createdAt)
                    .set(u"public_invoice_number", i.publicInvoiceNumber)
                    .set(u"payer_type", i.payerType)
                    .set(u"type", i.type)
                    .set(u"status", i.status)
                    .set(u"currency", i.currency)
                    .set(u"total_cents", i.totalCents)
                    .set(u"notes", i.notes)
                    .set(u"datev_exported_at", i.datevExportedAt)
                    .set(u"issued_at", i.issuedAt)
                    .set(u"service_dates", i.serviceDates)
                    .set(u"deleted", i.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"invoice");
                return Invoice{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .patientId = r.integer(u"patient_id"),
                    .prescriptionId = r.optInteger(u"prescription_id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .publicInvoiceNumber = r.optText(u"public_invoice_number"),
                    .payerType = r.text(u"payer_type"),
                    .type = r.text(u"type"),
                    .status = r.text(u"status"),
                    .currency = r.text(u"currency"),
                    .totalCents = r.integer(u"total_cents"),
                    .notes = r.optText(u"notes"),
                    .datevExportedAt = r.optDateTime(u"datev_exported_at"),
                    .issuedAt = r.optDateTime(u"issued_at"),
                    .serviceDates = r.optText(u"service_dates"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

InvoiceDao::InvoiceDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Invoice>;
}  // namespace halvex::db
