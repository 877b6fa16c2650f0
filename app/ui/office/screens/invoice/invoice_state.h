#pragma once

#include "core/timestamp.h"
#include "data/billing/gkv/gkv_billing.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/prescription_with_details.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <concepts>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

// The tabs of the invoice screen; a member's index is its position among all tabs.
enum class InvoiceTabKind { abrechenbar, gkv, warten, abgeschlossen, kontoeingaenge, einstellungen };

// The list tabs of the invoice screen whose rows the view model prepares.
enum class InvoiceScreenList { billable, open, closed };

// "InvoiceTabKind." followed by the member's name.
QString toString(InvoiceTabKind kind);
// All six members in their order.
const std::vector<InvoiceTabKind>& allInvoiceTabKinds();

// The pill of a billable reason: colour (0xAARRGGBB, opaque), label and tooltip.
struct BillableReasonPill {
    quint32 color = 0;
    QString label;
    QString tooltip;
    friend bool operator==(const BillableReasonPill&, const BillableReasonPill&) = default;
};

// The member name of a billable reason: the key of the reason chips.
QString billableReasonName(BillableReason reason);
BillableReasonPill billableReasonPillOf(BillableReason reason);

// The next step of an open invoice: its date and what falls due then.
struct InvoiceEscalationStep {
    Timestamp date;
    QString label;
    friend bool operator==(const InvoiceEscalationStep&, const InvoiceEscalationStep&) = default;
};

// A list that the state hands out unmodifiable and shares between its copies. Equal when it is the
// same list or, for elements with value equality, holds equal elements in the same order.
template <typename T>
class SharedValueList {
public:
    SharedValueList() : m_items(noItems()) {}
    explicit SharedValueList(std::vector<T> items) : m_items(std::make_shared<const std::vector<T>>(std::move(items))) {}

    const std::vector<T>& items() const { return *m_items; }
    std::size_t size() const { return m_items->size(); }
    bool empty() const { return m_items->empty(); }
    auto begin() const { return m_items->begin(); }
    auto end() const { return m_items->end(); }
    const T& operator[](std::size_t i) const { return (*m_items)[i]; }
    // The same list, not only equal elements.
    bool isSameList(const SharedValueList& other) const { return m_items == other.m_items; }
    friend bool operator==(const SharedValueList& a, const SharedValueList& b) {
        if (a.m_items == b.m_items) return true;
        if constexpr (std::equality_comparable<T>)
            return *a.m_items == *b.m_items;
        else
            return false;
    }

private:
    static const std::shared_ptr<const std::vector<T>>& noItems() {
        static const auto none = std::make_shared<const std::vector<T>>();
        return none;
    }
    std::shared_ptr<const std::vector<T>> m_items;
};

// The invoice area's state. The practice record has no value equality: it compares as the same
// delivery (each emission of the practice stream is a new one).
struct InvoiceState {
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool hasOffice READ hasOffice)
    Q_PROPERTY(int selectedTabIndex MEMBER selectedTabIndex)
    Q_PROPERTY(bool showExportedInvoices MEMBER showExportedInvoices)
    Q_PROPERTY(bool showPaidSectionFilter MEMBER showPaidSectionFilter)
    Q_PROPERTY(bool isExportingDatev MEMBER isExportingDatev)
    Q_PROPERTY(int completedPrescriptionCount READ completedPrescriptionCount)
    Q_PROPERTY(int openInvoiceCount READ openInvoiceCount)
    Q_PROPERTY(int paidInvoiceCount READ paidInvoiceCount)
    Q_PROPERTY(int bankTransactionCount READ bankTransactionCount)
    Q_PROPERTY(QString completedSortCol READ completedSortColText)
    Q_PROPERTY(bool completedSortAsc MEMBER completedSortAsc)
    Q_PROPERTY(QString openSortCol READ openSortColText)
    Q_PROPERTY(bool openSortAsc MEMBER openSortAsc)
    Q_PROPERTY(QString paidSortCol READ paidSortColText)
    Q_PROPERTY(bool paidSortAsc MEMBER paidSortAsc)
    Q_PROPERTY(QString bankSortCol READ bankSortColText)
    Q_PROPERTY(bool bankSortAsc MEMBER bankSortAsc)
    Q_PROPERTY(QVariantList pdfBusyInvoiceIds READ pdfBusyInvoiceIdList)
    Q_PROPERTY(bool showBankTransactionStatusFilter MEMBER showBankTransactionStatusFilter)
    Q_PROPERTY(QStringList selectedBankTransactionStatuses READ selectedBankTransactionStatusList)
    Q_PROPERTY(bool showAbrechenbarSectionFilter MEMBER showAbrechenbarSectionFilter)
    Q_PROPERTY(bool showWaitingPaymentSectionFilter MEMBER showWaitingPaymentSectionFilter)
    Q_PROPERTY(QStringList selectedBillableReasons READ selectedBillableReasonList)
    Q_PROPERTY(QStringList selectedInvoiceStatuses READ selectedInvoiceStatusList)
public:
    // Never set by the area.
    bool isLoading = false;
    std::shared_ptr<const Office> office;
    int selectedTabIndex = 0;
    bool showExportedInvoices = false;
    bool showPaidSectionFilter = false;
    bool isExportingDatev = false;
    // Ready for billing by a patient invoice, in the list's sort order.
    SharedValueList<PrescriptionWithDetails> completedPrescriptions;
    // Waiting for payment, in the list's sort order.
    SharedValueList<Invoice> openInvoices;
    // Closed, in the list's sort order.
    SharedValueList<Invoice> paidInvoices;
    SharedValueList<BankTransaction> bankTransactions;
    // Sort keys; none is the list's default order.
    std::optional<QString> completedSortCol;
    bool completedSortAsc = false;
    std::optional<QString> openSortCol;
    bool openSortAsc = false;
    std::optional<QString> paidSortCol;
    bool paidSortAsc = false;
    std::optional<QString> bankSortCol;
    bool bankSortAsc = false;
    // Never filled by the area.
    std::set<qint64> pdfBusyInvoiceIds;
    bool showBankTransactionStatusFilter = false;
    std::set<QString> selectedBankTransactionStatuses{QStringLiteral("unmatched")};
    bool showAbrechenbarSectionFilter = false;
    bool showWaitingPaymentSectionFilter = false;
    // BillableReason member names.
    std::set<QString> selectedBillableReasons;
    // Status pill labels.
    std::set<QString> selectedInvoiceStatuses;

    bool hasOffice() const { return office != nullptr; }
    int completedPrescriptionCount() const { return int(completedPrescriptions.size()); }
    int openInvoiceCount() const { return int(openInvoices.size()); }
    int paidInvoiceCount() const { return int(paidInvoices.size()); }
    int bankTransactionCount() const { return int(bankTransactions.size()); }
    QString completedSortColText() const { return completedSortCol.value_or(QString()); }
    QString openSortColText() const { return openSortCol.value_or(QString()); }
    QString paidSortColText() const { return paidSortCol.value_or(QString()); }
    QString bankSortColText() const { return bankSortCol.value_or(QString()); }
    QVariantList pdfBusyInvoiceIdList() const;
    QStringList selectedBankTransactionStatusList() const;
    QStringList selectedBillableReasonList() const;
    QStringList selectedInvoiceStatusList() const;

    friend bool operator==(const InvoiceState&, const InvoiceState&) = default;
};

}  // namespace halvex
