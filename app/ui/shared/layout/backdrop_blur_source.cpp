#include "ui/shared/layout/backdrop_blur_source.h"

#include "ui/shared/layout/surface_box.h"
#include "ui/shared/layout/tinted_image.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace halvex {

// The texture of the blurred picture (render thread): replaced when the picture was computed anew.
class BackdropTextureProvider : public QSGTextureProvider {
public:
    ~BackdropTextureProvider() override { delete m_texture; }
    QSGTexture* texture() const override { return m_texture; }
    void replace(QSGTexture* texture) {
        if (texture == m_texture) return;
        // Deleted after this frame: the cards' nodes take the new one before they draw.
        if (m_texture) m_texture->deleteLater();
        m_texture = texture;
        Q_EMIT textureChanged();
    }

private:
    QSGTexture* m_texture = nullptr;
};

namespace {

class DeleteProvider : public QRunnable {
public:
    explicit DeleteProvider(BackdropTextureProvider* provider) : m_provider(provider) {}
    void run() override { delete m_provider; }

private:
    BackdropTextureProvider* m_provider;
};

// The pixels of `image` (drawn `reduction` times smaller) that differ from `ground`, in full-size
// coordinates; empty for none.
QRectF differingArea(const QImage& image, const QColor& ground, int reduction) {
    if (image.isNull()) return {};
    const QRgb plain = qPremultiply(ground.rgba() | 0xff000000u);
    // Any difference: a faint line of the picture, nearly lost in the blur, still counts.
    const auto differs = [plain](QRgb c) { return (c | 0xff000000u) != plain; };
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!differs(line[x])) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    // A reduced pixel is drawn over its neighbours' halves as well (the smooth scale).
    return QRectF(QPointF(left - 1, top - 1) * reduction, QPointF(right + 2, bottom + 2) * reduction);
}

}  // namespace

BackdropBlurSource::BackdropBlurSource(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

BackdropBlurSource::~BackdropBlurSource() {
    if (!m_provider) return;
    // The render thread may still draw from it: deleted there. Without a window (never shown, or the
    // window went first) it is not in use.
    if (window())
        window()->scheduleRenderJob(new DeleteProvider(m_provider), QQuickWindow::BeforeSynchronizingStage);
    else
        delete m_provider;
}

void BackdropBlurSource::releaseResources() {
    if (m_provider && window()) {
        window()->scheduleRenderJob(new DeleteProvider(m_provider), QQuickWindow::BeforeSynchronizingStage);
        m_provider = nullptr;
    }
}

QSGTextureProvider* BackdropBlurSource::textureProvider() const {
    if (!m_provider) m_provider = new BackdropTextureProvider;
    return m_provider;
}

void BackdropBlurSource::setPicture(TintedImage* picture) {
    if (m_picture == picture) return;
    m_picture = picture;
    watchPicture();
    recompute();
    Q_EMIT pictureChanged();
}

void BackdropBlurSource::setGround(const QColor& ground) {
    if (m_ground == ground) return;
    m_ground = ground;
    recompute();
    Q_EMIT groundChanged();
}

void BackdropBlurSource::setBlurRadius(qreal radius) {
    if (m_blurRadius == radius) return;
    m_blurRadius = radius;
    recompute();
    Q_EMIT blurRadiusChanged();
}

void BackdropBlurSource::setReduction(int reduction) {
    reduction = std::max(1, reduction);
    if (m_reduction == reduction) return;
    m_reduction = reduction;
    recompute();
    Q_EMIT reductionChanged();
}

void BackdropBlurSource::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    recompute();
}

void BackdropBlurSource::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        recompute();
    } else if (change == ItemParentHasChanged) {
        watchPicture();
        recompute();
    }
}

