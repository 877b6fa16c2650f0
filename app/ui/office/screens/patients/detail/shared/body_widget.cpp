/*
 * Draws a body figure with strokes on it as a Qt Quick item and turns mouse and touch input into
 * relative points. Input never changes the stored points: it emits pointReported, and a stroke
 * becomes visible once the owner hands the extended list back through setPoints. paintBody
 * composes the picture for both render paths, either straight into the software renderer's painter
 * or into an image that is uploaded as a texture. When strokes clear the surface without a reveal
 * colour, it fills them with pixels that BodyBackdrop copied from the device, so the backdrop has
 * to be drawn earlier in the frame than the drawing above it.
 */
#include "ui/office/screens/patients/detail/shared/body_widget.h"

#include "core/debug_log.h"
#include "ui/office/screens/patients/detail/shared/body_geometry.h"
#include "ui/shared/theme/app_fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QTimer>
#include <QTouchEvent>

#include <cmath>

namespace halvex {

namespace {

constexpr char kFigure[] = ":/assets/images/body.png";
// The pen ("edit") of the icon font.
constexpr char32_t kPenGlyph = 0xE3C9;

// Yields null without a window or when the renderer has no painter to offer; the render node then
// skips its drawing.
QPainter* softwarePainter(QQuickWindow* window) {
    if (!window) return nullptr;
    return static_cast<QPainter*>(window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
}

bool isSoftware(QQuickWindow* window) {
    return window && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

// The ratio is applied after the transform, and the result grows outwards to whole pixels. At
// ratio 2, a span from x = 10.25 with width 20 becomes 20.5 to 60.5 and then 20 to 61.
QRect devicePixels(const QRectF& box, const QTransform& toDevice, qreal dpr) {
    const QRectF r = toDevice.mapRect(box);
    return QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect();
}

// Draws an item through `paint` with the renderer's painter (software renderer).
template <typename Item, typename Paint>
class PainterNode : public QSGRenderNode {
public:
    PainterNode(Item* item, Paint paint) : m_item(item), m_paint(std::move(paint)) {}
    void render(const RenderState* state) override {
        QPainter* painter = softwarePainter(m_item->window());
        if (!painter) return;
        // The node paints by itself, so transform, clip and opacity of the scene have to be set on
        // the painter by hand. The transform is also passed on, because the paint functions need
        // it to find their device pixels.
        const QTransform toDevice = matrix()->toTransform();
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty()) painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(toDevice);
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing);
        m_paint(*painter, toDevice);
    }
    StateFlags changedStates() const override { return {}; }
    // Promises the renderer that painting stays within rect(); anything drawn beyond it could be
    // left behind by a later partial repaint.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(0, 0, m_item->width(), m_item->height()); }

private:
    Item* m_item;
    Paint m_paint;
};

template <typename Item, typename Paint>
QSGNode* painterNode(Item* item, QSGNode* old, Paint paint) {
    using Node = PainterNode<Item, Paint>;
    // When the node is reused, the new `paint` is dropped and the first one stays. That works
    // because the callers' lambdas capture only `this` and read the current state when they run; a
    // lambda that captured values would go stale here.
    auto* node = dynamic_cast<Node*>(old);
    if (!node) {
        delete old;
        node = new Node(item, std::move(paint));
    }
    // The renderer cannot see that the item's content changed, so the node has to be marked for it
    // to be painted again.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

// Each pair is a separate line, not part of a path, so translucent segments add up where they
// meet. The points a, b, break, c, d give the lines a–b and c–d; a lone point draws nothing.
void strokeSegments(QPainter& painter, const BodyPoints& points, const QPen& pen) {
    painter.setPen(pen);
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i - 1] && points[i]) painter.drawLine(*points[i - 1], *points[i]);
}

}  // namespace

QVariantList bodyPointsToVariant(const BodyPoints& points) {
    QVariantList out;
    out.reserve(qsizetype(points.size()));
    for (const auto& p : points)
        out.append(p ? QVariant(QVariantMap{{u"x"_qs, p->x()}, {u"y"_qs, p->y()}}) : QVariant());
    return out;
}

BodyPoints bodyPointsFromVariant(const QVariantList& list) {
    BodyPoints out;
    out.reserve(std::size_t(list.size()));
    // A value that is not a map converts to an empty one, so it takes the same branch as a map
    // lacking x or y.
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        const auto x = m.find(u"x"_qs), y = m.find(u"y"_qs);
        if (x == m.end() || y == m.end()) {
            out.emplace_back(std::nullopt);
            continue;
        }
        out.emplace_back(QPointF(x->toDouble(), y->toDouble()));
    }
    return out;
}

