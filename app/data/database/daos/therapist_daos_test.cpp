/*
 * Checks the access objects for therapists and the tables around them: treatments, working hours,
 * absences, meetings and shifts. Small builders make valid records, the tests insert them into a
 * fresh fixture, and the results are compared through live reads, unfiltered reads or raw SQL.
 * Several expectations name ids such as 1, 2 and 3, which relies on the tables starting empty and
 * ids being given in insertion order. The last test feeds the observed lists into the joined read
 * model.
 */
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/database/schema.h"
#include "data/entities/db/therapist_with_details.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

// Builds a wall-clock time in the local zone; with hour and minute left out it means midnight.
Timestamp local(int y, int m, int d, int h = 0, int min = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(h, min));
}

// Sets each field except active and deleted, which keep their defaults, so no optional column
// escapes the schema and round-trip checks by being null. The PIN time lies in the hour that
// occurs twice when summer time ends, and the anchor date is the day it begins.
Therapist fullTherapist() {
    return Therapist{
        .id = 12,
        .firstName = u"Jörg"_qs,
        .lastName = u"Weiß"_qs,
        .color = 3,
        .imageUrl = u"therapists/12.jpg"_qs,
        .phoneNumber = u"0341 123456"_qs,
        .email = u"joerg@example.org"_qs,
        .vacationDays = 28,
        .unlockPinHash = u"hash"_qs,
        .unlockPinSalt = u"salt"_qs,
        .unlockPinUpdatedAt = local(2025, 10, 26, 2, 30),
        .officeId = 4,
        .createdAt = local(2024, 6, 1, 8, 0),
        .roles = u"physiotherapist"_qs,
        .serviceBlockIds = u"3,12"_qs,
        .schedulingMode = u"fixed"_qs,
        .gender = u"female"_qs,
        .calendarFeedToken = u"tok"_qs,
        .rotationWeeks = 2,
        .rotationAnchorDate = Timestamp::localMidnight(QDate(2025, 3, 30)),
    };
}

// A slot lasts one hour, so {8, 0} ends at 09:00. The end hour is not wrapped, so starts have to
// lie before 23:00.
TherapistWorkingHour slot(qint64 therapist, int weekday, TimeOfDay start, int week = 0) {
    return {.createdAt = local(2025, 3, 30, 14, 5),
            .therapistId = therapist,
            .weekday = weekday,
            .startTime = start,
            .endTime = {start.hour + 1, start.minute},
            .officeId = 1,
            .weekIndex = week};
}

// Lasts two hours, so a start of 08:30 ends at 10:30; the hour does not wrap past midnight, so
// late starts do not fit.
TherapistShift shift(qint64 therapist, QDate day, TimeOfDay start) {
    return {.createdAt = local(2025, 1, 1, 9),
            .therapistId = therapist,
            .date = Timestamp::localMidnight(day),
            .startTime = start,
            .endTime = {start.hour + 2, start.minute},
            .officeId = 1};
}

// Passing std::nullopt makes a meeting of the whole practice, tied to no therapist.
TherapistMeeting meeting(std::optional<qint64> therapist, const char* title, bool deleted = false) {
    return {.createdAt = local(2025, 1, 1, 9),
            .therapistId = therapist,
            .officeId = 1,
            .title = QString::fromUtf8(title),
            .weekday = 2,
            .startTime = {12, 0},
            .endTime = {13, 0},
            .deleted = deleted};
}

// Covers one whole day, from 00:00 to 23:59. The status stays unset, so tests that need one assign
// it afterwards.
TherapistAbsence absence(qint64 therapist, bool deleted = false) {
    return {.therapistId = therapist,
            .officeId = 1,
            .createdAt = local(2025, 1, 1, 9),
            .startDate = local(2025, 3, 30),
            .endDate = local(2025, 3, 30, 23, 59),
            .reason = u"Urlaub"_qs,
            .deleted = deleted};
}

// Column names of a table in schema order.
std::vector<std::pair<QString, QString>> tableInfo(DatabaseFixture& f, const QString& table) {
    // Keeps the declared type next to each name, because the row check compares both.
    std::vector<std::pair<QString, QString>> out;
    for (const auto& r : f.sql(u"PRAGMA table_info("_qs + table + u')'))
        out.emplace_back(r.text(u"name"), r.text(u"type"));
    return out;
}

