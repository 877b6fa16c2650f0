/*
 * Turns the state of an invoice view model into plain variant maps and lists that QML can bind to,
 * and passes QML's actions back to that view model. A state change or a change of the messaging
 * switch leads to refresh(), which rebuilds the page map, the linked receipts and the assignable
 * receipts together and then emits one signal. The value builders are free functions that read the
 * view model and keep nothing, so a view model is all they need. QML names receipts by id, and the
 * page looks the id up in the current state before it acts. Actions do nothing until open() has
 * supplied a view model, and navigation also needs the context given to attach().
 */
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_page.h"

#include "core/clock.h"
#include "core/owner_guard.h"
#include "data/billing/bank_receipts.h"
#include "data/billing/invoice_rules.h"
#include "data/services/office/messaging_switch.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/navigation/routes.h"
#include "utils/date_time_formatting.h"

#include <QColor>

#include <cmath>

namespace halvex {

namespace {

// Timestamps are converted to local time before formatting, so a moment just after local midnight
// shows the local day and not the UTC one.
QString dayText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }
QString minuteText(const Timestamp& t) { return DateTimeFormatting::formattedDateTime(t.toLocal().toQDateTime()); }
// Gives "#AARRGGBB" with the alpha first, the order in which QML reads an eight-digit colour
// string.
QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

// The orphan case is tested first, so an orphan with no date reads "Ohne Rezept" and not "Rezept
// ohne Datum". The date is dereferenced only after the check for a missing one.
QString prescriptionSubtitle(const Prescription& p) {
    if (p.isOrphan()) return u"Ohne Rezept"_qs;
    if (!p.date) return u"Rezept ohne Datum"_qs;
    return u"Rezept "_qs + dayText(*p.date);
}

// The bank row's text: the failed import or the stale data, then the last fetch.
QString bankHintText(const BankSyncFacts& bank) {
    // A failed import takes precedence over old data, and the error flag counts only once the sync
    // facts are loaded. In all other cases the 24-hour text is chosen, even for fresh data, so the
    // text means something only where bankWarning is true.
    const QString lead =
        bank.loaded && bank.hasError
            ? u"Der letzte Konto-Import ist fehlgeschlagen. Eingegangene Zahlungen sind eventuell nicht zugeordnet, und "
              u"automatische Mahnungen werden bis zu einem erfolgreichen Import ausgesetzt. "_qs
            : u"Der letzte Abruf der Kontodaten ist mehr als 24 Stunden her. Eingegangene Zahlungen sind eventuell noch "
              u"nicht zugeordnet. "_qs;
    // An account that was never fetched has no time to show and gets its own sentence instead.
    const QString fetch = bank.lastFetchedAt
                              ? u"Letzter erfolgreicher Abruf: "_qs + minuteText(*bank.lastFetchedAt) + u"."_qs
                              : u"Es liegen noch keine importierten Kontodaten vor."_qs;
    return lead + fetch;
}

// Builds the section that compares the invoice amount with the linked receipts. There are only two
// wordings: whatever is not over-paid gets the "zu wenig" one, an exact match included, so the
// values fit only while the amounts differ.
QVariantMap reconciliationValues(const InvoiceDetailViewModel& vm, const InvoiceDetailFigures& f) {
    const bool over = f.isOverpaid();
    // The difference is formatted without its sign, because the sentences say "zu viel" or "zu
    // wenig" and the pill adds its own sign. With 60 € linked to an invoice of 100 € this is
    // "40,00 €" and the pill reads "−40,00 €".
    const QString difference = formatEuro(std::abs(f.amountDifference()));
    QString text = over ? u"Der Patient hat "_qs + difference +
                              u" zu viel gezahlt. Der Betrag muss an den Patienten zurücküberwiesen werden. halvex "
                              u"unterstützt noch keine automatische Rücküberweisung — bitte überweise den Betrag "
                              u"manuell und bestätige die Rücküberweisung anschließend hier."_qs
                        : u"Der Patient hat "_qs + difference + u" zu wenig gezahlt. Es wird noch auf den Restbetrag gewartet."_qs;
    // The sentence about the mail is added only for an underpayment; a notice sent earlier is not
    // mentioned once the invoice is over-paid.
    if (!over && vm.mailFacts().wrongAmountNotice)
        text += u" Der Patient wurde per E-Mail über die ausstehende Restzahlung informiert."_qs;
    // This label is the key for the tooltip lookup below, so its spelling must match what
    // invoiceStatusTooltip knows. An unknown label gives an empty tooltip.
    const QString pillKind = over ? u"Überzahlt"_qs : u"Teilzahlung"_qs;
    return {{u"over"_qs, over},
            {u"title"_qs, over ? u"Rücküberweisung nötig"_qs : u"Warten auf Restzahlung"_qs},
            {u"text"_qs, text},
            {u"invoiceAmount"_qs, formatEuro(double(f.invoiceCents()) / 100.0)},
            {u"paidAmount"_qs, formatEuro(f.linkedAmountTotal())},
            {u"rowLabel"_qs, over ? u"Überzahlung"_qs : u"Noch offen"_qs},
            {u"pillLabel"_qs, (over ? u"+"_qs : u"\u2212"_qs) + difference},
            {u"pillColor"_qs, colorText(over ? kInvoiceRed : kInvoiceTeal)},
            {u"pillTooltip"_qs, invoiceStatusTooltip(pillKind).value_or(QString())},
            {u"refundAmount"_qs, formatEuro(f.overpaymentAmount())}};
}

// Builds the patient and prescription section. The patient details may still be missing while the
// invoice is there, so the name comes from the view model and the rest is filled as far as it is
// known.
QVariantMap patientValues(const InvoiceDetailViewModel& vm, const Invoice& invoice) {
    const auto& details = vm.state().patientWithDetails;
    // The loaded details must belong to the patient of this invoice and the patient must not be
    // deleted, otherwise the entry offers no way to open it.
    const bool openable = details && details->patient.id == invoice.patientId && !details->patient.deleted;
    QVariantMap avatar;
    if (details) {
        avatar[u"firstName"_qs] = details->patient.firstName;
        avatar[u"lastName"_qs] = details->patient.lastName;
        avatar[u"imageUrl"_qs] = details->patient.imageUrl.value_or(QString());
    }
    // Without details the avatar is a null variant and not an empty map, so QML can tell "no
    // patient loaded" from "a patient without a picture".
    QVariantMap out{{u"name"_qs, vm.patientNameForInvoice(invoice)},
                    {u"openable"_qs, openable},
                    {u"avatar"_qs, details ? QVariant(avatar) : QVariant()},
                    {u"appointments"_qs, vm.appointmentsTextForInvoice(invoice)}};
    const std::optional<Timestamp> latest = vm.latestDateForInvoice(invoice);
    out[u"latestDate"_qs] = latest ? dayText(*latest) : QString();
    // The pointer is null when the view model has no details for the prescription id. In that case
    // only hasPrescription is set and the title, subtitle and openable keys are absent.
    if (const PrescriptionWithDetails* p = vm.detailsForPrescriptionId(invoice.prescriptionId)) {
        const bool orphan = p->prescription.isOrphan();
        out[u"hasPrescription"_qs] = true;
        out[u"prescriptionTitle"_qs] = orphan ? u"Termine ohne Rezept"_qs : u"Rezept"_qs;
        out[u"prescriptionSubtitle"_qs] = orphan ? QString() : prescriptionSubtitle(p->prescription);
        // Opening needs the patient too, because openPrescription() puts the patient details into
        // the route and returns without them.
        out[u"prescriptionOpenable"_qs] = details.has_value();
    } else {
        out[u"hasPrescription"_qs] = false;
    }
    return out;
}

QVariantList lineRows(const InvoiceDetailViewModel& vm) {
    QVariantList out;
    // Quantities are shown as whole numbers, with halves rounded away from zero: 2.5 appears as 3.
    // The total comes from the item's own cents and is not recalculated from the rounded quantity.
    for (const InvoiceItem& item : vm.state().items)
        out << QVariantMap{{u"description"_qs, item.description},
                           {u"quantity"_qs, QString::number(qint64(std::llround(double(item.quantity))))},
                           {u"unitPrice"_qs, vm.formatMoney(item.unitPriceCents)},
                           {u"total"_qs, vm.formatMoney(item.totalCents)}};
    return out;
}

QVariantList timelineRows(const InvoiceDetailFigures& f) {
    QVariantList out;
    // The rows keep the order of the events, so the index in the QML list equals the index in
    // timelineEvents().
    for (const InvoiceTimelineEvent& e : f.timelineEvents())
        out << QVariantMap{{u"color"_qs, colorText(e.color)},
                           {u"rimColor"_qs, colorText(invoiceTimelineRimColor(e.color))},
                           {u"label"_qs, e.label},
                           {u"date"_qs, minuteText(e.date)}};
    return out;
}

}  // namespace

