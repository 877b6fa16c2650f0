#include "ui/shared/layout/surface_box.h"

#include "ui/shared/layout/backdrop_blur_source.h"
#include "ui/shared/layout/backdrop_texture_node.h"

#include <QColorSpace>
#include <QPainter>
#include <QSet>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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
        const QRegion* clip = state->clipRegion();
        // The region to repaint, clipped by the item's clipping ancestors: none of it when the box lies
        // outside them (a page of a list beside the shown one).
        if (!clip || clip->isEmpty()) return;
        painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(toDevice);
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing);
        // The clip is the region this frame repaints.
        m_item->paintSurface(*painter, dynamic_cast<QImage*>(painter->device()), toDevice, state->clipRegion());
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(0, 0, m_item->width(), m_item->height()); }

private:
    SurfaceBox* m_item;
};

// The GPU renderers' surface: the backdrop's blurred part (when there is one) beneath the fill.
struct GpuSurfaceNode : QSGNode {
    BackdropTextureNode* backdrop = nullptr;
    QSGImageNode* fill = nullptr;
};

// One box pass down all columns at once (radius r), from src into dst, both w × h with the given strides in
// pixels; the first and last rows are repeated beyond the image. The four channels of a pixel are summed
// alike, so a row is taken as 4 × w bytes with a running sum each: the loops vectorise and read memory in
// order.
template <typename Sum>
void boxColumnsWith(const QRgb* src, int srcStride, QRgb* dst, int dstStride, int w, int h, int r, Sum scale) {
    const std::size_t n = std::size_t(w) * 4;
    std::vector<Sum> sums(n, 0);
    auto row = [&](int y) {
        return reinterpret_cast<const std::uint8_t*>(src + std::size_t(y < 0 ? 0 : (y >= h ? h - 1 : y)) * srcStride);
    };
    Sum* s = sums.data();
    for (int y = -r; y <= r; ++y) {
        const std::uint8_t* line = row(y);
        for (std::size_t i = 0; i < n; ++i) s[i] = Sum(s[i] + line[i]);
    }
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<std::uint8_t*>(dst + std::size_t(y) * dstStride);
        const std::uint8_t* in = row(y + r + 1);
        const std::uint8_t* gone = row(y - r);
        for (std::size_t i = 0; i < n; ++i) {
            // Both factors of the sum's width: 16-bit lanes multiply to their high half at once.
            out[i] = std::uint8_t((std::uint32_t(s[i]) * std::uint32_t(scale)) >> 16);
            s[i] = Sum(s[i] + in[i] - gone[i]);
        }
    }
}

void boxColumns(const QRgb* src, int srcStride, QRgb* dst, int dstStride, int w, int h, int r) {
    if (w <= 0 || h <= 0) return;
    if (r == 0) {
        for (int y = 0; y < h; ++y) std::memcpy(dst + std::size_t(y) * dstStride, src + std::size_t(y) * srcStride, std::size_t(w) * 4);
        return;
    }
    const int span = 2 * r + 1;
    // Fixed point: the sums times this are divided by 2^16.
    const std::uint32_t scale = ((1u << 16) + unsigned(span) - 1) / unsigned(span);
    // Sums of up to 257 bytes and a scale below 2^16 fit 16 bits: twice the lanes.
    if (span <= 257)
        boxColumnsWith<std::uint16_t>(src, srcStride, dst, dstStride, w, h, r, std::uint16_t(scale));
    else
        boxColumnsWith<std::uint32_t>(src, srcStride, dst, dstStride, w, h, r, scale);
}

}  // namespace

