// The invoice's history: creation, mails, receipts and refunds, a wrong amount, reminder, dunning,
// overdue, suspended dunning, payment and cancellation, by date.
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_figures.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace halvex {

namespace {

// A blank recipient leaves the label as it is, so a mail stored without an address never shows
// empty brackets.
QString withRecipient(const QString& label, const SentMailFact& mail) {
    const QString to = mail.recipient.trimmed();
    return to.isEmpty() ? label : label + u" ("_qs + to + u")"_qs;
}

// Scans every receipt instead of trusting the list's order. An empty list gives none, which
// callers must check before dereferencing.
std::optional<Timestamp> latestBooking(const SharedValueList<BankTransaction>& receipts) {
    std::optional<Timestamp> latest;
    for (const BankTransaction& t : receipts)
        if (!latest || t.bookingDate.micros() > latest->micros()) latest = t.bookingDate;
    return latest;
}

// The time under "manual_payment_marked_at" of the notes' JSON object, in local time.
std::optional<Timestamp> manualPaymentMarkedAt(const std::optional<QString>& notes) {
    if (!notes || notes->trimmed().isEmpty()) return std::nullopt;
    // The last argument turns parse exceptions off: malformed notes give a discarded value, which
    // is no object and so ends at the next check.
    const nlohmann::json parsed = nlohmann::json::parse(notes->toStdString(), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto it = parsed.find("manual_payment_marked_at");
    // The type is checked first because get<std::string>() throws on a value of another JSON type.
    if (it == parsed.end() || !it->is_string()) return std::nullopt;
    const auto at = Timestamp::parseIso(QString::fromStdString(it->get<std::string>()));
    if (!at) return std::nullopt;
    return at->toLocal();
}

}  // namespace

// Falls back step by step: the newest linked booking, then the manual mark in the notes, then the
// invoice's creation. The result is empty only without an invoice, so a caller that has checked
// for one may dereference it.
std::optional<Timestamp> InvoiceDetailFigures::paidEventDate() const {
    if (!m_state.invoice) return std::nullopt;
    if (auto latest = latestBooking(m_state.linkedBankTransactions)) return latest;
    if (auto marked = manualPaymentMarkedAt(m_state.invoice->notes)) return marked;
    return m_state.invoice->createdAt;
}

// Appends the events in a fixed order and sorts them at the end. The order of the push_back calls
// matters, because it decides how events of the same time are listed.
std::vector<InvoiceTimelineEvent> InvoiceDetailFigures::timelineEvents() const {
    std::vector<InvoiceTimelineEvent> events;
    if (!m_state.invoice) return events;
    const Invoice& invoice = *m_state.invoice;

    events.push_back({kInvoiceGreen, invoice.createdAt, u"Rechnung erstellt"_qs});
    if (m_mails.invoice)
        events.push_back({kInvoiceGreen, m_mails.invoice->at, withRecipient(u"Rechnung verschickt"_qs, *m_mails.invoice)});
    for (const BankTransaction& t : m_state.linkedBankTransactions) {
        // A negative amount is money paid back, shown without its sign: -20 reads as a refund of
        // 20. Zero counts as incoming.
        const QString label = t.amount >= 0 ? u"Kontoeingang ("_qs + formatEuro(t.amount) + u")"_qs
                                            : u"Rücküberweisung bestätigt ("_qs + formatEuro(-t.amount) + u")"_qs;
        events.push_back({kInvoiceGreen, t.bookingDate, label});
    }
    const qint64 linked = linkedCents();
    // With an invoice of 10000 cents, 8000 linked is too low, 12000 too high and 10000 neither. A
    // sum of zero or less is not too low either, so an unpaid invoice gets no such event.
    const bool tooLow = linked > 0 && linked < invoiceCents();
    const bool tooHigh = linked > invoiceCents();
    // The check for an empty list guarantees that latestBooking has a value to dereference.
    if ((tooLow || tooHigh) && !m_state.linkedBankTransactions.empty()) {
        const Timestamp at = *latestBooking(m_state.linkedBankTransactions);
        events.push_back(tooHigh ? InvoiceTimelineEvent{kInvoiceRed, at, u"Kontoeingang zu hoher Betrag"_qs}
                                 : InvoiceTimelineEvent{kInvoiceTeal, at, u"Kontoeingang zu niedriger Betrag"_qs});
    }
    if (m_mails.wrongAmountNotice)
        events.push_back({kInvoiceTeal, m_mails.wrongAmountNotice->at,
                          withRecipient(tooHigh ? u"Über Überzahlung informiert"_qs : u"Über zu niedrigen Betrag informiert"_qs,
                                        *m_mails.wrongAmountNotice)});
    if (m_mails.reminder)
        events.push_back({kInvoiceTeal, m_mails.reminder->at, withRecipient(u"Erinnerung gesendet"_qs, *m_mails.reminder)});
    if (m_mails.dunning) {
        events.push_back({kInvoiceTeal, m_mails.dunning->at, withRecipient(u"Mahnung gesendet"_qs, *m_mails.dunning)});
        // Nested here because the overdue date is counted from the dunning mail.
        if (isOverdue())
            events.push_back(
                {kInvoiceRed, calendarDaysLater(m_mails.dunning->at, invoiceDunningAfterDays()), u"Überfällig"_qs});
    }
    // Reads the reminder's time without a check, so it relies on isDunningBlocked() being true
    // only when a reminder mail is known.
    if (isDunningBlocked())
        events.push_back({kInvoiceTeal, calendarDaysLater(m_mails.reminder->at, dunningAfterReminderDays()),
                          m_bank.loaded && m_bank.hasError ? u"Mahnung ausgesetzt (Konto-Import fehlgeschlagen)"_qs
                                                           : u"Mahnung ausgesetzt (Kontodaten veraltet)"_qs});
    if (status() == u"paid") events.push_back({kInvoiceGreen, *paidEventDate(), u"Bezahlt"_qs});
    // The cancellation, once its partner is known: at the storno invoice's creation.
    if (const auto& partner = m_state.cancellationPartner) {
        // The two sides use different dates. A cancelled invoice takes the partner's creation; a
        // storno invoice takes its own, the same time as its creation event, and follows that
        // event because it is pushed later.
        if (status() == u"cancelled")
            events.push_back({kInvoiceTeal, partner->createdAt,
                              u"Storniert durch Stornorechnung "_qs + formatInvoiceNumber(*partner)});
        else if (isCancellationInvoice())
            events.push_back({kInvoiceTeal, invoice.createdAt, u"Storniert: Rechnung "_qs + formatInvoiceNumber(*partner)});
    }

    // Must stay stable, since equal times are common: the paid event takes the newest booking's
    // time, so for one exact receipt the receipt is listed first and the payment after it.
    std::stable_sort(events.begin(), events.end(),
                     [](const InvoiceTimelineEvent& a, const InvoiceTimelineEvent& b) { return a.date.micros() < b.date.micros(); });
    return events;
}

}  // namespace halvex