// Each channel covers a share f of its distance to 255. For black with f = 0.65 that is 0 + 255 *
// 0.65 = 165.75, rounded to 166 or 0xA6, while a white channel has no distance left and stays 255.
quint32 invoiceTimelineRimColor(quint32 color) {
    // The alpha is forced to opaque for the comparison only, so a translucent red still counts as
    // the red. The result keeps the alpha that was passed in.
    const double f = (color | 0xFF000000u) == kInvoiceRed ? 0.30 : 0.65;
    // The subtraction starts from 255.0 and therefore runs in double; the channel is unsigned, and
    // fractions must survive until lround.
    const auto towardsWhite = [f](quint32 channel) { return quint32(std::lround(channel + (255.0 - channel) * f)); };
    const quint32 r = towardsWhite((color >> 16) & 0xFF), g = towardsWhite((color >> 8) & 0xFF), b = towardsWhite(color & 0xFF);
    return (color & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Serves both the linked and the assignable receipts, so the two tables share one set of keys. The
// amounts appear twice, as a number to calculate with and as a formatted text to show.
QVariantMap invoiceReceiptRow(const InvoiceDetailViewModel& vm, const BankTransaction& t) {
    const InvoiceDetailFigures f = vm.figures();
    const double missing = f.missingAfterAssign(t);
    // A receipt without an id gets a null variant, which keeps it distinct from a receipt whose id
    // is 0.
    return {{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
            {u"name"_qs, InvoiceDetailFigures::counterpartyNameForBankTransaction(t)},
            {u"purpose"_qs, InvoiceDetailFigures::purposeForBankTransaction(t)},
            {u"amount"_qs, t.amount},
            {u"amountText"_qs, formatEuro(t.amount)},
            {u"date"_qs, dayText(t.bookingDate)},
            {u"manual"_qs, BankTransactionDisplay(t).isManuallyAssigned()},
            {u"partial"_qs, f.isPartialPayment(t)},
            {u"missing"_qs, missing},
            {u"missingText"_qs, formatEuro(missing)}};
}

// Works in two stages. The first map holds the keys that can be answered without an invoice, such
// as the busy flags and the bank state; the keys that need the invoice are added only after the
// check for it. Until then those keys are absent, and a QML binding reads them as undefined.
QVariantMap invoiceDetailValues(const InvoiceDetailViewModel& vm) {
    const InvoiceDetailState& s = vm.state();
    const InvoiceDetailFigures f = vm.figures();
    const bool loaded = s.invoice.has_value();
    // The check of loaded comes first because the invoice is an empty optional until its data
    // arrive.
    const bool paid = loaded && s.invoice->status.toLower() == u"paid";
    // Covers both sides of a cancellation: the invoice that was cancelled and the storno that
    // cancels it.
    const bool voided = vm.isCancelled() || vm.isCancellationInvoice();
    // A missing office or a missing status counts as not connected. Case and surrounding blanks
    // are ignored, so " Connected " is accepted.
    const bool bankConnected = s.office && s.office->bankConnectionStatus &&
                               s.office->bankConnectionStatus->trimmed().toLower() == u"connected";
    const BankSyncFacts& bank = vm.bankSync();
    // An error flag is ignored until the sync facts are loaded, the same condition that
    // bankHintText() uses, so the warning and its text agree.
    const bool importFailed = bank.loaded && bank.hasError;
    QVariantMap v{{u"loaded"_qs, loaded},
                  {u"paid"_qs, paid},
                  {u"voided"_qs, voided},
                  {u"readOnly"_qs, vm.readOnly()},
                  {u"bankConnected"_qs, bankConnected},
                  {u"breadcrumbId"_qs, u"invoice_"_qs + QString::number(vm.invoiceId())},
                  {u"title"_qs, loaded ? u"Rechnung - "_qs + f.titleSuffix() : u"Rechnung"_qs},
                  {u"backgroundImage"_qs, paid ? u"assets/images/background/invoice_paid.webp"_qs
                                               : u"assets/images/background/waiting_for_money.webp"_qs},
                  {u"isPrinting"_qs, vm.isPrinting()},
                  {u"isSendingInvoice"_qs, vm.isSendingInvoice()},
                  {u"isDownloadingPdf"_qs, s.isDownloadingPdf},
                  {u"isSaving"_qs, s.isSaving},
                  {u"isFetchingBankData"_qs, vm.isFetchingBankData()},
                  {u"isExportingLawyerPdf"_qs, s.isExportingLawyerPdf},
                  {u"isOverpaid"_qs, f.isOverpaid()},
                  {u"isUnderpaid"_qs, f.isUnderpaid()},
                  {u"isFullyCovered"_qs, f.isFullyCovered()},
                  {u"hasAmountMismatch"_qs, f.hasAmountMismatch()},
                  {u"isOverdue"_qs, f.isOverdue()},
                  // No payment is awaited on a cancelled or storno invoice: the bank data do not matter.
                  {u"bankWarning"_qs, !voided && (f.isBankDataStale() || importFailed)},
                  {u"bankText"_qs, bankHintText(bank)},
                  {u"hasLinked"_qs, !s.linkedBankTransactions.empty()},
                  {u"canCancelInvoice"_qs, vm.canCancelInvoice()},
                  {u"isCancelled"_qs, vm.isCancelled()},
                  {u"isCancellationInvoice"_qs, vm.isCancellationInvoice()},
                  {u"isCancelling"_qs, vm.isCancelling()},
                  {u"cancellationExplanation"_qs, vm.cancellationExplanation()},
                  {u"cancelButtonLabel"_qs, vm.cancelButtonLabel()},
                  {u"cancellationBlockedReason"_qs, vm.cancellationBlockedReasonText()},
                  {u"emptyBankTransactionText"_qs, vm.emptyBankTransactionText()},
                  {u"sortColumn"_qs, vm.bankTransactionSort().column.value_or(QString())},
                  {u"sortAscending"_qs, vm.bankTransactionSort().ascending}};
    // Everything below dereferences the invoice, so this return must stay ahead of it.
    if (!loaded) return v;
    const Invoice& invoice = *s.invoice;
    const InvoiceStatusPill status = f.statusInfo();
    v[u"statusLabel"_qs] = status.label;
    v[u"statusColor"_qs] = colorText(status.color);
    v[u"statusIsRed"_qs] = status.color == kInvoiceRed;
    // The visible label doubles as the key of the tooltip lookup; a label without a tooltip gives
    // an empty string.
    v[u"statusTooltip"_qs] = invoiceStatusTooltip(status.label).value_or(QString());
    v[u"statusExplanation"_qs] = f.statusExplanation();
    // The hints' status warning: overdue or the red.
    v[u"statusWarning"_qs] = f.isOverdue() || status.color == kInvoiceRed;
    // A receipt can be detached only while the page is editable and the invoice is not yet paid.
    v[u"showUnassign"_qs] = !vm.readOnly() && invoice.status.trimmed().toLower() != u"paid";
    v[u"reconciliation"_qs] = reconciliationValues(vm, f);
    // Why the assign dialog stays open after a receipt that does not cover the invoice.
    v[u"assignNotice"_qs] = f.isUnderpaid() ? u"Zugeordnet: "_qs + formatEuro(f.linkedAmountTotal()) +
                                                  u" von "_qs + formatEuro(double(f.invoiceCents()) / 100.0) +
                                                  u". Es fehlen noch "_qs + formatEuro(std::abs(f.amountDifference())) +
                                                  u" — weitere Kontoeingänge zuordnen oder „Schließen“."_qs
                                            : QString();
    QVariantMap info{{u"total"_qs, formatInvoiceTotal(invoice)},
                     {u"number"_qs, formatInvoiceNumber(invoice)},
                     {u"date"_qs, dayText(invoice.createdAt)}};
    // An invoice without a due date leaves dueLabel and dueDate out of the map instead of setting
    // them empty.
    if (const auto due = f.dueInfo()) {
        info[u"dueLabel"_qs] = due->label;
        info[u"dueDate"_qs] = dayText(due->date);
    }
    v[u"info"_qs] = info;
    v[u"patient"_qs] = patientValues(vm, invoice);
    v[u"lines"_qs] = lineRows(vm);
    v[u"subtotal"_qs] = vm.subtotalLabel();
    v[u"timeline"_qs] = timelineRows(f);
    return v;
}

InvoiceDetailPage::InvoiceDetailPage(QObject* parent) : QObject(parent) {}
// Disposes here as well, so a page destroyed without an explicit dispose() still drops its
// subscription and shuts its view model down. After an explicit call this is the second run.
InvoiceDetailPage::~InvoiceDetailPage() { dispose(); }

// Without matching route arguments nothing is opened, and the page keeps the state it had.
void InvoiceDetailPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<InvoiceDetailRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<InvoiceDetailViewModel>(*a));
}

// Replaces the current view model and connects the new one. The order matters: the old one is
// disposed before it is destroyed, and the new one is in place before the messaging callback or
// refresh() can read it.
void InvoiceDetailPage::open(std::unique_ptr<InvoiceDetailViewModel> vm, std::optional<Stream<bool>> messaging) {
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    // The connection ends when the view model is destroyed, so an earlier one needs no explicit
    // disconnect.
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &InvoiceDetailPage::refresh);
    // The context may have been attached before the view model existed; attach() handles the
    // opposite order.
    if (m_context) m_vm->attachContext(m_context);
    // Assigning the subscription replaces the one from an earlier open(), so a reopened page
    // follows a single stream.
    m_messaging = messaging.value_or(MessagingSwitch::changes()).listen(this, [this](bool on) {
        m_messagingOn = on;
        refresh();
    });
    // Announces the new search controller, whose property is notified by this signal and not by
    // changed().
    Q_EMIT opened();
    refresh();
}

