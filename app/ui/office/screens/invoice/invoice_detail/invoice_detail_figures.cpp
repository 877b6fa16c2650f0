/*
 * Derives the amounts, status texts, due dates and receipt table of one invoice from state, mail
 * and bank facts held by reference, measured against one fixed point in time. The money figures
 * start at countedReceipts, whose sum in linkedCents feeds coverage, over-payment and
 * under-payment. The reminder and dunning mails, combined with the practice's day settings, decide
 * which deadline applies and whether dunning is held back. Nothing is cached: each call reads the
 * referenced objects again, so they must outlive this one.
 */
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_figures.h"

#include "data/billing/bank_receipts.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace halvex {

namespace {

// 24 × 60 × 60 × 1,000,000 microseconds. A local day with a clock change is an hour shorter or
// longer, so this serves elapsed time only and due dates go through calendarDaysLater.
constexpr qint64 kMicrosPerElapsedDay = 86'400'000'000;

QString normalized(const QString& s) { return s.trimmed().toLower(); }

// Lower case without blanks (U+0020); other white space stays.
QString searchForm(const QString& s) { return s.toLower().remove(QLatin1Char(' ')); }

}  // namespace

QString formatEuro(double euros) {
    QString text = QString::number(euros, 'f', 2);
    // A tiny negative such as -0.004 rounds to "-0.00"; the sign is dropped so that zero never
    // shows as negative.
    if (text == u"-0.00") text = u"0.00"_qs;
    return text.replace(QLatin1Char('.'), QLatin1Char(',')) + u" €"_qs;
}

// Moves the local date and keeps the time of day: 20 March 10:00 plus 14 days is 3 April 10:00,
// even where summer time starts in between and only 335 hours pass. QDateTime holds milliseconds,
// so the remaining microseconds are handed over separately.
Timestamp InvoiceDetailFigures::calendarDaysLater(const Timestamp& t, qint64 days) {
    const QDateTime local = t.toLocal().toQDateTime();
    return Timestamp::localFromParts(local.date().addDays(days), local.time(), t.microsecondOfMillisecond());
}

// ---- Practice settings

qint64 InvoiceDetailFigures::paymentReminderAfterDays() const {
    // The default applies both without a practice record and when the record leaves the setting
    // empty; a stored 0 is kept as 0.
    return m_state.office ? m_state.office->paymentReminderAfterDays.value_or(14) : 14;
}

qint64 InvoiceDetailFigures::dunningAfterReminderDays() const {
    return m_state.office ? m_state.office->dunningAfterReminderDays.value_or(14) : 14;
}

qint64 InvoiceDetailFigures::invoiceDunningAfterDays() const {
    return m_state.office ? m_state.office->invoiceDunningAfterDays.value_or(30) : 30;
}

QString InvoiceDetailFigures::status() const { return m_state.invoice ? normalized(m_state.invoice->status) : QString(); }

// Integer division cuts off the started day: 13 days and 23 hours give 13.
qint64 InvoiceDetailFigures::wholeDaysSince(const Timestamp& t) const {
    return (m_now.micros() - t.micros()) / kMicrosPerElapsedDay;
}

// ---- Amounts

qint64 InvoiceDetailFigures::invoiceCents() const { return m_state.invoice ? m_state.invoice->totalCents : 0; }

std::vector<BankTransaction> InvoiceDetailFigures::countedReceipts() const {
    std::vector<BankTransaction> out;
    for (const BankTransaction& t : m_state.linkedBankTransactions)
        if (!t.deleted && t.matchingStatus != u"other_output") out.push_back(t);
    return out;
}

qint64 InvoiceDetailFigures::linkedCents() const {
    qint64 sum = 0;
    for (const BankTransaction& t : countedReceipts()) sum += t.amountCents();
    return sum;
}

// Keeps "no receipt" apart from "receipts that add up to zero": +50.00 and -50.00 give 0 here, not
// an empty result.
std::optional<qint64> InvoiceDetailFigures::assignedCentsForPill() const {
    if (countedReceipts().empty()) return std::nullopt;
    return linkedCents();
}

// A total of zero or below counts as covered even without receipts, unlike overpaymentCents, which
// needs at least one.
bool InvoiceDetailFigures::isFullyCovered() const { return m_state.invoice && linkedCents() >= invoiceCents(); }

qint64 InvoiceDetailFigures::overpaymentCents() const {
    // Without a counted receipt nothing was paid too much: a storno invoice's negative total is no
    // over-payment to refund.
    if (!m_state.invoice || countedReceipts().empty()) return 0;
    return std::max<qint64>(0, linkedCents() - invoiceCents());
}

// Both bounds are strict. For a total of 10000 cents, 1 to 9999 linked cents are an under-payment;
// 0 is simply unpaid.
bool InvoiceDetailFigures::isUnderpaid() const {
    const qint64 linked = linkedCents();
    return m_state.invoice && linked > 0 && linked < invoiceCents();
}