void blurImage(QImage& image, double sigma) {
    if (sigma <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const std::size_t n = std::size_t(w) * h;
    // Every pass runs down the columns (in memory order); the image is turned once between the vertical and
    // the horizontal passes and turned back at the end.
    std::unique_ptr<QRgb[]> a(new QRgb[n]), b(new QRgb[n]);
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    const std::vector<int> boxes = boxesForGauss(sigma);
    const QRgb* src = pixels;
    int srcStride = stride;
    for (int box : boxes) {
        boxColumns(src, srcStride, a.get(), w, w, h, (box - 1) / 2);
        src = a.get(), srcStride = w;
        std::swap(a, b);
    }
    // b holds the vertical result (w × h); turned into a (h × w).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[std::size_t(x) * h + y] = b[std::size_t(y) * w + x];
    for (int box : boxes) {
        boxColumns(a.get(), h, b.get(), h, h, w, (box - 1) / 2);
        std::swap(a, b);
    }
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) pixels[std::size_t(y) * stride + x] = a[std::size_t(x) * h + y];
}

namespace {

// For each of `to` target pixels, the two source pixels a bilinear scale of `from` pixels onto the target
// span at `origin` (in target pixels) blends, and the second one's weight out of 256.
struct Taps {
    std::vector<int> first;
    std::vector<std::uint16_t> weight;
};
Taps bilinearTaps(int from, double origin, double span, int to) {
    Taps taps;
    taps.first.resize(std::size_t(to));
    taps.weight.resize(std::size_t(to));
    const double scale = from / span;
    for (int i = 0; i < to; ++i) {
        // The pixel's centre in the source, less half a pixel: between the two centres it lies.
        const double at = std::clamp((i + 0.5 - origin) * scale - 0.5, 0.0, double(from - 1));
        const int first = std::min(int(at), std::max(0, from - 2));
        taps.first[std::size_t(i)] = first;
        taps.weight[std::size_t(i)] = from > 1 ? std::uint16_t(std::lround((at - first) * 256)) : 0;
    }
    return taps;
}

// x × a / 255 per channel, rounded as the raster engine's byte multiplication.
inline QRgb byteMul(QRgb x, std::uint32_t a) {
    std::uint32_t rb = (x & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    std::uint32_t ag = ((x >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return rb | ag;
}

inline QRgb blendPixels(QRgb a, QRgb b, std::uint32_t w) {
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0xff00ff) * iw + (b & 0xff00ff) * w) >> 8) & 0xff00ff;
    const std::uint32_t ag = (((a >> 8) & 0xff00ff) * iw + ((b >> 8) & 0xff00ff) * w) & 0xff00ff00;
    return rb | ag;
}

}  // namespace

bool fillOverScaled(QImage& out, const QImage& source, const QRect& target, QRgb fill) {
    const int w = out.width(), h = out.height();
    if (w <= 0 || h <= 0 || source.isNull() || target.isEmpty()) return false;
    // The fill over a blend of pixels is the blend of the fill over each: the fill goes over the source,
    // a fraction of the pixels, and the scale only blends.
    QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::uint32_t through = 255 - qAlpha(fill);
    // The alpha bits every filled pixel has: a blend of opaque pixels is opaque.
    QRgb common = 0xffffffffu;
    for (int y = 0; y < src.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            line[x] = fill + byteMul(line[x], through);
            common &= line[x];
        }
    }
    const Taps xs = bilinearTaps(src.width(), target.x(), target.width(), w);
    const Taps ys = bilinearTaps(src.height(), target.y(), target.height(), h);
    // The source rows the target needs, scaled across first: the rows down are then blended with one
    // weight each, in order.
    std::vector<std::vector<QRgb>> across(std::size_t(src.height()));
#if defined(__SSE2__)
    // Per target column: the first pixel's weight in the low four 16-bit lanes, the second's in the high.
    std::vector<__m128i> tapWeights(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const auto second = short(xs.weight[std::size_t(x)]);
        tapWeights[std::size_t(x)] = _mm_set_epi16(second, second, second, second, short(256 - second),
                                                short(256 - second), short(256 - second), short(256 - second));
    }
#endif
    auto row = [&](int y) -> const std::uint8_t* {
        std::vector<QRgb>& line = across[std::size_t(y)];
        if (line.empty()) {
            line.resize(std::size_t(w));
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            int x = 0;
#if defined(__SSE2__)
            // Both pixels of a tap in one load, their channels times their weights in one multiplication.
            if (src.width() > 1) {
                const __m128i zero = _mm_setzero_si128();
                for (; x < w; ++x) {
                    const __m128i pair = _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + xs.first[std::size_t(x)])), zero);
                    const __m128i weighted = _mm_mullo_epi16(pair, tapWeights[std::size_t(x)]);
                    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
                    line[std::size_t(x)] = QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
                }
            }
