#include "ui/shared/layout/surface_box.h"

#include <QColorSpace>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvex {

namespace {

// Box widths of three passes that approximate a Gaussian of sigma.
std::vector<int> boxesForGauss(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    std::vector<int> sizes;
    for (int i = 0; i < 3; ++i) sizes.push_back(i < m ? lower : upper);
    return sizes;
}

// One box pass along a line of n pixels (strides between them), radius r, from src into dst; the line's
// ends are repeated beyond it.
void boxLine(const QRgb* src, int srcStride, QRgb* dst, int dstStride, int n, int r) {
    if (n <= 0) return;
    const int span = 2 * r + 1;
    // Fixed point: the sums times this are divided by 2^16.
    const unsigned scale = ((1u << 16) + unsigned(span) - 1) / unsigned(span);
    unsigned a = 0, rr = 0, g = 0, b = 0;
    auto at = [&](int i) { return src[(i < 0 ? 0 : (i >= n ? n - 1 : i)) * srcStride]; };
    for (int i = -r; i <= r; ++i) {
        const QRgb p = at(i);
        a += qAlpha(p), rr += qRed(p), g += qGreen(p), b += qBlue(p);
    }
    for (int i = 0; i < n; ++i) {
        dst[i * dstStride] = qRgba(int((rr * scale) >> 16), int((g * scale) >> 16), int((b * scale) >> 16), int((a * scale) >> 16));
        const QRgb in = at(i + r + 1);
        const QRgb out = at(i - r);
        a += qAlpha(in) - qAlpha(out), rr += qRed(in) - qRed(out);
        g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
    }
}

class SoftwareSurfaceNode : public QSGRenderNode {
public:
    explicit SoftwareSurfaceNode(SurfaceBox* item) : m_item(item) {}

    void render(const RenderState* state) override {
        QQuickWindow* window = m_item->window();
        if (!window) return;
        auto* painter = static_cast<QPainter*>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
        if (!painter) return;
        const QTransform toDevice = matrix()->toTransform();
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(toDevice);
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing);
        m_item->paintSurface(*painter, dynamic_cast<QImage*>(painter->device()), toDevice);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(0, 0, m_item->width(), m_item->height()); }

private:
    SurfaceBox* m_item;
};

// One box pass down all columns at once (radius r), from src into dst, both w × h with the given strides in
// pixels; the first and last rows are repeated beyond the image. The same sums as boxLine per column, taken row
// by row so that the pass reads memory in order.
void boxColumns(const QRgb* src, int srcStride, QRgb* dst, int dstStride, int w, int h, int r) {
    if (w <= 0 || h <= 0) return;
    const int span = 2 * r + 1;
    const unsigned scale = ((1u << 16) + unsigned(span) - 1) / unsigned(span);
    std::vector<unsigned> sums(std::size_t(w) * 4, 0);
    auto row = [&](int y) { return src + std::size_t(y < 0 ? 0 : (y >= h ? h - 1 : y)) * srcStride; };
    for (int y = -r; y <= r; ++y) {
        const QRgb* line = row(y);
        for (int x = 0; x < w; ++x) {
            unsigned* s = &sums[std::size_t(x) * 4];
            const QRgb p = line[x];
            s[0] += qAlpha(p), s[1] += qRed(p), s[2] += qGreen(p), s[3] += qBlue(p);
        }
    }
    for (int y = 0; y < h; ++y) {
        QRgb* out = dst + std::size_t(y) * dstStride;
        const QRgb* in = row(y + r + 1);
        const QRgb* gone = row(y - r);
        for (int x = 0; x < w; ++x) {
            unsigned* s = &sums[std::size_t(x) * 4];
            out[x] = qRgba(int((s[1] * scale) >> 16), int((s[2] * scale) >> 16), int((s[3] * scale) >> 16), int((s[0] * scale) >> 16));
            const QRgb pi = in[x], po = gone[x];
            s[0] += qAlpha(pi) - qAlpha(po), s[1] += qRed(pi) - qRed(po);
            s[2] += qGreen(pi) - qGreen(po), s[3] += qBlue(pi) - qBlue(po);
        }
    }
}

}  // namespace

