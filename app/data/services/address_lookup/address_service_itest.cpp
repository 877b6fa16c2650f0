#include "data/services/address_lookup/address_service.h"

#include "core/debug_log.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(AddressServiceStandInTest, WithoutAnAddressSourceTheListsStayEmpty) {
    const Practice practice = createPractice(u"Praxis Adressen"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    AddressServiceImpl service(*admin);

    // The stand-in has no address source: "not configured" becomes an empty list and a line.
    DebugLogCapture log;
    std::vector<QList<Locality>> got;
    auto sub = service.localityResults().listen([&](const QList<Locality>& l) { got.push_back(l); });
    service.setPostalCodeInput(u"80331"_qs);
    ASSERT_TRUE(spinUntil([&] { return got.size() == 1; }));
    EXPECT_TRUE(got[0].isEmpty());
    bool logged = false;
    for (const QString& line : log.lines())
        logged = logged || (line.startsWith(u"❌ lookup_address (locality) failed for '80331': "_qs) &&
                            line.contains(u"not_configured"_qs));
    EXPECT_TRUE(logged) << log.lines().join(u'\n').toStdString();

    // With a scripted source the answers come through.
    TestClient service_ = serviceClient();
    await(service_->from(u"function_script"_qs)
              .schema(u"stand_in"_qs)
              .insert(Json::array({
                  {{"name", "lookup_address"},
                   {"matcher", {{"type", "locality"}, {"postal_code", "10115"}}},
                   {"status", 200},
                   {"body",
                    {{"ok", true},
                     {"results", Json::array({{{"postalCode", "10115"},
                                               {"name", "Berlin"},
                                               {"municipality", {{"key", "110000000000"}}}}})}}}},
                  {{"name", "lookup_address"},
                   {"matcher", {{"type", "streets"}, {"locality", "Berlin"}}},
                   {"status", 200},
                   {"body", {{"ok", true}, {"results", Json::array({{{"name", "Invalidenstraße"}}})}}}},
              }))
              .execute());
    service.setPostalCodeInput(u"10115"_qs);
    ASSERT_TRUE(spinUntil([&] { return got.size() == 2; }));
    ASSERT_EQ(got[1].size(), 1);
    EXPECT_EQ(got[1][0].postalCode, u"10115"_qs);
    EXPECT_EQ(got[1][0].name, u"Berlin"_qs);

    std::vector<QList<Street>> streets;
    auto streetSub = service.streetResults().listen([&](const QList<Street>& s) { streets.push_back(s); });
    service.setSelectedLocalityObject(std::make_shared<const Locality>(got[1][0]));
    service.setStreetQueryInput(u"Inval"_qs);
    ASSERT_TRUE(spinUntil([&] { return !streets.empty(); }));
    ASSERT_EQ(streets.back().size(), 1);
    EXPECT_EQ(streets.back()[0].name, u"Invalidenstraße"_qs);
}

}  // namespace
}  // namespace halvex
