/*
 * Builds one details value per appointment from the appointment list and the related lists. The
 * related lists are first turned into lookup tables, which hold copies and outlive the call, so
 * later joins can reuse them together with the previous result. First/last positions are computed
 * from the appointments on each join and written last, over taken-over and newly built values
 * alike. A caller that keeps a joiner has to call relatedChanged() before joining with a changed
 * related list, or the old tables answer.
 */
#include "data/services/appointments/appointment_details_join.h"
#include "data/services/messages/sent_email_status.h"

#include "data/services/documents/practice_documents.h"
#include "data/services/prescriptions/prescription_completeness.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace halvex {

namespace {

// Copies: the joiner keeps them while the lists it was given are gone.
template <typename T>
QHash<qint64, T> indexById(const std::vector<T>& rows) {
    QHash<qint64, T> index;
    index.reserve(qsizetype(rows.size()));
    for (const auto& r : rows)
        if (r.id) index.insert(*r.id, r);  // a later row with the same id replaces an earlier one
    return index;
}

// Decides which appointments compete for first and last only; a cancelled one still gets details,
// with both flags false.
bool counted(const Appointment& a) { return !a.deleted && !a.wasCanceled() && !a.blocker; }

// Orders by start, then by id, so equal starts give the same result whatever the list order. A
// missing id sorts as 0, ahead of positive ids at the same start.
bool before(const Appointment& a, const Appointment& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.id.value_or(0) < b.id.value_or(0);
}

// Points into the appointment list given to join(), so it is valid only during that call.
struct Position {
    const Appointment* first = nullptr;
    const Appointment* last = nullptr;
};

// Points into the signature list and is used only while Related is being constructed.
struct LatestSignatures {
    const PatientSignature* datenschutz = nullptr;
    const PatientSignature* einwilligung = nullptr;
};

}  // namespace

// The indexes of the related lists, built once per change of any of them.
struct AppointmentDetailsJoiner::Related {
    std::optional<Office> office;
    bool roomsOn = false;
    QHash<qint64, Room> rooms;
    QHash<qint64, Therapist> therapists;
    QHash<qint64, Patient> patients;
    QHash<qint64, Prescription> prescriptions;
    QHash<qint64, std::vector<Complaint>> complaintsByPatient;  // newest first
    // Ids of patients with at least one complaint that is neither deleted nor completed.
    QSet<qint64> openComplaint;
    std::set<qint64> heldIds;
    QSet<qint64> signedCurrent;
    QHash<qint64, std::vector<Treatment>> treatmentsByAppointment;  // in link order

    explicit Related(const AppointmentJoinInputs& in) {
        // 1. The practice and its room management.
        office = in.offices.empty() ? std::nullopt : std::optional<Office>(in.offices.front());
        // Without an office, or without an explicit true, no appointment gets a room, even if its
        // room id is known.
        roomsOn = office && office->roomManagementEnabled == true;

        // 2. Indexes by id.
        rooms = indexById(in.rooms);
        therapists = indexById(in.therapists);
        patients = indexById(in.patients);
        // Needed only to resolve the links below; the matching treatments are copied per
        // appointment, so this index can stay local.
        const auto treatments = indexById(in.treatments);
        prescriptions = indexById(in.prescriptions);

        // 3–4. Complaints per patient, newest first, and whether one is open.
        for (const auto& c : in.complaints) {
            complaintsByPatient[c.patientId].push_back(c);
            if (!c.deleted && !c.isCompleted) openComplaint.insert(c.patientId);
        }
        // Newest first lets details() stop at the first complaint that is not too late. The stable
        // sort keeps list order between equal creation times.
        for (auto& list : complaintsByPatient)
            std::stable_sort(list.begin(), list.end(),
                             [](const Complaint& a, const Complaint& b) { return b.createdAt < a.createdAt; });

        // 5. Appointments named in held mails.
        heldIds = appointmentIdsWithHeldMail(in.sentEmails);

        // 6. The versions of the current texts.
        const QString privacyVersion = practiceDocumentVersionFor(u"datenschutz"_qs, in.documents, office);
        const QString consentVersion = practiceDocumentVersionFor(u"einwilligung"_qs, in.documents, office);

        // 7–8. The latest live signature per patient and kind; patients who signed both current versions.
        QHash<qint64, LatestSignatures> latest;
        for (const auto& s : in.signatures) {
            if (s.deleted) continue;
            // The slot points into the hash and is used up before the next signature can insert an
            // entry, as growth of the hash would leave it dangling.
            const PatientSignature** slot = nullptr;
            if (s.documentType == u"datenschutz")
                slot = &latest[s.patientId].datenschutz;
            else if (s.documentType == u"einwilligung")
                slot = &latest[s.patientId].einwilligung;
            else
                continue;
            // Only the signing time decides, not the version: a later signature of an old text
            // displaces an earlier one of the current text. With equal times the one listed first
            // stays.
            if (!*slot || (*slot)->signedAt < s.signedAt) *slot = &s;
        }
        // Both kinds must be present and current. A patient without signatures has no entry here
        // and therefore counts as unsigned.
        for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
            const auto& l = it.value();
            if (l.datenschutz && l.einwilligung && l.datenschutz->documentVersion == privacyVersion &&
                l.einwilligung->documentVersion == consentVersion)
                signedCurrent.insert(it.key());
        }

