/*
 * Turns the state of a bank receipt's view model into plain maps and lists for QML and passes the
 * page's actions back to it. openRoute or open installs a view model, whose two change signals
 * both lead to refresh; that rebuilds the page map and the invoice rows together and emits
 * changed. Assigning and marking run as coroutines that answer with a bool. attach may come before
 * or after open, because the context is kept and handed on in either order. Once the view model is
 * disposed, refresh leaves the last values standing.
 */
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_page.h"

#include "core/owner_guard.h"
#include "data/billing/bank_receipts.h"
#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_rules.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/navigation/routes.h"
#include "utils/date_time_formatting.h"

#include <QColor>

namespace halvex {

namespace {

// Converts to local time first, so the day shown is the local calendar day: 23:30 UTC on 9 March
// reads as 10 March at UTC+1.
QString dayText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }

QVariantMap receiptValues(const BankTransactionDetailViewModel& vm) {
    const BankTransactionDetailState& s = vm.state();
    QVariantMap page{{u"loaded"_qs, s.loaded()},
                     {u"isSaving"_qs, s.isSaving},
                     {u"breadcrumbId"_qs, u"bank_transaction_"_qs + QString::number(vm.bankTransactionId())}};
    // Without a receipt the map ends here with three keys, so a QML binding to another key must
    // cope with undefined.
    if (!s.bankTransaction) return page;
    const BankTransaction& t = *s.bankTransaction;
    const BankTransactionDisplay display(t);
    const Invoice* assigned = vm.assignedInvoice();
    // The id can be set while the invoice itself is not found, so the block below tests the
    // pointer separately from the id.
    const std::optional<qint64> assignedId = vm.assignedInvoiceId();
    page[u"statusLabel"_qs] = display.statusLabel();
    // HexArgb puts alpha first, as in "#ff318843", the form QML colours read; the default format
    // of name() would drop the alpha.
    page[u"statusColor"_qs] = QColor::fromRgba(display.statusColor()).name(QColor::HexArgb);
    page[u"statusExplanation"_qs] = display.statusExplanation();
    page[u"needsAttention"_qs] = bankTransactionNeedsAttention(t);
    page[u"hints"_qs] = bankTransactionHints(t, assigned, s.prescriptions, s.patientsById);
    page[u"purpose"_qs] = t.purpose;
    page[u"counterpartyName"_qs] = t.counterpartyName.value_or(QString());
    page[u"counterpartyIban"_qs] = t.counterpartyIban.value_or(QString());
    page[u"amount"_qs] = display.formattedAmount();
    page[u"bookingDate"_qs] = dayText(t.bookingDate);
    page[u"valueDate"_qs] = dayText(t.valueDate);
    page[u"hasAssignedInvoice"_qs] = assignedId.has_value();
    page[u"canMarkOtherIncome"_qs] = !assignedId.has_value();
    if (assignedId) {
        page[u"assignedTitle"_qs] =
            u"Rechnung "_qs + (assigned ? formatInvoiceNumber(*assigned) : vm.currentInvoiceNumber());
        // Stays empty when only the id is known, since patient and total can be read only from the
        // invoice itself.
        page[u"assignedLine"_qs] =
            assigned ? patientNameForInvoice(*assigned, s.prescriptions, s.patientsById) + u" · "_qs + formatInvoiceTotal(*assigned) : QString();
    }
    page[u"emptyInvoicesText"_qs] =
        vm.hasSearchQuery() ? u"Keine passenden Rechnungen gefunden."_qs : u"Keine offenen Rechnungen gefunden."_qs;
    // An empty string stands for "not sorted by a column".
    page[u"sortColumn"_qs] = vm.invoiceSortColumn().value_or(QString());
    page[u"sortAscending"_qs] = vm.invoiceSortAscending();
    return page;
}

}  // namespace

BankTransactionDetailPage::BankTransactionDetailPage(QObject* parent) : QObject(parent) {}
BankTransactionDetailPage::~BankTransactionDetailPage() { dispose(); }

