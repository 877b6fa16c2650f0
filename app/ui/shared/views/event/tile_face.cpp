#include "ui/shared/views/event/tile_face.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace halvex {
namespace {

// Gives the item a picture or takes it away. Its content is marked dirty while it still has some, so
// that the next frame drops a picture it no longer has (update() does nothing without content).
void setHasContent(QQuickItem* item, bool has) {
    if (!has) item->update();
    item->setFlag(QQuickItem::ItemHasContents, has);
    if (has) item->update();
}

// A face the canvas draws: shown, with an area.
bool drawn(const TileFace* face) { return face->isVisible() && face->width() > 0 && face->height() > 0; }

}  // namespace

TileFace::TileFace(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

TileFace::~TileFace() {
    if (m_canvas) m_canvas->removeFace(this);
}

void TileFace::setCanvas(TileCanvas* canvas) {
    if (m_canvas == canvas) return;
    if (m_canvas) m_canvas->removeFace(this);
    m_canvas = canvas;
    if (m_canvas) m_canvas->addFace(this);
    // Drawn by the canvas, the face has no picture of its own.
    setHasContent(this, !m_canvas);
    Q_EMIT canvasChanged();
}

void TileFace::repaint() {
    if (m_canvas)
        m_canvas->faceChanged();
    else
        update();
}

void TileFace::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (m_canvas && (change == ItemVisibleHasChanged || change == ItemOpacityHasChanged)) m_canvas->faceChanged();
}

void TileFace::setColor(const QColor& color) {
    if (!change(m_color, color)) return;
    repaint();
    Q_EMIT colorChanged();
}

void TileFace::setRadius(qreal radius) {
    if (!change(m_radius, radius)) return;
    repaint();
    Q_EMIT radiusChanged();
}

void TileFace::setStripeColor(const QColor& color) {
    if (!change(m_stripeColor, color)) return;
    repaint();
    Q_EMIT stripeColorChanged();
}

void TileFace::setTextColor(const QColor& color) {
    if (!change(m_textColor, color)) return;
    repaint();
    Q_EMIT textColorChanged();
}

void TileFace::setHorizontalAlignment(int alignment) {
    if (!change(m_alignment, alignment)) return;
    repaint();
    Q_EMIT horizontalAlignmentChanged();
}

// The properties a tile sets while it is made are laid out once, when it is complete.
void TileFace::componentComplete() {
    QQuickPaintedItem::componentComplete();
    relayout();
}

void TileFace::setText(const QString& text) {
    if (!change(m_text, text)) return;
    relayout();
    Q_EMIT textChanged();
}

void TileFace::setFont(const QFont& font) {
    if (!change(m_font, font)) return;
    relayout();
    Q_EMIT fontChanged();
}

void TileFace::setMaximumLineCount(int count) {
    if (!change(m_maximumLineCount, std::max(0, count))) return;
    relayout();
    Q_EMIT layoutChanged();
}

void TileFace::setWrap(bool wrap) {
    if (!change(m_wrap, wrap)) return;
    relayout();
    Q_EMIT layoutChanged();
}

QStringList TileFace::lines() const {
    QStringList out;
    for (const Line& line : m_lines) out << line.text;
    return out;
}

void TileFace::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) relayout();
    // A canvas draws the face where it now lies.
    if (m_canvas && newGeometry != oldGeometry) m_canvas->faceChanged();
}

