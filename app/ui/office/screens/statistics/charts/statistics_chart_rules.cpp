/*
 * Chooses the age chart's axis step, label spacing and bar width so that labels and bars stay
 * readable as counts and bars grow.
 */
#include "ui/office/screens/statistics/charts/statistics_chart_rules.h"

#include <cmath>

namespace halvex {

qint64 ageAxisStep(qint64 maxCount) {
    if (maxCount <= 5) return 1;
    if (maxCount <= 10) return 2;
    if (maxCount <= 25) return 5;
    if (maxCount <= 50) return 10;
    // Rounds up, so five steps cover the highest count: 51 gives 11, reaching 55.
    return (maxCount + 4) / 5;
}

int ageLabelStep(int barCount, qreal chartWidth) {
    if (barCount <= 1 || chartWidth - 50 <= 0) return 1;
    const int slots = int(std::floor((chartWidth - 50) / 44));
    if (slots >= barCount) return 1;
    // Rounds up as well: 20 bars at width 490 have 10 slots, so every second bar is labelled.
    if (slots >= 1) return (barCount + slots - 1) / slots;
    return barCount;
}

int ageBarWidth(int barCount) { return barCount < 11 ? 18 : barCount < 16 ? 12 : 8; }

}  // namespace halvex
