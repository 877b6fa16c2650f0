#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>
#include <QTimer>

namespace halvex {

// Turns `drawn` true once the scene graph has taken in a frame that holds this item (its window's
// first frame with the item's page), so a page can draw its frame first and build the heavy parts
// after it. Should no frame come (a window that never renders), it turns true after kMaxWaitMs.
class FirstFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool drawn READ drawn NOTIFY drawnChanged)
public:
    static constexpr int kMaxWaitMs = 100;

    explicit FirstFrame(QQuickItem* parent = nullptr);
    bool drawn() const { return m_drawn; }

Q_SIGNALS:
    void drawnChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    // Runs while the frame is synchronised (on the render thread with the threaded render loop).
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void markDrawn();

    QTimer m_fallback;
    bool m_drawn = false;
};

}  // namespace halvex