// May be called before or after open(). The context is kept in a QPointer, which turns null when
// the object is destroyed, so the navigation methods can test it.
void InvoiceDetailPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

// The view model is disposed but still owned, so viewModel() stays valid and the last values stay
// readable. The subscription goes first, so a later switch change no longer reaches the page.
void InvoiceDetailPage::dispose() {
    m_messaging = {};
    if (m_vm) m_vm->dispose();
}

// Rebuilds everything from the current state instead of patching single keys. The one signal comes
// last, so QML never reads a new page map beside old rows. A disposed view model is left alone.
void InvoiceDetailPage::refresh() {
    if (!m_vm || m_vm->isDisposed()) return;
    m_page = invoiceDetailValues(*m_vm);
    m_linked.clear();
    for (const BankTransaction& t : m_vm->state().linkedBankTransactions) m_linked << invoiceReceiptRow(*m_vm, t);
    m_rows.clear();
    for (const BankTransaction& t : m_vm->filteredBankTransactions()) m_rows << invoiceReceiptRow(*m_vm, t);
    Q_EMIT changed();
}

// Searches the free receipts before the linked ones. It reads the full list and not the filtered
// one, so a receipt hidden by the search text is still found. The caller gets a copy, which stays
// valid when the state's lists are replaced. A receipt without an id never matches.
std::optional<BankTransaction> InvoiceDetailPage::receipt(qint64 id) const {
    if (!m_vm) return std::nullopt;
    for (const auto* list : {&m_vm->state().availableBankTransactions, &m_vm->state().linkedBankTransactions})
        for (const BankTransaction& t : *list)
            if (t.id == id) return t;
    return std::nullopt;
}

