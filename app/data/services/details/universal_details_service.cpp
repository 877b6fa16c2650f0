#include "data/services/details/universal_details_service.h"

namespace halvex {

namespace {
UniversalDetailsService::Duration& debounceSlot() {
    static UniversalDetailsService::Duration window = UniversalDetailsService::kDefaultCombineDebounce;
    return window;
}
}  // namespace

UniversalDetailsService::Duration UniversalDetailsService::combineDebounce() { return debounceSlot(); }

void UniversalDetailsService::setCombineDebounce(Duration window) { debounceSlot() = window; }

void UniversalDetailsService::reportCombinerFailure(CrashReporter* reporter, const QString& resultType,
                                                    const QString& error, const QString& stackTrace) {
    if (!reporter) return;
    try {
        reporter->reportError(error, stackTrace, {{u"detailType"_qs, resultType}});
    } catch (...) {
        // A failing report must not end the stream.
    }
}

}  // namespace halvex
