#pragma once

#include "data/services/signature/signature_verification_service.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace halvex {

// What the signature field shows below its drawing area.
enum class SignatureFieldStatus { idle, checking, accepted, rejected };
// `checking` while a check runs; otherwise by the verdict: none or `unknown` idle, `signature` accepted,
// `scribble` and `empty` rejected.
SignatureFieldStatus signatureFieldStatusFor(bool checking, std::optional<SignatureVerdict> verdict);
// The status as the field's QML reads it: "idle", "checking", "accepted", "rejected".
QString signatureFieldStatusKey(SignatureFieldStatus status);

// The painted layer of the signature field: a guide line, the hint "Hier unterschreiben" while the field
// is empty, and the strokes in local logical coordinates (black at 87 %, width 4.5, round caps and joins;
// a one-point stroke is a dot). The background stays transparent.
class SignaturePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor inkColor READ inkColor WRITE setInkColor NOTIFY inkColorChanged)
    Q_PROPERTY(bool hintEnabled READ hintEnabled WRITE setHintEnabled NOTIFY hintEnabledChanged)
    Q_PROPERTY(int strokeCount READ strokeCount NOTIFY strokesChanged)
    Q_PROPERTY(bool drawing READ drawing NOTIFY strokesChanged)
public:
    explicit SignaturePainter(QQuickItem* parent = nullptr);

    QColor inkColor() const { return m_ink; }
    void setInkColor(const QColor& color);
    bool hintEnabled() const { return m_hintEnabled; }
    void setHintEnabled(bool enabled);
    int strokeCount() const { return int(m_strokes.size()); }
    bool drawing() const { return !m_current.isEmpty(); }

    Q_INVOKABLE void beginStroke(qreal x, qreal y);
    Q_INVOKABLE void extendStroke(qreal x, qreal y);
    // Moves a stroke with points into the finished ones; true when it did.
    Q_INVOKABLE bool endStroke();
    Q_INVOKABLE void clear();
    // The layer (guide line and strokes, no hint, transparent) at pixel ratio 2 as PNG; empty when it
    // cannot be drawn.
    Q_INVOKABLE QByteArray capture() const;

    QList<QList<QPointF>> strokes() const { return m_strokes; }
    // The painting of a layer of the given logical size.
    static void paintLayer(QPainter& painter, QSizeF size, const QColor& ink, bool hint,
                           const QList<QList<QPointF>>& strokes, const QList<QPointF>& current);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void inkColorChanged();
    void hintEnabledChanged();
    void strokesChanged();

private:
    QColor m_ink = Qt::black;
    bool m_hintEnabled = true;
    QList<QList<QPointF>> m_strokes;
    QList<QPointF> m_current;
};

}  // namespace halvex
