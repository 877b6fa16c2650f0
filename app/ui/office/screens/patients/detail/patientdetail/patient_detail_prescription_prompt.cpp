// After a new patient was saved: "Rezept erstellen?", then the prescription and the way into the planner
// (or the planner without a prescription).
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/clock.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/utils/therapist_role_usage.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QTimer>

#include <algorithm>

namespace halvex {

// ---- After creating a patient

AppointmentType PatientDetailViewModel::defaultTherapyTypeFor(const PatientWithDetails& patient,
                                                              const std::vector<AppointmentType>& offered) {
    // The type of the patient's own therapist wins when it is among the offered ones. If the roles
    // give a type that is not in `offered`, the search reaches the end and the first offered type
    // is used instead.
    if (patient.therapist) {
        const AppointmentType own = appointmentTypeFromTherapistRoles(patient.therapist->roleList());
        if (std::find(offered.begin(), offered.end(), own) != offered.end()) return own;
    }
    // front() on an empty vector is undefined, so an office without offered types needs the fixed
    // fallback.
    return offered.empty() ? AppointmentType::physiotherapie : offered.front();
}

// The pending flag is set before the wait for the frame, so a caller already finds it true on
// return. From then on each path has to clear it: the unmounted case below, or
// runPrescriptionPrompt, which takes its own copy of the patient because the callback may be gone
// while it is suspended.
void PatientDetailViewModel::promptCreatePrescriptionAfterCreate(PatientWithDetails patient) {
    m_promptPending = true;
    afterCurrentFrame([this, patient = std::move(patient)] {
        if (!mounted()) {
            m_promptPending = false;
            return;
        }
        (void)runPrescriptionPrompt(patient);
    });
}

// Runs on after the dialog closes, when the view model may already be destroyed. After a co_await,
// `alive` has to be tested before any member is touched; locals live in the coroutine frame and
// stay valid.
QCoro::Task<void> PatientDetailViewModel::runPrescriptionPrompt(PatientWithDetails patient) {
    const OwnerGuard alive(this, m_alive);
    // Statutory insurance starts with 6 appointments, everything else with 10. The prompt gets a
    // raw pointer, so the controller must stay in this frame until the await has returned.
    auto count = std::make_unique<TextController>(isStatutoryInsurance(patient.patient.insuranceType) ? u"6"_qs : u"10"_qs);
    const std::vector<Therapist> therapists(state().therapists().begin(), state().therapists().end());
    const std::vector<AppointmentType> offered = TherapistRoleUsage::fromTherapists(therapists).prescriptionTypes();
    // Shared with the `choose` callback, so a late call still writes to live memory. The plain
    // dialog offers no type, and there the preselected one stays.
    auto chosen = std::make_shared<AppointmentType>(defaultTherapyTypeFor(patient, offered));
    PrescriptionPromptChoice choice = PrescriptionPromptChoice::none;
    if (m_deps.prescriptionPrompt) {
        choice = co_await m_deps.prescriptionPrompt(
            {.count = count.get(), .offeredTypes = offered, .preselected = *chosen, .choose = [chosen](AppointmentType t) {
                 *chosen = t;
             }});
    } else {
        // The buttons just record the choice. A dialog closed without either of them leaves
        // `none`, and then nothing is created or opened.
        auto recorded = std::make_shared<PrescriptionPromptChoice>(PrescriptionPromptChoice::none);
        DialogAlertArgs args;
        args.title = u"Rezept erstellen?"_qs;
        args.message = u"Wie viele Termine hat das Rezept des Patienten? Die weiteren Details werden später per Scan ergänzt."_qs;
        args.inputLabel = u"Anzahl Termine"_qs;
        args.inputController = count.get();
        args.numeric = true;
        args.confirmLabel = u"Rezept erstellen"_qs;
        args.cancelLabel = u"Abbrechen"_qs;
        args.onConfirm = [recorded] { *recorded = PrescriptionPromptChoice::create; };
        args.extra = DialogExtraAction{.label = u"Termine ohne Rezept"_qs,
                                       .action = [recorded] { *recorded = PrescriptionPromptChoice::withoutPrescription; }};
        co_await showDialogAlert(std::move(args));
        choice = *recorded;
    }
    // Reading the text and dropping the controller touch the frame alone, so both may come before
    // the `alive` test.
    const QString countText = count->text().trimmed();
    count.reset();
    if (!alive) co_return;
    // Cleared before the mounted test, otherwise leaving the page during the dialog would keep the
    // prompt pending.
    m_promptPending = false;
    if (!mounted()) co_return;
    if (choice == PrescriptionPromptChoice::create) {
        bool ok = false;
        const qint64 n = countText.toLongLong(&ok);
        // Pending again while the prescription is stored and the planner is opened. A text such as
        // "abc" or an empty one fails the conversion and is passed on as no count.
        m_promptPending = true;
        co_await createPrescriptionAndPlanAppointments(patient, ok ? std::optional<qint64>(n) : std::nullopt, *chosen);
        if (alive) m_promptPending = false;
    } else if (choice == PrescriptionPromptChoice::withoutPrescription) {
        navigateTo(routeTo(AddAppointmentFinderRouteArgs{.selectedPatient = patient}));
    }
}

QCoro::Task<void> PatientDetailViewModel::createPrescriptionAndPlanAppointments(PatientWithDetails patient,
                                                                                std::optional<qint64> count,
                                                                                AppointmentType type) {
    // A missing count, 0 and negative numbers end here with a message, before anything is stored.
    if (!count || *count <= 0) {
        if (mounted()) toast().logErrorUnreported(context(), u"Bitte Anzahl Termine angeben."_qs);
        co_return;
    }
    if (!m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    // Taken before the first await, so a failed write can still be reported when the view model is
    // gone. The QPointer turns null once its object is destroyed.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    Prescription row;
    row.createdAt = Clock::now();
    row.patientId = patient.patient.id;
    row.officeId = patient.patient.officeId;
    row.numberOfAppointments = *count;
    row.therapyType = value(type);
    row.dismissedPatientDiffKeys = QStringList();
    row.deleted = row.manuallyBillable = row.isFollowUp = row.urgent = row.imported = false;
    std::optional<Prescription> stored;
    // An exception and an empty result are treated as the same failure.
    try {
        stored = co_await m_deps.entities->add(row);
    } catch (...) {
        stored.reset();
    }
    if (!stored) {
        toasts->logError(where, u"Rezept konnte nicht erstellt werden."_qs);
        co_return;
    }
    // Leaving the page does not undo the stored prescription; it just skips the treatments and the
    // planner.
    if (!alive || !mounted()) co_return;
    PrescriptionWithDetails prescription{.prescription = *stored};
    // Without this hook the planner gets the stored row with no further details.
    if (m_deps.ensureTreatments) {
        prescription = co_await m_deps.ensureTreatments(QPointer<QObject>(context()), prescription);
        if (!alive) co_return;
    }
    if (!mounted()) co_return;
    navigateTo(routeTo(AddAppointmentFinderRouteArgs{.selectedPatient = patient,
                                                     .selectedPrescription = prescription,
                                                     .prescriptionStepSkipped = true,
                                                     .prescriptionJustCreated = true}));
}

}  // namespace halvex
