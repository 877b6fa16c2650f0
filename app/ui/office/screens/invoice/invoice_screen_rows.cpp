// The rows of the screen's list tabs: which entries the billable, waiting and closed lists show (the
// filters run over the prepared row values, once per change of what they depend on), the texts of one
// row for its table, and the rows' actions.
#include "core/clock.h"
#include "core/owner_guard.h"
#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "ui/office/screens/invoice/views/manual_payment_reason_dialog.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "utils/date_time_formatting.h"

#include <QColor>

#include <algorithm>

namespace halvex {

namespace {

// Decides which entries a list tab shows and turns them into maps for the table. shownRows does
// the filtering and caches its result per list, together with the one before it; counts, versions
// and single rows are all read from that result. A table position is translated through the stored
// indexes into the underlying list. Row actions look an id up in the current state first, so an id
// that has since left the list does nothing.
QString dateText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }
QString dateTextOrDash(const std::optional<Timestamp>& t) { return t ? dateText(*t) : u"-"_qs; }
// Alpha comes first in the text, as #AARRGGBB.
QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

// Narrow screens show "…" and the last three characters of a longer number.
QString shortNumber(const QString& number) { return number.size() > 3 ? u"…"_qs + number.right(3) : number; }

qint64 plannedCount(const PrescriptionWithDetails& p) {
    return std::count_if(p.appointments.begin(), p.appointments.end(), [](const Appointment& a) { return !a.wasCanceled(); });
}

InvoiceStatusPill pill(const char16_t* label, quint32 color) { return {QString::fromUtf16(label), color}; }

// The enumerator's value is the slot in the arrays of current and previous rows, so a new list
// needs a slot in both.
std::size_t listIndex(InvoiceScreenList list) { return std::size_t(list); }

}  // namespace

// The order of the checks is the priority: an invoice that is cancelled and exported shows
// "Storniert", and one that is exported but still "issued" shows "Überfällig".
InvoiceStatusPill InvoiceViewModel::closedInvoiceStatusPill(const Invoice& invoice) {
    if (isInvoiceCancelled(invoice)) return pill(u"Storniert", kInvoiceTeal);
    if (invoice.type.trimmed().toLower() == u"storno") return pill(u"Stornorechnung", kInvoiceTeal);
    // Moved here by its age, still unpaid: an open claim, not a settled one.
    if (invoice.status.trimmed().toLower() == u"issued") return pill(u"Überfällig", kInvoiceRed);
    if (!invoice.datevExportedAt) return pill(u"Abgeschlossen", kInvoiceGreen);
    return pill(u"Exportiert", kInvoiceGreen);
}

// Falls back step by step from the latest appointment to the prescription's date and then to its
// creation time, so there is a date in each case.
Timestamp InvoiceViewModel::billableListDate(const PrescriptionWithDetails& p) {
    if (const auto latest = invoiceLatestAppointmentDate(&p)) return *latest;
    return p.prescription.date.value_or(p.prescription.createdAt);
}

// ---- Shown rows

