#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

namespace halvex {

// Completes after the next frame of the application's shown window has been drawn, or after the limit;
// at once when no window is shown.
QCoro::Task<void> afterNextShownFrame(std::chrono::milliseconds limit);

}  // namespace halvex
