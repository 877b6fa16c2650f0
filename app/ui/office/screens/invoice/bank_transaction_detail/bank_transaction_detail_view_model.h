#pragma once

#include "core/stream.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription_with_details.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace halvex {

class BankTransactionService;

// Field by field (the record has no equality of its own).
bool sameBankTransaction(const std::optional<BankTransaction>& a, const std::optional<BankTransaction>& b);

// The receipt of the bank receipt page and what it can be assigned to.
struct BankTransactionDetailState {
    Q_GADGET
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool loaded READ loaded)
public:
    // None while unknown or after it went from the cache.
    std::optional<BankTransaction> bankTransaction;
    // Not deleted, no cancellation invoice, issued; newest first.
    std::vector<Invoice> openInvoices;
    // Those not deleted: they name the patients of the invoices.
    std::vector<PrescriptionWithDetails> prescriptions;
    // Every patient with an id, deleted ones included: they name an invoice whose prescription does not.
    QHash<qint64, Patient> patientsById;
    bool isSaving = false;

    bool loaded() const { return bankTransaction.has_value(); }
    friend bool operator==(const BankTransactionDetailState& a, const BankTransactionDetailState& b) {
        return sameBankTransaction(a.bankTransaction, b.bankTransaction) && a.openInvoices == b.openInvoices &&
               a.prescriptions == b.prescriptions && a.patientsById == b.patientsById && a.isSaving == b.isSaving;
    }
};

// One bank receipt, followed in the cache, with the open invoices and the prescriptions; assigns it
// to an invoice or marks it as other income.
class BankTransactionDetailViewModel : public StateViewModel<BankTransactionDetailState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its receipt by the bank receipt page.")
public:
    struct Dependencies {
        Stream<std::optional<BankTransaction>> transaction;
        Stream<std::vector<Invoice>> invoices;
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        Stream<std::vector<Patient>> patients;  // deleted ones included
        BankTransactionService* bank = nullptr;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies(qint64 bankTransactionId);

    BankTransactionDetailViewModel(qint64 bankTransactionId, std::optional<BankTransaction> initialTransaction,
                                   Dependencies deps, QObject* parent = nullptr);

    qint64 bankTransactionId() const { return m_bankTransactionId; }
    TextController& searchController() { return m_search; }
    // Every invoice of the last delivery that is not deleted, whatever its type and status.
    const std::vector<Invoice>& invoices() const { return m_invoices; }
    const std::optional<QString>& invoiceSortColumn() const { return m_sortColumn; }
    bool invoiceSortAscending() const { return m_sortAscending; }

    // The matched invoice id, else the invoice id.
    std::optional<qint64> assignedInvoiceId() const;
    const Invoice* assignedInvoice() const;
    QString currentInvoiceNumber() const;
    bool hasSearchQuery() const { return !m_search.text().trimmed().isEmpty(); }
    std::vector<Invoice> filteredOpenInvoices() const;
    const Invoice* findInvoice(qint64 id) const;

    // "number", "patient" or "total".
    void sortInvoices(const QString& column, bool ascending);
    QCoro::Task<bool> assignInvoice(Invoice invoice);
    QCoro::Task<bool> markAsOtherOutput();

    void dispose() override;

Q_SIGNALS:
    // The search text or the sort order changed.
    void listChanged();

private:
    void setSaving(bool saving);

    Dependencies m_deps;
    qint64 m_bankTransactionId;
    TextController m_search;
    std::optional<QString> m_sortColumn;
    bool m_sortAscending = false;
    std::vector<Invoice> m_invoices;
};

}  // namespace halvex
