/*
 * Decides what the prescription page shows from plain input values: the status pill, the action
 * buttons, the badge counts and the list of therapists. The functions keep no state between calls,
 * and those that depend on time take it as now, so equal input gives equal results. The pill's
 * label also selects its tooltip. The overview badge builds on the appointment issue count, which
 * in turn uses the rule for missing reports.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_rules.h"

#include "data/billing/invoice_rules.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace pi = prescription_icons;

// The first matching case wins, so the order of the branches is the priority. A stored
// prescription that has an invoice status and also showsBillable gets the invoice's label, and an
// orphan shows "Ohne Rezept" whatever else is set.
std::optional<PrescriptionStatusPill> prescriptionStatusPill(const PrescriptionPageInput& in) {
    if (!in.stored) return std::nullopt;
    PrescriptionStatusPill pill;
    if (in.orphan) {
        pill = {u"Ohne Rezept"_qs, kPrescriptionTeal, pi::eventBusy};
    } else if (in.invoiceStatus) {
        pill = {in.invoiceStatus->label, in.invoiceStatus->color, in.invoiceStatus->icon};
        // An invoice status can be present without an invoice id, and then the pill has nothing to
        // open.
        pill.opensInvoice = in.invoiceHasId;
    } else if (in.openAppointmentsReminded) {
        pill = {u"Offene Termine erinnert"_qs, kPrescriptionTeal, pi::mail};
    } else if (in.showsBillable) {
        pill = {u"Abrechenbar"_qs, kPrescriptionTeal, pi::receipt};
    } else if (in.lifecycleStatus == PrescriptionStatus::future) {
        pill = {u"Zukünftig"_qs, kPrescriptionGreen, 0};
    } else if (in.lifecycleStatus == PrescriptionStatus::openAppointments) {
        pill = {u"Offene Termine"_qs, kPrescriptionGreen, 0};
    } else {
        pill = {u"Aktiv"_qs, kPrescriptionGreen, 0};
    }
    // The lookup goes by the label text, so a label changed above must be changed in
    // prescriptionStatusPillTooltip too, or its tooltip disappears.
    pill.tooltip = prescriptionStatusPillTooltip(pill.label);
    return pill;
}

// Billing labels are asked first and win over the ones below. An unknown label gives no tooltip.
std::optional<QString> prescriptionStatusPillTooltip(const QString& label) {
    if (auto fromBilling = invoiceStatusTooltip(label)) return fromBilling;
    if (label == u"Ohne Rezept") return u"Termine ohne hinterlegtes Rezept."_qs;
    if (label == u"Offene Termine erinnert")
        return u"Der Patient wurde per E-Mail an die noch offenen Termine erinnert."_qs;
    if (label == u"Abrechenbar") return u"Alle Termine sind abgeschlossen — das Rezept kann abgerechnet werden."_qs;
    if (label == u"Aktiv")
        return u"Das aktuelle Rezept des Patienten — neue Termine werden diesem Rezept zugeordnet."_qs;
    if (label == u"Offene Termine")
        return u"Alle Termine sind verplant, einige liegen aber noch in der Zukunft — das Rezept ist deshalb nicht mehr aktiv."_qs;
    if (label == u"Zukünftig")
        return u"Noch nicht aktiv — zuerst wird ein älteres Rezept desselben Typs fertig verplant. Danach rückt dieses Rezept nach."_qs;
    return std::nullopt;
}

// The five slots have fixed positions. An unused one stays empty, so the other buttons do not
// move.
std::array<std::optional<PrescriptionActionEntry>, 5> prescriptionActionBar(const PrescriptionPageInput& in) {
    using A = PrescriptionAction;
    std::array<std::optional<PrescriptionActionEntry>, 5> bar;
    const bool overview = in.activeTab == 0;
    // An orphan that can only be printed gets its print button in the last slot instead of the
    // first.
    const bool printOnly = in.orphan && !in.editing && !in.billable && !in.cancelable && in.printable;
    // The last value turns false while a print is running.
    const PrescriptionActionEntry print{A::printAppointments, u"Termine drucken"_qs, pi::print,
                                        !in.isPrintingAppointments};
    const PrescriptionActionEntry cancelAppointments{A::cancelAppointments, u"Termine absagen"_qs, pi::eventBusy};
    const PrescriptionActionEntry markBillable{A::markAsBillable, u"Abrechenbar setzen"_qs, pi::receipt};

    // Set before the tab check, since this is the one button that also appears outside the
    // overview tab.
    if (in.hasSavedScan) bar[1] = PrescriptionActionEntry{A::sendScan, u"Rezeptscan senden"_qs, pi::mail};
    if (!overview) return bar;

    if (!in.editing && !printOnly && in.printable) bar[0] = print;

    // An unstored prescription gets a button here only as the booking fallback. Otherwise the slot
    // serves to abandon an edit or to cancel appointments, and orphans leave it empty.
    if (!in.stored && in.bookingFallback)
        bar[2] = PrescriptionActionEntry{A::bookWithoutPrescription, u"Termin ohne Rezept"_qs, pi::calendarAdd};
    else if (in.stored && !in.orphan && in.editing)
        bar[2] = PrescriptionActionEntry{A::cancelEdit, u"Abbrechen"_qs, pi::close};
    else if (in.stored && !in.orphan && !in.editing && in.cancelable)
        bar[2] = cancelAppointments;

    // Cancelling moves here for an orphan only when slot 4 is taken by the billable button; an
    // orphan that is just cancelable has it in slot 4. For other prescriptions, billable comes
    // before the invoice download.
    if (in.orphan && in.billable && in.cancelable)
        bar[3] = cancelAppointments;
    else if (!in.orphan && in.editing)
        bar[3] = PrescriptionActionEntry{A::scan, u"Scannen"_qs, pi::scan};
    else if (!in.orphan && !in.editing && in.billable)
        bar[3] = markBillable;
    else if (!in.orphan && !in.editing && in.invoiceHasId)
        bar[3] = PrescriptionActionEntry{A::downloadInvoice,
                                         in.isDownloadingInvoice ? u"Wird heruntergeladen …"_qs
                                                                 : u"Rechnung herunterladen"_qs,
                                         pi::download, !in.isDownloadingInvoice};

    // An orphan's last slot takes the first available of billable, cancel and print, and never
    // edit or save. Save is switched off while saving runs.
    if (in.orphan && in.billable)
        bar[4] = markBillable;
    else if (in.orphan && in.cancelable)
        bar[4] = cancelAppointments;
    else if (in.orphan && printOnly)
        bar[4] = print;
    else if (!in.orphan && !in.editing)
        bar[4] = PrescriptionActionEntry{A::edit, u"Bearbeiten"_qs, pi::edit};
    else if (!in.orphan && in.editing)
        bar[4] = PrescriptionActionEntry{A::save, u"Speichern"_qs, pi::save, !in.isSaving};
    return bar;
}

// True when at least the prescribed number of appointments exists and every listed one has ended.
// With 6 prescribed, 5 past appointments give false, and so do 7 of which the last is still ahead.
bool allPrescribedAppointmentsEnded(std::optional<qint64> numberOfAppointments,
                                    const std::vector<AppointmentWithDetails>& appointments, const Timestamp& now) {
    const qint64 prescribed = numberOfAppointments.value_or(0);
    // A missing number counts as 0 and gives false. Without these checks all_of would accept an
    // empty list.
    if (prescribed < 1 || qint64(appointments.size()) < prescribed || appointments.empty()) return false;
    return std::all_of(appointments.begin(), appointments.end(),
                       [&](const AppointmentWithDetails& a) { return a.appointment.end < now; });
}

// A report of nothing but spaces counts as missing. Deleted and canceled appointments need none.
bool appointmentReportMissing(const Appointment& a, const Timestamp& now) {
    if (a.deleted || a.wasCanceled()) return false;
    if (!a.report.value_or(QString()).trimmed().isEmpty()) return false;
    const AppointmentStatus status = a.appointmentStatus();
    // A completed appointment needs its report whatever its end time, a planned one only once its
    // end has passed.
    return (status == AppointmentStatus::planned && a.end < now) || status == AppointmentStatus::completed;
}

// One appointment can count twice, as planned but past and as lacking its report. With 6
// prescribed and 4 present, one of them past, planned and without report and the others in order,
// the result is 2 + 2 = 4.
int prescriptionAppointmentIssueCount(const PrescriptionBadgeInput& in, const Timestamp& now) {
    if (!in.stored) return 0;
    int count = 0;
    if (!in.orphan && !in.manuallyBillable) {
        // A negative number becomes 0, which also keeps the upper bound of the clamp from falling
        // below its lower one.
        const qint64 prescribed = std::max<qint64>(0, in.numberOfAppointments.value_or(0));
        // The size is cast to a signed type so that surplus appointments give a negative
        // difference: 6 prescribed and 8 present make -2, clamped to 0.
        count += int(std::clamp<qint64>(prescribed - qint64(in.appointments.size()), 0, prescribed));
    }
    for (const Appointment& a : in.appointments) {
        if (a.appointmentStatus() == AppointmentStatus::planned && a.end < now) ++count;
        if (appointmentReportMissing(a, now)) ++count;
    }
    return count;
}

// Missing fields do not count for an orphan, while differences and appointment issues still do.
// With 2 missing fields, 1 difference and 4 issues the badge shows 7.
int prescriptionOverviewBadgeCount(const PrescriptionBadgeInput& in, const Timestamp& now) {
    if (!in.stored) return 0;
    return (in.orphan ? 0 : in.missingFieldCount) + in.patientDiffCount + prescriptionAppointmentIssueCount(in, now);
}

// Keeps the order of first appearance, with the appointments ahead of the canceled ones. A
// therapist in both lists appears once, and one without an id is left out.
std::vector<Therapist> distinctPrescriptionTherapists(const std::vector<AppointmentWithDetails>& appointments,
                                                      const std::vector<AppointmentWithDetails>& canceled) {
    std::vector<Therapist> out;
    std::set<qint64> seen;
    for (const auto* list : {&appointments, &canceled})
        for (const AppointmentWithDetails& a : *list)
            if (a.therapist.id && seen.insert(*a.therapist.id).second) out.push_back(a.therapist);
    return out;
}

}  // namespace halvex
