// The search, the chip filters and the column sorts of the billable, waiting and closed lists.
#include "core/clock.h"
#include "ui/office/screens/invoice/invoice_sorting.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "utils/date_time_formatting.h"
#include "utils/prescription_billing.h"

#include <algorithm>

namespace halvex {

using namespace invoice_sorting;

namespace {

QString listDateText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }

qint64 plannedCount(const PrescriptionWithDetails& p) {
    return std::count_if(p.appointments.begin(), p.appointments.end(), [](const Appointment& a) { return !a.wasCanceled(); });
}

}  // namespace

QString InvoiceViewModel::searchQuery() const { return m_search.text().trimmed().toLower(); }

std::vector<PrescriptionWithDetails> InvoiceViewModel::filterPrescriptions(
    const std::vector<PrescriptionWithDetails>& list) const {
    const auto& reasons = state().selectedBillableReasons;
    const QString query = searchQuery();
    const auto matches = [&query](const QString& text) { return text.toLower().contains(query); };
    std::vector<PrescriptionWithDetails> out;
    for (const PrescriptionWithDetails& p : list) {
        if (!reasons.empty() && !reasons.count(billableReasonName(billableReasonFor(p)))) continue;
        if (!query.isEmpty()) {
            QString name = prescriptionName(p.prescription);
            if (name.isEmpty()) {
                const Patient* patient = patientForPrescription(p);
                name = patient ? patient->formattedName() : QString();
            }
            const qint64 prescribed = p.prescription.numberOfAppointments.value_or(0);
            const QString count =
                prescribed > 0 ? QString::number(plannedCount(p)) + u" von "_qs + QString::number(prescribed) : QString();
            const bool found = matches(name) || matches(count) ||
                               (p.prescription.date && matches(listDateText(*p.prescription.date))) ||
                               matches(listDateText(latestBillingRelevantDate(p)));
            if (!found) continue;
        }
        out.push_back(p);
    }
    return out;
}

std::vector<Invoice> InvoiceViewModel::filterInvoices(const std::vector<Invoice>& list, bool applyStatusFilter) const {
    const auto& statuses = state().selectedInvoiceStatuses;
    const bool byStatus = applyStatusFilter && !statuses.empty();
    const QString query = searchQuery();
    if (!byStatus && query.isEmpty()) return list;
    const Timestamp now = Clock::now();
    std::vector<Invoice> out;
    for (const Invoice& i : list) {
        const InvoiceRow* row = listedRow(i);
        InvoiceRow computed;
        if (!row) {
            computed = computeInvoiceRow(i, now);
            row = &computed;
        }
        if (byStatus && !statuses.count(row->pill ? row->pill->label : QString())) continue;
        if (!query.isEmpty()) {
            const QStringList& texts = searchTextsOf(*row);
            if (std::none_of(texts.begin(), texts.end(), [&query](const QString& t) { return t.contains(query); }))
                continue;
        }
        out.push_back(i);
    }
    return out;
}

// ---- Chips

void InvoiceViewModel::toggleAbrechenbarSectionFilter() {
    InvoiceState next = state();
    next.showAbrechenbarSectionFilter = !next.showAbrechenbarSectionFilter;
    setState(std::move(next));
}

void InvoiceViewModel::toggleWaitingPaymentSectionFilter() {
    InvoiceState next = state();
    next.showWaitingPaymentSectionFilter = !next.showWaitingPaymentSectionFilter;
    setState(std::move(next));
}

bool InvoiceViewModel::togglePaidSectionFilter() {
    InvoiceState next = state();
    next.showPaidSectionFilter = !next.showPaidSectionFilter;
    setState(std::move(next));
    return state().showPaidSectionFilter;
}

bool InvoiceViewModel::toggleShowExportedInvoices(bool show) {
    InvoiceState next = state();
    next.showExportedInvoices = show;
    setState(std::move(next));
    return state().showExportedInvoices;
}

void InvoiceViewModel::toggleBillableReasonFilter(const QString& reason, bool selected) {
    InvoiceState next = state();
    if (selected)
        next.selectedBillableReasons.insert(reason);
    else
        next.selectedBillableReasons.erase(reason);
    setState(std::move(next));
}

void InvoiceViewModel::toggleInvoiceStatusFilter(const QString& label, bool selected) {
    InvoiceState next = state();
    if (selected)
        next.selectedInvoiceStatuses.insert(label);
    else
        next.selectedInvoiceStatuses.erase(label);
    setState(std::move(next));
}

// ---- Sorting

