#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

namespace halvex {

// The caption row of the frameless window, over the whole width of the window's top: where a press
// lands on no control of the views there (a button, a field, a list, anything with a pointer handler),
// dragging moves the window through the window manager and a double click maximises or restores it.
// The presses and clicks on controls stay theirs; it draws nothing and takes no event for itself.
class CaptionRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit CaptionRow(QQuickItem* parent = nullptr);
    ~CaptionRow() override;

    // Whether a control of the views lies under the point (scene coordinates).
    bool controlAt(const QPointF& scenePoint) const;

Q_SIGNALS:
    // The window manager was asked to move the window.
    void moveStarted();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool freeAt(const QPointF& scenePoint) const;

    QPointer<QQuickWindow> m_window;
    bool m_pressed = false;
    QPointF m_pressAt;
};

}  // namespace halvex
