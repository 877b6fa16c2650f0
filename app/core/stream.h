#pragma once

#include "core/subscription.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// A broadcast source of values on its owner's thread.
// listen() returns a Subscription that removes the listener when destroyed. A listener whose
// context object is destroyed is dropped. The replaying variant hands the last value to each
// new listener. Lazy sources run their onListen hook when the first listener arrives and their
// onCancel hook when the last one leaves.
template <typename T>
class Stream {
public:
    using Callback = std::function<void(const T&)>;
    using DoneCallback = std::function<void()>;

    struct State {
        struct Listener {
            QPointer<QObject> context;
            bool hasContext = false;
            Callback onValue;
            DoneCallback onDone;
        };
        std::map<quint64, Listener> listeners;
        quint64 nextId = 1;
        bool replay = false;
        std::optional<T> last;
        bool closed = false;
        std::function<void()> onFirstListen;
        std::function<void()> onLastCancel;

        void add(const T& value) {
            if (closed) return;
            if (replay) last = value;
            // Copy the ids first: a callback may cancel itself or others, or add listeners.
            std::vector<quint64> ids;
            ids.reserve(listeners.size());
            for (const auto& [id, _] : listeners) ids.push_back(id);
            for (quint64 id : ids) {
                auto it = listeners.find(id);
                if (it == listeners.end()) continue;
                if (it->second.hasContext && it->second.context.isNull()) {
                    listeners.erase(it);
                    continue;
                }
                Callback cb = it->second.onValue;
                if (cb) cb(value);
            }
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

    Subscription listen(QObject* context, Callback onValue, DoneCallback onDone = {}) const {
        auto state = m_state;
        if (state->closed) {
            if (onDone) onDone();
            return {};
        }
        const quint64 id = state->nextId++;
        const bool first = state->listeners.empty();
        state->listeners.emplace(id, typename State::Listener{context, context != nullptr, onValue, onDone});
        // The subscription keeps the source alive while it listens.
        Subscription sub([state, id] {
            if (state->listeners.erase(id) && state->listeners.empty() && state->onLastCancel) state->onLastCancel();
        });
        if (state->replay && state->last) {
            onValue(*state->last);
        }
        if (first && state->onFirstListen) state->onFirstListen();
        return sub;
    }

    Subscription listen(Callback onValue) const { return listen(nullptr, std::move(onValue)); }

    // Source side.
    void add(const T& value) const { m_state->add(value); }
    void close() const { m_state->close(); }
    bool isClosed() const { return m_state->closed; }
    bool hasListeners() const { return !m_state->listeners.empty(); }
    std::size_t listenerCount() const { return m_state->listeners.size(); }
    std::optional<T> lastValue() const { return m_state->last; }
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
                    });
            },
            [sub] { sub->cancel(); });
        return out;
    }

    // Drops values equal to the one before.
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
                    });
            },
            [sub] { sub->cancel(); });
        return out;
    }

    // Awaits the next value (the replayed one, when there is one). A closed stream gives nothing.
    QCoro::Task<std::optional<T>> first() const {
        auto state = m_state;
        struct Awaiter {
            Stream stream;
            std::optional<T> result;
            Subscription sub;
            bool done = false;
            std::coroutine_handle<> handle;
            bool await_ready() const noexcept { return stream.isClosed(); }
            void await_suspend(std::coroutine_handle<> h) {
                handle = h;
                auto finish = [this](std::optional<T> v) {
                    if (done) return;
                    done = true;
                    result = std::move(v);
                    // Resume outside the emitting call so the stream is not re-entered.
                    QTimer::singleShot(0, [this] {
                        sub.cancel();
                        handle.resume();
                    });
                };
                sub = stream.listen(
                    nullptr, [finish](const T& v) { finish(v); }, [finish] { finish(std::nullopt); });
            }
            std::optional<T> await_resume() { return std::move(result); }
        };
        co_return co_await Awaiter{Stream(state), std::nullopt, {}, false, {}};
    }

    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

}  // namespace halvex
