#pragma once

#include "data/entities/db/appointment.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/room.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/treatment.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace halvex {

// An appointment with the records the calendar shows beside it and its computed flags; never
// stored. For a blocker the patient is blockerPlaceholderPatient(), there are no treatments and
// no pain area, and all six flags are false.
struct AppointmentWithDetails {
    friend bool operator==(const AppointmentWithDetails&, const AppointmentWithDetails&) = default;
    Appointment appointment;
    Therapist therapist;
    Patient patient;
    std::vector<Treatment> treatments;  // in the order of the appointment's treatment links
    std::optional<PainArea> painArea;   // of the newest complaint created by the appointment's end
    std::optional<Room> room;           // only with room management enabled
    bool isFirstAppointment = false;
    bool isLastAppointment = false;
    bool anamnesisMissing = false;
    bool patientHasUnsignedDocuments = false;
    bool prescriptionIncomplete = false;
    bool hasHeldMail = false;

    static constexpr QStringView kOnlyAppointmentText = u"Einziger Termin dieses Patienten";
    static constexpr QStringView kFirstAppointmentText = u"Erster Termin dieses Patienten";
    static constexpr QStringView kLastAppointmentText = u"Letzter Termin dieses Patienten";
    static constexpr QStringView kAnamnesisMissingText = u"Anamnesebogen wurde noch nicht ausgefüllt";
    static constexpr QStringView kUnsignedDocumentsText = u"Aktuelle Dokumente wurden noch nicht unterschrieben";
    static constexpr QStringView kPrescriptionIncompleteText = u"Rezept ist unvollständig, muss gescannt werden";

    struct Changes {
        std::optional<Appointment> appointment;
        std::optional<std::vector<Treatment>> treatments;
    };
    // Only the given ones of the two replaced; the other ten fields copied unchanged.
    AppointmentWithDetails copyWith(Changes c) const;

    // The texts of the set indicators: position (only, first or last), anamnesis, documents, prescription.
    QStringList indicatorTexts() const;
};

// The shared patient of blockers: "Freier" "Termin", no id, practice 0, consents on, never stored.
const Patient& blockerPlaceholderPatient();

// ---- The rules of the computed flags, over the records of one patient.

struct AppointmentPosition {
    bool isFirst = false;
    bool isLast = false;
};

// The place of an appointment among the patient's counted appointments: not deleted, not
// cancelled, no blockers, ordered by start and then id (none as 0). An appointment without id, or
// one that is not counted, is neither first nor last.
AppointmentPosition appointmentPosition(const Appointment& appointment,
                                        const std::vector<Appointment>& patientAppointments);

// The patient has no complaint that is neither deleted nor completed.
bool anamnesisMissing(const std::vector<Complaint>& patientComplaints);

// The pain area of the newest complaint (deleted ones included) created no later than `end`.
std::optional<PainArea> latestPainArea(const std::vector<Complaint>& patientComplaints, const Timestamp& end);

// The versions of the practice's current texts of the two documents every patient signs.
struct CurrentDocumentVersions {
    QString datenschutz;
    QString einwilligung;
};

// For "datenschutz" or "einwilligung" the patient has no live signature, or the latest one (by
// signing time) is of another version than the current text.
bool hasUnsignedDocuments(const std::vector<PatientSignature>& patientSignatures,
                          const CurrentDocumentVersions& current);

// The appointment's prescription is a live, non-orphan prescription without scan (URL and path
// blank) or without prescription date. False without a prescription.
bool prescriptionIncomplete(const std::optional<qint64>& prescriptionId,
                            const std::vector<Prescription>& prescriptions);

// The patient has an e-mail address and the appointment is named in a held mail of the practice.
bool hasHeldMail(const Patient& patient, const std::optional<qint64>& appointmentId,
                 const QSet<qint64>& heldMailAppointmentIds);

// The appointment's room, when the practice manages rooms (deleted rooms included).
std::optional<Room> attachedRoom(const Appointment& appointment, const std::vector<Room>& rooms, const Office& office);

}  // namespace halvex
