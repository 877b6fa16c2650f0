#include "ui/shared/views/standard_dialogs.h"

namespace halvex {

namespace {

DialogCallback action(std::function<void()> fn) {
    return [fn = std::move(fn)](const QVariantList&) -> QVariant {
        if (fn) fn();
        return {};
    };
}

std::optional<bool> asAnswer(const DialogResult& r) {
    if (!r) return std::nullopt;
    return r->toBool();
}

}  // namespace

QCoro::Task<std::optional<bool>> showDialogAlert(DialogAlertArgs args, DialogOptions options, DialogHost& host) {
    QVariantMap p{
        {u"title"_qs, args.title},
        {u"message"_qs, args.message},
        {u"maximumWidth"_qs, args.maximumWidth},
        {u"confirmLabel"_qs, args.confirmLabel},
        {u"cancelLabel"_qs, args.cancelLabel},
        {u"confirmIcon"_qs, args.confirmIcon},
        {u"destructive"_qs, args.destructive},
        {u"inputLabel"_qs, args.inputLabel},
        {u"inputHint"_qs, args.inputHint},
        {u"numeric"_qs, args.numeric},
    };
    if (args.backgroundColor) p.insert(u"backgroundColor"_qs, *args.backgroundColor);
    if (args.confirmColor) p.insert(u"confirmColor"_qs, *args.confirmColor);
    if (args.inputController) p.insert(u"inputController"_qs, QVariant::fromValue(args.inputController));
    DialogCallbacks callbacks;
    if (args.onConfirm) callbacks.insert(u"confirmAction"_qs, action(args.onConfirm));
    if (args.onCancel) callbacks.insert(u"cancelAction"_qs, action(args.onCancel));
    if (args.extra && args.extra->action) {
        p.insert(u"extraLabel"_qs, args.extra->label);
        p.insert(u"extraIcon"_qs, args.extra->icon);
        callbacks.insert(u"extraAction"_qs, action(args.extra->action));
    }
    co_return asAnswer(co_await host.show(u"DialogAlert"_qs, p, options, callbacks));
}

QCoro::Task<std::optional<bool>> showDiscardChangesDialog(std::function<void()> discard, std::optional<QColor> confirmColor,
                                                          std::optional<QColor> backgroundColor, DialogHost& host) {
    QVariantMap p;
    if (confirmColor) p.insert(u"confirmColor"_qs, *confirmColor);
    if (backgroundColor) p.insert(u"backgroundColor"_qs, *backgroundColor);
    DialogCallbacks callbacks;
    if (discard) callbacks.insert(u"discardAction"_qs, action(discard));
    co_return asAnswer(co_await host.show(u"DialogDiscardChanges"_qs, p, {}, callbacks));
}

QCoro::Task<> showTextInputDialog(QString title, QString fieldLabel, QString initialText, std::function<void(QString)> save,
                                  std::optional<DialogExtraAction> extra, DialogHost& host) {
    QVariantMap p{{u"title"_qs, title}, {u"fieldLabel"_qs, fieldLabel}, {u"initialText"_qs, initialText}};
    DialogCallbacks callbacks;
    callbacks.insert(u"saveAction"_qs, [save](const QVariantList& args) -> QVariant {
        if (save) save(args.value(0).toString());
        return {};
    });
    if (extra && extra->action) {
        p.insert(u"extraLabel"_qs, extra->label);
        if (extra->icon > 0) p.insert(u"extraIcon"_qs, extra->icon);
        callbacks.insert(u"extraAction"_qs, action(extra->action));
    }
    co_await host.show(u"DialogTextInput"_qs, p, {}, callbacks);
}

}  // namespace halvex
