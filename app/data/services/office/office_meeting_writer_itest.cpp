// The practice's meeting writes against the stand-in over a real encrypted cache: created, changed and
// soft-deleted at the backend and mirrored locally, the refusal of a therapist account, and the rule
// that a meeting ends after it starts.
#include "data/services/office/office_meeting_writer.h"

#include "core/clock.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One signed-in device with its own client, cache and sync stack. Members are built in the order
// they are declared and destroyed in reverse, so the writer, which is handed the sync stack, the
// cache's DAO and the toasts, must stay below them.
struct MeetingDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    OfficeMeetingWriter writer;
    QObject page;

    explicit MeetingDevice(const QString& email)
        : client(signedIn(email)),
          sync(*client, *local.db, TimerSource::system()),
          writer(sync.children, local.db->therapistMeetingDao(), sync.office, toasts) {
        // The load brings the practice row into the empty cache; without it the office service
        // handed to the writer has no id to give.
        await(sync.office.initialLoadFromRemote());
    }
    // Runs before the members are destroyed, so work still queued can finish while the writer, the
    // sync stack and the cache exist.
    ~MeetingDevice() { spinFor(300); }

    std::optional<TherapistMeeting> save(const QString& title, int weekday, TimeOfDay start, TimeOfDay end) {
        return await(writer.saveMeeting(&page, title, weekday, start, end));
    }
    // The local row of a meeting, deleted ones included: {deleted, title}, or none.
    std::optional<std::pair<bool, QString>> localRow(qint64 id) {
        // There is no filter on `deleted`: none therefore means that the row is gone from the
        // cache, not that it is marked.
        const auto rows = local.sql(u"SELECT deleted, title FROM therapist_meetings WHERE id = ?"_qs, {id});
        if (rows.empty()) return std::nullopt;
        return std::pair{rows[0].boolean(u"deleted"), rows[0].text(u"title")};
    }
};

