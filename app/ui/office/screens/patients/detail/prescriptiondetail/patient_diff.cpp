#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"

#include <QSet>

namespace halvex {

namespace {

QString text(const std::optional<QString>& v) { return v.value_or(QString()); }

QString dateText(const std::optional<Timestamp>& t) {
    return t ? t->toLocal().date().toString(u"dd.MM.yyyy"_qs) : QString();
}

}  // namespace

const std::vector<QString>& patientDiffKeys() {
    static const std::vector<QString> keys{u"first_name"_qs, u"last_name"_qs,    u"birth_date"_qs, u"street"_qs,
                                           u"house_number"_qs, u"zip"_qs, u"city"_qs};
    return keys;
}

QString patientDiffLabel(const QString& key) {
    if (key == u"first_name") return u"Vorname"_qs;
    if (key == u"last_name") return u"Nachname"_qs;
    if (key == u"birth_date") return u"Geburtsdatum"_qs;
    if (key == u"street") return u"Straße"_qs;
    if (key == u"house_number") return u"Hausnummer"_qs;
    if (key == u"zip") return u"PLZ"_qs;
    if (key == u"city") return u"Ort"_qs;
    return key;
}

int patientDiffIcon(const QString& key) {
    if (key == u"first_name" || key == u"last_name") return patient_diff_icons::name;
    if (key == u"birth_date") return patient_diff_icons::birthday;
    if (key == u"street" || key == u"house_number" || key == u"zip" || key == u"city") return patient_diff_icons::address;
    return patient_diff_icons::other;
}

QString prescriptionDiffValue(const Prescription& r, const QString& key) {
    if (key == u"first_name") return text(r.firstName);
    if (key == u"last_name") return text(r.lastName);
    if (key == u"birth_date") return dateText(r.birthDate);
    if (key == u"street") return text(r.patientStreet);
    if (key == u"house_number") return text(r.patientHouseNumber);
    if (key == u"zip") return text(r.patientZipCode);
    if (key == u"city") return text(r.patientCity);
    return {};
}

QString patientDiffValue(const Patient& p, const QString& key) {
    if (key == u"first_name") return p.firstName;
    if (key == u"last_name") return p.lastName;
    if (key == u"birth_date") return dateText(p.birthDate);
    if (key == u"street") return text(p.street);
    if (key == u"house_number") return text(p.houseNumber);
    if (key == u"zip") return text(p.zip);
    if (key == u"city") return text(p.city);
    return {};
}

std::vector<PatientFieldDiff> patientDiffs(const Patient& patient, const Prescription& prescription) {
    const QSet<QString> dismissed(prescription.dismissedPatientDiffKeys.begin(),
                                  prescription.dismissedPatientDiffKeys.end());
    std::vector<PatientFieldDiff> out;
    for (const QString& key : patientDiffKeys()) {
        if (dismissed.contains(key)) continue;
        const QString mine = patientDiffValue(patient, key).trimmed();
        const QString theirs = prescriptionDiffValue(prescription, key).trimmed();
        if (theirs.isEmpty() || theirs == mine) continue;
        out.push_back({key, patientDiffLabel(key), mine.isEmpty() ? u"–"_qs : mine, theirs});
    }
    return out;
}

std::optional<QString> prescriptionValueForKey(const QString& key, const Prescription& r) {
    if (key == u"birth_date")
        return r.birthDate ? std::optional<QString>(r.birthDate->toLocal().toIsoString()) : std::nullopt;
    if (key == u"first_name") return r.firstName;
    if (key == u"last_name") return r.lastName;
    if (key == u"street") return r.patientStreet;
    if (key == u"house_number") return r.patientHouseNumber;
    if (key == u"zip") return r.patientZipCode;
    if (key == u"city") return r.patientCity;
    return std::nullopt;
}

Patient patientWithField(const Patient& patient, const QString& key, const QString& value) {
    Patient p = patient;
    if (key == u"first_name") p.firstName = value;
    else if (key == u"last_name") p.lastName = value;
    else if (key == u"birth_date") {
        const auto parsed = Timestamp::parseIso(value);
        p.birthDate = parsed ? std::optional<Timestamp>(parsed->toLocal()) : std::nullopt;
    } else if (key == u"street") p.street = value;
    else if (key == u"house_number") p.houseNumber = value;
    else if (key == u"zip") p.zip = value;
    else if (key == u"city") p.city = value;
    return p;
}

Patient withLocationFromFields(const Patient& patient, const nlohmann::ordered_json& fields) {
    if (!fields.is_object() || !fields.contains("location") || !fields["location"].is_string()) return patient;
    Patient p = patient;
    p.location = QString::fromStdString(fields["location"].get<std::string>());
    return p;
}

QStringList mergedDismissedKeys(const QStringList& stored, const QStringList& added) {
    QStringList merged;
    for (const QString& k : stored)
        if (!merged.contains(k)) merged << k;
    for (const QString& k : added)
        if (!merged.contains(k)) merged << k;
    return merged;
}

}  // namespace halvex