QImage tintedBodyFigure(const QColor& color, QSize size) {
    // Loaded once per process. If the image is missing, that is logged a single time and every
    // later call returns a null image, which callers have to check for.
    static const QImage figure = [] {
        QImage image(QString::fromLatin1(kFigure));
        if (image.isNull()) debugLog(u"🖼️ Körperbild fehlt: "_qs + QString::fromLatin1(kFigure));
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    static QHash<QString, QImage> cache;
    if (figure.isNull() || size.isEmpty()) return {};
    const QString key = color.name(QColor::HexArgb) + u'/' + QString::number(size.width()) + u'x' + QString::number(size.height());
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    // Every new size while resizing adds an entry, so the cache is emptied once it holds more than
    // 16.
    if (cache.size() > 16) cache.clear();
    QImage out = figure.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        QPainter p(&out);
        // Keeps the figure's alpha as a stencil: the result has the new colour, with its alpha
        // multiplied by that of the figure.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), color);
    }
    cache.insert(key, out);
    return out;
}

void paintBodyStrokes(QPainter& painter, const BodyPoints& pixelPoints, const QColor& color, qreal strokeWidth) {
    QColor c = color;
    // The 0.1 scales the colour's own alpha. Two overlapping segments of an opaque colour reach 1
    // − 0.9² = 0.19.
    c.setAlphaF(color.alphaF() * 0.1f);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    strokeSegments(painter, pixelPoints, QPen(c, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    painter.restore();
}

// ---- BodyBackdrop

BodyBackdrop::BodyBackdrop(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void BodyBackdrop::capture(const QImage& device, const QTransform& toDevice) {
    // Cutting the rectangle to the device keeps copy() inside the image. The stored rectangle can
    // therefore be smaller than the item, and users of the capture must go by its corner, not by
    // the item's.
    const QRect rect = devicePixels(QRectF(0, 0, width(), height()), toDevice, device.devicePixelRatio()) & device.rect();
    m_capturedRect = rect;
    m_captured = rect.isEmpty() ? QImage() : device.copy(rect);
}

QSGNode* BodyBackdrop::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    if (!isSoftware(window()) || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    // This node draws nothing. It only reads the device when its turn comes, so it gets what was
    // painted before it and not what follows.
    return painterNode(this, old, [this](QPainter& painter, const QTransform& toDevice) {
        if (const auto* device = dynamic_cast<QImage*>(painter.device())) capture(*device, toDevice);
    });
}

// ---- BodyWidget

BodyWidget::BodyWidget(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    updateInput();
}

void BodyWidget::setPoints(const QVariantList& points) {
    BodyPoints next = bodyPointsFromVariant(points);
    // Handing back the same list neither notifies nor repaints, which also stops a binding from
    // looping.
    if (next == m_points) return;
    m_points = std::move(next);
    Q_EMIT pointsChanged();
    update();
}

void BodyWidget::setEditable(bool editable) {
    if (editable == m_editable) return;
    m_editable = editable;
    updateInput();
    // Without a window the request waits; itemChange makes it once the item enters a scene.
    if (m_editable && window()) requestPenCursor();
    Q_EMIT editableChanged();
}

// The early return leaves the setter itself, so the macro has to be the whole body of a function.
#define HALVEX_BODY_SET(member, value) \
    if (member == value) return;       \
    member = value;                    \
    Q_EMIT appearanceChanged();        \
    update();

void BodyWidget::setStrokeWidth(qreal w) { HALVEX_BODY_SET(m_strokeWidth, w) }
void BodyWidget::setClearStrokes(bool clear) { HALVEX_BODY_SET(m_clear, clear) }
void BodyWidget::setFigureColor(const QColor& c) { HALVEX_BODY_SET(m_figureColor, c) }
void BodyWidget::setStrokeColor(const QColor& c) { HALVEX_BODY_SET(m_strokeColor, c) }
void BodyWidget::setPenColor(const QColor& c) { HALVEX_BODY_SET(m_penColor, c) }
void BodyWidget::setRevealColor(const QColor& c) { HALVEX_BODY_SET(m_revealColor, c) }
void BodyWidget::setBackdrop(BodyBackdrop* b) { HALVEX_BODY_SET(m_backdrop, b) }

#undef HALVEX_BODY_SET

// Uses the same pair test as strokeSegments and has to stay in step with it. The points a, b,
// break, c count as one segment.
int BodyWidget::segmentCount() const {
    int n = 0;
    for (std::size_t i = 1; i < m_points.size(); ++i)
        if (m_points[i - 1] && m_points[i]) ++n;
    return n;
}

void BodyWidget::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the implicit width follows the height, so a width set from outside still wins. A height
    // of 550 suggests 400.
    if (newGeometry.height() != oldGeometry.height()) setImplicitWidth(bodyBoxWidth(std::max(0.0, newGeometry.height())));
    if (newGeometry.size() != oldGeometry.size()) update();
}

void BodyWidget::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window && m_editable) requestPenCursor();
}

