#pragma once

#include "ui/shared/views/dialog_host.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace halvex {

// An error text for a PIN, or none when it is accepted.
using PinValidator = std::function<std::optional<QString>(const QString& pin)>;

// Opens PinEntryDialog as a modal dialog that asks for the PIN twice ("PIN bestätigen", "Gib
// denselben PIN erneut ein."), with the cancel button and without a submit action. Completes
// with the PIN, or none when the user cancels or dismisses it (or no dialog can be shown).
QCoro::Task<std::optional<QString>> showPinEntryDialog(std::optional<QColor> backgroundColor,
                                                       std::optional<QColor> buttonColor, int pinLength, QString message,
                                                       QString title, PinValidator validator,
                                                       DialogHost& host = DialogHost::shared());

// Asks for a new PIN twice and rejects weak ones ("PIN zu einfach. " and the reason).
QCoro::Task<std::optional<QString>> promptForNewPin(int pinLength, QString message, QString title,
                                                    std::optional<QColor> backgroundColor = std::nullopt,
                                                    std::optional<QColor> buttonColor = std::nullopt,
                                                    DialogHost& host = DialogHost::shared());

// Shows a revealed PIN in large, spaced, selectable digits, closed with "Verstanden". Completes when
// the dialog closes: false when none could be shown.
QCoro::Task<bool> showGeneratedPinDialog(QString pin, QString message, QString title,
                                         DialogHost& host = DialogHost::shared());

// The PIN dialogs for QML callers (singleton PinDialogs); tasks answer the PIN or undefined.
class PinDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QmlAnswer* promptForNewPin(int pinLength, const QString& message, const QString& title) const;
    // The reason why a PIN is too easy, or an empty text.
    Q_INVOKABLE QString weakPinReason(const QString& pin) const;
};

}  // namespace halvex
