/*
 * Turns a page's route arguments into a patient plus a live list of prescriptions, and navigates
 * from there to the prescription page. Opening a route picks one of two modes, the patient's
 * prescriptions or the single prescription of an appointment, and each mode listens to the stream
 * with its own filter. Each emission rebuilds the shared list and signals a change, upon which the
 * rows can be read again. A row's position is also the index used to open it, so both must keep
 * reading the same unreordered list.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_entry_step.h"

#include "data/di/service_registry.h"
#include "data/services/prescriptions/prescription_service.h"
#include "ui/office/navigation/app_router.h"
#include "ui/office/navigation/navigation_helpers.h"
#include "ui/office/navigation/route_args.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "utils/date_time_formatting.h"

#include <algorithm>

namespace halvex {

std::vector<PrescriptionWithDetails> patientPrescriptionsNewestFirst(const std::vector<PrescriptionWithDetails>& all,
                                                                     qint64 patientId) {
    std::vector<PrescriptionWithDetails> out;
    for (const auto& p : all)
        if (p.prescription.patientId == patientId && !p.prescription.deleted && !p.prescription.isOrphan())
            out.push_back(p);
    std::stable_sort(out.begin(), out.end(), [](const PrescriptionWithDetails& a, const PrescriptionWithDetails& b) {
        // A dated entry goes before an undated one. Two undated ones compare as equal, so the
        // stable sort leaves them in stream order: 3 March, none, 9 March becomes 9 March, 3
        // March, none.
        if (a.prescription.date.has_value() != b.prescription.date.has_value()) return a.prescription.date.has_value();
        return a.prescription.date && *b.prescription.date < *a.prescription.date;
    });
    return out;
}

PrescriptionEntryStep::PrescriptionEntryStep(QObject* parent) : QObject(parent) {}

void PrescriptionEntryStep::openRoute(QObject* router, int entryId, QObject* context) {
    m_context = context;
    auto* r = qobject_cast<AppRouter*>(router);
    const auto args = r ? r->argsFor(entryId) : nullptr;
    if (!args) return;
    auto& registry = ServiceRegistry::instance();
    // Without route arguments or a ready service nothing is subscribed, and a fresh step stays
    // inactive.
    if (!registry.isReady<PrescriptionService>()) return;
    auto stream = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    if (const auto* a = args->as<PatientDetailRouteArgs>(); a && a->patientWithDetails)
        showPatient(*a->patientWithDetails, stream);
    else if (const auto* a = args->as<AppointmentDetailRouteArgs>())
        showAppointment(PatientWithDetails{.patient = a->appointment.patient, .therapist = a->appointment.therapist},
                        a->appointment.appointment.prescriptionId, stream);
}

void PrescriptionEntryStep::showPatient(PatientWithDetails patient, Stream<std::vector<PrescriptionWithDetails>> prescriptions) {
    m_patient = std::move(patient);
    m_forPatient = true;
    // Read from the member because the parameter has just been moved from. A patient without an id
    // filters by 0.
    const qint64 id = m_patient->patient.id.value_or(0);
    m_subscription = prescriptions.listen(this, [this, id](const std::vector<PrescriptionWithDetails>& all) {
        m_list = patientPrescriptionsNewestFirst(all, id);
        Q_EMIT changed();
    });
    // Announces the patient and the mode at once, without waiting for the stream to deliver a
    // list.
    Q_EMIT changed();
}

void PrescriptionEntryStep::showAppointment(PatientWithDetails patient, std::optional<qint64> prescriptionId,
                                            Stream<std::vector<PrescriptionWithDetails>> prescriptions) {
    m_patient = std::move(patient);
    m_forPatient = false;
    m_prescriptionId = prescriptionId;
    m_subscription = prescriptions.listen(this, [this](const std::vector<PrescriptionWithDetails>& all) {
        m_list.clear();
        // The first test matters because two empty optionals compare equal: an appointment without
        // a prescription would otherwise match a row without an id. Orphan holders are kept here,
        // unlike in the patient's list.
        for (const auto& p : all)
            if (m_prescriptionId && p.prescription.id == m_prescriptionId && !p.prescription.deleted) m_list.push_back(p);
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

QVariantList PrescriptionEntryStep::rows() const {
    QVariantList out;
    for (const auto& p : m_list) {
        // A state holding just the prescription is enough to reuse the page's own title function.
        PrescriptionDetailState s;
        s.prescription = std::make_shared<const PrescriptionWithDetails>(p);
        const int planned = int(p.allPlannedAppointments().size());
        out << QVariantMap{{u"title"_qs, p.prescription.isOrphan() ? u"Termine ohne Rezept"_qs : prescriptionPageTitle(s)},
                           {u"subtitle"_qs, u"Termine "_qs + appointmentCountText(planned, p.prescription.numberOfAppointments.value_or(0))}};
    }
    return out;
}

void PrescriptionEntryStep::openPrescription(int index) {
    // The context is a guarded pointer that turns null when its object is destroyed, so a late
    // click does nothing.
    if (!m_patient || index < 0 || index >= int(m_list.size()) || !m_context) return;
    navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *m_patient,
                                                            .prescriptionWithDetails = m_list[std::size_t(index)]}));
}

void PrescriptionEntryStep::newPrescription() {
    if (!m_patient || !m_context) return;
    navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *m_patient}));
}

}  // namespace halvex
