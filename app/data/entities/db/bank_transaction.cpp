#include "data/entities/db/bank_transaction.h"

#include "core/clock.h"
#include "data/entities/db/number_text.h"
#include "data/entities/row/date_text.h"
#include "data/entities/row/json_row.h"

#include <cmath>

namespace halvex {

namespace {

constexpr QStringView kBankTransactionTable = u"bank_transaction";

double readAmount(const JsonRow& r) {
    const Json* v = r.find("amount");
    if (!v) return 0;
    if (!v->is_number()) r.failKind("amount", *v, "a number");
    return v->get<double>();
}

std::optional<QString> textWithFallback(const JsonRow& r, std::string_view key, std::string_view fallbackKey) {
    if (auto v = r.text(key)) return v;
    return r.text(fallbackKey);
}

}  // namespace

BankTransaction BankTransaction::fromJson(const Json& json) {
    const JsonRow r(json, kBankTransactionTable);
    auto date = [&](std::string_view key) { return r.dateTime(key).value_or(Clock::now()); };
    return BankTransaction{
        .id = r.strictInt("id"),
        .createdAt = date("created_at"),
        .updatedAt = date("updated_at"),
        .officeId = r.requiredInt("office_id"),
        .externalId = r.text("external_id", QString()),
        .invoiceId = r.strictInt("invoice_id"),
        .matchedInvoiceId = r.strictInt("matched_invoice_id"),
        .matchedPublicInvoiceNumber = r.text("matched_public_invoice_number"),
        .matchingStatus = r.text("matching_status", u"unmatched"_qs),
        .amount = readAmount(r),
        .currency = r.text("currency", u"EUR"_qs),
        .purpose = r.text("purpose", QString()),
        .bookingText = r.text("booking_text", QString()),
        .counterpartyName = textWithFallback(r, "counterparty_name", "gegenkontoInhaber"),
        .counterpartyIban = textWithFallback(r, "counterparty_iban", "gegenkontoIban"),
        .bookingDate = date("booking_date"),
        .valueDate = date("value_date"),
        .hash = r.text("hash", QString()),
        .deleted = r.trueOnly("deleted"),
    };
}

Json BankTransaction::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .utc("created_at", createdAt)
        .utc("updated_at", updatedAt)
        .set("office_id", officeId)
        .set("external_id", externalId)
        .set("invoice_id", invoiceId)
        .set("matched_invoice_id", matchedInvoiceId)
        .set("matched_public_invoice_number", matchedPublicInvoiceNumber)
        .set("matching_status", matchingStatus)
        .set("amount", Json(amount))
        .set("currency", currency)
        .set("purpose", purpose)
        .set("booking_text", bookingText)
        .set("counterparty_name", counterpartyName)
        .set("counterparty_iban", counterpartyIban)
        .set("booking_date", paddedDateText(bookingDate))
        .set("value_date", paddedDateText(valueDate))
        .set("hash", hash)
        .set("deleted", deleted);
    return w.take();
}

qint64 BankTransaction::amountCents() const { return toInt64(std::round(amount * 100.0)).value_or(0); }

}  // namespace halvex