// Checks one converted row against the real table: the number of columns, then each name at its
// position, then the type of each value that is not null.
void expectRowMatchesSchema(DatabaseFixture& f, const QString& table, const SqlRow& row) {
    const auto info = tableInfo(f, table);
    // The loop indexes the row by schema position, so a differing size has to stop the helper
    // first. ASSERT_EQ returns from this function only; the calling test goes on.
    ASSERT_EQ(row.size(), info.size()) << table.toStdString();
    for (std::size_t i = 0; i < info.size(); ++i) {
        const auto& [name, value] = row.columns()[i];
        EXPECT_EQ(name, info[i].first) << table.toStdString() << " column " << i;
        // A null carries no type worth comparing, which is why the sample records fill their
        // optional fields where they can.
        if (value.isNull()) continue;
        // Two storage classes are told apart: strings must sit in TEXT columns, and any other
        // value, such as a flag or an id, in INTEGER ones.
        const QString type = value.typeId() == QMetaType::QString ? u"TEXT"_qs : u"INTEGER"_qs;
        EXPECT_EQ(type, info[i].second) << table.toStdString() << "." << name.toStdString();
    }
}

// A missing id becomes -1, so it shows up as a mismatch in the comparison instead of throwing.
template <typename T>
std::vector<qint64> ids(const std::vector<T>& v) {
    std::vector<qint64> out;
    for (const auto& x : v) out.push_back(x.id.value_or(-1));
    return out;
}

TEST(TherapistDaosTest, ColumnMappingsMatchTheLocalSchema) {
    DatabaseFixture f;
    expectRowMatchesSchema(f, u"therapist"_qs, TherapistDao::tableMapping().toRow(fullTherapist()));
    expectRowMatchesSchema(
        f, u"therapist_treatment"_qs,
        TherapistTreatmentDao::tableMapping().toRow({.id = 1, .therapistId = 2, .treatmentId = 3, .officeId = 4}));
    expectRowMatchesSchema(f, u"therapist_working_hours"_qs,
                           TherapistWorkingHoursDao::tableMapping().toRow(slot(1, 0, {8, 0})));
    // The builder leaves status empty; without a value its type check would be skipped.
    auto a = absence(1);
    a.status = u"requested"_qs;
    expectRowMatchesSchema(f, u"therapist_absence"_qs, TherapistAbsenceDao::tableMapping().toRow(a));
    expectRowMatchesSchema(f, u"therapist_meetings"_qs, TherapistMeetingDao::tableMapping().toRow(meeting(3, "Team")));
    expectRowMatchesSchema(f, u"therapist_shifts"_qs,
                           TherapistShiftDao::tableMapping().toRow(shift(1, QDate(2025, 3, 30), {8, 0})));
    // The NOT NULL columns are filled by a record with only its required fields.
    for (const auto& [table, row] : std::vector<std::pair<const char*, SqlRow>>{
             {"therapist", TherapistDao::tableMapping().toRow(Therapist{})},
             {"therapist_absence", TherapistAbsenceDao::tableMapping().toRow(TherapistAbsence{})},
             {"therapist_meetings", TherapistMeetingDao::tableMapping().toRow(TherapistMeeting{})}}) {
        // Default-made records show that a column the schema forbids to be null gets a value even
        // when the caller sets nothing.
        for (const auto& col : tableDef(QString::fromLatin1(table))->columns)
            if (col.notNull()) EXPECT_FALSE(row.isNull(QString::fromLatin1(col.name))) << table << "." << col.name;
    }
}

