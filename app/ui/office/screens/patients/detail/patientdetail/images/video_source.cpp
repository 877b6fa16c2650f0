/*
 * Turns a stored video address into one a player can open, and takes a still picture from a video.
 * In VideoSource, setUrl queues a resolve, which checks the address, awaits the signed one, checks
 * that too and publishes source and status together through sourceChanged. VideoFirstFrame runs a
 * player into a video sink until a frame converts to an image or an error arrives, then tears both
 * down from the event loop.
 */
#include "ui/office/screens/patients/detail/patientdetail/images/video_source.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/storage_files/storage_files.h"
#include "ui/shared/views/image/picture_bytes.h"

#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace halvex {

namespace {

struct TestHooks {
    VideoSource::Resolver resolve;
    VideoSource::Check check;
};
// One instance serves every VideoSource in the process, so hooks set by a test stay until
// setForTests is called again; empty functions bring back the real signer and check.
TestHooks& hooks() {
    static TestHooks h;
    return h;
}

QString backendUrl() {
    auto& registry = ServiceRegistry::instance();
    return registry.isReady<BackendClient>() ? registry.get<BackendClient>().config().url : QString();
}

// The address is taken by value because the coroutine outlives the caller's expression. Without a
// shared signer the fresh path hands the address back unsigned.
QCoro::Task<QString> signedAddress(QString url, bool fresh) {
    if (!fresh) co_return co_await resolveSupabaseImageUrl(url);
    const auto signer = StorageUrlSigner::shared();
    if (!signer) co_return url;
    co_return co_await signer->signNow(url);
}

}  // namespace

bool isPlayableVideoAddress(const QString& address, const QString& backendUrl) {
    const auto ref = parseStorageUrl(address);
    return ref && ref->bucket == u"images" && isFetchablePictureAddress(address, backendUrl);
}

void VideoSource::setForTests(Resolver resolve, Check check) { hooks() = {std::move(resolve), std::move(check)}; }

VideoSource::VideoSource(QObject* parent) : QObject(parent) {}
VideoSource::~VideoSource() { *m_alive = false; }

void VideoSource::setUrl(const QString& url) {
    if (url == m_url) return;
    m_url = url;
    Q_EMIT urlChanged();
    // Resolved once the view has set all its properties.
    const OwnerGuard alive(this, m_alive);
    QMetaObject::invokeMethod(this, [this, alive, url] {
        // Setting A and then B before the event loop turns queues two calls; the one for A finds B
        // in m_url and does nothing. m_fresh is read here, not at queueing, so it may be set after
        // the address.
        if (alive && url == m_url) (void)resolve(m_fresh);
    }, Qt::QueuedConnection);
}

bool VideoSource::stale() const {
    // False until a first address was signed. At exactly 1800 elapsed seconds the address still
    // counts as fresh, at 1801 it is stale.
    return m_signedAt.isValid() && m_signedAt.secsTo(QDateTime::currentDateTimeUtc()) > kFreshSeconds;
}

void VideoSource::refresh() { (void)resolve(true); }

QCoro::Task<void> VideoSource::resolve(bool fresh) {
    // Counted up before any early return, so even a blocked address invalidates a request still
    // waiting. If request 4 is pending when refresh() starts 5, the answer to 4 sees the mismatch
    // and is dropped.
    const quint64 generation = ++m_generation;
    const OwnerGuard alive(this, m_alive);
    const QString url = m_url;
    const auto check = [](const QString& address) {
        return hooks().check ? hooks().check(address) : isPlayableVideoAddress(address, backendUrl());
    };
    if (url.trimmed().isEmpty() || !check(url)) {
        if (!url.trimmed().isEmpty()) debugLog(u"🛑 Video-Adresse außerhalb des eigenen Speichers: "_qs + url);
        m_source = QUrl();
        m_status = u"blocked"_qs;
        Q_EMIT sourceChanged();
        co_return;
    }
    // Announced only while there is no source, so a refresh leaves the current address in place
    // until the new one arrives.
    if (m_source.isEmpty()) {
        m_status = u"resolving"_qs;
        Q_EMIT sourceChanged();
    }
    QString resolved;
    try {
        resolved = hooks().resolve ? co_await hooks().resolve(url, fresh) : co_await signedAddress(url, fresh);
    } catch (...) {
        // A failed signing becomes an empty answer, which ends as "blocked" below. Only locals may
        // be touched here, since the object can be gone after the await.
        resolved.clear();
    }
    // A page that went, or a newer address, drops this answer.
    if (!alive || generation != m_generation) co_return;
    // The answer is checked again because it, not the stored address, is what the player opens.
    if (resolved.isEmpty() || !check(resolved)) {
        debugLog(u"🛑 Video-Adresse nicht abspielbar: "_qs + url);
        m_source = QUrl();
        m_status = u"blocked"_qs;
    } else {
        m_source = QUrl(resolved);
        m_status = u"ready"_qs;
        m_signedAt = QDateTime::currentDateTimeUtc();
    }
    Q_EMIT sourceChanged();
}

// ---- First frame

VideoFirstFrame::VideoFirstFrame(QObject* parent) : QObject(parent) {}
VideoFirstFrame::~VideoFirstFrame() { stop(); }

void VideoFirstFrame::setSource(const QUrl& source) {
    if (source == m_source) return;
    m_source = source;
    Q_EMIT sourceChanged();
    // The old player goes before the picture is cleared, so it cannot deliver a frame of the
    // previous video. The clearing is needed too: onFrame ignores frames while a picture is held.
    stop();
    m_failed = false;
    if (!m_image.isNull()) {
        m_image = QImage();
        Q_EMIT imageChanged();
    }
    if (!m_source.isEmpty()) start();
}

void VideoFirstFrame::start() {
    m_player = new QMediaPlayer(this);
    m_sink = new QVideoSink(this);
    m_player->setVideoSink(m_sink);  // no audio output: the thumbnail stays silent
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoFirstFrame::onFrame);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        debugLog(u"⚠️ Video-Vorschau: "_qs + text);
        m_failed = true;
        Q_EMIT imageChanged();
        // Queued, so the player is not torn down inside its own signal.
        QMetaObject::invokeMethod(this, &VideoFirstFrame::stop, Qt::QueuedConnection);
    });
    m_player->setSource(m_source);
    m_player->play();
}

void VideoFirstFrame::stop() {
    if (m_player) {
        // Disconnected before stopping, so that stopping triggers no handler here. The null
        // pointers make a repeated call do nothing.
        m_player->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->deleteLater();
        m_sink = nullptr;
    }
}

void VideoFirstFrame::onFrame(const QVideoFrame& frame) {
    // More frames can arrive before the queued stop runs; the first picture is kept.
    if (!frame.isValid() || !m_image.isNull()) return;
    QImage image = frame.toImage();
    if (image.isNull()) return;
    m_image = std::move(image);
    Q_EMIT imageChanged();
    QMetaObject::invokeMethod(this, &VideoFirstFrame::stop, Qt::QueuedConnection);
}

}  // namespace halvex
