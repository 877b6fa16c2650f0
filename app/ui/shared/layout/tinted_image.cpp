/*
 * Resolves an image path, multiplies the picture with a tint and paints it fitted into a Qt Quick
 * item. The setters do the costly work, decoding and tinting into m_tinted, so that paint has
 * merely to scale a finished picture. Two function-local caches are shared by the items; since
 * QImage shares its pixels implicitly, an item keeps its picture when a cache is emptied.
 */
#include "ui/shared/layout/tinted_image.h"

#include "core/debug_log.h"

#include <QHash>
#include <QPainter>

namespace halvex {

namespace {

// The pages show a handful of backgrounds: each is decoded, and tinted per colour, once for all items
// (GUI thread only). A full cache starts over.
constexpr qsizetype kCachedPictures = 8;

// A failed load is kept too: its null image is returned for that path until the cache starts over.
QImage decoded(const QString& path) {
    static QHash<QString, QImage> cache;
    if (const auto it = cache.constFind(path); it != cache.constEnd()) return *it;
    QImage image(path);
    if (cache.size() >= kCachedPictures) cache.clear();
    cache.insert(path, image);
    return image;
}

// The null check comes before the lookup, so missing pictures take no entry. With room for 8
// decoded pictures, 16 tinted ones fit, and the 17th empties the cache first.
QImage tinted(const QString& path, const QImage& image, const QColor& tint) {
    static QHash<QPair<QString, QRgb>, QImage> cache;
    if (image.isNull() || !tint.isValid()) return image;
    const QPair<QString, QRgb> key{path, tint.rgba()};
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QImage out = TintedImage::multiplied(image, tint);
    if (cache.size() >= 2 * kCachedPictures) cache.clear();
    cache.insert(key, out);
    return out;
}

}  // namespace

TintedImage::TintedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void TintedImage::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    QString path = source;
    if (path.startsWith(u"asset://")) path = path.mid(8);
    if (path.startsWith(u"qrc:")) path = path.mid(3);
    if (!path.startsWith(u':')) path = u":/"_qs + path;
    m_path = path;
    m_image = source.isEmpty() ? QImage() : decoded(path);
    if (!source.isEmpty() && m_image.isNull()) debugLog(u"🖼️ Hintergrundbild fehlt: "_qs + source);
    m_tinted = tinted(m_path, m_image, m_tint);
    Q_EMIT sourceChanged();
    update();
}

void TintedImage::setTint(const QColor& tint) {
    if (tint == m_tint) return;
    m_tint = tint;
    // Starts from the untinted m_image, so successive tints do not multiply up.
    m_tinted = tinted(m_path, m_image, m_tint);
    Q_EMIT tintChanged();
    update();
}

void TintedImage::setAnchorTop(bool top) {
    if (top == m_anchorTop) return;
    m_anchorTop = top;
    Q_EMIT anchorTopChanged();
    update();
}

QImage TintedImage::multiplied(const QImage& image, const QColor& tint) {
    if (image.isNull() || !tint.isValid()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    // With picture and tint both opaque, a channel of 200 under a tint channel of 128 becomes 200
    // · 128 / 255, about 100.
    p.fillRect(out.rect(), tint);
    // The multiply fills transparent parts too: keep the picture's own transparency.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, image);
    return out;
}

QRectF TintedImage::pictureRect() const {
    if (m_tinted.isNull() || width() <= 0 || height() <= 0) return {};
    // An 800×400 picture in a 400×300 item becomes 400×200 and lies at y = 100, or at y = 0 when
    // anchored to the top.
    const QSizeF size = QSizeF(m_tinted.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const qreal y = m_anchorTop ? 0 : height() - size.height();
    return QRectF(QPointF(width() - size.width(), y), size);
}

void TintedImage::paint(QPainter* painter) {
    const QRectF rect = pictureRect();
    if (rect.isEmpty()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, m_tinted);
}

}  // namespace halvex