// Address equality proves that a getter returns one shared object on each call, not a new one.
TEST(TherapistDaosTest, GettersCreateOneDaoEach) {
    DatabaseFixture f;
    EXPECT_EQ(&f.db->therapistDao(), &f.db->therapistDao());
    EXPECT_EQ(&f.db->therapistTreatmentDao(), &f.db->therapistTreatmentDao());
    EXPECT_EQ(&f.db->therapistWorkingHoursDao(), &f.db->therapistWorkingHoursDao());
    EXPECT_EQ(&f.db->therapistAbsenceDao(), &f.db->therapistAbsenceDao());
    EXPECT_EQ(&f.db->therapistMeetingDao(), &f.db->therapistMeetingDao());
    EXPECT_EQ(&f.db->therapistShiftDao(), &f.db->therapistShiftDao());
    EXPECT_EQ(f.db->therapistShiftDao().tableName(), u"therapist_shifts"_qs);
    EXPECT_EQ(f.db->therapistMeetingDao().tableName(), u"therapist_meetings"_qs);
}

TEST(TherapistDaosTest, TherapistRoundTripsAndDeletedOnesAreLeftOut) {
    DatabaseFixture f;
    TherapistDao& dao = f.db->therapistDao();
    const Therapist t = fullTherapist();
    // Row 13 is stored as deleted, so each read below can be judged by whether it lets that row
    // through.
    await(dao.insertAll({t, Therapist{.id = 13, .firstName = u"Gelöscht"_qs, .deleted = true}}));

    const auto back = await(dao.observeById(12).first());
    // The outer optional stands for the first value delivered by the observed query, the inner one
    // for the row itself; both are needed before the double dereference.
    ASSERT_TRUE(back && *back);
    const Therapist& r = **back;
    EXPECT_EQ(r.firstName, t.firstName);
    EXPECT_EQ(r.lastName, t.lastName);  // plain text locally
    EXPECT_EQ(r.email, t.email);
    EXPECT_EQ(r.phoneNumber, t.phoneNumber);
    EXPECT_EQ(r.color, 3);
    EXPECT_EQ(r.vacationDays, 28);
    EXPECT_EQ(r.unlockPinHash, t.unlockPinHash);
    EXPECT_EQ(r.unlockPinSalt, t.unlockPinSalt);
    // The time in the repeated hour must return as the same instant, not as the other 02:30 of
    // that night.
    EXPECT_EQ(r.unlockPinUpdatedAt, t.unlockPinUpdatedAt);
    EXPECT_EQ(r.officeId, 4);
    EXPECT_EQ(r.createdAt, t.createdAt);
    EXPECT_EQ(r.roles, t.roles);
    EXPECT_EQ(r.serviceBlockIds, t.serviceBlockIds);
    EXPECT_EQ(r.schedulingMode, t.schedulingMode);
    EXPECT_EQ(r.gender, t.gender);
    EXPECT_EQ(r.calendarFeedToken, t.calendarFeedToken);
    EXPECT_EQ(r.rotationWeeks, 2);
    ASSERT_TRUE(r.rotationAnchorDate);
    EXPECT_EQ(r.rotationAnchorDate->date(), QDate(2025, 3, 30));
    // The anchor date leaves as a bare date, without the midnight time it carries in memory.
    EXPECT_EQ(r.toJson()["rotation_anchor_date"], "2025-03-30");
    // The sample never sets active, so this also pins its default to true.
    EXPECT_TRUE(r.active);

    EXPECT_EQ(ids(await(dao.getAll())), (std::vector<qint64>{12}));
    EXPECT_EQ(ids(*await(dao.observeAll().first())), (std::vector<qint64>{12}));
    EXPECT_EQ(ids(*await(dao.observeAllIncludingDeleted().first())).size(), 2u);
    // The star opens the delivered value; what must be empty is the row inside, since 13 is marked
    // deleted.
    EXPECT_FALSE(*await(dao.observeById(13).first()));

    EXPECT_EQ(f.sql(u"SELECT active, deleted FROM therapist WHERE id = 12"_qs).front().integer(u"active"), 1);
    // Any non-zero number reads as true, so 5 means active, and clearing the flag is enough to
    // bring the row back into live reads.
    f.sql(u"UPDATE therapist SET active = 5, deleted = 0 WHERE id = 13"_qs);
    const auto revived = await(dao.getById(13));
    ASSERT_TRUE(revived);
    EXPECT_TRUE(revived->active);
    EXPECT_FALSE(revived->deleted);
}

