/*
 * Converts one invoice line between its enciphered backend row and an InvoiceItem. All numbers go
 * through truncatedNumber, which accepts more forms than the reader in invoice.cpp: a real number
 * is cut to a whole one instead of being refused. Amounts are taken as cents without any euro
 * conversion.
 */
#include "data/entities/db/invoice_item.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/db/number_text.h"
#include "data/entities/row/json_row.h"

#include <cmath>

namespace halvex {

namespace {

constexpr QStringView kInvoiceItemTable = u"invoice_item";

// The text form read as a whole or real number (no comma), cut toward zero.
std::optional<qint64> truncatedNumber(const JsonRow& r, std::string_view key) {
    // Parsed JSON holds non-negative integers as unsigned, so 9 takes the text path, where the
    // range is checked; -580 is returned directly. "-2.9" is no whole number, is read as a real
    // and gives -2.
    const Json* v = r.find(key);
    if (!v) return std::nullopt;
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<qint64>();
    const QString text = textForm(*v);
    if (const auto whole = parseWholeNumber(text)) return whole;
    if (const auto real = parseRealNumber(text)) return toInt64(std::trunc(*real));
    return std::nullopt;
}

// Both fail calls must throw, since v is dereferenced afterwards without a check.
qint64 requiredNumber(const JsonRow& r, std::string_view key) {
    const auto v = truncatedNumber(r, key);
    if (!v) {
        if (const Json* raw = r.find(key)) r.failKind(key, *raw, "a number");
        r.failMissing(key);
    }
    return *v;
}

}  // namespace

// Only invoice_id and office_id are mandatory among the numbers. An unreadable quantity silently
// becomes 1 and an unreadable amount 0, the same as when the key is absent.
InvoiceItem InvoiceItem::fromJson(const Json& json) {
    const DecryptedRow plain(kInvoiceItemTable, json);
    const JsonRow r(plain, kInvoiceItemTable);
    return InvoiceItem{
        .id = truncatedNumber(r, "id"),
        .invoiceId = requiredNumber(r, "invoice_id"),
        .officeId = requiredNumber(r, "office_id"),
        .appointmentId = truncatedNumber(r, "appointment_id"),
        .description = r.text("description", QString()),
        .quantity = truncatedNumber(r, "quantity").value_or(1),
        .unitPriceCents = truncatedNumber(r, "unit_price_cents").value_or(0),
        .totalCents = truncatedNumber(r, "total_cents").value_or(0),
        .createdAt = r.dateTime("created_at").value_or(Clock::now()),
        .deleted = r.strictBool("deleted"),
    };
}

Json InvoiceItem::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("invoice_id", invoiceId)
        .set("office_id", officeId)
        .set("appointment_id", appointmentId)
        .set("description", description)
        .set("quantity", quantity)
        .set("unit_price_cents", unitPriceCents)
        .set("total_cents", totalCents)
        .utc("created_at", createdAt)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kInvoiceItemTable, w.take());
}

}  // namespace halvex