// Starts the job and drops its result, as do the other actions here with a void cast. QML follows
// the progress through flags in the page map, here isPrinting.
void InvoiceDetailPage::printPdf() {
    if (m_vm) (void)m_vm->printPdf();
}

void InvoiceDetailPage::downloadPdf() {
    if (m_vm) (void)m_vm->downloadPdf();
}

void InvoiceDetailPage::sendInvoice() {
    if (m_vm) (void)m_vm->sendInvoiceManually();
}

// The lambda captures nothing and takes its values as parameters, because parameters are copied
// into the coroutine's frame while captures would die with the temporary lambda at the first
// suspension. For the same reason the reason text is passed by value. Without a view model the
// answer is false.
QCoro::QmlTask InvoiceDetailPage::markAsPaid(const QString& reason) {
    return [](OwnerGuard<InvoiceDetailViewModel> vm, QString reason) -> QCoro::Task<QVariant> {
        if (!vm) co_return QVariant(false);
        const bool ok = co_await vm->markAsPaidManually(std::move(reason));
        co_return QVariant(ok);
    }(m_vm.get(), reason);
}

// The receipt is looked up before the coroutine starts and travels as a copy, so a state change
// during the wait cannot pull it away. An unknown id gives false without calling the view model.
QCoro::QmlTask InvoiceDetailPage::assignReceipt(qint64 receiptId) {
    return [](OwnerGuard<InvoiceDetailViewModel> vm, std::optional<BankTransaction> t) -> QCoro::Task<QVariant> {
        if (!vm || !t) co_return QVariant(false);
        const bool ok = co_await vm->assignBankTransaction(std::move(*t));
        co_return QVariant(ok);
    }(m_vm.get(), receipt(receiptId));
}

