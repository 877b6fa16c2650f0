/*
 * Opens the PIN dialogs through a DialogHost and turns their results into optional values or a
 * plain bool. Asking for a new PIN is the general entry dialog with a validator that rejects weak
 * ones. The QML singleton wraps the same coroutine, so both callers get the same check.
 */
#include "ui/shared/views/pin_dialogs.h"

#include "data/services/app_lock/pin_rules.h"

namespace halvex {

QCoro::Task<std::optional<QString>> showPinEntryDialog(std::optional<QColor> backgroundColor,
                                                       std::optional<QColor> buttonColor, int pinLength, QString message,
                                                       QString title, PinValidator validator, DialogHost& host) {
    QVariantMap p{
        {u"title"_qs, title},
        {u"message"_qs, message},
        {u"pinLength"_qs, pinLength},
        {u"showCancel"_qs, true},
        {u"confirmTitle"_qs, u"PIN bestätigen"_qs},
        {u"confirmMessage"_qs, u"Gib denselben PIN erneut ein."_qs},
    };
    // Without a colour the key is left out altogether instead of being passed as an invalid one.
    if (backgroundColor) p.insert(u"backgroundColor"_qs, *backgroundColor);
    if (buttonColor) p.insert(u"buttonColor"_qs, *buttonColor);
    DialogCallbacks callbacks;
    if (validator) {
        callbacks.insert(u"validator"_qs, [validator](const QVariantList& args) -> QVariant {
            // A missing argument is checked as an empty PIN. An invalid QVariant means the PIN is
            // accepted.
            const auto error = validator(args.value(0).toString());
            return error ? QVariant(*error) : QVariant();
        });
    }
    const DialogResult result = co_await host.show(u"PinEntryDialog"_qs, p, {}, callbacks);
    if (!result) co_return std::nullopt;
    co_return result->toString();
}

QCoro::Task<std::optional<QString>> promptForNewPin(int pinLength, QString message, QString title,
                                                    std::optional<QColor> backgroundColor,
                                                    std::optional<QColor> buttonColor, DialogHost& host) {
    co_return co_await showPinEntryDialog(
        backgroundColor, buttonColor, pinLength, message, title,
        [](const QString& pin) -> std::optional<QString> {
            if (const auto reason = PinUtils::weakPinReason(pin)) return u"PIN zu einfach. "_qs + *reason;
            return std::nullopt;
        },
        host);
}

QCoro::Task<bool> showGeneratedPinDialog(QString pin, QString message, QString title, DialogHost& host) {
    const auto opened =
        host.open(u"GeneratedPinDisplay"_qs, {{u"title"_qs, title}, {u"message"_qs, message}, {u"pin"_qs, pin}}, {});
    // Must come after open(), which takes the digits. fill() detaches shared string data first, so
    // only this coroutine's copy becomes zeros during the wait and the dialog keeps the real PIN.
    pin.fill(u'0');
    if (!opened.handle) co_return false;
    co_await DialogHost::result(opened.handle);
    co_return true;
}

QmlAnswer* PinDialogs::promptForNewPin(int pinLength, const QString& message, const QString& title) const {
    // The values go in as parameters because those are copied into the coroutine frame; captures
    // would vanish with the temporary lambda at the first suspension.
    return QmlAnswer::of([](int length, QString m, QString t) -> QCoro::Task<QVariant> {
        // The namespace is needed, since the member of the same name would hide the free function.
        const auto pin = co_await halvex::promptForNewPin(length, m, t);
        co_return pin ? QVariant(*pin) : QVariant();
    }(pinLength, message, title));
}

QString PinDialogs::weakPinReason(const QString& pin) const { return PinUtils::weakPinReason(pin).value_or(QString()); }

}  // namespace halvex
