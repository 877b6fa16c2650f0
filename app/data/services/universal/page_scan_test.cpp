// The one-pass page scan against the JSON decoding: the same texts refused, the same shape read.
#include "data/services/universal/page_scan.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace halvex {
namespace {

using Json = nlohmann::ordered_json;

// The shape as the decoded value gives it.
std::optional<PageShape> decodedShape(std::string_view text) {
    // The last argument turns exceptions off, so refused text comes back as a discarded value.
    // That gives the same empty result scanPage() uses for refusal.
    const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    PageShape shape;
    // Valid JSON that is not an array is no refusal: the shape is returned with its defaults, a
    // count of 0 and no id.
    if (!j.is_array()) return shape;
    shape.array = true;
    shape.count = j.size();
    if (!j.empty() && j.back().is_object()) {
        const auto it = j.back().find("id");
        // The library stores a parsed integer without a minus sign as unsigned, so its upper bound
        // is checked before the conversion. 9223372036854775808 fits 64 unsigned bits but not
        // qint64 and gives no id; a number too long even for 64 bits is decoded as floating point
        // and already fails is_number_integer().
        if (it != j.back().end() && it->is_number_integer() &&
            (!it->is_number_unsigned() || it->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())))
            shape.lastId = it->get<qint64>();
    }
    return shape;
}

// The ASSERT ends only this helper, not the calling test, so later texts are still compared. It
// also guards the dereferences below: past it, both results are present or both are empty.
void expectSameAsDecoding(const std::string& text) {
    const auto scanned = scanPage(text);
    const auto decoded = decodedShape(text);
    ASSERT_EQ(scanned.has_value(), decoded.has_value()) << text;
    if (!decoded) return;
    EXPECT_EQ(scanned->array, decoded->array) << text;
    EXPECT_EQ(scanned->count, decoded->count) << text;
    EXPECT_EQ(scanned->lastId, decoded->lastId) << text;
}

TEST(PageScanTest, ReadsTheShapeOfAPage) {
    struct Case {
        const char* text;
        bool array;
        std::size_t count;
        std::optional<qint64> lastId;
    };
    // Expected values are written out by hand, so a mistake shared by scanner and decoder would
    // still show. The id must belong to the last element: in [{"id":1},3] the count is 2 and the
    // earlier 1 is dropped.
    const Case cases[] = {
        {R"([{"id":1,"name":"Raum 1"},{"name":"x","id":42}])", true, 2, 42},
        {" [ { \"id\" : -7 } ] \n", true, 1, -7},
        {R"([])", true, 0, std::nullopt},
        {R"([{"id":1},{"name":"ohne"}])", true, 2, std::nullopt},
        {R"([{"id":1},3])", true, 2, std::nullopt},
        {R"([{"id":"5"}])", true, 1, std::nullopt},
        {R"([{"id":5.0}])", true, 1, std::nullopt},
        {R"([{"id":1e2}])", true, 1, std::nullopt},
        {R"([{"id":null}])", true, 1, std::nullopt},
        {R"([{"id":9223372036854775807}])", true, 1, std::numeric_limits<qint64>::max()},
        {R"([{"id":-9223372036854775808}])", true, 1, std::numeric_limits<qint64>::min()},
        {R"([{"id":9223372036854775808}])", true, 1, std::nullopt},
        {R"([{"id":123456789012345678901234567890}])", true, 1, std::nullopt},
        // Only the row's own key counts, not one of a nested value or inside a string.
        {R"([{"x":{"id":3},"note":"{\"id\":4}"}])", true, 1, std::nullopt},
        {R"([{"\u0069d":8}])", true, 1, 8},
        {R"([{"idx":8,"i":9}])", true, 1, std::nullopt},
        {"\xEF\xBB\xBF[{\"id\":2}]", true, 1, 2},
        {R"({"message":"kein Array"})", false, 0, std::nullopt},
        {R"("text")", false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto shape = scanPage(c.text);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->array, c.array);
        EXPECT_EQ(shape->count, c.count);
        EXPECT_EQ(shape->lastId, c.lastId);
        expectSameAsDecoding(c.text);
    }
}

TEST(PageScanTest, RefusesWhatTheDecodingRefuses) {
    // The byte cases cover a cut sequence (C3), an overlong form (C0 AF), an encoded surrogate (ED
    // A0 80) and a code point above U+10FFFF (F4 90 80 80). The last text starts with only two of
    // the three byte order mark bytes, so nothing is skipped.
    const char* const texts[] = {
        "", "[", "[{\"id\":1}", "[{\"id\":1},]", "[{\"id\":1}}", "[{\"id\" 1}]", "[{\"id\":01}]", "[{\"id\":1.}]",
        "[{\"id\":-}]", "[{\"id\":1e}]", "[tru]", "[nul]", "[1 2]", "[\"a\nb\"]", "[\"\\x\"]", "[\"\\u12\"]",
        "[\"\\ud800\"]", "[\"\\udc00\"]", "[\"\\ud800\\u0041\"]", "[\"\xC3\"]", "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]", "[] []", "[]x", "{\"a\":1,}", "\xEF\xBB[]",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(scanPage(text));
        expectSameAsDecoding(text);
    }
    // The accepted counterpart: an escaped surrogate pair and raw sequences of two, three and four
    // bytes.
    EXPECT_TRUE(scanPage("[\"\\ud83d\\ude00 \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\"]"));
}

// Every cut and many single-byte changes of a page of two rows, as a damaged answer could be.
TEST(PageScanTest, AgreesWithTheDecodingOnDamagedPages) {
    // The last row holds -4 as its own id and 5 in a nested object, so the undamaged page must
    // give -4.
    const std::string page =
        R"([{"id":17,"name":"Raum \"A\"","office_id":3,"note":null,"tags":["x",{"id":99}],"rate":1.5e-3,)"
        R"("free":true},{"id":-4,"name":"Übungsraum \u00fc","deleted":false,"nested":{"id":5}}])";
    expectSameAsDecoding(page);
    for (std::size_t n = 0; n < page.size(); ++n) expectSameAsDecoding(page.substr(0, n));
    // Besides the structural characters there are a lone UTF-8 continuation byte and a control
    // character, neither of which may stand raw in a string.
    const char replacements[] = {'"', '}', ']', '{', '[', ',', ':', '\\', '0', '-', 'e', ' ', '\x80', '\x1f'};
    for (std::size_t i = 0; i < page.size(); ++i)
        for (const char r : replacements) {
            // Each change starts from a fresh copy, so exactly one position is touched. The result
            // may still be valid: 17 can become 10, which is read, or 07, which is refused. That
            // is why the decoder is asked instead of expecting a refusal.
            std::string damaged = page;
            damaged[i] = r;
            expectSameAsDecoding(damaged);
        }
}

}  // namespace
}  // namespace halvex