        // 11. Treatments per appointment, in link order.
        for (const auto& link : in.links)
            if (auto t = treatments.constFind(link.treatmentId); t != treatments.cend())
                treatmentsByAppointment[link.appointmentId].push_back(t.value());
    }

    // 9. Incomplete prescriptions: a live, non-orphan one without scan or date.
    bool incomplete(const std::optional<qint64>& id) const {
        if (!id) return false;
        const auto p = prescriptions.constFind(*id);
        // An unknown, deleted or orphan prescription is not reported, so the flag means a usable
        // record that still lacks something.
        if (p == prescriptions.cend() || p->deleted || p->isOrphan()) return false;
        const auto check = PrescriptionCompletenessInput::fromPrescription(p.value(), false);
        return !check.hasScan || !check.date;
    }

    std::optional<Room> roomOf(const Appointment& a) const {
        if (!roomsOn || !a.roomId) return std::nullopt;
        if (auto r = rooms.constFind(*a.roomId); r != rooms.cend()) return r.value();
        return std::nullopt;
    }

    // The details of one appointment without its first/last flags; none when its records are missing.
    std::optional<AppointmentWithDetails> details(const Appointment& a) const {
        // The therapist is looked up before the blocker case, so a blocker with an unknown
        // therapist is left out as well.
        const auto therapist = therapists.constFind(a.therapistId);
        if (therapist == therapists.cend()) return std::nullopt;
        // Blockers return early: their patient id is never looked up, and the flags below keep
        // their defaults.
        if (a.blocker)
            return AppointmentWithDetails{.appointment = a,
                                          .therapist = therapist.value(),
                                          .patient = blockerPlaceholderPatient(),
                                          .room = roomOf(a)};
        const auto found = patients.constFind(a.patientId);
        if (found == patients.cend()) return std::nullopt;
        const Patient* patient = &found.value();
        AppointmentWithDetails d{.appointment = a, .therapist = therapist.value(), .patient = *patient};
        if (a.id) {
            if (auto t = treatmentsByAppointment.constFind(*a.id); t != treatmentsByAppointment.cend())
                d.treatments = t.value();
        }
        if (auto c = complaintsByPatient.constFind(a.patientId); c != complaintsByPatient.cend()) {
            // Takes the newest complaint created no later than the end. With an end at 9:30 and
            // complaints from 9:31 and 9:30, the first is passed over and the second is used.
            for (const Complaint& complaint : c.value())
                if (complaint.createdAt <= a.end) {
                    d.painArea = complaint.toPainArea();
                    break;
                }
        }
        d.room = roomOf(a);
        d.anamnesisMissing = !openComplaint.contains(a.patientId);
        d.patientHasUnsignedDocuments = !signedCurrent.contains(a.patientId);
        d.prescriptionIncomplete = incomplete(a.prescriptionId);
        // A held mail counts only if the patient has an address that is not blank.
        d.hasHeldMail = a.id && patient->email && !patient->email->trimmed().isEmpty() && heldIds.count(*a.id) > 0;
        return d;
    }
};

