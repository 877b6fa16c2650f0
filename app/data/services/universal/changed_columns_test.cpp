// What a save sends: an empty text and none are one value, every other difference is a change, and
// the update of a record sends its changed columns only.
#include "data/services/universal/changed_columns.h"

#include "data/entities/db/therapist.h"
#include "data/services/universal/base_universal_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(ChangedColumnsTest, AnEmptyTextAndNoneAreOneValueAndEveryOtherDifferenceIsAChange) {
    struct Case {
        const char* name;
        std::optional<Json> was;  // none: the column is absent from the loaded row
        Json now;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"null, then the empty text", Json(nullptr), "", false},
        {"absent, then the empty text", std::nullopt, "", false},
        {"the empty text, then null", "", Json(nullptr), false},
        {"absent, then null", std::nullopt, Json(nullptr), false},
        {"the same text", "x", "x", false},
        {"the empty text, then a text", "", "x", true},
        {"null, then a text", Json(nullptr), "x", true},
        {"absent, then a text", std::nullopt, "x", true},
        {"a text cleared to the empty text", "x", "", true},
        {"a text cleared to null", "x", Json(nullptr), true},
        {"a blank is not empty", Json(nullptr), " ", true},
        {"zero over null", Json(nullptr), 0, true},
        {"false over null", Json(nullptr), false, true},
        {"an empty array over null", Json(nullptr), Json::array(), true},
        {"an empty object over the empty text", "", Json::object(), true},
        {"a nested empty text over a nested null", Json{{"a", nullptr}}, Json{{"a", ""}}, true},
        {"an array with an empty text over one with null", Json::array({nullptr}), Json::array({""}), true},
        {"the same nested value", Json{{"a", Json::array({1, ""})}}, Json{{"a", Json::array({1, ""})}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!sameSavedValue(c.was ? &*c.was : nullptr, c.now), c.sent);
        Json was = Json::object();
        if (c.was) was["column"] = *c.was;
        const Json out = changedColumnsOf(Json{{"column", c.now}}, was);
        EXPECT_EQ(out.contains("column"), c.sent);
        if (c.sent) EXPECT_EQ(out["column"], c.now) << "sent as the form gave it";
    }
}

TEST(ChangedColumnsTest, AnUpdateSendsOnlyWhatTheFormChangedFromTheRecordItLoaded) {
    const Therapist base{.id = 7, .firstName = u"Anna"_qs, .lastName = u"Berg"_qs, .officeId = 1};
    ASSERT_FALSE(base.phoneNumber);
    ASSERT_FALSE(base.email);
    // The form's untouched fields are empty texts over none: nothing to send but the id.
    Therapist form = base;
    form.phoneNumber = QString(u""_qs);
    form.email = QString(u""_qs);
    EXPECT_EQ(detail::updateRowOf(form, base), (Json{{"id", 7}}));
    // One field typed: that column alone, enciphered as the row writes it.
    form.email = u"anna@praxis.de"_qs;
    const Json typed = detail::updateRowOf(form, base);
    ASSERT_EQ(typed.size(), 1u);
    ASSERT_TRUE(typed.contains("email"));
    EXPECT_EQ(typed["email"], form.toJson()["email"]);
    // A field cleared: sent as the record's row holds it (the empty text).
    Therapist stored = base;
    stored.phoneNumber = u"0761 4711"_qs;
    Therapist cleared = stored;
    cleared.phoneNumber = QString(u""_qs);
    EXPECT_EQ(detail::updateRowOf(cleared, stored), (Json{{"phone_number", ""}}));
}

}  // namespace
}  // namespace halvex
