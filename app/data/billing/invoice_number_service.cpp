/*
 * Asks the backend for an invoice's public number and turns each outcome without one into none.
 * Exceptions are logged and end here, so a caller cannot tell a failure from an empty answer.
 */
#include "data/billing/invoice_number_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"

namespace halvex {

QCoro::Task<std::optional<QString>> InvoiceNumberService::assign(qint64 invoiceId) {
    try {
        const Json answer =
            co_await m_client.rpc(u"assign_public_invoice_number"_qs, Json{{"p_invoice_id", invoiceId}});
        if (answer.is_null()) co_return std::nullopt;
        // An answer that is not a string is used as its JSON text, so the number 17 becomes "17".
        const QString number = (answer.is_string() ? QString::fromStdString(answer.get<std::string>())
                                                   : QString::fromStdString(answer.dump()))
                                   .trimmed();
        if (number.isEmpty()) co_return std::nullopt;
        co_return number;
    } catch (const std::exception& e) {
        debugLog(u"❌ assign_public_invoice_number: "_qs + QString::fromUtf8(e.what()));
    } catch (...) {
        debugLog(u"❌ assign_public_invoice_number: unknown error"_qs);
    }
    co_return std::nullopt;
}

}  // namespace halvex
