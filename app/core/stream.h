#pragma once

#include "core/subscription.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace halvex {

// A failed read or computation of a stream's source, travelling beside its values. The stream goes on:
// a later value means the source has recovered.
struct StreamError {
    QString message;
    std::exception_ptr cause;
};

// What Stream::first does with an error: wait on for a value, or throw it.
enum class FirstError { Wait, Throw };

// A broadcast source of values on its owner's thread.
// listen() returns a Subscription that removes the listener when destroyed. A listener whose
// context object is destroyed is dropped. The replaying variant hands the last value to each
// new listener, and the last error when no value came after it. Errors reach only the listeners
// that handle them; the others see the values alone. Lazy sources run their onListen hook when the
// first listener arrives and their onCancel hook when the last one leaves.
template <typename T>
class Stream {
public:
    using Callback = std::function<void(const T&)>;
    using DoneCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const StreamError&)>;

    struct State {
        struct Listener {
            QPointer<QObject> context;
            bool hasContext = false;
            Callback onValue;
            DoneCallback onDone;
            ErrorCallback onError;
        };
        std::map<quint64, Listener> listeners;
        quint64 nextId = 1;
        bool replay = false;
        // The last value (replaying streams); shared with the emission that set it.
        std::shared_ptr<const T> last;
        // The error of a replaying stream that no value has followed yet.
        std::optional<StreamError> failure;
        bool closed = false;
        std::function<void()> onFirstListen;
        std::function<void()> onLastCancel;
        // The value being handed to the listeners when it is held shared (see sharedOf).
        std::shared_ptr<const T> dispatching;

        void add(const T& value) {
            if (closed) return;
            if (replay) {
                addShared(std::make_shared<const T>(value));
                return;
            }
            dispatch(value, nullptr);
        }
        // Moves the value in: replaying streams keep it without a copy.
        void add(T&& value) {
            if (closed) return;
            addShared(std::make_shared<const T>(std::move(value)));
        }
        void addShared(std::shared_ptr<const T> value) {
            if (closed || !value) return;
            if (replay) {
                last = value;
                failure.reset();
            }
            dispatch(*value, value);
        }
        void addError(const StreamError& error) {
            if (closed) return;
            if (replay) failure = error;
            for (quint64 id : listenerIds()) {
                auto it = listeners.find(id);
                if (it == listeners.end()) continue;
                if (it->second.hasContext && it->second.context.isNull()) {
                    listeners.erase(it);
                    continue;
                }
                ErrorCallback cb = it->second.onError;
                if (cb) cb(error);
            }
        }
        // Forgets what a replaying stream would hand to its next listener.
        void resetReplay() {
            last.reset();
            failure.reset();
        }
        // The shared holder of `value` while it is handed to the listeners, or none (a listener that
        // keeps the value can share it instead of copying it).
        std::shared_ptr<const T> sharedOf(const T& value) const {
            if (dispatching.get() == &value) return dispatching;
            return nullptr;
        }
        void dispatch(const T& value, const std::shared_ptr<const T>& shared) {
            auto outer = std::exchange(dispatching, shared);
            for (quint64 id : listenerIds()) {
                auto it = listeners.find(id);
                if (it == listeners.end()) continue;
                if (it->second.hasContext && it->second.context.isNull()) {
                    listeners.erase(it);
                    continue;
                }
                Callback cb = it->second.onValue;
                // A callback may emit again on this stream: each emission names its own holder.
                dispatching = shared;
                if (cb) cb(value);
            }
            dispatching = std::move(outer);
        }
        // The ids are copied first: a callback may cancel itself or others, or add listeners.
        std::vector<quint64> listenerIds() const {
            std::vector<quint64> ids;
            ids.reserve(listeners.size());
            for (const auto& [id, _] : listeners) ids.push_back(id);
            return ids;
        }
        void close() {
            if (closed) return;
            closed = true;
            auto ls = std::move(listeners);
            listeners.clear();
            for (auto& [id, l] : ls)
                if (l.onDone && !(l.hasContext && l.context.isNull())) l.onDone();
        }
    };

    Stream() : m_state(std::make_shared<State>()) {}
    explicit Stream(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    // A stream whose listeners receive the last value on listen.
    static Stream replaying() {
        Stream s;
        s.m_state->replay = true;
        return s;
    }

    Subscription listen(QObject* context, Callback onValue, DoneCallback onDone = {},
                        ErrorCallback onError = {}) const {
        auto state = m_state;
        if (state->closed) {
            if (onDone) onDone();
            return {};
        }
        const quint64 id = state->nextId++;
        const bool first = state->listeners.empty();
        state->listeners.emplace(id, typename State::Listener{context, context != nullptr, onValue, onDone, onError});
        // The subscription keeps the source alive while it listens.
        Subscription sub([state, id] {
            if (state->listeners.erase(id) && state->listeners.empty() && state->onLastCancel) state->onLastCancel();
        });
        if (state->replay && state->last) {
            const std::shared_ptr<const T> held = state->last;
            auto outer = std::exchange(state->dispatching, held);
            onValue(*held);
            state->dispatching = std::move(outer);
        }
        if (state->replay && state->failure && onError && state->listeners.count(id)) {
            const StreamError failure = *state->failure;
            onError(failure);
        }
        if (first && state->onFirstListen) state->onFirstListen();
        return sub;
    }

    Subscription listen(Callback onValue) const { return listen(nullptr, std::move(onValue)); }

    // Source side.
    void add(const T& value) const { m_state->add(value); }
    void add(T&& value) const { m_state->add(std::move(value)); }
    void addError(const StreamError& error) const { m_state->addError(error); }
    void close() const { m_state->close(); }
    bool isClosed() const { return m_state->closed; }
    bool hasListeners() const { return !m_state->listeners.empty(); }
    std::size_t listenerCount() const { return m_state->listeners.size(); }
    std::optional<T> lastValue() const { return m_state->last ? std::optional<T>(*m_state->last) : std::nullopt; }
    void setHooks(std::function<void()> onFirstListen, std::function<void()> onLastCancel) const {
        m_state->onFirstListen = std::move(onFirstListen);
        m_state->onLastCancel = std::move(onLastCancel);
    }

    // A stream of f(value) for each value of this one; it listens upstream while it has listeners.
    template <typename F>
    auto map(F f) const -> Stream<std::invoke_result_t<F, const T&>> {
        using U = std::invoke_result_t<F, const T&>;
        Stream<U> out;
        if (m_state->replay) out = Stream<U>::replaying();
        auto upstream = *this;
        auto sub = std::make_shared<Subscription>();
        std::weak_ptr<typename Stream<U>::State> weakOut = out.state();
        out.setHooks(
            [upstream, sub, weakOut, f] {
                *sub = upstream.listen(
                    nullptr,
                    [weakOut, f](const T& v) {
                        if (auto o = weakOut.lock()) o->add(f(v));
                    },
                    [weakOut] {
                        if (auto o = weakOut.lock()) o->close();
                    },
                    Stream<U>::forwardErrors(weakOut));
            },
            [sub] { sub->cancel(); });
        return out;
    }

    // Drops values equal to the one before. The first value after an error passes, equal or not: it
    // tells that the source recovered.
    Stream distinct() const {
        Stream out = m_state->replay ? Stream::replaying() : Stream();
        auto upstream = *this;
        auto sub = std::make_shared<Subscription>();
        std::weak_ptr<State> weakOut = out.state();
        out.setHooks(
            [upstream, sub, weakOut] {
                auto prev = std::make_shared<std::optional<T>>();
                *sub = upstream.listen(
                    nullptr,
                    [weakOut, prev](const T& v) {
                        if (*prev && **prev == v) return;
                        *prev = v;
                        if (auto o = weakOut.lock()) o->add(v);
                    },
                    [weakOut] {
                        if (auto o = weakOut.lock()) o->close();
                    },
                    [weakOut, prev](const StreamError& e) {
                        prev->reset();
                        if (auto o = weakOut.lock()) o->addError(e);
                    });
            },
            [sub] { sub->cancel(); });
        return out;
    }

    // Emits a value once `ms` milliseconds passed without a newer one (a pending value is emitted
    // when the source closes); errors pass at once. Each listening starts its own timer.
    Stream debounce(int ms) const {
        Stream out;
        auto upstream = *this;
        auto sub = std::make_shared<Subscription>();
        auto timer = std::make_shared<std::unique_ptr<QTimer>>();
        std::weak_ptr<State> weakOut = out.state();
        out.setHooks(
            [upstream, sub, timer, weakOut, ms] {
                auto pending = std::make_shared<std::optional<T>>();
                auto flush = [weakOut, pending] {
                    if (!*pending) return;
                    T v = std::move(**pending);
                    pending->reset();
                    if (auto o = weakOut.lock()) o->add(v);
                };
                *timer = std::make_unique<QTimer>();
                QTimer* t = timer->get();
                t->setSingleShot(true);
                t->setInterval(ms);
                QObject::connect(t, &QTimer::timeout, flush);
                *sub = upstream.listen(
                    nullptr,
                    [t, pending](const T& v) {
                        *pending = v;
                        t->start();
                    },
                    [t, flush, weakOut] {
                        t->stop();
                        flush();
                        if (auto o = weakOut.lock()) o->close();
                    },
                    forwardErrors(weakOut));
            },
            [sub, timer] {
                sub->cancel();
                timer->reset();
            });
        return out;
    }

    // Awaits the next value (the replayed one, when there is one). A closed stream gives nothing; an
    // error does not end the wait, unless `onError` is FirstError::Throw: then the error (its cause,
    // else a runtime_error with its message) is thrown, so that the caller does not wait for a value
    // that does not come.
    QCoro::Task<std::optional<T>> first(FirstError onError = FirstError::Wait) const {
        auto state = m_state;
        struct Awaiter {
            Stream stream;
            bool throwErrors = false;
            std::optional<T> result;
            std::optional<StreamError> error;
            Subscription sub;
            bool done = false;
            std::coroutine_handle<> handle;
            bool await_ready() const noexcept { return stream.isClosed(); }
            void await_suspend(std::coroutine_handle<> h) {
                handle = h;
                auto finish = [this](std::optional<T> v, std::optional<StreamError> e) {
                    if (done) return;
                    done = true;
                    result = std::move(v);
                    error = std::move(e);
                    // Resume outside the emitting call so the stream is not re-entered.
                    QTimer::singleShot(0, [this] {
                        sub.cancel();
                        handle.resume();
                    });
                };
                ErrorCallback onError;
                if (throwErrors) onError = [finish](const StreamError& e) { finish(std::nullopt, e); };
                sub = stream.listen(
                    nullptr, [finish](const T& v) { finish(v, std::nullopt); },
                    [finish] { finish(std::nullopt, std::nullopt); }, std::move(onError));
            }
            std::optional<T> await_resume() {
                if (error) {
                    if (error->cause) std::rethrow_exception(error->cause);
                    throw std::runtime_error(error->message.toStdString());
                }
                return std::move(result);
            }
        };
        co_return co_await Awaiter{Stream(state), onError == FirstError::Throw, std::nullopt, std::nullopt, {}, false, {}};
    }

    const std::shared_ptr<State>& state() const { return m_state; }

    // An error handler that hands each error on to the stream, while it lives.
    static ErrorCallback forwardErrors(std::weak_ptr<State> to) {
        return [to = std::move(to)](const StreamError& e) {
            if (auto o = to.lock()) o->addError(e);
        };
    }

private:
    std::shared_ptr<State> m_state;
};

