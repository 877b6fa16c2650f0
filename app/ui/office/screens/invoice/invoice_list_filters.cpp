// The search, the chip filters and the column sorts of the billable, waiting and closed lists.
#include "core/clock.h"
#include "data/utils/prescription_billing.h"
#include "ui/office/screens/invoice/invoice_sorting.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "utils/date_time_formatting.h"

#include <QColor>

#include <algorithm>

namespace halvex {

using namespace invoice_sorting;

namespace {

// Narrows and orders the invoice screen's lists. Search text and selected chips are read from the
// view model, and an entry has to pass both. Invoices are matched and sorted by their prepared
// rows, with a row computed on the spot where listedRow has none, while prescriptions are matched
// on their own data. Toggles and sorts copy the state, change the copy and hand it to setState.
// The chips built here carry the same keys and labels that the filters compare, so the two sides
// have to stay in step.
QString listDateText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }

// Cancelled appointments are left out: six appointments with two cancelled count as four.
qint64 plannedCount(const PrescriptionWithDetails& p) {
    return std::count_if(p.appointments.begin(), p.appointments.end(), [](const Appointment& a) { return !a.wasCanceled(); });
}

}  // namespace

QString InvoiceViewModel::searchQuery() const { return m_search.text().trimmed().toLower(); }

std::vector<PrescriptionWithDetails> InvoiceViewModel::filterPrescriptions(
    const std::vector<PrescriptionWithDetails>& list) const {
    // Taken once for the whole pass, so each entry is tested against the same text.
    const QString query = searchQuery();
    std::vector<PrescriptionWithDetails> out;
    for (const PrescriptionWithDetails& p : list)
        if (prescriptionMatches(p, query)) out.push_back(p);
    return out;
}

// The query has to be lower case already, as searchQuery delivers it, because only the entry's
// texts are lowered here. The reason chips are tested first and apply even when the search is
// empty.
bool InvoiceViewModel::prescriptionMatches(const PrescriptionWithDetails& p, const QString& query) const {
    const auto& reasons = state().selectedBillableReasons;
    // An empty selection means no restriction, not that nothing matches.
    if (!reasons.empty() && !reasons.count(billableReasonName(billableReasonFor(p)))) return false;
    if (query.isEmpty()) return true;
    const auto matches = [&query](const QString& text) { return text.toLower().contains(query); };
    QString name = prescriptionName(p.prescription);
    // A prescription without a name of its own is searched by its patient's name, if a patient is
    // found.
    if (name.isEmpty()) {
        const Patient* patient = patientForPrescription(p);
        name = patient ? patient->formattedName() : QString();
    }
    const qint64 prescribed = p.prescription.numberOfAppointments.value_or(0);
    // With four planned appointments out of six prescribed the text is "4 von 6", so a search for
    // "4 von" finds it. Without a prescribed number the text stays empty and cannot match, since
    // the query is not empty at this point.
    const QString count =
        prescribed > 0 ? QString::number(plannedCount(p)) + u" von "_qs + QString::number(prescribed) : QString();
    return matches(name) || matches(count) || (p.prescription.date && matches(listDateText(*p.prescription.date))) ||
           matches(listDateText(latestBillingRelevantDate(p)));
}

std::vector<Invoice> InvoiceViewModel::filterInvoices(const std::vector<Invoice>& list, bool applyStatusFilter) const {
    const auto& statuses = state().selectedInvoiceStatuses;
    // Callers can switch the status chips off for a list they do not belong to; the search still
    // applies.
    const bool byStatus = applyStatusFilter && !statuses.empty();
    const QString query = searchQuery();
    if (!byStatus && query.isEmpty()) return list;
    // One time for all rows computed in this pass, so that time-dependent pills agree with each
    // other.
    const Timestamp now = Clock::now();
    std::vector<Invoice> out;
    for (const Invoice& i : list) {
        const InvoiceRow* row = listedRow(i);
        // Declared outside the if because row may point at it until the match below is done.
        InvoiceRow computed;
        if (!row) {
            computed = computeInvoiceRow(i, now);
            row = &computed;
        }
        if (invoiceRowMatches(*row, byStatus ? &statuses : nullptr, query)) out.push_back(i);
    }
    return out;
}

