/*
 * Exercises the JSON conversion of Invoice and InvoiceItem in both directions, mostly through
 * tables of short JSON texts with the expected result beside them. The reader tests build a row
 * from the two mandatory owner ids plus the keys under test, and fix the clock where the default
 * creation time is compared. The writer tests check key order, nulls and enciphered fields, then
 * read the written row back.
 */
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/crypto/field_crypto.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Json::parse throws on malformed text, so a typing error in a case ends the test instead of
// passing as null.
Json j(const char* text) { return Json::parse(text); }

// Built from local parts because the reader returns created_at as a local value, also when it
// falls back to the clock.
const Timestamp kNow = Timestamp::localFromParts(QDate(2025, 6, 1), QTime(9, 30));

// Keys in extra are written after the two owner ids and would replace them if they had the same
// name.
Json invoiceRow(Json extra) {
    Json row = {{"office_id", 3}, {"patient_id", 4}};
    for (auto& [k, v] : extra.items()) row[k] = v;
    return row;
}

// The table pins down how the JSON form decides the unit: 5 is cents, 5.0 is euros, and the texts
// "5" and "5.0" follow the same split. "1e2" is no whole number, so it is read as 100 euros and
// gives 10000. "1.234,56" turns into "1.234.56" after the comma is replaced, which is no number
// and gives 0. 1e300 is a valid real but does not fit 64 bits, so it gives 0 too.
TEST(InvoiceMoney, ParseMoneyToCents) {
    struct Case {
        const char* json;
        qint64 cents;
    };
    const Case cases[] = {
        {"null", 0},         {"5", 5},
        {"5.0", 500},        {R"("5")", 5},
        {R"("5.0")", 500},   {R"("5,0")", 500},
        {"0.29", 29},        {"0.285", 28},
        {"0.125", 13},       {"-0.125", -13},
        {"2.5", 250},        {R"("2,5")", 250},
        {R"(" 7,5 ")", 750}, {R"("1.234,56")", 0},
        {R"("12,50 €")", 0}, {R"("abc")", 0},
        {R"("-3")", -3},     {R"("+4")", 4},
        {R"("-0,5")", -50},  {R"(".5")", 50},
        {"-1250", -1250},    {R"("1e2")", 10000},
        {"true", 0},         {"[1]", 0},
        {"1e300", 0},        {R"("99999999999999999999")", 0},
    };
    for (const auto& c : cases) {
        const Json v = j(c.json);
        EXPECT_EQ(Invoice::parseMoneyToCents(&v), c.cents) << c.json;
    }
    EXPECT_EQ(Invoice::parseMoneyToCents(nullptr), 0);
}

// A total_cents of 0, whether number or text, hands over to total, while 150 and -2000 stand. The
// units still follow the form of the value used: a total of 5 gives 5, a total of 5.0 gives 500.
TEST(InvoiceMoney, TotalFallsBackToTotalOnlyWhenCentsAreZeroOrAbsent) {
    struct Case {
        const char* row;
        qint64 cents;
    };
    const Case cases[] = {
        {R"({"total_cents":0,"total":2.5})", 250},
        {R"({"total_cents":150,"total":9})", 150},
        {R"({"total":"2,5"})", 250},
        {R"({})", 0},
        {R"({"total_cents":"abc"})", 0},
        {R"({"total_cents":null,"total":5})", 5},
        {R"({"total":5.0})", 500},
        {R"({"total_cents":"0","total":"1"})", 1},
        {R"({"total_cents":-2000})", -2000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Invoice::getMoneyCents(j(c.row), "total_cents", "total"), c.cents) << c.row;
        // The same rows go through fromJson as well, which proves that it passes the same two keys
        // in the same order.
        EXPECT_EQ(Invoice::fromJson(invoiceRow(j(c.row))).totalCents, c.cents) << c.row;
    }
    // Without a fallback key the 0 is final, although the row holds a total.
    EXPECT_EQ(Invoice::getMoneyCents(j(R"({"total_cents":0,"total":2.5})"), "total_cents"), 0);
}

