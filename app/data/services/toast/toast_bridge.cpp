/*
 * Forwards toast calls from QML to whichever ToastService is the shared one at that moment,
 * turning QML functions and empty labels into the std::function and optional values the service
 * takes.
 */
#include "data/services/toast/toast_bridge.h"

#include "data/services/toast/toast_service.h"

#include <QPointer>

namespace halvex {

namespace {

std::function<void()> jsCallback(const QJSValue& fn) {
    // Anything that is not a function, such as the undefined value of an omitted argument, becomes
    // an empty std::function, which the service can test for.
    if (!fn.isCallable()) return {};
    // The closure holds its own QJSValue, so the function stays referenced for as long as the
    // toast keeps its button.
    return [fn]() mutable { fn.call(); };
}

}  // namespace

void ToastBridge::logInfo(QObject* context, const QString& message) const {
    ToastService::shared().logInfo(context, message);
}

void ToastBridge::logInfoWithColor(QObject* context, const QString& message, const QColor& accentColor) const {
    ToastService::shared().logInfo(context, message, accentColor);
}

void ToastBridge::logInfoWithAction(QObject* context, const QString& message, const QString& actionLabel,
                                    const QJSValue& onAction, const QString& secondaryLabel,
                                    const QJSValue& onSecondary) const {
    std::optional<QString> second;
    // QML leaves the label empty when there is no second button; the service expects nullopt for
    // that.
    if (!secondaryLabel.isEmpty()) second = secondaryLabel;
    ToastService::shared().logInfoWithAction(context, message, actionLabel, jsCallback(onAction), second,
                                             jsCallback(onSecondary));
}

void ToastBridge::logWarning(QObject* context, const QString& message) const {
    ToastService::shared().logWarning(context, message);
}

void ToastBridge::logError(QObject* context, const QString& message) const {
    ToastService::shared().logError(context, message);
}

void ToastBridge::logBlocked(QObject* context, const QString& message) const {
    ToastService::shared().logBlocked(context, message);
}

}  // namespace halvex
