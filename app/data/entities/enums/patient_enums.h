#pragma once

#include "data/entities/enums/enum_table.h"

#include <optional>
#include <vector>

namespace halvex {

// ---- GenderType, stored as the member's name.

enum class GenderType { male, female, diverse, notSpecified };

struct GenderTypeEntry {
    GenderType member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<GenderType> {
    static constexpr QStringView typeName = u"GenderType";
    static constexpr std::array<GenderTypeEntry, 4> entries{{
        {GenderType::male, u"male", u"male", u"männlich"},
        {GenderType::female, u"female", u"female", u"weiblich"},
        {GenderType::diverse, u"diverse", u"diverse", u"divers"},
        {GenderType::notSpecified, u"notSpecified", u"notSpecified", u"Keine Angabe"},
    }};
};

// Trimmed and lower-cased: empty or absent gives none; female/weiblich/frau, male/männlich/herr,
// diverse/divers give their members; any other text gives `notSpecified`.
std::optional<GenderType> genderTypeFromValue(OptText text);
// True for "female", "weiblich" or "frau", trimmed and lower-cased.
bool isFemaleGender(OptText text);

// ---- TitleType: form of address or academic title, stored as the member's name.

enum class TitleType { herr, frau, dr, profDr, drMed, prof, empty };

struct TitleTypeEntry {
    TitleType member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<TitleType> {
    static constexpr QStringView typeName = u"TitleType";
    static constexpr std::array<TitleTypeEntry, 7> entries{{
        {TitleType::herr, u"herr", u"herr", u"Herr"},
        {TitleType::frau, u"frau", u"frau", u"Frau"},
        {TitleType::dr, u"dr", u"dr", u"Dr."},
        {TitleType::profDr, u"profDr", u"profDr", u"Prof. Dr."},
        {TitleType::drMed, u"drMed", u"drMed", u"Dr. med."},
        {TitleType::prof, u"prof", u"prof", u"Prof."},
        {TitleType::empty, u"empty", u"empty", u"Keine Angaben"},
    }};
};

// ---- InsuranceType: how a patient is insured; the stored text is the member's name.

enum class InsuranceType { private_, law, professionalAssociation, selfPayer, other };

struct InsuranceTypeEntry {
    InsuranceType member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<InsuranceType> {
    static constexpr QStringView typeName = u"InsuranceType";
    static constexpr std::array<InsuranceTypeEntry, 5> entries{{
        {InsuranceType::private_, u"private", u"private", u"Privat"},
        {InsuranceType::law, u"law", u"law", u"Gesetzlich"},
        {InsuranceType::professionalAssociation, u"professionalAssociation", u"professionalAssociation",
         u"Berufsgenossenschaft"},
        {InsuranceType::selfPayer, u"selfPayer", u"selfPayer", u"Selbstzahler"},
        {InsuranceType::other, u"other", u"other", u"Sonstige"},
    }};
};

inline QString dbValue(InsuranceType t) { return storedText(t); }
// The member whose stored text equals the text exactly.
std::optional<InsuranceType> insuranceTypeFromDbValue(OptText text);
bool isStatutoryInsurance(OptText text);
// Declaration order: `law` only when statutory insurance is allowed, `private` only when private
// insurance is allowed, the other three always, and `current` always.
std::vector<InsuranceType> selectableInsuranceTypes(bool statutoryAllowed, bool privateAllowed,
                                                    std::optional<InsuranceType> current = std::nullopt);

// ---- InsuranceScope: which patients the practice bills.

enum class InsuranceScope { both, privateOnly, statutoryOnly };

struct InsuranceScopeEntry {
    InsuranceScope member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<InsuranceScope> {
    static constexpr QStringView typeName = u"InsuranceScope";
    static constexpr std::array<InsuranceScopeEntry, 3> entries{{
        {InsuranceScope::both, u"both", u"both", u"Gesetzlich und privat"},
        {InsuranceScope::privateOnly, u"privateOnly", u"private_only", u"Nur privat"},
        {InsuranceScope::statutoryOnly, u"statutoryOnly", u"statutory_only", u"Nur gesetzlich"},
    }};
};

// The stored text trimmed and lower-cased; otherwise `privateOnly` when statutory billing is
// disabled and `both` when it is enabled or unknown.
InsuranceScope insuranceScopeFromValue(OptText text, std::optional<bool> gkvEnabled);

}  // namespace halvex
