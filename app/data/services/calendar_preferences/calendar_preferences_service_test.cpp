/*
 * Checks the calendar preferences against a real settings file in a temporary directory. Values
 * first go through the service's setters and getters, then texts are put straight into the store
 * to see how the getters treat forms the setters never write. The steps build on one another,
 * since all of them use the same three keys of one file.
 */
#include "data/services/calendar_preferences/calendar_preferences_service.h"

#include "data/services/preferences/preferences.h"
#include "test_support/test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The unset checks have to come first, as later steps leave values behind.
TEST(CalendarPreferencesTest, RoundTripsAndReadsStoredFormsLeniently) {
    QTemporaryDir dir;
    SettingsPreferences preferences(dir.filePath(u"preferences.ini"_qs));
    CalendarPreferencesService service(preferences);

    // Unset: none.
    EXPECT_EQ(await(service.getViewMode()), std::nullopt);
    EXPECT_EQ(await(service.getWeekendFilterEnabled()), std::nullopt);
    EXPECT_EQ(await(service.getSelectedTherapistIds()), std::nullopt);

    for (CalendarViewMode mode : {CalendarViewMode::day, CalendarViewMode::week, CalendarViewMode::weeks}) {
        await(service.setViewMode(mode));
        EXPECT_EQ(await(service.getViewMode()), mode);
    }
    // The loop ended with weeks; reading past the service pins the stored text itself, not just
    // the round trip.
    EXPECT_EQ(preferences.getString(u"calendar_main_view_mode"_qs), u"weeks"_qs);
    for (bool on : {true, false}) {
        await(service.setWeekendFilterEnabled(on));
        EXPECT_EQ(await(service.getWeekendFilterEnabled()), on);
    }
    // 12 before 3 shows that the order is kept rather than sorted, and 12000000000 does not fit
    // into 32 bits.
    await(service.setSelectedTherapistIds({12, 3, 12000000000}));
    EXPECT_EQ(await(service.getSelectedTherapistIds()), (std::vector<qint64>{12, 3, 12000000000}));
    await(service.setSelectedTherapistIds({}));
    // An empty selection must come back as an empty list, not as none.
    EXPECT_EQ(await(service.getSelectedTherapistIds()), std::vector<qint64>{});

    // Stored values of another form.
    const std::vector<std::pair<QString, std::optional<CalendarViewMode>>> modes = {{u"month"_qs, std::nullopt},
                                                                                    {u"Week"_qs, std::nullopt},
                                                                                    {u""_qs, std::nullopt},
                                                                                    {u"day"_qs, CalendarViewMode::day}};
    // "day" is last in the list on purpose: it is the value the reopened store has to give at the
    // end.
    for (const auto& [stored, expected] : modes) {
        preferences.setString(u"calendar_main_view_mode"_qs, stored);
        EXPECT_EQ(await(service.getViewMode()), expected) << stored.toStdString();
    }
    preferences.setString(u"calendar_main_weekend_filter"_qs, u"ja"_qs);
    EXPECT_EQ(await(service.getWeekendFilterEnabled()), std::nullopt);
    // Bad entries inside an array are left out singly, while a value that is no array is none as a
    // whole.
    const std::vector<std::pair<QString, std::optional<std::vector<qint64>>>> ids = {
        {uR"(["3","x","12"])"_qs, std::vector<qint64>{3, 12}},
        {uR"(["1.5","-4",7,""])"_qs, std::vector<qint64>{-4}},
        {u"kaputt"_qs, std::nullopt},
        {uR"({"a":"1"})"_qs, std::nullopt},
    };
    for (const auto& [stored, expected] : ids) {
        preferences.setString(u"calendar_main_selected_therapist_ids"_qs, stored);
        EXPECT_EQ(await(service.getSelectedTherapistIds()), expected) << stored.toStdString();
    }
    // Nothing is kept in the service: a second one reads what the store holds.
    SettingsPreferences reopened(dir.filePath(u"preferences.ini"_qs));
    // The temporary service lives until the end of the full expression, so it is still there while
    // await runs its task.
    EXPECT_EQ(await(CalendarPreferencesService(reopened).getViewMode()), CalendarViewMode::day);
}

}  // namespace
}  // namespace halvex