const InvoiceViewModel::ShownRows& InvoiceViewModel::shownRows(InvoiceScreenList list) const {
    // The reference returned from here points into this slot, and a later call for the same list
    // may replace its contents.
    std::optional<ShownRows>& cached = m_shownRows[listIndex(list)];
    const InvoiceState& s = state();
    const QString query = searchQuery();
    // The closed list has no chip selection in this comparison; its switch for exported invoices
    // is compared separately.
    const std::set<QString> chips = list == InvoiceScreenList::billable ? s.selectedBillableReasons
                                    : list == InvoiceScreenList::open   ? s.selectedInvoiceStatuses
                                                                        : std::set<QString>{};
    // Compares the stored list with the one in the state. An empty slot counts as different.
    const auto overSameEntries = [&](const std::optional<ShownRows>& r) {
        return list == InvoiceScreenList::billable ? r && r->prescriptions.isSameList(s.completedPrescriptions)
               : list == InvoiceScreenList::open   ? r && r->invoices.isSameList(s.openInvoices)
                                                   : r && r->invoices.isSameList(s.paidInvoices);
    };
    // A cached result is reused only if the entries, the row generation, the search, the chips and
    // the export switch are all unchanged.
    const auto fits = [&](const std::optional<ShownRows>& r) {
        return overSameEntries(r) && r->generation == m_rowGeneration && r->query == query && r->chips == chips &&
               r->showExported == s.showExportedInvoices;
    };
    if (fits(cached)) return *cached;
    // The search taken back to the one before (a character deleted): its rows again.
    std::optional<ShownRows>& previous = m_previousShownRows[listIndex(list)];
    if (fits(previous)) {
        // Swapping keeps both results. Going from "an" to "ann" and back returns the rows for
        // "an", and those for "ann" are ready if the letter is typed again.
        std::swap(cached, previous);
        return *cached;
    }
    // Has to be evaluated before cached is moved into previous further down.
    const bool sameSource = overSameEntries(cached);

    ShownRows rows{.generation = m_rowGeneration, .query = query, .chips = chips, .showExported = s.showExportedInvoices};
    // A longer search over the same entries: only those the shorter one found can match.
    const bool narrowing = sameSource && cached->generation == m_rowGeneration && cached->chips == chips &&
                           !cached->query.isEmpty() && query.startsWith(cached->query);
    std::vector<std::size_t> all;
    // Starts from matched rather than indexes, because matched also holds the exported invoices
    // that are merely hidden. The shorter search may have run with the switch set differently.
    // After "mei" found entries 2, 5 and 9, a search for "meie" tests just those three.
    const std::vector<std::size_t>* candidates = narrowing ? &cached->matched : nullptr;
    const std::size_t total = list == InvoiceScreenList::billable ? s.completedPrescriptions.size()
                              : list == InvoiceScreenList::open   ? s.openInvoices.size()
                                                                  : s.paidInvoices.size();
    if (!candidates) {
        // Without a usable shorter search, all positions of the list are candidates.
        all.resize(total);
        for (std::size_t i = 0; i < total; ++i) all[i] = i;
        candidates = &all;
    }
    if (list == InvoiceScreenList::billable) {
        rows.prescriptions = s.completedPrescriptions;
        for (std::size_t i : *candidates)
            if (prescriptionMatches(rows.prescriptions[i], query)) rows.matched.push_back(i);
        // Nothing is hidden in the billable list, so what matches is what is shown.
        rows.indexes = rows.matched;
    } else {
        rows.invoices = list == InvoiceScreenList::open ? s.openInvoices : s.paidInvoices;
        // Null tells invoiceRowMatches to skip the status check, for the closed list and for an
        // open list without selected chips.
        const std::set<QString>* statuses = list == InvoiceScreenList::open && !chips.empty() ? &chips : nullptr;
        const Timestamp now = Clock::now();
        for (std::size_t i : *candidates) {
            const Invoice& invoice = rows.invoices[i];
            const InvoiceRow* row = listedRow(invoice);
            // Stays an empty placeholder when the cache has the row, which saves the computation.
            const InvoiceRow computed = row ? InvoiceRow{} : computeInvoiceRow(invoice, now);
            if (!invoiceRowMatches(row ? *row : computed, statuses, query)) continue;
            // Recorded before the export check, so that a later, longer search still finds hidden
            // invoices and can count them.
            rows.matched.push_back(i);
            if (list == InvoiceScreenList::closed && invoice.datevExportedAt && !s.showExportedInvoices) {
                // Counts exported invoices that match the present search, not all exported ones in
                // the list.
                ++rows.hiddenExported;
                continue;
            }
            rows.indexes.push_back(i);
        }
    }
    // Compares positions in the same source list, so equal indexes mean the same entries in the
    // same order.
    const bool sameEntries = sameSource && cached->indexes == rows.indexes;
    // The version stands for which entries are shown: another letter that removes no row keeps it.
    // Since an earlier result can be brought back with its old number, a reader should test for a
    // different version, not for a higher one.
    rows.version = sameEntries ? cached->version : ++m_lastShownRowsVersion;
    // The old result has to move to previous before the slot is overwritten. candidates may point
    // into it and is no longer used from here on.
    previous = std::move(cached);
    cached = std::move(rows);
    return *cached;
}

