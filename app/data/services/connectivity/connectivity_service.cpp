/*
 * Reduces the device's connection kinds to one online flag and sends it to listeners. Platform
 * events, a first check and polls by timer or on resume all end in emitValue(), which also
 * remembers the value sent. Polls compare with that value and stay silent when nothing changed.
 * The checks are coroutines that may outlast the service, so they test for its end before touching
 * a member again.
 */
#include "data/services/connectivity/connectivity_service.h"

#include "core/debug_log.h"
#include "core/exception_text.h"

#include <QStringList>

#include <stdexcept>

namespace halvex {

namespace {
QString boolText(bool b) { return b ? u"true"_qs : u"false"_qs; }

}  // namespace

QString toText(ConnectionKind kind) {
    switch (kind) {
        case ConnectionKind::none:
            return u"none"_qs;
        case ConnectionKind::wifi:
            return u"wifi"_qs;
        case ConnectionKind::ethernet:
            return u"ethernet"_qs;
        case ConnectionKind::mobile:
            return u"mobile"_qs;
        case ConnectionKind::vpn:
            return u"vpn"_qs;
        case ConnectionKind::bluetooth:
            return u"bluetooth"_qs;
        case ConnectionKind::other:
            return u"other"_qs;
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString toText(const std::vector<ConnectionKind>& kinds) {
    QStringList parts;
    for (auto k : kinds) parts << toText(k);
    return u"["_qs + parts.join(u", "_qs) + u"]"_qs;
}

// An empty list counts as offline, and one real kind is enough: none together with wifi is online.
bool isOnline(const std::vector<ConnectionKind>& kinds) {
    for (auto k : kinds)
        if (k != ConnectionKind::none) return true;
    return false;
}

// Only the address of the timer source is kept, so it must outlive the service.
ConnectivityServiceImpl::ConnectivityServiceImpl(std::unique_ptr<ConnectivityPlatform> platform, TimerSource& timers)
    : m_platform(std::move(platform)), m_timers(&timers) {}

ConnectivityServiceImpl::~ConnectivityServiceImpl() { *m_alive = false; }

void ConnectivityServiceImpl::init() {
    if (m_initialised) throw std::logic_error("ConnectivityService.init was called twice");
    m_initialised = true;
    // Listening begins before the first check, so a change during that check is not missed.
    m_changes = m_platform->onConnectivityChanged().listen([this](const std::vector<ConnectionKind>& kinds) {
        const bool online = isOnline(kinds);
        debugLog(u"Connectivity changed: "_qs + toText(kinds) + u" (connected: "_qs + boolText(online) + u")"_qs);
        emitValue(online);
    });
    // A QCoro task starts at once and runs on after its Task object is gone, so init() does not
    // wait for the result.
    auto first = initialCheck();
    m_pollTimer = m_timers->periodic(kPollInterval, [this] { auto t = poll(); });
    m_lifecycle = appLifecycleChanges().listen([this](const AppLifecycleState& s) { didChangeAppLifecycleState(s); });
}

void ConnectivityServiceImpl::didChangeAppLifecycleState(AppLifecycleState state) {
    if (state == AppLifecycleState::resumed) auto t = poll();
}

QCoro::Task<void> ConnectivityServiceImpl::initialCheck() {
    std::weak_ptr<bool> alive = m_alive;
    bool online = false;
    bool failed = false;
    try {
        online = isOnline(co_await m_platform->checkConnectivity());
    } catch (...) {
        failed = true;
    }
    // The service holds the only lasting strong reference, so the weak one expires with it. After
    // the await no member may be used before this test.
    if (alive.expired()) co_return;
    if (failed) {
        debugLog(u"Überprüfen der Verbindung fehlgeschlagen."_qs);
        // Listeners still get a first value when the check fails; a failed poll, by contrast,
        // keeps the last state.
        emitValue(false);
        co_return;
    }
    emitValue(online);
    debugLog(u"Initial connectivity: "_qs + boolText(online));
}

QCoro::Task<void> ConnectivityServiceImpl::poll() {
    std::weak_ptr<bool> alive = m_alive;
    std::optional<bool> online;
    QString error;
    try {
        online = isOnline(co_await m_platform->checkConnectivity());
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (alive.expired()) co_return;
    if (!online) {
        debugLog(u"Connectivity poll failed: "_qs + error);
        co_return;
    }
    // Before the first value m_lastEmitted is empty and equals neither true nor false, so a poll
    // finishing that early does emit.
    if (m_lastEmitted == *online) co_return;
    debugLog(u"Connectivity poll changed state: "_qs + boolText(*online));
    emitValue(*online);
}

void ConnectivityServiceImpl::emitValue(bool online) {
    m_lastEmitted = online;
    m_controller.add(online);
}

}  // namespace halvex
