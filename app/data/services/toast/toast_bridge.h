#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QJSValue>
#include <QObject>

namespace halvex {

// The toast service for views that report directly (singleton Toasts); the calling item is the context.
class ToastBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void logInfo(QObject* context, const QString& message) const;
    Q_INVOKABLE void logInfoWithColor(QObject* context, const QString& message, const QColor& accentColor) const;
    // onAction and onSecondary are functions; a second button needs both secondaryLabel and onSecondary.
    Q_INVOKABLE void logInfoWithAction(QObject* context, const QString& message, const QString& actionLabel,
                                       const QJSValue& onAction, const QString& secondaryLabel = {},
                                       const QJSValue& onSecondary = {}) const;
    Q_INVOKABLE void logWarning(QObject* context, const QString& message) const;
    Q_INVOKABLE void logError(QObject* context, const QString& message) const;
    Q_INVOKABLE void logBlocked(QObject* context, const QString& message) const;
};

}  // namespace halvex
