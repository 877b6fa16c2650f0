#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>

namespace halvex {

// An application-wide handler of the Enter keys (Return and the keypad's Enter) while it is enabled: a
// key-down reaching a window goes to `handler` first, unless the focus lies in an editable text field or
// on a button; the key is consumed when the handler answers true.
class EnterKeyHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QJSValue handler READ handler WRITE setHandler NOTIFY handlerChanged)
public:
    explicit EnterKeyHandler(QObject* parent = nullptr);
    ~EnterKeyHandler() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QJSValue handler() const { return m_handler; }
    void setHandler(const QJSValue& handler);

    // Whether the focus object is an editable text input or text edit, or lies inside one.
    static bool isTypingInTextField();
    // Whether the focus lies on a control that Enter taps (a button reached by Tab).
    static bool focusTakesEnter();

Q_SIGNALS:
    void enabledChanged();
    void handlerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_enabled = true;
    QJSValue m_handler;
};

}  // namespace halvex
