#pragma once

#include "data/entities/db/complaint.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>

#include <optional>

namespace halvex {

// Points for QML: {x, y} maps, null for a break; and back (anything else reads as a break).
QVariantList bodyPointsToVariant(const BodyPoints& points);
BodyPoints bodyPointsFromVariant(const QVariantList& list);

// The body figure ("assets/images/body.png", white on transparent) multiplied with the colour and
// scaled to the size in device pixels; cached per colour and size.
QImage tintedBodyFigure(const QColor& color, QSize size);

// Paints the strokes: every pair of neighbouring points without a break between them is one straight
// segment of its own, in the colour at opacity 0.1 with round caps (overlaps and joints come out darker).
void paintBodyStrokes(QPainter& painter, const BodyPoints& pixelPoints, const QColor& color, qreal strokeWidth);

// Keeps what the renderer has drawn beneath it so far (by the software renderer, the one of the
// offscreen platform and of the screenshots): the pixels that a clearing body drawing above lets show
// through. Other renderers keep nothing.
class BodyBackdrop : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit BodyBackdrop(QQuickItem* parent = nullptr);
    // The captured device pixels under the item and the device rectangle they came from.
    const QImage& captured() const { return m_captured; }
    QRect capturedRect() const { return m_capturedRect; }
    void capture(const QImage& device, const QTransform& toDevice);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    QImage m_captured;
    QRect m_capturedRect;
};

// The body figure (front and back) with the strokes of complaints drawn on it. The box is
// height × 800 / 1100 wide; the points are fractions of it. Editable, it reports each pointer position
// as a relative point and a break (null) when a stroke ends or a new one begins; it never changes its
// points itself. With clearStrokes the strokes erase the surface: with a reveal colour the figure in
// that colour (the one drawn beneath) is drawn in their place, else what the backdrop kept beneath
// shows through them. The reveal does not depend on the renderer keeping what lies beneath.
class BodyWidget : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable NOTIFY editableChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY appearanceChanged)
    Q_PROPERTY(bool clearStrokes READ clearStrokes WRITE setClearStrokes NOTIFY appearanceChanged)
    Q_PROPERTY(QColor figureColor READ figureColor WRITE setFigureColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor revealColor READ revealColor WRITE setRevealColor NOTIFY appearanceChanged)
    Q_PROPERTY(BodyBackdrop* backdrop READ backdrop WRITE setBackdrop NOTIFY appearanceChanged)
    Q_PROPERTY(bool penCursorReady READ penCursorReady NOTIFY penCursorReadyChanged)
    Q_PROPERTY(int segmentCount READ segmentCount NOTIFY pointsChanged)

public:
    explicit BodyWidget(QQuickItem* parent = nullptr);

    QVariantList points() const { return bodyPointsToVariant(m_points); }
    void setPoints(const QVariantList& points);
    const BodyPoints& bodyPoints() const { return m_points; }
    bool editable() const { return m_editable; }
    void setEditable(bool editable);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal w);
    bool clearStrokes() const { return m_clear; }
    void setClearStrokes(bool clear);
    QColor figureColor() const { return m_figureColor; }
    void setFigureColor(const QColor& c);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& c);
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& c);
    QColor revealColor() const { return m_revealColor; }
    void setRevealColor(const QColor& c);
    BodyBackdrop* backdrop() const { return m_backdrop; }
    void setBackdrop(BodyBackdrop* b);
    bool penCursorReady() const { return m_penCursor.has_value(); }
    // The segments that are drawn (pairs of neighbouring points without a break).
    int segmentCount() const;

    // Draws figure and strokes in item coordinates; `device` is the image drawn so far (software
    // renderer) and `toDevice` maps item to device coordinates.
    void paintBody(QPainter& painter, const QTransform& toDevice) const;

    // The pen of the icon font as a pointer: 32 logical pixels, hot spot (2, 29); none when the glyph
    // cannot be drawn.
    static std::optional<QCursor> makePenCursor(const QColor& color);

Q_SIGNALS:
    void pointsChanged();
    void editableChanged();
    void appearanceChanged();
    void penCursorReadyChanged();
    // A relative point {x, y} while drawing, null when a stroke ends or a new one begins.
    void pointReported(const QVariant& point);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;

private:
    void pointerDown(QPointF position);
    void handlePoint(QPointF position);
    void pointerUp();
    void updateInput();
    void requestPenCursor();

    BodyPoints m_points;
    bool m_editable = false;
    qreal m_strokeWidth = 10;
    bool m_clear = false;
    QColor m_figureColor = Qt::white;
    QColor m_strokeColor = QColor(0xC3, 0x4A, 0x36);
    QColor m_penColor = QColor(0xC3, 0x4A, 0x36);
    QColor m_revealColor;
    QPointer<BodyBackdrop> m_backdrop;
    std::optional<QCursor> m_penCursor;
    bool m_penCursorRequested = false;
    bool m_drawing = false;
};

}  // namespace halvex
