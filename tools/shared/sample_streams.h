#pragma once

// Streams of the samples.
#include "core/stream.h"

namespace halvex::samples {

// A replaying stream that holds `value`.
template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

}  // namespace halvex::samples