// Expects a receipt that is not linked yet, since a linked one is already part of linkedCents and
// would count twice. Total 10000, linked 3000 and a receipt of 5000 cents leave 20.00.
double InvoiceDetailFigures::missingAfterAssign(const BankTransaction& receipt) const {
    return double(std::max<qint64>(0, invoiceCents() - linkedCents() - receipt.amountCents())) / 100.0;
}

bool InvoiceDetailFigures::isPartialPayment(const BankTransaction& receipt) const {
    return m_state.invoice && invoiceCents() - linkedCents() - receipt.amountCents() > 0;
}

// ---- Status

InvoiceStatusPill InvoiceDetailFigures::statusInfo() const {
    const InvoiceStatusPill open{u"Offen"_qs, kInvoiceGreen};
    if (!m_state.invoice) return open;
    const std::optional<Timestamp> dunningAt =
        m_mails.dunning ? std::optional<Timestamp>(m_mails.dunning->at) : std::nullopt;
    // The shared pill rule decides first. Only when it returns nothing does the stored status
    // choose between closed and open.
    if (auto pill = invoiceStatusPillFor(assignedCentsForPill(), invoiceDunningAfterDays(), dunningAt, *m_state.invoice,
                                         m_mails.reminderSent(), isDunningBlocked(), m_now))
        return *pill;
    if (status() == u"paid") return {u"Abgeschlossen"_qs, kInvoiceGreen};
    return open;
}

QString InvoiceDetailFigures::titleSuffix() const {
    // Nobody waits for money on a cancelled invoice or on the storno invoice that cancels it.
    if (status() == u"cancelled") return u"Storniert"_qs;
    if (isCancellationInvoice()) return u"Stornorechnung"_qs;
    // Tested before the over-payment, so a paid invoice that received too much still reads as
    // closed.
    if (status() == u"paid") return u"Abgeschlossen"_qs;
    if (isOverpaid()) return u"Überzahlt"_qs;
    if (status() == u"draft") return u"Entwurf"_qs;
    return u"Warten auf Geldeingang"_qs;
}

bool InvoiceDetailFigures::isCancellationInvoice() const {
    return m_state.invoice && normalized(m_state.invoice->type) == u"storno";
}

QString InvoiceDetailFigures::statusExplanation() const {
    if (!m_state.invoice) return {};
    if (status() == u"cancelled")
        return u"Die Rechnung wurde storniert und ist gegenstandslos. Sie bleibt als Beleg stehen; auf einen "
               u"Zahlungseingang wird nicht mehr gewartet."_qs;
    if (isCancellationInvoice())
        return u"Diese Stornorechnung hebt eine früher gestellte Rechnung auf. Sie wird nicht versendet, nicht "
               u"erinnert und nicht gemahnt."_qs;
    if (!m_mails.dunning && m_mails.reminderSent())
        return u"Die Rechnung ist offen und es wurde bereits eine Zahlungserinnerung versendet. Es wird auf den "
               u"Zahlungseingang gewartet."_qs;
    if (!m_mails.dunning)
        return u"Die Rechnung ist offen. Es wird auf den Zahlungseingang gewartet. Sobald ein passender "
               u"Kontoeingang erkannt wird, wird er automatisch zugeordnet."_qs;
    if (isOverdue())
        return u"Die Zahlungsfrist der Mahnung wurde nicht eingehalten — die Rechnung ist überfällig. Es wird "
               u"weiterhin auf den Zahlungseingang gewartet."_qs;
    return u"Es wurde bereits eine Mahnung versendet. Es wird innerhalb der Mahnfrist auf den Zahlungseingang "
           u"gewartet."_qs;
}

// Needs a dunning mail, and the period runs from that mail. With 30 days the invoice becomes
// overdue once 30 × 24 hours have passed; 29 days and 23 hours are not enough.
bool InvoiceDetailFigures::isOverdue() const {
    if (!m_state.invoice || !m_mails.dunning) return false;
    if (status() != u"draft" && status() != u"issued") return false;
    return wholeDaysSince(m_mails.dunning->at) >= invoiceDunningAfterDays();
}

std::optional<Timestamp> InvoiceDetailFigures::dueDate() const {
    if (!m_state.invoice) return std::nullopt;
    return calendarDaysLater(m_state.invoice->createdAt, paymentReminderAfterDays());
}

// The latest step sets the deadline. With the default settings, an invoice created on 1 March is
// due on 15 March; a reminder on 16 March moves the date to 30 March, and a dunning on 31 March
// moves it to 30 April.
std::optional<InvoiceEscalationStep> InvoiceDetailFigures::dueInfo() const {
    if (!m_state.invoice || status() == u"paid" || isOverpaid()) return std::nullopt;
    if (m_mails.dunning)
        return InvoiceEscalationStep{calendarDaysLater(m_mails.dunning->at, invoiceDunningAfterDays()),
                                     u"Zahlungsfrist bis"_qs};
    if (m_mails.reminder)
        return InvoiceEscalationStep{calendarDaysLater(m_mails.reminder->at, dunningAfterReminderDays()),
                                     u"Mahnung fällig am"_qs};
    // dueDate has a value here because the invoice was checked on entry.
    return InvoiceEscalationStep{*dueDate(), u"Fällig am"_qs};
}

