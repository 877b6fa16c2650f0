#include "data/entities/db/gkv_billing_run.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/errors.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Json j(const char* text) { return Json::parse(text); }

Json row(const char* extra = "{}") {
    Json r = {{"prescription_ids", Json::array()}};
    const Json more = j(extra);
    for (const auto& [k, v] : more.items()) r[k] = v;
    return r;
}

TEST(GkvBillingRunReader, Defaults) {
    const Timestamp now = Timestamp::localFromParts(QDate(2025, 2, 3), QTime(10, 0));
    ScopedFixedClock clock(now);
    const GkvBillingRun g = GkvBillingRun::fromJson(row());
    EXPECT_FALSE(g.id);
    EXPECT_EQ(g.officeId, 0);
    EXPECT_EQ(g.createdAt, now);
    EXPECT_EQ(g.insurerName, QString());
    EXPECT_FALSE(g.insurerIk);
    EXPECT_TRUE(g.prescriptionIds.isEmpty());
    EXPECT_EQ(g.totalCents, 0);
    EXPECT_EQ(g.coPaymentCents, 0);
    EXPECT_EQ(g.status, u"created"_qs);
    EXPECT_FALSE(g.deleted);
    EXPECT_EQ(GkvBillingRun::fromJson(row(R"({"created_at":null})")).createdAt, now);
}

TEST(GkvBillingRunReader, StrictKinds) {
    const char* bad[] = {
        R"({"id":"7"})",
        R"({"office_id":1.0})",
        R"({"total_cents":1200.0})",
        R"({"co_payment_cents":"10"})",
        R"({"insurer_name":5})",
        R"({"insurer_ik":101234567})",
        R"({"status":1})",
        R"({"deleted":0})",
        R"({"created_at":12})",
    };
    for (const char* b : bad) EXPECT_THROW(GkvBillingRun::fromJson(row(b)), TypeError) << b;
    EXPECT_THROW(GkvBillingRun::fromJson(row(R"({"created_at":""})")), FormatError);
    EXPECT_THROW(GkvBillingRun::fromJson(row(R"({"created_at":"03.02.2025"})")), FormatError);
    const auto g = GkvBillingRun::fromJson(row(R"({"created_at":"2025-02-03T09:00:00Z","status":"Submitted"})"));
    EXPECT_EQ(g.createdAt, Timestamp::utcFromParts(QDate(2025, 2, 3), QTime(9, 0)).toLocal());
    EXPECT_EQ(g.status, u"Submitted"_qs);  // as read
}

TEST(GkvBillingRunReader, PrescriptionIdsAsTexts) {
    const struct {
        const char* value;
        QStringList ids;
    } cases[] = {
        {"[12, 34]", {u"12"_qs, u"34"_qs}},
        {R"(["12", 34])", {u"12"_qs, u"34"_qs}},
        {"[]", {}},
        {R"("[12,34]")", {u"12"_qs, u"34"_qs}},
        {R"("[\"5\"]")", {u"5"_qs}},
        // Items that are no id are kept by their text form; the readers of the list pass over them.
        {R"([12, "x"])", {u"12"_qs, u"x"_qs}},
        {R"(["R-7", " 8"])", {u"R-7"_qs, u" 8"_qs}},
        {"[1.5, null, [1]]", {u"1.5"_qs, u"null"_qs, u"[1]"_qs}},
    };
    for (const auto& c : cases) {
        DebugLogCapture log;
        Json r = row();
        r["prescription_ids"] = j(c.value);
        EXPECT_EQ(GkvBillingRun::fromJson(r).prescriptionIds, c.ids) << c.value;
        EXPECT_TRUE(log.lines().isEmpty()) << c.value;
    }
}

TEST(GkvBillingRunReader, PrescriptionIdsThatAreNoListReadAsNoneAndAreLogged) {
    const char* bad[] = {R"("")", R"("12,34")", "12", R"({"a":1})", R"("{1,2}")", R"("12")"};
    for (const char* b : bad) {
        DebugLogCapture log;
        Json r = row(R"({"id":7})");
        r["prescription_ids"] = j(b);
        EXPECT_TRUE(GkvBillingRun::fromJson(r).prescriptionIds.isEmpty()) << b;
        ASSERT_EQ(log.lines().size(), 1) << b;
        EXPECT_TRUE(log.lines().front().startsWith(u"⚠️ GKV billing run 7: prescription_ids is no list"_qs)) << b;
    }
    for (const char* absent : {"null", ""}) {
        Json r = row();
        if (*absent) r["prescription_ids"] = j(absent);
        else r.erase("prescription_ids");
        EXPECT_TRUE(GkvBillingRun::fromJson(r).prescriptionIds.isEmpty()) << absent;
    }
}

TEST(GkvBillingRun, RunNumberAndClaim) {
    EXPECT_EQ(GkvBillingRun{.id = 7}.runNumber(), u"GKV-7"_qs);
    EXPECT_EQ(GkvBillingRun{}.runNumber(), u"GKV-?"_qs);
    EXPECT_EQ((GkvBillingRun{.totalCents = 15000, .coPaymentCents = 2000}).claimedCents(), 13000);
}

TEST(GkvBillingRunWriter, TenKeysAndRoundTrip) {
    const GkvBillingRun g{.officeId = 2,
                          .createdAt = Timestamp::localFromParts(QDate(2025, 3, 30), QTime(2, 30)),
                          .insurerName = u"AOK Bayern"_qs,
                          .prescriptionIds = {u"12"_qs, u"34"_qs},
                          .totalCents = 15000,
                          .coPaymentCents = 2000,
                          .status = u"created"_qs};
    const Json w = g.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : w.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "office_id", "created_at", "insurer_name", "insurer_ik",
                                        "prescription_ids", "total_cents", "co_payment_cents", "status", "deleted"}));
    EXPECT_TRUE(w["id"].is_null());
    EXPECT_TRUE(w["insurer_ik"].is_null());
    EXPECT_EQ(w["prescription_ids"], j(R"(["12","34"])"));
    EXPECT_EQ(w["created_at"], g.createdAt.toIsoUtc().toStdString());
    const GkvBillingRun back = GkvBillingRun::fromJson(w);
    EXPECT_EQ(back.prescriptionIds, g.prescriptionIds);
    EXPECT_EQ(back.createdAt, g.createdAt);
    EXPECT_EQ(back.totalCents, 15000);
}

}  // namespace
}  // namespace halvex
