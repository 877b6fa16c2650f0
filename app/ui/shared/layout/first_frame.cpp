#include "ui/shared/layout/first_frame.h"

namespace halvex {

FirstFrame::FirstFrame(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(kMaxWaitMs);
    connect(&m_fallback, &QTimer::timeout, this, &FirstFrame::markDrawn);
}

void FirstFrame::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // Before its bindings are set (armed among them) the item does not wait yet.
    if (change == ItemSceneChange && value.window && isComponentComplete()) waitForFrame();
}

void FirstFrame::componentComplete() {
    QQuickItem::componentComplete();
    if (window()) waitForFrame();
}

void FirstFrame::setArmed(bool armed) {
    if (m_armed == armed) return;
    m_armed = armed;
    Q_EMIT armedChanged();
    if (!armed) m_fallback.stop();
    else if (window() && isComponentComplete()) waitForFrame();
}

void FirstFrame::waitForFrame() {
    if (m_drawn || !m_armed) return;
    update();
    m_fallback.start();
}

QSGNode* FirstFrame::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Read on the render thread while the GUI thread waits for the synchronisation.
    if (!m_armed) return old;
    // A frame that shows nothing of the page (a transition's first, at opacity 0) does not count.
    qreal opacity = 1;
    for (QQuickItem* p = this; p && opacity > 0; p = p->parentItem()) opacity *= p->opacity();
    if (opacity > 0) QMetaObject::invokeMethod(this, &FirstFrame::markDrawn, Qt::QueuedConnection);
    else QMetaObject::invokeMethod(this, qOverload<>(&QQuickItem::update), Qt::QueuedConnection);
    return old;
}

void FirstFrame::markDrawn() {
    if (m_drawn) return;
    m_drawn = true;
    m_fallback.stop();
    Q_EMIT drawnChanged();
}

}  // namespace halvex
