#pragma once

#include "data/entities/db/treatment.h"
#include "data/entities/enums/appointment_enums.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// ---- Selection and counts

// The treatments that are not initial consultations, in their order.
std::vector<Treatment> selectableTreatments(const std::vector<Treatment>& treatments);
// Sport therapy: the treatments marked "sporttherapie"; every other type: all the others.
std::vector<Treatment> treatmentsForTherapyType(const std::vector<Treatment>& treatments, AppointmentType type);
// 1 for an initial consultation; else the stored count, 1 without id or entry.
qint64 prescribedTreatmentCount(const Treatment& treatment, const std::map<qint64, qint64>& counts);
// The counts with every listed initial consultation (with id) set to 1.
std::map<qint64, qint64> normalizedTreatmentCounts(const std::vector<Treatment>& treatments,
                                                   const std::map<qint64, qint64>& counts);

// One row of a fee agreement.
struct FeeAgreementRow {
    QString name;
    qint64 count = 0;
    qint64 unitPriceCents = 0;
    friend bool operator==(const FeeAgreementRow&, const FeeAgreementRow&) = default;
};

// ---- Short names

// Lower case, German umlauts and ß spelled out, common accents dropped.
QString normalizeForMatch(const QString& text);
// normalizeForMatch with everything but a–z and 0–9 removed.
QString compactTreatmentKey(const QString& text);

struct TreatmentShortNameRule {
    QStringView key;
    QStringView shortName;
};
// The fixed rules in the order they are tried.
const std::vector<TreatmentShortNameRule>& treatmentShortNameRules();
// The standard short name ("KG", "MLD-45" …) of a treatment name; none when no rule matches.
std::optional<QString> standardTreatmentShortNameFor(const QString& name);

// ---- Text fingerprints of document versions

// 32-bit FNV-1a over the UTF-16 code units (each unit XORed in whole).
quint32 fnv1a32Hash(const QString& text);
// A backslash before each "\", "=", ",", ":" and "|".
QString canonicalFingerprintEscape(const QString& text);

}  // namespace halvex
