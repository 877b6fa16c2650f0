/*
 * Turns an address into a painted picture. start() gives the request a new generation number and
 * picks a route: an asset from the Qt resources, bytes at hand from the shared PictureBytes, or an
 * asynchronous load. The routes meet in showBytes(), which decodes in place or on the thread pool
 * and ends in a new image with status "ready" or in fail(). Late results are dropped when their
 * generation is no longer current or the view is gone.
 */
#include "ui/shared/views/image/picture_view.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "core/worker.h"
#include "ui/shared/views/image/picture_bytes.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace halvex {

namespace {

constexpr int kMaxSide = 2048;             // pictures are scaled down to this on decoding
constexpr qsizetype kSyncDecodeBytes = 256 * 1024;  // smaller cached pictures decode in the first frame

// The parameters are taken by value because they must live in the coroutine frame across the
// co_await. The callbacks hold a bare pointer to the view, so the guard is tested before either is
// called.
QCoro::Task<void> loadInto(OwnerGuard<PictureView> view, quint64 generation, QString address,
                           std::function<void(quint64, const QByteArray&)> done, std::function<void(quint64, const QString&)> failed) {
    QByteArray bytes;
    std::optional<QString> failure;
    try {
        bytes = co_await PictureBytes::shared().load(address);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!view) co_return;
    if (failure)
        failed(generation, *failure);
    else
        done(generation, bytes);
}

}  // namespace

PictureView::PictureView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The first build starts its load even when no address is ever set.
    QMetaObject::invokeMethod(this, [this] { if (!m_started) start(); }, Qt::QueuedConnection);
}

PictureView::~PictureView() { *m_alive = false; }

// Before the first start even an unchanged address goes through, so setting an empty one reports
// "empty url" at once. Afterwards setting the same address again does nothing, even after a
// failure.
void PictureView::setAddress(const QString& address) {
    if (m_started && address == m_address) return;
    m_address = address;
    Q_EMIT addressChanged();
    start();
}

void PictureView::setFillMode(FillMode mode) {
    if (mode == m_fillMode) return;
    m_fillMode = mode;
    Q_EMIT fillModeChanged();
    update();
}

void PictureView::setStatus(const QString& status, const QString& error) {
    if (status == m_status && error == m_error) return;
    m_status = status;
    m_error = error;
    Q_EMIT statusChanged();
}

void PictureView::fail(const QString& reason) {
    m_image = QImage();
    update();
    setStatus(u"error"_qs, reason);
}

// Touches no member of the view, so it can run on a pool thread.
QImage PictureView::decode(const QByteArray& bytes, QString* failure) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(256);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Keeps the proportions: 4096 x 1024 becomes 2048 x 512. When the reader cannot tell the size
    // beforehand, no scaling is set.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull() && failure) *failure = reader.errorString();
    return image;
}

void PictureView::start() {
    m_started = true;
    // Counted up before the checks, so that an empty or refused address also makes a running load
    // stale.
    const quint64 generation = ++m_generation;
    if (m_address.isEmpty()) return fail(u"empty url"_qs);
    if (m_address.startsWith(u"asset://")) {
        const QString path = m_address.mid(8);
        if (path.contains(u"..") || path.startsWith(u'/')) return fail(u"invalid asset"_qs);
        QFile file(u":/"_qs + path);
        if (!file.open(QIODevice::ReadOnly)) return fail(u"asset not found"_qs);
        return showBytes(generation, file.readAll(), false);
    }
    if (auto bytes = PictureBytes::shared().sync(m_address)) {
        // Exactly 256 KiB still decodes here; one byte more goes to the worker.
        showBytes(generation, *bytes, bytes->size() > kSyncDecodeBytes);
        return;
    }
    setStatus(u"loading"_qs);
    loadInto(OwnerGuard(this, m_alive), generation, m_address,
             [this](quint64 g, const QByteArray& bytes) {
                 // With A set as generation 1 and B as 2, A's late bytes arrive with 1 and are
                 // dropped.
                 if (g == m_generation) showBytes(g, bytes, true);
             },
             [this](quint64 g, const QString& failure) {
                 if (g != m_generation) return;
                 debugLog(u"🖼️ SupabaseImage load failed url="_qs + m_address + u" error="_qs + failure);
                 fail(failure);
             });
}

void PictureView::showBytes(quint64 generation, const QByteArray& bytes, bool onWorker) {
    if (bytes.isEmpty()) return fail(u"empty image"_qs);
    auto finish = [this](const QImage& image, const QString& failure) {
        if (image.isNull()) {
            debugLog(u"🖼️ SupabaseImage decode failed url="_qs + m_address + u" error="_qs + failure);
            return fail(failure.isEmpty() ? u"decode failed"_qs : failure);
        }
        m_image = image;
        update();
        setStatus(u"ready"_qs);
        Q_EMIT statusChanged();  // the picture size changed
    };
    if (!onWorker) {
        QString failure;
        const QImage image = decode(bytes, &failure);
        return finish(image, failure);
    }
    // A view that is "ready" stays so while a large cached picture decodes, and keeps showing the
    // previous one.
    if (m_status != u"ready") setStatus(u"loading"_qs);
    OwnerGuard<PictureView> self(this);
    OwnerGuard alive(this, m_alive);
    // The lambda captures nothing, because captures would die with the temporary lambda at the end
    // of this statement, while parameters are copied into the coroutine frame.
    [](OwnerGuard<PictureView> self, OwnerGuard<PictureView> alive, quint64 generation, QByteArray bytes,
       std::function<void(const QImage&, const QString&)> finish) -> QCoro::Task<void> {
        struct Decoded {
            QImage image;
            QString failure;
        };
        const Decoded d = co_await runOnPool(QThreadPool::globalInstance(), [bytes] {
            Decoded out;
            out.image = decode(bytes, &out.failure);
            return out;
        });
        if (!self || !alive || generation != self->m_generation) co_return;
        finish(d.image, d.failure);
    }(self, alive, generation, bytes, finish);
}

void PictureView::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    const QRectF box = boundingRect();
    QSizeF drawn = m_image.size();
    // For a 400 x 200 picture in a 100 x 100 box, Cover gives 200 x 100, Contain 100 x 50 and Fill
    // 100 x 100.
    switch (m_fillMode) {
    case Cover: drawn.scale(box.size(), Qt::KeepAspectRatioByExpanding); break;
    case Contain: drawn.scale(box.size(), Qt::KeepAspectRatio); break;
    case Fill: drawn = box.size(); break;
    }
    const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Needed with radius 0 too, where it cuts off what Cover draws beyond the box.
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setClipPath(clip);
    if (m_tint.alpha() > 0) {
        // SourceIn keeps the picture's alpha and replaces its colours, which needs a format with
        // alpha. A picture without transparency becomes a plain block of the tint.
        QImage tinted = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter t(&tinted);
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(tinted.rect(), m_tint);
        t.end();
        painter->drawImage(target, tinted);
        return;
    }
    painter->drawImage(target, m_image);
}

}  // namespace halvex
