#pragma once

#include "core/stream.h"
#include "core/subscription.h"

#include <memory>

namespace halvex {

// A replaying stream of the source's values: one upstream subscription however many listeners, made on
// the first listener and kept while the returned stream lives. A value the source holds shared is handed
// on shared, not copied. Errors pass on, and the last one is replayed until a value follows it.
template <typename T>
Stream<T> shareReplay(Stream<T> source) {
    Stream<T> out = Stream<T>::replaying();
    auto sub = std::make_shared<Subscription>();
    std::weak_ptr<typename Stream<T>::State> weakOut = out.state();
    out.setHooks(
        [source, sub, weakOut] {
            if (sub->active()) return;
            std::weak_ptr<typename Stream<T>::State> from = source.state();
            *sub = source.listen(
                nullptr,
                [weakOut, from](const T& v) {
                    auto o = weakOut.lock();
                    if (!o) return;
                    // The source's own value is kept, not copied, when it holds it shared.
                    auto s = from.lock();
                    if (auto held = s ? s->sharedOf(v) : nullptr)
                        o->addShared(std::move(held));
                    else
                        o->add(v);
                },
                {}, Stream<T>::forwardErrors(weakOut));
        },
        {});
    return out;
}

}  // namespace halvex