bool InvoiceViewModel::invoiceRowMatches(const InvoiceRow& row, const std::set<QString>* statuses,
                                         const QString& query) const {
    // A null set means no status filter. A row without a pill is looked up under the empty label,
    // so it drops out as soon as named statuses are selected.
    if (statuses && !statuses->count(row.pill ? row.pill->label : QString())) return false;
    if (query.isEmpty()) return true;
    // These texts are already lower case, as is the query, so a plain contains is enough.
    const QStringList& texts = searchTextsOf(row);
    return std::any_of(texts.begin(), texts.end(), [&query](const QString& t) { return t.contains(query); });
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
    // Read back from the state after setState, so the caller gets the value that is in force.
    return state().showPaidSectionFilter;
}

// Sets the given value rather than flipping it, so repeating a call with the same argument changes
// nothing. shownRows compares this flag and rebuilds its rows when it differs.
bool InvoiceViewModel::toggleShowExportedInvoices(bool show) {
    InvoiceState next = state();
    next.showExportedInvoices = show;
    setState(std::move(next));
    return state().showExportedInvoices;
}

// Selecting twice or deselecting an absent reason is harmless, because the selection is a set.
// Removing the last reason brings back the unfiltered list.
void InvoiceViewModel::toggleBillableReasonFilter(const QString& reason, bool selected) {
    InvoiceState next = state();
    if (selected)
        next.selectedBillableReasons.insert(reason);
    else
        next.selectedBillableReasons.erase(reason);
    setState(std::move(next));
}

// The label is the pill's displayed text, which invoiceRowMatches compares character for
// character.
void InvoiceViewModel::toggleInvoiceStatusFilter(const QString& label, bool selected) {
    InvoiceState next = state();
    if (selected)
        next.selectedInvoiceStatuses.insert(label);
    else
        next.selectedInvoiceStatuses.erase(label);
    setState(std::move(next));
}

// Accepts "billable", "open" and "closed"; another name yields an empty list. The colour is
// written as #AARRGGBB text.
QVariantList InvoiceViewModel::sectionFilterChips(const QString& list) const {
    const auto chip = [](const QString& key, const QString& label, quint32 color, bool selected) {
        return QVariantMap{{u"key"_qs, key}, {u"label"_qs, label},
                           {u"color"_qs, QColor::fromRgba(color).name(QColor::HexArgb)}, {u"selected"_qs, selected}};
    };
    const InvoiceState& s = state();
    QVariantList out;
    if (list == u"billable") {
        // The first text of a pair is the key that prescriptionMatches compares with
        // billableReasonName; the second is for display. Changing a key on one side makes its chip
        // match nothing.
        static const std::pair<const char16_t*, const char16_t*> reasons[] = {
            {u"manual", u"Manuell"},           {u"manualOrphan", u"Manuell ohne Rezept"},
            {u"complete", u"Abgeschlossen"},   {u"stale", u"Rezeptleiche"},
            {u"patientRequest", u"Patientenwunsch"}, {u"staleOrphan", u"Terminleichen"}};
        for (const auto& [key, label] : reasons) {
            const QString k = QString::fromUtf16(key);
            // The prefix test covers both "stale" and "staleOrphan"; the remaining keys turn
            // green.
            const quint32 color = k.startsWith(u"stale") ? kInvoiceTeal : kInvoiceGreen;
            out << chip(k, QString::fromUtf16(label), color, s.selectedBillableReasons.count(k) > 0);
        }
    } else if (list == u"open") {
        // Here the label is also the key, since invoices are filtered by their pill's text.
        // Rewording a pill therefore means changing this list as well.
        for (const char16_t* label : {u"Offen", u"Entwurf", u"Erinnerung gesendet", u"Mahnung gesendet", u"Mahnung ausgesetzt",
                                      u"Überfällig", u"Teilzahlung", u"Überzahlt"}) {
            const QString l = QString::fromUtf16(label);
            // A label without a colour of its own falls back to green.
            out << chip(l, l, invoiceStatusColor(l).value_or(kInvoiceGreen), s.selectedInvoiceStatuses.count(l) > 0);
        }
    } else if (list == u"closed") {
        out << chip(u"exported"_qs, u"Exportierte anzeigen"_qs, kInvoiceGreen, s.showExportedInvoices);
    }
    return out;
}

// ---- Sorting

