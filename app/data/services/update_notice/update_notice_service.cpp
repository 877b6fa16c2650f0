/*
 * Decides from stored preferences whether two notices are due, one keyed on the local calendar day
 * and the other on the version last seen. The daily check only reads, so its caller must record
 * the showing separately, while consuming pending changes reads and records in one call. Both
 * services hold the preferences by reference, so that object must outlive them.
 */
#include "data/services/update_notice/update_notice_service.h"

#include "core/clock.h"
#include "data/services/force_update/force_update_service.h"

namespace halvex {

namespace {
Preferences*& preferencesSlot() {
    static Preferences* p = nullptr;
    return p;
}
}  // namespace

void setShellPreferences(Preferences* preferences) { preferencesSlot() = preferences; }
Preferences* shellPreferences() { return preferencesSlot(); }

UpdateNoticeService::UpdateNoticeService(Preferences& preferences, std::function<QDate()> today)
    : m_preferences(preferences), m_today(today ? std::move(today) : [] { return Clock::now().toLocal().date(); }) {}

QString UpdateNoticeService::dayKey(const QDate& d) {
    return u"%1-%2-%3"_qs.arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'));
}

bool UpdateNoticeService::shouldShowToday() const {
    return shouldShow(m_preferences.getString(QString::fromLatin1(kLastShownKey)), dayKey(m_today()));
}

void UpdateNoticeService::markShownToday() {
    m_preferences.setString(QString::fromLatin1(kLastShownKey), dayKey(m_today()));
}

WhatsNewService::WhatsNewService(Preferences& preferences, std::function<std::optional<QString>()> runningVersion)
    : m_preferences(preferences), m_runningVersion(std::move(runningVersion)) {}

std::optional<QString> WhatsNewService::lastSeenVersion() const {
    return m_preferences.getString(QString::fromLatin1(kLastSeenKey));
}

void WhatsNewService::markSeen(const QString& version) {
    m_preferences.setString(QString::fromLatin1(kLastSeenKey), version);
}

std::vector<ChangelogSection> WhatsNewService::pendingSections(const QString& running,
                                                               const std::optional<QString>& lastSeen) {
    // The null test must come first, because the later operands dereference lastSeen.
    if (!lastSeen || lastSeen->trimmed().isEmpty() || compareVersions(*lastSeen, running) >= 0) return {};
    return collectSections(*lastSeen, running);
}

std::optional<WhatsNewUpdate> WhatsNewService::consumePendingChanges() {
    const std::optional<QString> running = m_runningVersion ? m_runningVersion() : std::nullopt;
    // Leaving before markSeen keeps the stored version, so a later call that can read the running
    // version still reports the changes.
    if (!running || running->isEmpty()) return std::nullopt;
    // The stored version must be read before markSeen overwrites it; the other way round, the
    // running version would be compared with itself and nothing would be pending.
    auto sections = pendingSections(*running, lastSeenVersion());
    markSeen(*running);
    if (sections.empty()) return std::nullopt;
    return WhatsNewUpdate{*running, std::move(sections)};
}

}  // namespace halvex
