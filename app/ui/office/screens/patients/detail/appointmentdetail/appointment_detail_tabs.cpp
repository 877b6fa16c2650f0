// The appointment detail's tabs and the action bar of each tab, from the view model's current values.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page.h"

#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page_support.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

namespace halvex {

using namespace appointment_detail_page;

namespace {

constexpr int kIconStatus = 0xE3C9;
constexpr int kIconDone = 0xE86C;
constexpr int kIconOpen = 0xE89E;
constexpr int kIconCancel = 0xE614;
constexpr int kIconPrint = 0xE8AD;
constexpr int kIconReport = 0xE745;
constexpr int kIconAdd = 0xE145;
constexpr int kIconView = 0xE8F4;
constexpr int kIconBlock = 0xE03B;
constexpr int kIconItem = 0xE146;
constexpr int kIconPhoto = 0xE412;
constexpr int kIconVideo = 0xE04B;
constexpr int kIconUpload = 0xE2C6;
constexpr int kIconInvoice = 0xE8B0;

// The orphan tab's badge: its appointments that are not deleted and past planned.
int orphanBadge(const AppointmentDetailState& s) {
    // Needs a state with a prescription, as the optional is read without a check; the call sits
    // behind hasPrescriptionTab() and isOrphan().
    int n = 0;
    for (const Appointment& a : s.prescription()->appointments)
        if (!a.deleted && a.isPastPlanned()) ++n;
    return n;
}

// With a real prescription the badge counts the reports missing across it; otherwise it looks at
// the opened appointment alone.
int reportsBadge(const AppointmentDetailViewModel& vm, const Timestamp& now) {
    if (hasRealPrescription(vm.state())) return vm.missingPrescriptionReportCount();
    return int(appointmentsWithoutReport({vm.state().appointment()}, now).size());
}

}  // namespace

// These names are for code, not for display, and stay the same when a tab's title changes, as the
// prescription tab's does. With no default case, compilers can warn when a new tab is not handled.
QString appointmentDetailTabName(AppointmentDetailTab tab) {
    switch (tab) {
    case AppointmentDetailTab::overview: return u"overview"_qs;
    case AppointmentDetailTab::prescription: return u"prescription"_qs;
    case AppointmentDetailTab::reports: return u"reports"_qs;
    case AppointmentDetailTab::complaints: return u"complaints"_qs;
    case AppointmentDetailTab::heilpraktiker: return u"heilpraktiker"_qs;
    case AppointmentDetailTab::media: return u"media"_qs;
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Takes the text now in the editor, so a report counts before it is saved; blanks alone count as
// no report.
QString appointmentReportText(const AppointmentDetailViewModel& vm) { return vm.reportController.text().trimmed(); }

// Overview, complaints and media are always present and the others depend on the state, so a tab's
// position is not fixed. Media is at index 2 when no optional tab is shown and at index 5 when all
// three are. Identify a tab by its enum value, not by its position.
std::vector<AppointmentDetailTabEntry> appointmentDetailTabs(const AppointmentDetailViewModel& vm, const Timestamp& now) {
    const AppointmentDetailState& s = vm.state();
    std::vector<AppointmentDetailTabEntry> out;
    out.push_back({AppointmentDetailTab::overview, u"Übersicht"_qs, vm.overviewTabBadgeCount()});
    if (hasPrescriptionTab(s)) {
        // One enum value serves two contents: for an orphan it lists further appointments with a
        // badge, otherwise it is the prescription without one.
        if (isOrphan(s))
            out.push_back({AppointmentDetailTab::prescription, u"Weitere Termine"_qs, orphanBadge(s)});
        else
            out.push_back({AppointmentDetailTab::prescription, u"Rezept"_qs, 0});
    }
    // Text in the editor keeps the tab even without a real prescription, so a written report stays
    // reachable.
    if (hasRealPrescription(s) || !appointmentReportText(vm).isEmpty())
        out.push_back({AppointmentDetailTab::reports, u"Berichte"_qs, reportsBadge(vm, now)});
    out.push_back({AppointmentDetailTab::complaints, u"Beschwerden"_qs, 0});
    if (s.appointment().appointment.appointmentType() == AppointmentType::heilpraktiker)
        out.push_back({AppointmentDetailTab::heilpraktiker, u"Heilpraktiker"_qs, 0});
    out.push_back({AppointmentDetailTab::media, u"Bilder / Videos"_qs, 0});
    return out;
}

// Each action is only described by its id, label, icon and whether it is enabled; slots not set
// for a tab stay empty. `compact` shortens the status and report labels and changes nothing else.
AppointmentDetailBar appointmentDetailBar(const AppointmentDetailViewModel& vm, AppointmentDetailTab tab, bool compact) {
    const AppointmentDetailState& s = vm.state();
    const Appointment& current = s.currentAppointment();
    const QString statusLabel = compact ? u"Status"_qs : u"Status ändern"_qs;
    const AppointmentDetailAction changeStatus{u"changeStatus"_qs, statusLabel, kIconStatus};
    AppointmentDetailBar bar;
    switch (tab) {
    case AppointmentDetailTab::overview:
        // Once the appointment is past planned, marking it as held comes first and the status
        // change moves to the second slot.
        if (current.isPastPlanned()) {
            bar.primary = AppointmentDetailAction{u"markCompleted"_qs, u"Als stattgefunden"_qs, kIconDone};
            bar.second = changeStatus;
        } else {
            bar.primary = changeStatus;
        }
        if (vm.canCreateNoShowInvoice()) {
            AppointmentDetailAction a{u"noShowInvoice"_qs, u"Ausfallrechnung"_qs, kIconInvoice};
            // The action stays visible but disabled, so that the hint can explain why. The
            // appointment's own invoice is checked before a position on another one, and a missing
            // id disables it without a hint.
            if (vm.noShowInvoice) {
                a.enabled = false;
                a.hint = u"Für diesen Termin gibt es bereits eine Ausfallrechnung."_qs;
            } else if (vm.noShowAlreadyBilled()) {
                a.enabled = false;
                a.hint = u"Der Ausfall steht bereits als Position auf einer Rechnung."_qs;
            } else if (!s.appointment().appointment.id) {
                a.enabled = false;
            }
            bar.fourth = a;
        }
        break;
    case AppointmentDetailTab::prescription:
        // The orphan form of this tab has no actions, so the bar stays empty.
        if (!hasRealPrescription(s)) break;
        bar.primary = AppointmentDetailAction{u"openPrescription"_qs, u"Im Detail öffnen"_qs, kIconOpen};
        // The same list that cancelFuturePrescriptionAppointments() works through, so the button
        // is missing when there would be nothing to cancel.
        if (!vm.futureCancelablePrescriptionAppointments().empty())
            bar.second = AppointmentDetailAction{u"cancelFuture"_qs, u"Termine absagen"_qs, kIconCancel};
        // Shown as soon as there are appointments, but enabled only when some can be printed and
        // no print is running.
        if (!vm.prescriptionAppointments.empty())
            bar.third = AppointmentDetailAction{u"print"_qs, u"Termine drucken"_qs, kIconPrint,
                                                vm.hasPrintablePrescriptionAppointments() &&
                                                    !vm.isPrintingPrescriptionAppointments};
        break;
    case AppointmentDetailTab::reports: {
        // The compact label wins over the other two. Otherwise an editor holding only blanks gives
        // "Bericht erstellen", and any other text gives "Bericht bearbeiten".
        const QString label = compact ? u"Bericht"_qs
                              : appointmentReportText(vm).isEmpty() ? u"Bericht erstellen"_qs
                                                                    : u"Bericht bearbeiten"_qs;
        bar.third = AppointmentDetailAction{u"report"_qs, label, kIconReport};
        break;
    }
    case AppointmentDetailTab::complaints: {
        bool open = false;
        // One unfinished complaint is enough to offer the detail view. With an empty list, or with
        // all completed, the button offers to create one.
        for (const Complaint& c : s.complaints()) open = open || !c.isCompleted;
        bar.primary = AppointmentDetailAction{u"complaints"_qs, open ? u"Detailansicht"_qs : u"Erstellen"_qs,
                                              open ? kIconView : kIconAdd, vm.patientId().has_value()};
        break;
    }
    case AppointmentDetailTab::heilpraktiker: {
        // Nothing can be edited over a list that could not be read.
        const bool enabled = !vm.heilpraktikerLoadFailed;
        bar.primary = AppointmentDetailAction{u"serviceBlock"_qs, u"Block übernehmen"_qs, kIconBlock, enabled};
        bar.second = AppointmentDetailAction{u"serviceItem"_qs, u"Einzelposition"_qs, kIconItem, enabled};
        break;
    }
    case AppointmentDetailTab::media: {
        // A running upload disables all three actions, as does a missing patient id.
        const bool enabled = vm.patientId().has_value() && !vm.isUploadingImage;
        bar.primary = AppointmentDetailAction{u"photo"_qs, u"Fotografieren"_qs, kIconPhoto, enabled};
        bar.second = AppointmentDetailAction{u"video"_qs, u"Filmen"_qs, kIconVideo, enabled};
        bar.third = AppointmentDetailAction{u"upload"_qs, u"Hochladen"_qs, kIconUpload, enabled};
        break;
    }
    }
    return bar;
}

// Finds the report of the closest earlier appointment that has one. For a current appointment on
// 10 May, with reports on 1 and 8 May and a blank one on 9 May, it returns that of 8 May.
std::optional<QString> previousPrescriptionReport(const AppointmentDetailState& s) {
    if (!s.prescription()) return std::nullopt;
    const Appointment& current = s.currentAppointment();
    // Points into the state's own list, which does not change during the loop; only the report is
    // copied out at the end.
    const Appointment* latest = nullptr;
    for (const Appointment& a : s.prescription()->appointments) {
        // Skips the current appointment itself, anything starting at the same time or later, and
        // reports made of blanks.
        if (a.id == current.id || !(a.start < current.start) || trimmed(a.report).isEmpty()) continue;
        // The list need not be sorted. Of two with the same start, the one found first stays.
        if (!latest || latest->start < a.start) latest = &a;
    }
    return latest ? latest->report : std::nullopt;
}

// A value that maps to no insurance type is shown as "-".
QString insuranceLabelOf(const std::optional<QString>& stored) {
    const auto t = insuranceTypeFromDbValue(stored);
    return t ? label(*t) : u"-"_qs;
}

}  // namespace halvex
