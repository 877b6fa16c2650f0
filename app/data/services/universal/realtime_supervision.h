#pragma once

#include "core/subscription.h"
#include "core/timer_source.h"
#include "data/services/backend/realtime_client.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace halvex {

struct RealtimeReconnectTiming {
    qint64 baseMs = 2000;
    qint64 maxDelayMs = 60000;
    qint64 stableMs = 60000;
};

struct RealtimeCatchUpTiming {
    qint64 minDelayMs = 3000;
    qint64 minIntervalMs = 60000;
};

// The wait before a failed realtime channel is built again, per table: the base, doubled after each
// further failure up to the sixth (2, 4, 8, 16, 32 s, then the maximum of 60 s). A channel that stayed
// subscribed for the stable time starts again at the base.
class RealtimeReconnectPolicy {
public:
    using Timing = RealtimeReconnectTiming;

    explicit RealtimeReconnectPolicy(RealtimeReconnectTiming timing = {}) : m_timing(timing) {}

    // The delay before the next attempt after a failure at `nowMs`.
    qint64 onFailure(const QString& table, qint64 nowMs);
    // Notes a subscription; true when the table had subscribed before since the last reset.
    bool onSubscribed(const QString& table, qint64 nowMs);
    void reset();

    const Timing& timing() const { return m_timing; }

private:
    Timing m_timing;
    std::map<QString, int> m_attempts;
    std::map<QString, qint64> m_lastSubscribed;
    std::set<QString> m_everSubscribed;
};

// One realtime channel per table: notices failures, removes the channel and builds it again after the
// policy's delay, and reports a table that subscribed again after an earlier subscription through
// the process-wide hook onReconnected.
class RealtimeChannelSupervisor {
public:
    // Given the realtime client, a new channel of the table, configured but not subscribed.
    using ChannelBuilder = std::function<RealtimeChannel*(RealtimeClient&)>;

    // Set by the sync orchestrator: a table's channel subscribed again.
    static std::function<void(const QString& table)> onReconnected;

    RealtimeChannelSupervisor(std::function<bool()> hasSession, std::function<RealtimeClient&()> realtime,
                              TimerSource& timers = TimerSource::system(), RealtimeReconnectTiming timing = {});
    ~RealtimeChannelSupervisor();
    RealtimeChannelSupervisor(const RealtimeChannelSupervisor&) = delete;
    RealtimeChannelSupervisor& operator=(const RealtimeChannelSupervisor&) = delete;

    // Makes sure the table has a live channel. Without `force` a joined or joining channel and a
    // pending retry are left alone; with it the channel is built anew.
    void ensure(const QString& table, ChannelBuilder builder, bool force = false);
    // Removes every channel and forgets the back-off history.
    QCoro::Task<void> stopAll();

    RealtimeChannel* channel(const QString& table) const;
    bool hasPendingRetry(const QString& table) const { return m_retryTimers.count(table) > 0; }
    std::size_t channelCount() const { return m_channels.size(); }

private:
    struct Slot {
        QPointer<RealtimeChannel> channel;
        Subscription status;
    };

    void onStatus(const QString& table, RealtimeChannel* channel, const ChannelBuilder& builder,
                  RealtimeStatus status, const std::optional<QString>& error);
    void removeQuietly(RealtimeChannel* channel);
    // Forgets the stored channel of the table and removes it; nothing when there is none.
    void dropChannel(const QString& table);

    std::function<bool()> m_hasSession;
    std::function<RealtimeClient&()> m_realtime;
    TimerSource& m_timers;
    RealtimeReconnectPolicy m_policy;
    std::map<QString, Slot> m_channels;
    std::map<QString, Subscription> m_retryTimers;
};

// Turns "a channel came back" into at most one run of the action per interval, never sooner than the
// minimum delay after the request, so that the changes missed while it was down are fetched.
class RealtimeCatchUp : public QObject {
    Q_OBJECT
public:
    using Timing = RealtimeCatchUpTiming;

    RealtimeCatchUp(std::function<QCoro::Task<void>()> action, TimerSource& timers = TimerSource::system(),
                    RealtimeCatchUpTiming timing = {}, QObject* parent = nullptr);

    void request();
    void cancel();

    bool isPending() const { return m_timer.active(); }
    bool isRunning() const { return m_running; }
    int runs() const { return m_runs; }

private:
    QCoro::Task<void> fire();

    std::function<QCoro::Task<void>()> m_action;
    TimerSource& m_timers;
    Timing m_timing;
    Subscription m_timer;
    bool m_running = false;
    bool m_requestedAgain = false;
    std::optional<qint64> m_lastRunStart;
    int m_runs = 0;
};

}  // namespace halvex
