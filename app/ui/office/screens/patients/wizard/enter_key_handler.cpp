/*
 * Filters the key events of the whole application and offers Enter to a script callback before the
 * focused item sees it. The filter is registered on the application object for the handler's
 * lifetime. A key press passes the cheap checks first, then the focus checks, and only then
 * reaches the callback, whose answer decides whether the event stops here.
 */
#include "ui/office/screens/patients/wizard/enter_key_handler.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QWindow>

namespace halvex {

EnterKeyHandler::EnterKeyHandler(QObject* parent) : QObject(parent) {
    if (qApp) qApp->installEventFilter(this);
}

EnterKeyHandler::~EnterKeyHandler() {
    if (qApp) qApp->removeEventFilter(this);
}

void EnterKeyHandler::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void EnterKeyHandler::setHandler(const QJSValue& handler) {
    m_handler = handler;
    Q_EMIT handlerChanged();
}

bool EnterKeyHandler::isTypingInTextField() {
    QObject* focus = QGuiApplication::focusObject();
    for (QObject* o = focus; o; o = o->parent()) {
        auto* item = qobject_cast<QQuickItem*>(o);
        if (!item) continue;
        // The focus may lie on an inner item of a field, so the visual parents are searched too. A
        // read-only field does not count as typing.
        for (QQuickItem* i = item; i; i = i->parentItem())
            if ((i->inherits("QQuickTextInput") || i->inherits("QQuickTextEdit")) && !i->property("readOnly").toBool())
                return true;
        return false;
    }
    return false;
}

bool EnterKeyHandler::focusTakesEnter() {
    // Without a focused item the cast yields null and Enter stays with the handler; an item opts
    // out through its takesEnterKey property.
    auto* item = qobject_cast<QQuickItem*>(QGuiApplication::focusObject());
    return item && item->property("takesEnterKey").toBool();
}

bool EnterKeyHandler::eventFilter(QObject* watched, QEvent* event) {
    // Each key reaches the window first and its items after; only the window's delivery counts.
    if (event->type() != QEvent::KeyPress || !m_enabled || !qobject_cast<QWindow*>(watched)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (isTypingInTextField() || focusTakesEnter() || !m_handler.isCallable()) return false;
    // True stops the event here; false lets it travel on to the window and its focused item.
    return m_handler.call().toBool();
}

}  // namespace halvex
