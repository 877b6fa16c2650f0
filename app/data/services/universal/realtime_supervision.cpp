/*
 * Keeps one realtime channel per table connected and reloads data after an interruption. ensure()
 * builds a channel and subscribes it; its status reports reach onStatus(), which on a loss asks
 * the policy for a delay, drops the channel and sets a timer that leads back to ensure(). The
 * policy remembers per table the failures and earlier subscriptions, so it can lengthen the delay
 * and tell a reconnection from a first connection. A reconnection calls the static hook, which can
 * be tied to RealtimeCatchUp::request(), where several requests are merged into few runs.
 */
#include "data/services/universal/realtime_supervision.h"

#include "core/debug_log.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace halvex {

// ---- RealtimeReconnectPolicy

qint64 RealtimeReconnectPolicy::onFailure(const QString& table, qint64 nowMs) {
    // The subscription time is used up by the first failure after it, so further failures in a row
    // keep counting. Only a connection that held for stableMs clears the count: with 60000, one
    // lost after 59999 ms still continues the old back-off.
    if (auto last = m_lastSubscribed.find(table); last != m_lastSubscribed.end()) {
        const qint64 subscribedAt = last->second;
        m_lastSubscribed.erase(last);
        if (nowMs - subscribedAt >= m_timing.stableMs) m_attempts.erase(table);
    }
    const int attempts = ++m_attempts[table];
    // The delay doubles per attempt, and the clamp limits the shift to 5. With a base of 100 ms
    // and a maximum of 1000 ms the delays are 100, 200, 400, 800, then 1000.
    const int exponent = std::clamp(attempts, 1, 6);
    return std::min(m_timing.baseMs << (exponent - 1), m_timing.maxDelayMs);
}

bool RealtimeReconnectPolicy::onSubscribed(const QString& table, qint64 nowMs) {
    m_lastSubscribed[table] = nowMs;
    // True from the table's second subscription on, since insert() reports false for a name
    // already in the set.
    return !m_everSubscribed.insert(table).second;
}

void RealtimeReconnectPolicy::reset() {
    m_attempts.clear();
    m_lastSubscribed.clear();
    m_everSubscribed.clear();
}

// ---- RealtimeChannelSupervisor

std::function<void(const QString& table)> RealtimeChannelSupervisor::onReconnected;

RealtimeChannelSupervisor::RealtimeChannelSupervisor(std::function<bool()> hasSession,
                                                     std::function<RealtimeClient&()> realtime, TimerSource& timers,
                                                     RealtimeReconnectPolicy::Timing timing)
    : m_hasSession(std::move(hasSession)), m_realtime(std::move(realtime)), m_timers(timers), m_policy(timing) {}

RealtimeChannelSupervisor::~RealtimeChannelSupervisor() {
    // The timer callbacks use this object, so they go first. The channels are moved out of the
    // member before removal, so that no lookup by table finds one being torn down.
    m_retryTimers.clear();
    auto channels = std::move(m_channels);
    m_channels.clear();
    for (auto& [table, slot] : channels) {
        slot.status.cancel();
        removeQuietly(slot.channel);
    }
}

// Null also when the slot exists but its channel object has been deleted, as the QPointer then
// clears itself.
RealtimeChannel* RealtimeChannelSupervisor::channel(const QString& table) const {
    auto it = m_channels.find(table);
    return it == m_channels.end() ? nullptr : it->second.channel.data();
}

void RealtimeChannelSupervisor::ensure(const QString& table, ChannelBuilder builder, bool force) {
    // A pending retry keeps its back-off against ordinary calls; only force goes past it and
    // rebuilds at once.
    if (!force && m_retryTimers.count(table)) return;
    if (auto it = m_channels.find(table); it != m_channels.end()) {
        RealtimeChannel* current = it->second.channel;
        if (!force && current && (current->isJoined() || current->isJoining())) return;
        debugLog(force ? u"📡 Kanal "_qs + table + u" wird neu aufgebaut."_qs
                       : u"📡 Kanal "_qs + table + u" ist abgerissen — wird neu aufgebaut."_qs);
        dropChannel(table);
    }
    m_retryTimers.erase(table);

    RealtimeChannel* channel = builder(m_realtime());
    // Without a channel no slot and no timer remain, so the table is tried again only at the next
    // ensure() call.
    if (!channel) return;
    Slot& slot = m_channels[table];
    slot.channel = channel;
    slot.status = channel->statusChanges().listen(nullptr, [this, table, channel, builder](const RealtimeStatus& s) {
        onStatus(table, channel, builder, s, std::nullopt);
    });
    // Subscribing comes last: by now the listener is attached and the slot filled, and onStatus()
    // ignores reports from a channel that is not in the map.
    channel->subscribe();
}

