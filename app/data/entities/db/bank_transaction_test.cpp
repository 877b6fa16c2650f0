#include "data/entities/db/bank_transaction.h"

#include "core/clock.h"
#include "core/errors.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Json j(const char* text) { return Json::parse(text); }

const Timestamp kNow = Timestamp::localFromParts(QDate(2025, 1, 20), QTime(14, 5));

Json row(const char* extra = "{}") {
    Json r = {{"office_id", 1}};
    const Json more = j(extra);
    for (const auto& [k, v] : more.items()) r[k] = v;
    return r;
}

TEST(BankTransactionReader, Defaults) {
    ScopedFixedClock clock(kNow);
    const BankTransaction t = BankTransaction::fromJson(row());
    EXPECT_FALSE(t.id || t.invoiceId || t.matchedInvoiceId || t.matchedPublicInvoiceNumber);
    EXPECT_EQ(t.officeId, 1);
    EXPECT_EQ(t.externalId, QString());
    EXPECT_EQ(t.matchingStatus, u"unmatched"_qs);
    EXPECT_EQ(t.amount, 0.0);
    EXPECT_EQ(t.currency, u"EUR"_qs);
    EXPECT_EQ(t.purpose, QString());
    EXPECT_EQ(t.bookingText, QString());
    EXPECT_FALSE(t.counterpartyName || t.counterpartyIban);
    for (const Timestamp& d : {t.createdAt, t.updatedAt, t.bookingDate, t.valueDate}) EXPECT_EQ(d, kNow);
    EXPECT_EQ(t.hash, QString());
    EXPECT_FALSE(t.deleted);
}

TEST(BankTransactionReader, KindsAndTextForms) {
    const BankTransaction t = BankTransaction::fromJson(
        row(R"({"id":5,"external_id":815,"matching_status":"","amount":12,"invoice_id":null,"matched_invoice_id":8,
               "hash":"h","purpose":"RE 2025-001 Müller","booking_text":"Gutschrift"})"));
    EXPECT_EQ(t.id, 5);
    EXPECT_EQ(t.externalId, u"815"_qs);
    EXPECT_EQ(t.matchingStatus, QString());
    EXPECT_EQ(t.amount, 12.0);
    EXPECT_FALSE(t.invoiceId);
    EXPECT_EQ(t.invoiceOfBooking(), 8);
    EXPECT_EQ(t.purpose, u"RE 2025-001 Müller"_qs);
    EXPECT_EQ(BankTransaction::fromJson(row(R"({"amount":-49.99})")).amount, -49.99);
    EXPECT_EQ(BankTransaction::fromJson(row(R"({"invoice_id":3})")).invoiceOfBooking(), 3);

    for (const char* bad :
         {R"({"amount":"12"})", R"({"id":"5"})", R"({"invoice_id":1.0})", R"({"matched_invoice_id":"8"})"})
        EXPECT_THROW(BankTransaction::fromJson(row(bad)), TypeError) << bad;
    EXPECT_THROW(BankTransaction::fromJson(j("{}")), TypeError);
    EXPECT_THROW(BankTransaction::fromJson(j(R"({"office_id":"1"})")), TypeError);
    EXPECT_THROW(BankTransaction::fromJson(j(R"({"office_id":null})")), TypeError);
}

TEST(BankTransactionReader, CounterpartyFallbackKeys) {
    const auto t1 = BankTransaction::fromJson(row(R"({"counterparty_name":null,"gegenkontoInhaber":"Erika Muster",
                                                      "gegenkontoIban":"DE02120300000000202051"})"));
    EXPECT_EQ(t1.counterpartyName, u"Erika Muster"_qs);
    EXPECT_EQ(t1.counterpartyIban, u"DE02120300000000202051"_qs);
    const auto t2 = BankTransaction::fromJson(row(R"({"counterparty_name":"","gegenkontoInhaber":"Erika Muster"})"));
    EXPECT_EQ(t2.counterpartyName, QString());
    const auto t3 = BankTransaction::fromJson(row(R"({"counterparty_iban":"DE1","gegenkontoIban":"DE2"})"));
    EXPECT_EQ(t3.counterpartyIban, u"DE1"_qs);
    // The fallback keys are never written.
    const Json w = t1.toJson();
    EXPECT_FALSE(w.contains("gegenkontoInhaber") || w.contains("gegenkontoIban"));
}

