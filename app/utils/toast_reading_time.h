#pragma once

#include <QString>

#include <chrono>

namespace halvex {

// The display time of a toast: 1 s (3 s with an action) plus 300 ms per word, limited to 4 … 12 s.
// Every word counts, also those that the toast cuts off.
std::chrono::milliseconds toastReadingTime(const QString& message, bool hasAction = false);

}  // namespace halvex
