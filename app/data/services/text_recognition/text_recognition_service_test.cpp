/*
 * Checks the text recognition against a fake host, from the conversion of a single entry to the
 * full call. `ScriptedHost` stands in for the channel: a test sets `answer`, awaits `recognize`,
 * then looks at the result and at the recorded request. The host is declared before the service,
 * which keeps a plain pointer to it and must not outlive it. `answer` can be replaced between
 * calls, so one service runs through several outcomes in turn.
 */
#include "data/services/text_recognition/text_recognition_service.h"

#include "core/host_messenger.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

// A host that answers every call with one scripted answer and keeps what it was asked.
struct ScriptedHost : HostMessenger {
    MethodAnswer answer;
    QString channel, method;
    QVariant arguments;
    QCoro::Task<MethodAnswer> invokeMethod(QString c, QString m, QVariant a) override {
        channel = c;
        method = m;
        arguments = a;
        co_return MethodAnswer(answer);  // a copy: the answer serves every call
    }
};

QVariantMap entry(std::initializer_list<std::pair<QString, QVariant>> values) {
    QVariantMap m;
    for (const auto& [k, v] : values) m.insert(k, v);
    return m;
}

TEST(TextRecognitionService, ReadsOneLineFromAnEntryOfTheAnswer) {
    struct Case {
        const char* name;
        QVariantMap entry;
        OcrLine expected;
    };
    // A valid variant holding a null pointer. It passes the validity test in `isNull` and is
    // caught by the second half, unlike a missing key, which gives an invalid variant.
    const QVariant null = QVariant::fromValue(nullptr);
    const std::vector<Case> cases = {
        {"all values", entry({{u"text"_qs, u"Zeile"_qs}, {u"left"_qs, 0.125}, {u"top"_qs, 0.25}, {u"width"_qs, 0.5},
                              {u"height"_qs, 0.0625}, {u"confidence"_qs, 0.75}}),
         {u"Zeile"_qs, 0.125, 0.25, 0.5, 0.0625, 0.75}},
        {"a word without coordinates", entry({{u"text"_qs, u"Wort"_qs}}), {u"Wort"_qs, 0, 0, 0, 0, std::nullopt}},
        {"integers as numbers", entry({{u"text"_qs, u"a"_qs}, {u"left"_qs, 1}, {u"top"_qs, qint64(2)}}), {u"a"_qs, 1, 2, 0, 0, std::nullopt}},
        {"decimal texts as numbers, other texts as 0",
         entry({{u"text"_qs, u"a"_qs}, {u"left"_qs, u"0.5"_qs}, {u"top"_qs, u"oben"_qs}, {u"width"_qs, true}}),
         {u"a"_qs, 0.5, 0, 0, 0, std::nullopt}},
        {"a null confidence is absent, not 0", entry({{u"text"_qs, u"a"_qs}, {u"confidence"_qs, null}}), {u"a"_qs, 0, 0, 0, 0, std::nullopt}},
        {"a confidence as text", entry({{u"text"_qs, u"a"_qs}, {u"confidence"_qs, u"0.25"_qs}}), {u"a"_qs, 0, 0, 0, 0, 0.25}},
        {"a number as text", entry({{u"text"_qs, 42}}), {u"42"_qs, 0, 0, 0, 0, std::nullopt}},
        {"no text", entry({{u"left"_qs, 0.5}}), {QString(), 0.5, 0, 0, 0, std::nullopt}},
    };
    // The exact comparison of doubles works because the fractions used, such as 0.125 and 0.0625,
    // have exact binary forms. The case name in the message tells which row failed.
    for (const Case& c : cases) {
        const OcrLine l = OcrLine::fromMap(c.entry);
        EXPECT_EQ(l.text, c.expected.text) << c.name;
        EXPECT_EQ(l.left, c.expected.left) << c.name;
        EXPECT_EQ(l.top, c.expected.top) << c.name;
        EXPECT_EQ(l.width, c.expected.width) << c.name;
        EXPECT_EQ(l.height, c.expected.height) << c.name;
        EXPECT_EQ(l.confidence, c.expected.confidence) << c.name;
    }
}