void blurImage(QImage& image, double sigma) {
    if (sigma <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    std::vector<QRgb> scratch(std::size_t(w) * h);
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    for (int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        for (int y = 0; y < h; ++y) boxLine(pixels + y * stride, 1, scratch.data() + std::size_t(y) * w, 1, w, r);
        boxColumns(scratch.data(), w, pixels, stride, w, h, r);
    }
}

QPainterPath roundedBoxPath(const QRectF& rect, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft) {
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    auto r = [limit](qreal v) { return std::clamp(v, 0.0, std::max(0.0, limit)); };
    const qreal tl = r(topLeft), tr = r(topRight), br = r(bottomRight), bl = r(bottomLeft);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    if (tr > 0) path.arcTo(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0) path.arcTo(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0) path.arcTo(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0) path.arcTo(rect.left(), rect.top(), 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

SurfaceBox::SurfaceBox(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void SurfaceBox::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

void SurfaceBox::paintSurface(QPainter& painter, QImage* behind, const QTransform& toDevice) const {
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty()) return;
    const QPainterPath path = roundedBoxPath(box, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft);
    if (m_blur > 0 && behind && !behind->isNull()) {
        const qreal dpr = behind->devicePixelRatio();
        const QRect deviceRect = toDevice.mapRect(box).toAlignedRect();
        const QRect pixelRect = QRect(QPoint(int(deviceRect.x() * dpr), int(deviceRect.y() * dpr)),
                                      QSize(int(deviceRect.width() * dpr), int(deviceRect.height() * dpr)));
        const int margin = int(std::ceil(m_blur * dpr * 3));
        const QRect sample = pixelRect.adjusted(-margin, -margin, margin, margin) & behind->rect();
        if (!sample.isEmpty()) {
            // Blurring a smaller copy and scaling it back looks the same and costs a fraction.
            const double sigma = m_blur * dpr;
            const int factor = std::max(1, int(sigma / 1.5));
            QImage part;
            if (factor > 1 && behind->depth() % 8 == 0) {
                // Reduced straight from the backdrop, without a full-size copy first.
                const QImage view(behind->constBits() + qsizetype(sample.y()) * behind->bytesPerLine() +
                                      qsizetype(sample.x()) * (behind->depth() / 8),
                                  sample.width(), sample.height(), behind->bytesPerLine(), behind->format());
                part = view.scaled(std::max(1, sample.width() / factor), std::max(1, sample.height() / factor),
                                   Qt::IgnoreAspectRatio, Qt::FastTransformation);
            } else {
                part = behind->copy(sample);
            }
            part.setDevicePixelRatio(1);
            part.setColorSpace(behind->colorSpace());
            const double reducedSigma = sigma / factor;
            // The backdrop rarely changes between frames (content scrolling over it is drawn later):
            // the same reduced backdrop gives the same blur, kept scaled back to the sampled size.
            if (m_blurCache.drawn.isNull() || m_blurCache.sigma != reducedSigma || m_blurCache.source != part ||
                m_blurCache.drawn.size() != sample.size()) {
                m_blurCache.source = part;
                m_blurCache.sigma = reducedSigma;
                blurImage(part, reducedSigma);
                QImage drawn(sample.size(), QImage::Format_ARGB32_Premultiplied);
                drawn.fill(Qt::transparent);
                {
                    QPainter scale(&drawn);
                    scale.setRenderHint(QPainter::SmoothPixmapTransform);
                    scale.drawImage(QRectF(QPointF(0, 0), QSizeF(sample.size())), part);
                }
                drawn.setDevicePixelRatio(dpr);
                m_blurCache.drawn = drawn;
                ++m_blurCache.computations;
            }
            painter.save();
            painter.setClipPath(path, Qt::IntersectClip);
            painter.resetTransform();
            painter.drawImage(QPointF(sample.x() / dpr, sample.y() / dpr), m_blurCache.drawn);
            painter.restore();
        }
    }
    painter.fillPath(path, m_color);
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        const qreal inset = m_borderWidth / 2;
        QPen pen(m_borderColor, m_borderWidth);
        painter.strokePath(roundedBoxPath(box.adjusted(inset, inset, -inset, -inset), m_topLeft - inset,
                                          m_topRight - inset, m_bottomRight - inset, m_bottomLeft - inset),
                           pen);
    }
}

QSGNode* SurfaceBox::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QQuickWindow* w = window();
    if (!w || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    if (w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = dynamic_cast<SoftwareSurfaceNode*>(old);
        if (!node) {
            delete old;
            node = new SoftwareSurfaceNode(this);
        }
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    // Other renderers: fill and border as a picture.
    auto* node = dynamic_cast<QSGImageNode*>(old);
    if (!node) {
        delete old;
        node = w->createImageNode();
        node->setOwnsTexture(true);
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    QImage image(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintSurface(p, nullptr, QTransform());
    }
    node->setTexture(w->createTextureFromImage(image));
    node->setRect(0, 0, width(), height());
    return node;
}

}  // namespace halvex