// The missing amount is in euros, not cents, and is passed on as given. An id that is no longer in
// the state ends the call without any effect.
void InvoiceDetailPage::assignReceiptAndNotify(qint64 receiptId, double missingEuros) {
    if (!m_vm) return;
    if (std::optional<BankTransaction> t = receipt(receiptId))
        (void)m_vm->assignAndNotifyPartialPayment(std::move(*t), missingEuros);
}

// Finds the receipt through the same lookup as the assignment, which covers the linked receipts as
// well as the free ones.
void InvoiceDetailPage::unassignReceipt(qint64 receiptId) {
    if (!m_vm) return;
    if (std::optional<BankTransaction> t = receipt(receiptId)) (void)m_vm->unassignBankTransaction(std::move(*t));
}

void InvoiceDetailPage::confirmRefund() {
    if (m_vm) (void)m_vm->confirmRefund();
}

void InvoiceDetailPage::fetchBankData() {
    if (m_vm) (void)m_vm->fetchBankDataManually();
}

void InvoiceDetailPage::exportLawyerPdf() {
    if (m_vm) (void)m_vm->exportLawyerPdf();
}

void InvoiceDetailPage::confirmCancellation() {
    if (m_vm) m_vm->confirmCancellation();
}

// Only passes the choice on; the column and direction in force come back through sortColumn and
// sortAscending in the page map.
void InvoiceDetailPage::sortBankTransactions(const QString& column, bool ascending) {
    if (m_vm) m_vm->sortBankTransactions(column, ascending);
}