#endif
            const int last = src.width() - 1;
            for (; x < w; ++x) {
                const int first = xs.first[std::size_t(x)];
                line[std::size_t(x)] = blendPixels(in[first], in[std::min(first + 1, last)], xs.weight[std::size_t(x)]);
            }
        }
        return reinterpret_cast<const std::uint8_t*>(line.data());
    };
    // Down, each target row blends two of those rows with one weight: every step fits 16 bits and the
    // loop vectorises.
    const int last = src.height() - 1;
    const std::size_t n = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        const int first = ys.first[std::size_t(y)];
        const std::uint8_t* a = row(first);
        const std::uint8_t* b = row(std::min(first + 1, last));
        const std::uint16_t wb = ys.weight[std::size_t(y)], wa = std::uint16_t(256 - wb);
        auto* o = out.scanLine(y);
        for (std::size_t i = 0; i < n; ++i) o[i] = std::uint8_t(std::uint16_t(a[i] * wa + b[i] * wb) >> 8);
    }
    return qAlpha(common) == 255;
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
    if (newGeometry.size() != oldGeometry.size()) {
        m_fillChanged = true;
        update();
    }
}

void SurfaceBox::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged) {
        m_fillChanged = true;
        update();
    } else if (change == ItemParentHasChanged || change == ItemSceneChange) {
        watchPlace();
    }
}

void SurfaceBox::setBackdropTexture(QQuickItem* item) {
    if (m_backdropTexture == item) return;
    m_backdropTexture = item;
    watchPlace();
    Q_EMIT backdropChanged();
    update();
}

void SurfaceBox::setBackdropArea(QQuickItem* item) {
    if (m_backdropArea == item) return;
    m_backdropArea = item;
    watchPlace();
    Q_EMIT backdropChanged();
    update();
}

void SurfaceBox::watchPlace() {
    for (const QMetaObject::Connection& c : m_placeWatch) QObject::disconnect(c);
    m_placeWatch.clear();
    // The software renderer blurs what it has drawn beneath, wherever the box lies.
    QQuickWindow* w = window();
    if (!m_backdropTexture || !m_backdropArea || !w ||
        w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return;
    // The places that map the box into the area: its own and its parents', the area's and its parents'.
    // A parent that changes makes the chain anew.
    QSet<QQuickItem*> watched;
    const auto watch = [&](QQuickItem* from) {
        for (QQuickItem* item = from; item && !watched.contains(item); item = item->parentItem()) {
            watched.insert(item);
            for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::scaleChanged})
                m_placeWatch.push_back(connect(item, signal, this, &SurfaceBox::checkBackdropPlace));
            m_placeWatch.push_back(connect(item, &QQuickItem::parentChanged, this, &SurfaceBox::watchPlace));
        }
    };
    watch(this);
    watch(m_backdropArea);
    for (auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged})
        m_placeWatch.push_back(connect(m_backdropArea, signal, this, &SurfaceBox::checkBackdropPlace));
    checkBackdropPlace();
}

QRectF SurfaceBox::placeInBackdrop() const {
    if (!m_backdropArea || m_backdropArea->width() <= 0 || m_backdropArea->height() <= 0) return {};
    const QRectF r = mapRectToItem(m_backdropArea, QRectF(0, 0, width(), height()));
    return QRectF(r.x() / m_backdropArea->width(), r.y() / m_backdropArea->height(),
                  r.width() / m_backdropArea->width(), r.height() / m_backdropArea->height());
}

void SurfaceBox::checkBackdropPlace() {
    if (placeInBackdrop() != m_drawnBackdropPlace) update();
}

