// The appointment detail's feeds from the local cache (the appointment, its prescription, patient,
// invoices, the patient's and the practice's records) and the loads they start.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "core/clock.h"
#include "core/owner_guard.h"
#include "data/billing/invoice_rules.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_support.h"

#include <algorithm>

namespace halvex {

using namespace appointment_detail;

void AppointmentDetailViewModel::listenForPrescription() {
    // Without an id or a service no feed is started and no error is shown. The other listeners
    // here begin with the same kind of check.
    if (!m_prescriptionId || !m_deps.prescriptions) return;
    feed(m_deps.prescriptions->observePrescriptionWithDetailsById(*m_prescriptionId), u"Fehler beim Laden des Rezepts."_qs,
         [this](const std::optional<PrescriptionWithDetails>& p) { announce(state().copyWith({.prescription = p})); });
}

void AppointmentDetailViewModel::listenForPrescriptionAppointmentDetails() {
    if (!m_prescriptionId || !m_deps.appointments) return;
    feed(m_deps.appointments->observeAppointmentsForPrescriptionForPatient(*m_prescriptionId), std::nullopt,
         [this](const std::vector<AppointmentWithDetails>& list) {
             // This list lives in a member and not in the state, so notify is called instead of
             // announce. The sequence, its neighbours and the missing report count are all derived
             // from it.
             prescriptionAppointments = list;
             notify();
         });
}

void AppointmentDetailViewModel::listenForPrescriptionInvoices() {
    if (!m_prescriptionId || !m_deps.entities) return;
    feed(m_deps.entities->observe<Invoice>(), u"Fehler beim Laden der Rechnungen."_qs, [this](const std::vector<Invoice>& list) {
        // The feed delivers the invoices of all prescriptions, so the matching is done here. One
        // invoice that belongs to this prescription and counts as billed is enough; an empty list
        // gives false.
        const bool billed = std::any_of(list.begin(), list.end(), [&](const Invoice& i) {
            return i.prescriptionId == m_prescriptionId && invoiceCountsAsBilled(i);
        });
        // Changes to unrelated invoices also arrive here, and this check keeps them from
        // triggering a notification.
        if (billed == prescriptionBilled) return;
        prescriptionBilled = billed;
        notify();
    });
}

void AppointmentDetailViewModel::listenForNoShowInvoice() {
    if (!m_appointmentId || !m_deps.entities) return;
    feed(m_deps.entities->observe<Invoice>(), u"Fehler beim Laden der Rechnungen."_qs, [this](const std::vector<Invoice>& list) {
        std::optional<Invoice> found = noShowInvoiceFor(list, *m_appointmentId);
        const std::optional<qint64> newId = found ? found->id : std::nullopt;
        const std::optional<qint64> oldId = noShowInvoice ? noShowInvoice->id : std::nullopt;
        // Invoices are compared by id alone, so a notification goes out when one appears,
        // disappears or is replaced by another.
        if (newId == oldId) return;
        noShowInvoice = std::move(found);
        notify();
    });
}

void AppointmentDetailViewModel::listenForPatient() {
    if (!m_patientId || !m_deps.patients) return;
    feed(m_deps.patients->observePatientWithDetailsById(*m_patientId), u"Fehler beim Laden des Patienten."_qs,
         [this](const std::optional<PatientWithDetails>& p) { announce(state().copyWith({.patientWithDetails = p})); });
}

void AppointmentDetailViewModel::listenForAppointment() {
    if (!m_appointmentId || !m_deps.appointments) return;
    feed(m_deps.appointments->observeAppointment(*m_appointmentId), u"Fehler beim Laden des Termins."_qs,
         [this](const std::optional<Appointment>& a) { onAppointment(a); });
}

void AppointmentDetailViewModel::onAppointment(const std::optional<Appointment>& value) {
    if (value) {
        const QString report = value->report.value_or(QString());
        // A missing report is read as empty text, so it matches an empty editor. The text is set
        // only when it differs, which leaves the editor alone when the feed returns what it
        // already shows.
        if (report != reportController.text()) reportController.setText(report);
        // Both copies in the state are replaced in one announcement, so readers of appointment()
        // and of currentAppointment() do not see different versions in between.
        announce(state().copyWith(
            {.appointment = state().appointment().copyWith({.appointment = *value}), .observedAppointment = *value}));
    } else {
        announce(state().copyWith({.observedAppointment = std::nullopt}));
    }
    // The next appointment is measured from this one's start, so it must be worked out again when
    // this one is moved, even if the patient's list has not changed. It has to follow the
    // announcement, because it reads the reference from the state.
    updateNextAppointment();
}

void AppointmentDetailViewModel::listenForPatientAppointments() {
    if (!m_patientId || !m_deps.appointments) return;
    feed(m_deps.appointments->observeAppointmentsForPatient(*m_patientId), u"Fehler beim Laden der Termine."_qs,
         [this](const std::vector<AppointmentWithDetails>& list) {
             patientAppointments = list;
             updateNextAppointment();
         });
}

// Called from both the appointment feed and the patient's appointment feed, so it does not matter
// which of them delivers first.
void AppointmentDetailViewModel::updateNextAppointment() {
    const Appointment& reference = state().currentAppointment();
    std::optional<AppointmentWithDetails> next;
    for (const AppointmentWithDetails& d : patientAppointments) {
        const Appointment& a = d.appointment;
        // Only a strictly later start qualifies, so a second appointment at the same time is not
        // the next one.
        if (a.id == reference.id || a.deleted || a.wasCanceled() || !(a.start > reference.start)) continue;
        // Keeps the earliest candidate in a single pass, so patientAppointments needs no
        // particular order. With starts of 15:00, 11:00 and 13:00 after a reference at 10:00,
        // 11:00 wins; on equal starts the first in the list stays.
        if (!next || a.start < next->appointment.start) next = d;
    }
    const auto idOf = [](const std::optional<AppointmentWithDetails>& d) {
        return d ? d->appointment.id : std::nullopt;
    };
    const auto startOf = [](const std::optional<AppointmentWithDetails>& d) {
        return d ? std::optional<Timestamp>(d->appointment.start) : std::nullopt;
    };
    // The start is compared along with the id so that moving the same next appointment still
    // notifies. Without any such change the listeners are left in peace.
    if (idOf(next) == idOf(nextAppointment) && startOf(next) == startOf(nextAppointment)) return;
    nextAppointment = std::move(next);
    notify();
}

void AppointmentDetailViewModel::listenForTherapistDayAppointments() {
    if (!m_dayTherapistId || !m_deps.appointments) return;
    // The source covers all therapists and days; onTherapistDay does the narrowing on every
    // delivery.
    feed(m_deps.appointments->observeAppointmentsWithDetails(), std::nullopt,
         [this](const std::vector<AppointmentWithDetails>& all) { onTherapistDay(all); });
}

void AppointmentDetailViewModel::onTherapistDay(const std::vector<AppointmentWithDetails>& all) {
    const QDate today = Clock::now().toLocal().date();
    const Timestamp from = Timestamp::localMidnight(today);
    // The end is the next calendar day's local midnight, not the start plus 24 hours, so days with
    // a clock change, which last 23 or 25 hours, are still covered exactly.
    const Timestamp until = Timestamp::localMidnight(today.addDays(1));
    std::vector<AppointmentWithDetails> kept;
    for (const AppointmentWithDetails& d : all) {
        const Appointment& a = d.appointment;
        // m_dayTherapistId can be dereferenced because listenForTherapistDayAppointments starts
        // this feed only when it is set.
        if (a.therapistId != *m_dayTherapistId || a.deleted || a.wasCanceled() || a.blocker) continue;
        // The range includes its start and excludes its end: 00:00 today is kept, 00:00 tomorrow
        // is not.
        if (a.start < from || !(a.start < until)) continue;
        kept.push_back(d);
    }
    // The neighbour methods and the day label use positions in this list, so it must be in order
    // before it is stored.
    std::stable_sort(kept.begin(), kept.end(), byStart);
    therapistDayAppointments = std::move(kept);
    notify();
}

void AppointmentDetailViewModel::listenForPatientRecords() {
    if (!m_patientId) return;
    const qint64 id = *m_patientId;
    // Each service is checked on its own, so a missing one drops only its own records and the
    // other feeds still start.
    if (m_deps.painAreas)
        feed(m_deps.painAreas->observePainAreasForPatient(id), u"Fehler beim Laden der Beschwerden."_qs,
             [this](const std::vector<PainArea>& list) { announce(state().copyWith({.painAreas = list})); });
    if (m_deps.complaints)
        feed(m_deps.complaints->observeForPatient(id), std::nullopt,
             [this](const std::vector<Complaint>& list) { announce(state().copyWith({.complaints = list})); });
    if (m_deps.images) {
        feed(m_deps.images->observeImagesForPatient(id), u"Fehler beim Laden der Bilder."_qs,
             [this](const std::vector<PatientImage>& list) {
                 // The state receives only images that are not documents, so patientImages can be
                 // shorter than the delivered list.
                 std::vector<PatientImage> media;
                 for (const PatientImage& i : list)
                     if (!i.isDocument()) media.push_back(i);
                 announce(state().copyWith({.patientImages = std::move(media)}));
             });
        (void)loadPatientImages();
    }
    if (m_deps.signatures)
        feed(m_deps.signatures->observeByPatient(id), std::nullopt,
             [this](const std::vector<PatientSignature>& list) { announce(state().copyWith({.signatures = list})); });
}

void AppointmentDetailViewModel::listenForPracticeRecords() {
    if (m_deps.entities) {
        feed(m_deps.entities->observe<OfficeDocument>(), std::nullopt, [this](const std::vector<OfficeDocument>& list) {
            announce(state().copyWith({.officeDocuments = list}));
        });
        feed(m_deps.entities->observe<Treatment>(), u"Fehler beim Laden der Behandlungen."_qs,
             [this](const std::vector<Treatment>& list) { announce(state().copyWith({.availableTreatments = list})); });
        feed(m_deps.entities->observe<Room>(), u"Fehler beim Laden der Räume."_qs, [this](const std::vector<Room>& list) {
            // The delivered list is const, so a copy is sorted. Case is ignored, but the names are
            // compared as text: "Raum 10" comes before "Raum 2".
            std::vector<Room> sorted = list;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Room& a, const Room& b) { return a.name.toLower() < b.name.toLower(); });
            announce(state().copyWith({.rooms = std::move(sorted)}));
        });
    }
    if (m_deps.office)
        feed(m_deps.office->observeOffice(), std::nullopt, [this](const std::optional<Office>& o) { onOffice(o); });
}

