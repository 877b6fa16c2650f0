#pragma once

#include "core/crash_reporter.h"

#include <stdexcept>
#include <vector>

namespace halvex::test {

// Keeps every message it is given; can be told to fail.
class RecordingCrashReporter : public CrashReporter {
public:
    void captureMessage(const CrashMessage& message) override {
        messages.push_back(message);
        if (failing) throw std::runtime_error("crash reporting is down");
    }
    std::vector<CrashMessage> messages;
    bool failing = false;
};

}  // namespace halvex::test