std::size_t InvoiceViewModel::shownCount(InvoiceScreenList list) const { return shownRows(list).indexes.size(); }

quint64 InvoiceViewModel::shownRowsVersion(InvoiceScreenList list) const { return shownRows(list).version; }

int InvoiceViewModel::hiddenExportedCount() const { return shownRows(InvoiceScreenList::closed).hiddenExported; }

// The index is a position in the filtered list. With indexes 0, 3 and 5, index 1 returns entry 3
// of the underlying list. A position outside the list gives an empty map.
QVariantMap InvoiceViewModel::shownRow(InvoiceScreenList list, int index) const {
    const ShownRows& rows = shownRows(list);
    // The negative check comes first, because a cast to size_t would turn -1 into a huge number.
    if (index < 0 || std::size_t(index) >= rows.indexes.size()) return {};
    const std::size_t at = rows.indexes[std::size_t(index)];
    if (list == InvoiceScreenList::billable) return billableRowMap(rows.prescriptions[at]);
    const Invoice& invoice = rows.invoices[at];
    if (const InvoiceRow* row = listedRow(invoice)) return invoiceRowMap(*row, list);
    // The cache has no matching row, for example for an invoice without an id, so it is computed
    // for this one request.
    return invoiceRowMap(computeInvoiceRow(invoice, Clock::now()), list);
}

// ---- Row texts

QString InvoiceViewModel::billablePatientName(const PrescriptionWithDetails& p) const {
    // The name on the prescription takes precedence over that of the linked patient; a dash stands
    // in if both are empty.
    const QString fromPrescription = prescriptionName(p.prescription);
    if (!fromPrescription.isEmpty()) return fromPrescription;
    const Patient* patient = patientForPrescription(p);
    const QString name = patient ? patient->formattedName() : QString();
    return name.isEmpty() ? u"-"_qs : name;
}

// {id (null without), heroTag, date, newTone (-1 for none), patient, imageUrl, appointments, latestDate,
// reasonLabel, reasonColor, reasonTooltip}.
QVariantMap InvoiceViewModel::billableRowMap(const PrescriptionWithDetails& p) const {
    const Prescription& r = p.prescription;
    const Patient* patient = patientForPrescription(p);
    // A missing number counts as zero, which shows a dash instead of "0 von 0".
    const qint64 prescribed = r.numberOfAppointments.value_or(0);
    const BillableReasonPill reason = billableReasonPill(p);
    return {
        {u"id"_qs, r.id ? QVariant(*r.id) : QVariant()},
        {u"heroTag"_qs, r.id ? u"invoice_editor_"_qs + QString::number(*r.id) : QString()},
        {u"date"_qs, r.isOrphan() ? u"Ohne Rezept"_qs : r.date ? dateText(*r.date) : u"Ohne Datum"_qs},
        {u"newTone"_qs, isBillablePrescriptionNew(p) ? int(MainNavBadgeTone::success) : -1},
        {u"patient"_qs, billablePatientName(p)},
        {u"imageUrl"_qs, patient ? patient->imageUrl.value_or(QString()) : QString()},
        {u"appointments"_qs,
         prescribed > 0 ? QString::number(plannedCount(p)) + u" von "_qs + QString::number(prescribed) : u"-"_qs},
        {u"latestDate"_qs, dateText(billableListDate(p))},
        {u"reasonLabel"_qs, reason.label},
        {u"reasonColor"_qs, colorText(reason.color)},
        {u"reasonTooltip"_qs, reason.tooltip},
    };
}

