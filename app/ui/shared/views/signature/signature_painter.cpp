#include "ui/shared/views/signature/signature_painter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace halvex {

SignatureFieldStatus signatureFieldStatusFor(bool checking, std::optional<SignatureVerdict> verdict) {
    if (checking) return SignatureFieldStatus::checking;
    if (!verdict) return SignatureFieldStatus::idle;
    switch (*verdict) {
        case SignatureVerdict::signature: return SignatureFieldStatus::accepted;
        case SignatureVerdict::scribble:
        case SignatureVerdict::empty: return SignatureFieldStatus::rejected;
        case SignatureVerdict::unknown: break;
    }
    return SignatureFieldStatus::idle;
}

QString signatureFieldStatusKey(SignatureFieldStatus status) {
    switch (status) {
        case SignatureFieldStatus::idle: return u"idle"_qs;
        case SignatureFieldStatus::checking: return u"checking"_qs;
        case SignatureFieldStatus::accepted: return u"accepted"_qs;
        case SignatureFieldStatus::rejected: return u"rejected"_qs;
    }
    return u"idle"_qs;
}

SignaturePainter::SignaturePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFillColor(Qt::transparent);
}

void SignaturePainter::setInkColor(const QColor& color) {
    if (color == m_ink) return;
    m_ink = color;
    Q_EMIT inkColorChanged();
    update();
}

void SignaturePainter::setHintEnabled(bool enabled) {
    if (enabled == m_hintEnabled) return;
    m_hintEnabled = enabled;
    Q_EMIT hintEnabledChanged();
    update();
}

void SignaturePainter::beginStroke(qreal x, qreal y) {
    m_current = {QPointF(x, y)};
    Q_EMIT strokesChanged();
    update();
}

void SignaturePainter::extendStroke(qreal x, qreal y) {
    if (m_current.isEmpty()) return;
    m_current.append(QPointF(x, y));
    update();
}

bool SignaturePainter::endStroke() {
    if (m_current.isEmpty()) return false;
    m_strokes.append(m_current);
    m_current.clear();
    Q_EMIT strokesChanged();
    update();
    return true;
}

void SignaturePainter::clear() {
    m_strokes.clear();
    m_current.clear();
    Q_EMIT strokesChanged();
    update();
}

void SignaturePainter::paintLayer(QPainter& painter, QSizeF size, const QColor& ink, bool hint,
                                  const QList<QList<QPointF>>& strokes, const QList<QPointF>& current) {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal guideY = 0.62 * size.height();
    QColor guide = ink;
    guide.setAlpha(100);
    painter.setPen(QPen(guide, 1));
    painter.drawLine(QPointF(16, guideY), QPointF(size.width() - 16, guideY));

    if (hint && strokes.isEmpty() && current.isEmpty()) {
        QFont font = painter.font();
        font.setPointSizeF(13);
        painter.setFont(font);
        QColor hintColor = ink;
        hintColor.setAlpha(120);
        painter.setPen(hintColor);
        const QString text = u"Hier unterschreiben"_qs;
        const QFontMetricsF metrics(font);
        const qreal x = (size.width() - metrics.horizontalAdvance(text)) / 2;
        painter.drawText(QPointF(x, guideY - 6 - metrics.descent()), text);
    }

    const QColor stroke(0, 0, 0, qRound(0.87 * 255));
    painter.setPen(QPen(stroke, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    auto draw = [&](const QList<QPointF>& points) {
        if (points.isEmpty()) return;
        if (points.size() == 1) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(stroke);
            painter.drawEllipse(points.front(), 2.25, 2.25);
            painter.restore();
            return;
        }
        QPainterPath path(points.front());
        for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        painter.drawPath(path);
    };
    for (const auto& s : strokes) draw(s);
    draw(current);
}

void SignaturePainter::paint(QPainter* painter) {
    paintLayer(*painter, size(), m_ink, m_hintEnabled, m_strokes, m_current);
}

QByteArray SignaturePainter::capture() const {
    const QSizeF logical = size();
    if (logical.width() <= 0 || logical.height() <= 0) return {};
    QImage image((logical * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintLayer(painter, logical, m_ink, false, m_strokes, m_current);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return png;
}

}  // namespace halvex