TEST(TextRecognitionService, SendsTheImageInGermanThenEnglishAndKeepsTheLinesItCanRead) {
    ScriptedHost host;
    // Four entries for two survivors: the second is a string and fails the map test, the third is
    // a map with a box but its text trims to nothing. Order is shown by `Erste` staying ahead of
    // `Zweite`.
    const QVariantList lines{entry({{u"text"_qs, u"Erste"_qs}, {u"top"_qs, 0.1}}), u"keine Zeile"_qs,
                             entry({{u"text"_qs, u"   "_qs}, {u"left"_qs, 0.3}, {u"width"_qs, 0.5}}),
                             entry({{u"text"_qs, u"Zweite"_qs}, {u"top"_qs, 0.2}})};
    host.answer = MethodAnswer::success(QVariantMap{{u"lines"_qs, lines}});
    TextRecognitionServiceImpl service(&host);
    const std::optional<OcrResult> result = await(service.recognize(QByteArray("jpeg")));
    EXPECT_EQ(host.channel, u"de.halvex.praxis/ocr"_qs);
    EXPECT_EQ(host.method, u"recognize"_qs);
    EXPECT_EQ(host.arguments.toMap().value(u"image"_qs).toByteArray(), QByteArray("jpeg"));
    EXPECT_EQ(host.arguments.toMap().value(u"languages"_qs).toList(), (QVariantList{u"de-DE"_qs, u"en-US"_qs}));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->lines.size(), 2u);  // the text entry and the blank line are gone
    EXPECT_EQ(result->lines[0].text, u"Erste"_qs);
    EXPECT_EQ(result->lines[1].text, u"Zweite"_qs);
    EXPECT_TRUE(result->isNotEmpty());

    // Answers without a list of lines: a result without lines.
    for (const QVariant& answer : {QVariant(), QVariant(QVariantMap{{u"lines"_qs, u"keine"_qs}}), QVariant(QVariantMap{{u"lines"_qs, 3}}),
                                   QVariant(QVariantMap{{u"lines"_qs, QVariantList{}}})}) {
        // The result must hold a value each time: the host did answer, so an unreadable list
        // differs from a missing recognition, which gives no value.
        host.answer = MethodAnswer::success(answer);
        const std::optional<OcrResult> empty = await(service.recognize(QByteArray("jpeg")));
        ASSERT_TRUE(empty);
        EXPECT_FALSE(empty->isNotEmpty());
    }
}

TEST(TextRecognitionService, TellsAMissingRecognitionFromAFailedOne) {
    ScriptedHost host;
    TextRecognitionServiceImpl service(&host);
    // Runs one call and copies the exception out of the handler, as the caught object ends there.
    // Without a throw it gives nothing, so `ASSERT_TRUE` on the outcome also proves that an
    // exception came.
    const auto failure = [&](MethodAnswer answer) -> std::optional<TextRecognitionException> {
        host.answer = std::move(answer);
        try {
            (void)await(service.recognize(QByteArray("jpeg")));
        } catch (const TextRecognitionException& e) {
            return e;
        }
        return std::nullopt;
    };
    // No recognition: no result.
    host.answer = MethodAnswer::notImplemented();
    EXPECT_FALSE(await(service.recognize(QByteArray("jpeg"))).has_value());
    host.answer = MethodAnswer::error(u"ocr_unavailable"_qs, u"Auf diesem System ist keine deutsche Texterkennung installiert."_qs);
    EXPECT_FALSE(await(service.recognize(QByteArray("jpeg"))).has_value());
    // With no messenger the call returns before it touches a host. The temporary service lives
    // until the full expression ends, so it is still there while the task is awaited.
    EXPECT_FALSE(await(TextRecognitionServiceImpl(nullptr).recognize(QByteArray("jpeg"))).has_value());
    // A failed read: the host's message trimmed, or the default.
    auto e = failure(MethodAnswer::error(u"invalid_image"_qs, u"  Das Bild konnte nicht gelesen werden. "_qs));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, u"Das Bild konnte nicht gelesen werden."_qs);
    EXPECT_EQ(e->code, u"invalid_image"_qs);
    // Three spaces trim to an empty message, which selects the default sentence, just as the null
    // string does further down.
    e = failure(MethodAnswer::error(u"ocr_failed"_qs, u"   "_qs));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, u"Texterkennung fehlgeschlagen."_qs);
    e = failure(MethodAnswer::error(u"ocr_failed"_qs, QString()));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, u"Texterkennung fehlgeschlagen."_qs);
}

TEST(TextRecognitionService, ADebugLineShowsTheBoxButNotTheText) {
    // The text has 14 UTF-16 units, each umlaut being one, and that count is what `describe`
    // prints in its place.
    const OcrLine l{u"Müller, Jürgen"_qs, 0.125, 0.25, 0.5, 0.0625, std::nullopt};
    const QString d = l.describe();
    EXPECT_FALSE(d.contains(u"Müller"_qs));
    EXPECT_EQ(d, u"OcrLine(14 Zeichen, left: 0.125, top: 0.25, width: 0.5, height: 0.0625, confidence: null)"_qs);
}

}  // namespace
}  // namespace halvex
