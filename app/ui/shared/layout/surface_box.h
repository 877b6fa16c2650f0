#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointF>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>

#include <array>
#include <vector>

namespace halvex {

// A Gaussian-like blur (three box passes) of an image in place; sigma in pixels, 0 leaves it as it is.
void blurImage(QImage& image, double sigma);

// The source index of each of `to` samples out of `from`, as QImage::scaled takes them with
// Qt::FastTransformation.
std::vector<int> nearestSamples(int from, int to);
// `area` of a 32-bit image reduced to `size` by nearest samples (as QImage::scaled with
// Qt::FastTransformation), into `out`, whose pixels are reused when it has that size and format.
void reduceNearest(const QImage& image, const QRect& area, QSize size, QImage& out);

// `out` (32-bit premultiplied) set to `fill` (premultiplied) over `source` scaled smoothly (bilinear, as
// QPainter with SmoothPixmapTransform) onto `target`, in out's pixels; `target` covers all of `out`.
// True when every pixel of `out` is opaque.
bool fillOverScaled(QImage& out, const QImage& source, const QRect& target, QRgb fill);

// The rounded outline of a box with a radius per corner (each limited to half the shorter side).
QPainterPath roundedBoxPath(const QRectF& rect, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);

// The surface of bars and cards: a fill in `color` (translucent as given) with its own radius per
// corner and an optional border; with a blur radius, what lies behind it is drawn blurred under the
// fill, inside the same corners. The software renderer (the one of the offscreen platform and of the
// screenshots) blurs what it has drawn beneath; the other renderers (OpenGL and the other GPU ones)
// cannot read that back while they draw, and draw under the fill the part of `backdropTexture` (a
// blurred backdrop's texture provider, a BackdropBlurSource's) that the box covers, where that
// texture spans `backdropArea`: without one they draw fill and border only.
class SurfaceBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal topLeftRadius MEMBER m_topLeft WRITE setTopLeftRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal topRightRadius MEMBER m_topRight WRITE setTopRightRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal bottomLeftRadius MEMBER m_bottomLeft WRITE setBottomLeftRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal bottomRightRadius MEMBER m_bottomRight WRITE setBottomRightRadius NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY appearanceChanged)
    Q_PROPERTY(QQuickItem* backdropTexture READ backdropTexture WRITE setBackdropTexture NOTIFY backdropChanged)
    Q_PROPERTY(QQuickItem* backdropArea READ backdropArea WRITE setBackdropArea NOTIFY backdropChanged)

public:
    explicit SurfaceBox(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& c) { set(m_color, c); }
    qreal blurRadius() const { return m_blur; }
    void setBlurRadius(qreal r) { set(m_blur, r); }
    void setTopLeftRadius(qreal r) { set(m_topLeft, r); }
    void setTopRightRadius(qreal r) { set(m_topRight, r); }
    void setBottomLeftRadius(qreal r) { set(m_bottomLeft, r); }
    void setBottomRightRadius(qreal r) { set(m_bottomRight, r); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& c) { set(m_borderColor, c); }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal w) { set(m_borderWidth, w); }
    QQuickItem* backdropTexture() const { return m_backdropTexture; }
    void setBackdropTexture(QQuickItem* item);
    QQuickItem* backdropArea() const { return m_backdropArea; }
    void setBackdropArea(QQuickItem* item);

    // Draws the surface with the painter in item coordinates; `behind` is the device image under it
    // (for the blur) and `toDevice` maps item to device coordinates. `repainted`, when given, is the part
    // of `behind` (in device-independent pixels) drawn anew this frame: the rest still holds the last
    // frame, with whatever lay over the surface, and the blur keeps its last backdrop there.
    void paintSurface(QPainter& painter, QImage* behind, const QTransform& toDevice,
                      const QRegion* repainted = nullptr) const;

    // How often the blur has been computed; frames whose backdrop is unchanged reuse the last one.
    int blurComputations() const { return m_blurCache.computations; }
    // The last finished surface in device pixels, as it is drawn over the backdrop.
    QImage finishedPicture() const { return m_finished.image; }

