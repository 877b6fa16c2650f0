#pragma once

#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/text_controller.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace halvex {

struct DialogExtraAction {
    QString label;
    int icon = 0;
    std::function<void()> action;
};

// The parameters of DialogAlert (unset colours take the theme's).
struct DialogAlertArgs {
    QString title;
    QString message;
    double maximumWidth = 380;
    QString confirmLabel;
    QString cancelLabel = u"Abbrechen"_qs;  // empty: no cancel button
    int confirmIcon = 0;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    bool destructive = false;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> confirmColor;
    std::optional<DialogExtraAction> extra;  // shown when label and action are given
    // One text field under the message, present when a controller is given.
    QString inputLabel;
    QString inputHint;
    TextController* inputController = nullptr;
    bool numeric = false;
};

// DialogAlert: true on confirm, false on cancel, none for the extra action or a dismissal.
QCoro::Task<std::optional<bool>> showDialogAlert(DialogAlertArgs args, DialogOptions options = {},
                                                 DialogHost& host = DialogHost::shared());

// DialogDiscardChanges: runs discard and answers true on "Verwerfen", false on "Abbrechen".
QCoro::Task<std::optional<bool>> showDiscardChangesDialog(std::function<void()> discard,
                                                          std::optional<QColor> confirmColor = std::nullopt,
                                                          std::optional<QColor> backgroundColor = std::nullopt,
                                                          DialogHost& host = DialogHost::shared());

// DialogTextInput: "Speichern" hands the text to save (not awaited) and closes.
QCoro::Task<> showTextInputDialog(QString title, QString fieldLabel, QString initialText, std::function<void(QString)> save,
                                  std::optional<DialogExtraAction> extra = std::nullopt,
                                  DialogHost& host = DialogHost::shared());

}  // namespace halvex
