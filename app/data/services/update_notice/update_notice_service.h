#pragma once

#include "data/services/preferences/preferences.h"
#include "data/services/update_notice/changelog.h"

#include <QDate>

#include <functional>
#include <optional>

namespace halvex {

// The daily notice of a newer optional version: at most once per local calendar day.
class UpdateNoticeService {
public:
    static constexpr const char* kLastShownKey = "update_notice_last_shown";

    explicit UpdateNoticeService(Preferences& preferences, std::function<QDate()> today = {});

    // "2026-03-05".
    static QString dayKey(const QDate& date);
    static bool shouldShow(const std::optional<QString>& stored, const QString& todayKey) { return stored != todayKey; }
    bool shouldShowToday() const;
    void markShownToday();

private:
    Preferences& m_preferences;
    std::function<QDate()> m_today;
};

struct WhatsNewUpdate {
    QString version;
    std::vector<ChangelogSection> sections;
};

// What changed since the version this device last saw; once per version.
class WhatsNewService {
public:
    static constexpr const char* kLastSeenKey = "whats_new_last_seen_version";

    // `runningVersion` gives the program's version, none when it cannot be read.
    WhatsNewService(Preferences& preferences, std::function<std::optional<QString>()> runningVersion);

    std::optional<QString> lastSeenVersion() const;
    void markSeen(const QString& version);
    // Empty on a first run (nothing stored), for the same version and after a downgrade.
    static std::vector<ChangelogSection> pendingSections(const QString& running,
                                                         const std::optional<QString>& lastSeen);
    // Stores the running version in any case; nothing when the version cannot be read or nothing is new.
    std::optional<WhatsNewUpdate> consumePendingChanges();

private:
    Preferences& m_preferences;
    std::function<std::optional<QString>()> m_runningVersion;
};

// The device's preferences for the shell's notices, set once at start-up.
void setShellPreferences(Preferences* preferences);
Preferences* shellPreferences();

}  // namespace halvex