void SurfaceBox::paintSurface(QPainter& painter, QImage* behind, const QTransform& toDevice,
                              const QRegion* repainted) const {
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty()) return;
    const QPainterPath path = roundedBoxPath(box, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft);
    const qreal dpr = behind && !behind->isNull() ? behind->devicePixelRatio() : painter.device()->devicePixelRatio();
    const QRect deviceRect = toDevice.mapRect(box).toAlignedRect();
    // The blurred backdrop at its reduced size and the device pixels it covers.
    QRect sample;
    // Whether this frame computed the blur anew (its backdrop changed).
    bool freshBlur = false;
    if (m_blur > 0 && behind && !behind->isNull()) {
        const QRect pixelRect = QRect(QPoint(int(deviceRect.x() * dpr), int(deviceRect.y() * dpr)),
                                      QSize(int(deviceRect.width() * dpr), int(deviceRect.height() * dpr)));
        const int margin = int(std::ceil(m_blur * dpr * 3));
        sample = pixelRect.adjusted(-margin, -margin, margin, margin) & behind->rect();
        if (!sample.isEmpty()) {
            // Blurring a smaller copy and scaling it back looks the same and costs a fraction.
            const double sigma = m_blur * dpr;
            // A surface that lets little of the backdrop through (a bar nearly opaque) shows no
            // difference from a yet smaller copy, which a backdrop changing every frame needs.
            const int factor = std::max(1, int(sigma / (m_color.alphaF() >= 0.85 ? 1.0 : 1.5)));
            const QSize reduced(std::max(1, sample.width() / factor), std::max(1, sample.height() / factor));
            const double reducedSigma = sigma / factor;
            const QRegion repaintedPixels =
                repainted ? QTransform::fromScale(dpr, dpr).map(*repainted) & sample : QRegion(sample);
            // Mostly the backdrop is the one the kept blur was computed from, which its samples tell
            // without reducing it anew.
            const bool kept = factor > 1 && behind->depth() == 32 &&
                              samplesUnchanged(*behind, sample, reduced, reducedSigma, repaintedPixels);
            if (!kept) {
                QImage part;
                if (factor > 1 && behind->depth() == 32) {
                    reduceNearest(*behind, sample, reduced, part);
                } else if (factor > 1 && behind->depth() % 8 == 0) {
                    // Reduced straight from the backdrop, without a full-size copy first.
                    const QImage view(behind->constBits() + qsizetype(sample.y()) * behind->bytesPerLine() +
                                          qsizetype(sample.x()) * (behind->depth() / 8),
                                      sample.width(), sample.height(), behind->bytesPerLine(), behind->format());
                    part = view.scaled(reduced, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                } else {
                    part = behind->copy(sample);
                }
                part.setDevicePixelRatio(1);
                part.setColorSpace(behind->colorSpace());
                if (repainted) keepUnrepaintedBackdrop(part, sample, repaintedPixels);
                // The backdrop rarely changes between frames (content scrolling over it is drawn later):
                // the same reduced backdrop gives the same blur.
                if (m_blurCache.blurred.isNull() || m_blurCache.sigma != reducedSigma || m_blurCache.source != part ||
                    m_blurCache.sample.size() != sample.size()) {
                    m_blurCache.source = part;
                    m_blurCache.sigma = reducedSigma;
                    blurImage(part, reducedSigma);
                    m_blurCache.blurred = part;
                    freshBlur = true;
                    ++m_blurCache.computations;
                    ++m_blurCache.generation;
                }
                m_blurCache.sample = sample;
            }
        }
    }
    const bool blurred = !sample.isEmpty();
    // Blur, fill and border, drawn with `p` in item coordinates; `origin` is where the device point (0, 0)
    // lies in p's untransformed coordinates.
    // A square box clips and fills as a rectangle, which the raster engine does without a mask.
    const bool square = m_topLeft <= 0 && m_topRight <= 0 && m_bottomRight <= 0 && m_bottomLeft <= 0;
    const bool hasBorder = m_borderWidth > 0 && m_borderColor.alpha() > 0;
    auto strokeBorder = [&](QPainter& p) {
        const qreal inset = m_borderWidth / 2;
        p.strokePath(roundedBoxPath(box.adjusted(inset, inset, -inset, -inset), m_topLeft - inset, m_topRight - inset,
                                    m_bottomRight - inset, m_bottomLeft - inset),
                     QPen(m_borderColor, m_borderWidth));
    };
    auto draw = [&](QPainter& p, QPointF origin) {
        if (blurred) {
            p.save();
            if (square)
                p.setClipRect(box, Qt::IntersectClip);
            else
                p.setClipPath(path, Qt::IntersectClip);
            p.resetTransform();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(origin + QPointF(sample.x() / dpr, sample.y() / dpr), QSizeF(sample.size()) / dpr),
                        m_blurCache.blurred);
            p.restore();
        }
        if (square)
            p.fillRect(box, m_color);
        else
            p.fillPath(path, m_color);
        if (hasBorder) strokeBorder(p);
    };
    if (painter.opacity() < 1 || toDevice.type() > QTransform::TxTranslate || deviceRect.isEmpty()) {
        draw(painter, QPointF(0, 0));
        return;
    }
    // The finished surface is kept and drawn in one pass while nothing it is made of changes: for a card
    // over a still backdrop that is every frame.
    const Finished::Key key{QSize(int(deviceRect.width() * dpr), int(deviceRect.height() * dpr)),
                       toDevice.map(QPointF(0, 0)) - QPointF(deviceRect.topLeft()),
                       dpr,
                       blurred ? m_blurCache.generation : -1,
                       m_color,
                       m_borderColor,
                       m_borderWidth,
                       {m_topLeft, m_topRight, m_bottomRight, m_bottomLeft}};
    // A square box over a backdrop that changed this frame (a list scrolling under a table's header) is
    // computed straight into the device: a picture kept for the next frame would not be reused.
    if (freshBlur && square && !hasBorder && dpr == 1 && key.offset.isNull() && QSizeF(key.pixels) == box.size() &&
        drawStraight(painter, *behind, deviceRect, repainted, sample)) {
        return;
    }
    if (m_finished.image.isNull() || !(m_finished.key == key)) {
        if (m_finished.image.size() != key.pixels || m_finished.image.devicePixelRatio() != dpr) {
            m_finished.image = QImage(key.pixels, QImage::Format_ARGB32_Premultiplied);
            m_finished.image.setDevicePixelRatio(dpr);
        }
        // A square box on whole pixels covers its picture: the fill over the blur is computed in one
        // pass instead of scaling the blur up with the painter (most of a scrolling frame's bar).
        const QPointF origin = QPointF(deviceRect.topLeft()) * dpr;
        const bool whole = blurred && square && key.offset.isNull() && origin == QPointF(origin.toPoint()) &&
                           QSizeF(key.pixels) == box.size() * dpr;
        const auto paintOver = [&](const auto& paint) {
            QPainter p(&m_finished.image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(toDevice * QTransform::fromTranslate(-deviceRect.x(), -deviceRect.y()));
            paint(p);
        };
        bool opaque = false;
        if (whole) {
            opaque = fillOverScaled(m_finished.image, m_blurCache.blurred, sample.translated(-origin.toPoint()),
                                    qPremultiply(m_color.rgba()));
            // A border over opaque pixels leaves them opaque.
            if (hasBorder) paintOver(strokeBorder);
        } else {
            m_finished.image.fill(Qt::transparent);
            paintOver([&](QPainter& p) { draw(p, -QPointF(deviceRect.topLeft())); });
        }
        m_finished.key = key;
        m_finished.plan(opaque);
    }
    painter.save();
    painter.resetTransform();
    const QPoint at = deviceRect.topLeft();
    const QImage& image = m_finished.image;
    const QRect& core = m_finished.core;
    if (image.devicePixelRatio() != 1) {
        painter.drawImage(at, image);
    } else {
        // The opaque core of one colour as a fill (the same pixels, without reading the picture); the
        // opaque parts copied from the picture taken as one without alpha, which the raster engine
        // copies instead of blending; the rest as drawn.
        if (!core.isEmpty()) painter.fillRect(core.translated(at), QColor::fromRgba(m_finished.coreColor));
        if (!m_finished.opaqueParts.empty()) {
            const QImage solid(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                               QImage::Format_RGB32);
            for (const QRect& r : m_finished.opaqueParts) painter.drawImage(at + r.topLeft(), solid, r);
        }
        for (const QRect& r : m_finished.blendedParts) painter.drawImage(at + r.topLeft(), image, r);
    }
    painter.restore();
}

