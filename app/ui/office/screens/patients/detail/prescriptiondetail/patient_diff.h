#pragma once

#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// One difference between the prescription's copy of the patient data and the patient record.
struct PatientFieldDiff {
    QString key;              // the patient's backend column
    QString label;            // "Vorname", "PLZ", …
    QString patientVal;       // trimmed, "–" when empty
    QString prescriptionVal;  // trimmed, never empty
    friend bool operator==(const PatientFieldDiff&, const PatientFieldDiff&) = default;
};

namespace patient_diff_icons {
constexpr int name = 0xEA67;     // badge
constexpr int birthday = 0xE7E9; // cake
constexpr int address = 0xE0C8;  // location_on
constexpr int other = 0xE3C9;    // edit
}  // namespace patient_diff_icons

// The seven compared keys in display order: "first_name", "last_name", "birth_date", "street",
// "house_number", "zip", "city".
const std::vector<QString>& patientDiffKeys();
QString patientDiffLabel(const QString& key);
int patientDiffIcon(const QString& key);

// The display texts of a compared key ("dd.MM.yyyy" for the birth date); empty when absent or unknown.
QString prescriptionDiffValue(const Prescription& prescription, const QString& key);
QString patientDiffValue(const Patient& patient, const QString& key);

// The listed differences: keys not dismissed on the prescription, whose prescription value is not
// blank and differs from the patient's (trimmed texts, letter case counts).
std::vector<PatientFieldDiff> patientDiffs(const Patient& patient, const Prescription& prescription);
inline bool hasPatientDiffs(const Patient& patient, const Prescription& prescription) {
    return !patientDiffs(patient, prescription).empty();
}
inline int patientDiffCount(const Patient& patient, const Prescription& prescription) {
    return int(patientDiffs(patient, prescription).size());
}

// What a take-over writes for a key: the prescription's text untrimmed, the birth date as the ISO text
// of its local date-time; none when absent or unknown.
std::optional<QString> prescriptionValueForKey(const QString& key, const Prescription& prescription);
// The patient with the key's field set to the value (the birth date parsed and taken as local time);
// unchanged for other keys.
Patient patientWithField(const Patient& patient, const QString& key, const QString& value);
// The patient with "location" of the fields, when they hold a text under it.
Patient withLocationFromFields(const Patient& patient, const nlohmann::ordered_json& fields);
// The stored keys followed by the new ones not yet among them, in order, each once.
QStringList mergedDismissedKeys(const QStringList& stored, const QStringList& added);

}  // namespace halvex