namespace {

// Every field of the record: equal appointments have equal details while the related lists stay.
bool sameAppointment(const Appointment& a, const Appointment& b) {
    // A field added to Appointment has to be compared here too; otherwise a change in that field
    // alone would leave the old details in place.
    return a.id == b.id && a.patientId == b.patientId && a.therapistId == b.therapistId &&
           a.prescriptionId == b.prescriptionId && a.officeId == b.officeId && a.roomId == b.roomId &&
           a.start == b.start && a.end == b.end && a.status == b.status && a.type == b.type &&
           a.statusReason == b.statusReason && a.note == b.note && a.report == b.report &&
           a.reportUpdatedAt == b.reportUpdatedAt && a.createdAt == b.createdAt && a.nonBillable == b.nonBillable &&
           a.homeVisit == b.homeVisit && a.blocker == b.blocker && a.deleted == b.deleted;
}

// 10. First and last counted appointment per patient.
QHash<qint64, Position> positionsOf(const std::vector<Appointment>& appointments) {
    QHash<qint64, Position> positions;
    for (const auto& a : appointments) {
        if (!counted(a)) continue;
        // The entry is created only for a counted appointment, and the next two lines fill both
        // pointers, so no stored Position has a null one.
        Position& p = positions[a.patientId];
        if (!p.first || before(a, *p.first)) p.first = &a;
        if (!p.last || before(*p.last, a)) p.last = &a;
    }
    return positions;
}

void setPositionFlags(AppointmentWithDetails& d, const QHash<qint64, Position>& positions) {
    const Appointment& a = d.appointment;
    // A taken-over value still carries the flags of the previous join, so they are cleared before
    // the early return.
    d.isFirstAppointment = d.isLastAppointment = false;
    if (a.blocker || !a.id) return;
    if (auto p = positions.constFind(a.patientId); p != positions.cend()) {
        // If the earliest appointment has no id, nobody is first: with one without id on day 1 and
        // id 1 on day 3, id 1 is last but not first.
        d.isFirstAppointment = p->first->id && *p->first->id == *a.id;
        d.isLastAppointment = p->last->id && *p->last->id == *a.id;
    }
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// Related type.
AppointmentDetailsJoiner::AppointmentDetailsJoiner() = default;
AppointmentDetailsJoiner::~AppointmentDetailsJoiner() = default;

std::vector<AppointmentWithDetails> AppointmentDetailsJoiner::join(const AppointmentJoinInputs& in) {
    const bool full = !m_related || m_relatedChanged;
    if (full) m_related = std::make_unique<Related>(in);
    m_relatedChanged = false;
    const auto positions = positionsOf(in.appointments);

    // 12. One pass over the appointments: the details of an unchanged appointment are taken over.
    std::vector<AppointmentWithDetails> out;
    out.reserve(in.appointments.size());
    // The new index grows beside the old one, as m_index and m_last are still read throughout the
    // loop.
    QHash<qint64, qsizetype> index;
    index.reserve(qsizetype(in.appointments.size()));
    m_rejoined = 0;
    for (const auto& a : in.appointments) {
        const AppointmentWithDetails* kept = nullptr;
        // An appointment without id cannot be found again and is built on each join.
        if (!full && a.id)
            if (auto it = m_index.constFind(*a.id); it != m_index.cend() && sameAppointment(m_last[it.value()].appointment, a))
                kept = &m_last[it.value()];
        if (kept) {
            out.push_back(*kept);
        } else {
            auto d = m_related->details(a);
            // Appointments left out are neither counted nor indexed, so the next join tries them
            // again.
            if (!d) continue;
            ++m_rejoined;
            out.push_back(std::move(*d));
        }
        // Changes the copy in out; the kept value in m_last stays as it was.
        setPositionFlags(out.back(), positions);
        if (a.id) index.insert(*a.id, qsizetype(out.size()) - 1);
    }
    // Replaced only after the loop, because kept points into m_last. The caller gets its own list.
    m_last = out;
    m_index = std::move(index);
    return out;
}

// A new joiner has no tables yet, so this path always builds everything.
std::vector<AppointmentWithDetails> joinAppointmentsWithDetails(const AppointmentJoinInputs& in) {
    return AppointmentDetailsJoiner().join(in);
}

}  // namespace halvex