// The checks before the last one ask whether automatic dunning would be due at all: switched on,
// issued, not dunned yet, not covered, and the reminder old enough. Only then does the bank state
// decide whether it is held back.
bool InvoiceDetailFigures::isDunningBlocked() const {
    if (!m_state.invoice) return false;
    if (!m_state.office || !m_state.office->autoSendDunning.value_or(false)) return false;
    if (status() != u"issued") return false;
    if (m_mails.dunning) return false;
    if (const auto assigned = assignedCentsForPill(); assigned && *assigned >= invoiceCents()) return false;
    if (!m_mails.reminder) return false;
    if (wholeDaysSince(m_mails.reminder->at) < dunningAfterReminderDays()) return false;
    return bankUnhealthyForDunning();
}

// A missing bank connection counts at once, while a sync error or old data count only after the
// bank facts are loaded. A connected account is therefore not reported as unhealthy during
// loading.
bool InvoiceDetailFigures::bankUnhealthyForDunning() const {
    if (!officeBankAccountConnected(m_state.office.get())) return true;
    if (m_bank.loaded && m_bank.hasError) return true;
    return isBankDataStale();
}

// Loaded facts without any fetch time count as stale. Exactly 24 hours is still fresh; one
// microsecond more is not.
bool InvoiceDetailFigures::isBankDataStale() const {
    if (!m_bank.loaded) return false;
    if (!m_bank.lastFetchedAt) return true;
    return m_now.micros() - m_bank.lastFetchedAt->micros() > kMicrosPerElapsedDay;
}

// ---- Lines

qint64 InvoiceDetailFigures::subtotalCents() const {
    // Adds up the item totals, independent of the total stored on the invoice; without items it is
    // 0.
    qint64 sum = 0;
    for (const InvoiceItem& item : m_state.items) sum += item.totalCents;
    return sum;
}

// ---- Receipt table

QString InvoiceDetailFigures::purposeForBankTransaction(const BankTransaction& t) {
    const QString purpose = t.purpose.trimmed();
    return purpose.isEmpty() ? u"-"_qs : purpose;
}

// The placeholder also replaces a name of blanks only. Search and sorting use this same text, so
// such receipts are found under "Unbekannt" and sorted there.
QString InvoiceDetailFigures::counterpartyNameForBankTransaction(const BankTransaction& t) {
    const QString name = t.counterpartyName.value_or(QString()).trimmed();
    return name.isEmpty() ? u"Unbekannt"_qs : name;
}

QString InvoiceDetailFigures::emptyBankTransactionText(const QString& searchText, bool readOnly) {
    if (!searchText.trimmed().isEmpty())
        return readOnly ? u"Keine passenden Kontoeingänge gefunden."_qs : u"Keine passenden freien Kontoeingänge gefunden."_qs;
    return readOnly ? u"Keine zugeordneten Kontoeingänge gefunden."_qs : u"Keine freien Kontoeingänge gefunden."_qs;
}

std::vector<BankTransaction> InvoiceDetailFigures::filteredBankTransactions(const QString& searchText, bool readOnly,
                                                                            const BankTransactionSort& sort) const {
    // Blanks are removed from both the query and the texts, so an IBAN typed in groups matches one
    // stored without them, and "1234,50€" finds "1234,50 €".
    const QString query = searchForm(searchText);
    const SharedValueList<BankTransaction>& source =
        readOnly ? m_state.linkedBankTransactions : m_state.availableBankTransactions;
    std::vector<BankTransaction> out;
    if (query.isEmpty()) {
        out = source.items();
    } else {
        const QLocale german(QLocale::German, QLocale::Germany);
        for (const BankTransaction& t : source) {
            // The amount is offered with a comma and with a point, so either way of typing finds
            // it. Each text is searched on its own, and a match cannot span two of them.
            const QString texts[] = {counterpartyNameForBankTransaction(t),
                                     purposeForBankTransaction(t),
                                     t.bookingText,
                                     t.counterpartyIban.value_or(QString()),
                                     formatEuro(t.amount),
                                     QString::number(t.amount, 'f', 2),
                                     german.toString(t.bookingDate.toLocal().toQDateTime().date(), u"dd.MM.yyyy"_qs)};
            if (std::any_of(std::begin(texts), std::end(texts),
                            [&query](const QString& s) { return searchForm(s).contains(query); }))
                out.push_back(t);
        }
    }
    if (!sort.column) return out;
    const QString column = *sort.column;
    // Equal rows keep their source order, and an unknown column treats all rows as equal. Names
    // compare by character code, so upper case sorts before lower case.
    std::stable_sort(out.begin(), out.end(), [&column](const BankTransaction& a, const BankTransaction& b) {
        if (column == u"name") return counterpartyNameForBankTransaction(a) < counterpartyNameForBankTransaction(b);
        if (column == u"amount") return a.amount < b.amount;
        if (column == u"date") return a.bookingDate.micros() < b.bookingDate.micros();
        return false;
    });
    // Descending order is the ascending result turned round, which also reverses rows that compare
    // equal: A before B becomes B before A.
    if (!sort.ascending) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace halvex