TEST(OfficeMeetingWriterItest, CreatesUpdatesAndSoftDeletesThroughTheBackend) {
    const Practice practice = createPractice(u"Praxis Teamrunde"_qs);
    MeetingDevice admin(practice.adminEmail);
    // A Wednesday: a Tuesday meeting shows from next Tuesday on, a Wednesday one from today.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2024, 5, 15), QTime(10, 0)));

    // Monday is 0, so 1 is Tuesday; from Wednesday 15.05. the next one is six days on, 21.05. The
    // title goes in with spaces around it and is expected back without them.
    const auto created = admin.save(u"  Teamrunde  "_qs, 1, {12, 0}, {13, 0});
    ASSERT_TRUE(created && created->id);
    EXPECT_EQ(admin.toasts.of(u"info"_qs), QStringList{u"Meeting erstellt — im Kalender ab Dienstag, 21.05.2024."_qs});
    const Json row = readRow("therapist_meetings", *created->id);
    EXPECT_EQ(row["title"], "Teamrunde");
    EXPECT_TRUE(row["therapist_id"].is_null());
    EXPECT_EQ(row["office_id"], practice.officeId);
    EXPECT_EQ(row["weekday"], 1);
    EXPECT_EQ(row["start_time"], "12:00:00");
    // The creation time follows the fixed clock; a stamp of the real time would carry the day of
    // the run.
    EXPECT_EQ(created->createdAt.toUtc().date(), QDate(2024, 5, 15));
    EXPECT_EQ(admin.localRow(*created->id), (std::pair{false, u"Teamrunde"_qs}));
    // At 10:00 this Wednesday slot, 08:00 to 08:30, is already over, yet the message still names
    // today: the date counts and not the time.
    ASSERT_TRUE(admin.save(u"Fallbesprechung"_qs, 2, {8, 0}, {8, 30}));
    EXPECT_EQ(admin.toasts.of(u"info"_qs).last(), u"Meeting erstellt — im Kalender ab Mittwoch, 15.05.2024."_qs);

    TherapistMeeting changed = *created;
    changed.title = u"Wochenplanung"_qs, changed.weekday = 4, changed.startTime = {7, 5}, changed.endTime = {7, 50};
    // The second meeting is the state before the edit. What the edit does not touch, `created_at`
    // and the empty `therapist_id`, has to come through unchanged.
    EXPECT_TRUE(await(admin.writer.updateMeeting(&admin.page, changed, *created)));
    EXPECT_EQ(admin.toasts.of(u"info"_qs).last(), u"Meeting aktualisiert."_qs);
    const Json updated = readRow("therapist_meetings", *created->id);
    EXPECT_EQ(updated["title"], "Wochenplanung");
    EXPECT_EQ(updated["weekday"], 4);
    EXPECT_EQ(updated["end_time"], "07:50:00");
    EXPECT_EQ(updated["created_at"], row["created_at"]);
    EXPECT_TRUE(updated["therapist_id"].is_null());
    EXPECT_EQ(admin.localRow(*created->id), (std::pair{false, u"Wochenplanung"_qs}));

    EXPECT_TRUE(await(admin.writer.deleteMeeting(&admin.page, changed)));
    EXPECT_EQ(admin.toasts.of(u"info"_qs).last(), u"Meeting gelöscht."_qs);
    EXPECT_EQ(readRow("therapist_meetings", *created->id)["deleted"], true);
    // The backend keeps its row marked as deleted, while the cache drops it altogether.
    EXPECT_EQ(admin.localRow(*created->id), std::nullopt);

    // Without an id nothing is written and nothing said.
    const auto shown = admin.toasts.shown.size();
    EXPECT_FALSE(await(admin.writer.updateMeeting(&admin.page, TherapistMeeting{.officeId = practice.officeId},
                                                  TherapistMeeting{.officeId = practice.officeId})));
    EXPECT_FALSE(await(admin.writer.deleteMeeting(&admin.page, TherapistMeeting{.officeId = practice.officeId})));
    EXPECT_EQ(admin.toasts.shown.size(), shown);
    EXPECT_TRUE(admin.toasts.of(u"error"_qs).isEmpty());
}

TEST(OfficeMeetingWriterItest, ATherapistAccountIsRefusedAndTold) {
    const Practice practice = createPractice(u"Praxis Rechte"_qs);
    MeetingDevice admin(practice.adminEmail);
    const auto meeting = admin.save(u"Teamrunde"_qs, 0, {12, 0}, {13, 0});
    ASSERT_TRUE(meeting && meeting->id);

    // A second device with its own cache but in the same practice, so the refusal cannot come from
    // belonging to another practice.
    MeetingDevice therapist(addPracticeUser(practice.officeId, u"therapist"_qs));
    EXPECT_FALSE(therapist.save(u"Eigenes Meeting"_qs, 2, {9, 0}, {10, 0}));
    TherapistMeeting changed = *meeting;
    changed.title = u"Umbenannt"_qs;
    EXPECT_FALSE(await(therapist.writer.updateMeeting(&therapist.page, changed, *meeting)));
    EXPECT_FALSE(await(therapist.writer.deleteMeeting(&therapist.page, *meeting)));
    // The whole list is compared, so each refused call must give exactly one error, in the order
    // create, update, delete.
    EXPECT_EQ(therapist.toasts.of(u"error"_qs),
              (QStringList{u"Meeting konnte nicht erstellt werden."_qs, u"Meeting konnte nicht aktualisiert werden."_qs,
                           u"Meeting konnte nicht gelöscht werden."_qs}));
    EXPECT_TRUE(therapist.toasts.of(u"info"_qs).isEmpty());
    // The backend row is read too, since error toasts alone would not show that nothing was
    // written.
    const Json row = readRow("therapist_meetings", *meeting->id);
    EXPECT_EQ(row["title"], "Teamrunde");
    EXPECT_EQ(row["deleted"], false);
}

