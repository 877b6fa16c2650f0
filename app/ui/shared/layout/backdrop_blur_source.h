#pragma once

#include "ui/shared/layout/tinted_image.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>

#include <vector>

class QSGTextureProvider;

namespace halvex {

class BackdropTextureProvider;

// What a page draws behind its cards, blurred once for all of them, for the renderers without the
// surface's own blur (the GPU ones): the page's `picture` at its opacity on the opaque `ground`, where
// it lies under this item, blurred with `blurRadius` and offered as a texture over this item's rect
// (the item is a texture provider and draws nothing itself). Put it beside the picture, filling the
// part of the page the cards lie on, and name it as the cards' PageBackdrop.source: each card draws its
// part of it under its fill (SurfaceBox). The blur is computed `reduction` times smaller and drawn
// scaled up smoothly (under a translucent card that looks the same and costs a fraction), on the
// processor, again only when the picture, its place or this item's size changes, never while the
// cards move over it. The software renderer blurs in SurfaceBox itself; then, as without a picture,
// there is no texture.
class BackdropBlurSource : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(halvex::TintedImage* picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(QColor ground READ ground WRITE setGround NOTIFY groundChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
    Q_PROPERTY(int reduction READ reduction WRITE setReduction NOTIFY reductionChanged)

public:
    explicit BackdropBlurSource(QQuickItem* parent = nullptr);
    ~BackdropBlurSource() override;

    TintedImage* picture() const { return m_picture; }
    void setPicture(TintedImage* picture);
    QColor ground() const { return m_ground; }
    void setGround(const QColor& ground);
    qreal blurRadius() const { return m_blurRadius; }
    void setBlurRadius(qreal radius);
    int reduction() const { return m_reduction; }
    void setReduction(int reduction);

    bool isTextureProvider() const override { return true; }
    QSGTextureProvider* textureProvider() const override;

    // The blurred picture on its ground at the reduced size, as the cards are given it; null while
    // there is none (no picture, the software renderer).
    QImage blurredPicture() const { return m_blurred; }
    // Where, in this item, the blurred picture differs from the plain ground: elsewhere a card shows
    // the ground beneath it as it is, and draws nothing of the texture. Empty for none.
    QRectF shownArea() const { return m_shownArea; }

Q_SIGNALS:
    void pictureChanged();
    void groundChanged();
    void blurRadiusChanged();
    void reductionChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    void releaseResources() override;

private:
    // Computes the picture anew before the next frame.
    void recompute();
    // Watches the picture and the places that put it under this item.
    void watchPicture();
    bool gpuRenderer() const;

    QPointer<TintedImage> m_picture;
    QColor m_ground = Qt::black;
    qreal m_blurRadius = 6;
    int m_reduction = 4;
    std::vector<QMetaObject::Connection> m_pictureWatch;
    // What the last picture was made of.
    struct Made {
        QImage source;
        QSize size;
        QRectF at;
        qreal opacity = 0;
        QColor ground;
        qreal sigma = 0;
        int reduction = 1;
        bool operator==(const Made& o) const {
            return source.cacheKey() == o.source.cacheKey() && source.isNull() == o.source.isNull() && size == o.size &&
                   at == o.at && opacity == o.opacity && ground == o.ground && sigma == o.sigma && reduction == o.reduction;
        }
    } m_made;
    QImage m_blurred;
    QRectF m_shownArea;
    // A picture the render thread has not taken up yet.
    bool m_blurredChanged = false;
    // Made and used on the render thread.
    mutable BackdropTextureProvider* m_provider = nullptr;
};

}  // namespace halvex
