/*
 * Awaits the dialog that the host shows and trims its answer; no result and an answer of blanks
 * both come back as nullopt.
 */
#include "ui/office/screens/invoice/views/manual_payment_reason_dialog.h"

namespace halvex {

QCoro::Task<std::optional<QString>> showManualPaymentReasonDialog(DialogHost& host) {
    const DialogResult result =
        co_await host.show(u"qrc:/qt/qml/Halvex/ui/office/screens/invoice/views/ManualPaymentReasonDialog.qml"_qs, {});
    const QString reason = result ? result->toString().trimmed() : QString();
    if (reason.isEmpty()) co_return std::nullopt;
    co_return reason;
}

}  // namespace halvex
