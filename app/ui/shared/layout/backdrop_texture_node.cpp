/*
 * Turns a rounded box into textured triangles and picks what they are drawn with. setShape()
 * chains the two strip functions, outline first and then the cut, and gives each resulting point a
 * texture coordinate. The texture reaches the node through take(), which setProvider() and
 * preprocess() both call and which switches between the backdrop's material and the empty one.
 * setShape() reads the current texture's sub-rectangle, so setProvider() has to come before it.
 */
#include "ui/shared/layout/backdrop_texture_node.h"

#include <QSGDynamicTexture>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace halvex {

std::vector<QPointF> roundedBoxStrip(const QRectF& box, qreal topLeft, qreal topRight, qreal bottomRight,
                                     qreal bottomLeft, int arcSteps) {
    if (box.isEmpty()) return {};
    const qreal limit = std::min(box.width(), box.height()) / 2;
    auto clamp = [limit](qreal r) { return std::clamp(r, 0.0, limit); };
    const qreal tl = clamp(topLeft), tr = clamp(topRight), br = clamp(bottomRight), bl = clamp(bottomLeft);
    const qreal h = box.height(), w = box.width();
    // The heights (from the top) where an edge bends.
    std::vector<qreal> heights{0, h};
    const int steps = std::max(1, arcSteps);
    for (int k = 0; k <= steps; ++k) {
        // Equal angles rather than equal heights: levels crowd towards the box's edge, where the
        // arc is flattest. For radius 32 and 8 steps, k = 0 gives 32 (the arc's end on the side),
        // k = 4 about 9.37 and k = 8 gives 0.
        const qreal bend = 1 - std::sin(k * std::numbers::pi / 2 / steps);
        for (qreal r : {tl, tr}) heights.push_back(r * bend);
        for (qreal r : {bl, br}) heights.push_back(h - r * bend);
    }
    std::sort(heights.begin(), heights.end());
    // Zero radii and equal corners yield the same height many times, which would make triangles
    // without area. The sort must come first, since unique() compares neighbours only. A square
    // box keeps just 0 and h, so four points.
    heights.erase(std::unique(heights.begin(), heights.end(), [](qreal a, qreal b) { return std::abs(a - b) < 1e-6; }),
                  heights.end());
    // How far the edge at height y lies inside the box's side, for a top and a bottom radius.
    auto inset = [h](qreal y, qreal top, qreal bottom) {
        // Circle equation from the arc's centre: with radius 32 at y = 9.37, d is 22.63 and the
        // inset 9.37; at y = 0 it is the full 32. The max() keeps rounding from putting a negative
        // number under the root.
        if (top > 0 && y < top) {
            const qreal d = top - y;
            return top - std::sqrt(std::max(0.0, top * top - d * d));
        }
        if (bottom > 0 && y > h - bottom) {
            const qreal d = y - (h - bottom);
            return bottom - std::sqrt(std::max(0.0, bottom * bottom - d * d));
        }
        return 0.0;
    };
    std::vector<QPointF> strip;
    strip.reserve(heights.size() * 2);
    for (qreal y : heights) {
        const qreal yy = std::clamp(y, 0.0, h);
        strip.emplace_back(box.left() + inset(yy, tl, bl), box.top() + yy);
        strip.emplace_back(box.left() + w - inset(yy, tr, br), box.top() + yy);
    }
    return strip;
}

std::vector<QPointF> clippedStrip(const std::vector<QPointF>& strip, const QRectF& clip) {
    std::vector<QPointF> out;
    if (strip.size() < 4 || clip.isEmpty()) return out;
    // The edges at height y, between the strip's levels.
    const auto edgesAt = [&](std::size_t level, qreal y) {
        const QPointF a = strip[level], b = strip[level + 1], c = strip[level + 2], d = strip[level + 3];
        const qreal t = c.y() > a.y() ? (y - a.y()) / (c.y() - a.y()) : 0;
        return std::pair(a.x() + (c.x() - a.x()) * t, b.x() + (d.x() - b.x()) * t);
    };
    const auto add = [&](qreal left, qreal right, qreal y) {
        // A level wholly beside the clip collapses onto its nearer side, so the result may have
        // points yet cover no area.
        left = std::clamp(left, clip.left(), clip.right());
        right = std::clamp(right, clip.left(), clip.right());
        // Nothing of this height inside: both edges at one point.
        if (left > right) left = right = std::clamp((left + right) / 2, clip.left(), clip.right());
        out.emplace_back(left, y);
        out.emplace_back(right, y);
    };
    const qreal top = std::max(clip.top(), strip.front().y()), bottom = std::min(clip.bottom(), strip.back().y());
    if (top >= bottom) return out;
    for (std::size_t level = 0; level + 3 < strip.size(); level += 2) {
        const qreal y0 = strip[level].y(), y1 = strip[level + 2].y();
        if (y1 < top || y0 > bottom) continue;
        // The first slab reaching the clip supplies the cut's top edge, interpolated. One slab can
        // supply both ends: a band from 80 to 120 across a card 200 high with radii 32 lies
        // between levels 32 and 168 and gives four points.
        if (out.empty()) {
            const auto [l, r] = edgesAt(level, top);
            add(l, r, top);
        }
        // Strict on both sides, so a level that coincides with the cut's top or bottom is not
        // added twice.
        if (y1 > top && y1 < bottom) add(strip[level + 2].x(), strip[level + 3].x(), y1);
        if (y1 >= bottom) {
            const auto [l, r] = edgesAt(level, bottom);
            add(l, r, bottom);
            break;
        }
    }
    return out;
}

