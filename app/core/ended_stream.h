#pragma once

#include "core/stream.h"

namespace halvex {

// A stream that has already ended: a listener is told it is done at once and gets no value. Stands in
// for a feed whose service is not there.
template <typename T>
Stream<T> endedStream() {
    Stream<T> s;
    s.close();
    return s;
}

}  // namespace halvex