// The clock has to be fixed before fromJson runs, otherwise the creation time could not be
// compared exactly.
TEST(InvoiceReader, DefaultsAndTextsAsRead) {
    ScopedFixedClock clock(kNow);
    const Invoice i = Invoice::fromJson(invoiceRow(Json::object()));
    EXPECT_FALSE(i.id);
    EXPECT_EQ(i.officeId, 3);
    EXPECT_EQ(i.patientId, 4);
    EXPECT_FALSE(i.prescriptionId);
    EXPECT_EQ(i.createdAt, kNow);
    EXPECT_EQ(i.payerType, u"self_pay"_qs);
    EXPECT_EQ(i.type, u"prescription"_qs);
    EXPECT_EQ(i.status, u"open"_qs);
    EXPECT_EQ(i.currency, u"EUR"_qs);
    EXPECT_EQ(i.totalCents, 0);
    // A single set field among these makes the whole condition true and the test fail.
    EXPECT_FALSE(i.notes || i.publicInvoiceNumber || i.datevExportedAt || i.issuedAt || i.serviceDates);
    EXPECT_FALSE(i.deleted);

    // An empty status is a present text and stays empty instead of becoming "open", and
    // "Insurance" keeps its capital letter. The numeric invoice number is turned into text. Empty
    // or damaged date texts do not throw here: created_at falls back to the clock, the other two
    // become none.
    const Invoice s = Invoice::fromJson(invoiceRow(j(R"({"status":"","type":"storno","payer_type":"Insurance",
        "public_invoice_number":2025001,"created_at":"","issued_at":"","datev_exported_at":"kaputt"})")));
    EXPECT_EQ(s.status, QString());
    EXPECT_EQ(s.type, u"storno"_qs);
    EXPECT_EQ(s.payerType, u"Insurance"_qs);
    EXPECT_EQ(s.publicInvoiceNumber, u"2025001"_qs);
    EXPECT_EQ(s.createdAt, kNow);
    EXPECT_FALSE(s.issuedAt);
    EXPECT_FALSE(s.datevExportedAt);

    // A time with a zone is converted to local time, whereas a plain date is taken as local
    // midnight.
    const Invoice z =
        Invoice::fromJson(invoiceRow(j(R"({"created_at":"2024-03-05T10:00:00Z","issued_at":"2024-03-06"})")));
    EXPECT_EQ(z.createdAt, Timestamp::utcFromParts(QDate(2024, 3, 5), QTime(10, 0)).toLocal());
    EXPECT_FALSE(z.createdAt.isUtc());
    EXPECT_EQ(z.issuedAt, Timestamp::localMidnight(QDate(2024, 3, 6)));
}

// The same JSON forms are given to both readers to keep their number rules apart: 7.0 is no id for
// an invoice but is 7 for an item.
TEST(InvoiceReader, IdRulesDifferFromTheItem) {
    // Invoice: whole-number texts only; a real gives none, and none fails on the two owners.
    EXPECT_FALSE(Invoice::fromJson(invoiceRow(j(R"({"id":7.0})"))).id);
    EXPECT_EQ(Invoice::fromJson(invoiceRow(j(R"({"id":"7","prescription_id":12})"))).id, 7);
    EXPECT_EQ(Invoice::fromJson(invoiceRow(j(R"({"prescription_id":"12"})"))).prescriptionId, 12);
    EXPECT_FALSE(Invoice::fromJson(invoiceRow(j(R"({"prescription_id":"x"})"))).prescriptionId);
    // These rows are written out in full because the owner ids themselves are under test.
    EXPECT_EQ(Invoice::fromJson(j(R"({"office_id":"3","patient_id":4})")).officeId, 3);
    EXPECT_THROW(Invoice::fromJson(j(R"({"office_id":7.0,"patient_id":4})")), TypeError);
    EXPECT_THROW(Invoice::fromJson(j(R"({"office_id":3})")), TypeError);
    EXPECT_THROW(Invoice::fromJson(j(R"({"office_id":3,"patient_id":"vier"})")), TypeError);

    // Item: whole or real, cut toward zero.
    const Json item = j(R"({"id":7.0,"invoice_id":"9","office_id":3,"quantity":2.9,"unit_price_cents":"-2.9",
                            "total_cents":"-580","appointment_id":"1e2"})");
    // Cutting goes toward zero, so "-2.9" gives -2 and not -3, and 2.9 gives 2. The text "1e2"
    // passes as a real and gives 100.
    const InvoiceItem it = InvoiceItem::fromJson(item);
    EXPECT_EQ(it.id, 7);
    EXPECT_EQ(it.invoiceId, 9);
    EXPECT_EQ(it.quantity, 2);
    EXPECT_EQ(it.unitPriceCents, -2);
    EXPECT_EQ(it.totalCents, -580);
    EXPECT_EQ(it.appointmentId, 100);
    // The item reader does not replace a comma, unlike the money reader, so "2,5" gives none.
    EXPECT_FALSE(InvoiceItem::fromJson(j(R"({"invoice_id":1,"office_id":2,"appointment_id":"2,5"})")).appointmentId);
    EXPECT_THROW(InvoiceItem::fromJson(j(R"({"office_id":3})")), TypeError);
    EXPECT_THROW(InvoiceItem::fromJson(j(R"({"invoice_id":"neun","office_id":3})")), TypeError);
}

