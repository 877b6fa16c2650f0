/*
 * Checks the steps of recognition one by one, without a real engine: sorting lines, joining word
 * boxes, decoding, building the result map and reading a call's arguments. Most tests walk a table
 * of named cases, and the name is printed with a failure. The last test runs recognizeText as a
 * whole with an engine made to fail, to see which error wins when several are possible.
 */
#include "recognition_test_pages.h"
#include "text_recognition.h"
#include "text_recognition_channel.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex::host {
namespace {

// Reduces lines to their texts, so that an order can be compared and printed as a plain list.
std::vector<QString> texts(const std::vector<RecognizedLine>& lines) {
    std::vector<QString> out;
    for (const RecognizedLine& l : lines) out.push_back(l.text);
    return out;
}

// Takes top and height before left, unlike RecognizedLine itself. The width is a fixed 0.1, as
// sorting does not read it.
RecognizedLine line(const char* text, double top, double height, double left) {
    return {QString::fromUtf8(text), left, top, 0.1, height};
}

TEST(TextRecognition, SortsLinesIntoRowsByTheRowsOpeningLine) {
    struct Case {
        const char* name;
        std::vector<RecognizedLine> engineOrder;
        std::vector<QString> expected;
    };
    // The tops and heights in the first three cases are sums of powers of two, so they are exact
    // as doubles and the "exactly half" cases really hit the limit. In the third case C lies
    // 0.03125 below B, which would join, but 0.0625 below the opening line A, which is exactly
    // half of 0.125 and does not.
    const std::vector<Case> cases = {
        {"half the smaller height above the distance: one row, left to right",
         {line("B", 0.25, 0.0625, 0.5), line("A", 0.265625, 0.125, 0.1)}, {u"A"_qs, u"B"_qs}},
        {"a distance of exactly half the smaller height: two rows",
         {line("B", 0.25, 0.0625, 0.5), line("A", 0.28125, 0.125, 0.1)}, {u"B"_qs, u"A"_qs}},
        {"a row keeps its opening top: the third line is compared with 0.5 and opens a row",
         {line("A", 0.5, 0.125, 0.6), line("B", 0.53125, 0.125, 0.2), line("C", 0.5625, 0.125, 0.1)},
         {u"B"_qs, u"A"_qs, u"C"_qs}},
        {"rows by top whatever the engine's order",
         {line("unten", 0.8, 0.05, 0.1), line("oben", 0.1, 0.05, 0.7)}, {u"oben"_qs, u"unten"_qs}},
        {"equal tops and lefts keep the engine's order",
         {line("eins", 0.3, 0.05, 0.2), line("zwei", 0.3, 0.05, 0.2), line("drei", 0.3, 0.05, 0.2)},
         {u"eins"_qs, u"zwei"_qs, u"drei"_qs}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(sortLinesInReadingOrder(c.engineOrder)), c.expected) << c.name;
}

TEST(TextRecognition, JoinsWordBoxesIntoTheLineBoxAsFractions) {
    struct Case {
        const char* name;
        EngineLine line;
        double imageWidth, imageHeight;
        std::optional<RecognizedLine> expected;
    };
    // In the two-word case the words span x from 10 to 70 and y from 10 to 60. On 100 × 200 pixels
    // that gives left 0.1, top 0.05, width 60 / 100 = 0.6 and height 50 / 200 = 0.25. In the
    // 32-bit case a sum in doubles would give a width of 1 / 33554432 instead of 0.
    const std::vector<Case> cases = {
        {"one word", {u"Wort"_qs, {{10, 20, 30, 40}}}, 100, 200, RecognizedLine{u"Wort"_qs, 0.1, 0.1, 0.3, 0.2}},
        {"the outermost edges of all words",
         {u"zwei Worte"_qs, {{10, 20, 30, 40}, {50, 10, 20, 20}}}, 100, 200, RecognizedLine{u"zwei Worte"_qs, 0.1, 0.05, 0.6, 0.25}},
        // 2^24 + 1 is no 32-bit number: the right edge stays at 2^24.
        {"right edges are summed in 32 bits",
         {u"x"_qs, {{16777216.0f, 0, 1, 1}}}, 33554432, 1, RecognizedLine{u"x"_qs, 0.5, 0, 0, 1}},
        {"a line without words is left out", {u"leer"_qs, {}}, 100, 100, std::nullopt},
        {"a line without text is left out", {QString(), {{1, 1, 1, 1}}}, 100, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = lineFromWords(c.line, c.imageWidth, c.imageHeight);
        // Ends the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->text, c.expected->text) << c.name;
        // Allows for the last bits of rounding, as a division need not give the very double of the
        // written decimal.
        EXPECT_DOUBLE_EQ(got->left, c.expected->left) << c.name;
        EXPECT_DOUBLE_EQ(got->top, c.expected->top) << c.name;
        EXPECT_DOUBLE_EQ(got->width, c.expected->width) << c.name;
        EXPECT_DOUBLE_EQ(got->height, c.expected->height) << c.name;
    }
}

TEST(TextRecognition, DecodesUprightAndScalesDownToTheMaximumOnly) {
    // An image that does not decode is shown as the invalid default QSize, which no decoded image
    // can have.
    const auto size = [](const QByteArray& bytes) {
        const auto image = decodeForRecognition(bytes);
        return image ? image->size() : QSize();
    };
    const auto blank = [](int w, int h) {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(Qt::white);
        return test::jpeg(i);
    };
    // The shorter edge follows in proportion: 3536 × 4096 / 5000 is 2896.7, rounded to 2897.
    EXPECT_EQ(size(blank(5000, 3536)), QSize(4096, 2897));
    EXPECT_EQ(size(blank(3536, 5000)), QSize(2897, 4096));
    // The longer edge sits exactly on the maximum and stays as it is.
    EXPECT_EQ(size(blank(4096, 100)), QSize(4096, 100));
    EXPECT_EQ(size(blank(1000, 500)), QSize(1000, 500));  // never up
    // Stored turned, tagged to be shown turned back: upright.
    EXPECT_EQ(size(test::withOrientationTag(blank(300, 100), 6)), QSize(100, 300));
    EXPECT_EQ(size(QByteArray("kein Bild")), QSize());
    EXPECT_EQ(decodeForRecognition(blank(20, 10))->format(), QImage::Format_Grayscale8);
}

TEST(TextRecognition, ResultMapCarriesEveryBoxAndANullConfidence) {
    // The four numbers are left, top, width and height. They are powers of two or exact as
    // doubles, so the height can be compared with plain equality below.
    const QVariantMap m = buildResultMap({{u"Zeile"_qs, 0.125, 0.25, 0.5, 0.0625}});
    const QVariantList lines = m.value(u"lines"_qs).toList();
    ASSERT_EQ(lines.size(), 1);
    const QVariantMap l = lines[0].toMap();
    EXPECT_EQ(l.value(u"text"_qs).toString(), u"Zeile"_qs);
    EXPECT_EQ(l.value(u"left"_qs).typeId(), QMetaType::Double);
    EXPECT_EQ(l.value(u"height"_qs).toDouble(), 0.0625);
    // Checked before the value, since looking up a missing key would give a null variant as well.
    ASSERT_TRUE(l.contains(u"confidence"_qs));
    EXPECT_TRUE(l.value(u"confidence"_qs).isNull());
    EXPECT_TRUE(buildResultMap({}).value(u"lines"_qs).toList().isEmpty());
}

TEST(TextRecognition, ReadsTheImageAndTheLanguagesOfACall) {
    // Two bytes are enough: reading the arguments asks for a non-empty image and does not decode
    // it.
    const QByteArray image("\xFF\xD8", 2);
    struct Case {
        const char* name;
        QVariant arguments;
        std::optional<QStringList> languages;  // none: the call is refused
    };
    // Pairs the valid image with the given languages, so that these cases differ in that one
    // argument.
    const auto with = [&](const QVariant& languages) { return QVariantMap{{u"image"_qs, image}, {u"languages"_qs, languages}}; };
    // Problems with the image refuse the call, while unusable languages lead to the default. In
    // the mixed list the number 3 is skipped, but the empty QString stays because entries are
    // chosen by type, not by content. A single kept entry is enough to suppress "de-DE".
    const std::vector<Case> cases = {
        {"null", QVariant(), std::nullopt},
        {"a list", QVariantList{image}, std::nullopt},
        {"no image", QVariantMap{{u"languages"_qs, QVariantList{}}}, std::nullopt},
        {"an image as text", QVariantMap{{u"image"_qs, u"abc"_qs}}, std::nullopt},
        {"an empty image", QVariantMap{{u"image"_qs, QByteArray()}}, std::nullopt},
        {"no languages", QVariantMap{{u"image"_qs, image}}, QStringList{u"de-DE"_qs}},
        {"no list", with(u"en-US"_qs), QStringList{u"de-DE"_qs}},
        {"an empty list", with(QVariantList{}), QStringList{u"de-DE"_qs}},
        {"no texts", with(QVariantList{1, 2}), QStringList{u"de-DE"_qs}},
        {"the texts in order, empty ones too", with(QVariantList{u"fr-FR"_qs, 3, QString(), u"en"_qs}),
         QStringList{u"fr-FR"_qs, QString(), u"en"_qs}},
        {"a text list", with(QStringList{u"en-US"_qs, u"de-DE"_qs}), QStringList{u"en-US"_qs, u"de-DE"_qs}},
    };
    for (const Case& c : cases) {
        const auto got = readRecognizeArguments(c.arguments);
        // A case without languages expects a refusal, so both sides must agree on having a value
        // before they are read.
        ASSERT_EQ(got.has_value(), c.languages.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->image, image) << c.name;
        EXPECT_EQ(got->languages, *c.languages) << c.name;
    }
}

// An engine whose failures the real one cannot be made to show.
struct FailingRecognizer : TextRecognizer {
    // Switches between the two failures: false refuses at useLanguages, true lets the call go on
    // to recognize, which throws.
    bool available = true;
    bool useLanguages(const QStringList&) override { return available; }
    std::vector<EngineLine> recognize(const QImage&) override { throw std::runtime_error("Speicher erschoepft"); }
};

TEST(TextRecognition, NamesEachFailureWithTheChannelsCodeAndMessage) {
    QImage white(40, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    FailingRecognizer engine;
    // The blank image decodes, so the call gets as far as the engine and its exception text ends
    // up behind the fixed prefix of the message.
    RecognitionOutcome o = recognizeText(engine, test::jpeg(white), {u"de-DE"_qs});
    EXPECT_EQ(o.code, u"ocr_failed"_qs);
    EXPECT_EQ(o.message, u"Text konnte nicht erkannt werden: Speicher erschoepft"_qs);
    // The engine would still throw, but decoding fails first and recognize is not reached.
    o = recognizeText(engine, QByteArray("kein Bild"), {u"de-DE"_qs});
    EXPECT_EQ(o.code, u"invalid_image"_qs);
    EXPECT_EQ(o.message, u"Das Bild konnte nicht gelesen werden."_qs);
    // Without an engine nothing is decoded: that answer comes first.
    engine.available = false;
    o = recognizeText(engine, QByteArray("kein Bild"), {u"de-DE"_qs});
    EXPECT_EQ(o.code, u"ocr_unavailable"_qs);
    EXPECT_EQ(o.message, u"Auf diesem System ist keine deutsche Texterkennung installiert."_qs);
}

}  // namespace
}  // namespace halvex::host
