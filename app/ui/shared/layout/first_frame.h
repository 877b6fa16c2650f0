#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>
#include <QTimer>

namespace halvex {

// Turns `drawn` true once the scene graph has taken in a frame that shows this item (its window's
// first frame with the item's page at an opacity above 0), so a page can draw its frame first and build the heavy parts
// after it. Should no frame come (a window that never renders), it turns true after kMaxWaitMs.
// Frames count only while `armed` (a page made ahead arms it once it is shown).
class FirstFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool drawn READ drawn NOTIFY drawnChanged)
    Q_PROPERTY(bool armed READ armed WRITE setArmed NOTIFY armedChanged)
public:
    static constexpr int kMaxWaitMs = 100;

    explicit FirstFrame(QQuickItem* parent = nullptr);
    bool drawn() const { return m_drawn; }
    bool armed() const { return m_armed; }
    void setArmed(bool armed);

Q_SIGNALS:
    void drawnChanged();
    void armedChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    // Runs while the frame is synchronised (on the render thread with the threaded render loop).
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void markDrawn();
    void waitForFrame();

    QTimer m_fallback;
    bool m_drawn = false;
    bool m_armed = true;
};

}  // namespace halvex