void InvoiceViewModel::sortCompletedPrescriptions(const QString& key, bool ascending) {
    // The sorted list, its column and its direction go into one state change, so observers do not
    // see a new order with the old sort marker.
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

// Takes the list by value so that it can be moved through the sort. An unknown key returns it in
// its present order.
std::vector<PrescriptionWithDetails> InvoiceViewModel::sortedPrescriptions(std::vector<PrescriptionWithDetails> list,
                                                                           const QString& key, bool ascending) const {
    using P = PrescriptionWithDetails;
    if (key == u"date")
        return sortedByKey<P, Timestamp>(std::move(list), ascending, latestBillingRelevantDate, compareValues<Timestamp>);
    if (key == u"patient")
        return sortedByKey<P, QString>(std::move(list), ascending, [](const P& p) { return prescriptionName(p.prescription); },
                                       compareTexts);
    if (key == u"appointments") return sortedByKey<P, qint64>(std::move(list), ascending, plannedCount, compareValues<qint64>);
    // Sorts by the displayed label, not by the internal reason key.
    if (key == u"reason")
        return sortedByKey<P, QString>(
            std::move(list), ascending, [this](const P& p) { return billableReasonPill(p).label; }, compareTexts);
    if (key == u"reminder")
        return sortedByKey<P, std::optional<Timestamp>>(
            std::move(list), ascending, [this](const P& p) { return reminderSentDate(p); }, compareDatesUndatedLast);
    return list;
}

// Sorts positions instead of invoices: the keys come from the rows, and the invoices are moved
// once the final order is known. An unknown key leaves the order as it was.
std::vector<Invoice> InvoiceViewModel::sortedInvoices(std::vector<Invoice> list, const QString& key, bool ascending) const {
    const Timestamp now = Clock::now();
    // The rows of the invoices, in list order; a row not in the cache is computed here.
    std::vector<InvoiceRow> computed;
    std::vector<const InvoiceRow*> rows;
    rows.reserve(list.size());
    for (const Invoice& i : list) {
        // A stale row cache is rebuilt by the first lookup with an id, before a pointer into it is
        // stored. The later lookups leave it unchanged, so the collected pointers stay valid.
        const InvoiceRow* row = listedRow(i);
        if (!row) computed.push_back(computeInvoiceRow(i, now));
        // A null pointer marks a row that had to be computed. Its address cannot be stored yet,
        // because a further push_back may move the elements of the vector.
        rows.push_back(row);
    }
    // Pointers into `computed` once it no longer grows.
    for (std::size_t i = 0, c = 0; i < rows.size(); ++i)
        if (!rows[i]) rows[i] = &computed[c++];
    if (list.empty()) return list;
    std::vector<std::size_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto by = [&](auto keyOf, auto compare) {
        // The decltype names the key's type without evaluating rows[0]. What is sorted are
        // indexes, which the lambda maps to row keys.
        std::vector<std::size_t> sorted =
            sortedByKey<std::size_t, decltype(keyOf(*rows[0]))>(order, ascending, [&](std::size_t i) { return keyOf(*rows[i]); },
                                                                compare);
        std::vector<Invoice> out;
        out.reserve(list.size());
        // Each index occurs once, so each invoice can be moved out. The sort is finished by then
        // and read its keys from the rows, not from list.
        for (std::size_t i : sorted) out.push_back(std::move(list[i]));
        return out;
    };
    using R = InvoiceRow;
    if (key == u"number") return by([](const R& r) { return r.number; }, compareTexts);
    if (key == u"patient") return by([](const R& r) { return r.patientName; }, compareTexts);
    if (key == u"latestDate") return by([](const R& r) { return r.latestDate; }, compareDatesUndatedLast);
    if (key == u"total") return by([](const R& r) { return r.invoice.totalCents; }, compareValues<qint64>);
    if (key == u"createdAt") return by([](const R& r) { return r.invoice.createdAt; }, compareValues<Timestamp>);
    // Rows without a pill sort as empty text.
    if (key == u"status") return by([](const R& r) { return r.pill ? r.pill->label : QString(); }, compareTexts);
    if (key == u"paymentReminder") return by([](const R& r) { return r.paymentReminderSentAt; }, compareDatesUndatedLast);
    if (key == u"dunningSent") return by([](const R& r) { return r.dunningSentAt; }, compareDatesUndatedLast);
    // Sorts by the date of the next step. An invoice whose escalation has ended has none and is
    // placed by its due date.
    if (key == u"dueDate")
        return by([](const R& r) { return r.nextStep ? r.nextStep->date : r.dueDate; }, compareValues<Timestamp>);
    return list;
}

}  // namespace halvex
