#pragma once

#include <QQuickItem>

class QPainter;

namespace halvex {

// An item drawn with QPainter into a picture of its own, shown as a texture. Each repaint paints a new
// transparent picture that the texture then shares: QQuickPaintedItem under the software renderer
// copies its whole previous picture before every repaint. update() and a change of size repaint; the
// item's antialiasing turns on antialiased painting.
class RasterPaintedItem : public QQuickItem {
    Q_OBJECT
public:
    explicit RasterPaintedItem(QQuickItem* parent = nullptr);

    // Paints the picture, in item coordinates, onto a transparent picture of the item's size.
    virtual void paint(QPainter* painter) = 0;
    // The part of the item that paint() draws into, in item coordinates; the picture covers only that part
    // (to whole pixels), and an item with nothing to paint has no picture. The whole item by default.
    virtual QRectF paintedArea() const { return QRectF(0, 0, width(), height()); }

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
};

}  // namespace halvex