void RealtimeChannelSupervisor::onStatus(const QString& table, RealtimeChannel* channel, const ChannelBuilder& builder,
                                         RealtimeStatus status, const std::optional<QString>& error) {
    auto it = m_channels.find(table);
    if (it == m_channels.end() || it->second.channel.data() != channel) return;  // a replaced channel's report
    if (status == RealtimeStatus::Subscribed) {
        if (m_policy.onSubscribed(table, m_timers.monotonicMs())) {
            debugLog(u"📡 Kanal "_qs + table + u" wieder verbunden."_qs);
            if (onReconnected) onReconnected(table);
        }
        return;
    }
    // Every status other than Subscribed ends here and counts as a failure.
    const qint64 delay = m_policy.onFailure(table, m_timers.monotonicMs());
    debugLog(u"📡 Kanal "_qs + table + u" abgerissen ("_qs + QString::fromLatin1(realtimeStatusName(status)) +
             (error ? u": "_qs + *error : QString()) + u") — neuer Versuch in "_qs + QString::number(delay / 1000) +
             u"s."_qs);
    // The builder is copied: the slot that holds the listener with it goes now.
    ChannelBuilder rebuild = builder;
    dropChannel(table);
    m_retryTimers.erase(table);
    m_retryTimers[table] = m_timers.singleShot(std::chrono::milliseconds(delay), [this, table, rebuild] {
        // Forgetting the timer ends its subscription from inside its own callback, which is allowed.
        Subscription own = std::move(m_retryTimers[table]);
        // The entry must be gone before ensure() runs, because an unforced call returns at once
        // while a retry is listed for the table.
        m_retryTimers.erase(table);
        if (!m_hasSession()) {
            debugLog(u"📡 Kanal "_qs + table + u": kein Neuversuch ohne Anmeldung."_qs);
            return;
        }
        ensure(table, rebuild, false);
    });
}

void RealtimeChannelSupervisor::dropChannel(const QString& table) {
    auto it = m_channels.find(table);
    if (it == m_channels.end()) return;
    QPointer<RealtimeChannel> channel = it->second.channel;
    Subscription status = std::move(it->second.status);
    // The slot leaves the map and the listener is cancelled before the channel is removed.
    // Otherwise a closing report caused by the removal would count as a failure and schedule a
    // retry.
    m_channels.erase(it);
    status.cancel();
    removeQuietly(channel);
}

// Exceptions are logged and go no further; the destructor calls this too, and one escaping there
// would end the program.
void RealtimeChannelSupervisor::removeQuietly(RealtimeChannel* channel) {
    if (!channel) return;
    try {
        m_realtime().removeChannel(channel);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Kanal konnte nicht entfernt werden: "_qs + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> RealtimeChannelSupervisor::stopAll() {
    // The maps are emptied before anything else: reports and timers during the removal find nothing.
    m_retryTimers.clear();
    auto channels = std::move(m_channels);
    m_channels.clear();
    // After the reset the next subscription of a table counts as its first, so it does not call
    // the reconnection hook.
    m_policy.reset();
    for (auto& [table, slot] : channels) {
        slot.status.cancel();
        if (!slot.channel) continue;
        try {
            m_realtime().removeChannel(slot.channel);
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Kanal konnte nicht entfernt werden: "_qs + QString::fromUtf8(e.what()));
        }
    }
    co_return;
}

// ---- RealtimeCatchUp

RealtimeCatchUp::RealtimeCatchUp(std::function<QCoro::Task<void>()> action, TimerSource& timers, Timing timing,
                                 QObject* parent)
    : QObject(parent), m_action(std::move(action)), m_timers(timers), m_timing(timing) {}

// At most one run is waiting at a time: a request during a run is noted for later, and one while
// the timer is pending is absorbed by it.
void RealtimeCatchUp::request() {
    if (m_running) {
        m_requestedAgain = true;
        return;
    }
    if (m_timer.active()) return;
    qint64 delay = m_timing.minDelayMs;
    if (m_lastRunStart) {
        const qint64 remaining = *m_lastRunStart + m_timing.minIntervalMs - m_timers.monotonicMs();
        // With a minimum delay of 200 and an interval of 500, a run started at 1000 and a request
        // at 1100 give 400 ms; a request at 1450 has 50 left and gets 200.
        delay = std::max(remaining, m_timing.minDelayMs);
    }
    m_timer = m_timers.singleShot(std::chrono::milliseconds(delay), [this] { fire(); });
}

// Drops the waiting run and the noted repeat; an action already running continues to its end.
void RealtimeCatchUp::cancel() {
    m_timer.cancel();
    m_requestedAgain = false;
}

QCoro::Task<void> RealtimeCatchUp::fire() {
    // This object may be destroyed while the action is awaited. The guard lives in the coroutine
    // frame, and no member is touched after the wait until it has been checked.
    QPointer<RealtimeCatchUp> self(this);
    m_timer.cancel();
    m_running = true;
    // Taken before the action, so the minimum interval counts from start to start, whatever the
    // run takes.
    m_lastRunStart = m_timers.monotonicMs();
    ++m_runs;
    QString failure;
    try {
        co_await m_action();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = u"unbekannter Fehler"_qs;
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ Nachladen nach Realtime-Abriss fehlgeschlagen: "_qs + failure);
    if (!self) co_return;
    // Must be cleared before request(), which would otherwise only set the flag again. However
    // many requests came in during the run, one follow-up results.
    m_running = false;
    if (m_requestedAgain) {
        m_requestedAgain = false;
        request();
    }
}

}  // namespace halvex
