/*
 * Builds the JSON that stands for a record when it is compared or hashed, and the short texts that
 * name a value without showing its content. The records with details become arrays of fixed
 * positions, put together from the content of their parts through the two helpers.
 */
#include "ui/shared/navigation/route_values.h"

namespace halvex::route_values {

namespace {

template <typename T>
Json optionalContent(const std::optional<T>& v) {
    // A missing value becomes JSON null, so the parts after it keep their positions.
    return v ? content(*v) : Json();
}

template <typename T>
Json listContent(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(content(e));
    return out;
}

}  // namespace

// Passes false to toJson, whereas the header's template for other records calls it without an
// argument.
Json content(const Patient& v) { return v.toJson(false); }

Json content(const PatientWithDetails& v) {
    return Json::array({content(v.patient), optionalContent(v.therapist), optionalContent(v.nextAppointment)});
}

Json content(const PrescriptionWithDetails& v) {
    Json counts = Json::array();
    // Each entry becomes a pair, so a count of 3 for id 12 gives [12,3].
    for (const auto& [id, count] : v.treatmentCounts) counts.push_back(Json::array({id, count}));
    return Json::array({content(v.prescription), listContent(v.appointments), listContent(v.treatments), counts});
}

Json content(const AppointmentWithDetails& v) {
    return Json::array({content(v.appointment), content(v.therapist), content(v.patient), listContent(v.treatments),
                        optionalContent(v.painArea), optionalContent(v.room), v.isFirstAppointment, v.isLastAppointment,
                        v.anamnesisMissing, v.patientHasUnsignedDocuments, v.prescriptionIncomplete, v.hasHeldMail});
}

Json content(const TherapistWithDetails& v) {
    return Json::array({content(v.therapist), listContent(v.treatments), listContent(v.absences),
                        listContent(v.workingHours), listContent(v.shifts), listContent(v.meetings)});
}

QString text(const Json& v) {
    // Anything but an object gives just its type name, such as "array".
    if (!v.is_object()) return QString::fromUtf8(v.type_name());
    QStringList keys;
    for (const auto& [key, value] : v.items()) keys << QString::fromStdString(key);
    return u"Json{"_qs + keys.join(u", "_qs) + u'}';
}

// Id 7 of a Patient gives "Patient(id: 7)", a missing id "Patient(id: null)".
QString recordText(const char* type, std::optional<qint64> id) {
    return QString::fromUtf8(type) + QStringLiteral("(id: ") + (id ? QString::number(*id) : QStringLiteral("null")) +
           u')';
}

}  // namespace halvex::route_values