// Only the mandatory ids are present, so quantity must come out as 1 and both amounts as 0.
TEST(InvoiceReader, ItemDefaults) {
    ScopedFixedClock clock(kNow);
    const InvoiceItem it = InvoiceItem::fromJson(j(R"({"invoice_id":1,"office_id":2})"));
    EXPECT_EQ(it.quantity, 1);
    EXPECT_EQ(it.unitPriceCents, 0);
    EXPECT_EQ(it.totalCents, 0);
    EXPECT_EQ(it.description, QString());
    EXPECT_EQ(it.createdAt, kNow);
    EXPECT_FALSE(it.id || it.appointmentId);
    EXPECT_FALSE(it.deleted);
}

// Neither 1, 0 nor "false" is accepted in place of a boolean; null counts as absent and gives
// false.
TEST(InvoiceReader, DeletedMustBeABoolean) {
    EXPECT_TRUE(Invoice::fromJson(invoiceRow(j(R"({"deleted":true})"))).deleted);
    EXPECT_THROW(Invoice::fromJson(invoiceRow(j(R"({"deleted":1})"))), TypeError);
    EXPECT_THROW(Invoice::fromJson(invoiceRow(j(R"({"deleted":"false"})"))), TypeError);
    EXPECT_THROW(InvoiceItem::fromJson(j(R"({"invoice_id":1,"office_id":2,"deleted":0})")), TypeError);
    EXPECT_FALSE(InvoiceItem::fromJson(j(R"({"invoice_id":1,"office_id":2,"deleted":null})")).deleted);
}