TEST(OfficeMeetingWriterItest, TheBackendRefusesAMeetingThatDoesNotEndAfterItStarts) {
    const Practice practice = createPractice(u"Praxis Zeitfenster"_qs);
    MeetingDevice admin(practice.adminEmail);
    // The end must be strictly later: 10:00 to 10:00 is refused just like 11:00 to 10:00.
    EXPECT_FALSE(admin.save(u"Leer"_qs, 0, {10, 0}, {10, 0}));
    EXPECT_FALSE(admin.save(u"Verkehrt"_qs, 0, {11, 0}, {10, 0}));
    EXPECT_EQ(admin.toasts.of(u"error"_qs).size(), 2);
    // The practice is new, so an empty answer from the backend means that neither attempt left a
    // row.
    const Json none = await(admin.client->from(u"therapist_meetings"_qs).select().eq(u"office_id"_qs, practice.officeId).rows());
    EXPECT_TRUE(none.empty());

    const auto meeting = admin.save(u"Teamrunde"_qs, 0, {12, 0}, {13, 0});
    ASSERT_TRUE(meeting && meeting->id);
    TherapistMeeting inverted = *meeting;
    inverted.endTime = {11, 0};
    EXPECT_FALSE(await(admin.writer.updateMeeting(&admin.page, inverted, *meeting)));
    EXPECT_EQ(admin.toasts.of(u"error"_qs).last(), u"Meeting konnte nicht aktualisiert werden."_qs);
    EXPECT_EQ(readRow("therapist_meetings", *meeting->id)["end_time"], "13:00:00");

    // A row stored before the rule can still be deleted.
    const qint64 legacy = StandIn::instance()
                              .psql(uR"(BEGIN;
ALTER TABLE public.therapist_meetings DROP CONSTRAINT therapist_meetings_end_after_start;
INSERT INTO public.therapist_meetings (office_id, title, weekday, start_time, end_time)
  VALUES (%1, 'Alt', 3, '15:00', '14:00') RETURNING id;
ALTER TABLE public.therapist_meetings
  ADD CONSTRAINT therapist_meetings_end_after_start CHECK (deleted OR end_time > start_time) NOT VALID;
COMMIT;)"_qs.arg(practice.officeId))
                              .trimmed()
                              .toLongLong();
    // Output that is not a number turns into 0 and stops the test here.
    ASSERT_GT(legacy, 0);
    TherapistMeeting old = *meeting;
    old.id = legacy;
    // The backend accepts the mark although the row runs from 15:00 to 14:00: the `deleted OR`
    // part of the constraint lets it pass. NOT VALID spared the row already stored from the check,
    // but later inserts and updates are still checked.
    EXPECT_TRUE(await(admin.writer.deleteMeeting(&admin.page, old)));
    EXPECT_EQ(readRow("therapist_meetings", legacy)["deleted"], true);
}

// Needs no backend: the message is built from the weekday, 0 for Monday to 6 for Sunday, and the
// given day. From a Sunday, 6 is the same day, 0 the next and 5 six days on.
TEST(OfficeMeetingWriterTextTest, TheNextOccurrenceOfTheWeekday) {
    const QDate sunday(2024, 3, 31);  // the day of the change to summer time
    EXPECT_EQ(OfficeMeetingWriter::createdMessage(6, sunday), u"Meeting erstellt — im Kalender ab Sonntag, 31.03.2024."_qs);
    EXPECT_EQ(OfficeMeetingWriter::createdMessage(0, sunday), u"Meeting erstellt — im Kalender ab Montag, 01.04.2024."_qs);
    EXPECT_EQ(OfficeMeetingWriter::createdMessage(5, sunday), u"Meeting erstellt — im Kalender ab Samstag, 06.04.2024."_qs);
}

}  // namespace
}  // namespace halvex
