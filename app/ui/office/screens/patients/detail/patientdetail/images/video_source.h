#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QMediaPlayer;
class QVideoSink;
class QVideoFrame;

namespace halvex {

// Whether a video address may be played: a storage address of this backend only (https, or loopback
// for the stand-in); any other address a synced row holds is refused.
bool isPlayableVideoAddress(const QString& address, const QString& backendUrl);

// The address a video player opens for a stored video address: resolved to a short-lived signed
// address, and only when it names the backend's own storage (else `status` "blocked", logged). A
// fresh signature is fetched with refresh() (the signed address expires).
class VideoSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    // "resolving", "ready", "blocked" (no address, or not the backend's storage).
    Q_PROPERTY(QString status READ status NOTIFY sourceChanged)
    // Signs anew instead of taking a cached signature (a player, which may run long).
    Q_PROPERTY(bool fresh MEMBER m_fresh NOTIFY urlChanged)
public:
    // Signed addresses older than this are renewed before playback resumes.
    static constexpr int kFreshSeconds = 1800;

    explicit VideoSource(QObject* parent = nullptr);
    ~VideoSource() override;

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QUrl source() const { return m_source; }
    QString status() const { return m_status; }
    // Whether the signed address is older than kFreshSeconds.
    Q_INVOKABLE bool stale() const;
    // Signs the address anew, without the signing cache.
    Q_INVOKABLE void refresh();

    // Resolves and checks addresses in tests (the backend's signer and host check when unset).
    using Resolver = std::function<QCoro::Task<QString>(QString url, bool fresh)>;
    using Check = std::function<bool(const QString& resolved)>;
    static void setForTests(Resolver resolve, Check check);

Q_SIGNALS:
    void urlChanged();
    void sourceChanged();

private:
    QCoro::Task<void> resolve(bool fresh);

    QString m_url;
    QUrl m_source;
    QString m_status = QStringLiteral("blocked");
    bool m_fresh = false;
    QDateTime m_signedAt;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The first frame of a video as a picture, for the tile grid: the player opens the source muted,
// starts, keeps the first valid frame and stops. A source that cannot be decoded leaves no picture.
class VideoFirstFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY imageChanged)
public:
    explicit VideoFirstFrame(QObject* parent = nullptr);
    ~VideoFirstFrame() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QImage image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }

Q_SIGNALS:
    void sourceChanged();
    void imageChanged();

private:
    void start();
    void stop();
    void onFrame(const QVideoFrame& frame);

    QUrl m_source;
    QImage m_image;
    bool m_failed = false;
    QMediaPlayer* m_player = nullptr;
    QVideoSink* m_sink = nullptr;
};

}  // namespace halvex
