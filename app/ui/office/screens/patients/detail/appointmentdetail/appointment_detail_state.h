/*
 * Describes everything the appointment detail page shows as one value, together with the change
 * set that produces the next value. A caller fills just the fields it wants to change and passes
 * them to copyWith, which is const and returns a new state, so a state already handed out does not
 * change under its reader. Readers go through const references and spans into the state's own
 * members. When the status or time of the appointment matters they ask currentAppointment(), which
 * picks between the two rows the state holds.
 */
#pragma once

#include "data/billing/heilpraktiker/heilpraktiker_catalog_entry.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/patient_image.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/room.h"
#include "data/entities/db/treatment.h"
#include "data/entities/row/copy_arg.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_item_draft.h"

#include <QObject>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace halvex {

// The changes of one AppointmentDetailState::copyWith. The three nullable records are replaced by
// an explicit none; every other field keeps its value when not given.
struct AppointmentDetailStateChanges {
    // An empty optional means "keep". To empty a list, pass an engaged optional that holds an
    // empty vector; leaving the field out keeps the old entries.
    std::optional<AppointmentWithDetails> appointment;
    // These records need three cases: not given, given as none, and given with a value. A plain
    // optional has just two, so its empty state would have to mean both "keep" and "clear".
    CopyArg<Appointment> observedAppointment;
    CopyArg<PrescriptionWithDetails> prescription;
    CopyArg<PatientWithDetails> patientWithDetails;
    std::optional<std::vector<PainArea>> painAreas;
    std::optional<std::vector<Complaint>> complaints;
    std::optional<std::vector<PatientImage>> patientImages;
    std::optional<std::vector<PatientSignature>> signatures;
    std::optional<std::vector<OfficeDocument>> officeDocuments;
    std::optional<std::vector<Treatment>> availableTreatments;
    std::optional<std::vector<Room>> rooms;
    std::optional<bool> roomManagementEnabled;
    std::optional<bool> homeVisitsEnabled;
    std::optional<bool> isImagesLoading;
    std::optional<std::vector<ServiceBlockItemDraft>> heilpraktikerItems;
    std::optional<std::vector<HeilpraktikerCatalogEntry>> heilpraktikerCatalog;
    std::optional<std::vector<HeilpraktikerServiceBlock>> serviceBlocks;
};

// The screen state of one appointment's detail page: the joined appointment it was opened with (its
// inner row kept current), the latest local row, and the records around it. Lists are read-only views.
class AppointmentDetailState {
    // A gadget exposes its properties to the meta-object system without being a QObject, so the
    // state stays copyable. It has no signals, so a change must be announced by whoever owns the
    // state.
    Q_GADGET
    Q_PROPERTY(bool roomManagementEnabled READ roomManagementEnabled)
    Q_PROPERTY(bool homeVisitsEnabled READ homeVisitsEnabled)
    Q_PROPERTY(bool isImagesLoading READ isImagesLoading)
public:
    AppointmentDetailState() = default;
    // Starts with the opened appointment alone: no observed row, no prescription or patient
    // record, empty lists and all three flags false.
    explicit AppointmentDetailState(AppointmentWithDetails appointment) : m_appointment(std::move(appointment)) {}

    const AppointmentWithDetails& appointment() const { return m_appointment; }
    const std::optional<Appointment>& observedAppointment() const { return m_observedAppointment; }
    const std::optional<PrescriptionWithDetails>& prescription() const { return m_prescription; }
    const std::optional<PatientWithDetails>& patientWithDetails() const { return m_patientWithDetails; }
    // The span points into the member vector. It must not outlive this state, so do not take one
    // from a temporary such as the direct result of copyWith.
    std::span<const PainArea> painAreas() const { return m_painAreas; }
    std::span<const Complaint> complaints() const { return m_complaints; }
    std::span<const PatientImage> patientImages() const { return m_patientImages; }
    std::span<const PatientSignature> signatures() const { return m_signatures; }
    std::span<const OfficeDocument> officeDocuments() const { return m_officeDocuments; }
    std::span<const Treatment> availableTreatments() const { return m_availableTreatments; }
    std::span<const Room> rooms() const { return m_rooms; }
    bool roomManagementEnabled() const { return m_roomManagementEnabled; }
    bool homeVisitsEnabled() const { return m_homeVisitsEnabled; }
    bool isImagesLoading() const { return m_isImagesLoading; }
    std::span<const ServiceBlockItemDraft> heilpraktikerItems() const { return m_heilpraktikerItems; }
    std::span<const HeilpraktikerCatalogEntry> heilpraktikerCatalog() const { return m_heilpraktikerCatalog; }
    std::span<const HeilpraktikerServiceBlock> serviceBlocks() const { return m_serviceBlocks; }

    // The observed row when there is one, else the inner row of the opened appointment.
    const Appointment& currentAppointment() const {
        // This covers the appointment row alone; joined data such as the patient is still read
        // through appointment().
        return m_observedAppointment ? *m_observedAppointment : m_appointment.appointment;
    }

    // Nothing reaches the page through this call by itself: the result has to be handed on, as
    // detachFromPrescription() does with announce().
    AppointmentDetailState copyWith(AppointmentDetailStateChanges c) const;
    // "AppointmentDetailState(appointment: …, observedAppointment: …, …)" over the 17 fields in order.
    QString toString() const;
    // Equal states must give equal hashes, so whatever enters the hash must also count in
    // operator==.
    std::size_t hash() const;
    friend bool operator==(const AppointmentDetailState& a, const AppointmentDetailState& b);

private:
    AppointmentWithDetails m_appointment;
    // Empty until a row has been observed; currentAppointment() falls back to the opened one until
    // then.
    std::optional<Appointment> m_observedAppointment;
    std::optional<PrescriptionWithDetails> m_prescription;
    std::optional<PatientWithDetails> m_patientWithDetails;
    std::vector<PainArea> m_painAreas;
    std::vector<Complaint> m_complaints;
    std::vector<PatientImage> m_patientImages;
    std::vector<PatientSignature> m_signatures;
    std::vector<OfficeDocument> m_officeDocuments;
    std::vector<Treatment> m_availableTreatments;
    std::vector<Room> m_rooms;
    // The flags need these initialisers: the defaulted constructor would otherwise leave them
    // indeterminate.
    bool m_roomManagementEnabled = false;
    bool m_homeVisitsEnabled = false;
    bool m_isImagesLoading = false;
    std::vector<ServiceBlockItemDraft> m_heilpraktikerItems;
    std::vector<HeilpraktikerCatalogEntry> m_heilpraktikerCatalog;
    std::vector<HeilpraktikerServiceBlock> m_serviceBlocks;
};

}  // namespace halvex
