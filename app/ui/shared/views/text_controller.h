#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace halvex {

// The text of an input, owned by the screen or view model that shows the input; fields show it and
// write the user's edits back, and never delete it. QML type TextController.
class TextController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit TextController(QObject* parent = nullptr) : QObject(parent) {}
    explicit TextController(QString text, QObject* parent = nullptr) : QObject(parent), m_text(std::move(text)) {}

    QString text() const { return m_text; }
    void setText(const QString& text) {
        if (text == m_text) return;
        m_text = text;
        Q_EMIT textChanged();
    }
    Q_INVOKABLE void clear() { setText({}); }

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

}  // namespace halvex
