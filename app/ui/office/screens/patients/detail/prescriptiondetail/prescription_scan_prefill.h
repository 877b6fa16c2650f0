#pragma once

#include "core/timestamp.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/db/treatment.h"
#include "data/entities/enums/patient_enums.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The rules that turn the values of a recognised prescription (a map from keys to values of any JSON
// kind) into form values. Values are read through their text form.

// The text form of a scan value: a text as it is, an integer in decimal, a fractional number with its
// fraction ("5.0"), a boolean as "true"/"false", null as empty, lists and maps as compact JSON.
QString scanValueText(const Json& value);
// The text form of the key's value; empty when the key is missing.
QString scanText(const Json& data, const char* key);

// "-" in the text: ISO 8601; otherwise "dd.MM.yyyy". A calendar date gives local midnight.
std::optional<Timestamp> parseScanDate(const QString& text);

// "privat" gives private insurance, else "gesetzlich" statutory; anything else none.
std::optional<InsuranceType> insuranceTypeFromScan(const QString& text);

// The digits of the text when there are exactly nine (LANR and BSNR), else none.
std::optional<QString> nineDigitsFromScan(const QString& text);
// The phone number without any "/", trimmed.
QString phoneFromScan(const QString& text);
// A whole number greater than 0 in its plain decimal form, else none.
std::optional<QString> positiveWholeNumberFromScan(const QString& text);
// A boolean as it is; a text "yes", "ja" or "true" (any case) gives true; anything else none.
std::optional<bool> urgentFromScan(const Json& value);
// "doctor_signature_present": missing false, a boolean negated, else the texts "no", "false", "nein".
bool scanMissesDoctorSignature(const Json& data);

// One treatment named on a prescription: how often, and its name in lower case.
struct ScannedTreatment {
    qint64 count = 1;
    QString shortName;
    friend bool operator==(const ScannedTreatment&, const ScannedTreatment&) = default;
};

// "KG: 10", "KG=10", "6x MT", "6 MT" or a bare name (with the default count); none for an empty text.
std::optional<ScannedTreatment> parseTreatmentToken(const QString& text, qint64 defaultCount);
// The treatments of the map's "treatments" (a list of maps or texts, or one comma-separated text), with
// "number_of_appointments" as the default count (1 when it is not a whole number).
std::vector<ScannedTreatment> parseScannedTreatments(const Json& data);
// The catalogue's treatment for a scanned name: by short name, then by the name's standard short name,
// then by its full name; the first hit in catalogue order.
std::optional<Treatment> matchScannedTreatment(const QString& name, const std::vector<Treatment>& catalogue);

// The accident insurer a scanned text names: by IK contained in the text, else the single insurer with
// that normalised name, else the single one whose normalised name (6 characters or more) contains the
// text or lies within it.
std::optional<AccidentInsurer> matchAccidentInsurer(const std::optional<QString>& text,
                                                    const std::vector<AccidentInsurer>& insurers);
// Lower case, umlauts and ß spelt out, every run of other characters than a-z and 0-9 one blank, trimmed.
QString normalizedInsurerName(const QString& text);

}  // namespace halvex
