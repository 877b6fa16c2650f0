#pragma once

#include "bench_support.h"
#include "stand_in.h"

namespace halvex::bench {

// The one backend stand-in of a run: started by the first benchmark that needs it and stopped after the
// last benchmark, so that a benchmark never stops it under the ones that follow.
inline test::StandIn& sharedStandIn() {
    static bool started = false;
    test::StandIn& standIn = test::StandIn::instance();
    if (!started) {
        standIn.start();
        started = true;
        atEnd([] { test::StandIn::instance().stop(); });
    }
    return standIn;
}

}  // namespace halvex::bench
