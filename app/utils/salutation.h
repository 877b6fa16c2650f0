#pragma once

#include <QString>

#include <optional>

namespace halvex {

// The form of address of patient-facing texts: informal "du" or formal "Sie"; stored as "informal" and
// "formal".
enum class Salutation { informal, formal };

// The practice's choice: always informal, always formal, or ask each patient once; stored as
// "informal", "formal" and "ask".
enum class SalutationPolicy { informal, formal, ask };

QString toDb(Salutation salutation);
QString toDb(SalutationPolicy policy);

// Trimmed and lower-cased: "formal" and "ask" are theirs; every other text and none are informal.
SalutationPolicy salutationPolicyFromString(const std::optional<QString>& text);
// Trimmed and lower-cased "formal" is formal, everything else informal.
Salutation salutationFromString(const std::optional<QString>& text);
// Trimmed and lower-cased "formal" or "informal"; none for every other text.
std::optional<Salutation> salutationTryParse(const std::optional<QString>& text);

// The form for one patient: the patient's own stored choice when it parses, else formal only for the
// formal policy (a patient of an "ask" practice who was not asked yet is addressed informally).
Salutation resolveSalutation(const std::optional<QString>& policy, const std::optional<QString>& patientValue);
// Whether the patient still has to be asked: the policy is "ask" and the patient's value does not parse.
bool salutationQuestionPending(const std::optional<QString>& policy, const std::optional<QString>& patientValue);

}  // namespace halvex
