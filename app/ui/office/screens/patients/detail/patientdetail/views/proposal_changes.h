#pragma once

#include "data/entities/db/base_entity.h"
#include "core/timestamp.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_signature.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace halvex {

// One master-data key a patient may change in the questionnaire: its key, label and icon code point.
struct MasterDataKey {
    const char* key;
    const char16_t* label;
    int icon;
    // The icon is of the rounded style.
    bool rounded = false;
};
// The reviewed keys, in the order of the review list.
std::span<const MasterDataKey> masterDataKeys();
// The icon of a key; U+F097 for any other.
int masterDataIconForKey(const QString& key);
bool masterDataIconRounded(const QString& key);

// One field a proposal would change: the values prepared for display ("–" for no stored value) and,
// once deduplicated, the proposal it comes from.
struct MasterDataChange {
    QString key;
    QString label;
    QString newValue;
    QString oldValue;
    std::optional<PatientSignature> proposal;
    friend bool operator==(const MasterDataChange&, const MasterDataChange&) = default;
};

// A proposed value as text: absent gives the empty text, a truth value "true" or "false", a text itself,
// anything else its JSON form; trimmed.
QString proposedValueText(const Json& data, const std::string& key);
// The proposal's data; an empty object when it has none.
Json proposalData(const PatientSignature& proposal);
// The stored value of a key as text: the birth date as its local calendar date (yyyy-MM-dd), "beihilfe"
// as "true" or "false", the insurance type as its stored text; the empty text for none.
QString rawCurrentPatientValue(const QString& key, const Patient& patient);
// Compared form: the date part of a birth date; a title or gender as its member name (by name, or by
// label without case); other values unchanged.
QString normalizeForCompare(const QString& key, const QString& value);
// Shown form: the date part of a birth date; titles, genders and insurance types by their labels;
// "Ja"/"Nein" for Beihilfe; other values unchanged.
QString normalizeForDisplay(const QString& key, const QString& value);

// What the patient page's field of the key says against a proposed value (its e-mail and phone checks),
// or none when the field would take it.
std::optional<QString> proposedValueRefusal(const QString& key, const QString& value);

// The changes of one proposal, in key order: a non-empty proposed value that differs from the stored one.
std::vector<MasterDataChange> masterDataChangedFields(const PatientSignature& proposal, const Patient& patient);
// At most one change per key across the proposals: the latest signed proposal wins (on a tie the first
// in the list); in key order, each with its proposal.
std::vector<MasterDataChange> dedupedMasterDataChanges(std::span<const PatientSignature> proposals,
                                                       const Patient& patient);
// Whether a plain text comparison finds a proposed value that differs from the stored one (birth dates by
// their date part). An actionable proposal may still list no change after normalising.
bool proposalHasMasterDataChanges(const PatientSignature& proposal, const Patient& patient);

// The object entries of a complaint proposal's "complaints" list, in order.
std::vector<Json> proposedComplaints(const PatientSignature& proposal);

// "gerade eben", "vor 5 Min.", "vor 1 Stunde", "vor 3 Stunden", "vor 1 Tag", "vor 2 Tagen".
QString proposalRelativeTime(const Timestamp& at, const Timestamp& now);

}  // namespace halvex
