/*
 * Computes the texts, rows and orderings of the receipt page in functions that keep no state and
 * take everything as arguments. openInvoicesOf picks the invoices on offer, and filterOpenInvoices
 * searches and sorts such a list. The prescription lookup feeds the patient name and the
 * appointments text; the search and the table rows use these same functions, so what a user reads
 * in a row can also be found. The hints compare the receipt with its assigned invoice by amount
 * and by name.
 */
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_rules.h"

#include "data/billing/bank_receipts.h"
#include "data/billing/invoice_rules.h"
#include "data/billing/money/money_format.h"
#include "ui/shared/views/icons.h"

#include <QColor>
#include <QVariantMap>

#include <algorithm>

namespace halvex {

namespace {

// Alpha is the first byte, as QColor::fromRgba expects; FF is opaque.
constexpr quint32 kWarnColor = 0xFF008EA8;
constexpr quint32 kFineColor = 0xFF318843;

QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

// One flag picks both colour and icon, so the two cannot disagree within a row.
QVariantMap hintRow(const char* kind, const QString& text, bool warns) {
    return {{u"kind"_qs, QString::fromUtf8(kind)},
            {u"text"_qs, text},
            {u"color"_qs, colorText(warns ? kWarnColor : kFineColor)},
            {u"icon"_qs, warns ? int(icons::Warning) : int(icons::Check)},
            {u"warns"_qs, warns}};
}

}  // namespace

std::vector<Invoice> openInvoicesOf(const std::vector<Invoice>& invoices) {
    std::vector<Invoice> open;
    for (const Invoice& i : invoices) {
        // The type is compared whole after trimming and lowering: " Storno " is dropped,
        // "stornoartig" stays.
        if (i.deleted || i.type.trimmed().toLower() == u"storno") continue;
        if (i.status.toLower() == u"issued") open.push_back(i);
    }
    // Stable, so invoices created at the same moment keep their incoming order.
    std::stable_sort(open.begin(), open.end(), [](const Invoice& a, const Invoice& b) { return a.createdAt > b.createdAt; });
    return open;
}

QString formatSignedCents(qint64 cents) {
    // The sign is split off so that it can be written in front for both directions. -50 becomes
    // 2^64 - 50 as unsigned, and 0 minus that wraps round to 50, giving "-" and "0,50 €".
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    return (cents < 0 ? u"-"_qs : u"+"_qs) + formatPriceListCents(qint64(magnitude));
}

// Must be applied to both the query and the searched text; then "lenawag" finds "Lena Wagner".
// Only U+0020 is removed, so a no-break space stays.
QString normalizeSearchValue(const QString& text) { return text.toLower().remove(u' '); }

// The result points into the given vector, so it holds only while that vector lives and is not
// changed. Null means no id or no match.
const PrescriptionWithDetails* detailsForPrescriptionId(const std::vector<PrescriptionWithDetails>& prescriptions,
                                                        std::optional<qint64> id) {
    if (!id) return nullptr;
    for (const PrescriptionWithDetails& p : prescriptions)
        if (p.prescription.id == id) return &p;
    return nullptr;
}

QString patientNameForInvoice(const Invoice& invoice, const std::vector<PrescriptionWithDetails>& prescriptions,
                              const QHash<qint64, Patient>& patients) {
    const PrescriptionWithDetails* d = detailsForPrescriptionId(prescriptions, invoice.prescriptionId);
    const auto patient = patients.constFind(invoice.patientId);
    // A missing prescription or patient is passed on as null; the address of a member is taken
    // only after the check.
    return invoiceListPatientName(invoice, d ? &d->prescription : nullptr,
                                  patient != patients.constEnd() ? &*patient : nullptr);
}

QString appointmentsTextForInvoice(const Invoice& invoice, const std::vector<PrescriptionWithDetails>& prescriptions) {
    return invoiceAppointmentsText(detailsForPrescriptionId(prescriptions, invoice.prescriptionId));
}

QString currentInvoiceNumber(const std::optional<BankTransaction>& transaction, const std::vector<Invoice>& openInvoices) {
    if (!transaction) return u"-"_qs;
    const QString stored = transaction->matchedPublicInvoiceNumber.value_or(QString()).trimmed();
    if (!stored.isEmpty()) return stored;
    // Needed before the loop: two empty optionals compare equal, so an invoice without an id would
    // otherwise count as the match.
    if (!transaction->matchedInvoiceId) return u"-"_qs;
    for (const Invoice& i : openInvoices)
        if (i.id == transaction->matchedInvoiceId) return formatInvoiceNumber(i);
    return u"-"_qs;
}

std::vector<Invoice> filterOpenInvoices(const std::vector<Invoice>& openInvoices,
                                        const std::vector<PrescriptionWithDetails>& prescriptions,
                                        const QHash<qint64, Patient>& patients, const QString& search, const std::optional<QString>& sortColumn,
                                        bool ascending) {
    const QString query = normalizeSearchValue(search);
    // The test uses the normalized query, so a search of blanks alone counts as no search.
    if (query.isEmpty() && !sortColumn) return openInvoices;
    std::vector<Invoice> out;
    for (const Invoice& i : openInvoices) {
        if (!query.isEmpty()) {
            // Each text is searched on its own, so a query cannot run from the number into the
            // name. The ISO date lets "2025-11" find a month.
            const QString texts[] = {formatInvoiceNumber(i), patientNameForInvoice(i, prescriptions, patients),
                                     appointmentsTextForInvoice(i, prescriptions), formatInvoiceTotal(i),
                                     i.createdAt.toIsoString()};
            if (std::none_of(std::begin(texts), std::end(texts),
                             [&](const QString& t) { return normalizeSearchValue(t).contains(query); }))
                continue;
        }
        out.push_back(i);
    }
    if (!sortColumn) return out;
    const QString column = *sortColumn;
    // Negative, zero or positive as a comes before, with or after b in ascending order.
    const auto compare = [&](const Invoice& a, const Invoice& b) -> int {
        // Compares as text, not by numeric value: "R2403-02345" comes before "R2502-4" because "4"
        // is less than "5" at the third character.
        if (column == u"number") return formatInvoiceNumber(a).compare(formatInvoiceNumber(b));
        if (column == u"patient") return patientNameForInvoice(a, prescriptions, patients).compare(patientNameForInvoice(b, prescriptions, patients));
        // Compares instead of subtracting, since a 64-bit difference need not fit the int result.
        if (column == u"total") return a.totalCents < b.totalCents ? -1 : a.totalCents > b.totalCents ? 1 : 0;
        // An unknown column makes all invoices equal, and the stable sort then leaves the order as
        // it was.
        return 0;
    };
    std::stable_sort(out.begin(), out.end(), [&](const Invoice& a, const Invoice& b) {
        const int c = compare(a, b);
        // Descending turns the comparison round instead of reversing the list, so ties keep their
        // incoming order both ways. Both forms are strict, as stable_sort requires.
        return ascending ? c < 0 : c > 0;
    });
    return out;
}

bool bankTransactionNeedsAttention(const BankTransaction& transaction) {
    // Tested before the status, so a chargeback needs attention even when it is "matched".
    if (BankTransactionDisplay(transaction).isChargeback()) return true;
    const QString status = transaction.matchingStatus;
    // Lists the settled statuses, so an empty or unknown one counts as needing attention.
    return status != u"matched" && status != u"other_output" && status != u"amount_mismatch";
}

QVariantList bankTransactionHints(const BankTransaction& transaction, const Invoice* assignedInvoice,
                                  const std::vector<PrescriptionWithDetails>& prescriptions,
                                  const QHash<qint64, Patient>& patients) {
    const BankTransactionDisplay display(transaction);
    QVariantList rows;
    // Built without hintRow because this row takes its colour from the status and has the info
    // icon; it never warns.
    QVariantMap status{{u"kind"_qs, u"status"_qs},
                       {u"text"_qs, display.statusExplanation()},
                       {u"color"_qs, colorText(display.statusColor())},
                       {u"icon"_qs, int(icons::Info)},
                       {u"warns"_qs, false}};
    rows << status;
    if (!assignedInvoice) return rows;

    // Received minus invoiced, in whole cents, so zero means exact equality: 9950 - 10000 = -50
    // adds "Differenz: -0,50 €" and makes the row warn.
    const qint64 difference = transaction.amountCents() - assignedInvoice->totalCents;
    QString amount = u"Betrag: "_qs + display.formattedAmount() + u" · Rechnungsbetrag: "_qs + formatInvoiceTotal(*assignedInvoice);
    if (difference != 0) amount += u" · Differenz: "_qs + formatSignedCents(difference);
    rows << hintRow("amount", amount, difference != 0);

    const QString recipient = patientNameForInvoice(*assignedInvoice, prescriptions, patients);
    // The comparison gets the stored counterparty name, while the text below shows the formatted
    // one.
    const bool nameMatches = counterpartyMatchesRecipient(transaction.counterpartyName, recipient);
    QString name = u"Versender: "_qs + display.formattedCounterpartyName() + u" · Rechnungsempfänger: "_qs + recipient;
    if (!nameMatches) name += u" — weicht ab, bitte Zuordnung prüfen"_qs;
    rows << hintRow("name", name, !nameMatches);
    return rows;
}

}  // namespace halvex