// Needs the loaded details because the route carries the whole patient and not just an id. A
// deleted patient is not opened.
void InvoiceDetailPage::openPatient() {
    if (!m_vm || !m_context) return;
    const auto& details = m_vm->state().patientWithDetails;
    if (!details || details->patient.deleted) return;
    navigate(m_context, routeTo(PatientDetailRouteArgs{.patientWithDetails = *details}));
}

// The route carries both the patient and the prescription, so the call ends quietly while either
// is missing. The prescription is looked up anew from the invoice's current id.
void InvoiceDetailPage::openPrescription() {
    if (!m_vm || !m_context || !m_vm->state().invoice) return;
    const auto& details = m_vm->state().patientWithDetails;
    const PrescriptionWithDetails* p = m_vm->detailsForPrescriptionId(m_vm->state().invoice->prescriptionId);
    if (!details || !p) return;
    navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *details, .prescriptionWithDetails = *p}));
}

// Hands over the id together with the copy already at hand, so the target page has a transaction
// to start from.
void InvoiceDetailPage::openReceipt(qint64 receiptId) {
    if (!m_context) return;
    const std::optional<BankTransaction> t = receipt(receiptId);
    if (!t || !t->id) return;
    navigate(m_context, routeTo(BankTransactionDetailRouteArgs{.bankTransactionId = *t->id, .initialTransaction = *t}));
}

}  // namespace halvex