// The lines of a wrapping text `width` wide (each paragraph of the text's own breaks on its own), the
// last allowed one holding the rest of the text with an ellipsis.
void TileFace::relayout() {
    if (!isComponentComplete()) return;
    const QFontMetricsF metrics(m_font);
    m_lineHeight = metrics.height();
    m_ascent = metrics.ascent();
    const qreal available = width() > 0 ? width() : 0;
    const bool limitWidth = m_wrap && available > 0;

    std::vector<Line> lines;
    bool truncated = false;
    qreal natural = 0;
    const QStringList paragraphs = m_text.isEmpty() ? QStringList() : m_text.split(u'\n');
    for (qsizetype p = 0; p < paragraphs.size() && !truncated; ++p) {
        const QString& paragraph = paragraphs[p];
        const qreal advance = metrics.horizontalAdvance(paragraph);
        natural = std::max(natural, advance);
        // A paragraph that fits is one line as it is, without breaking it (a list shows texts that
        // fit, and lays out a row's anew whenever the row is reused).
        const bool lastAllowed = m_maximumLineCount > 0 && int(lines.size()) + 1 == m_maximumLineCount;
        if (!paragraph.isEmpty() && (available <= 0 || advance <= available) && !(lastAllowed && p + 1 < paragraphs.size())) {
            QString shown = paragraph;
            while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
            lines.push_back({shown, shown.size() == paragraph.size() ? advance : metrics.horizontalAdvance(shown)});
            continue;
        }
        QTextLayout layout(paragraph, m_font);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(limitWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(limitWidth ? available : 1e6);
            const bool last = m_maximumLineCount > 0 && int(lines.size()) + 1 == m_maximumLineCount;
            const bool moreAfter = line.textStart() + line.textLength() < paragraph.size() || p + 1 < paragraphs.size();
            if (last && moreAfter) {
                // The rest of the text on the last line, cut with an ellipsis.
                QString rest = paragraph.mid(line.textStart());
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q) rest += u' ' + paragraphs[q];
                const qreal room = available > 0 ? available : metrics.horizontalAdvance(rest);
                QString elided = metrics.elidedText(rest, Qt::ElideRight, room);
                // Lines of the text's own breaks joined up can fit: the cut still shows.
                if (elided == rest) elided = rest + QChar(0x2026);
                lines.push_back({elided, metrics.horizontalAdvance(elided)});
                truncated = true;
                break;
            }
            QString shown = paragraph.mid(line.textStart(), line.textLength());
            while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
            // A word longer than the width without wrapping is cut as well.
            if (available > 0 && line.naturalTextWidth() > available + 0.5) {
                shown = metrics.elidedText(shown, Qt::ElideRight, available);
                truncated = true;
            }
            lines.push_back({shown, metrics.horizontalAdvance(shown)});
        }
        layout.endLayout();
        if (paragraph.isEmpty() && lines.empty()) lines.push_back({QString(), 0});
    }
    const bool changed = m_truncated != truncated || m_lines.size() != lines.size()
                         || !std::equal(lines.begin(), lines.end(), m_lines.begin(), m_lines.end(),
                                        [](const Line& a, const Line& b) { return a.text == b.text; });
    for (Line& line : lines)
        if (!line.text.isEmpty()) line.ink = metrics.boundingRect(line.text);
    m_lines = std::move(lines);
    m_truncated = truncated;
    setImplicitWidth(std::ceil(natural));
    setImplicitHeight(std::ceil(m_lineHeight * qreal(m_lines.size())));
    repaint();
    if (changed) Q_EMIT laidOut();
}

void TileFace::paint(QPainter* painter) {
    if (!m_canvas) paintFace(painter);
}

void TileFace::paintFace(QPainter* painter) const {
    const bool fill = m_color.isValid() && m_color.alpha() > 0;
    const bool stripes = m_stripeColor.isValid() && m_stripeColor.alpha() > 0;
    if ((fill || stripes) && width() > 0 && height() > 0) {
        // As a rounded Rectangle: the radius at most half the shorter side.
        const qreal r = std::min({m_radius, width() / 2, height() / 2});
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, width(), height()), r, r);
        if (fill) painter->fillPath(box, m_color);
        if (stripes) {
            painter->save();
            painter->setClipPath(box);
            painter->setPen(QPen(m_stripeColor, 1.5));
            for (qreal x = -height(); x < width(); x += 8) painter->drawLine(QPointF(x, height()), QPointF(x + height(), 0));
            painter->restore();
        }
    }
    paintText(painter);
    paintBadge(painter, m_left, false);
    paintBadge(painter, m_right, true);
}

