#pragma once

#include <functional>

namespace halvex::bench {

// Runs `f` once after the last benchmark of the run (in reverse order of registration): shared
// fixtures that outlive one benchmark end there.
void atEnd(std::function<void()> f);

}  // namespace halvex::bench
