#pragma once

#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGTextureMaterial>
#include <QSGTextureProvider>

#include <array>
#include <vector>

namespace halvex {

// The outline of a box with a radius per corner (each limited to half the shorter side), as a strip
// of triangles from top to bottom: at the top, at the bottom and at each height where an arc bends,
// the left edge, then the right edge. `arcSteps` straight pieces make each corner.
std::vector<QPointF> roundedBoxStrip(const QRectF& box, qreal topLeft, qreal topRight, qreal bottomRight,
                                     qreal bottomLeft, int arcSteps = 8);

// The part of such a strip inside `clip`: the same shape cut to the rectangle (a shape that is convex
// across, as a rounded box is), as a strip again; empty when nothing is left.
std::vector<QPointF> clippedStrip(const std::vector<QPointF>& strip, const QRectF& clip);

// The part of a blurred backdrop's texture that a surface covers, drawn opaque inside the surface's
// corners (under its fill). The texture comes from a provider (a BackdropBlurSource), brought up to
// date before each frame is drawn; while the provider or its texture is gone the node draws `empty` (a
// clear texture of its own, blended) instead.
class BackdropTextureNode : public QSGGeometryNode {
public:
    explicit BackdropTextureNode(QSGTexture* empty);
    ~BackdropTextureNode() override;

    // The provider whose texture is drawn; false when it has no texture (yet).
    bool setProvider(QSGTextureProvider* provider);
    // The box in item coordinates with its radii (top-left, top-right, bottom-right, bottom-left), where
    // it lies in the texture's item (as a fraction of that item's size), and the part of it to draw.
    void setShape(const QRectF& box, const std::array<qreal, 4>& radii, const QRectF& inTexture, const QRectF& drawn);

    void preprocess() override;

private:
    // The provider's texture, or the empty one.
    void take(QSGTexture* texture);

    QSGGeometry m_geometry;
    // Opaque for the backdrop: the renderer neither blends it nor draws what it covers.
    QSGOpaqueTextureMaterial m_material;
    QSGTextureMaterial m_emptyMaterial;
    QSGTexture* m_empty;
    QPointer<QSGTextureProvider> m_provider;
    QPointer<QSGTexture> m_texture;
};

}  // namespace halvex
