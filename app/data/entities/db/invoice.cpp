/*
 * Converts an invoice between its backend JSON row and an Invoice value. Reading deciphers the row
 * first, then reads field by field, bringing money to whole cents and the service dates to a
 * single text. Writing builds the row and enciphers it as the last step. The service dates stay a
 * text inside the Invoice and become dates only in serviceDateList, so a text that cannot be
 * parsed still survives a read and a write.
 */
#include "data/entities/db/invoice.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/database/converters.h"
#include "data/entities/db/number_text.h"
#include "data/entities/row/date_text.h"
#include "data/entities/row/json_row.h"

#include <QRegularExpression>

#include <cmath>

namespace halvex {

namespace {

constexpr QStringView kInvoiceTable = u"invoice";

// Relies on failKind and failMissing to throw, because v is dereferenced unchecked at the end. A
// present value of the wrong form, such as 7.0, is reported by its kind; an absent key is reported
// as missing.
qint64 requiredWhole(const JsonRow& r, std::string_view key) {
    const auto v = r.lenientInt(key);
    if (!v) {
        if (const Json* raw = r.find(key)) r.failKind(key, *raw, "a whole number");
        r.failMissing(key);
    }
    return *v;
}

// 0.285 * 100 lies just below 28.5 in binary and gives 28, while 0.125 * 100 is exactly 12.5 and
// gives 13. A result outside 64 bits gives none.
std::optional<qint64> eurosToCents(double euros) {
    // IEEE double product and rounding, halves away from zero; no decimal correction.
    return toInt64(std::round(euros * 100.0));
}

// The calendar date of a parsed value in the zone it was written in: the offset of a text with a
// zone designator is added back to its UTC instant.
std::optional<QDate> dateInOwnZone(const QString& text) {
    const auto t = Timestamp::parseIso(text);
    if (!t) return std::nullopt;
    // A text without a zone must leave here: the "-05" that ends a plain "2024-03-05" would match
    // offsetRe below.
    if (!t->isUtc()) return t->date();
    static const QRegularExpression offsetRe(QStringLiteral(R"(([+-])(\d\d)(?::?(\d\d))?$)"));
    qint64 offsetMinutes = 0;
    const QString trimmed = text.trimmed();
    if (!trimmed.endsWith(u'Z') && !trimmed.endsWith(u'z')) {
        const auto m = offsetRe.match(trimmed);
        if (m.hasMatch()) {
            offsetMinutes =
                m.capturedView(2).toLongLong() * 60 + (m.capturedLength(3) ? m.capturedView(3).toLongLong() : 0);
            if (m.capturedView(1) == u"-") offsetMinutes = -offsetMinutes;
        }
    }
    // "2024-03-05T01:00:00+02:00" is 23:00 UTC on 4 March; adding 120 minutes gives 01:00 on 5
    // March again, the day as written.
    return t->addMicros(offsetMinutes * 60 * 1000000).date();
}

// An array is stored as compact JSON text, while a text is kept exactly, outer blanks included. An
// empty array and a blank text both give none, which toJson then writes as null.
std::optional<QString> readServiceDates(const JsonRow& r) {
    const Json* v = r.find("service_dates");
    if (!v) return std::nullopt;
    if (v->is_array()) {
        if (v->empty()) return std::nullopt;
        return db::dumpJson(*v);
    }
    QString text = textForm(*v);
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

qint64 Invoice::parseMoneyToCents(const Json* value) {
    if (!value || value->is_null()) return 0;
    if (value->is_number_integer()) {
        // An unsigned value above the signed maximum would turn negative in the conversion below,
        // so it counts as 0.
        if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return 0;
        return value->get<qint64>();
    }
    if (value->is_number_float()) return eurosToCents(value->get<double>()).value_or(0);
    const QString text = textForm(*value).replace(u',', u'.').trimmed();
    // The whole-number test has to come first, because it separates cents from euros: "5" is 5
    // cents, but "5,0" becomes "5.0" and gives 500.
    if (const auto whole = parseWholeNumber(text)) return *whole;
    if (const auto real = parseRealNumber(text)) return eurosToCents(*real).value_or(0);
    return 0;
}

qint64 Invoice::getMoneyCents(const Json& row, std::string_view key,
                              std::optional<std::string_view> fallbackAmountKey) {
    const JsonRow r(row, kInvoiceTable);
    const Json* value = r.find(key);
    const qint64 cents = parseMoneyToCents(value);
    // Unreadable text also converts to 0, so it leads to the fallback just like a stored 0 does.
    if ((value && cents != 0) || !fallbackAmountKey) return cents;
    return parseMoneyToCents(r.find(*fallbackAmountKey));
}

// Missing or unreadable office_id and patient_id fail, while the other two ids become none. A row
// without a usable created_at takes the current time, so reading it twice can give two different
// values.
Invoice Invoice::fromJson(const Json& json) {
    const DecryptedRow plain(kInvoiceTable, json);
    const JsonRow r(plain, kInvoiceTable);
    return Invoice{
        .id = r.lenientInt("id"),
        .officeId = requiredWhole(r, "office_id"),
        .patientId = requiredWhole(r, "patient_id"),
        .prescriptionId = r.lenientInt("prescription_id"),
        .createdAt = r.dateTime("created_at").value_or(Clock::now()),
        .publicInvoiceNumber = r.text("public_invoice_number"),
        .payerType = r.text("payer_type", u"self_pay"_qs),
        .type = r.text("type", u"prescription"_qs),
        .status = r.text("status", u"open"_qs),
        .currency = r.text("currency", u"EUR"_qs),
        .totalCents = getMoneyCents(plain, "total_cents", "total"),
        .notes = r.text("notes"),
        .datevExportedAt = r.dateTime("datev_exported_at"),
        .issuedAt = r.dateTime("issued_at"),
        .serviceDates = readServiceDates(r),
        .deleted = r.strictBool("deleted"),
    };
}

Json Invoice::toJson() const {
    // The stored text goes out as the JSON value it holds; a text that is no JSON (it can only have
    // come from the backend that way) goes back unchanged as a text.
    Json dates = nullptr;
    if (serviceDates) {
        try {
            dates = db::parseJson(*serviceDates);
        } catch (const std::exception&) {
            dates = jsonOf(*serviceDates);
        }
    }
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("patient_id", patientId)
        .set("prescription_id", prescriptionId)
        .utc("created_at", createdAt)
        .set("public_invoice_number", publicInvoiceNumber)
        .set("payer_type", payerType)
        .set("type", type)
        .set("status", status)
        .set("currency", currency)
        .set("total_cents", totalCents)
        .set("notes", notes)
        .utc("datev_exported_at", datevExportedAt)
        .utc("issued_at", issuedAt)
        .set("service_dates", std::move(dates))
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kInvoiceTable, w.take());
}

std::optional<std::vector<Timestamp>> Invoice::serviceDateList() const {
    if (!serviceDates || serviceDates->trimmed().isEmpty()) return std::nullopt;
    Json parsed;
    try {
        parsed = db::parseJson(*serviceDates);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!parsed.is_array()) return std::nullopt;
    std::vector<Timestamp> out;
    // Items that are no date are skipped one by one; the rest keep their order and duplicates.
    for (const auto& item : parsed)
        if (const auto d = dateInOwnZone(textForm(item))) out.push_back(Timestamp::localMidnight(*d));
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<QString> Invoice::encodeServiceDates(const std::vector<Timestamp>& dates) {
    if (dates.empty()) return std::nullopt;
    Json arr = Json::array();
    for (const auto& d : dates) arr.push_back(paddedDateText(d).toStdString());
    return db::dumpJson(arr);
}

}  // namespace halvex