void AppointmentDetailViewModel::onOffice(const std::optional<Office>& value) {
    office = value;
    // office is a member outside the state, and consentPendingCount reads it. Listeners must
    // therefore hear of every change, even when the two flags below stay the same.
    notify();
    // A missing office and an unset flag both count as switched off.
    const bool rooms = value && value->roomManagementEnabled.value_or(false);
    const bool homeVisits = value && value->homeVisitsEnabled.value_or(false);
    if (rooms == state().roomManagementEnabled() && homeVisits == state().homeVisitsEnabled()) return;
    announce(state().copyWith({.roomManagementEnabled = rooms, .homeVisitsEnabled = homeVisits}));
}

QCoro::Task<void> AppointmentDetailViewModel::loadPatientImages() {
    // The loading flag in the state also serves as a lock: a second call while a load is running
    // returns at once. This works because the flag is set before the first suspension.
    if (!m_patientId || !m_deps.images || state().isImagesLoading()) co_return;
    const OwnerGuard alive(this, m_alive);
    const Reporter out{&toast(), context()};
    PatientImageService* images = m_deps.images;
    const qint64 id = *m_patientId;
    announce(state().copyWith({.isImagesLoading = true}));
    bool failed = false;
    // The exception is caught here so that the flag is reset after a failure too; otherwise the
    // lock above would block every later load. The images themselves are not returned but reach
    // the state through the feed.
    try {
        co_await images->loadImagesForPatient(id);
    } catch (...) {
        failed = true;
    }
    if (failed) out.error(u"Bilder konnten nicht geladen werden."_qs);
    // The owner may have gone during the load, and announce must then not be called. The error
    // message above does not need this check.
    if (alive) announce(state().copyWith({.isImagesLoading = false}));
}

QCoro::Task<void> AppointmentDetailViewModel::refreshSignatures() {
    if (!m_patientId || !m_deps.signatures) co_return;
    const OwnerGuard alive(this, m_alive);
    // Takes a single value from the same source the signature feed observes, so the caller can
    // wait until the state holds the current list.
    const std::optional<std::vector<PatientSignature>> list = co_await m_deps.signatures->observeByPatient(*m_patientId).first();
    // If no value came, the signatures already in the state stay as they are; an empty list, by
    // contrast, is a valid result and replaces them.
    if (!alive || !list) co_return;
    announce(state().copyWith({.signatures = *list}));
}

}  // namespace halvex
