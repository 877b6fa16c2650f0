#pragma once

#include "core/stream.h"
#include "core/subscription.h"

#include <memory>

namespace halvex {

// A replaying stream of the source's values: one upstream subscription however many listeners, made on
// the first listener and kept while the returned stream lives.
template <typename T>
Stream<T> shareReplay(Stream<T> source) {
    Stream<T> out = Stream<T>::replaying();
    auto sub = std::make_shared<Subscription>();
    std::weak_ptr<typename Stream<T>::State> weakOut = out.state();
    out.setHooks(
        [source, sub, weakOut] {
            if (sub->active()) return;
            *sub = source.listen(nullptr, [weakOut](const T& v) {
                if (auto o = weakOut.lock()) o->add(v);
            });
        },
        {});
    return out;
}

}  // namespace halvex
