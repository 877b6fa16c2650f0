#pragma once

#include "data/entities/enums/enum_table.h"

#include <QDate>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace halvex {

// ---- GkvPrescriptionCategory: the category of a statutory prescription.

enum class GkvPrescriptionCategory { initial, followUp, outsideRegularCase, blanko };

struct GkvPrescriptionCategoryEntry {
    GkvPrescriptionCategory member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<GkvPrescriptionCategory> {
    static constexpr QStringView typeName = u"GkvPrescriptionCategory";
    static constexpr std::array<GkvPrescriptionCategoryEntry, 4> entries{{
        {GkvPrescriptionCategory::initial, u"initial", u"initial", u"Erstverordnung"},
        {GkvPrescriptionCategory::followUp, u"followUp", u"follow_up", u"Folgeverordnung"},
        {GkvPrescriptionCategory::outsideRegularCase, u"outsideRegularCase", u"outside_regular_case",
         u"Außerhalb des Regelfalls"},
        {GkvPrescriptionCategory::blanko, u"blanko", u"blanko", u"Blankoverordnung"},
    }};
};

// The member whose stored text equals the text exactly.
std::optional<GkvPrescriptionCategory> gkvPrescriptionCategoryFromDbValue(OptText text);

// ---- GkvCoPaymentStatus: the patient's co-payment duty.

enum class GkvCoPaymentStatus { liable, exempt };

struct GkvCoPaymentStatusEntry {
    GkvCoPaymentStatus member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<GkvCoPaymentStatus> {
    static constexpr QStringView typeName = u"GkvCoPaymentStatus";
    static constexpr std::array<GkvCoPaymentStatusEntry, 2> entries{{
        {GkvCoPaymentStatus::liable, u"liable", u"liable", u"Zuzahlungspflichtig"},
        {GkvCoPaymentStatus::exempt, u"exempt", u"exempt", u"Befreit"},
    }};
};

std::optional<GkvCoPaymentStatus> gkvCoPaymentStatusFromDbValue(OptText text);

// ---- GkvInterruptionMark: the interruption mark of a statutory prescription.

enum class GkvInterruptionMark { therapeutic, illness, vacation };

struct GkvInterruptionMarkEntry {
    GkvInterruptionMark member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<GkvInterruptionMark> {
    static constexpr QStringView typeName = u"GkvInterruptionMark";
    static constexpr std::array<GkvInterruptionMarkEntry, 3> entries{{
        {GkvInterruptionMark::therapeutic, u"therapeutic", u"T", u"T — therapeutisch indiziert"},
        {GkvInterruptionMark::illness, u"illness", u"K", u"K — Krankheit"},
        {GkvInterruptionMark::vacation, u"vacation", u"F", u"F — Ferien/Urlaub"},
    }};
};

// The text trimmed and in upper case (none read as empty) against the stored texts.
std::optional<GkvInterruptionMark> gkvInterruptionMarkFromDbValue(OptText text);

// ---- Co-payment collection attempts, kept as JSON text by the prescription.

struct GkvCoPaymentAttempt {
    QDate date;
    QString note;

    // None unless an object whose "date" parses as ISO-8601 (a zoned value counts by its UTC day);
    // "note" absent reads as empty.
    static std::optional<GkvCoPaymentAttempt> fromJson(const nlohmann::ordered_json& value);
    // {"date": local midnight without zone designator, "note"}.
    nlohmann::ordered_json toJson() const;
};

// A JSON array of {"date": local midnight without zone designator, "note"} in list order.
QString encodeCoPaymentAttempts(const std::vector<GkvCoPaymentAttempt>& attempts);
// Blank or invalid text gives the empty list; entries that are no object or whose date does not
// parse are skipped.
std::vector<GkvCoPaymentAttempt> parseCoPaymentAttempts(OptText text);

}  // namespace halvex