// {id (null without), heroTag, isNew, number, shortNumber, patient, imageUrl, appointments, latestDate,
// total, created, reminder, dunning, nextAction, statusLabel ("" without pill), statusColor,
// statusTooltip}. The waiting list's pill is the escalation's, the closed list's its own rule.
QVariantMap InvoiceViewModel::invoiceRowMap(const InvoiceRow& row, InvoiceScreenList list) const {
    const Invoice& i = row.invoice;
    const bool closed = list == InvoiceScreenList::closed;
    // The explicit optional gives both branches the same type. The closed list has a pill in each
    // case, while the waiting list's may be missing and then leaves label, colour and tooltip
    // empty.
    const std::optional<InvoiceStatusPill> status = closed ? std::optional(closedInvoiceStatusPill(i)) : row.pill;
    const Patient* patient = patientForInvoice(i);
    return {
        {u"id"_qs, i.id ? QVariant(*i.id) : QVariant()},
        {u"heroTag"_qs, i.id ? u"invoice_"_qs + QString::number(*i.id) : QString()},
        {u"isNew"_qs, i.id.has_value() && (closed ? isPaidInvoiceNew(i) : isOpenInvoiceNew(i))},
        {u"number"_qs, row.number},
        {u"shortNumber"_qs, shortNumber(row.number)},
        {u"patient"_qs, row.patientName},
        {u"imageUrl"_qs, patient ? patient->imageUrl.value_or(QString()) : QString()},
        {u"appointments"_qs, row.appointmentsText},
        {u"latestDate"_qs, dateTextOrDash(row.latestDate)},
        {u"total"_qs, formatInvoiceTotal(i)},
        {u"created"_qs, dateText(i.createdAt)},
        {u"reminder"_qs, dateTextOrDash(row.paymentReminderSentAt)},
        {u"dunning"_qs, dateTextOrDash(row.dunningSentAt)},
        {u"nextAction"_qs, dateTextOrDash(row.nextStep ? std::optional(row.nextStep->date) : std::nullopt)},
        {u"statusLabel"_qs, status ? status->label : QString()},
        {u"statusColor"_qs, status ? colorText(status->color) : QString()},
        {u"statusTooltip"_qs, status ? invoiceStatusTooltip(status->label).value_or(QString()) : QString()},
    };
}

// ---- Row actions

void InvoiceViewModel::openBillablePrescription(qint64 prescriptionId) {
    // Navigates only if the prescription is still in the list. Entries without an id are skipped,
    // since an empty optional does not equal a number.
    for (const PrescriptionWithDetails& p : state().completedPrescriptions)
        if (p.prescription.id == prescriptionId) {
            navigate(context(), routeTo(InvoiceEditorRouteArgs{.prescriptionId = prescriptionId}));
            return;
        }
}

void InvoiceViewModel::openInvoice(qint64 invoiceId, bool readOnly) {
    // The flag selects the list as well as the mode: closed invoices are looked up for read-only
    // viewing, open ones for editing. An id from the other list is not found and nothing opens.
    const SharedValueList<Invoice>& list = readOnly ? state().paidInvoices : state().openInvoices;
    for (const Invoice& i : list)
        if (i.id == invoiceId) {
            navigate(context(), routeTo(InvoiceDetailRouteArgs{.invoiceId = invoiceId, .readOnly = readOnly, .initialInvoice = i}));
            return;
        }
}

void InvoiceViewModel::openManualInvoice() { navigate(context(), routeTo(PatientSelectionRouteArgs{.forManualInvoice = true})); }

void InvoiceViewModel::confirmCloseWithoutInvoiceById(qint64 prescriptionId) {
    for (const PrescriptionWithDetails& p : state().completedPrescriptions)
        if (p.prescription.id == prescriptionId) {
            (void)confirmCloseWithoutInvoice(p);
            return;
        }
}

QCoro::Task<void> InvoiceViewModel::markPaidAskingReason(qint64 invoiceId) {
    // Holds a copy instead of a pointer into the list, because the state may be replaced while the
    // dialog is open.
    std::optional<Invoice> invoice;
    for (const Invoice& i : state().openInvoices)
        if (i.id == invoiceId) invoice = i;
    if (!invoice) co_return;
    // Set up before the first co_await, since the view model may be destroyed while the dialog is
    // waiting.
    OwnerGuard<InvoiceViewModel> self(this);
    // A supplied callback takes the place of the dialog; both give an optional reason.
    const std::optional<QString> reason =
        co_await (m_deps.paymentReason ? m_deps.paymentReason() : showManualPaymentReasonDialog());
    // The guard is checked before a member is touched again. No reason means that the dialog ended
    // without an answer, and the invoice stays unpaid.
    if (!self || !reason) co_return;
    co_await markInvoicePaidManually(*invoice, *reason);
}

}  // namespace halvex
