// Removing a waitlist entry after its appointments were booked, against the stand-in.
#include "core/debug_log.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/office/office_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/fixed_office_service.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The toasts asked for (the themed overlay needs a GUI application, which this executable has not).
struct RecordingToasts : ToastService {
    QStringList shown;
    // Drops the message when there is no context, which lets the test tell a call with a current
    // view from one without. The other overrides record whatever the context is, so an unexpected
    // warning or error would also show up in the counts below.
    void logInfo(QObject* context, const QString& message, std::optional<QColor>) override {
        if (context) shown << message;
    }
    void logInfoWithAction(QObject*, const QString& message, const QString&, std::function<void()>,
                           std::optional<QString>, std::function<void()>) override {
        shown << message;
    }
    void logWarning(QObject*, const QString& message) override { shown << message; }
    void logError(QObject*, const QString& message) override { shown << message; }
    void logBlocked(QObject*, const QString& message) override { shown << message; }
};

// Goes through four cases in turn: no id, a booked entry, an entry unknown to the backend, and no
// current view. The local table and the recorded toasts carry over from one case to the next, so
// the expected counts depend on this order.
TEST(WaitlistAfterBookingITest, SoftDeletesAtTheBackendAndRemovesTheLocalRow) {
    Practice practice = createPractice(u"Praxis Warteliste"_qs);
    // Two sessions of the same account: `device` carries the services under test, while `other`
    // prepares and inspects backend rows without going through those services or the request
    // counter.
    TestClient other = signedIn(practice.adminEmail);
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    office.id = practice.officeId;
    // The services get a lookup instead of the object; it captures syncState by reference, so
    // syncState is declared before them and outlives them.
    std::function<SyncStateService&()> lookup = [&]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [&]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    // Has to come before the first add, whose row is expected in the local table below.
    registerSyncTables(entities, links, children, *local.db);
    int requests = 0;
    // Counts what `device` sends and lets it pass unchanged.
    device->setSendInterceptor([&](const HttpRequest&) -> QCoro::Task<void> {
        ++requests;
        co_return;
    });
    RecordingToasts toasts;
    RecordingToasts& overlay = toasts;
    QObject view;

    const Json patient = await(other->from(u"patient"_qs)
                                   .insert({{"office_id", practice.officeId}, {"first_name", "A"}, {"last_name", "B"}})
                                   .select()
                                   .single()
                                   .rows());
    // 1767225600000 ms is 2026-01-01 00:00 UTC, a fixed time that keeps the test independent of
    // the clock.
    const auto entry = await(entities.add(WaitlistEntry{.createdAt = Timestamp::fromMillis(1767225600000, true),
                                                        .officeId = practice.officeId,
                                                        .patientId = patient["id"].get<qint64>(),
                                                        .availabilityText = u"Mo vormittags"_qs}));
    ASSERT_TRUE(entry && entry->id);
    // Makes sure there is a local row to remove; without it the later check for an empty table
    // would prove nothing.
    ASSERT_EQ(local.sql(u"SELECT id FROM waitlist_entries"_qs).size(), 1u);

    // Without an id: no call, no toast.
    requests = 0;
    await(deleteWaitlistEntryAfterBooking(std::nullopt, entities, local.db->waitlistEntryDao(), ToastRef(toasts),
                                          [&] { return &view; }));
    // The counter was set back just before, because adding the entry had sent requests of its own.
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(overlay.shown.isEmpty());

    await(deleteWaitlistEntryAfterBooking(entry->id, entities, local.db->waitlistEntryDao(), ToastRef(toasts),
                                          [&] { return &view; }));
    const Json remote =
        await(other->from(u"waitlist_entries"_qs).select(u"deleted"_qs).eq(u"id"_qs, *entry->id).single().rows());
    // The backend row can still be read and is only marked, in contrast to the local one.
    EXPECT_EQ(remote["deleted"], true);
    EXPECT_TRUE(local.sql(u"SELECT id FROM waitlist_entries"_qs).empty());  // gone for good, not only marked
    EXPECT_EQ(overlay.shown, QStringList{u"Warteeintrag gelöscht."_qs});

    // An entry the backend does not have: nothing more happens.
    DebugLogCapture log;
    // Written through the DAO alone, so the id exists locally but not at the backend, and the soft
    // delete cannot succeed.
    await(local.db->waitlistEntryDao().insertOrUpdate(
        WaitlistEntry{.id = 987654321,
                      .createdAt = Timestamp::fromMillis(1767225600000, true),
                      .officeId = practice.officeId,
                      .patientId = patient["id"].get<qint64>()}));
    await(deleteWaitlistEntryAfterBooking(987654321, entities, local.db->waitlistEntryDao(), ToastRef(toasts),
                                          [&] { return &view; }));
    // The one row left is 987654321: the first entry went in the step before, and a failed soft
    // delete must not touch the local table.
    EXPECT_EQ(local.sql(u"SELECT id FROM waitlist_entries"_qs).size(), 1u);
    // Still the single toast of the successful deletion.
    EXPECT_EQ(overlay.shown.size(), 1);
    // Without a current view the row still goes, and no toast is shown.
    const auto second = await(entities.add(WaitlistEntry{.createdAt = Timestamp::fromMillis(1767225600000, true),
                                                         .officeId = practice.officeId,
                                                         .patientId = patient["id"].get<qint64>()}));
    ASSERT_TRUE(second && second->id);
    // The empty function leads to a null context, which the recorder drops.
    await(deleteWaitlistEntryAfterBooking(second->id, entities, local.db->waitlistEntryDao(), ToastRef(toasts), {}));
    // Asks for this id alone, since the row of 987654321 is still in the table.
    EXPECT_EQ(local.sql(u"SELECT id FROM waitlist_entries WHERE id = ?1"_qs, {*second->id}).size(), 0u);
    EXPECT_EQ(overlay.shown.size(), 1);
}

}  // namespace
}  // namespace halvex
