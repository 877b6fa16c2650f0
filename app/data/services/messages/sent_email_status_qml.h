#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace halvex {

// The mail status texts and colours for QML (singleton SentEmailStatus). `errorMessage` may be null
// or undefined for a mail without one.
class SentEmailStatusQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SentEmailStatus)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString label(const QString& status, const QVariant& errorMessage, const QString& recipientEmail,
                              bool ignored = false) const;
    Q_INVOKABLE QString tooltip(const QString& status, const QVariant& errorMessage, const QString& recipientEmail,
                                bool ignored = false) const;
    Q_INVOKABLE QColor color(const QString& status, const QVariant& errorMessage, const QString& recipientEmail,
                             bool ignored = false) const;
    Q_INVOKABLE QString heldMailKindLabel(const QString& kind) const;
};

}  // namespace halvex