TEST(TherapistDaosTest, WorkingHoursOfATherapistByWeekdayThenStartTime) {
    DatabaseFixture f;
    TherapistWorkingHoursDao& dao = f.db->therapistWorkingHoursDao();
    // The rows go in out of order, so a read that merely returned insertion order would fail.
    await(dao.insertAll({slot(1, 1, {14, 0}), slot(1, 1, {8, 0}), slot(2, 0, {7, 0}), slot(1, 0, {10, 0}, 1)}));
    const auto list = await(dao.getAllByParentId(1));
    ASSERT_EQ(list.size(), 3u);
    // Weekday outranks start time: the 10:00 slot on weekday 0 precedes the 08:00 slot on weekday
    // 1. Its week index of 1 does not push it behind the slots of week 0.
    EXPECT_EQ(list[0].weekday, 0);
    EXPECT_EQ(list[0].startTime, (TimeOfDay{10, 0}));
    EXPECT_EQ(list[0].weekIndex, 1);
    EXPECT_EQ(list[1].startTime, (TimeOfDay{8, 0}));
    EXPECT_EQ(list[2].startTime, (TimeOfDay{14, 0}));
    EXPECT_EQ(list[0].createdAt, local(2025, 3, 30, 14, 5));
    // A local creation time goes out without a zone suffix, so the hour stays 14 as entered.
    EXPECT_EQ(list[0].toJson()["created_at"], "2025-03-30T14:05:00.000");
    EXPECT_EQ(ids(*await(dao.observeByParentId(1).first())), ids(list));
    // The hour is padded with a zero, so the stored texts sort like the times: 07:00 comes before
    // 14:00.
    EXPECT_EQ(
        f.sql(u"SELECT start_time FROM therapist_working_hours WHERE therapist_id = 2"_qs).front().text(u"start_time"),
        u"07:00"_qs);
    // Reads over all rows ignore the therapist, giving three slots of therapist 1 and one of
    // therapist 2.
    EXPECT_EQ(await(dao.observeAll().first())->size(), 4u);
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->size(), 4u);
}

TEST(TherapistDaosTest, ShiftsOfATherapistByDateThenStartTime) {
    DatabaseFixture f;
    TherapistShiftDao& dao = f.db->therapistShiftDao();
    // Therapist 2 has the earliest shift of all, which would lead the list if the parent condition
    // were missing.
    await(dao.insertAll({shift(1, QDate(2025, 10, 27), {13, 0}), shift(1, QDate(2025, 10, 27), {8, 30}),
                         shift(1, QDate(2025, 10, 26), {15, 0}), shift(2, QDate(2025, 10, 20), {8, 0})}));
    const auto list = *await(dao.observeByParentId(1).first());
    ASSERT_EQ(list.size(), 3u);
    // Date outranks start time: 15:00 on the 26th comes before 08:30 on the 27th, so the ids
    // arrive as 3, 2, 1.
    EXPECT_EQ(list[0].date.date(), QDate(2025, 10, 26));
    EXPECT_EQ(list[0].toJson()["date"], "2025-10-26");
    EXPECT_EQ(list[1].startTime, (TimeOfDay{8, 30}));
    EXPECT_EQ(list[2].startTime, (TimeOfDay{13, 0}));
    EXPECT_EQ(ids(await(dao.getAllByParentId(1))), ids(list));
    EXPECT_EQ(await(dao.observeAll().first())->size(), 4u);
}

TEST(TherapistDaosTest, PracticeWideMeetingsOnlyThroughTheReadsOverAllRows) {
    DatabaseFixture f;
    TherapistMeetingDao& dao = f.db->therapistMeetingDao();
    await(dao.insertAll(
        {meeting(std::nullopt, "Teambesprechung"), meeting(3, "Fallbesprechung"), meeting(3, "Alt", true)}));
    // The practice-wide meeting has id 1 and that of therapist 3 id 2; the third row is flagged
    // deleted and appears only in the unfiltered read.
    EXPECT_EQ(ids(*await(dao.observeAll().first())), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->size(), 3u);
    EXPECT_EQ(ids(await(dao.getAllByParentId(3))), (std::vector<qint64>{2}));
    // A missing therapist is stored as null, not as 0, so asking for parent 0 must not turn up the
    // practice-wide meeting.
    EXPECT_TRUE(await(dao.observeByParentId(0).first())->empty());
    const auto all = *await(dao.observeAll().first());
    EXPECT_FALSE(all[0].therapistId);
    EXPECT_EQ(all[0].title, u"Teambesprechung"_qs);
    EXPECT_EQ(all[0].startTime, (TimeOfDay{12, 0}));
}