bool SurfaceBox::drawStraight(QPainter& painter, QImage& device, const QRect& deviceRect, const QRegion* repainted,
                              const QRect& sample) const {
    // The device must be the painter's, with all of the box inside it and inside what the painter may
    // draw on, and the blur opaque: the fill over it is then opaque and replaces the pixels below as the
    // copy of a kept picture does.
    if (painter.device() != &device || !device.isDetached() || !device.rect().contains(deviceRect) ||
        (device.format() != QImage::Format_ARGB32_Premultiplied && device.format() != QImage::Format_RGB32) ||
        device.devicePixelRatio() != 1)
        return false;
    if (repainted && !(QRegion(deviceRect) - *repainted).isEmpty()) return false;
    if (painter.hasClipping() && !(QRegion(deviceRect) - painter.transform().map(painter.clipRegion())).isEmpty())
        return false;
    const QImage& blurred = m_blurCache.blurred;
    if (blurred.format() != QImage::Format_ARGB32_Premultiplied) return false;
    for (int y = 0; y < blurred.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(blurred.constScanLine(y));
        if (!std::all_of(line, line + blurred.width(), [](QRgb p) { return qAlpha(p) == 255; })) return false;
    }
    const qsizetype stride = device.bytesPerLine();
    QImage out(device.bits() + deviceRect.y() * stride + qsizetype(deviceRect.x()) * 4, deviceRect.width(),
               deviceRect.height(), stride, QImage::Format_ARGB32_Premultiplied);
    fillOverScaled(out, blurred, sample.translated(-deviceRect.topLeft()), qPremultiply(m_color.rgba()));
    return true;
}

