#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

namespace halvex {

// Tab and Shift+Tab walk the visible fields under `scope` by their `tabOrder` property (a number above
// 0; fractions order fields placed between others), from the last back to the first. The keys are
// taken before the focused input sees them: inputs move focus by the item tree themselves, which
// leaves the order as soon as the fields stand in several columns. A field is focused through its
// `focusInput()` when it has one. A field that gives the focus up on its own (a date field after its
// picker closed) leaves the walk where it was: the next Tab goes on from it.
class TabOrderChain : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit TabOrderChain(QObject* parent = nullptr);
    ~TabOrderChain() override;

    QQuickItem* scope() const { return m_scope; }
    void setScope(QQuickItem* scope);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The fields by their order; the walk's stops.
    QList<QQuickItem*> orderedFields() const;
    // Moves the focus from the field that holds it; false when no field of the chain holds it.
    Q_INVOKABLE bool moveFocus(bool forward);

Q_SIGNALS:
    void scopeChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);

    QPointer<QQuickItem> m_scope;
    QPointer<QQuickItem> m_last;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChange;
    bool m_enabled = true;
};

}  // namespace halvex
