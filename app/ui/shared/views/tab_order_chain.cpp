#include "ui/shared/views/tab_order_chain.h"

#include "ui/shared/views/dialog_host.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace halvex {

namespace {

double orderOf(const QQuickItem* item) {
    bool ok = false;
    const double order = item->property("tabOrder").toDouble(&ok);
    return ok ? order : 0;
}

void collect(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item->isVisible() || !item->isEnabled()) return;
    if (orderOf(item) > 0) out.push_back(item);
    for (QQuickItem* child : item->childItems()) collect(child, out);
}

bool holds(const QQuickItem* outer, const QQuickItem* inner) {
    for (const QQuickItem* p = inner; p; p = p->parentItem())
        if (p == outer) return true;
    return false;
}

}  // namespace

TabOrderChain::TabOrderChain(QObject* parent) : QObject(parent) {}

TabOrderChain::~TabOrderChain() {
    if (m_window) m_window->removeEventFilter(this);
}

void TabOrderChain::setScope(QQuickItem* scope) {
    if (m_scope == scope) return;
    if (m_scope) disconnect(m_windowChange);
    m_scope = scope;
    if (m_scope) m_windowChange = connect(m_scope, &QQuickItem::windowChanged, this, &TabOrderChain::watchWindow);
    watchWindow(m_scope ? m_scope->window() : nullptr);
    Q_EMIT scopeChanged();
}

void TabOrderChain::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void TabOrderChain::watchWindow(QQuickWindow* window) {
    if (m_window == window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) m_window->installEventFilter(this);
}

QList<QQuickItem*> TabOrderChain::orderedFields() const {
    QList<QQuickItem*> out;
    if (m_scope) collect(m_scope, out);
    std::stable_sort(out.begin(), out.end(), [](const QQuickItem* a, const QQuickItem* b) { return orderOf(a) < orderOf(b); });
    return out;
}

bool TabOrderChain::moveFocus(bool forward) {
    if (!m_scope || !m_scope->window()) return false;
    const QQuickItem* current = m_scope->window()->activeFocusItem();
    const QList<QQuickItem*> fields = orderedFields();
    qsizetype at = -1;
    // The innermost field holding the focus (a field may sit inside another's area).
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (holds(fields[i], current) && (at < 0 || holds(fields[at], fields[i]))) at = i;
    // No field holds it, but the focus fell back to the scope or above (the field let it go).
    if (at < 0 && m_last && (!current || holds(current, m_scope) || holds(m_scope, current))) at = fields.indexOf(m_last);
    if (at < 0) return false;
    const qsizetype n = fields.size();
    QQuickItem* next = fields[forward ? (at + 1) % n : (at - 1 + n) % n];
    m_last = next;
    if (next->metaObject()->indexOfMethod("focusInput()") >= 0)
        QMetaObject::invokeMethod(next, "focusInput");
    else
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TabOrderChain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_enabled || !m_scope || watched != m_window) return false;
    // A dialog over the fields keeps the keys.
    if (DialogHost::shared().covers(m_scope)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const bool backwards = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    return moveFocus(!backwards);
}

}  // namespace halvex
