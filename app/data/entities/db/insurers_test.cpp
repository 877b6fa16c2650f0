#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/gkv_tariff.h"
#include "data/entities/db/health_insurer.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Json j(const char* text) { return Json::parse(text); }

std::vector<std::string> keysOf(const Json& w) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : w.items()) keys.push_back(k);
    return keys;
}

TEST(HealthInsurerReader, EmptyRowAndStrictKinds) {
    const HealthInsurer h = HealthInsurer::fromJson(Json::object());
    EXPECT_EQ(h.officeId, 0);
    EXPECT_EQ(h.name, QString());
    EXPECT_EQ(h.ik, QString());
    EXPECT_FALSE(h.id || h.dataAcceptancePointIk || h.vknr || h.payerGroup || h.validFrom || h.validTo);
    EXPECT_FALSE(h.deleted);

    for (const char* b : {R"({"ik":108310400})", R"({"id":1.0})", R"({"office_id":"1"})", R"({"deleted":1})",
                          R"({"valid_from":20250101})"})
        EXPECT_THROW(HealthInsurer::fromJson(j(b)), TypeError) << b;
    EXPECT_THROW(HealthInsurer::fromJson(j(R"({"valid_to":"31.12.2025"})")), FormatError);
}

TEST(HealthInsurer, ValidityDaysKeepTheirDate) {
    const HealthInsurer h = HealthInsurer::fromJson(j(
        R"({"id":5,"office_id":1,"name":"AOK Bayern","ik":"108310400","valid_from":"2025-01-01","valid_to":"2025-12-31T00:00:00"})"));
    EXPECT_EQ(h.validFrom, Timestamp::localMidnight(QDate(2025, 1, 1)));
    EXPECT_EQ(h.validTo, Timestamp::localMidnight(QDate(2025, 12, 31)));
    const Json w = h.toJson();
    EXPECT_EQ(keysOf(w), (std::vector<std::string>{"id", "office_id", "name", "ik", "data_acceptance_point_ik", "vknr",
                                                   "payer_group", "valid_from", "valid_to", "deleted"}));
    // Written as the calendar day, not as the UTC instant of local midnight (23:00 the day before in winter).
    EXPECT_EQ(w["valid_from"], "2025-01-01");
    EXPECT_EQ(w["valid_to"], "2025-12-31");
    EXPECT_TRUE(w["vknr"].is_null());
    const HealthInsurer back = HealthInsurer::fromJson(w);
    EXPECT_EQ(back.validFrom, h.validFrom);
    EXPECT_EQ(back.validTo, h.validTo);

    // A value with a zone is read as that instant in local time and written as its local day.
    const HealthInsurer z = HealthInsurer::fromJson(j(R"({"valid_from":"2024-12-31T23:00:00Z"})"));
    EXPECT_EQ(z.validFrom, Timestamp::utcFromParts(QDate(2024, 12, 31), QTime(23, 0)).toLocal());
    EXPECT_EQ(z.toJson()["valid_from"], z.validFrom->date().toString(Qt::ISODate).toStdString());
}

TEST(GkvTariffReader, DefaultsAndKinds) {
    const GkvTariff t = GkvTariff::fromJson(j(R"({"position_number":"X0501"})"));
    EXPECT_TRUE(t.coPaymentApplicable);
    EXPECT_EQ(t.priceCents, 0);
    EXPECT_EQ(t.officeId, 0);
    EXPECT_EQ(t.positionNumber, u"X0501"_qs);
    EXPECT_FALSE(GkvTariff::fromJson(j(R"({"co_payment_applicable":false})")).coPaymentApplicable);
    for (const char* b : {R"({"price_cents":23.5})", R"({"price_cents":"2350"})", R"({"co_payment_applicable":0})",
                          R"({"insurer_ik":108310400})", R"({"position_number":501})"})
        EXPECT_THROW(GkvTariff::fromJson(j(b)), TypeError) << b;

    const GkvTariff full = GkvTariff::fromJson(j(
        R"({"id":2,"office_id":1,"position_number":"X0501","insurer_ik":"","price_cents":2350,"valid_from":"2025-03-01"})"));
    const Json w = full.toJson();
    EXPECT_EQ(keysOf(w),
              (std::vector<std::string>{"id", "office_id", "position_number", "insurer_ik", "region", "description",
                                        "price_cents", "co_payment_applicable", "valid_from", "deleted"}));
    EXPECT_EQ(w["valid_from"], "2025-03-01");
    EXPECT_EQ(w["insurer_ik"], "");
    EXPECT_EQ(w["co_payment_applicable"], true);
}

TEST(AccidentInsurerReader, RequiredKeys) {
    EXPECT_THROW(AccidentInsurer::fromJson(j(R"({"name":"BG ETEM"})")), TypeError);
    EXPECT_THROW(AccidentInsurer::fromJson(j(R"({"office_id":1,"name":null})")), TypeError);
    EXPECT_THROW(AccidentInsurer::fromJson(j(R"({"office_id":1,"name":"BG","zip":80331})")), TypeError);
    const AccidentInsurer a = AccidentInsurer::fromJson(j(R"({"office_id":1,"name":"BG ETEM"})"));
    EXPECT_FALSE(a.id || a.ik || a.street || a.houseNumber || a.zip || a.city || a.email);
    EXPECT_FALSE(a.deleted);
    EXPECT_EQ(keysOf(a.toJson()), (std::vector<std::string>{"id", "office_id", "name", "ik", "street", "house_number",
                                                            "zip", "city", "email", "deleted"}));
}

TEST(AccidentInsurer, AddressLines) {
    const struct {
        std::optional<QString> first, second;
        const char* line;
    } cases[] = {
        {u"80331"_qs, u"München"_qs, "80331 München"},
        {std::nullopt, u"München"_qs, "München"},
        {u"   "_qs, std::nullopt, ""},
        {u" 80331 "_qs, u" München "_qs, "80331 München"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const AccidentInsurer a{
            .name = u"BG"_qs, .street = c.first, .houseNumber = c.second, .zip = c.first, .city = c.second};
        EXPECT_EQ(a.cityLine(), QString::fromUtf8(c.line));
        EXPECT_EQ(a.streetLine(), QString::fromUtf8(c.line));
    }
}

TEST(AccidentInsurer, CopyWithKeepsWhatIsNotGiven) {
    const AccidentInsurer a{
        .id = 4, .officeId = 1, .name = u"BG Bau"_qs, .zip = u"10117"_qs, .email = u"info@bg.de"_qs, .deleted = true};
    const AccidentInsurer c = a.copyWith({.name = u"BG BAU"_qs, .city = u"Berlin"_qs, .email = std::nullopt});
    EXPECT_EQ(c.id, 4);
    EXPECT_TRUE(c.deleted);
    EXPECT_EQ(c.officeId, 1);
    EXPECT_EQ(c.name, u"BG BAU"_qs);
    EXPECT_EQ(c.city, u"Berlin"_qs);
    EXPECT_EQ(c.zip, u"10117"_qs);
    EXPECT_EQ(c.email, u"info@bg.de"_qs);
    EXPECT_EQ(a.copyWith({.officeId = 9}).officeId, 9);
}

}  // namespace
}  // namespace halvex