BackdropTextureNode::BackdropTextureNode(QSGTexture* empty)
    : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0), m_empty(empty) {
    m_geometry.setDrawingMode(QSGGeometry::DrawTriangleStrip);
    setGeometry(&m_geometry);
    m_material.setFiltering(QSGTexture::Linear);
    m_material.setHorizontalWrapMode(QSGTexture::ClampToEdge);
    m_material.setVerticalWrapMode(QSGTexture::ClampToEdge);
    m_emptyMaterial.setTexture(m_empty);
    setMaterial(&m_emptyMaterial);
    // Without this flag the scene graph would not call preprocess().
    setFlag(UsePreprocess);
}

// Only the empty texture is owned here; the provider's is left to its owner.
BackdropTextureNode::~BackdropTextureNode() { delete m_empty; }

void BackdropTextureNode::take(QSGTexture* texture) {
    m_texture = texture;
    QSGMaterial* shown = texture ? static_cast<QSGMaterial*>(&m_material) : &m_emptyMaterial;
    if (texture && m_material.texture() != texture) {
        m_material.setTexture(texture);
        markDirty(DirtyMaterial);
    }
    // Swapped only on a real change, so a frame with the same texture marks nothing dirty.
    if (material() != shown) {
        setMaterial(shown);
        markDirty(DirtyMaterial);
    }
}

bool BackdropTextureNode::setProvider(QSGTextureProvider* provider) {
    // Kept even while it has no texture, so preprocess() can pick one up later.
    m_provider = provider;
    take(provider ? provider->texture() : nullptr);
    return m_texture != nullptr;
}

void BackdropTextureNode::setShape(const QRectF& box, const std::array<qreal, 4>& radii, const QRectF& inTexture,
                                   const QRectF& drawn) {
    const std::vector<QPointF> strip = clippedStrip(roundedBoxStrip(box, radii[0], radii[1], radii[2], radii[3]), drawn);
    // A texture may be one part of an atlas; coordinates have to stay within that part.
    const QRectF sub = m_texture ? m_texture->normalizedTextureSubRect() : QRectF(0, 0, 1, 1);
    if (m_geometry.vertexCount() != int(strip.size())) m_geometry.allocate(int(strip.size()));
    QSGGeometry::TexturedPoint2D* v = m_geometry.vertexDataAsTexturedPoint2D();
    for (std::size_t i = 0; i < strip.size(); ++i) {
        const QPointF& p = strip[i];
        // A fraction of the whole box, not of `drawn`, so cutting the shape neither shifts nor
        // stretches the picture. Halfway across, with `inTexture` from 0.25 and 0.5 wide, u is 0.5
        // of the sub-rectangle.
        const qreal fx = box.width() > 0 ? (p.x() - box.left()) / box.width() : 0;
        const qreal fy = box.height() > 0 ? (p.y() - box.top()) / box.height() : 0;
        const qreal u = sub.left() + sub.width() * (inTexture.left() + fx * inTexture.width());
        const qreal t = sub.top() + sub.height() * (inTexture.top() + fy * inTexture.height());
        v[i].set(float(p.x()), float(p.y()), float(u), float(t));
    }
    markDirty(DirtyGeometry);
}

void BackdropTextureNode::preprocess() {
    // A provider or texture deleted since the last frame is not drawn from.
    take(m_provider ? m_provider->texture() : nullptr);
    // A layer's picture is drawn when it is sampled.
    if (auto* dynamic = qobject_cast<QSGDynamicTexture*>(m_texture.data()); dynamic && dynamic->updateTexture())
        markDirty(DirtyMaterial);
}

}  // namespace halvex