// Has to run whenever m_editable or m_penCursor changes, since buttons, touch and pointer shape
// are all derived from them here.
void BodyWidget::updateInput() {
    setAcceptedMouseButtons(m_editable ? Qt::LeftButton : Qt::NoButton);
    setAcceptTouchEvents(m_editable);
    if (!m_editable) {
        unsetCursor();
        // A stroke cut off this way reports no closing break; pointerDown makes up for it when the
        // next stroke begins.
        m_drawing = false;
        return;
    }
    setCursor(m_penCursor ? *m_penCursor : QCursor(Qt::CrossCursor));
}

std::optional<QCursor> BodyWidget::makePenCursor(const QColor& color) {
    const QFont font = appFont(kIconFontFamily, 400, 32);
    const QString glyph = QString::fromUcs4(&kPenGlyph, 1);
    // Without this check a missing glyph could be drawn as a placeholder box and become the
    // pointer.
    if (!QFontMetricsF(font).inFontUcs4(uint(kPenGlyph))) return std::nullopt;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, glyph);
    }
    return QCursor(pixmap, 2, 29);
}

void BodyWidget::requestPenCursor() {
    if (m_penCursorRequested) return;
    // The flag is never reset, so the cursor is attempted once per widget, even if that attempt
    // fails.
    m_penCursorRequested = true;
    // Built after this frame: until then (and for good when it fails) the cross-hair stays.
    QTimer::singleShot(0, this, [this] {
        const std::optional<QCursor> cursor = makePenCursor(m_penColor);
        if (!cursor) {
            debugLog(u"⚠️ Stift-Cursor nicht verfuegbar: "_qs + u"Symbol der Icon-Schrift fehlt"_qs);
            return;
        }
        if (!window()) return;
        m_penCursor = cursor;
        updateInput();
        Q_EMIT penCursorReadyChanged();
    });
}

// ---- Input

void BodyWidget::pointerDown(QPointF position) {
    m_drawing = true;
    // If the last known point is not a break, the new stroke would be joined to it by a line.
    // After a normal pointerUp whose break was stored, the list already ends in one and no second
    // is sent.
    if (!m_points.empty() && m_points.back()) Q_EMIT pointReported(QVariant());
    handlePoint(position);
}

void BodyWidget::handlePoint(QPointF position) {
    // Positions outside the box are clamped, so dragging past the edge keeps drawing along it.
    // Without a usable box nothing is reported.
    const auto p = relativeBodyPoint(position, width(), height());
    if (!p) return;
    Q_EMIT pointReported(QVariantMap{{u"x"_qs, p->x()}, {u"y"_qs, p->y()}});
}

void BodyWidget::pointerUp() {
    // Release, cancel and loss of the grab all end up here, often two of them for one gesture. The
    // flag lets only the first report the break.
    if (!m_drawing) return;
    m_drawing = false;
    Q_EMIT pointReported(QVariant());
}

void BodyWidget::mousePressEvent(QMouseEvent* event) {
    if (!m_editable) return QQuickItem::mousePressEvent(event);
    // The surface keeps the gesture: a surrounding list does not scroll while drawing.
    setKeepMouseGrab(true);
    event->accept();
    pointerDown(event->position());
}

void BodyWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_editable || !m_drawing) return QQuickItem::mouseMoveEvent(event);
    event->accept();
    handlePoint(event->position());
}

void BodyWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_editable) return QQuickItem::mouseReleaseEvent(event);
    event->accept();
    setKeepMouseGrab(false);
    pointerUp();
}

// Also ends the stroke when another item takes the grab and no release arrives.
void BodyWidget::mouseUngrabEvent() {
    setKeepMouseGrab(false);
    pointerUp();
}

