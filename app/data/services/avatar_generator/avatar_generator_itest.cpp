#include "data/services/avatar_generator/avatar_generator_service.h"

#include "core/debug_log.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Scripts the next answer of the avatar function for one description.
void script(const QString& description, int status, const Json& body) {
    // The answer is tied to the description, so callers must script the trimmed text that the
    // service sends.
    scriptFunction("gemini_avatar", Json{{"description", description.toStdString()}}, status, body);
}

// Counts logged requests with exactly this description; psql returns text, hence the trimming and
// conversion.
qint64 calls(const QString& description) {
    return StandIn::instance()
        .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'gemini_avatar' "
              "AND request->>'description' = '%1'"_qs.arg(description))
        .trimmed()
        .toLongLong();
}

TEST(AvatarGeneratorTest, AsksTheServerFunctionAndDecodesThePicture) {
    const Practice practice = createPractice(u"Praxis Avatar"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    AvatarGeneratorServiceImpl service(*admin);
    // The random part makes the description unique, so the count at the end covers this run alone.
    const QString looks = u"Glatze, Bart "_qs + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Only the PNG signature and some text: the service hands on the bytes without checking that
    // they form an image.
    const QByteArray png("\x89PNG\r\n\x1a\n gezeichnet");

    script(looks, 200, {{"image_base64", png.toBase64().toStdString()}});
    // The added blanks must be gone from the request, otherwise the scripted answer would not
    // match.
    EXPECT_EQ(await(service.generate(u"#06675f"_qs, u"  "_qs + looks + u"  "_qs)), png);
    const Json request = Json::parse(StandIn::instance()
                                         .psql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'gemini_avatar' "
                                               "AND request->>'description' = '%1' ORDER BY id DESC LIMIT 1"_qs.arg(looks))
                                         .trimmed()
                                         .toStdString());
    // Both sides become plain nlohmann::json, where the order of an object's keys does not affect
    // equality.
    EXPECT_EQ(nlohmann::json::parse(request.dump()),
              nlohmann::json({{"accent_color", "#06675f"}, {"description", looks.toStdString()}}));

    // Answers without a picture, error answers and the unconfigured function give nothing.
    DebugLogCapture log;
    script(looks, 200, {{"image_base64", ""}});
    EXPECT_EQ(await(service.generate(u"#06675f"_qs, looks)), std::nullopt);
    script(looks, 422, {{"error", "blocked"}, {"detail", "Beschreibung abgelehnt"}});
    EXPECT_EQ(await(service.generate(u"#06675f"_qs, looks)), std::nullopt);
    EXPECT_TRUE(log.contains(u"❌ Avatar konnte nicht erzeugt werden (422): Beschreibung abgelehnt"_qs))
        << log.lines().join(u'\n').toStdString();
    // Nothing is scripted for this call, so the function answers as unconfigured, with 503.
    EXPECT_EQ(await(service.generate(u"#06675f"_qs, looks)), std::nullopt);
    EXPECT_FALSE(log.lines().filter(u"❌ Avatar konnte nicht erzeugt werden (503): "_qs).isEmpty())
        << log.lines().join(u'\n').toStdString();
    // One picture, one empty picture, one 422 and one unscripted call make four; failures are not
    // retried.
    EXPECT_EQ(calls(looks), 4);
}

TEST(AvatarGeneratorTest, ShortDescriptionsAreNotSent) {
    const Practice practice = createPractice(u"Praxis Avatar kurz"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    AvatarGeneratorServiceImpl service(*admin);
    // Six characters, but two after trimming, which is under the limit of three.
    EXPECT_EQ(await(service.generate(u"#000000"_qs, u"  ab  "_qs)), std::nullopt);
    EXPECT_EQ(calls(u"ab"_qs), 0);
    // Three characters are sent (the unconfigured function answers nothing).
    EXPECT_EQ(await(service.generate(u"#000000"_qs, u" abc "_qs)), std::nullopt);
    // This description is the same in every run and the log may hold older rows, so only a lower
    // bound is checked.
    EXPECT_GE(calls(u"abc"_qs), 1);
}

}  // namespace
}  // namespace halvex