Q_SIGNALS:
    void appearanceChanged();
    void backdropChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    template <typename T>
    void set(T& member, const T& value) {
        if (member == value) return;
        member = value;
        m_fillChanged = true;
        Q_EMIT appearanceChanged();
        update();
    }
    // While there is a backdrop texture: watches the places of the box, of the backdrop's area and of
    // all their parents, and draws again when the box has moved over its backdrop (a list scrolled it,
    // its page moved).
    void watchPlace();
    void checkBackdropPlace();
    // Where the box lies in the backdrop's area, as a fraction of the area's size; empty for none.
    QRectF placeInBackdrop() const;

    // Draws the fill over the scaled blur (sampled from the device area `sample`) straight into `device`
    // at `deviceRect`, when that gives the pixels the kept picture would; false, drawing nothing, when not.
    bool drawStraight(QPainter& painter, QImage& device, const QRect& deviceRect, const QRegion* repainted,
                      const QRect& sample) const;
    // Keeps the last reduced backdrop in `part` (reduced from the device area `sample`) wherever the
    // device outside `repainted` still shows the last frame.
    void keepUnrepaintedBackdrop(QImage& part, const QRect& sample, const QRegion& repainted) const;
    // The reduced pixels (of `reduced` out of `sample`) whose whole block of device pixels lies in
    // `repainted`.
    static QRegion freshBlocks(const QRect& sample, QSize reduced, const QRegion& repainted);
    // Whether the backdrop's samples in the fresh blocks are those the kept blur was computed from.
    bool samplesUnchanged(const QImage& behind, const QRect& sample, QSize reduced, double sigma,
                          const QRegion& repainted) const;

    QColor m_color = Qt::transparent;
    qreal m_blur = 0;
    qreal m_topLeft = 0, m_topRight = 0, m_bottomLeft = 0, m_bottomRight = 0;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    QPointer<QQuickItem> m_backdropTexture;
    QPointer<QQuickItem> m_backdropArea;
    // The GPU renderers' fill and border as a picture: made again only when they changed.
    bool m_fillChanged = true;
    // The place in the backdrop the last frame drew (read and written on the GUI thread, and in
    // updatePaintNode while the GUI thread waits).
    QRectF m_drawnBackdropPlace;
    std::vector<QMetaObject::Connection> m_placeWatch;
    // The provider whose texture changes redraw the box (render thread).
    QPointer<QObject> m_watchedProvider;

    // The last blur: the reduced backdrop it was computed from, the sigma, the device area sampled and
    // the blurred reduced backdrop; the generation counts its results.
    struct BlurCache {
        QImage source;
        double sigma = 0;
        QRect sample;
        QImage blurred;
        int computations = 0;
        int generation = 0;
    };
    mutable BlurCache m_blurCache;

    // The last finished surface (blur, fill and border) in device pixels, with what it was drawn from:
    // its size, the fraction of a pixel the item lies off the pixel grid, the blur's generation (−1 for
    // none) and the appearance.
    struct Finished {
        struct Key {
            QSize pixels;
            QPointF offset;
            qreal dpr = 1;
            int blur = -1;
            QColor color, borderColor;
            qreal borderWidth = 0;
            std::array<qreal, 4> radii{};
            bool operator==(const Key&) const = default;
        } key;
        QImage image;
        // The opaque part of one colour that covers most of the picture (a card over a plain
        // backdrop), or none.
        QRect core;
        QRgb coreColor = 0;
        // The rest of the picture (at a pixel ratio of 1): the parts whose every pixel is opaque, which
        // are copied, and the others, which are blended.
        std::vector<QRect> opaqueParts, blendedParts;
        // Finds the core and the parts; `opaque`: every pixel is known to be opaque.
        void plan(bool opaque);
        void findCore();
    };
    mutable Finished m_finished;
};

}  // namespace halvex
