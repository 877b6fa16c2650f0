#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A treatment's therapy type: always "physiotherapie" or "sporttherapie", whatever it is built from.
class TherapyTypeText {
public:
    TherapyTypeText() : m_value(normalize(std::nullopt)) {}
    TherapyTypeText(const QString& text) : m_value(normalize(text)) {}
    TherapyTypeText(const std::optional<QString>& text) : m_value(normalize(text)) {}
    TherapyTypeText(std::nullopt_t) : TherapyTypeText() {}

    const QString& value() const { return m_value; }
    operator const QString&() const { return m_value; }
    friend bool operator==(const TherapyTypeText&, const TherapyTypeText&) = default;

    // "sporttherapie" when the text (absent read as empty) trimmed and lower-cased is that word,
    // otherwise "physiotherapie".
    static QString normalize(const std::optional<QString>& text);

private:
    QString m_value;
};

// One treatment of the practice's catalogue (table "treatment").
struct Treatment {
    friend bool operator==(const Treatment&, const Treatment&) = default;
    std::optional<qint64> id;
    QString name;
    std::optional<QString> shortName;
    qint64 duration = 0;  // minutes
    qint64 officeId = 0;
    bool withoutTherapist = false;  // needs only a room
    std::optional<qint64> durationPrivate;
    qint64 priceCents = 0;
    std::optional<qint64> bgPriceCents;
    std::optional<qint64> selfPayPriceCents;
    std::optional<QString> positionNumber;  // statutory position number
    bool initialConsultation = false;
    TherapyTypeText therapyType;
    bool deleted = false;

    static QString normalizeTherapyType(const std::optional<QString>& text) { return TherapyTypeText::normalize(text); }

    // Snake-case keys with camel-case fallbacks for the prices, position number, initial
    // consultation and therapy type. Throws TypeError on missing required values and wrong kinds.
    static Treatment fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
