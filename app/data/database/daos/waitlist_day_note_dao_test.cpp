/*
 * Checks the DAOs of calendar day notes and waitlist entries against a fixture database. Each test
 * inserts live and deleted rows in one call, then compares the live reads with those that include
 * deleted rows.
 */
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

// Dates, not ids, decide the order: days 20, 5 and 12 for ids 1, 2 and 3 come back as 2, 3, 1.
TEST(CalendarDayNoteDaoTest, LiveNotesEarliestFirst) {
    DatabaseFixture f;
    auto& dao = f.db->calendarDayNoteDao();
    auto note = [](qint64 id, int day, bool deleted = false) {
        const Timestamp at = Timestamp::localMidnight(QDate(2024, 3, 1));
        return CalendarDayNote{.id = id,
                               .officeId = 1,
                               .date = Timestamp::localMidnight(QDate(2024, 3, day)),
                               .note = u"N"_qs + QString::number(id),
                               .createdAt = at,
                               .updatedAt = at,
                               .deleted = deleted};
    };
    await(dao.insertAll({note(1, 20), note(2, 5), note(3, 12), note(4, 1, true)}));
    std::vector<qint64> order;
    for (const auto& n : await(dao.getAll())) order.push_back(*n.id);
    EXPECT_EQ(order, (std::vector<qint64>{2, 3, 1}));
    // Note 4 is deleted but has the earliest date, 1 March, so it leads the stream that keeps
    // deleted rows, while observeById treats it as absent.
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->front().id, 4);
    EXPECT_FALSE(await(dao.observeById(4).first())->has_value());
    EXPECT_EQ(await(dao.observeById(2).first())->value().toJson(), note(2, 5).toJson());
}

// The instant is given in UTC and compared after toLocal(): in a zone one hour ahead, 23:30 on 10
// March reads back as 00:30 on 11 March.
TEST(WaitlistEntryDaoTest, RoundTripReadsCreatedAtAsLocal) {
    DatabaseFixture f;
    auto& dao = f.db->waitlistEntryDao();
    const WaitlistEntry e{.id = 1,
                          .createdAt = *Timestamp::parseIso(u"2024-03-10T23:30:00Z"),
                          .officeId = 1,
                          .patientId = 7,
                          .preferredTherapistId = 4,
                          .urgency = u"high"_qs,
                          .durationDays = 7,
                          .appointmentMinutes = 45,
                          .note = u"n"_qs,
                          .availabilityText = u"a"_qs,
                          .availabilitySlots = u"[{\"d\":1}]"_qs};
    // The second entry sets few fields and is deleted, so getAll() gives one row and the
    // unfiltered stream two.
    await(dao.insertAll({e, {.id = 2, .createdAt = e.createdAt, .officeId = 1, .patientId = 8, .deleted = true}}));
    const auto live = await(dao.getAll());
    ASSERT_EQ(live.size(), 1u);
    const auto& back = live.front();
    EXPECT_EQ(back.createdAt, e.createdAt.toLocal());
    EXPECT_EQ(back.availabilitySlots, e.availabilitySlots);
    EXPECT_EQ(back.preferredTherapistId, 4);
    EXPECT_EQ(back.appointmentMinutes, 45);
    EXPECT_TRUE(back.isHighUrgency());
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->size(), 2u);
}