void BackdropBlurSource::watchPicture() {
    for (const QMetaObject::Connection& c : m_pictureWatch) QObject::disconnect(c);
    m_pictureWatch.clear();
    if (!m_picture) return;
    auto* picture = m_picture.data();
    for (auto signal : {&TintedImage::sourceChanged, &TintedImage::tintChanged, &TintedImage::anchorTopChanged})
        m_pictureWatch.push_back(connect(picture, signal, this, &BackdropBlurSource::recompute));
    for (auto signal : {&QQuickItem::opacityChanged, &QQuickItem::visibleChanged, &QQuickItem::widthChanged,
                        &QQuickItem::heightChanged})
        m_pictureWatch.push_back(connect(picture, signal, this, &BackdropBlurSource::recompute));
    // Its place under this item: the places of both and of their parents below the first they share
    // (mostly none: the two are siblings), and every parent's parent.
    QSet<QQuickItem*> ours;
    for (QQuickItem* item = this; item; item = item->parentItem()) ours.insert(item);
    QQuickItem* shared = nullptr;
    for (QQuickItem* item = picture; item; item = item->parentItem())
        if (ours.contains(item)) {
            shared = item;
            break;
        }
    const auto watch = [&](QQuickItem* from) {
        for (QQuickItem* item = from; item && item != shared; item = item->parentItem())
            for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged})
                m_pictureWatch.push_back(connect(item, signal, this, &BackdropBlurSource::recompute));
        for (QQuickItem* item = from; item; item = item->parentItem())
            m_pictureWatch.push_back(connect(item, &QQuickItem::parentChanged, this, &BackdropBlurSource::watchPicture));
    };
    watch(picture);
    watch(this);
}

bool BackdropBlurSource::gpuRenderer() const {
    QQuickWindow* w = window();
    if (!w) return false;
    const auto api = w->rendererInterface()->graphicsApi();
    return api != QSGRendererInterface::Software && api != QSGRendererInterface::Unknown;
}

void BackdropBlurSource::recompute() {
    // Once before the next frame, however many changes come first.
    polish();
}

void BackdropBlurSource::updatePolish() {
    // What the picture is made of; unchanged, nothing is computed.
    Made made;
    const TintedImage* picture = m_picture;
    if (gpuRenderer() && picture && picture->isVisible() && picture->opacity() > 0 && width() > 0 && height() > 0) {
        made.source = picture->tintedImage();
        const QRectF drawn = picture->pictureRect();
        if (!made.source.isNull() && !drawn.isEmpty()) {
            made.size = QSize(std::max(1, int(std::ceil(width() / m_reduction))),
                              std::max(1, int(std::ceil(height() / m_reduction))));
            made.at = picture->mapRectToItem(this, drawn);
            made.opacity = picture->opacity();
            made.ground = m_ground;
            made.sigma = m_blurRadius / m_reduction;
            made.reduction = m_reduction;
        } else {
            made.source = QImage();
        }
    }
    if (made == m_made) return;
    m_made = made;
    // Pages of one kind show the same picture at the same place: it is blurred once for all of them
    // (GUI thread only; the oldest goes first).
    struct Kept {
        Made made;
        QImage blurred;
        QRectF shown;
    };
    static std::vector<Kept> kept;
    if (const auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.made == made; });
        !made.source.isNull() && it != kept.end()) {
        m_blurred = it->blurred;
        m_shownArea = it->shown;
        m_blurredChanged = true;
        update();
        return;
    }
    QImage blurred;
    if (!made.source.isNull()) {
        blurred = QImage(made.size, QImage::Format_ARGB32_Premultiplied);
        blurred.fill(made.ground.rgba() | 0xff000000u);
        QPainter p(&blurred);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(made.opacity);
        // The picture as it lies under this item, at the reduced size.
        p.scale(1.0 / made.reduction, 1.0 / made.reduction);
        p.drawImage(made.at, made.source);
        p.end();
        blurImage(blurred, made.sigma);
    }
    m_blurred = blurred;
    m_shownArea = differingArea(blurred, made.ground, made.reduction);
    if (!blurred.isNull()) {
        if (kept.size() >= 8) kept.erase(kept.begin());
        kept.push_back({made, blurred, m_shownArea});
    }
    m_blurredChanged = true;
    update();
}

QSGNode* BackdropBlurSource::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Nothing is drawn here: the picture goes to the provider's texture, which the cards draw from.
    delete old;
    if (!m_blurredChanged) return nullptr;
    m_blurredChanged = false;
    auto* provider = static_cast<BackdropTextureProvider*>(textureProvider());
    QSGTexture* texture = m_blurred.isNull() ? nullptr : window()->createTextureFromImage(m_blurred);
    if (texture) texture->setFiltering(QSGTexture::Linear);
    provider->replace(texture);
    return nullptr;
}

}  // namespace halvex