// An array is written anew in compact form, so its blanks disappear and the number 7 stays a
// number. A text is stored as it stands: the blank after the comma in the fifth case remains, and
// so do the outer blanks of " x ".
TEST(InvoiceReader, ServiceDatesColumn) {
    struct Case {
        const char* value;
        const char* stored;  // nullptr: none
    };
    const Case cases[] = {
        {"[]", nullptr},
        {R"(["2024-03-05"])", R"(["2024-03-05"])"},
        {R"([ "2024-03-05" , 7 ])", R"(["2024-03-05",7])"},
        {R"("   ")", nullptr},
        {R"("[\"2024-03-05\", \"2024-03-12\"]")", R"(["2024-03-05", "2024-03-12"])"},
        {R"(" x ")", " x "},
        {"null", nullptr},
    };
    for (const auto& c : cases) {
        Json row = invoiceRow(Json::object());
        row["service_dates"] = j(c.value);
        const auto got = Invoice::fromJson(row).serviceDates;
        EXPECT_EQ(got, c.stored ? std::optional<QString>(QString::fromUtf8(c.stored)) : std::nullopt) << c.value;
    }
}

TEST(InvoiceServiceDates, Encode) {
    EXPECT_FALSE(Invoice::encodeServiceDates({}));
    // One minute before midnight shows that only the day is written and no time rounds it up.
    const auto t = [](int y, int m, int d) { return Timestamp::localFromParts(QDate(y, m, d), QTime(23, 59)); };
    EXPECT_EQ(Invoice::encodeServiceDates({t(2024, 3, 5), t(2024, 3, 12)}), uR"(["2024-03-05","2024-03-12"])"_qs);
    // The list is neither sorted nor freed of duplicates.
    EXPECT_EQ(Invoice::encodeServiceDates({t(2024, 3, 12), t(2024, 3, 5), t(2024, 3, 5)}),
              uR"(["2024-03-12","2024-03-05","2024-03-05"])"_qs);
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(Invoice::encodeServiceDates({t(987, 1, 2)}), uR"(["0987-01-02"])"_qs);
    // A UTC value gives its UTC date, not the local one.
    EXPECT_EQ(Invoice::encodeServiceDates({Timestamp::utcFromParts(QDate(2024, 3, 5), QTime(23, 30))}),
              uR"(["2024-03-05"])"_qs);
}

// Each expected value is a local midnight, whatever time or zone the stored text has.
TEST(InvoiceServiceDates, List) {
    // Sets the stored text directly, without fromJson, so blank texts and "[]" reach
    // serviceDateList as they are.
    auto list = [](const char* stored) {
        Invoice i{.officeId = 1,
                  .patientId = 2,
                  .serviceDates = stored ? std::optional<QString>(QString::fromUtf8(stored)) : std::nullopt};
        return i.serviceDateList();
    };
    const auto mid = [](int y, int m, int d) { return Timestamp::localMidnight(QDate(y, m, d)); };
    EXPECT_FALSE(list(nullptr));
    EXPECT_FALSE(list("  "));
    EXPECT_FALSE(list("kein json"));
    EXPECT_FALSE(list(R"({"a":"2024-03-05"})"));
    // Every item is dropped here, and an empty result is reported as none, not as an empty list.
    EXPECT_FALSE(list(R"(["x", 5, null])"));
    EXPECT_FALSE(list("[]"));
    EXPECT_EQ(list(R"(["2024-03-05T23:30:00Z"])"), std::vector<Timestamp>{mid(2024, 3, 5)});
    // The UTC instant is 23:00 on 4 March; only the added two hours bring back the written 5
    // March.
    EXPECT_EQ(list(R"(["2024-03-05T01:00:00+02:00"])"), std::vector<Timestamp>{mid(2024, 3, 5)});
    // The opposite direction: 22:00 at -05:00 is 03:00 UTC on 6 March, and taking off 300 minutes
    // gives 5 March.
    EXPECT_EQ(list(R"(["2024-03-05T22:00:00-05:00"])"), std::vector<Timestamp>{mid(2024, 3, 5)});
    // One unreadable item does not spoil the list, and the repeated day appears twice.
    EXPECT_EQ(list(R"(["2024-03-12", "nope", "2024-03-05", "2024-03-12T08:00"])"),
              (std::vector<Timestamp>{mid(2024, 3, 12), mid(2024, 3, 5), mid(2024, 3, 12)}));
    // Round trip through the encoder keeps the days.
    Invoice i{.officeId = 1,
              .patientId = 2,
              .serviceDates = Invoice::encodeServiceDates({mid(2024, 10, 27), mid(2024, 3, 31)})};
    // In central Europe these are the clock change days of 2024, with 25 and 23 hours; both must
    // keep their date and the given order.
    EXPECT_EQ(i.serviceDateList(), (std::vector<Timestamp>{mid(2024, 10, 27), mid(2024, 3, 31)}));
}

// The key list is compared in order, so moving a set call in Invoice::toJson breaks this test even
// when all the values stay right.
TEST(InvoiceWriter, SixteenKeysInOrderWithEncipheredNotes) {
    const Invoice bare{.officeId = 3,
                       .patientId = 4,
                       .createdAt = Timestamp::localFromParts(QDate(2024, 1, 15), QTime(8, 0)),
                       .payerType = u"self_pay"_qs,
                       .type = u"prescription"_qs,
                       .status = u"draft"_qs,
                       .currency = u"EUR"_qs,
                       .totalCents = 4250};
    const Json w = bare.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : w.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "office_id", "patient_id", "prescription_id", "created_at",
                                              "public_invoice_number", "payer_type", "type", "status", "currency",
                                              "total_cents", "notes", "datev_exported_at", "issued_at", "service_dates",
                                              "deleted"}));
    // Fields without a value are written as null; their keys are not left out.
    for (const char* k :
         {"id", "prescription_id", "public_invoice_number", "notes", "datev_exported_at", "issued_at", "service_dates"})
        EXPECT_TRUE(w[k].is_null()) << k;
    EXPECT_EQ(w["created_at"], bare.createdAt.toIsoUtc().toStdString());
    EXPECT_EQ(w["total_cents"], 4250);
    // The number type matters beyond the value: 4250.0 would equal 4250 in the check above, but
    // parseMoneyToCents would read it back as euros and give 425000.
    EXPECT_TRUE(w["total_cents"].is_number_integer());
    EXPECT_EQ(w["deleted"], false);

    Invoice full = bare;
    full.id = 11;
    full.notes = u"Bitte bis Monatsende zahlen."_qs;
    // The last argument is in microseconds and appears as ".000250" in the written text.
    full.issuedAt = Timestamp::utcFromParts(QDate(2024, 1, 16), QTime(9, 0), 250);
    full.serviceDates = uR"(["2024-01-10","2024-01-12"])"_qs;
    const Json fw = full.toJson();
    ASSERT_TRUE(fw["notes"].is_string());
    EXPECT_TRUE(FieldCrypto::isEncrypted(fw["notes"]));
    EXPECT_EQ(fw["issued_at"], "2024-01-16T09:00:00.000250Z");
    // The dates leave as a real JSON array, although the Invoice holds them as text.
    EXPECT_EQ(fw["service_dates"], j(R"(["2024-01-10","2024-01-12"])"));
    EXPECT_EQ(fw["id"], 11);

    const Invoice back = Invoice::fromJson(fw);
    EXPECT_EQ(back.notes, full.notes);
    EXPECT_EQ(back.serviceDates, full.serviceDates);
    // The reader returns local values, so the UTC original has to be converted before comparing.
    EXPECT_EQ(back.issuedAt, full.issuedAt->toLocal());
    EXPECT_EQ(back.createdAt, full.createdAt);
    EXPECT_EQ(back.totalCents, 4250);

    // A stored text that is no JSON goes back as the text it came as.
    full.serviceDates = u"5.3.2024"_qs;
    EXPECT_EQ(full.toJson()["service_dates"], "5.3.2024");
}