void SurfaceBox::Finished::plan(bool opaque) {
    findCore();
    opaqueParts.clear();
    blendedParts.clear();
    const int w = image.width(), h = image.height();
    if (image.devicePixelRatio() != 1 || w <= 0 || h <= 0) return;
    // Around the core: the strips above and below it, each cut where the corners end (rounded corners
    // are the only parts that let the backdrop through), and the columns beside it.
    std::vector<QRect> parts;
    if (core.isEmpty()) {
        parts.push_back(image.rect());
    } else {
        const auto cornerWidth = [&](qreal radius) {
            return std::clamp(int(std::ceil(radius * key.dpr + std::abs(key.offset.x()))) + 2, 0, w);
        };
        const auto strip = [&](int top, int height, qreal leftRadius, qreal rightRadius) {
            if (height <= 0) return;
            const int left = cornerWidth(leftRadius), right = std::max(left, w - cornerWidth(rightRadius));
            for (const QRect& r : {QRect(0, top, left, height), QRect(left, top, right - left, height),
                                   QRect(right, top, w - right, height)})
                if (!r.isEmpty()) parts.push_back(r);
        };
        strip(0, core.top(), key.radii[0], key.radii[1]);
        strip(core.bottom() + 1, h - core.bottom() - 1, key.radii[3], key.radii[2]);
        for (const QRect& r : {QRect(0, core.top(), core.left(), core.height()),
                               QRect(core.right() + 1, core.top(), w - core.right() - 1, core.height())})
            if (!r.isEmpty()) parts.push_back(r);
    }
    const bool pixelsAsDrawn = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (const QRect& r : parts) {
        bool solid = opaque && pixelsAsDrawn;
        if (!solid && pixelsAsDrawn) {
            solid = true;
            for (int y = r.top(); y <= r.bottom() && solid; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                solid = std::all_of(line + r.left(), line + r.right() + 1, [](QRgb p) { return qAlpha(p) == 255; });
            }
        }
        (solid ? opaqueParts : blendedParts).push_back(r);
    }
}

