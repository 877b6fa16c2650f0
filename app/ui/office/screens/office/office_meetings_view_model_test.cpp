/*
 * Feeds a view model one live and one deleted meeting, then checks the listed row and the record
 * built from an edited copy of that row. No writer is given, so just the reading side and
 * changedMeeting are exercised.
 */
#include "ui/office/screens/office/office_meetings_view_model.h"

#include "test_support/recording_toasts.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(OfficeMeetingsViewModelTest, ListsLiveMeetingsAndBuildsTheChangedOneOverTheStoredOne) {
    test::RecordingToasts toasts;
    // A replaying stream hands its last list to later listeners, so the list can be added before
    // the view model exists.
    auto meetings = Stream<std::vector<TherapistMeeting>>::replaying();
    // The value ends in 123456 microseconds, more than the row's millisecond text can carry, so a
    // creation time rebuilt from that text would differ.
    const Timestamp created = Timestamp::fromMicros(1706781600123456, true);
    meetings.add({TherapistMeeting{.id = 3, .createdAt = created, .therapistId = 12, .officeId = 7, .title = u"Team"_qs,
                                   .weekday = 1, .startTime = {7, 5}, .endTime = {7, 50}},
                  TherapistMeeting{.id = 4, .createdAt = created, .officeId = 7, .weekday = 2, .deleted = true}});
    OfficeMeetingsViewModel vm({.meetings = meetings, .toast = &toasts});

    const QVariantList rows = vm.state().meetingRows();
    ASSERT_EQ(rows.size(), 1);  // the deleted one is left out
    const QVariantMap row = rows[0].toMap();
    EXPECT_EQ(row[u"id"_qs].toLongLong(), 3);
    EXPECT_EQ(row[u"therapistId"_qs].toLongLong(), 12);
    // 7:05 is 7 * 60 + 5 = 425, and 7:50 is 470.
    EXPECT_EQ(row[u"startMinutes"_qs].toInt(), 425);
    EXPECT_EQ(row[u"endMinutes"_qs].toInt(), 470);

    QVariantMap changed = row;
    changed[u"title"_qs] = u"Fallbesprechung"_qs;
    changed[u"weekday"_qs] = 4;
    changed[u"endMinutes"_qs] = 9 * 60 + 30;
    changed[u"createdAt"_qs] = u"2024-02-01T10:00:00.123"_qs;  // the text has lost the microseconds
    const auto meeting = vm.changedMeeting(changed);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->id, 3);
    EXPECT_EQ(meeting->createdAt, created);
    EXPECT_EQ(meeting->therapistId, 12);
    EXPECT_EQ(meeting->officeId, 7);
    EXPECT_EQ(meeting->title, u"Fallbesprechung"_qs);
    EXPECT_EQ(meeting->weekday, 4);
    EXPECT_EQ(meeting->startTime, (TimeOfDay{7, 5}));
    EXPECT_EQ(meeting->endTime, (TimeOfDay{9, 30}));
    EXPECT_FALSE(meeting->deleted);

    // An id without a stored meeting and an empty id both yield no record.
    changed[u"id"_qs] = 99;
    EXPECT_FALSE(vm.changedMeeting(changed));
    changed[u"id"_qs] = QVariant();
    EXPECT_FALSE(vm.changedMeeting(changed));
}

}  // namespace
}  // namespace halvex
