#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// One fee position of the Heilpraktiker catalogue: a GebüH or GOÄ position with its fee range.
struct HeilpraktikerCatalogEntry {
    QString type;  // "GebüH" or "GOÄ"
    QString code;
    QString name;
    std::optional<QString> shortName;
    qint64 priceMinCents = 0;
    qint64 priceMaxCents = 0;

    // The position's key: type, "|" and code.
    QString key() const { return type + u'|' + code; }

    // A backend row: missing texts read as empty, a missing short name as none, missing prices as 0,
    // fractional prices truncated to whole cents.
    static HeilpraktikerCatalogEntry fromJson(const Json& row);
    friend bool operator==(const HeilpraktikerCatalogEntry&, const HeilpraktikerCatalogEntry&) = default;
};

}  // namespace halvex
