#include "core/timer_source.h"

#include <QObject>
#include <QTimerEvent>

#include <limits>
#include <unordered_map>

namespace halvex {

namespace {

// Runs the callbacks of Qt timers started on one object of the application thread. Qt hands the id of a
// timer that ended to the next one started, so each start is known by its own serial too: a subscription
// ended after its timer fired (or was stopped) must not stop the later timer that got the same id.
class TimerDispatcher : public QObject {
public:
    struct Entry {
        std::function<void()> fn;
        bool repeat = false;
        quint64 serial = 0;
    };
    struct Started {
        int id = 0;
        quint64 serial = 0;
    };

    Started start(TimerSource::Duration delay, bool repeat, std::function<void()> fn) {
        const int id = startTimer(delay, delay < std::chrono::seconds(1) ? Qt::PreciseTimer : Qt::CoarseTimer);
        if (id == 0) return {};
        const quint64 serial = ++m_lastSerial;
        m_entries[id] = Entry{std::move(fn), repeat, serial};
        return {id, serial};
    }
    // Stops the timer of that start; nothing when it has ended already.
    void stop(Started started) {
        const auto it = m_entries.find(started.id);
        if (it == m_entries.end() || it->second.serial != started.serial) return;
        m_entries.erase(it);
        killTimer(started.id);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        const int id = event->timerId();
        auto it = m_entries.find(id);
        if (it == m_entries.end()) return;
        // A copy: the callback may end its own timer or start others.
        auto fn = it->second.fn;
        if (!it->second.repeat) stop({id, it->second.serial});
        if (fn) fn();
    }

private:
    std::unordered_map<int, Entry> m_entries;
    quint64 m_lastSerial = 0;
};

class SystemTimerSource : public TimerSource {
public:
    qint64 monotonicMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    Subscription singleShot(Duration delay, std::function<void()> fn) override {
        return add(delay, false, std::move(fn));
    }
    Subscription periodic(Duration interval, std::function<void()> fn) override {
        return add(interval, true, std::move(fn));
    }

private:
    Subscription add(Duration delay, bool repeat, std::function<void()> fn) {
        // Created on the first call, on the application thread; never destroyed, so timers ended
        // during shutdown find it.
        static auto* dispatcher = new TimerDispatcher;
        const TimerDispatcher::Started started =
            dispatcher->start(delay < Duration::zero() ? Duration::zero() : delay, repeat, std::move(fn));
        if (started.id == 0) return {};
        return Subscription([started] { dispatcher->stop(started); });
    }
};

}  // namespace

TimerSource& TimerSource::system() {
    static SystemTimerSource source;
    return source;
}

struct ManualTimerSource::State {
    struct Timer {
        qint64 due = 0;
        qint64 interval = 0;  // 0: single shot
        std::function<void()> fn;
    };
    qint64 now = 0;
    quint64 nextId = 1;
    std::map<quint64, Timer> timers;
};

ManualTimerSource::ManualTimerSource() : m_state(std::make_shared<State>()) {}
ManualTimerSource::~ManualTimerSource() = default;

qint64 ManualTimerSource::monotonicMs() const { return m_state->now; }

Subscription ManualTimerSource::singleShot(Duration delay, std::function<void()> fn) {
    return add(delay, Duration::zero(), std::move(fn));
}

Subscription ManualTimerSource::periodic(Duration interval, std::function<void()> fn) {
    // A zero interval would fire forever within one advance.
    return add(interval, std::max(interval, Duration(1)), std::move(fn));
}

Subscription ManualTimerSource::add(Duration delay, Duration interval, std::function<void()> fn) {
    const quint64 id = m_state->nextId++;
    m_state->timers[id] =
        State::Timer{m_state->now + std::max<qint64>(delay.count(), 0), interval.count(), std::move(fn)};
    std::weak_ptr<State> weak = m_state;
    return Subscription([weak, id] {
        if (auto s = weak.lock()) s->timers.erase(id);
    });
}

void ManualTimerSource::advance(Duration by) {
    const qint64 target = m_state->now + std::max<qint64>(by.count(), 0);
    auto state = m_state;
    for (;;) {
        // The earliest due timer; ties fire in the order they were started.
        auto next = state->timers.end();
        for (auto it = state->timers.begin(); it != state->timers.end(); ++it)
            if (it->second.due <= target && (next == state->timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == state->timers.end()) break;
        state->now = std::max(state->now, next->second.due);
        auto fn = next->second.fn;
        if (next->second.interval > 0)
            next->second.due += next->second.interval;
        else
            state->timers.erase(next);
        if (fn) fn();
    }
    state->now = target;
}

int ManualTimerSource::activeTimers() const { return static_cast<int>(m_state->timers.size()); }

}  // namespace halvex