// A badge's text in white, centred in its pill.
void TileFace::paintBadge(QPainter* painter, const Badge& badge, bool right) const {
    if (badge.text.isEmpty()) return;
    constexpr qreal height = 18;
    constexpr qreal border = 2;
    const QFontMetricsF metrics(badge.font);
    const QRectF ink = metrics.tightBoundingRect(badge.text);
    const qreal width = std::max(height, std::ceil(metrics.horizontalAdvance(badge.text)) + 8);
    const QRectF pill(right ? this->width() - width : 0, 0, width, height);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_badgeBorder);
    painter->drawRoundedRect(pill, height / 2, height / 2);
    painter->setBrush(badge.color);
    const QRectF inner = pill.adjusted(border, border, -border, -border);
    painter->drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter->setFont(badge.font);
    painter->setPen(Qt::white);
    const QPointF centre = pill.center();
    painter->drawText(QPointF(centre.x() - metrics.horizontalAdvance(badge.text) / 2,
                              std::round(centre.y() - ink.center().y())), badge.text);
}

void TileFace::paintText(QPainter* painter) const {
    if (m_lines.empty() || !m_textColor.isValid() || m_textColor.alpha() == 0) return;
    painter->setFont(m_font);
    painter->setPen(m_textColor);
    // Centred as a block within the item's height (a taller block is cut at both edges), each line
    // placed across its width by the alignment.
    const qreal block = m_lineHeight * qreal(m_lines.size());
    qreal y = (height() - block) / 2;
    for (const Line& line : m_lines) {
        const qreal x = (m_alignment & Qt::AlignLeft) ? 0 : (m_alignment & Qt::AlignRight) ? width() - line.width : (width() - line.width) / 2;
        painter->drawText(QPointF(std::round(x), std::round(y + m_ascent)), line.text);
        y += m_lineHeight;
    }
}

QRectF TileFace::inkRect() const {
    QRectF ink;
    const bool fill = m_color.isValid() && m_color.alpha() > 0;
    const bool stripes = m_stripeColor.isValid() && m_stripeColor.alpha() > 0;
    if ((fill || stripes) && width() > 0 && height() > 0) ink = QRectF(0, 0, width(), height());
    // As paintText places the lines; the strike-out runs along the advance.
    if (!m_lines.empty() && m_textColor.isValid() && m_textColor.alpha() > 0) {
        qreal y = (height() - m_lineHeight * qreal(m_lines.size())) / 2;
        for (const Line& line : m_lines) {
            const qreal x = (m_alignment & Qt::AlignLeft) ? 0 : (m_alignment & Qt::AlignRight) ? width() - line.width : (width() - line.width) / 2;
            const QPointF origin(std::round(x), std::round(y + m_ascent));
            if (!line.text.isEmpty()) {
                ink |= line.ink.translated(origin);
                ink |= QRectF(origin.x(), origin.y() - m_ascent, line.width, m_lineHeight);
            }
            y += m_lineHeight;
        }
    }
    // The pills, and their texts in case one is wider.
    for (const Badge* badge : {&m_left, &m_right}) {
        if (badge->text.isEmpty()) continue;
        const QFontMetricsF metrics(badge->font);
        const qreal advance = metrics.horizontalAdvance(badge->text);
        const qreal w = std::max(qreal(18), std::ceil(advance) + 8);
        const QRectF pill(badge == &m_right ? width() - w : 0, 0, w, 18);
        ink |= pill;
        const QPointF centre = pill.center();
        const QRectF tight = metrics.tightBoundingRect(badge->text);
        ink |= metrics.boundingRect(badge->text).translated(centre.x() - advance / 2, std::round(centre.y() - tight.center().y()));
    }
    return ink;
}

namespace {

// The canvas's picture under the software renderer: blitted rectangle by rectangle straight into the
// window, so that the transparent rest of it costs nothing per frame.
class SoftwareCanvasNode : public QSGRenderNode {
public:
    explicit SoftwareCanvasNode(QQuickWindow* window) : m_window(window) {}

    void setPicture(QImage picture, std::vector<QRect> areas, QSizeF size) {
        m_picture = std::move(picture);
        m_areas = std::move(areas);
        m_size = size;
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override {
        if (m_areas.empty()) return;
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter) return;
        // The clip region is in the window's pixels.
        painter->resetTransform();
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty()) painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal dpr = m_picture.devicePixelRatio();
        for (const QRect& area : m_areas)
            painter->drawImage(QRectF(area.x() / dpr, area.y() / dpr, area.width() / dpr, area.height() / dpr), m_picture, QRectF(area));
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), m_size); }

