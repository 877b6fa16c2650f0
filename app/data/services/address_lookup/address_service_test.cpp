#include "data/services/address_lookup/address_service.h"

#include "core/debug_log.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// The server function as the test scripts it: records each request and answers when the test
// releases it (immediately unless held).
struct FakeLookup {
    struct Call {
        Json body;
        std::shared_ptr<Stream<Json>> answer;
    };
    std::vector<Call> calls;
    bool hold = false;
    std::function<Json(const Json&)> respond = [](const Json&) {
        return Json{{"ok", true}, {"results", Json::array()}};
    };

    FunctionInvoker invoker() {
        return [this](QString name, Json body) -> QCoro::Task<Json> {
            EXPECT_EQ(name, u"lookup_address"_qs);
            auto answer = std::make_shared<Stream<Json>>(Stream<Json>::replaying());
            calls.push_back({body, answer});
            if (!hold) answer->add(respond(body));
            const std::optional<Json> a = co_await answer->first();
            if (a->is_string()) throw std::runtime_error(a->get<std::string>());
            co_return *a;
        };
    }
};

Json localities(std::initializer_list<std::pair<const char*, const char*>> list) {
    Json results = Json::array();
    for (const auto& [code, name] : list)
        results.push_back({{"postalCode", code}, {"name", name}, {"municipality", {{"key", "091620000000"}}}});
    return Json{{"ok", true}, {"results", results}};
}

QStringList names(const QList<Locality>& list) {
    QStringList out;
    for (const Locality& l : list) out << l.postalCode + u' ' + l.name;
    return out;
}

TEST(AddressServiceTest, PostalCodesOfOtherShapesMakeNoRequest) {
    FakeLookup fake;
    fake.respond = [](const Json&) { return localities({{"80331", "München"}}); };
    DebugLogCapture log;
    AddressServiceImpl service(fake.invoker());
    EXPECT_TRUE(log.contains(u"AddressService initialized (Supabase edge proxy)."_qs));
    std::vector<QList<Locality>> got;
    auto sub = service.localityResults().listen([&](const QList<Locality>& l) { got.push_back(l); });
    for (const QString& input : {u"8033"_qs, u"8033a"_qs, u"803311"_qs, u""_qs}) service.setPostalCodeInput(input);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 4; }));
    EXPECT_TRUE(fake.calls.empty());
    for (const auto& l : got) EXPECT_TRUE(l.isEmpty());
    EXPECT_TRUE(log.contains(u"Address search query '8033a' is not a 5-digit postal code. Operation skipped."_qs));

    service.setPostalCodeInput(u" 80331 "_qs);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 5; }));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].body, Json({{"type", "locality"}, {"postal_code", "80331"}}));
    EXPECT_EQ(names(got.back()), QStringList{u"80331 München"_qs});
    // The same value again makes no new lookup.
    service.setPostalCodeInput(u" 80331 "_qs);
    test::spinFor(20);
    EXPECT_EQ(fake.calls.size(), 1u);
}

TEST(AddressServiceTest, ANewerPostalCodeDropsTheAnswerForAnOlderOne) {
    FakeLookup fake;
    fake.hold = true;
    AddressServiceImpl service(fake.invoker());
    std::vector<QList<Locality>> got;
    auto sub = service.localityResults().listen([&](const QList<Locality>& l) { got.push_back(l); });
    service.setPostalCodeInput(u"80331"_qs);
    service.setPostalCodeInput(u"10115"_qs);
    ASSERT_EQ(fake.calls.size(), 2u);
    fake.calls[1].answer->add(localities({{"10115", "Berlin"}}));
    ASSERT_TRUE(test::spinUntil([&] { return !got.empty(); }));
    fake.calls[0].answer->add(localities({{"80331", "München"}}));
    test::spinFor(30);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(names(got[0]), QStringList{u"10115 Berlin"_qs});

    // Each read of the stream has its own lookups; a late listener starts with the latest input.
    fake.hold = false;
    std::vector<QList<Locality>> second;
    auto sub2 = service.localityResults().listen([&](const QList<Locality>& l) { second.push_back(l); });
    ASSERT_TRUE(test::spinUntil([&] { return !second.empty(); }));
    EXPECT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[2].body["postal_code"], "10115");
}

