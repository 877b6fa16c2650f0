#include "ui/shared/views/window/caption_row.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

#include <algorithm>

namespace halvex {

namespace {

// Items that take a press for themselves; containers that merely swallow presses (pages, stacks, panes)
// are not among them.
bool isControl(const QQuickItem* item) {
    if (!item->isEnabled()) return false;
    if (item->inherits("QQuickMouseArea") || item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput") ||
        item->inherits("QQuickTextEdit") || item->inherits("QQuickFlickable") || item->activeFocusOnTab())
        return true;
    for (const QObject* child : item->children())
        if (child->inherits("QQuickPointerHandler") && child->property("enabled").toBool()) return true;
    return false;
}

// Depth first from the topmost child, as presses are delivered.
bool controlUnder(const QQuickItem* item, const QPointF& scenePoint) {
    if (!item->isVisible() || item->opacity() <= 0) return false;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (controlUnder(*it, scenePoint)) return true;
    return item->contains(item->mapFromScene(scenePoint)) && isControl(item);
}

}  // namespace

CaptionRow::CaptionRow(QQuickItem* parent) : QQuickItem(parent) {}

CaptionRow::~CaptionRow() {
    if (m_window) m_window->removeEventFilter(this);
}

void CaptionRow::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange) {
        if (m_window) m_window->removeEventFilter(this);
        m_window = data.window;
        if (m_window) m_window->installEventFilter(this);
    }
    QQuickItem::itemChange(change, data);
}

bool CaptionRow::controlAt(const QPointF& scenePoint) const {
    return m_window && controlUnder(m_window->contentItem(), scenePoint);
}

bool CaptionRow::freeAt(const QPointF& scenePoint) const {
    return isVisible() && contains(mapFromScene(scenePoint)) && !controlAt(scenePoint);
}

bool CaptionRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressed = mouse->button() == Qt::LeftButton && freeAt(mouse->scenePosition());
        m_pressAt = mouse->scenePosition();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton)) return false;
        if ((mouse->scenePosition() - m_pressAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return false;
        m_pressed = false;
        m_window->startSystemMove();
        Q_EMIT moveStarted();
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        return false;
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !freeAt(mouse->scenePosition())) return false;
        if (m_window->visibility() == QWindow::Maximized)
            m_window->showNormal();
        else
            m_window->showMaximized();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace halvex
