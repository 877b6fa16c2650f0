#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QQuickItem>

#include <qcoro/qcorotask.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace halvex {

// The name of the view whose picture is the screenshot of the current screen: the root view's
// wrapper of the routed content and the sync overlay.
inline const QString kScreenCaptureKey = QStringLiteral("screenCapture");

struct HelpChatOptions {
    bool feedbackMode = false;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> foregroundColor;
    QString functionName = QStringLiteral("help_assistant");
};

// The capture of the window's view named kScreenCaptureKey as PNG at pixel ratio 1.5; none when
// the window has no such view or it cannot be captured.
QCoro::Task<std::optional<QByteArray>> captureCurrentScreen(QQuickItem* anyItemOfTheWindow);

// The label of the current screen for the help assistant, "unbekannt" when it cannot be read.
QString currentScreenLabel();
// The role word of whoever uses the device now.
QCoro::Task<QString> currentHelpRoleWord();

// Opens the help chat for the screen the context lies on: the screen's label, the role, a
// screenshot taken before the dialog opens. Completes when the dialog has closed; a link pressed
// in an answer is followed after that (tab request, then the main route).
QCoro::Task<void> openHelpChat(QQuickItem* context, HelpChatOptions options = {});

// The dialog itself; its result is the key of a pressed link, or none.
QCoro::Task<std::optional<QString>> showHelpChatDialog(const QString& screenLabel, const QString& roleWord,
                                                       const std::optional<QByteArray>& screenshot,
                                                       const HelpChatOptions& options);

// QML: HelpChat.open(view, feedbackMode, backgroundColor, foregroundColor) (colours may be undefined).
class HelpChat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void open(QQuickItem* context, bool feedbackMode = false, const QVariant& backgroundColor = {},
                          const QVariant& foregroundColor = {});
    Q_INVOKABLE QString screenLabelForRoute(const QString& routeName) const;
    // Follows a link key of an answer (tab request, main route); false for an unknown screen.
    Q_INVOKABLE bool followLink(const QString& key) const;
};

}  // namespace halvex
