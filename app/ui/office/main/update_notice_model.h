#pragma once

#include "core/subscription.h"
#include "data/services/update_notice/update_notice_service.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include <memory>

namespace halvex {

class ForceUpdateService;

// The update notice and banner's view of the minimum-version service, and the daily notice's memory.
class UpdateNoticeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool registered READ registered CONSTANT)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY changed)
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY changed)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)
    // The notice's message: the version row's trimmed message, else the default text.
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
    // The banner's text (the download flag is the banner's).
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
public:
    explicit UpdateNoticeModel(QObject* parent = nullptr);
    UpdateNoticeModel(ForceUpdateService* service, Preferences* preferences, QObject* parent = nullptr);
    ~UpdateNoticeModel() override;

    bool registered() const { return m_service != nullptr; }
    bool updateAvailable() const;
    bool updateRequired() const;
    QString latestVersion() const;
    QString noticeText() const;
    QString bannerText() const;
    Q_INVOKABLE QString bannerTextFor(bool downloading) const;

    // Runs the version check; checked(ok) follows.
    Q_INVOKABLE void check();
    Q_INVOKABLE void startWatching();
    Q_INVOKABLE void stopWatching();
    // No preferences: never shown.
    Q_INVOKABLE bool shouldShowToday() const;
    Q_INVOKABLE void markShownToday();
    // Opens the downloads page in the browser; false (with the debug line) when it cannot be opened.
    Q_INVOKABLE bool openDownloads() const;
    // Shows a dialog and reports its answer with dialogClosed(confirmed) while this model lives; false
    // when no dialog could open.
    Q_INVOKABLE bool showDialog(const QString& view, const QVariantMap& properties);

Q_SIGNALS:
    void changed();
    void checked(bool ok);
    void dialogClosed(bool confirmed);

private:
    ForceUpdateService* m_service = nullptr;
    std::unique_ptr<UpdateNoticeService> m_notices;
    Subscription m_changes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The what's-new check and the layout of its content.
class WhatsNewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A load runs now (the dialog waits for it).
    Q_PROPERTY(bool syncRunning READ syncRunning NOTIFY syncRunningChanged)
public:
    explicit WhatsNewModel(QObject* parent = nullptr);
    ~WhatsNewModel() override;

    bool syncRunning() const;
    // {version, sections: [{title, items}]} or null; stores the running version.
    Q_INVOKABLE QVariant consumePendingChanges();
    // The sections of entries after `lastSeen` up to `running` (the screenshot harness and tests).
    Q_INVOKABLE QVariantList sectionsBetween(const QString& lastSeen, const QString& running) const;
    Q_INVOKABLE QVariantList distribute(const QVariantList& sections, int columns) const;
    Q_INVOKABLE double contentWidth(double screenWidth) const { return whatsNewContentWidth(screenWidth); }
    Q_INVOKABLE int columns(double contentWidth) const { return whatsNewColumns(contentWidth); }
    // As UpdateNoticeModel::showDialog.
    Q_INVOKABLE bool showDialog(const QString& view, const QVariantMap& properties);

Q_SIGNALS:
    void syncRunningChanged();
    void dialogClosed(bool confirmed);

private:
    Subscription m_sync;
};

QVariantList sectionsToVariant(const std::vector<ChangelogSection>& sections);

}  // namespace halvex
