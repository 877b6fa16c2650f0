#include "data/services/appointments/appointment_details_join.h"
#include "data/services/messages/sent_email_status.h"

#include "data/services/documents/practice_documents.h"
#include "data/services/prescriptions/prescription_completeness.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace halvex {

namespace {

template <typename T>
QHash<qint64, const T*> indexById(const std::vector<T>& rows) {
    QHash<qint64, const T*> index;
    index.reserve(qsizetype(rows.size()));
    for (const auto& r : rows)
        if (r.id) index.insert(*r.id, &r);  // a later row with the same id replaces an earlier one
    return index;
}

bool counted(const Appointment& a) { return !a.deleted && !a.wasCanceled() && !a.blocker; }

bool before(const Appointment& a, const Appointment& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.id.value_or(0) < b.id.value_or(0);
}

struct Position {
    const Appointment* first = nullptr;
    const Appointment* last = nullptr;
};

struct LatestSignatures {
    const PatientSignature* datenschutz = nullptr;
    const PatientSignature* einwilligung = nullptr;
};

}  // namespace

std::vector<AppointmentWithDetails> joinAppointmentsWithDetails(const AppointmentJoinInputs& in) {
    // 1. The practice and its room management.
    const std::optional<Office> office = in.offices.empty() ? std::nullopt : std::optional<Office>(in.offices.front());
    const bool roomsOn = office && office->roomManagementEnabled == true;

    // 2. Indexes by id.
    const auto rooms = indexById(in.rooms);
    const auto therapists = indexById(in.therapists);
    const auto patients = indexById(in.patients);
    const auto treatments = indexById(in.treatments);
    const auto prescriptions = indexById(in.prescriptions);

    // 3–4. Complaints per patient, newest first, and whether one is open.
    QHash<qint64, std::vector<const Complaint*>> complaintsByPatient;
    QSet<qint64> openComplaint;
    for (const auto& c : in.complaints) {
        complaintsByPatient[c.patientId].push_back(&c);
        if (!c.deleted && !c.isCompleted) openComplaint.insert(c.patientId);
    }
    for (auto& list : complaintsByPatient)
        std::stable_sort(list.begin(), list.end(),
                         [](const Complaint* a, const Complaint* b) { return b->createdAt < a->createdAt; });

    // 5. Appointments named in held mails.
    const std::set<qint64> heldIds = appointmentIdsWithHeldMail(in.sentEmails);

    // 6. The versions of the current texts.
    const QString privacyVersion = practiceDocumentVersionFor(u"datenschutz"_qs, in.documents, office);
    const QString consentVersion = practiceDocumentVersionFor(u"einwilligung"_qs, in.documents, office);

    // 7–8. The latest live signature per patient and kind; patients who signed both current versions.
    QHash<qint64, LatestSignatures> latest;
    for (const auto& s : in.signatures) {
        if (s.deleted) continue;
        const PatientSignature** slot = nullptr;
        if (s.documentType == u"datenschutz")
            slot = &latest[s.patientId].datenschutz;
        else if (s.documentType == u"einwilligung")
            slot = &latest[s.patientId].einwilligung;
        else
            continue;
        if (!*slot || (*slot)->signedAt < s.signedAt) *slot = &s;
    }
    QSet<qint64> signedCurrent;
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        const auto& l = it.value();
        if (l.datenschutz && l.einwilligung && l.datenschutz->documentVersion == privacyVersion &&
            l.einwilligung->documentVersion == consentVersion)
            signedCurrent.insert(it.key());
    }

    // 9. Incomplete prescriptions: a live, non-orphan one without scan or date.
    auto incomplete = [&](const std::optional<qint64>& id) {
        if (!id) return false;
        const Prescription* p = prescriptions.value(*id, nullptr);
        if (!p || p->deleted || p->isOrphan()) return false;
        const auto check = PrescriptionCompletenessInput::fromPrescription(*p, false);
        return !check.hasScan || !check.date;
    };

    // 10. First and last counted appointment per patient.
    QHash<qint64, Position> positions;
    for (const auto& a : in.appointments) {
        if (!counted(a)) continue;
        Position& p = positions[a.patientId];
        if (!p.first || before(a, *p.first)) p.first = &a;
        if (!p.last || before(*p.last, a)) p.last = &a;
    }

    // 11. Treatments per appointment, in link order.
    QHash<qint64, std::vector<Treatment>> treatmentsByAppointment;
    for (const auto& link : in.links)
        if (const Treatment* t = treatments.value(link.treatmentId, nullptr))
            treatmentsByAppointment[link.appointmentId].push_back(*t);

    auto roomOf = [&](const Appointment& a) -> std::optional<Room> {
        if (!roomsOn || !a.roomId) return std::nullopt;
        if (const Room* r = rooms.value(*a.roomId, nullptr)) return *r;
        return std::nullopt;
    };

    // 12. One pass over the appointments.
    std::vector<AppointmentWithDetails> out;
    out.reserve(in.appointments.size());
    for (const auto& a : in.appointments) {
        const Therapist* therapist = therapists.value(a.therapistId, nullptr);
        if (!therapist) continue;
        if (a.blocker) {
            out.push_back(AppointmentWithDetails{
                .appointment = a, .therapist = *therapist, .patient = blockerPlaceholderPatient(), .room = roomOf(a)});
            continue;
        }
        const Patient* patient = patients.value(a.patientId, nullptr);
        if (!patient) continue;
        AppointmentWithDetails d{.appointment = a, .therapist = *therapist, .patient = *patient};
        if (a.id) {
            if (auto t = treatmentsByAppointment.constFind(*a.id); t != treatmentsByAppointment.cend())
                d.treatments = t.value();
        }
        if (auto c = complaintsByPatient.constFind(a.patientId); c != complaintsByPatient.cend()) {
            for (const Complaint* complaint : c.value())
                if (complaint->createdAt <= a.end) {
                    d.painArea = complaint->toPainArea();
                    break;
                }
        }
        d.room = roomOf(a);
        if (a.id) {
            if (auto p = positions.constFind(a.patientId); p != positions.cend()) {
                d.isFirstAppointment = p->first->id && *p->first->id == *a.id;
                d.isLastAppointment = p->last->id && *p->last->id == *a.id;
            }
        }
        d.anamnesisMissing = !openComplaint.contains(a.patientId);
        d.patientHasUnsignedDocuments = !signedCurrent.contains(a.patientId);
        d.prescriptionIncomplete = incomplete(a.prescriptionId);
        d.hasHeldMail = a.id && patient->email && !patient->email->trimmed().isEmpty() && heldIds.count(*a.id) > 0;
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace halvex
