/*
 * Holds the process-wide throttle window for lists and forwards failed combinations to crash
 * reporting. Open pipelines learn of a shorter window through one shared stream, while a longer
 * one applies from the next window on.
 */
#include "data/services/details/universal_details_service.h"

namespace halvex {

namespace {
UniversalDetailsService::Duration& debounceSlot() {
    static UniversalDetailsService::Duration window = UniversalDetailsService::kDefaultCombineDebounce;
    return window;
}
}  // namespace

UniversalDetailsService::Duration UniversalDetailsService::combineDebounce() { return debounceSlot(); }

Stream<UniversalDetailsService::Duration> UniversalDetailsService::combineDebounceShortenings() {
    static Stream<Duration> shortenings;
    return shortenings;
}

// The new value is stored before it is announced, so a listener already reads it. Going from 150
// ms to 2 s announces nothing; going back emits 150 ms.
void UniversalDetailsService::setCombineDebounce(Duration window) {
    const Duration before = std::exchange(debounceSlot(), window);
    if (window < before) combineDebounceShortenings().add(window);
}

void UniversalDetailsService::reportCombinerFailure(CrashReporter* reporter, const QString& resultType,
                                                    std::exception_ptr error) {
    if (!reporter) return;
    CrashScope scope;
    scope.tags.insert(u"detailType"_qs, resultType);
    // C++ exceptions carry no stack trace. A failing report must not end the stream.
    reportExceptionDetached(*reporter, std::move(error), QString(), std::move(scope));
}

}  // namespace halvex
