#include "core/safe_json.h"

#include <gtest/gtest.h>

#include <string>

namespace halvex {
namespace {

// The ordered map, counting the entries that its own key searches walk past (each insert through it
// looks at every key before it).
template <class K, class V, class... Rest>
struct CountingOrderedMap : nlohmann::ordered_map<K, V, Rest...> {
    using Base = nlohmann::ordered_map<K, V, Rest...>;
    using Base::Base;
    static inline std::size_t visited = 0;
    template <class Key>
    V& operator[](Key&& key) {
        visited += this->size();
        return Base::operator[](std::forward<Key>(key));
    }
    template <class Key, class T>
    auto emplace(Key&& key, T&& value) {
        visited += this->size();
        return Base::emplace(std::forward<Key>(key), std::forward<T>(value));
    }
};
using CountingJson = nlohmann::basic_json<CountingOrderedMap>;
using CountingObject = CountingJson::object_t;

std::string objectOfKeys(int n, const std::string& prefix) {
    std::string text = "{";
    for (int i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// A reply with an object of many keys is read without searching the keys read before: the steps grow
// with the keys, not with their square (the container's own reading walks n²/2 entries).
TEST(SafeJsonTest, ObjectsOfManyKeysAreReadInLinearSteps) {
    constexpr int kKeys = 20000;
    const std::string text = "[" + objectOfKeys(kKeys, "k") + ",{\"inner\":" + objectOfKeys(kKeys, "i") + "}]";

    CountingObject::visited = 0;
    const CountingJson plain = CountingJson::parse(text);
    EXPECT_GT(CountingObject::visited, std::size_t(kKeys) * kKeys / 4) << "the counter sees the search";

    CountingObject::visited = 0;
    const CountingJson read = parseJsonLimited<CountingJson>(text, kMaxJsonReplyBytes);
    EXPECT_EQ(CountingObject::visited, 0u);
    ASSERT_FALSE(read.is_discarded());
    EXPECT_EQ(read, plain);
    EXPECT_EQ(read[0].size(), std::size_t(kKeys));
    EXPECT_EQ(read[1]["inner"].back(), kKeys - 1);
}

// Read as the container reads: the order of first appearance, a repeated key in its first place with its
// last value, in small objects and in ones past the index's start; numbers keep their kind.
TEST(SafeJsonTest, ReadsAsTheOrderedContainerReads) {
    std::string large = "{\"z\":1,\"a\":2";
    for (int i = 0; i < 40; ++i) large += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    large += ",\"a\":\"last\",\"k3\":[1,2.0,{\"x\":null,\"x\":true}],\"z\":{}}";
    for (const std::string& text : {std::string(R"({"b":1,"a":2,"b":3})"), large, std::string(R"([1,-2,3.5,"s",false,null,{}])"),
                                    std::string("17"), std::string("\"text\"")}) {
        SCOPED_TRACE(text.substr(0, 60));
        const nlohmann::ordered_json read = parseJsonLimited(text, kMaxJsonReplyBytes);
        EXPECT_EQ(read, nlohmann::ordered_json::parse(text));
        EXPECT_EQ(read.dump(), nlohmann::ordered_json::parse(text).dump());
    }
    for (const std::string& text : {std::string("{\"a\":"), std::string("[1,]"), std::string("{\"a\":1}x"), std::string()}) {
        JsonTextError error = JsonTextError::none;
        EXPECT_TRUE(parseJsonLimited(text, kMaxJsonReplyBytes, kMaxJsonDepth, &error).is_discarded()) << text;
        EXPECT_EQ(error, JsonTextError::invalid) << text;
    }
}

}  // namespace
}  // namespace halvex