void InvoiceViewModel::sortCompletedPrescriptions(const QString& key, bool ascending) {
    InvoiceState next = state();
    next.completedPrescriptions =
        SharedValueList<PrescriptionWithDetails>(sortedPrescriptions(next.completedPrescriptions.items(), key, ascending));
    next.completedSortCol = key;
    next.completedSortAsc = ascending;
    setState(std::move(next));
}

void InvoiceViewModel::sortOpenInvoices(const QString& key, bool ascending) {
    InvoiceState next = state();
    next.openInvoices = SharedValueList<Invoice>(sortedInvoices(next.openInvoices.items(), key, ascending));
    next.openSortCol = key;
    next.openSortAsc = ascending;
    setState(std::move(next));
}

void InvoiceViewModel::sortPaidInvoices(const QString& key, bool ascending) {
    InvoiceState next = state();
    next.paidInvoices = SharedValueList<Invoice>(sortedInvoices(next.paidInvoices.items(), key, ascending));
    next.paidSortCol = key;
    next.paidSortAsc = ascending;
    setState(std::move(next));
}

std::vector<PrescriptionWithDetails> InvoiceViewModel::sortedPrescriptions(std::vector<PrescriptionWithDetails> list,
                                                                           const QString& key, bool ascending) const {
    using P = PrescriptionWithDetails;
    if (key == u"date")
        return sortedByKey<P, Timestamp>(std::move(list), ascending, latestBillingRelevantDate, compareValues<Timestamp>);
    if (key == u"patient")
        return sortedByKey<P, QString>(std::move(list), ascending, [](const P& p) { return prescriptionName(p.prescription); },
                                       compareTexts);
    if (key == u"appointments") return sortedByKey<P, qint64>(std::move(list), ascending, plannedCount, compareValues<qint64>);
    if (key == u"reason")
        return sortedByKey<P, QString>(
            std::move(list), ascending, [this](const P& p) { return billableReasonPill(p).label; }, compareTexts);
    if (key == u"reminder")
        return sortedByKey<P, std::optional<Timestamp>>(
            std::move(list), ascending, [this](const P& p) { return reminderSentDate(p); }, compareDatesUndatedLast);
    return list;
}

std::vector<Invoice> InvoiceViewModel::sortedInvoices(std::vector<Invoice> list, const QString& key, bool ascending) const {
    const Timestamp now = Clock::now();
    // The rows of the invoices, in list order; a row not in the cache is computed here.
    std::vector<InvoiceRow> computed;
    std::vector<const InvoiceRow*> rows;
    rows.reserve(list.size());
    for (const Invoice& i : list) {
        const InvoiceRow* row = listedRow(i);
        if (!row) computed.push_back(computeInvoiceRow(i, now));
        rows.push_back(row);
    }
    // Pointers into `computed` once it no longer grows.
    for (std::size_t i = 0, c = 0; i < rows.size(); ++i)
        if (!rows[i]) rows[i] = &computed[c++];
    if (list.empty()) return list;
    std::vector<std::size_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto by = [&](auto keyOf, auto compare) {
        std::vector<std::size_t> sorted =
            sortedByKey<std::size_t, decltype(keyOf(*rows[0]))>(order, ascending, [&](std::size_t i) { return keyOf(*rows[i]); },
                                                                compare);
        std::vector<Invoice> out;
        out.reserve(list.size());
        for (std::size_t i : sorted) out.push_back(std::move(list[i]));
        return out;
    };
    using R = InvoiceRow;
    if (key == u"number") return by([](const R& r) { return r.number; }, compareTexts);
    if (key == u"patient") return by([](const R& r) { return r.patientName; }, compareTexts);
    if (key == u"latestDate") return by([](const R& r) { return r.latestDate; }, compareDatesUndatedLast);
    if (key == u"total") return by([](const R& r) { return r.invoice.totalCents; }, compareValues<qint64>);
    if (key == u"createdAt") return by([](const R& r) { return r.invoice.createdAt; }, compareValues<Timestamp>);
    if (key == u"status") return by([](const R& r) { return r.pill ? r.pill->label : QString(); }, compareTexts);
    if (key == u"paymentReminder") return by([](const R& r) { return r.paymentReminderSentAt; }, compareDatesUndatedLast);
    if (key == u"dunningSent") return by([](const R& r) { return r.dunningSentAt; }, compareDatesUndatedLast);
    if (key == u"dueDate")
        return by([](const R& r) { return r.nextStep ? r.nextStep->date : r.dueDate; }, compareValues<Timestamp>);
    return list;
}

}  // namespace halvex
