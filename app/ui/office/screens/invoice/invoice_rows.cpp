// What the rows of the invoice lists show: computed for every listed invoice once per change of a feed,
// with one "now", and looked up by id by the pills, next steps, texts, search and sorts.
#include "core/clock.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "utils/date_time_formatting.h"

namespace halvex {

namespace {

// Prepares and caches the displayed values of invoices. A change calls invalidateInvoiceRows,
// which merely marks the cache as stale; the next listedRow call rebuilds it for all invoices.
// Readers go through withRow, which takes the cached row or computes a fresh one when the invoice
// has no matching entry. Search texts are added to a row later, when a search first needs them.
QString rowDateText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }

}  // namespace

QString InvoiceViewModel::prescriptionName(const Prescription& p) {
    QStringList parts;
    // Blank parts are dropped before joining, so a missing first name leaves no leading space: ""
    // and " Huber " give "Huber".
    for (const auto& name : {p.firstName, p.lastName}) {
        const QString trimmed = name.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) parts << trimmed;
    }
    return parts.join(u' ');
}

void InvoiceViewModel::invalidateInvoiceRows() {
    // The old rows stay in memory until the next read. Raising the generation also makes shownRows
    // discard results that were filtered from them.
    m_invoiceRowsValid = false;
    ++m_rowGeneration;
    m_redOpenInvoiceCount.reset();
}

// Invoices without an id cannot be keyed and are left out. If an id occurs twice, the first
// invoice keeps the entry; listedRow then finds no match for a differing second one.
void InvoiceViewModel::rebuildInvoiceRows(const Timestamp& now) const {
    m_invoiceRows.clear();
    m_invoiceRows.reserve(qsizetype(m_allInvoices.size()));
    for (const Invoice& i : m_allInvoices)
        if (i.id && !m_invoiceRows.contains(*i.id)) m_invoiceRows.insert(*i.id, computeInvoiceRow(i, now));
    m_invoiceRowsValid = true;
}

InvoiceViewModel::InvoiceRow InvoiceViewModel::computeInvoiceRow(const Invoice& invoice, const Timestamp& now) const {
    InvoiceRow row;
    row.invoice = invoice;
    row.dueDate = invoiceDueDate(invoice);
    // Both sent dates have to be set before the next step and the pill, which read them from the
    // row.
    row.paymentReminderSentAt = paymentReminderSentDate(invoice);
    row.dunningSentAt = dunningSentDate(invoice);
    row.nextStep = nextStepOf(invoice, row.paymentReminderSentAt, row.dunningSentAt);
    row.pill = invoiceStatusPillFor(assignedCentsForInvoice(invoice.id), invoiceDunningAfterDays(), row.dunningSentAt,
                                    invoice, row.paymentReminderSentAt.has_value(), isDunningBlocked(invoice, now), now);
    row.number = formatInvoiceNumber(invoice);
    // May be null; the patient name below is then built without a prescription.
    const PrescriptionWithDetails* details = detailsForPrescriptionId(invoice.prescriptionId);
    row.patientName = invoiceListPatientName(invoice, details ? &details->prescription : nullptr, patientForInvoice(invoice));
    row.appointmentsText = invoiceAppointmentsText(details);
    row.latestDate = invoiceLatestAppointmentDate(details);
    return row;
}

// Returns null for an invoice without an id, an unlisted one, or one that differs from the cached
// copy, so that an edited invoice does not get outdated texts. The pointer lasts until the next
// rebuild, which clears the map.
const InvoiceViewModel::InvoiceRow* InvoiceViewModel::listedRow(const Invoice& invoice) const {
    if (!invoice.id) return nullptr;
    if (!m_invoiceRowsValid) rebuildInvoiceRows(Clock::now());
    const auto it = m_invoiceRows.constFind(*invoice.id);
    return it != m_invoiceRows.constEnd() && it->invoice == invoice ? &*it : nullptr;
}

// The result is returned by value, so nothing refers to the temporary row of the second branch
// once the call ends. Both calls of f have to yield the same type.
template <typename F>
auto InvoiceViewModel::withRow(const Invoice& invoice, F f) const {
    if (const InvoiceRow* row = listedRow(invoice)) return f(*row);
    return f(computeInvoiceRow(invoice, Clock::now()));
}

const QStringList& InvoiceViewModel::searchTextsOf(const InvoiceRow& row) const {
    // Built once per row and kept with it, so further keystrokes reuse the texts. The returned
    // reference lives as long as the row.
    if (!row.searchTexts) {
        QStringList texts = {row.number, row.patientName, row.appointmentsText};
        if (row.latestDate) texts << rowDateText(*row.latestDate);
        texts << rowDateText(row.invoice.createdAt) << formatInvoiceTotal(row.invoice);
        for (QString& t : texts) t = t.toLower();
        row.searchTexts = std::move(texts);
    }
    return *row.searchTexts;
}

std::optional<InvoiceEscalationStep> InvoiceViewModel::nextEscalationInfo(const Invoice& invoice) const {
    return withRow(invoice, [](const InvoiceRow& r) { return r.nextStep; });
}

std::optional<InvoiceStatusPill> InvoiceViewModel::invoiceStatusPill(const Invoice& invoice) const {
    return withRow(invoice, [](const InvoiceRow& r) { return r.pill; });
}

QString InvoiceViewModel::patientNameForInvoice(const Invoice& invoice) const {
    return withRow(invoice, [](const InvoiceRow& r) { return r.patientName; });
}

QString InvoiceViewModel::appointmentsTextForInvoice(const Invoice& invoice) const {
    return withRow(invoice, [](const InvoiceRow& r) { return r.appointmentsText; });
}

std::optional<Timestamp> InvoiceViewModel::latestDateForInvoice(const Invoice& invoice) const {
    return withRow(invoice, [](const InvoiceRow& r) { return r.latestDate; });
}

QString InvoiceViewModel::invoiceStatusKeyFor(const Invoice& invoice) const {
    // An empty result means that the invoice has no pill, matching what the status filter and the
    // status sort use.
    return withRow(invoice, [](const InvoiceRow& r) { return r.pill ? r.pill->label : QString(); });
}

}  // namespace halvex
