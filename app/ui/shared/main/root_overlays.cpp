/*
 * Backs the QML overlays above the root view with state read from services in the ServiceRegistry,
 * which may be absent. The overlay models look their service up once, in the constructor, and stay
 * idle when there is none. The update and import models turn service changes into their own
 * changed() signal, on which QML reads the properties again. ForceUpdateViewModel uses no service:
 * it limits download presses with a timer.
 */
#include "ui/shared/main/root_overlays.h"

#include "build_settings.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/di/startup_support.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/sync_progress/sync_progress_service.h"

#include <QDesktopServices>
#include <QPointer>

namespace halvex {

namespace {

constexpr TimerSource::Duration kVersionCheckInterval{6 * 3600 * 1000};

// Its callers drop the returned task, so nobody would receive an exception; it is caught and
// logged here. The coroutine runs on without its task object.
QCoro::Task<void> checkQuietly(ForceUpdateService* service) {
    try {
        co_await service->check();
    } catch (...) {
        debugLog(u"Versions-Check fehlgeschlagen: "_qs + exceptionText(std::current_exception(), u"unbekannter Fehler"_qs));
    }
}

}  // namespace

namespace {

// The overlays alive now: the watch runs while there is one (a rebuilt view tree briefly has two).
int& liveOverlays() {
    static int count = 0;
    return count;
}

}  // namespace

ForceUpdateOverlayModel::ForceUpdateOverlayModel(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ForceUpdateService>()) return;
    m_service = &registry.get<ForceUpdateService>();
    m_changes = m_service->changes().listen(this, [this](bool) { Q_EMIT changed(); });
    // Counted only after the early return above, so an overlay without a service never enters the
    // count; the destructor's null test mirrors this.
    ++liveOverlays();
    m_service->startWatching();
    ForceUpdateService* service = m_service;
    auto first = checkQuietly(service);
    m_periodic = TimerSource::system().periodic(kVersionCheckInterval, [service] { auto t = checkQuietly(service); });
}

ForceUpdateOverlayModel::~ForceUpdateOverlayModel() {
    // With two overlays alive, the first destructor takes the count from 2 to 1 and returns; the
    // second reaches 0 and goes on to stop the watch.
    if (!m_service || --liveOverlays() > 0) return;
    // A registry reset may have ended the service before the view.
    if (ServiceRegistry::instance().isRegistered<ForceUpdateService>() &&
        &ServiceRegistry::instance().get<ForceUpdateService>() == m_service)
        m_service->stopWatching();
}

bool ForceUpdateOverlayModel::updateRequired() const { return m_service && m_service->updateRequired(); }

QString ForceUpdateOverlayModel::message() const {
    return m_service ? m_service->message().value_or(QString()) : QString();
}

QString ForceUpdateOverlayModel::downloadsUrl() { return QString::fromUtf8(build::kDownloadsUrl); }

ImportModeOverlayModel::ImportModeOverlayModel(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ImportModeService>()) return;
    m_registered = true;
    ImportModeService& service = registry.get<ImportModeService>();
    m_running = service.isImportRunning();
    m_changes = service.changes().listen(this, [this, &service](bool) {
        // The state is read afresh and compared with the cached one, so changed() is emitted only
        // when the import starts or ends.
        const bool running = service.isImportRunning();
        if (running == m_running) return;
        m_running = running;
        Q_EMIT changed();
    });
}

SyncOverlayModel::SyncOverlayModel(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<SyncProgressService>()) m_service = &registry.get<SyncProgressService>();
}

QObject* SyncOverlayModel::progress() const { return m_service; }

ForceUpdateViewModel::ForceUpdateViewModel(QObject* parent)
    : ForceUpdateViewModel([](const QUrl& url) { return QDesktopServices::openUrl(url); }, TimerSource::system(),
                           parent) {}

ForceUpdateViewModel::ForceUpdateViewModel(UrlOpener opener, TimerSource& timers, QObject* parent)
    : QObject(parent), m_opener(std::move(opener)), m_timers(&timers) {}

void ForceUpdateViewModel::openDownload(const QString& url) {
    // Passes on the first press and again once the retry is enabled; both flags are set before the
    // opener runs.
    if (m_downloadStarted && !m_retryEnabled) return;
    m_downloadStarted = true;
    m_retryEnabled = false;
    Q_EMIT changed();
    const QUrl address(url);
    // An invalid or empty address or a missing opener counts as not opened. The timer below starts
    // regardless, so the user can try again.
    const bool opened = address.isValid() && !address.isEmpty() && m_opener && m_opener(address);
    if (!opened) debugLog(u"Could not launch update URL"_qs);
    OwnerGuard<ForceUpdateViewModel> self(this);
    m_retry = m_timers->singleShot(kRetryDelay, [self] {
        if (!self) return;
        self->m_retryEnabled = true;
        Q_EMIT self->changed();
    });
}

}  // namespace halvex