private:
    QQuickWindow* m_window;
    QImage m_picture;
    std::vector<QRect> m_areas;
    QSizeF m_size;
};

// Two areas closer than this (in pixels of extra area blitted) are blitted as one: each blit has a cost
// of its own.
constexpr int kMergeSlack = 1024;

}  // namespace

TileCanvas::TileCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, false);
}

void TileCanvas::addFace(TileFace* face) {
    m_faces.push_back(face);
    faceChanged();
    Q_EMIT facesChanged();
}

void TileCanvas::removeFace(TileFace* face) {
    const auto it = std::find(m_faces.begin(), m_faces.end(), face);
    if (it == m_faces.end()) return;
    m_faces.erase(it);
    faceChanged();
    Q_EMIT facesChanged();
}

// Placed and drawn once before the next frame, however many faces changed.
void TileCanvas::faceChanged() { polish(); }

void TileCanvas::updatePolish() {
    QRectF area;
    if (QQuickItem* within = parentItem()) {
        for (const TileFace* face : m_faces)
            if (drawn(face)) area |= face->mapRectToItem(within, QRectF(0, 0, face->width(), face->height()));
    }
    const QRectF placed = area.isEmpty() ? QRectF() : QRectF(area.toAlignedRect());
    setPosition(placed.topLeft());
    setSize(placed.size());
    setHasContent(this, !placed.isEmpty());
}

std::vector<QRect> TileCanvas::inkedAreas(qreal dpr, QSize size) const {
    const QRect picture(QPoint(0, 0), size);
    std::vector<QRect> areas;
    for (const TileFace* face : m_faces) {
        if (!drawn(face)) continue;
        const QRectF ink = face->inkRect();
        if (ink.isEmpty()) continue;
        const QRectF mapped = face->mapRectToItem(this, ink);
        // Antialiased edges and glyphs reach a pixel or two past their outlines.
        const QRect area = QRectF(mapped.x() * dpr, mapped.y() * dpr, mapped.width() * dpr, mapped.height() * dpr)
                               .toAlignedRect().adjusted(-2, -2, 2, 2) & picture;
        if (!area.isEmpty()) areas.push_back(area);
    }
    // Overlapping areas become one (a pixel is blitted once), and so do areas that cost little more as
    // one than apart.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                const QRect both = areas[i] | areas[j];
                const qint64 extra = qint64(both.width()) * both.height() - qint64(areas[i].width()) * areas[i].height()
                                     - qint64(areas[j].width()) * areas[j].height();
                if (!areas[i].intersects(areas[j]) && extra > kMergeSlack) continue;
                areas[i] = both;
                areas.erase(areas.begin() + std::ptrdiff_t(j));
                merged = true;
                break;
            }
        }
    }
    return areas;
}

QSGNode* TileCanvas::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
    QQuickWindow* w = window();
    if (!w || w->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QQuickPaintedItem::updatePaintNode(old, data);
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto* node = dynamic_cast<SoftwareCanvasNode*>(old);
    if (!node) {
        delete old;
        node = new SoftwareCanvasNode(w);
    }
    // Drawn as the painted item draws its picture: at the window's pixel density, smoothly.
    const qreal dpr = w->effectiveDevicePixelRatio();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.scale(pixels.width() / width(), pixels.height() / height());
        paint(&p);
    }
    picture.setDevicePixelRatio(dpr);
    std::vector<QRect> areas = inkedAreas(dpr, pixels);
    node->setPicture(std::move(picture), std::move(areas), size());
    return node;
}

// In the order the faces came, as the tiles stack.
void TileCanvas::paint(QPainter* painter) {
    for (TileFace* face : m_faces) {
        if (!drawn(face)) continue;
        qreal opacity = 1;
        for (const QQuickItem* item = face; item && item != parentItem(); item = item->parentItem()) opacity *= item->opacity();
        if (opacity <= 0) continue;
        painter->save();
        painter->translate(face->mapToItem(this, QPointF(0, 0)));
        painter->setOpacity(opacity);
        face->paintFace(painter);
        painter->restore();
    }
}

}  // namespace halvex