void BankTransactionDetailPage::openRoute(QObject* router, int entryId) {
    // Without matching route arguments the page keeps what it had, and opened is not emitted.
    const auto a = routeArgsOf<BankTransactionDetailRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<BankTransactionDetailViewModel>(
        a->bankTransactionId, a->initialTransaction, BankTransactionDetailViewModel::registryDependencies(a->bankTransactionId)));
}

void BankTransactionDetailPage::open(std::unique_ptr<BankTransactionDetailViewModel> vm) {
    // The old view model is disposed before the assignment below destroys it; destroying it also
    // ends its signal connections to this page.
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &BankTransactionDetailPage::refresh);
    connect(m_vm.get(), &BankTransactionDetailViewModel::listChanged, this, &BankTransactionDetailPage::refresh);
    if (m_context) m_vm->attachContext(m_context);
    // Comes after the new view model is in place, because searchController is read anew on this
    // signal and must already belong to it.
    Q_EMIT opened();
    refresh();
}

void BankTransactionDetailPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void BankTransactionDetailPage::dispose() {
    // Only disposes and does not reset the pointer, so viewModel() and searchController() still
    // return objects afterwards. The destructor calls this again, so a view model can be disposed
    // twice.
    if (m_vm) m_vm->dispose();
}

void BankTransactionDetailPage::refresh() {
    // A signal may still arrive after disposal, and the state must not be read then.
    if (!m_vm || m_vm->isDisposed()) return;
    const BankTransactionDetailState& s = m_vm->state();
    m_page = receiptValues(*m_vm);
    m_rows.clear();
    for (const Invoice& i : m_vm->filteredOpenInvoices())
        m_rows << QVariantMap{{u"id"_qs, i.id ? QVariant(*i.id) : QVariant()},
                              {u"number"_qs, formatInvoiceNumber(i)},
                              {u"patient"_qs, patientNameForInvoice(i, s.prescriptions, s.patientsById)},
                              {u"appointments"_qs, appointmentsTextForInvoice(i, s.prescriptions)},
                              {u"total"_qs, formatInvoiceTotal(i)}};
    Q_EMIT changed();
}

void BankTransactionDetailPage::sortInvoices(const QString& column, bool ascending) {
    if (m_vm) m_vm->sortInvoices(column, ascending);
}

QCoro::QmlTask BankTransactionDetailPage::assignInvoice(qint64 invoiceId) {
    // The lambda takes its values as parameters, not captures: parameters are copied into the
    // coroutine frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    return [](OwnerGuard<BankTransactionDetailViewModel> vm, qint64 id) -> QCoro::Task<QVariant> {
        if (!vm) co_return QVariant(false);
        std::optional<Invoice> invoice;
        // Looks through all open invoices, not just the filtered rows, so a search changed
        // meanwhile does not matter. The match is copied because the list may be replaced while
        // the call below is suspended.
        for (const Invoice& i : vm->state().openInvoices)
            if (i.id == id) invoice = i;
        if (!invoice) co_return QVariant(false);
        const bool ok = co_await vm->assignInvoice(*invoice);
        co_return QVariant(ok);
    }(m_vm.get(), invoiceId);
}

QCoro::QmlTask BankTransactionDetailPage::markAsOtherOutput() {
    return [](OwnerGuard<BankTransactionDetailViewModel> vm) -> QCoro::Task<QVariant> {
        if (!vm) co_return QVariant(false);
        const bool ok = co_await vm->markAsOtherOutput();
        co_return QVariant(ok);
    }(m_vm.get());
}

void BankTransactionDetailPage::openAssignedInvoice() {
    if (!m_vm) return;
    const std::optional<qint64> id = m_vm->assignedInvoiceId();
    if (!id) return;
    // Needs just the id, so it also works when the assigned invoice was not found.
    navigate(m_context, routeTo(InvoiceDetailRouteArgs{.invoiceId = *id, .readOnly = false}));
}

}  // namespace halvex
