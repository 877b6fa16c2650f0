// The bank receipts tab: the kept receipts with their invoices, status labels, colours and tooltips,
// the status filter and search, the sorts, the chargeback hint and the red count.
#include "data/billing/bank_receipts.h"
#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/invoice_sorting.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "ui/office/screens/invoice/views/invoice_bank_transaction_table.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "utils/date_time_formatting.h"

#include <QColor>

#include <algorithm>

namespace halvex {

namespace {

// Turns delivered bank receipts into the rows, labels, colours and counts of the bank tab. A
// delivery is narrowed to the kept rows, sorted by the chosen column, counted and then published
// as state; filter and sort changes copy that state, alter the copy and publish it the same way.
// Row reads go through a cached list of indexes into the state's rows. Invoices are found through
// index maps into m_allInvoices, and over-payment is judged from the sums gathered at delivery.
// The cached search texts match the rows by position, so both places that replace the rows here
// drop them before setState.
const QString& reversalStatus() {
    static const QString s = u"reversal"_qs;
    return s;
}

// Uses the local zone, so that a booking at local midnight keeps its own day. The row and the
// search share this text, so a date can be searched as it is shown.
QString bookingDateText(const BankTransaction& t) {
    return DateTimeFormatting::formattedDate(t.bookingDate.toLocal().toQDateTime());
}

// HexArgb puts the alpha first, as in "#ffc34a36".
QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

}  // namespace

// Trims and maps blank to "unmatched", but keeps the case: " Matched " becomes "Matched", which is
// a different status from "matched". The filter compares this form; the labels compare the raw
// status.
QString InvoiceViewModel::normalizeBankTransactionStatus(const QString& status) {
    const QString s = status.trimmed();
    return s.isEmpty() ? u"unmatched"_qs : s;
}

// ---- Receipts and their invoices

void InvoiceViewModel::onBankTransactions(const std::vector<BankTransaction>& list) {
    std::vector<BankTransaction> kept;
    // A zero amount or a payout is dropped unless it counts as a chargeback.
    for (const BankTransaction& t : list)
        if (!t.deleted && (t.amount > 0 || BankTransactionDisplay(t).isChargeback())) kept.push_back(t);
    // Over every delivered row, before the rows are narrowed to the kept ones.
    m_assignedTransferCentsByInvoiceId.clear();
    // The map is emptied first because insert alone would leave the old sum on an invoice whose
    // receipts are gone.
    for (const auto& [invoiceId, cents] : assignedCentsByInvoiceId(list)) m_assignedTransferCentsByInvoiceId.insert(invoiceId, cents);
    invalidateInvoiceRows();
    InvoiceState next = state();
    // A chosen sort survives new deliveries; without one the delivered order stands. Sorting by
    // status reads labels that depend on the assigned sums, so the sums have to be refilled before
    // this.
    if (next.bankSortCol) kept = sortedBankTransactions(std::move(kept), *next.bankSortCol, next.bankSortAsc);
    next.bankTransactions = SharedValueList<BankTransaction>(std::move(kept));
    // The texts belong to the old rows by position and would be matched against the wrong
    // receipts.
    m_bankSearchTexts.reset();
    // The count before the state announces the rows, so that the badge reads the new one.
    const std::vector<BankTransaction>& rows = next.bankTransactions.items();
    // rows refers into next, so it has to be read before next is moved into setState.
    m_redBankTransactionCount = countRedBankTransactions(rows, m_allInvoices);
    setState(std::move(next));
}

// For a change of m_allInvoices without a bank delivery: the same rows can then give another
// count. It publishes no state itself.
void InvoiceViewModel::recountRedBankTransactions() {
    m_redBankTransactionCount = countRedBankTransactions(state().bankTransactions.items(), m_allInvoices);
}

// Null when the receipt names no invoice or the list does not hold it. The pointer leads into
// m_allInvoices, so it must not be kept across a change of that list.
const Invoice* InvoiceViewModel::invoiceForBankTransaction(const BankTransaction& t) const {
    const std::optional<qint64> id = t.invoiceOfBooking();
    if (!id) return nullptr;
    const auto it = m_invoiceIndexById.constFind(*id);
    return it == m_invoiceIndexById.constEnd() ? nullptr : &m_allInvoices[std::size_t(*it)];
}

// The number index is built on the first call and then reused. It stores positions, so it holds
// only as long as m_allInvoices stays as it was.
const Invoice* InvoiceViewModel::invoiceByNumber(const QString& number) const {
    if (!m_invoiceIndexByNumber) {
        QHash<QString, qsizetype> byNumber;
        byNumber.reserve(qsizetype(m_allInvoices.size()));
        for (std::size_t i = 0; i < m_allInvoices.size(); ++i) {
            const QString n = formatInvoiceNumber(m_allInvoices[i]);
            // With a duplicate number the invoice that comes first in the list wins.
            if (!byNumber.contains(n)) byNumber.insert(n, qsizetype(i));
        }
        m_invoiceIndexByNumber = std::move(byNumber);
    }
    const auto it = m_invoiceIndexByNumber->constFind(number);
    return it == m_invoiceIndexByNumber->constEnd() ? nullptr : &m_allInvoices[std::size_t(*it)];
}

QString InvoiceViewModel::invoiceNumberForBankTransaction(const BankTransaction& t) const {
    const Invoice* invoice = invoiceForBankTransaction(t);
    return invoice ? formatInvoiceNumber(*invoice) : u"-"_qs;
}

// The number stored on the receipt goes first, so an invoice that is not in the list can still be
// named; a blank one falls back to the lookup, which may give "-".
QString InvoiceViewModel::matchedInvoiceNumberForBankTransaction(const BankTransaction& t) const {
    const QString stored = t.matchedPublicInvoiceNumber.value_or(QString()).trimmed();
    return stored.isEmpty() ? invoiceNumberForBankTransaction(t) : stored;
}

// Judges all receipts of the invoice together: two of 60 € on 100 € give 12000 > 10000, so each of
// them counts as over-paid. An exact payment does not. Without a sum for the invoice, the
// receipt's own cents are used.
bool InvoiceViewModel::isGroupOverpaid(const BankTransaction& t, const Invoice& invoice) const {
    const qint64 assigned = assignedCentsForInvoice(invoice.id).value_or(t.amountCents());
    return assigned > invoice.totalCents;
}

// The split into over-payment and partial payment needs the invoice; when it is not found, the
// label that the receipt gives by itself is used.
QString InvoiceViewModel::bankTransactionStatusLabel(const BankTransaction& t) const {
    if (t.matchingStatus == u"amount_mismatch") {
        if (const Invoice* invoice = invoiceForBankTransaction(t))
            return isGroupOverpaid(t, *invoice) ? u"Überzahlt"_qs : u"Teilzahlung"_qs;
    }
    return BankTransactionDisplay(t).statusLabel();
}

// Only the over-payment has its own colour here; a partial payment falls through to the receipt's
// own colour.
quint32 InvoiceViewModel::bankTransactionStatusColor(const BankTransaction& t) const {
    if (t.matchingStatus == u"amount_mismatch") {
        const Invoice* invoice = invoiceForBankTransaction(t);
        if (invoice && isGroupOverpaid(t, *invoice)) return kInvoiceRed;
    }
    return BankTransactionDisplay(t).statusColor();
}

QString InvoiceViewModel::statusTooltipForBankTransaction(const BankTransaction& t) const {
    const Invoice* invoice = invoiceForBankTransaction(t);
    const QString stored = t.matchedPublicInvoiceNumber.value_or(QString()).trimmed();
    // Only the tooltip tries the stored number when the id leads nowhere, so it can state the
    // expected total where label and colour work without an invoice.
    if (!invoice && !stored.isEmpty()) invoice = invoiceByNumber(stored);
    const bool overpaid = t.matchingStatus == u"amount_mismatch" && invoice && isGroupOverpaid(t, *invoice);
    const std::optional<QString> expected = invoice ? std::optional(formatInvoiceTotal(*invoice)) : std::nullopt;
    return BankTransactionDisplay(t).statusTooltip(matchedInvoiceNumberForBankTransaction(t), expected, overpaid);
}

// ---- Filter and search

QStringList InvoiceViewModel::bankSearchTexts(const BankTransaction& t) const {
    const BankTransactionDisplay display(t);
    // The status text is the receipt's own label, not bankTransactionStatusLabel: an over-paid
    // receipt is found by "teilzahlung", not by "überzahlt". The IBAN is the full one, although
    // the row shows it masked.
    QStringList texts = {display.formattedCounterpartyName(), display.formattedSubject(),
                         display.formattedCounterpartyIban(), display.formattedAmount(),
                         bookingDateText(t),                  invoiceNumberForBankTransaction(t),
                         display.statusLabel()};
    // The later comparison is case-sensitive, so the query has to be in lower case as well.
    for (QString& text : texts) text = text.toLower();
    return texts;
}

namespace {

bool keptByStatus(const BankTransaction& t, const std::set<QString>& selected) {
    // The sign decides before the status: a negative row shows only with "reversal" selected,
    // whatever its own status, and an empty selection hides it.
    if (t.amount < 0) return selected.count(reversalStatus()) > 0;
    return selected.empty() || selected.count(InvoiceViewModel::normalizeBankTransactionStatus(t.matchingStatus)) > 0;
}

bool anyContains(const QStringList& texts, const QString& query) {
    return std::any_of(texts.begin(), texts.end(), [&query](const QString& text) { return text.contains(query); });
}

}  // namespace

// The uncached way, for a list that need not be the state's. The status is checked first, so
// search texts are built only for rows that pass it.
std::vector<BankTransaction> InvoiceViewModel::filterBankTransactions(const std::vector<BankTransaction>& list) const {
    const auto& selected = state().selectedBankTransactionStatuses;
    const QString query = searchQuery();
    std::vector<BankTransaction> out;
    for (const BankTransaction& t : list)
        if (keptByStatus(t, selected) && (query.isEmpty() || anyContains(bankSearchTexts(t), query))) out.push_back(t);
    return out;
}

// Gives positions in the state's rows, not copies. The result is reused while rows, statuses and
// query are unchanged; the reference holds until the next recalculation.
const std::vector<std::size_t>& InvoiceViewModel::shownBankIndexes() const {
    const SharedValueList<BankTransaction>& rows = state().bankTransactions;
    const auto& selected = state().selectedBankTransactionStatuses;
    const QString query = searchQuery();
    if (m_shownBankIndexes && m_shownBankIndexes->rows.isSameList(rows) && m_shownBankIndexes->statuses == selected &&
        m_shownBankIndexes->query == query)
        return m_shownBankIndexes->indexes;
    // Built at the first non-empty query and for all rows, not just those the status lets through,
    // so a change of statuses or query can reuse them.
    if (!query.isEmpty() && !m_bankSearchTexts) {
        std::vector<QStringList> texts;
        texts.reserve(rows.size());
        for (const BankTransaction& t : rows) texts.push_back(bankSearchTexts(t));
        m_bankSearchTexts = std::move(texts);
    }
    std::vector<std::size_t> shown;
    // The texts are read only with a non-empty query, when the block above has made sure that they
    // exist.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (keptByStatus(rows[i], selected) && (query.isEmpty() || anyContains((*m_bankSearchTexts)[i], query)))
            shown.push_back(i);
    m_shownBankIndexes = ShownBankRows{rows, selected, query, std::move(shown)};
    return m_shownBankIndexes->indexes;
}

void InvoiceViewModel::toggleBankTransactionStatusFilter() {
    InvoiceState next = state();
    next.showBankTransactionStatusFilter = !next.showBankTransactionStatusFilter;
    setState(std::move(next));
}

// The status is stored as given, so it has to be in the normalised spelling to match a row.
// Repeating a call changes nothing, as the selection is a set.
void InvoiceViewModel::toggleBankTransactionStatus(const QString& status, bool selected) {
    InvoiceState next = state();
    if (selected)
        next.selectedBankTransactionStatuses.insert(status);
    else
        next.selectedBankTransactionStatuses.erase(status);
    setState(std::move(next));
}

// ---- Sorting

void InvoiceViewModel::sortBankTransactions(const QString& column, bool ascending) {
    InvoiceState next = state();
    next.bankTransactions = SharedValueList<BankTransaction>(sortedBankTransactions(next.bankTransactions.items(), column, ascending));
    // Remembered for onBankTransactions, which sorts the next delivery the same way.
    next.bankSortCol = column;
    next.bankSortAsc = ascending;
    m_bankSearchTexts.reset();
    setState(std::move(next));
}

std::vector<BankTransaction> InvoiceViewModel::sortedBankTransactions(std::vector<BankTransaction> list,
                                                                      const QString& column, bool ascending) const {
    using namespace invoice_sorting;
    using T = BankTransaction;
    // Sorts by the shown name, so a receipt without one is placed by its substitute text.
    if (column == u"name")
        return sortedByKey<T, QString>(
            std::move(list), ascending, [](const T& t) { return BankTransactionDisplay(t).formattedCounterpartyName(); },
            compareTexts);
    if (column == u"amount")
        return sortedByKey<T, double>(std::move(list), ascending, [](const T& t) { return t.amount; }, compareValues<double>);
    if (column == u"date")
        return sortedByKey<T, Timestamp>(std::move(list), ascending, [](const T& t) { return t.bookingDate; },
                                         compareValues<Timestamp>);
    // Uses the label of the view model, so over-paid and partial receipts sort apart.
    if (column == u"status")
        return sortedByKey<T, QString>(
            std::move(list), ascending, [this](const T& t) { return bankTransactionStatusLabel(t); }, compareTexts);
    // An unknown column leaves the order as it is.
    return list;
}

// ---- Chargebacks

std::vector<BankTransaction> InvoiceViewModel::chargebackTransactions() const {
    std::vector<BankTransaction> out;
    for (const BankTransaction& t : state().bankTransactions)
        if (BankTransactionDisplay(t).isUnsettledChargeback()) out.push_back(t);
    return out;
}

bool InvoiceViewModel::hasHiddenChargebacks() const {
    // With "reversal" selected the status filter lets every negative row through, so there is
    // nothing to hint at.
    if (state().selectedBankTransactionStatuses.count(reversalStatus())) return false;
    const auto& rows = state().bankTransactions;
    return std::any_of(rows.begin(), rows.end(), [](const BankTransaction& t) { return BankTransactionDisplay(t).isUnsettledChargeback(); });
}

void InvoiceViewModel::revealChargebacks() {
    InvoiceState next = state();
    // Adds to the selection; statuses already chosen stay.
    next.selectedBankTransactionStatuses.insert(reversalStatus());
    next.showBankTransactionStatusFilter = true;
    setState(std::move(next));
}

// ---- The tab's rows for the view

QVariantMap InvoiceViewModel::bankTransactionRowAt(int index) const {
    // The index counts the shown rows, so it is first translated to a position in the state's
    // rows. If rows 0 and 3 are shown, index 1 reads row 3. An index out of range gives an empty
    // map.
    const std::vector<std::size_t>& shown = shownBankIndexes();
    if (index < 0 || std::size_t(index) >= shown.size()) return {};
    const BankTransaction& t = state().bankTransactions[shown[std::size_t(index)]];
    const BankTransactionDisplay display(t);
    return {{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
            {u"name"_qs, display.formattedCounterpartyName()},
            {u"purpose"_qs, display.formattedSubject()},
            {u"amount"_qs, display.formattedAmount()},
            {u"date"_qs, bookingDateText(t)},
            {u"iban"_qs, maskIban(display.formattedCounterpartyIban())},
            {u"statusLabel"_qs, bankTransactionStatusLabel(t)},
            {u"statusColor"_qs, colorText(bankTransactionStatusColor(t))},
            {u"statusTooltip"_qs, statusTooltipForBankTransaction(t)}};
}

void InvoiceViewModel::openBankTransactionAt(int index, QObject* context) const {
    const std::vector<std::size_t>& shown = shownBankIndexes();
    if (index < 0 || std::size_t(index) >= shown.size()) return;
    const BankTransaction& t = state().bankTransactions[shown[std::size_t(index)]];
    // The detail route is addressed by the id, so a receipt without one opens nothing.
    if (!t.id) return;
    navigate(context, routeTo(BankTransactionDetailRouteArgs{.bankTransactionId = *t.id, .initialTransaction = t}));
}

// An invalid QVariant stands for "never fetched".
QVariant InvoiceViewModel::bankLastFetched() const {
    return m_bankLastFetchedAt ? QVariant(m_bankLastFetchedAt->toLocal().toQDateTime()) : QVariant();
}

}  // namespace halvex