void SurfaceBox::Finished::findCore() {
    core = QRect();
    const int w = image.width(), h = image.height();
    // In device pixels, which are the painter's only at a ratio of 1.
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.devicePixelRatio() != 1 || w < 3 || h < 3)
        return;
    const int cx = w / 2, cy = h / 2;
    const QRgb c = reinterpret_cast<const QRgb*>(image.constScanLine(cy))[cx];
    if (qAlpha(c) != 255) return;
    const auto* middle = reinterpret_cast<const QRgb*>(image.constScanLine(cy));
    int left = cx, right = cx + 1;
    while (left > 0 && middle[left - 1] == c) --left;
    while (right < w && middle[right] == c) ++right;
    const auto covered = [&](int y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        return std::all_of(line + left, line + right, [c](QRgb p) { return p == c; });
    };
    int top = cy, bottom = cy + 1;
    while (top > 0 && covered(top - 1)) --top;
    while (bottom < h && covered(bottom)) ++bottom;
    // A core worth its own fill: most of the picture (a blurred picture behind has none).
    if (qint64(right - left) * (bottom - top) * 2 < qint64(w) * h) return;
    core = QRect(left, top, right - left, bottom - top);
    coreColor = c;
}

std::vector<int> nearestSamples(int from, int to) {
    // As the raster engine's scaling blit: 16.16 fixed point from the first target pixel's centre.
    const qreal scale = qreal(to) / qreal(from);
    const qreal step = qreal(from) / (qreal(from) * scale);
    const auto fixedStep = quint32(int(0x10000 * step));
    quint32 at = quint32(int(std::ceil(qreal(0.5) * step * 0x10000)) - 1);
    std::vector<int> out(std::size_t(std::max(0, to)));
    for (int& index : out) {
        index = std::min(int(at >> 16), from - 1);
        at += fixedStep;
    }
    return out;
}

void reduceNearest(const QImage& image, const QRect& area, QSize size, QImage& out) {
    if (out.size() != size || out.format() != image.format() || !out.isDetached()) out = QImage(size, image.format());
    const std::vector<int> xs = nearestSamples(area.width(), size.width());
    const std::vector<int> ys = nearestSamples(area.height(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(area.y() + ys[std::size_t(y)])) + area.x();
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = in[xs[std::size_t(x)]];
    }
}

QRegion SurfaceBox::freshBlocks(const QRect& sample, QSize reduced, const QRegion& repainted) {
    if (repainted == QRegion(sample)) return QRegion(QRect(QPoint(0, 0), reduced));
    const double fx = double(sample.width()) / reduced.width(), fy = double(sample.height()) / reduced.height();
    QRegion fresh;
    for (const QRect& r : repainted) {
        const QRect local = r.translated(-sample.topLeft());
        const int x0 = int(std::ceil(local.left() / fx)), x1 = std::min(reduced.width(), int((local.right() + 1) / fx));
        const int y0 = int(std::ceil(local.top() / fy)), y1 = std::min(reduced.height(), int((local.bottom() + 1) / fy));
        if (x1 > x0 && y1 > y0) fresh += QRect(x0, y0, x1 - x0, y1 - y0);
    }
    return fresh;
}

bool SurfaceBox::samplesUnchanged(const QImage& behind, const QRect& sample, QSize reduced, double sigma,
                                  const QRegion& repainted) const {
    const QImage& last = m_blurCache.source;
    if (m_blurCache.blurred.isNull() || m_blurCache.sigma != sigma || m_blurCache.sample != sample ||
        last.size() != reduced || last.format() != behind.format() || last.depth() != 32)
        return false;
    // Outside the fresh blocks the last backdrop is kept anyway.
    const std::vector<int> xs = nearestSamples(sample.width(), reduced.width());
    const std::vector<int> ys = nearestSamples(sample.height(), reduced.height());
    // Mostly the samples are spaced evenly (a whole factor): then they are read at a stride, without the
    // table. A row's differences are gathered without a branch per sample and looked at once per row.
    const std::size_t n = xs.size();
    const int step = n > 1 ? xs[1] - xs[0] : 1;
    bool even = true;
    for (std::size_t i = 1; i < n && even; ++i) even = xs[i] - xs[i - 1] == step;
    for (const QRect& r : freshBlocks(sample, reduced, repainted))
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(behind.constScanLine(sample.y() + ys[std::size_t(y)])) + sample.x();
            const auto* kept = reinterpret_cast<const QRgb*>(last.constScanLine(y));
            QRgb differences = 0;
            if (even) {
                const QRgb* at = in + xs[0] + std::ptrdiff_t(r.left()) * step;
                for (int x = r.left(); x <= r.right(); ++x, at += step) differences |= *at ^ kept[x];
            } else {
                for (int x = r.left(); x <= r.right(); ++x) differences |= in[xs[std::size_t(x)]] ^ kept[x];
            }
            if (differences != 0) return false;
        }
    return true;
}

