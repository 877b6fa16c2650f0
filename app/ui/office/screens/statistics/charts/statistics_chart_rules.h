#pragma once

#include <QtGlobal>

namespace halvex {

// The age chart's axis step for its highest count.
qint64 ageAxisStep(qint64 maxCount);
// Every how many bars a bottom label stands, for the chart's width (44 per label, 50 for the axis).
int ageLabelStep(int barCount, qreal chartWidth);
// The width of one bar for the number of bars.
int ageBarWidth(int barCount);

}  // namespace halvex
