/*
 * Provides a minimal StateViewModel over a two-field state, with setState made public so that a
 * test can put in a state directly.
 */
#pragma once

#include "ui/shared/view_model/state_view_model.h"

namespace halvex::test {

struct CounterState {
    Q_GADGET
    Q_PROPERTY(int count MEMBER count)
public:
    int count = 0;
    QString label;
    // Compares label too, though only count is a property.
    friend bool operator==(const CounterState&, const CounterState&) = default;
};

// A screen view model over a small state record.
class CounterViewModel : public StateViewModel<CounterState> {
    Q_OBJECT
public:
    explicit CounterViewModel(ToastService* toast = nullptr) : StateViewModel<CounterState>(CounterState{}, toast) {}
    using StateViewModel<CounterState>::setState;
};

}  // namespace halvex::test
