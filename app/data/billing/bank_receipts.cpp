/*
 * Turns a bank receipt's amount, links and matching status into the German texts and colour shown
 * for it, and works out which receipts need attention. The chargeback test comes before the status
 * in label, colour, explanation and tooltip, so a negative amount linked to an invoice shows as a
 * chargeback even when its status is "matched". Statuses are compared after trimming, and an
 * unknown one falls through to the texts for an unassigned receipt. The attention count relies on
 * the cents summed per invoice, since an over-payment can arise from several receipts together.
 */
#include "data/billing/bank_receipts.h"

#include "data/billing/invoice_rules.h"
#include "data/utils/patient_utils.h"

#include <QSet>

#include <cmath>

namespace halvex {

namespace {

constexpr quint32 kGreen = 0xFF318843;
constexpr quint32 kTeal = 0xFF008EA8;
constexpr quint32 kRed = 0xFFC34A36;

// In this order, after normalisation.
const QStringList& chargebackWords() {
    // Entries must be spelled the way normalizeForSearch leaves a text, in lower case and with
    // "ue" for "ü", or they would not be found. The shortened "ruecklastschr" also catches texts
    // that were cut off.
    static const QStringList words{u"retoure"_qs,           u"rueckbuchung"_qs,      u"ruecklastschrift"_qs,
                                   u"ruecklastschr"_qs,     u"lastschriftrueckgabe"_qs, u"rueckgabe lastschrift"_qs,
                                   u"rueckueberweisung"_qs, u"nichteinloesung"_qs,   u"chargeback"_qs};
    return words;
}

// A text of blanks only counts as missing and gives the fallback.
QString trimmedOr(const std::optional<QString>& text, const QString& fallback) {
    const QString t = text.value_or(QString()).trimmed();
    return t.isEmpty() ? fallback : t;
}

// Splits a name into lower-case parts of at least three letters. Anything outside a-z becomes a
// blank, so "Dr. Hans-Peter Müller" gives hans, peter and mueller, and the title drops out as too
// short.
QSet<QString> nameParts(const std::optional<QString>& text) {
    QSet<QString> parts;
    if (!text) return parts;
    QString s = normalizeForSearch(*text);
    for (QChar& c : s)
        if (!((c >= u'a' && c <= u'z') || c == u' ')) c = u' ';
    for (const QString& part : s.split(u' ', Qt::SkipEmptyParts))
        if (part.size() >= 3) parts.insert(part);
    return parts;
}

}  // namespace

bool BankTransactionDisplay::isChargeback() const {
    // The sign decides first: a zero or incoming amount is no chargeback, whatever its links or
    // texts say.
    if (m_t.amount >= 0) return false;
    if (m_t.matchedInvoiceId || m_t.invoiceId) return true;
    // Both fields are searched as one text, so the two-word entry "rueckgabe lastschrift" is also
    // found when the booking text ends with the first word and the purpose starts with the second.
    const QString texts = normalizeForSearch(m_t.bookingText + u' ' + m_t.purpose);
    for (const QString& word : chargebackWords())
        if (texts.contains(word)) return true;
    return false;
}

bool BankTransactionDisplay::isUnsettledChargeback() const {
    // A chargeback with status "amount_mismatch" stays unsettled, as does one with an unknown
    // status.
    return isChargeback() && status() != u"matched"_qs && status() != u"other_output"_qs;
}

bool BankTransactionDisplay::isManuallyAssigned() const {
    const QString number = m_t.matchedPublicInvoiceNumber.value_or(QString()).trimmed().toLower();
    // Needed before the search, because every text contains the empty string and a missing number
    // would otherwise count as found.
    if (number.isEmpty()) return true;
    return !(m_t.bookingText + u' ' + m_t.purpose).toLower().contains(number);
}

QString BankTransactionDisplay::statusLabel() const {
    if (isChargeback()) return u"Rückbuchung"_qs;
    const QString s = status();
    if (s == u"matched"_qs) return u"Zugeordnet"_qs;
    if (s == u"amount_mismatch"_qs) return u"Teilzahlung"_qs;
    if (s == u"other_output"_qs) return u"Sonstige Einnahme"_qs;
    return u"Keine Rechnung"_qs;
}

// Tests in the same order as statusLabel, so label and colour agree. Red serves both chargebacks
// and receipts without an invoice.
quint32 BankTransactionDisplay::statusColor() const {
    if (isChargeback()) return kRed;
    const QString s = status();
    if (s == u"matched"_qs || s == u"other_output"_qs) return kGreen;
    if (s == u"amount_mismatch"_qs) return kTeal;
    return kRed;
}

QString BankTransactionDisplay::statusExplanation() const {
    if (isChargeback())
        return u"Diese Buchung nimmt Geld zurück (Rücklastschrift). Die zugehörige Rechnung gilt womöglich noch als "
               u"bezahlt — bitte prüfen und die Forderung wieder öffnen."_qs;
    const QString s = status();
    if (s == u"matched"_qs) return u"Dieser Kontoeingang wurde einer Rechnung zugeordnet."_qs;
    if (s == u"amount_mismatch"_qs)
        return u"Dieser Kontoeingang wurde als Teilzahlung einer Rechnung zugeordnet. Die Rechnung bleibt offen, bis "
               u"der Restbetrag eingeht."_qs;
    if (s == u"other_output"_qs)
        return u"Dieser Kontoeingang wurde als sonstige Einnahme markiert und keiner Rechnung zugeordnet."_qs;
    return u"Diesem Kontoeingang konnte noch keine Rechnung automatisch zugeordnet werden. Weise ihn manuell einer "
           u"Rechnung zu oder markiere ihn als sonstige Einnahme."_qs;
}

// `overpaid` and `expectedAmount` matter only for "amount_mismatch". For example, 150 € paid on a
// 120 € invoice reads "Als Überzahlung der Rechnung … zugeordnet", with paid and expected amounts
// on a second line.
QString BankTransactionDisplay::statusTooltip(const QString& invoiceNumber, const std::optional<QString>& expectedAmount,
                                              bool overpaid) const {
    const QString amount = formattedAmount();
    const bool noNumber = invoiceNumber == u"-"_qs;
    if (isChargeback())
        return u"Rückbuchung über "_qs + amount + (noNumber ? QString() : u" zur Rechnung "_qs + invoiceNumber);
    const QString s = status();
    if (s == u"matched"_qs)
        return noNumber ? u"Rechnung automatisch zugeordnet"_qs : u"Rechnung automatisch zugeordnet: "_qs + invoiceNumber;
    if (s == u"amount_mismatch"_qs) {
        const QString kind = overpaid ? u"Überzahlung"_qs : u"Teilzahlung"_qs;
        const QString first = noNumber ? u"Als "_qs + kind + u" einer Rechnung zugeordnet"_qs
                                       : u"Als "_qs + kind + u" der Rechnung "_qs + invoiceNumber + u" zugeordnet"_qs;
        return first + u".\n"_qs +
               (expectedAmount ? u"Gezahlt: "_qs + amount + u" · Erwartet: "_qs + *expectedAmount : u"Betrag: "_qs + amount);
    }
    if (s == u"other_output"_qs) return u"Als sonstige Einnahme markiert"_qs;
    const QString subject = formattedSubject();
    // The "-" is formattedSubject's fallback for a blank purpose; the second line is then left
    // out.
    return subject == u"-"_qs ? u"Keine passende Rechnung gefunden"_qs
                              : u"Keine passende Rechnung gefunden.\n"_qs + subject;
}

QString BankTransactionDisplay::formattedAmount() const {
    // QString::number ignores the system locale and writes a point, so the replacement is what
    // makes the comma. There is no thousands separator: 1234.5 becomes "1234,50 €".
    return QString::number(m_t.amount, 'f', 2).replace(u'.', u',') + u" €"_qs;
}

QString BankTransactionDisplay::formattedCounterpartyIban() const { return trimmedOr(m_t.counterpartyIban, u"-"_qs); }

QString BankTransactionDisplay::formattedSubject() const { return trimmedOr(m_t.purpose, u"-"_qs); }

QString BankTransactionDisplay::formattedCounterpartyName() const {
    return trimmedOr(m_t.counterpartyName, u"Unbekannt"_qs);
}

bool counterpartyMatchesRecipient(const std::optional<QString>& counterparty, const std::optional<QString>& recipient) {
    const QSet<QString> a = nameParts(counterparty);
    const QSet<QString> b = nameParts(recipient);
    // A name without usable parts cannot contradict the other one, so it counts as a match instead
    // of a mismatch.
    if (a.isEmpty() || b.isEmpty()) return true;
    return a.intersects(b);
}

std::map<qint64, qint64> assignedCentsByInvoiceId(const std::vector<BankTransaction>& transactions) {
    std::map<qint64, qint64> sums;
    for (const BankTransaction& t : transactions) {
        // Only matchedInvoiceId links a receipt to a sum; invoiceId is not looked at. Partial
        // payments and full ones both count, and a negative amount lowers the sum.
        if (t.deleted || !t.matchedInvoiceId || t.matchingStatus.trimmed() == u"other_output"_qs) continue;
        sums[*t.matchedInvoiceId] += t.amountCents();
    }
    return sums;
}

int countRedBankTransactions(const std::vector<BankTransaction>& transactions, const std::vector<Invoice>& invoices) {
    std::map<qint64, qint64> totals;
    for (const Invoice& i : invoices)
        if (i.id) totals[*i.id] = i.totalCents;
    // Summed over all receipts before the loop, since each partial payment is judged by its
    // invoice's whole sum, not by its own amount.
    const std::map<qint64, qint64> assigned = assignedCentsByInvoiceId(transactions);
    int count = 0;
    for (const BankTransaction& t : transactions) {
        const QString status = t.matchingStatus.trimmed();
        if (t.deleted || status == u"matched"_qs || status == u"other_output"_qs) continue;
        // Has to come before the check for a positive amount below, which would drop every
        // chargeback.
        if (BankTransactionDisplay(t).isUnsettledChargeback()) {
            ++count;
            continue;
        }
        if (!(t.amount > 0)) continue;
        // Any status left here other than "amount_mismatch", known or not, means an incoming
        // payment without an assignment.
        if (status != u"amount_mismatch"_qs) {
            ++count;
            continue;
        }
        // A partial payment counts only when its invoice is over-paid. With 10000 cents due, two
        // receipts of 6000 sum to 12000 and both count; a sum of exactly 10000 counts none. An
        // invoice not in the list has no total to compare with, so its receipts are left out.
        if (!t.matchedInvoiceId) continue;
        const auto total = totals.find(*t.matchedInvoiceId);
        const auto sum = assigned.find(*t.matchedInvoiceId);
        if (total != totals.end() && sum != assigned.end() && sum->second > total->second) ++count;
    }
    return count;
}

// A null office and one without a status both give false; case and surrounding blanks in the
// status do not matter.
bool officeBankAccountConnected(const Office* office) {
    return office && office->bankConnectionStatus &&
           office->bankConnectionStatus->trimmed().toLower() == u"connected"_qs;
}

}  // namespace halvex
