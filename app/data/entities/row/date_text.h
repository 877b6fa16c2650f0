#pragma once

#include "core/timestamp.h"

#include <QString>

#include <cstdlib>

namespace halvex {

// The value's own calendar date (no zone conversion) as "YYYY-MM-DD", the year padded with zeros to
// four digits ("0987-01-02"; a negative year keeps its sign before the padded digits).
inline QString paddedDateText(const Timestamp& t) {
    const QDate d = t.date();
    const int y = d.year();
    return (y < 0 ? u"-"_qs : QString()) + QString::number(std::abs(y)).rightJustified(4, u'0') + u'-' +
           QString::number(d.month()).rightJustified(2, u'0') + u'-' + QString::number(d.day()).rightJustified(2, u'0');
}

}  // namespace halvex
