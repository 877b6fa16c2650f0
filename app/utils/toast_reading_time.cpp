/*
 * Counts words at 200 a minute, adds a fixed part and clamps the sum: 20 words without an action
 * give 6,000 + 1,000 = 7,000 ms.
 */
#include "utils/toast_reading_time.h"

#include <QRegularExpression>

#include <algorithm>

namespace halvex {

std::chrono::milliseconds toastReadingTime(const QString& message, bool hasAction) {
    static const QRegularExpression whitespace(u"\\s+"_qs);
    const qint64 words = message.trimmed().split(whitespace, Qt::SkipEmptyParts).size();
    const qint64 reading = words * 60'000 / 200;
    const qint64 total = reading + (hasAction ? 3'000 : 1'000);
    return std::chrono::milliseconds(std::clamp<qint64>(total, 4'000, 12'000));
}

}  // namespace halvex
