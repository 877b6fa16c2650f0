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
    if (change != ItemSceneChange || !value.window || m_drawn) return;
    update();
    m_fallback.start();
}

QSGNode* FirstFrame::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QMetaObject::invokeMethod(this, &FirstFrame::markDrawn, Qt::QueuedConnection);
    return old;
}

void FirstFrame::markDrawn() {
    if (m_drawn) return;
    m_drawn = true;
    m_fallback.stop();
    Q_EMIT drawnChanged();
}

}  // namespace halvex
