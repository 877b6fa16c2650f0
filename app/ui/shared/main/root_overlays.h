#pragma once

#include "core/subscription.h"
#include "core/timer_source.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace halvex {

class ForceUpdateService;
class SyncProgressService;

// What the update overlay shows: while the registered minimum-version service finds the installed
// version below the minimum, the update screen covers everything but the caption bar. While it
// exists it watches the version row and checks it at once and every 6 hours.
class ForceUpdateOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool registered READ registered CONSTANT)
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString downloadsUrl READ downloadsUrl CONSTANT)
public:
    explicit ForceUpdateOverlayModel(QObject* parent = nullptr);
    ~ForceUpdateOverlayModel() override;

    bool registered() const { return m_service != nullptr; }
    bool updateRequired() const;
    QString message() const;
    static QString downloadsUrl();

Q_SIGNALS:
    void changed();

private:
    ForceUpdateService* m_service = nullptr;
    Subscription m_changes;
    Subscription m_periodic;
};

// Whether the registered import-mode service reports a practice-wide import.
class ImportModeOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool registered READ registered CONSTANT)
    Q_PROPERTY(bool importRunning READ importRunning NOTIFY changed)
public:
    explicit ImportModeOverlayModel(QObject* parent = nullptr);
    bool registered() const { return m_registered; }
    bool importRunning() const { return m_running; }

Q_SIGNALS:
    void changed();

private:
    bool m_registered = false;
    bool m_running = false;
    Subscription m_changes;
};

// The registered sync progress, for the sync overlay; none when it is not registered.
class SyncOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* progress READ progress CONSTANT)
public:
    explicit SyncOverlayModel(QObject* parent = nullptr);
    QObject* progress() const;

private:
    SyncProgressService* m_service = nullptr;
};

// The update screen's state: the download was started, and 30 s later it may be started again.
class ForceUpdateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool downloadStarted READ downloadStarted NOTIFY changed)
    Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY changed)
public:
    static constexpr TimerSource::Duration kRetryDelay{30000};
    // Opens an address in the external browser; false when the system could not.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit ForceUpdateViewModel(QObject* parent = nullptr);
    ForceUpdateViewModel(UrlOpener opener, TimerSource& timers, QObject* parent = nullptr);

    bool downloadStarted() const { return m_downloadStarted; }
    bool retryEnabled() const { return m_retryEnabled; }
    // A second press during the first 30 s does nothing.
    Q_INVOKABLE void openDownload(const QString& url);

Q_SIGNALS:
    void changed();

private:
    UrlOpener m_opener;
    TimerSource* m_timers;
    Subscription m_retry;
    bool m_downloadStarted = false;
    bool m_retryEnabled = false;
};

}  // namespace halvex
