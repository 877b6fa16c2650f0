#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <functional>

namespace halvex {

using Json = nlohmann::ordered_json;

// A server function call: name and JSON body in, the answer's JSON body out (throws when the call fails).
using ServerFunctionCall = std::function<QCoro::Task<Json>(QString name, Json body)>;

// Asks the backend to mark the invoice paid by hand ("mark_invoices_paid" with the invoice's id and the reason,
// trimmed). True when the answer says it did; throws what the call throws.
QCoro::Task<bool> markInvoicePaidAtBackend(ServerFunctionCall call, qint64 invoiceId, QString reason);

// Whether the answer of "mark_invoices_paid" marked something: {"ok": true, "updated": n} with n, read as text,
// an integer above 0 (a number with a fraction is none).
bool manualPaymentMarked(const Json& answer);

}  // namespace halvex
