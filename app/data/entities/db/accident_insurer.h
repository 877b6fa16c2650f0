#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// An accident insurer (Berufsgenossenschaft) with its postal address.
struct AccidentInsurer {
    std::optional<qint64> id;
    qint64 officeId = 0;
    QString name;
    std::optional<QString> ik;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> zip;
    std::optional<QString> city;
    std::optional<QString> email;
    bool deleted = false;

    // Throws TypeError when office_id or name is missing or a value has another kind.
    static AccidentInsurer fromJson(const Json& row);
    Json toJson() const;

    // Fields to replace; a field left out (or given as none) keeps its value. id and deleted always stay.
    struct Changes {
        std::optional<qint64> officeId;
        std::optional<QString> name;
        std::optional<QString> ik;
        std::optional<QString> street;
        std::optional<QString> houseNumber;
        std::optional<QString> zip;
        std::optional<QString> city;
        std::optional<QString> email;
    };
    AccidentInsurer copyWith(const Changes& changes) const;

    // "zip city" and "street houseNumber", each part trimmed, blank parts left out.
    QString cityLine() const;
    QString streetLine() const;
    friend bool operator==(const AccidentInsurer&, const AccidentInsurer&) = default;
};

}  // namespace halvex