TEST(AddressServiceTest, UnexpectedAnswersAndFailuresGiveEmptyLists) {
    struct Case {
        Json answer;  // a text: the call fails with it
        QString line;
    };
    const std::vector<Case> cases = {
        {Json{{"ok", false}}, uR"(⚠️ lookup_address (locality) unexpected payload: {"ok":false})"_qs},
        {Json{{"results", Json::array()}},
         uR"(⚠️ lookup_address (locality) unexpected payload: {"results":[]})"_qs},
        {Json{{"ok", true}, {"results", Json::array({{{"postalCode", "80331"}, {"name", "München"}}})}},
         u"❌ lookup_address (locality) failed for '80331': result without municipality"_qs},
        {Json("not_configured"), u"❌ lookup_address (locality) failed for '80331': not_configured"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        DebugLogCapture log;
        FakeLookup fake;
        fake.respond = [&](const Json&) { return c.answer; };
        EXPECT_TRUE(test::await(AddressServiceImpl::findLocalities(fake.invoker(), u"80331"_qs)).isEmpty());
        EXPECT_TRUE(log.contains(c.line)) << log.lines().join(u'\n').toStdString();
    }
    // A missing list counts as empty.
    FakeLookup fake;
    fake.respond = [](const Json&) { return Json{{"ok", true}}; };
    DebugLogCapture log;
    EXPECT_TRUE(test::await(AddressServiceImpl::findStreets(fake.invoker(), {u"80331"_qs, u"München"_qs}, u"Mar"_qs))
                    .isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    fake.respond = [](const Json&) { return Json{{"ok", false}}; };
    EXPECT_TRUE(test::await(AddressServiceImpl::findStreets(fake.invoker(), {u"80331"_qs, u"München"_qs}, u"Mar"_qs))
                    .isEmpty());
    EXPECT_TRUE(log.contains(uR"(⚠️ lookup_address (streets) unexpected payload: {"ok":false})"_qs));
    fake.respond = [](const Json&) { return Json("down"); };
    EXPECT_TRUE(test::await(AddressServiceImpl::findStreets(fake.invoker(), {u"80331"_qs, u"München"_qs}, u"Mar"_qs))
                    .isEmpty());
    EXPECT_TRUE(log.contains(u"❌ lookup_address (streets) failed for 'Mar' in 'München': down"_qs));
}

TEST(AddressServiceTest, StreetLookupsAreDebouncedAndFollowTheSelectedLocality) {
    FakeLookup fake;
    fake.respond = [](const Json& body) {
        return Json{{"ok", true}, {"results", Json::array({{{"name", body["query"].get<std::string>() + "straße"}}})}};
    };
    AddressServiceImpl service(fake.invoker());
    std::vector<QStringList> got;
    auto sub = service.streetResults().listen([&](const QList<Street>& list) {
        QStringList n;
        for (const Street& s : list) n << s.name;
        got.push_back(n);
    });
    // Without a locality the results are empty, whatever is typed.
    service.setStreetQueryInput(u"Mar"_qs);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 1; }));
    EXPECT_TRUE(got[0].isEmpty());
    EXPECT_TRUE(fake.calls.empty());

    const auto munich = std::make_shared<const Locality>(Locality{u"80331"_qs, u"München"_qs});
    service.setSelectedLocalityObject(munich);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 2; }));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].body, Json({{"type", "streets"},
                                        {"postal_code", "80331"},
                                        {"locality", "München"},
                                        {"query", "Mar"},
                                        {"page_size", 50}}));

    // Fast typing: one lookup after the last keystroke, with the text as typed.
    for (const QString& text : {u"Mari"_qs, u"Marie"_qs, u"Marien "_qs}) service.setStreetQueryInput(text);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 3; }));
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[1].body["query"], "Marien ");
    EXPECT_EQ(got[2], QStringList{u"Marien straße"_qs});

    // Another locality object with the same text: a new lookup at once, before any debounce.
    const auto again = std::make_shared<const Locality>(*munich);
    service.setSelectedLocalityObject(again);
    EXPECT_EQ(fake.calls.size(), 3u);
    // The same object again: nothing.
    service.setSelectedLocalityObject(again);
    test::spinFor(20);
    EXPECT_EQ(fake.calls.size(), 3u);
    // An empty query gives an empty list without a request.
    service.setStreetQueryInput(u""_qs);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 5 && got.back().isEmpty(); }));
    EXPECT_EQ(fake.calls.size(), 3u);
}

TEST(AddressServiceTest, StreetSuggestionsNameEachStreetOnceInTheAnswersOrder) {
    const QList<Street> answer{{u"Hauptstraße"_qs}, {u"Am Markt"_qs}, {u"Hauptstraße"_qs}, {u"Bahnhofweg"_qs}, {u"Am Markt"_qs}};
    EXPECT_EQ(streetsOnceByName(answer),
              (std::vector<Street>{{u"Hauptstraße"_qs}, {u"Am Markt"_qs}, {u"Bahnhofweg"_qs}}));
    EXPECT_TRUE(streetsOnceByName({}).empty());
}

}  // namespace
