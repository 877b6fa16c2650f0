/*
 * Feeds the state of one bank receipt's page from four streams and writes the receipt's assignment
 * through the bank service. Each stream handler copies the current state, replaces its own part
 * and passes the copy to setState, so the deliveries may come in any order. The getters work from
 * that state and from m_invoices at each call. Search text and sort order stay outside the state
 * and are announced through listChanged. Both actions share the isSaving flag, so one runs at a
 * time.
 */
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_view_model.h"

#include "data/billing/bank_transaction_service.h"
#include "data/di/service_registry.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_rules.h"

#include <QPointer>

#include <tuple>

namespace halvex {

namespace {

// Ties references, so comparing copies no strings; the tuple must not outlive t. A field missing
// from this list would let two receipts that differ in it count as equal, in the state's
// operator== as well.
auto fieldsOf(const BankTransaction& t) {
    return std::tie(t.id, t.createdAt, t.updatedAt, t.officeId, t.externalId, t.invoiceId, t.matchedInvoiceId,
                    t.matchedPublicInvoiceNumber, t.matchingStatus, t.amount, t.currency, t.purpose, t.bookingText,
                    t.counterpartyName, t.counterpartyIban, t.bookingDate, t.valueDate, t.hash, t.deleted);
}

}  // namespace

bool sameBankTransaction(const std::optional<BankTransaction>& a, const std::optional<BankTransaction>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Both are set or both are empty here, so testing a alone also covers the dereference of b.
    return !a || fieldsOf(*a) == fieldsOf(*b);
}

// A service that is not ready leaves its members at their defaults. With bank null, assignInvoice
// and markAsOtherOutput return false without a toast.
BankTransactionDetailViewModel::Dependencies BankTransactionDetailViewModel::registryDependencies(qint64 bankTransactionId) {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<BankTransactionService>()) {
        deps.bank = &registry.get<BankTransactionService>();
        deps.transaction = deps.bank->observeBankTransaction(bankTransactionId);
    }
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        deps.invoices = entities.observe<Invoice>();
        deps.patients = entities.observeAllIncludingDeleted<Patient>();
    }
    if (registry.isReady<PrescriptionService>())
        deps.prescriptions = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    return deps;
}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// into m_deps. The initial receipt gives the page something to show until the first delivery.
BankTransactionDetailViewModel::BankTransactionDetailViewModel(qint64 bankTransactionId,
                                                               std::optional<BankTransaction> initialTransaction,
                                                               Dependencies deps, QObject* parent)
    : StateViewModel<BankTransactionDetailState>(BankTransactionDetailState{.bankTransaction = std::move(initialTransaction)},
                                                 deps.toast, parent),
      m_deps(std::move(deps)),
      m_bankTransactionId(bankTransactionId) {
    connect(&m_search, &TextController::textChanged, this, &BankTransactionDetailViewModel::listChanged);

    listenTo(
        m_deps.transaction,
        [this](const std::optional<BankTransaction>& transaction) {
            BankTransactionDetailState next = state();
            // An empty delivery replaces the initial receipt too, and loaded() turns false.
            next.bankTransaction = transaction;
            setState(std::move(next));
        },
        errorToast(u"Kontoeingang konnte nicht geladen werden."_qs));
    listenTo(
        m_deps.invoices,
        [this](const std::vector<Invoice>& invoices) {
            // Rebuilt before setState, so whoever reacts to the new state finds the matching list.
            // This invalidates the pointers handed out by findInvoice and assignedInvoice.
            m_invoices.clear();
            for (const Invoice& i : invoices)
                if (!i.deleted) m_invoices.push_back(i);
            BankTransactionDetailState next = state();
            next.openInvoices = openInvoicesOf(m_invoices);
            setState(std::move(next));
        },
        errorToast(u"Offene Rechnungen konnten nicht geladen werden."_qs));
    listenTo(
        m_deps.prescriptions,
        [this](const std::vector<PrescriptionWithDetails>& prescriptions) {
            BankTransactionDetailState next = state();
            next.prescriptions.clear();
            for (const PrescriptionWithDetails& p : prescriptions)
                if (!p.prescription.deleted) next.prescriptions.push_back(p);
            setState(std::move(next));
        },
        errorToast(u"Rezeptdaten konnten nicht geladen werden."_qs));
    listenTo(m_deps.patients, [this](const std::vector<Patient>& patients) {
        BankTransactionDetailState next = state();
        next.patientsById.clear();
        for (const Patient& p : patients)
            if (p.id) next.patientsById.insert(*p.id, p);
        setState(std::move(next));
    });
}

