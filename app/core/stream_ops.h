#pragma once

#include "core/debug_log.h"
#include "core/stream.h"
#include "core/timer_source.h"

#include <qcoro/qcorotask.h>

#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// Stream operators beside the ones of Stream itself. Each result is lazy: it listens to its inputs
// while it has listeners and lets them go when the last one leaves. Results do not replay. Errors of
// the inputs pass on as they come.
namespace halvex {

namespace stream_ops_detail {

template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

// Holds the per-listen state of an operator: made on the first listener, dropped with the last.
template <typename Out, typename Act>
Stream<Out> lazy(std::function<std::shared_ptr<Act>(std::weak_ptr<typename Stream<Out>::State>)> activate,
                 std::function<void(Act&)> deactivate = {}) {
    Stream<Out> out;
    std::weak_ptr<typename Stream<Out>::State> weakOut = out.state();
    auto current = std::make_shared<std::shared_ptr<Act>>();
    out.setHooks([activate, weakOut, current] { *current = activate(weakOut); },
                 [current, deactivate] {
                     if (auto act = std::exchange(*current, nullptr); act && deactivate) deactivate(*act);
                 });
    return out;
}

}  // namespace stream_ops_detail

// The tuple of the latest value of every input (any number of them), each held shared: each time any input
// emits, once every input has emitted at least once. A value its input holds shared is taken over without
// a copy. Ends when every input has ended, or when an input ends before its first value. An input's error
// passes on when no other input is failing (one that has not emitted since its error): the combination
// reports one failure until its inputs have recovered.
template <typename... Ts>
Stream<std::tuple<std::shared_ptr<const Ts>...>> combineLatestShared(Stream<Ts>... inputs) {
    using Out = std::tuple<std::shared_ptr<const Ts>...>;
    constexpr std::size_t N = sizeof...(Ts);
    struct Act {
        Out latest;
        std::array<Subscription, N> subs;
        std::array<bool, N> ended{};
        std::array<bool, N> failing{};
        bool stopped = false;
    };
    auto sources = std::make_tuple(inputs...);
    return stream_ops_detail::lazy<Out, Act>(
        [sources](std::weak_ptr<typename Stream<Out>::State> weakOut) {
            auto act = std::make_shared<Act>();
            std::weak_ptr<Act> weakAct = act;
            auto emitIfComplete = [weakOut](Act& a) {
                const bool complete = std::apply([](const auto&... v) { return (bool(v) && ...); }, a.latest);
                if (!complete) return;
                auto out = weakOut.lock();
                if (out) out->add(Out(a.latest));
            };
            auto subscribe = [&]<std::size_t... I>(std::index_sequence<I...>) {
                (
                    [&] {
                        const auto& source = std::get<I>(sources);
                        std::weak_ptr state = source.state();
                        act->subs[I] = source.listen(
                            nullptr,
                            [weakAct, emitIfComplete, state](const auto& v) {
                                auto a = weakAct.lock();
                                if (!a || a->stopped) return;
                                using V = std::decay_t<decltype(v)>;
                                std::shared_ptr<const V> held;
                                if (auto s = state.lock()) held = s->sharedOf(v);
                                std::get<I>(a->latest) = held ? std::move(held) : std::make_shared<const V>(v);
                                a->failing[I] = false;
                                emitIfComplete(*a);
                            },
                            [weakAct, weakOut] {
                                auto a = weakAct.lock();
                                if (!a || a->stopped) return;
                                a->ended[I] = true;
                                bool all = true;
                                for (bool e : a->ended) all = all && e;
                                if (all || !std::get<I>(a->latest)) {
                                    a->stopped = true;
                                    if (auto out = weakOut.lock()) out->close();
                                }
                            },
                            [weakAct, weakOut](const StreamError& e) {
                                auto a = weakAct.lock();
                                if (!a || a->stopped) return;
                                bool already = false;
                                for (bool f : a->failing) already = already || f;
                                a->failing[I] = true;
                                if (already) return;
                                if (auto out = weakOut.lock()) out->addError(e);
                            });
                    }(),
                    ...);
            };
            subscribe(std::make_index_sequence<N>{});
            return act;
        },
        [](Act& a) {
            a.stopped = true;
            for (auto& s : a.subs) s.cancel();
        });
}

// The tuple of the latest value of every input (any number of them), each time any input emits, once every input has
// emitted at least once. Ends when every input has ended, or when an input ends before its first value.
template <typename... Ts>
Stream<std::tuple<Ts...>> combineLatestAll(Stream<Ts>... inputs) {
    return combineLatestShared(std::move(inputs)...).map([](const std::tuple<std::shared_ptr<const Ts>...>& latest) {
        return std::apply([](const auto&... v) { return std::tuple<Ts...>{*v...}; }, latest);
    });
}

// Trailing-edge throttle: a value that arrives while no window is open opens one, of the length that
// window() gives at that moment; when it closes, the latest value received during it is emitted. The next
// value opens the next window. A value of `shortenedTo` (a length) closes an open window within that time
// when it would close later. When the input ends, a pending value is emitted before the end. Errors pass
// at once.
template <typename T>
Stream<T> throttleTrailing(Stream<T> input, std::function<TimerSource::Duration()> window, TimerSource& timers,
                           std::optional<Stream<TimerSource::Duration>> shortenedTo = std::nullopt) {
    struct Act {
        Subscription sub;
        Subscription shortenings;
        Subscription timer;
        std::optional<T> pending;
        bool open = false;
        qint64 dueMs = 0;
    };
    TimerSource* source = &timers;
    return stream_ops_detail::lazy<T, Act>(
        [input, window, source, shortenedTo](std::weak_ptr<typename Stream<T>::State> weakOut) {
            auto act = std::make_shared<Act>();
            std::weak_ptr<Act> weakAct = act;
            auto closeWindow = [weakAct, weakOut] {
                auto a = weakAct.lock();
                if (!a) return;
                a->open = false;
                a->timer = Subscription();
                if (auto v = std::exchange(a->pending, std::nullopt))
                    if (auto out = weakOut.lock()) out->add(std::move(*v));
            };
            if (shortenedTo)
                act->shortenings = shortenedTo->listen(nullptr, [weakAct, source, closeWindow](const TimerSource::Duration& d) {
                    auto a = weakAct.lock();
                    if (!a || !a->open) return;
                    const qint64 due = source->monotonicMs() + d.count();
                    if (due >= a->dueMs) return;
                    a->dueMs = due;
                    a->timer = source->singleShot(d, closeWindow);
                });
            act->sub = input.listen(
                nullptr,
                [weakAct, window, source, closeWindow](const T& v) {
                    auto a = weakAct.lock();
                    if (!a) return;
                    a->pending = v;
                    if (a->open) return;
                    a->open = true;
                    const TimerSource::Duration length = window();
                    a->dueMs = source->monotonicMs() + length.count();
                    a->timer = source->singleShot(length, closeWindow);
                },
                [weakAct, weakOut] {
                    auto a = weakAct.lock();
                    if (!a) return;
                    a->timer.cancel();
                    a->open = false;
                    auto out = weakOut.lock();
                    if (!out) return;
                    if (auto v = std::exchange(a->pending, std::nullopt)) out->add(std::move(*v));
                    out->close();
                },
                Stream<T>::forwardErrors(weakOut));
            return act;
        },
        [](Act& a) {
            a.timer.cancel();
            a.shortenings.cancel();
            a.sub.cancel();
        });
}

// f(value) for each value, one at a time and in order: values that arrive while f runs wait in a
// queue. f returns a QCoro::Task. A call that throws is logged and emits nothing. Errors of the input pass
// at once. The result ends when the input has ended and the queue is done.
template <typename T, typename F>
auto asyncMapSequential(Stream<T> input, F f)
    -> Stream<typename stream_ops_detail::TaskValue<std::invoke_result_t<F&, const T&>>::type> {
    using U = typename stream_ops_detail::TaskValue<std::invoke_result_t<F&, const T&>>::type;
    struct Act {
        F f;
        Subscription sub;
        std::deque<T> queue;
        bool running = false;
        bool inputEnded = false;
        bool cancelled = false;
    };
    struct Runner {
        static QCoro::Task<void> drain(std::shared_ptr<Act> act, std::weak_ptr<typename Stream<U>::State> weakOut) {
            act->running = true;
            while (!act->queue.empty() && !act->cancelled) {
                T value = std::move(act->queue.front());
                act->queue.pop_front();
                std::optional<U> result;
                try {
                    result.emplace(co_await act->f(value));
                } catch (const std::exception& e) {
                    debugLog(u"❌ Stream mapping failed: "_qs + QString::fromUtf8(e.what()));
                } catch (...) {
                    debugLog(u"❌ Stream mapping failed."_qs);
                }
                if (act->cancelled) break;
                if (result)
                    if (auto out = weakOut.lock()) out->add(std::move(*result));
            }
            act->running = false;
            if (act->inputEnded && act->queue.empty() && !act->cancelled)
                if (auto out = weakOut.lock()) out->close();
        }
    };
    return stream_ops_detail::lazy<U, Act>(
        [input, f](std::weak_ptr<typename Stream<U>::State> weakOut) {
            auto act = std::make_shared<Act>(Act{f, {}, {}, false, false, false});
            std::weak_ptr<Act> weakAct = act;
            act->sub = input.listen(
                nullptr,
                [weakAct, weakOut](const T& v) {
                    auto a = weakAct.lock();
                    if (!a || a->cancelled) return;
                    a->queue.push_back(v);
                    if (!a->running) {
                        auto task = Runner::drain(a, weakOut);
                    }
                },
                [weakAct, weakOut] {
                    auto a = weakAct.lock();
                    if (!a || a->cancelled) return;
                    a->inputEnded = true;
                    if (!a->running)
                        if (auto out = weakOut.lock()) out->close();
                },
                [weakAct, weakOut](const StreamError& e) {
                    auto a = weakAct.lock();
                    if (!a || a->cancelled) return;
                    if (auto out = weakOut.lock()) out->addError(e);
                });
            return act;
        },
        [](Act& a) {
            a.cancelled = true;
            a.queue.clear();
            a.sub.cancel();
        });
}

// The values f maps to a shared value, handed on without a copy; values it maps to none are dropped.
template <typename T, typename F>
auto filterShared(Stream<T> input, F f)
    -> Stream<std::remove_const_t<typename std::invoke_result_t<F&, const T&>::element_type>> {
    using U = std::remove_const_t<typename std::invoke_result_t<F&, const T&>::element_type>;
    struct Act {
        Subscription sub;
    };
    return stream_ops_detail::lazy<U, Act>(
        [input, f](std::weak_ptr<typename Stream<U>::State> weakOut) {
            auto act = std::make_shared<Act>();
            act->sub = input.listen(
                nullptr,
                [weakOut, f](const T& v) {
                    std::shared_ptr<const U> mapped = f(v);
                    if (!mapped) return;
                    if (auto out = weakOut.lock()) out->addShared(std::move(mapped));
                },
                [weakOut] {
                    if (auto out = weakOut.lock()) out->close();
                },
                Stream<U>::forwardErrors(weakOut));
            return act;
        },
        [](Act& a) { a.sub.cancel(); });
}

// The values f maps to something; values it maps to nothing are dropped.
template <typename T, typename F>
auto filterMap(Stream<T> input, F f) -> Stream<typename std::invoke_result_t<F&, const T&>::value_type> {
    using U = typename std::invoke_result_t<F&, const T&>::value_type;
    return filterShared(std::move(input), [f](const T& v) -> std::shared_ptr<const U> {
        auto mapped = f(v);
        return mapped ? std::make_shared<const U>(std::move(*mapped)) : nullptr;
    });
}

}  // namespace halvex