namespace stream_detail {

struct SwitchState {
    quint64 generation = 0;
    bool latestRunning = false;
    bool sourceDone = false;
};

template <typename U>
QCoro::Task<void> emitIfLatest(QCoro::Task<U> task, std::shared_ptr<SwitchState> state, quint64 mine,
                               std::weak_ptr<typename Stream<U>::State> weakOut) {
    std::optional<U> value;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        // A failed task emits nothing.
    }
    if (state->generation != mine) co_return;
    state->latestRunning = false;
    auto o = weakOut.lock();
    if (!o) co_return;
    if (value) o->add(std::move(*value));
    if (state->sourceDone) o->close();
}

}  // namespace stream_detail

// For each value of `source`, runs the task `f(value)` and emits its result, but only while no newer
// value has arrived: a newer value drops the results of every older task (switch to the latest).
// A failing task emits nothing; errors of the source pass on. It closes when the source has closed and
// the latest task ended.
template <typename T, typename F>
auto switchMap(const Stream<T>& source, F f) -> Stream<typename std::invoke_result_t<F, const T&>::value_type> {
    using U = typename std::invoke_result_t<F, const T&>::value_type;
    Stream<U> out;
    auto sub = std::make_shared<Subscription>();
    auto current = std::make_shared<std::shared_ptr<stream_detail::SwitchState>>();
    std::weak_ptr<typename Stream<U>::State> weakOut = out.state();
    out.setHooks(
        [source, f, sub, current, weakOut] {
            auto state = std::make_shared<stream_detail::SwitchState>();
            *current = state;
            *sub = source.listen(
                nullptr,
                [f, state, weakOut](const T& v) {
                    const quint64 mine = ++state->generation;
                    state->latestRunning = true;
                    // Runs on by itself; the task is released when it ends.
                    stream_detail::emitIfLatest<U>(f(v), state, mine, weakOut);
                },
                [state, weakOut] {
                    state->sourceDone = true;
                    if (state->latestRunning) return;  // the latest task closes when it ends
                    if (auto o = weakOut.lock()) o->close();
                },
                Stream<U>::forwardErrors(weakOut));
        },
        [sub, current] {
            sub->cancel();
            // Results of tasks still running are dropped.
            if (*current) ++(*current)->generation;
        });
    return out;
}

}  // namespace halvex
