#pragma once

#include "core/stream.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

class UniversalEntityService;

// The practice's bank receipts from the local cache, and the assignments made by hand.
class BankTransactionService {
public:
    virtual ~BankTransactionService() = default;

    virtual Stream<std::vector<BankTransaction>> observeBankTransactions() = 0;
    virtual Stream<std::optional<BankTransaction>> observeBankTransaction(qint64 id) = 0;
    // Writes the invoice link and its public number with the status "unmatched"; the backend then sets
    // "matched" or "amount_mismatch" against the invoice.
    virtual QCoro::Task<bool> assignInvoice(BankTransaction transaction, Invoice invoice) = 0;
    // Clears the links; the receipt is "unmatched" again.
    virtual QCoro::Task<bool> unassignInvoice(BankTransaction transaction) = 0;
    // Clears the links and marks the receipt as other income.
    virtual QCoro::Task<bool> markAsOtherOutput(BankTransaction transaction) = 0;
};

class BankTransactionServiceImpl : public BankTransactionService {
public:
    explicit BankTransactionServiceImpl(UniversalEntityService& entities) : m_entities(entities) {}

    Stream<std::vector<BankTransaction>> observeBankTransactions() override;
    Stream<std::optional<BankTransaction>> observeBankTransaction(qint64 id) override;
    QCoro::Task<bool> assignInvoice(BankTransaction transaction, Invoice invoice) override;
    QCoro::Task<bool> unassignInvoice(BankTransaction transaction) override;
    QCoro::Task<bool> markAsOtherOutput(BankTransaction transaction) override;

private:
    QCoro::Task<bool> clearLinks(BankTransaction transaction, const char* status);

    UniversalEntityService& m_entities;
};

}  // namespace halvex
