/*
 * Streams receipts out of the entity service and writes assignments back through its updateFields.
 * Linking an invoice and clearing the links both set matching_status in the same write as the link
 * columns, so the two cannot drift apart halfway. The write methods answer false, before any
 * write, when an id they need is absent.
 */
#include "data/billing/bank_transaction_service.h"

#include "data/services/universal/universal_entity_service.h"

namespace halvex {

Stream<std::vector<BankTransaction>> BankTransactionServiceImpl::observeBankTransactions() {
    return m_entities.observe<BankTransaction>();
}

Stream<std::optional<BankTransaction>> BankTransactionServiceImpl::observeBankTransaction(qint64 id) {
    return m_entities.observeById<BankTransaction>(id);
}

QCoro::Task<bool> BankTransactionServiceImpl::assignInvoice(BankTransaction transaction, Invoice invoice) {
    if (!transaction.id || !invoice.id) co_return false;
    // "unmatched" with the new link lets the backend's matching trigger judge the receipt against this
    // invoice, whatever it was before (other income, or a verdict against another invoice).
    Json fields{{"matched_invoice_id", *invoice.id},
                {"matched_public_invoice_number", nullptr},
                {"matching_status", "unmatched"}};
    // The null set above stands when the invoice has no number, so the number of an earlier
    // invoice does not stay beside the new link.
    if (invoice.publicInvoiceNumber) fields["matched_public_invoice_number"] = invoice.publicInvoiceNumber->toStdString();
    co_return co_await m_entities.updateFields<BankTransaction>(*transaction.id, std::move(fields));
}

QCoro::Task<bool> BankTransactionServiceImpl::unassignInvoice(BankTransaction transaction) {
    return clearLinks(std::move(transaction), "unmatched");
}

QCoro::Task<bool> BankTransactionServiceImpl::markAsOtherOutput(BankTransaction transaction) {
    return clearLinks(std::move(transaction), "other_output");
}

// unassignInvoice and markAsOtherOutput hand on this task without being coroutines themselves. The
// transaction is moved into this coroutine's frame, but status stays a bare pointer and must
// outlive the task, as their string literals do.
QCoro::Task<bool> BankTransactionServiceImpl::clearLinks(BankTransaction transaction, const char* status) {
    if (!transaction.id) co_return false;
    co_return co_await m_entities.updateFields<BankTransaction>(*transaction.id, Json{{"invoice_id", nullptr},
                                                                                     {"matched_invoice_id", nullptr},
                                                                                     {"matched_public_invoice_number", nullptr},
                                                                                     {"matching_status", status}});
}

}  // namespace halvex
