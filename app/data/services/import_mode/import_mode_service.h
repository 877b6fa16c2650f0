#pragma once

#include "core/stream.h"
#include "core/timer_source.h"
#include "core/timestamp.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace halvex {

class BackendClient;

// Whether a practice-wide data import runs at the backend: the practice row's import_running_since
// lies less than 600 s in the past. Listeners hear only when that flips.
class ImportModeService {
public:
    virtual ~ImportModeService() = default;

    // Polls the office now and every 20 s; nothing when it already polls this office.
    virtual void start(qint64 officeId) = 0;
    // Ends the poll; the last known state stays.
    virtual void stop() = 0;
    // Reads the state once; true when an import runs afterwards. A failed read keeps the state.
    virtual QCoro::Task<bool> check(qint64 officeId) = 0;
    // Since when the import runs (UTC), or none.
    virtual std::optional<Timestamp> importRunningSince() const = 0;
    bool isImportRunning() const { return importRunningSince().has_value(); }
    // The running state, each time it flips (no replay).
    virtual Stream<bool> changes() const = 0;
    // stop, and the change stream ends.
    virtual void dispose() = 0;
};

class ImportModeServiceImpl : public ImportModeService {
public:
    static constexpr TimerSource::Duration kPollInterval{20000};
    static constexpr qint64 kFreshnessSeconds = 600;

    explicit ImportModeServiceImpl(BackendClient& client, TimerSource& timers = TimerSource::system());
    ~ImportModeServiceImpl() override;

    void start(qint64 officeId) override;
    void stop() override;
    QCoro::Task<bool> check(qint64 officeId) override;
    std::optional<Timestamp> importRunningSince() const override { return m_importRunningSince; }
    Stream<bool> changes() const override { return m_changes; }
    void dispose() override;

    // The office being polled, or none.
    std::optional<qint64> polledOfficeId() const { return m_officeId; }

private:
    void apply(std::optional<Timestamp> since);

    BackendClient* m_client;
    TimerSource* m_timers;
    Subscription m_timer;
    std::optional<qint64> m_officeId;
    std::optional<Timestamp> m_importRunningSince;
    Stream<bool> m_changes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