TEST(TherapistDaosTest, AbsencesOfATherapistLeaveOutDeletedOnes) {
    DatabaseFixture f;
    TherapistAbsenceDao& dao = f.db->therapistAbsenceDao();
    auto requested = absence(1);
    requested.status = u"requested"_qs;
    // Ids follow the insertion order: 1 is the live absence of therapist 1, 2 the deleted one, 3
    // that of therapist 2.
    await(dao.insertAll({requested, absence(1, true), absence(2)}));
    const auto mine = await(dao.getAllByParentId(1));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].status, u"requested"_qs);
    EXPECT_EQ(mine[0].reason, u"Urlaub"_qs);
    EXPECT_EQ(mine[0].startDate, local(2025, 3, 30));
    EXPECT_EQ(mine[0].endDate, local(2025, 3, 30, 23, 59));
    EXPECT_EQ(f.sql(u"SELECT reason FROM therapist_absence WHERE id = 1"_qs).front().text(u"reason"), u"Urlaub"_qs);
    EXPECT_EQ(await(dao.observeAll().first())->size(), 2u);
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->size(), 3u);

    // The live filter tests for truth rather than for the value 1, so a flag of 7 hides the row as
    // well.
    f.sql(u"UPDATE therapist_absence SET deleted = 7 WHERE id = 3"_qs);
    EXPECT_TRUE(await(dao.getAllByParentId(2)).empty());
    // The access object itself writes a true flag as 1.
    EXPECT_EQ(f.sql(u"SELECT deleted FROM therapist_absence WHERE id = 2"_qs).front().integer(u"deleted"), 1);
}

TEST(TherapistDaosTest, LinksAreRemovedByPairOrByTherapist) {
    DatabaseFixture f;
    TherapistTreatmentDao& dao = f.db->therapistTreatmentDao();
    // The ids become 1 for the pair 4 and 9, 2 for 4 and 10, 3 for 5 and 9, and 4 for 4 and 11.
    await(dao.insertAll({{.therapistId = 4, .treatmentId = 9, .officeId = 1},
                         {.therapistId = 4, .treatmentId = 10, .officeId = 1},
                         {.therapistId = 5, .treatmentId = 9, .officeId = 1},
                         {.therapistId = 4, .treatmentId = 11, .officeId = 1}}));
    // Listening starts after the inserts, so their announcement is not part of the expected list.
    ChangeRecorder rec(*f.db);
    // Both halves of the pair must match: the other links of therapist 4 and the link of therapist
    // 5 to treatment 9 stay.
    await(dao.deleteByPair(4, 9));
    EXPECT_EQ(ids(await(dao.getAll())), (std::vector<qint64>{2, 3, 4}));
    await(dao.deleteByPair(4, 9));  // nothing left to delete: no announcement
    // Rows 2 and 4 go in one statement's worth of work and count as one announcement.
    await(dao.deleteByFirstId(4));
    EXPECT_EQ(ids(await(dao.getAll())), (std::vector<qint64>{3}));
    const auto left = await(dao.getAll());
    EXPECT_EQ(left[0].therapistId, 5);
    EXPECT_EQ(left[0].treatmentId, 9);
    // Two entries for three delete calls: the repeated pair deletion changed nothing and stays
    // silent.
    EXPECT_EQ(rec.names, (QStringList{u"therapist_treatment"_qs, u"therapist_treatment"_qs}));
}

