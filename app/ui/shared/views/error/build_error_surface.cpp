/*
 * Lays out, paints and hit-tests the error surface with nothing but text layouts and painter
 * calls. The constructor fills the three layouts; contentHeightFor breaks them into lines for a
 * width and caches that width; paint places them and records the button rectangle. Mouse and touch
 * releases are tested against that recorded rectangle, so a button exists only once it has been
 * painted.
 */
#include "ui/shared/views/error/build_error_surface.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace halvex {

namespace {

// One handler for the whole process, shared by all surfaces and built on first use, so it can be
// set before any surface exists.
std::function<void()>& reloadHandler() {
    static std::function<void()> h;
    return h;
}

void prepare(QTextLayout& layout, const QString& text, int pixelSize, bool centred) {
    QFont font;
    font.setPixelSize(pixelSize);
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    layout.setTextOption(option);
}

}  // namespace

BuildErrorSurface::BuildErrorSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Text and font must be set before the first contentHeightFor, which lays out again only when
    // the width changes and would not notice a later change of text.
    prepare(m_title, kTitle, 16, true);
    prepare(m_detail, kDetail, 13, true);
    // Left-aligned, because paint centres the label itself from its natural width.
    prepare(m_label, kButton, 14, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setImplicitWidth(kUnboundedWidth);
    // The 48 are 24 above and 24 below the content, the same least gap that paint keeps at the
    // top.
    setImplicitHeight(contentHeightFor(contentWidthFor(kUnboundedWidth)) + 48);
    connect(this, &QQuickItem::widthChanged, this, [this] {
        setImplicitHeight(contentHeightFor(contentWidthFor(width())) + 48);
        update();
    });
    // Height only moves the content up or down; the line breaks depend on the width alone.
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void BuildErrorSurface::setReloadHandler(std::function<void()> handler) { reloadHandler() = std::move(handler); }

// With exact, each line takes 1.3 times the pixel size whatever the font's own metrics, with the
// text centred in that pitch: 16 pixels give 20.8 per line. Otherwise the lines follow the font's
// natural height.
void BuildErrorSurface::layoutText(QTextLayout& layout, qreal width, bool exact) {
    const qreal lineHeight = layout.font().pixelSize() * (exact ? 1.3 : 1.0);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (exact) {
            line.setLeadingIncluded(false);
            line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        } else {
            line.setPosition(QPointF(0, y));
        }
        y += exact ? lineHeight : line.height();
    }
    layout.endLayout();
}

qreal BuildErrorSurface::textHeight(QTextLayout& layout) const {
    const int n = layout.lineCount();
    if (n == 0) return 0;
    const bool scaled = &layout != &m_label;
    if (scaled) return n * layout.font().pixelSize() * 1.3;
    return layout.boundingRect().height();
}

qreal BuildErrorSurface::contentHeightFor(qreal contentWidth) {
    // The cached width starts at -1, which contentWidthFor never returns, so the first call does
    // lay out.
    if (contentWidth != m_laidOutWidth) {
        layoutText(m_title, contentWidth, true);
        layoutText(m_detail, contentWidth, true);
        // The label stays on one line where it fits and never wider than the content.
        layoutText(m_label, contentWidth, false);
        m_laidOutWidth = contentWidth;
    }
    // The 56 hold the icon and the gap below it, the 44 are the button. With one line each of
    // title and detail: 20.8 + 56 + 8 + 16.9 + 16 + 44 = 161.7.
    m_contentHeight = textHeight(m_title) + 56 + 8 + textHeight(m_detail) + 16 + 44;
    return m_contentHeight;
}

QSizeF BuildErrorSurface::measure(qreal maxWidth, qreal maxHeight) {
    const qreal w = maxWidth < 0 || std::isinf(maxWidth) ? kUnboundedWidth : maxWidth;
    const qreal content = contentHeightFor(contentWidthFor(w));
    const qreal h = maxHeight < 0 || std::isinf(maxHeight) ? content + 48 : maxHeight;
    return {w, h};
}

void BuildErrorSurface::paint(QPainter* p) {
    const qreal W = width();
    const qreal H = height();
    p->fillRect(QRectF(0, 0, W, H), QColor(0xFF13322D));
    const qreal C = contentWidthFor(W);
    if (C <= 0) {
        // At a width of 48 or less no content fits; the empty rectangle makes release ignore every
        // position.
        m_button = QRectF();
        return;
    }
    // Also restores the line breaks for this width, since measure may have laid the texts out for
    // another one.
    const qreal contentHeight = contentHeightFor(C);
    const qreal x0 = (W - C) / 2;
    m_contentLeft = x0;
    // Centred where there is room, else 24 from the top, running past the bottom. A height of 800
    // with 161.7 of content gives 319.15.
    m_topGap = std::max(24.0, (H - contentHeight) / 2);
    const qreal y0 = m_topGap;
    p->setRenderHint(QPainter::Antialiasing);

    // The icon: an exclamation mark in a ring.
    const QPointF centre(x0 + C / 2, y0 + 20);
    const QColor dim(255, 255, 255, 179);
    QPen ring(dim, 3, Qt::SolidLine, Qt::RoundCap);
    p->setPen(ring);
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(centre, 18, 18);
    p->drawLine(QPointF(centre.x(), centre.y() - 9), QPointF(centre.x(), centre.y() + 2));
    p->setPen(Qt::NoPen);
    p->setBrush(dim);
    p->drawEllipse(QPointF(centre.x(), centre.y() + 9), 2, 2);

    const qreal titleTop = y0 + 56;
    p->setPen(Qt::white);
    m_title.draw(p, QPointF(x0, titleTop));
    const qreal detailTop = titleTop + textHeight(m_title) + 8;
    p->setPen(dim);
    m_detail.draw(p, QPointF(x0, detailTop));

    const qreal labelWidth = m_label.lineCount() > 0 ? m_label.lineAt(0).naturalTextWidth() : 0;
    // Leaves 18 on each side of the label but never exceeds the content: a label of 150 gives a
    // button of 186.
    const qreal B = std::min(labelWidth + 36, C);
    const qreal top = detailTop + textHeight(m_detail) + 16;
    m_button = QRectF(x0 + (C - B) / 2, top, B, 44);
    p->setPen(QPen(QColor(0x61FFFFFF), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(m_button.adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    p->setPen(Qt::white);
    const qreal labelHeight = textHeight(m_label);
    m_label.draw(p, QPointF(m_button.left() + (B - labelWidth) / 2, top + (44 - labelHeight) / 2));
}

// The press has to be accepted, or Qt would not deliver the matching release to this item.
void BuildErrorSurface::mousePressEvent(QMouseEvent* event) { event->accept(); }

void BuildErrorSurface::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    release(event->position());
}

void BuildErrorSurface::touchEvent(QTouchEvent* event) {
    event->accept();
    for (const auto& point : event->points())
        if (point.state() == QEventPoint::Released) release(point.position());
}

void BuildErrorSurface::release(const QPointF& position) {
    if (m_button.isEmpty() || !m_button.contains(position)) return;
    // The signal goes out before the handler, which may rebuild the view tree; no member is used
    // after it.
    Q_EMIT reloadRequested();
    if (reloadHandler()) reloadHandler()();
}

}  // namespace halvex
