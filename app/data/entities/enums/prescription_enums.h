#pragma once

#include "data/entities/enums/enum_table.h"
#include "data/entities/enums/patient_enums.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace halvex {

// ---- PrescriptionFormType: the printed form of a prescription; the first four are statutory.

enum class PrescriptionFormType {
    statutory,
    statutoryBlanko,
    dentist,
    dischargeManagement,
    private_,
    professionalAssociation,
    other,
};

struct PrescriptionFormTypeEntry {
    PrescriptionFormType member;
    QStringView name, stored, label;
    std::optional<InsuranceType> defaultInsuranceType;
    bool showsIcd10;
};
template <>
struct EnumTable<PrescriptionFormType> {
    static constexpr QStringView typeName = u"PrescriptionFormType";
    static constexpr std::array<PrescriptionFormTypeEntry, 7> entries{{
        {PrescriptionFormType::statutory, u"statutory", u"statutory", u"Kasse", InsuranceType::law, true},
        {PrescriptionFormType::statutoryBlanko, u"statutoryBlanko", u"statutory_blanko", u"Kasse Blanko",
         InsuranceType::law, true},
        {PrescriptionFormType::dentist, u"dentist", u"dentist", u"Zahnarzt", InsuranceType::law, false},
        {PrescriptionFormType::dischargeManagement, u"dischargeManagement", u"discharge_management",
         u"Entlassmanagement", InsuranceType::law, true},
        {PrescriptionFormType::private_, u"private", u"private", u"Privat", InsuranceType::private_, false},
        {PrescriptionFormType::professionalAssociation, u"professionalAssociation", u"professional_association",
         u"Berufsgenossenschaft", InsuranceType::professionalAssociation, false},
        {PrescriptionFormType::other, u"other", u"other", u"Sonstiges", std::nullopt, false},
    }};
};

inline std::optional<InsuranceType> defaultInsuranceType(PrescriptionFormType f) {
    return enumEntry(f).defaultInsuranceType;
}
inline bool showsIcd10(PrescriptionFormType f) { return enumEntry(f).showsIcd10; }
inline bool isStatutoryForm(PrescriptionFormType f) { return int(f) <= int(PrescriptionFormType::dischargeManagement); }

// Absent or blank gives none; otherwise the member whose stored text equals the text trimmed and
// lower-cased.
std::optional<PrescriptionFormType> prescriptionFormTypeFromDbValue(OptText text);
// A recognised form name of any kind (null: absent): the stored text, else contained words.
std::optional<PrescriptionFormType> prescriptionFormTypeFromScanValue(const nlohmann::ordered_json& value);
std::optional<PrescriptionFormType> defaultPrescriptionFormTypeFor(std::optional<InsuranceType> insurance);
// Declaration order: the statutory forms only when allowed (or equal to `current`), the others always.
std::vector<PrescriptionFormType> selectablePrescriptionFormTypes(
    bool statutoryAllowed, std::optional<PrescriptionFormType> current = std::nullopt);

// ---- PrescriptionScanEngine: how a photographed prescription is read.

enum class PrescriptionScanEngine { ai, ocr };

struct PrescriptionScanEngineEntry {
    PrescriptionScanEngine member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<PrescriptionScanEngine> {
    static constexpr QStringView typeName = u"PrescriptionScanEngine";
    static constexpr std::array<PrescriptionScanEngineEntry, 2> entries{{
        {PrescriptionScanEngine::ai, u"ai", u"ai", u"KI (Standard)"},
        {PrescriptionScanEngine::ocr, u"ocr", u"ocr", u"Texterkennung (OCR)"},
    }};
};

inline QString value(PrescriptionScanEngine e) { return storedText(e); }
// The member whose value equals the text exactly; `ai` otherwise.
PrescriptionScanEngine prescriptionScanEngineFromValue(OptText text);

}  // namespace halvex