// The total is 6 * -2350 = -14100, but toJson writes what it is given and does not compute it.
TEST(InvoiceWriter, ItemTenKeysWithEncipheredDescription) {
    const InvoiceItem it{.invoiceId = 9,
                         .officeId = 3,
                         .description = u"Krankengymnastik (KG)"_qs,
                         .quantity = 6,
                         .unitPriceCents = -2350,
                         .totalCents = -14100,
                         .createdAt = Timestamp::localFromParts(QDate(2024, 7, 1), QTime(12, 0))};
    const Json w = it.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : w.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "invoice_id", "office_id", "appointment_id", "description",
                                              "quantity", "unit_price_cents", "total_cents", "created_at", "deleted"}));
    EXPECT_TRUE(w["id"].is_null());
    EXPECT_TRUE(w["appointment_id"].is_null());
    EXPECT_TRUE(FieldCrypto::isEncrypted(w["description"]));
    // Reading the written row back proves that the description deciphers to the same text and that
    // negative amounts keep their sign.
    const InvoiceItem back = InvoiceItem::fromJson(w);
    EXPECT_EQ(back.description, it.description);
    EXPECT_EQ(back.totalCents, -14100);
    EXPECT_EQ(back.createdAt, it.createdAt);
}

// Values with the "enc1:" prefix are taken as enciphered, so a damaged one must throw instead of
// being passed on as if it were a plain text.
TEST(InvoiceReader, DamagedCipherTextFails) {
    EXPECT_THROW(Invoice::fromJson(invoiceRow(j(R"({"notes":"enc1:nodot"})"))), FormatError);
    EXPECT_THROW(InvoiceItem::fromJson(j(R"({"invoice_id":1,"office_id":2,"description":"enc1:AAAA.AAAA"})")),
                 FormatError);
    // Plain texts pass unchanged.
    EXPECT_EQ(Invoice::fromJson(invoiceRow(j(R"({"notes":"offen"})"))).notes, u"offen"_qs);
}

}  // namespace
}  // namespace halvex