// Empty without a receipt, and also when the receipt is linked to no invoice.
std::optional<qint64> BankTransactionDetailViewModel::assignedInvoiceId() const {
    const auto& t = state().bankTransaction;
    return t ? t->invoiceOfBooking() : std::nullopt;
}

// Searches m_invoices and not the open ones, so a paid invoice is found as well. The pointer holds
// until the next delivery of invoices; an invoice without an id matches nothing.
const Invoice* BankTransactionDetailViewModel::findInvoice(qint64 id) const {
    for (const Invoice& i : m_invoices)
        if (i.id == id) return &i;
    return nullptr;
}

const Invoice* BankTransactionDetailViewModel::assignedInvoice() const {
    const std::optional<qint64> id = assignedInvoiceId();
    return id ? findInvoice(*id) : nullptr;
}

QString BankTransactionDetailViewModel::currentInvoiceNumber() const {
    // The qualification is needed: the plain name would find this member function and not the free
    // one.
    return halvex::currentInvoiceNumber(state().bankTransaction, state().openInvoices);
}

std::vector<Invoice> BankTransactionDetailViewModel::filteredOpenInvoices() const {
    return filterOpenInvoices(state().openInvoices, state().prescriptions, state().patientsById, m_search.text(), m_sortColumn, m_sortAscending);
}

void BankTransactionDetailViewModel::sortInvoices(const QString& column, bool ascending) {
    m_sortColumn = column;
    m_sortAscending = ascending;
    // Emitted on every call, even when column and direction stay the same.
    Q_EMIT listChanged();
}

void BankTransactionDetailViewModel::setSaving(bool saving) {
    BankTransactionDetailState next = state();
    next.isSaving = saving;
    setState(std::move(next));
}

// The invoice is taken by value because the coroutine outlives the call expression; a reference
// could dangle once it is suspended.
QCoro::Task<bool> BankTransactionDetailViewModel::assignInvoice(Invoice invoice) {
    // A copy, since a delivery during the wait may replace or empty the receipt in the state.
    const std::optional<BankTransaction> transaction = state().bankTransaction;
    if (!transaction || state().isSaving || !m_deps.bank) co_return false;
    OwnerGuard<BankTransactionDetailViewModel> self(this);
    // Toasts and context are fetched before the wait, as the view model may be gone afterwards;
    // the outcome is still reported then.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Set before the first suspension, so a second call made meanwhile is refused by the check
    // above.
    setSaving(true);
    const bool ok = co_await m_deps.bank->assignInvoice(*transaction, std::move(invoice));
    if (ok) toasts->logInfo(where, u"Rechnung wurde zugewiesen."_qs);
    else toasts->logError(where, u"Rechnung konnte nicht zugewiesen werden."_qs);
    // The guard comes first: isDisposed may be asked only while the object still exists.
    if (!self || isDisposed()) co_return ok;
    setSaving(false);
    co_return ok;
}

// Takes the same steps as assignInvoice and is refused while that one runs, and the other way
// round.
QCoro::Task<bool> BankTransactionDetailViewModel::markAsOtherOutput() {
    const std::optional<BankTransaction> transaction = state().bankTransaction;
    if (!transaction || state().isSaving || !m_deps.bank) co_return false;
    OwnerGuard<BankTransactionDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    setSaving(true);
    const bool ok = co_await m_deps.bank->markAsOtherOutput(*transaction);
    if (ok) toasts->logInfo(where, u"Kontoeingang wurde als sonstige Einnahme markiert."_qs);
    else toasts->logError(where, u"Kontoeingang konnte nicht als sonstige Einnahme markiert werden."_qs);
    if (!self || isDisposed()) co_return ok;
    setSaving(false);
    co_return ok;
}

void BankTransactionDetailViewModel::dispose() {
    // Cuts every connection from the search field to this object; its text can still change
    // afterwards, but listChanged no longer follows.
    disconnect(&m_search, nullptr, this, nullptr);
    StateViewModelBase::dispose();
}

}  // namespace halvex
