/*
 * Keeps one process-wide flag beside a replaying stream of it, so direct reads and subscribers
 * share one state.
 */
#include "data/services/office/messaging_switch.h"

namespace halvex {

namespace {

struct SwitchValue {
    bool enabled = true;
    Stream<bool> changes = [] {
        auto s = Stream<bool>::replaying();
        // Seeded with the same true as the flag, so an early subscriber gets a value at once.
        s.add(true);
        return s;
    }();
};

SwitchValue& value() {
    static SwitchValue v;
    return v;
}

}  // namespace

bool MessagingSwitch::enabled() { return value().enabled; }

void MessagingSwitch::set(bool enabled) {
    SwitchValue& v = value();
    // Setting the current value again ends here and emits nothing.
    if (v.enabled == enabled) return;
    v.enabled = enabled;
    v.changes.add(enabled);
}

Stream<bool> MessagingSwitch::changes() { return value().changes; }

}  // namespace halvex
