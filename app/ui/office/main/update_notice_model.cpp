/*
 * Gives QML two models: one over the minimum-version service and the daily update notice, the
 * other for the what's-new content and the state of a running sync. Services and preferences are
 * optional, and without them the getters fall back to false, an empty value or a default text.
 * Changes in the services arrive through subscriptions and leave as signals. Work that waits runs
 * in coroutines holding a guard on the model, which they test before emitting because the model
 * may be destroyed in the meantime.
 */
#include "ui/office/main/update_notice_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "ui/shared/main/root_overlays.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/info/brand_info.h"

#include <QDesktopServices>
#include <QUrl>

namespace halvex {

namespace {
// Null when the program registered no such service; the model's methods check for that before each
// use.
ForceUpdateService* registeredForceUpdate() {
    ServiceRegistry& r = ServiceRegistry::instance();
    return r.isRegistered<ForceUpdateService>() ? &r.get<ForceUpdateService>() : nullptr;
}
}  // namespace

UpdateNoticeModel::UpdateNoticeModel(QObject* parent)
    : UpdateNoticeModel(registeredForceUpdate(), shellPreferences(), parent) {}

// Either pointer may be null. The service is not owned and has to outlive the model, while the
// notice memory exists only when there are preferences to keep it in.
UpdateNoticeModel::UpdateNoticeModel(ForceUpdateService* service, Preferences* preferences, QObject* parent)
    : QObject(parent), m_service(service) {
    if (preferences) m_notices = std::make_unique<UpdateNoticeService>(*preferences);
    // The delivered flag is ignored: changed() is the notify signal of all the properties that
    // vary, and QML then reads them again.
    if (m_service) m_changes = m_service->changes().listen(this, [this](bool) { Q_EMIT changed(); });
}

// The flag sits in a shared_ptr so that it can outlive the model; clearing it tells the guard made
// in check() that its owner is gone.
UpdateNoticeModel::~UpdateNoticeModel() { *m_alive = false; }

bool UpdateNoticeModel::updateAvailable() const { return m_service && m_service->updateAvailable(); }
bool UpdateNoticeModel::updateRequired() const { return m_service && m_service->updateRequired(); }
QString UpdateNoticeModel::latestVersion() const {
    return m_service ? m_service->latestVersion().value_or(QString()) : QString();
}

QString UpdateNoticeModel::noticeText() const {
    // Trimming comes before the test, so a message of blanks counts as none and the default text
    // is used.
    const QString message = m_service ? m_service->message().value_or(QString()).trimmed() : QString();
    if (!message.isEmpty()) return message;
    return u"Version "_qs + latestVersion() +
           u" von halvex ist verfügbar. Aktualisiere die App, um alle Neuerungen zu erhalten."_qs;
}

QString UpdateNoticeModel::bannerTextFor(bool downloading) const {
    // A started download wins over the version, known or not.
    if (downloading) return u"Download gestartet – bitte im Browser abwarten und danach den Installer ausführen"_qs;
    const QString v = latestVersion();
    if (!v.isEmpty()) return u"Neue Version "_qs + v + u" verfügbar – jetzt herunterladen"_qs;
    return u"Neue Version verfügbar – jetzt herunterladen"_qs;
}

QString UpdateNoticeModel::bannerText() const { return bannerTextFor(false); }

void UpdateNoticeModel::check() {
    if (!m_service) {
        // Emitted before check() returns, so a caller has to be connected to checked() beforehand.
        Q_EMIT checked(false);
        return;
    }
    // Guard and service are parameters, not captures. Parameters are copied into the coroutine's
    // frame, whereas captures would vanish with the temporary lambda at the first suspension.
    [](OwnerGuard<UpdateNoticeModel> self, ForceUpdateService* service) -> QCoro::Task<void> {
        bool ok = true;
        try {
            co_await service->check();
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Update check failed: "_qs + QString::fromUtf8(e.what()));
            ok = false;
        }
        // The model may have been destroyed during the wait; then the result is dropped.
        if (self) Q_EMIT self->checked(ok);
    }(OwnerGuard(this, m_alive), m_service);
}

void UpdateNoticeModel::startWatching() {
    if (m_service) m_service->startWatching();
}
void UpdateNoticeModel::stopWatching() {
    if (m_service) m_service->stopWatching();
}

bool UpdateNoticeModel::shouldShowToday() const { return m_notices && m_notices->shouldShowToday(); }
void UpdateNoticeModel::markShownToday() {
    if (m_notices) m_notices->markShownToday();
}

bool UpdateNoticeModel::openDownloads() const {
    const bool opened = QDesktopServices::openUrl(QUrl(ForceUpdateOverlayModel::downloadsUrl()));
    if (!opened) debugLog(u"Could not launch update URL"_qs);
    return opened;
}

namespace {
// Opens the dialog and emits dialogClosed on the owner once it closes, unless the owner is gone.
template <typename Owner>
bool showGuarded(Owner* owner, const QString& view, const QVariantMap& properties) {
    const auto opened = DialogHost::shared().open(view, properties);
    // Without a handle there is nothing to wait for, so dialogClosed never follows a false return.
    if (!opened.handle) return false;
    [](OwnerGuard<Owner> self, QPointer<DialogHandle> handle) -> QCoro::Task<void> {
        const DialogResult result = co_await DialogHost::result(handle);
        // A dialog closed without a result is reported as not confirmed, just like one that
        // answered false.
        if (self) Q_EMIT self->dialogClosed(result && result->toBool());
    }(QPointer<Owner>(owner), opened.handle);
    return true;
}
}  // namespace

bool UpdateNoticeModel::showDialog(const QString& view, const QVariantMap& properties) { return showGuarded(this, view, properties); }
bool WhatsNewModel::showDialog(const QString& view, const QVariantMap& properties) { return showGuarded(this, view, properties); }

// Keeps the order of the sections. distribute() reads the same two keys back, so both places must
// change together.
QVariantList sectionsToVariant(const std::vector<ChangelogSection>& sections) {
    QVariantList out;
    for (const auto& s : sections) out.push_back(QVariantMap{{u"title"_qs, s.title}, {u"items"_qs, s.items}});
    return out;
}

WhatsNewModel::WhatsNewModel(QObject* parent) : QObject(parent) {
    ServiceRegistry& r = ServiceRegistry::instance();
    // Without the sync service there is no subscription, and syncRunning() answers false.
    if (r.isRegistered<SyncProgressService>())
        m_sync = r.get<SyncProgressService>().observeState().listen(
            this, [this](const SyncProgressState&) { Q_EMIT syncRunningChanged(); });
}

WhatsNewModel::~WhatsNewModel() = default;

// Reads the service afresh on each call; nothing is cached that could lag behind the signal.
bool WhatsNewModel::syncRunning() const {
    ServiceRegistry& r = ServiceRegistry::instance();
    return r.isRegistered<SyncProgressService>() && r.get<SyncProgressService>().state().isActive;
}

QVariant WhatsNewModel::consumePendingChanges() {
    Preferences* prefs = shellPreferences();
    if (!prefs) return {};
    // An empty version string is passed on as nullopt, so the service can tell an unknown version
    // from a real one.
    WhatsNewService service(*prefs, []() -> std::optional<QString> {
        const QString v = BrandInfo::version();
        if (v.isEmpty()) return std::nullopt;
        return v;
    });
    const auto update = service.consumePendingChanges();
    if (!update) return {};
    return QVariantMap{{u"version"_qs, update->version}, {u"sections"_qs, sectionsToVariant(update->sections)}};
}

QVariantList WhatsNewModel::sectionsBetween(const QString& lastSeen, const QString& running) const {
    return sectionsToVariant(collectSections(lastSeen, running));
}

// Turns the maps from QML back into sections, splits them and returns one list of section maps per
// column. A missing key yields an empty title or an empty item list.
QVariantList WhatsNewModel::distribute(const QVariantList& sections, int columns) const {
    std::vector<ChangelogSection> in;
    for (const QVariant& v : sections) {
        const QVariantMap m = v.toMap();
        in.push_back({m.value(u"title"_qs).toString(), m.value(u"items"_qs).toStringList()});
    }
    QVariantList out;
    for (const auto& column : distributeSections(in, columns)) out.push_back(sectionsToVariant(column));
    return out;
}

}  // namespace halvex
