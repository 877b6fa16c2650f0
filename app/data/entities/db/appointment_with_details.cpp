#include "data/entities/db/appointment_with_details.h"

#include <algorithm>

namespace halvex {

AppointmentWithDetails AppointmentWithDetails::copyWith(Changes c) const {
    AppointmentWithDetails out = *this;
    if (c.appointment) out.appointment = std::move(*c.appointment);
    if (c.treatments) out.treatments = std::move(*c.treatments);
    return out;
}

QStringList AppointmentWithDetails::indicatorTexts() const {
    QStringList out;
    if (isFirstAppointment && isLastAppointment)
        out << kOnlyAppointmentText.toString();
    else if (isFirstAppointment)
        out << kFirstAppointmentText.toString();
    else if (isLastAppointment)
        out << kLastAppointmentText.toString();
    if (anamnesisMissing) out << kAnamnesisMissingText.toString();
    if (patientHasUnsignedDocuments) out << kUnsignedDocumentsText.toString();
    if (prescriptionIncomplete) out << kPrescriptionIncompleteText.toString();
    return out;
}

const Patient& blockerPlaceholderPatient() {
    static const Patient placeholder{.firstName = u"Freier"_qs, .lastName = u"Termin"_qs, .officeId = 0};
    return placeholder;
}

AppointmentPosition appointmentPosition(const Appointment& appointment,
                                        const std::vector<Appointment>& patientAppointments) {
    auto counted = [&](const Appointment& a) {
        return a.patientId == appointment.patientId && !a.deleted && !a.wasCanceled() && !a.blocker;
    };
    if (!appointment.id || !counted(appointment)) return {};
    const Appointment* first = nullptr;
    const Appointment* last = nullptr;
    auto before = [](const Appointment& a, const Appointment& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.id.value_or(0) < b.id.value_or(0);
    };
    for (const auto& a : patientAppointments) {
        if (!counted(a)) continue;
        if (!first || before(a, *first)) first = &a;
        if (!last || before(*last, a)) last = &a;
    }
    return {.isFirst = first && first->id == appointment.id, .isLast = last && last->id == appointment.id};
}

bool anamnesisMissing(const std::vector<Complaint>& patientComplaints) {
    return std::none_of(patientComplaints.begin(), patientComplaints.end(),
                        [](const Complaint& c) { return !c.deleted && !c.isCompleted; });
}

std::optional<PainArea> latestPainArea(const std::vector<Complaint>& patientComplaints, const Timestamp& end) {
    const Complaint* newest = nullptr;
    for (const auto& c : patientComplaints)
        if (c.createdAt <= end && (!newest || newest->createdAt < c.createdAt)) newest = &c;
    if (!newest) return std::nullopt;
    return newest->toPainArea();
}

bool hasUnsignedDocuments(const std::vector<PatientSignature>& patientSignatures,
                          const CurrentDocumentVersions& current) {
    auto unsignedDocument = [&](QStringView type, const QString& version) {
        const PatientSignature* latest = nullptr;
        for (const auto& s : patientSignatures)
            if (!s.deleted && s.documentType == type && (!latest || latest->signedAt < s.signedAt)) latest = &s;
        return !latest || latest->documentVersion != version;
    };
    return unsignedDocument(u"datenschutz", current.datenschutz) ||
           unsignedDocument(u"einwilligung", current.einwilligung);
}

bool prescriptionIncomplete(const std::optional<qint64>& prescriptionId,
                            const std::vector<Prescription>& prescriptions) {
    if (!prescriptionId) return false;
    const auto it = std::find_if(prescriptions.begin(), prescriptions.end(),
                                 [&](const Prescription& p) { return !p.deleted && p.id == prescriptionId; });
    if (it == prescriptions.end() || it->isOrphan()) return false;
    auto blank = [](const std::optional<QString>& s) { return !s || s->trimmed().isEmpty(); };
    return (blank(it->scanImageUrl) && blank(it->scanImagePath)) || !it->date;
}

bool hasHeldMail(const Patient& patient, const std::optional<qint64>& appointmentId,
                 const QSet<qint64>& heldMailAppointmentIds) {
    if (!patient.email || patient.email->trimmed().isEmpty() || !appointmentId) return false;
    return heldMailAppointmentIds.contains(*appointmentId);
}

std::optional<Room> attachedRoom(const Appointment& appointment, const std::vector<Room>& rooms, const Office& office) {
    if (office.roomManagementEnabled != true || !appointment.roomId) return std::nullopt;
    const auto it = std::find_if(rooms.begin(), rooms.end(), [&](const Room& r) { return r.id == appointment.roomId; });
    if (it == rooms.end()) return std::nullopt;
    return *it;
}

}  // namespace halvex
