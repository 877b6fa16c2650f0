/*
 * Sends the mark-paid request through a caller-supplied function and reduces the JSON answer to a
 * yes or no.
 */
#include "data/billing/manual_payment.h"

namespace halvex {

QCoro::Task<bool> markInvoicePaidAtBackend(ServerFunctionCall call, qint64 invoiceId, QString reason) {
    const Json answer = co_await call(u"mark_invoices_paid"_qs, Json{{"invoice_ids", Json::array({invoiceId})},
                                                                    {"payment_reason", reason.trimmed().toStdString()}});
    co_return manualPaymentMarked(answer);
}

bool manualPaymentMarked(const Json& answer) {
    if (!answer.is_object() || answer.value("ok", Json()) != Json(true)) return false;
    const auto updated = answer.find("updated");
    if (updated == answer.end()) return false;
    // 3 and "3" both become the text 3 here, whereas 1.5, true or a number beyond qint64 fail the
    // conversion and count as not marked.
    const QString text = updated->is_string() ? QString::fromStdString(updated->get<std::string>())
                                              : QString::fromStdString(updated->dump());
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0;
}

}  // namespace halvex