TEST(BankTransactionReader, DeletedIsTrueOnlyForTrue) {
    EXPECT_TRUE(BankTransaction::fromJson(row(R"({"deleted":true})")).deleted);
    for (const char* v : {R"({"deleted":1})", R"({"deleted":"true"})", R"({"deleted":false})", R"({"deleted":null})"})
        EXPECT_FALSE(BankTransaction::fromJson(row(v)).deleted) << v;
}

TEST(BankTransactionReader, LenientDates) {
    ScopedFixedClock clock(kNow);
    struct Case {
        const char* value;
        std::optional<Timestamp> expected;  // none: the current time
    };
    const Case cases[] = {
        {R"("2025-01-17")", Timestamp::localMidnight(QDate(2025, 1, 17))},
        {R"("20250117")", Timestamp::localMidnight(QDate(2025, 1, 17))},
        {R"("2025-01-17T10:00:00+02:00")", Timestamp::utcFromParts(QDate(2025, 1, 17), QTime(8, 0))},
        {R"("2025-01-17 10:00Z")", Timestamp::utcFromParts(QDate(2025, 1, 17), QTime(10, 0))},
        {R"("17.01.2025")", std::nullopt},
        {R"("")", std::nullopt},
        {"null", std::nullopt},
        {"17", std::nullopt},
    };
    for (const auto& c : cases) {
        Json r = row();
        r["booking_date"] = j(c.value);
        r["value_date"] = j(c.value);
        r["created_at"] = j(c.value);
        const auto t = BankTransaction::fromJson(r);
        const Timestamp want = c.expected ? c.expected->toLocal() : kNow;
        EXPECT_EQ(t.bookingDate, want) << c.value;
        EXPECT_EQ(t.valueDate, want) << c.value;
        EXPECT_EQ(t.createdAt, want) << c.value;
        EXPECT_FALSE(t.bookingDate.isUtc());
    }
}

TEST(BankTransactionWriter, NineteenKeysCalendarDaysAsDates) {
    const BankTransaction t = BankTransaction::fromJson(
        row(R"({"created_at":"2025-01-17T09:15:00.123456Z","updated_at":"2025-01-18T00:30:00+01:00","amount":12,
               "booking_date":"2025-01-17","value_date":"2025-01-16","counterparty_name":"Erika Muster"})"));
    const Json w = t.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : w.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "created_at", "updated_at", "office_id", "external_id", "invoice_id",
                                        "matched_invoice_id", "matched_public_invoice_number", "matching_status",
                                        "amount", "currency", "purpose", "booking_text", "counterparty_name",
                                        "counterparty_iban", "booking_date", "value_date", "hash", "deleted"}));
    EXPECT_TRUE(w["id"].is_null());
    EXPECT_TRUE(w["counterparty_iban"].is_null());
    EXPECT_EQ(w["created_at"], "2025-01-17T09:15:00.123456Z");
    EXPECT_EQ(w["updated_at"], "2025-01-17T23:30:00.000Z");
    EXPECT_TRUE(w["amount"].is_number_float());
    EXPECT_EQ(w.dump().find("\"amount\":12.0") != std::string::npos, true);
    // The booking and value days keep their calendar date in every zone (not the UTC instant of
    // local midnight, which a date column would store as the previous day).
    EXPECT_EQ(w["booking_date"], "2025-01-17");
    EXPECT_EQ(w["value_date"], "2025-01-16");
    EXPECT_EQ(w["deleted"], false);

    const BankTransaction back = BankTransaction::fromJson(w);
    EXPECT_EQ(back.bookingDate, t.bookingDate);
    EXPECT_EQ(back.valueDate, t.valueDate);
    EXPECT_EQ(back.createdAt, t.createdAt);
}

TEST(BankTransaction, AmountInCents) {
    const struct {
        double amount;
        qint64 cents;
    } cases[] = {{12.0, 1200}, {0.29, 29}, {-0.125, -13}, {0.125, 13}, {-49.99, -4999}, {0.285, 28}, {1e300, 0}};
    for (const auto& c : cases) EXPECT_EQ(BankTransaction{.amount = c.amount}.amountCents(), c.cents) << c.amount;
}

}  // namespace
}  // namespace halvex