void SurfaceBox::keepUnrepaintedBackdrop(QImage& part, const QRect& sample, const QRegion& repainted) const {
    const QImage& last = m_blurCache.source;
    if (repainted == QRegion(sample) || m_blurCache.sample != sample || last.size() != part.size() ||
        last.format() != part.format() || part.depth() != 32)
        return;
    // Outside the repainted region the device shows the last frame, drawn over this surface too: take the
    // last backdrop there, and the new one where a reduced pixel's whole block was repainted.
    for (const QRect& r : QRegion(part.rect()) - freshBlocks(sample, part.size(), repainted))
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(part.scanLine(y) + std::size_t(r.x()) * 4, last.constScanLine(y) + std::size_t(r.x()) * 4,
                        std::size_t(r.width()) * 4);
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
    // Other renderers: the backdrop's blurred texture where the box lies over it, then fill and border
    // as a picture, made again only when they changed.
    auto* node = dynamic_cast<GpuSurfaceNode*>(old);
    if (!node) {
        delete old;
        node = new GpuSurfaceNode;
        node->fill = w->createImageNode();
        node->fill->setOwnsTexture(true);
        node->appendChildNode(node->fill);
        m_fillChanged = true;
    }
    if (m_fillChanged) {
        const qreal dpr = w->effectiveDevicePixelRatio();
        QImage image(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paintSurface(p, nullptr, QTransform());
        }
        node->fill->setTexture(w->createTextureFromImage(image));
        m_fillChanged = false;
    }
    node->fill->setRect(0, 0, width(), height());

    QSGTextureProvider* provider = m_blur > 0 && m_backdropTexture && m_backdropTexture->isTextureProvider()
                                       ? m_backdropTexture->textureProvider() : nullptr;
    const QRectF place = provider ? placeInBackdrop() : QRectF();
    m_drawnBackdropPlace = place;
    if (provider && m_watchedProvider != provider) {
        // A texture made or replaced (the backdrop resized) is drawn in the next frame.
        connect(provider, &QSGTextureProvider::textureChanged, this, [this] { update(); }, Qt::QueuedConnection);
        m_watchedProvider = provider;
    }
    // What the texture shows beyond the ground, in the box (a picture covers part of a page).
    QRectF drawn;
    if (auto* source = qobject_cast<BackdropBlurSource*>(m_backdropTexture.data()); source && m_backdropArea)
        drawn = m_backdropArea->mapRectToItem(this, source->shownArea()) & QRectF(0, 0, width(), height());
    else
        drawn = QRectF(0, 0, width(), height());
    if (provider && provider->texture() && !place.isEmpty() && !drawn.isEmpty()) {
        if (!node->backdrop) {
            QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
            clear.fill(Qt::transparent);
            node->backdrop = new BackdropTextureNode(w->createTextureFromImage(clear));
            node->prependChildNode(node->backdrop);
        }
        node->backdrop->setProvider(provider);
        node->backdrop->setShape(QRectF(0, 0, width(), height()), {m_topLeft, m_topRight, m_bottomRight, m_bottomLeft},
                                 place, drawn);
    } else if (node->backdrop) {
        node->removeChildNode(node->backdrop);
        delete node->backdrop;
        node->backdrop = nullptr;
    }
    return node;
}

}  // namespace halvex