void BodyWidget::touchEvent(QTouchEvent* event) {
    if (!m_editable || event->points().isEmpty()) return QQuickItem::touchEvent(event);
    // Only the first touch point draws; further fingers are ignored.
    const QEventPoint& point = event->points().first();
    event->accept();
    switch (event->type()) {
    case QEvent::TouchBegin:
        setKeepTouchGrab(true);
        pointerDown(point.position());
        break;
    case QEvent::TouchUpdate:
        if (m_drawing) handlePoint(point.position());
        break;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        setKeepTouchGrab(false);
        pointerUp();
        break;
    default:
        break;
    }
}

void BodyWidget::touchUngrabEvent() {
    setKeepTouchGrab(false);
    pointerUp();
}

// ---- Painting

void BodyWidget::paintBody(QPainter& painter, const QTransform& toDevice) const {
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty()) return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that a fractional edge is still covered: 100.5 at ratio 1.5 is 150.75 and
    // needs 151 pixels.
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    const BodyPoints scaled = scaleBodyPoints(m_points, box.width(), box.height());

    // Figure and strokes are composed on a layer of their own. Erasing directly on `painter` would
    // also remove what other items have drawn there.
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QImage mask;
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        QImage figure = tintedBodyFigure(m_figureColor, pixels);
        figure.setDevicePixelRatio(dpr);
        if (!figure.isNull()) p.drawImage(box, figure);
        if (!m_clear) {
            paintBodyStrokes(p, scaled, m_strokeColor, m_strokeWidth);
        } else {
            mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            mask.setDevicePixelRatio(dpr);
            mask.fill(Qt::transparent);
            {
                QPainter m(&mask);
                m.setRenderHint(QPainter::Antialiasing);
                // Opaque, unlike the visible strokes: overlaps then make no difference, and the
                // figure is erased completely along every segment.
                strokeSegments(m, scaled, QPen(Qt::black, m_strokeWidth, Qt::SolidLine, Qt::RoundCap));
            }
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.drawImage(box, mask);
            if (m_revealColor.isValid()) {
                // The figure beneath in its own colour, exactly along the strokes.
                QImage reveal = mask;
                {
                    QPainter r(&reveal);
                    // The mask supplies the shape and the figure the colour, so the second figure
                    // appears only along the strokes.
                    r.setCompositionMode(QPainter::CompositionMode_SourceIn);
                    QImage beneath = tintedBodyFigure(m_revealColor, pixels);
                    beneath.setDevicePixelRatio(dpr);
                    if (!beneath.isNull()) r.drawImage(box, beneath);
                }
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.drawImage(box, reveal);
            }
        }
    }
    painter.drawImage(box, layer);

    // Where the strokes erased the surface, the pixels kept beneath it show through.
    if (!m_clear || m_revealColor.isValid() || !m_backdrop || m_backdrop->captured().isNull() || !painter.device()) return;
    const QRect own = devicePixels(box, toDevice, dpr);
    QImage reveal = mask;
    {
        QPainter r(&reveal);
        r.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QImage captured = m_backdrop->captured();
        captured.setDevicePixelRatio(1);
        r.resetTransform();
        // The corners differ when the backdrop is offset or was cut at the device edge. At ratio
        // 1, a capture from (100, 40) under a drawing at (110, 40) is placed at (-10, 0).
        r.drawImage(QPointF(m_backdrop->capturedRect().topLeft() - own.topLeft()), captured);
    }
    painter.save();
    // `own` already includes the item's transform, which would otherwise be applied twice.
    painter.resetTransform();
    reveal.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(own.x() / dpr, own.y() / dpr), reveal);
    painter.restore();
}

QSGNode* BodyWidget::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QQuickWindow* w = window();
    if (!w || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    if (isSoftware(w)) {
        // Makes the backdrop capture again after a change here. Its own updatePaintNode does not
        // call back, so the two do not keep triggering each other.
        if (m_backdrop) m_backdrop->update();
        return painterNode(this, old, [this](QPainter& painter, const QTransform& toDevice) { paintBody(painter, toDevice); });
    }
    // A node left from the software path has another type and is replaced, not reused.
    auto* node = dynamic_cast<QSGImageNode*>(old);
    if (!node) {
        delete old;
        node = w->createImageNode();
        // Each update creates a new texture; owning it lets the node delete the previous one.
        node->setOwnsTexture(true);
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    QImage image(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // The position on the device plays no part here. BodyBackdrop captures only under the
        // software renderer, so cleared strokes without a reveal colour stay transparent in this
        // image.
        paintBody(p, QTransform());
    }
    node->setTexture(w->createTextureFromImage(image));
    node->setRect(0, 0, width(), height());
    return node;
}

}  // namespace halvex
