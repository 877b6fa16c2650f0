/*
 * Maps bank transactions to and from the local bank_transaction table and hands that mapping to
 * the generic base class, which does the reading and writing. The mapping also fixes which rows
 * are live and how lists are sorted. The amount is read by a strict helper that refuses values of
 * another kind.
 */
#include "data/database/daos/bank_transaction_dao.h"

#include "core/errors.h"
#include "data/entities/row/local_row.h"

namespace halvex::db {

namespace {

double realColumn(const SqlRow& row, QStringView column) {
    const QVariant v = row.value(column);
    if (v.typeId() != QMetaType::Double)
        throw TypeError(u"bank_transaction."_qs + column.toString() + u": expected a real number, got "_qs +
                        (v.isNull() ? u"NULL"_qs : QString::fromLatin1(v.typeName())));
    return v.toDouble();
}

}  // namespace

TableMapping<BankTransaction> BankTransactionDao::tableMapping() {
    // IS NOT TRUE keeps rows whose flag is 0 or NULL and hides those with a nonzero number. The
    // value date only decides between equal booking dates; rows equal in both have no fixed order.
    return {
        .table = u"bank_transaction"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .order = u"ORDER BY booking_date DESC, value_date DESC"_qs,
        .toRow =
            [](const BankTransaction& t, LocalRowWriter& w) {
                // The schema check in the billing tests compares these names with the table, so a
                // new column must be added here at its place in the table and in fromRow as well.
                w.set(u"id", t.id)
                    .set(u"created_at", t.createdAt)
                    .set(u"updated_at", t.updatedAt)
                    .set(u"office_id", t.officeId)
                    .set(u"external_id", t.externalId)
                    .set(u"invoice_id", t.invoiceId)
                    .set(u"matched_invoice_id", t.matchedInvoiceId)
                    .set(u"matched_public_invoice_number", t.matchedPublicInvoiceNumber)
                    .set(u"matching_status", t.matchingStatus)
                    .set(u"amount", t.amount)
                    .set(u"currency", t.currency)
                    .set(u"purpose", t.purpose)
                    .set(u"booking_text", t.bookingText)
                    .set(u"counterparty_name", t.counterpartyName)
                    .set(u"counterparty_iban", t.counterpartyIban)
                    .set(u"booking_date", t.bookingDate)
                    .set(u"value_date", t.valueDate)
                    .set(u"hash", t.hash)
                    .set(u"deleted", t.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"bank_transaction");
                // The amount takes the raw row because realColumn does its own type check; the
                // other columns go through r.
                return BankTransaction{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .updatedAt = r.dateTime(u"updated_at"),
                    .officeId = r.integer(u"office_id"),
                    .externalId = r.text(u"external_id"),
                    .invoiceId = r.optInteger(u"invoice_id"),
                    .matchedInvoiceId = r.optInteger(u"matched_invoice_id"),
                    .matchedPublicInvoiceNumber = r.optText(u"matched_public_invoice_number"),
                    .matchingStatus = r.text(u"matching_status"),
                    .amount = realColumn(row, u"amount"),
                    .currency = r.text(u"currency"),
                    .purpose = r.text(u"purpose"),
                    .bookingText = r.text(u"booking_text"),
                    .counterpartyName = r.optText(u"counterparty_name"),
                    .counterpartyIban = r.optText(u"counterparty_iban"),
                    .bookingDate = r.dateTime(u"booking_date"),
                    .valueDate = r.dateTime(u"value_date"),
                    .hash = r.text(u"hash"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

BankTransactionDao::BankTransactionDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<BankTransaction>;
}  // namespace halvex::db
