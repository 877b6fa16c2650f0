// What the prescription detail page opens: another prescription, an appointment or its report, the
// planner, the scan, the invoice, the patient and a therapist.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include "data/di/service_registry.h"
#include "data/services/tracking/tracking_service.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page_text.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"

namespace halvex {

// The index refers to the view model's current list of other prescriptions, so it is checked
// against that list and an outdated or negative one is ignored.
void PrescriptionDetailPage::openHistoryPrescription(int index) {
    if (!m_vm || !m_context) return;
    const auto others = m_vm->otherPatientPrescriptions();
    if (index < 0 || index >= int(others.size())) return;
    navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *m_vm->state().patient,
                                                            .prescriptionWithDetails = others[std::size_t(index)]}));
}

// Searches the active appointments first, then the cancelled ones, and returns a copy that stays
// valid when the state changes.
std::optional<AppointmentWithDetails> PrescriptionDetailPage::findAppointment(qint64 id) const {
    if (!m_vm) return std::nullopt;
    for (const auto* list : {&m_vm->state().appointments, &m_vm->state().canceledAppointments})
        for (const auto& a : *list)
            if (a.appointment.id == id) return a;
    return std::nullopt;
}

void PrescriptionDetailPage::setMarkedAppointmentId(std::optional<qint64> id) {
    // Setting the same id again emits nothing, so bindings are not run without a change.
    if (m_markedAppointmentId == id) return;
    m_markedAppointmentId = id;
    Q_EMIT markedAppointmentIdChanged();
}

// The marked appointment is left to the view through a signal instead of a new route. With 12
// marked, choosing 12 emits and choosing 13 pushes the appointment's page.
void PrescriptionDetailPage::openAppointment(qint64 appointmentId) {
    if (m_markedAppointmentId == appointmentId) {
        Q_EMIT markedAppointmentOpened();
        return;
    }
    const auto a = findAppointment(appointmentId);
    if (!a || !m_context) return;
    (void)pushRoute(m_context, routeTo(AppointmentDetailRouteArgs{.appointment = *a}));
}

// While an appointment is marked, its own report goes to the view by signal and another id opens
// that appointment instead. Only without a mark is the report route pushed.
void PrescriptionDetailPage::openReport(qint64 appointmentId) {
    if (m_markedAppointmentId) {
        if (*m_markedAppointmentId == appointmentId)
            Q_EMIT markedReportOpened();
        else
            openAppointment(appointmentId);
        return;
    }
    const auto a = findAppointment(appointmentId);
    if (!a || !m_context) return;
    std::optional<QString> previous;
    std::optional<Timestamp> previousStart;
    // Finds the previous report: the latest filled one among active appointments that start
    // strictly earlier. For an appointment on 10 March with reports on 2 and 6 March and a blank
    // one on the 8th, the 6th wins. findAppointment() has succeeded, so m_vm is set here.
    for (const auto& other : m_vm->state().appointments) {
        if (other.appointment.id == a->appointment.id || !(other.appointment.start < a->appointment.start)) continue;
        if (prescription_page::trimmed(other.appointment.report).isEmpty()) continue;
        if (!previousStart || *previousStart < other.appointment.start) {
            previousStart = other.appointment.start;
            previous = other.appointment.report;
        }
    }
    (void)pushRoute(m_context, routeTo(ReportRouteArgs{.appointmentId = appointmentId,
                                                       .initialReport = a->appointment.report,
                                                       .previousReport = previous,
                                                       .appointmentDate = prescription_page::dateTimeText(a->appointment.start),
                                                       .appointmentStatus = a->appointment.status}));
}

void PrescriptionDetailPage::planMissingAppointments() {
    if (!m_vm || !m_context) return;
    auto& registry = ServiceRegistry::instance();
    // Tracking is optional, so planning also works where the service is not ready. The source is
    // set before the planner opens.
    if (registry.isReady<TrackingService>())
        registry.get<TrackingService>().setPendingAppointmentSource(u"missing_appointments"_qs);
    AddAppointmentFinderRouteArgs args{.selectedPatient = *m_vm->state().patient};
    // For a prescription that is not stored yet the planner gets the patient alone.
    if (m_vm->state().prescription) args.selectedPrescription = *m_vm->state().prescription;
    navigate(m_context, routeTo(std::move(args)));
}

void PrescriptionDetailPage::openScanPdf() {
    // The address comes from the overview values last built, so the viewer opens the scan that the
    // page shows.
    const QString url = m_overview.value(u"scanUrl"_qs).toString();
    if (url.isEmpty() || !m_context) return;
    (void)pushRoute(m_context, routeTo(PdfViewerRouteArgs{.imageUrl = url, .title = u"Rezept-Scan"_qs}));
}

void PrescriptionDetailPage::openInvoice() {
    // An invoice without an id has not been stored and has no page to open.
    if (!m_vm || !m_context || !m_vm->primaryInvoice || !m_vm->primaryInvoice->id) return;
    navigate(m_context, routeTo(InvoiceDetailRouteArgs{.invoiceId = *m_vm->primaryInvoice->id}));
}

void PrescriptionDetailPage::openPatient() {
    if (!m_vm || !m_context) return;
    // The patient page shows its first tab, also when it is still open below on another one.
    pendingPatientTabRequest() = 0;
    // initialTab serves a patient page that is newly built, the request above one that is already
    // on the stack.
    navigate(m_context, routeTo(PatientDetailRouteArgs{.patientWithDetails = *m_vm->state().patient, .initialTab = 0}));
}

void PrescriptionDetailPage::openTherapist(qint64 therapistId) {
    // Ids of zero or below count as "no therapist" and open nothing.
    if (m_context && therapistId > 0) (void)showTherapistDetailById(m_context, therapistId, 0);
}

}  // namespace halvex
