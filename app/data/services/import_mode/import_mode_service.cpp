/*
 * Polls one office's row for the start time of a running data import and signals when an import
 * begins or ends. Starting runs a check at once and then one per interval; a check reads the row,
 * reduces it to a fresh start time or none, and hands that to apply, which keeps the state.
 * Stopping ends the polling but leaves the last known state in place.
 */
#include "data/services/import_mode/import_mode_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"

namespace halvex {

ImportModeServiceImpl::ImportModeServiceImpl(BackendClient& client, TimerSource& timers)
    : m_client(&client), m_timers(&timers) {}

ImportModeServiceImpl::~ImportModeServiceImpl() { *m_alive = false; }

void ImportModeServiceImpl::start(qint64 officeId) {
    if (m_officeId == officeId && m_timer.active()) return;
    stop();
    m_officeId = officeId;
    auto first = check(officeId);
    m_timer = m_timers->periodic(kPollInterval, [this, officeId] { auto t = check(officeId); });
}

void ImportModeServiceImpl::stop() {
    m_timer.cancel();
    m_officeId.reset();
}

QCoro::Task<bool> ImportModeServiceImpl::check(qint64 officeId) {
    std::weak_ptr<bool> alive = m_alive;
    std::optional<Timestamp> since;
    QString error;
    bool failed = false;
    try {
        const Json row = co_await m_client->from(u"office"_qs)
                             .select(u"import_running_since"_qs)
                             .eq(u"id"_qs, officeId)
                             .limit(1)
                             .maybeSingle()
                             .rows();
        if (row.is_object() && row.contains("import_running_since") && row["import_running_since"].is_string()) {
            const auto text = QString::fromStdString(row["import_running_since"].get<std::string>());
            if (auto parsed = Timestamp::parseIso(text)) {
                const Timestamp utc = parsed->toUtc();
                const qint64 ageMicros = Clock::nowUtc().micros() - utc.micros();
                // A start time as old as the limit or older counts as no import, so a leftover
                // value can't keep the import state on forever.
                if (ageMicros < kFreshnessSeconds * 1000000) since = utc;
            }
        }
    } catch (const std::exception& e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        error = u"unknown error"_qs;
    }
    // The object may have gone during the request, so no member is touched before this test.
    if (alive.expired()) co_return false;
    // A failed request leaves the last known state as it is, so a lost connection neither starts
    // nor ends an import.
    if (failed)
        debugLog(u"⚠️ Import-Status nicht abrufbar: "_qs + error);
    else
        apply(since);
    co_return m_importRunningSince.has_value();
}

void ImportModeServiceImpl::apply(std::optional<Timestamp> since) {
    if (since == m_importRunningSince) return;
    const bool wasRunning = m_importRunningSince.has_value();
    m_importRunningSince = since;
    debugLog(since ? u"📥 Datenimport laeuft — Oberflaeche und Sync pausieren."_qs
                   : u"📥 Datenimport beendet — Daten werden frisch geladen."_qs);
    // A new start time during a running import is stored without a signal, as the running state
    // stays true.
    if (wasRunning != since.has_value()) m_changes.add(since.has_value());
}

void ImportModeServiceImpl::dispose() {
    stop();
    m_changes.close();
}

}  // namespace halvex
