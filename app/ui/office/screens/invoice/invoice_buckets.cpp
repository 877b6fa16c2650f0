// The three lists of the invoice area: billable prescriptions with their reasons, invoices waiting for
// payment and closed invoices, and the lookups the lists use.
#include "core/clock.h"
#include "data/utils/prescription_billing.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "utils/date_time_formatting.h"

#include <algorithm>

namespace halvex {

namespace {

// A day counts as 24 fixed hours, so a clock change does not shift it. The integer type makes the
// division by it yield whole days.
constexpr qint64 kMicrosPerDay = 86'400'000'000;

// The months are counted on the local calendar, so the limit falls at the local time of day and
// not at the UTC one.
Timestamp monthsBefore(const Timestamp& now, int months) {
    return Timestamp::fromQDateTime(monthsAgoClamped(now.toLocal().toQDateTime(), months));
}

}  // namespace

// Rebuilds the list and the three id sets in one pass against a single instant. billableReasonFor
// reads the sets later, so list and sets must come from the same pass.
void InvoiceViewModel::updatePrescriptionBuckets() {
    const Timestamp now = Clock::now();
    const Timestamp threeMonthsAgo = monthsBefore(now, 3);
    const Timestamp twelveMonthsAgo = monthsBefore(now, 12);
    const bool statutoryBilledByRun = gkvEnabled();
    std::vector<PrescriptionWithDetails> result;
    QSet<qint64> stale, patientRequest, completed;
    for (const PrescriptionWithDetails& p : m_allPrescriptions) {
        const Prescription& r = p.prescription;
        if (r.deleted) continue;
        // A prescription without an insured type compares as empty and stays in.
        if (statutoryBilledByRun && r.insuredType.value_or(QString()) == u"law") continue;
        if (r.id && m_billedPrescriptionIds.contains(*r.id)) continue;
        if (r.billingClosedAt) continue;
        const Timestamp latest = latestBillingRelevantDate(p);
        // This check and the one for planned appointments come before the manual mark is looked
        // at, so a manually billable prescription can still drop out here. A latest date exactly
        // on the limit stays.
        if (latest < twelveMonthsAgo) continue;
        qint64 planned = 0;
        bool allDone = true;
        for (const Appointment& a : p.appointments) {
            if (a.wasCanceled()) continue;
            ++planned;
            // An appointment that ends exactly now is not done yet.
            if (!(a.end < now)) allDone = false;
        }
        if (planned == 0) continue;
        const qint64 prescribed = r.numberOfAppointments.value_or(0);
        // Six prescribed and seven booked with one cancelled gives planned 6, so the count is
        // reached. A missing count becomes 0 and never counts as reached; such a prescription can
        // be listed only by the manual mark or as stale.
        const bool countReached = prescribed >= 1 && planned >= prescribed;
        if ((countReached && allDone) || r.manuallyBillable) {
            result.push_back(p);
            if (r.id) completed.insert(*r.id);
            continue;
        }
        if (countReached) continue;  // still running
        if (!(latest < threeMonthsAgo)) continue;
        const bool confirmed = r.noMoreAppointmentsConfirmedAt.has_value();
        bool reminded = false;
        if (r.id) {
            const auto sent = m_openAppointmentsReminderSentAt.constFind(*r.id);
            // The division drops the started day: 13 days and 23 hours give 13 and do not pass, 14
            // full days do.
            reminded = sent != m_openAppointmentsReminderSentAt.constEnd() &&
                       (now.micros() - sent->micros()) / kMicrosPerDay > 13;
        }
        if (!confirmed && !reminded) continue;
        result.push_back(p);
        if (r.id) {
            stale.insert(*r.id);
            // Every id in this set is also in the stale set; the confirmation decides the reason
            // even when a reminder was sent too.
            if (confirmed) patientRequest.insert(*r.id);
        }
    }
    // The sets are replaced before the state is set, so reasons asked for the new list already
    // match it.
    m_stalePrescriptionIds = std::move(stale);
    m_patientRequestPrescriptionIds = std::move(patientRequest);
    m_completedPrescriptionIds = std::move(completed);
    InvoiceState next = state();
    // Without a chosen column the list is sorted by date, descending, and the stored direction is
    // ignored.
    next.completedPrescriptions = SharedValueList<PrescriptionWithDetails>(
        sortedPrescriptions(std::move(result), next.completedSortCol.value_or(u"date"_qs),
                            next.completedSortCol ? next.completedSortAsc : false));
    setState(std::move(next));
    scheduleGkvRefresh();
}

void InvoiceViewModel::recomputeInvoiceBuckets() {
    const Timestamp now = Clock::now();
    // The rows and the buckets are judged at the same instant, so an invoice cannot change sides
    // between them.
    rebuildInvoiceRows(now);
    std::vector<Invoice> open, closed;
    for (const Invoice& i : m_allInvoices) {
        switch (invoiceListBucket(i, now)) {
        case InvoiceListBucket::waiting: open.push_back(i); break;
        case InvoiceListBucket::closed: closed.push_back(i); break;
        case InvoiceListBucket::none: break;
        }
    }
    InvoiceState next = state();
    // Without a sort key: waiting by due date, earliest first; closed by creation, newest first.
    next.openInvoices = SharedValueList<Invoice>(
        next.openSortCol ? sortedInvoices(std::move(open), *next.openSortCol, next.openSortAsc)
                         : sortedInvoices(std::move(open), u"dueDate"_qs, true));
    next.paidInvoices = SharedValueList<Invoice>(
        next.paidSortCol ? sortedInvoices(std::move(closed), *next.paidSortCol, next.paidSortAsc)
                         : sortedInvoices(std::move(closed), u"createdAt"_qs, false));
    setState(std::move(next));
}

// The manual mark wins over the sets, which hold the result of the last updatePrescriptionBuckets.
BillableReason InvoiceViewModel::billableReasonFor(const PrescriptionWithDetails& p) const {
    const Prescription& r = p.prescription;
    const bool orphan = r.isOrphan();
    if (r.manuallyBillable) return orphan ? BillableReason::manualOrphan : BillableReason::manual;
    // Complete is the fallback: it is also returned for a prescription that pass did not list.
    if (!r.id || !m_stalePrescriptionIds.contains(*r.id)) return BillableReason::complete;
    // An orphan skips this reason even when confirmed and is reported as staleOrphan.
    if (!orphan && m_patientRequestPrescriptionIds.contains(*r.id)) return BillableReason::patientRequest;
    return orphan ? BillableReason::staleOrphan : BillableReason::stale;
}

BillableReasonPill InvoiceViewModel::billableReasonPill(const PrescriptionWithDetails& p) const {
    return billableReasonPillOf(billableReasonFor(p));
}

// The pointer leads into m_allPrescriptions and must not be kept across a change of that list. The
// index holds positions, so it has to be rebuilt whenever the list is.
const PrescriptionWithDetails* InvoiceViewModel::detailsForPrescriptionId(std::optional<qint64> id) const {
    if (!id) return nullptr;
    const auto it = m_prescriptionIndexById.constFind(*id);
    return it == m_prescriptionIndexById.constEnd() ? nullptr : &m_allPrescriptions[std::size_t(*it)];
}

// Null means no patient id or no loaded patient; the pointer holds only until m_patientsById
// changes.
const Patient* InvoiceViewModel::patientForPrescription(const PrescriptionWithDetails& p) const {
    if (!p.prescription.patientId) return nullptr;
    const auto it = m_patientsById.constFind(*p.prescription.patientId);
    return it == m_patientsById.constEnd() ? nullptr : &*it;
}

const Patient* InvoiceViewModel::patientForInvoice(const Invoice& invoice) const {
    const auto it = m_patientsById.constFind(invoice.patientId);
    return it == m_patientsById.constEnd() ? nullptr : &*it;
}

// Returns the date as soon as a reminder is recorded, without the 14 days the stale list waits
// for.
std::optional<Timestamp> InvoiceViewModel::reminderSentDate(const PrescriptionWithDetails& p) const {
    if (!p.prescription.id) return std::nullopt;
    const auto it = m_openAppointmentsReminderSentAt.constFind(*p.prescription.id);
    if (it == m_openAppointmentsReminderSentAt.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace halvex