TEST(TherapistDaosTest, ObservedParentListFollowsWritesOfItsTable) {
    DatabaseFixture f;
    TherapistShiftDao& dao = f.db->therapistShiftDao();
    std::vector<std::size_t> sizes;
    auto sub =
        dao.observeByParentId(1).listen([&](const std::vector<TherapistShift>& v) { sizes.push_back(v.size()); });
    // The first delivery is the empty list that exists on subscribing. Waiting for it, and for
    // each later one, ties every recorded size to one write.
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 1; }));
    await(dao.insertOrUpdate(shift(1, QDate(2025, 3, 30), {8, 0})));
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes.back(), 1u);
    // A write to another table must not cause a delivery. If it did, an extra size of 1 would take
    // the third place and the last check would fail.
    await(f.db->therapistWorkingHoursDao().insertOrUpdate(slot(1, 0, {8, 0})));
    // The shift inserted above is the first in its table, so its id is 1.
    await(dao.deleteByIds({1}));
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 3; }));
    EXPECT_EQ(sizes.back(), 0u);
}

TEST(TherapistDaosTest, ReadModelsFromTheObservedLists) {
    DatabaseFixture f;
    // Therapist 2 is deleted and should therefore be absent from the joined result.
    await(f.db->therapistDao().insertAll({{.id = 1, .firstName = u"Anna"_qs},
                                          {.id = 2, .firstName = u"Ben"_qs, .deleted = true},
                                          {.id = 3, .firstName = u"Clara"_qs}}));
    await(f.db->treatmentDao().insertAll(
        {{.id = 101, .name = u"KG"_qs}, {.id = 102, .name = u"MT"_qs, .deleted = true}}));
    // Therapist 1 is linked to a deleted treatment, 102, and to 555, which is not in the catalogue
    // at all; the join has to treat the two differently.
    await(f.db->therapistTreatmentDao().insertAll({{.therapistId = 1, .treatmentId = 102, .officeId = 1},
                                                   {.therapistId = 1, .treatmentId = 555, .officeId = 1},
                                                   {.therapistId = 3, .treatmentId = 101, .officeId = 1}}));
    await(f.db->therapistAbsenceDao().insertAll({absence(1), absence(1, true), absence(3)}));
    await(f.db->therapistWorkingHoursDao().insertAll({slot(1, 0, {8, 0}), slot(3, 2, {9, 0})}));
    await(f.db->therapistShiftDao().insertAll({shift(3, QDate(2025, 10, 26), {8, 0})}));
    await(f.db->therapistMeetingDao().insertAll(
        {meeting(std::nullopt, "Team"), meeting(1, "Fall"), meeting(std::nullopt, "Alt", true)}));

    // The catalogue alone is read with deleted rows included, so that existing links to a
    // withdrawn treatment still resolve; the other lists hold live rows.
    const auto all = TherapistWithDetails::join({
        .therapists = *await(f.db->therapistDao().observeAll().first()),
        .absences = *await(f.db->therapistAbsenceDao().observeAll().first()),
        .links = *await(f.db->therapistTreatmentDao().observeAll().first()),
        .workingHours = *await(f.db->therapistWorkingHoursDao().observeAll().first()),
        .catalogue = *await(f.db->treatmentDao().observeAllIncludingDeleted().first()),
        .shifts = *await(f.db->therapistShiftDao().observeAll().first()),
        .meetings = *await(f.db->therapistMeetingDao().observeAll().first()),
    });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].therapist.id, 1);
    // Treatment 102 is kept although deleted, while the link to 555 finds nothing and is dropped
    // without an error.
    EXPECT_EQ(ids(all[0].treatments), (std::vector<qint64>{102}));
    EXPECT_EQ(ids(all[0].absences), (std::vector<qint64>{1}));
    EXPECT_EQ(all[0].workingHours.size(), 1u);
    EXPECT_TRUE(all[0].shifts.empty());
    EXPECT_EQ(all[1].therapist.id, 3);
    EXPECT_EQ(ids(all[1].treatments), (std::vector<qint64>{101}));
    EXPECT_EQ(ids(all[1].shifts), (std::vector<qint64>{1}));
    // Meetings are not split by therapist: both live ones appear for everybody, so therapist 3
    // also gets the one held with therapist 1.
    for (const auto& d : all) EXPECT_EQ(ids(d.meetings), (std::vector<qint64>{1, 2}));
}

}  // namespace
