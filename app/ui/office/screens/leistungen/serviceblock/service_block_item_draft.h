#pragma once

#include <QString>

#include <optional>

namespace halvex {

// A fee item as it is edited (a service block's position, an appointment's fee item); a copy may
// change the price and the analogue flag only.
struct ServiceBlockItemDraft {
    std::optional<qint64> id;  // the stored item it was read from; none for a new item
    QString type;
    QString code;
    QString name;
    qint64 priceCents = 0;
    bool isAnalog = false;

    ServiceBlockItemDraft copyWith(std::optional<qint64> price, std::optional<bool> analog) const {
        ServiceBlockItemDraft d = *this;
        if (price) d.priceCents = *price;
        if (analog) d.isAnalog = *analog;
        return d;
    }
    // The position's key: type, "|" and code.
    QString key() const { return type + u'|' + code; }
    friend bool operator==(const ServiceBlockItemDraft&, const ServiceBlockItemDraft&) = default;
};

}  // namespace halvex
