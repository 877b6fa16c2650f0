// The rooms tab against the stand-in over a real encrypted cache: adding (trimmed, no second name in any
// case), renaming and deleting with their toasts, the name order, a deleted room leaving its
// appointments and changes of another device reaching the list over realtime.
#include "ui/office/screens/rooms/rooms_view_model.h"

#include "data/entities/db/appointment.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One signed-in device with its own cache and sync. The member order matters: sync is built from
// client and local.db, so it has to come after both, and it is destroyed before them. The rights
// stream is a replaying one because the constructor adds the rights before a view model has been
// given the stream.
struct RoomsDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    QObject page;

    // Waits for the office and then the rooms, so a test starts from a loaded cache. The load is
    // checked with EXPECT because ASSERT returns from its function and can't be used in a
    // constructor.
    RoomsDevice(Practice p, const QString& email, UserRole role)
        : practice(std::move(p)), client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.loadTable(u"room"_qs)));
        rights.add(OfficePermissions::resolve(role, std::nullopt));
    }
    explicit RoomsDevice(const QString& name) : RoomsDevice(createPractice(name)) {}
    // p is copied, not moved: the email is a reference into it and is still read for the sign-in
    // after practice has been filled.
    explicit RoomsDevice(Practice p) : RoomsDevice(p, p.adminEmail, UserRole::admin) {}
    // Runs the event loop once more before the members are destroyed, so that work still queued
    // can end while they exist.
    ~RoomsDevice() { spinFor(300); }

    // Uses the real entity wiring and replaces just the rights and the toasts, which the tests
    // steer and read. The view model refers to members of this device, so it must be destroyed
    // first; the tests get this by declaring it after the device.
    std::unique_ptr<RoomsViewModel> screen() {
        auto d = RoomsViewModel::entityDependencies(sync.entities, sync.office);
        d.permissions = rights;
        d.toast = &toasts;
        auto vm = std::make_unique<RoomsViewModel>(std::move(d));
        vm->attachContext(&page);
        return vm;
    }
    // The practice's rooms at the backend, deleted ones included, by id.
    Json remoteRooms() {
        return await(client->from(u"room"_qs).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
    }
    // Knows just these two tables; for another name nothing is started and the wait runs out. The
    // ASSERT leaves this helper, not the calling test.
    void subscribe(const QString& table) {
        if (table == u"room") sync.entities.startSubscription<Room>();
        if (table == u"appointment") sync.entities.startSubscription<Appointment>();
        ASSERT_TRUE(spinUntil([&] {
            auto* ch = sync.entities.channelSupervisor().channel(table);
            return ch && ch->isJoined();
        }, 10000));
    }
};

// Keeps the state's order, so comparing the result checks the sorting as well as the names.
QStringList namesOf(const RoomsViewModel& vm) {
    QStringList out;
    for (const Room& r : vm.state().rooms) out << r.name;
    return out;
}

// One view model goes through all the steps, and each step builds on the rooms the earlier ones
// left, so they can't be reordered or dropped singly.
TEST(RoomsItest, AddRenameAndDeleteWithTheirChecksAndToasts) {
    RoomsDevice device(u"Praxis Räume"_qs);
    auto vm = device.screen();
    // canEdit starts as false and turns true once the rights arrive. An add before that would
    // write nothing.
    ASSERT_TRUE(spinUntil([&] { return vm->state().canEdit; }));

    // Each step: what it does, the names listed afterwards and the toast it shows (none: no toast).
    struct Step {
        const char* what;
        // A function rather than a started task: the action begins when the loop reaches it, and
        // roomNamed then looks the room up in the list as it is at that step.
        std::function<QCoro::Task<void>()> run;
        QStringList names;
        std::optional<RecordedToast> toast;
    };
    // Returns a copy, so the room stays usable when the state changes during the call. A missing
    // name is recorded as a failure.
    auto roomNamed = [&](const QString& name) {
        for (const Room& r : vm->state().rooms)
            if (r.name == name) return r;
        ADD_FAILURE() << name.toStdString();
        return Room{};
    };
    // The order compares lower-case code units: "A" counts as a (0x61), before b (0x62), and "Ä"
    // as ä (0xE4), after both. Renaming " A " trims to the present name, so nothing is shown. The
    // check for a second room of the same name holds for adding alone, which is why the rename of
    // "Ä" leaves two rooms called "b".
    const std::vector<Step> steps{
        {"added with blanks around", [&] { return vm->addRoom(u"  b  "_qs); }, {u"b"_qs}, RecordedToast{u"info"_qs, u"Raum wurde erstellt."_qs}},
        {"the same name in capitals", [&] { return vm->addRoom(u" B"_qs); }, {u"b"_qs},
         RecordedToast{u"error"_qs, u"Ein Raum mit diesem Namen existiert bereits."_qs}},
        {"blanks only", [&] { return vm->addRoom(u"   "_qs); }, {u"b"_qs}, std::nullopt},
        {"an umlaut sorts after z", [&] { return vm->addRoom(u"Ä"_qs); }, {u"b"_qs, u"Ä"_qs}, RecordedToast{u"info"_qs, u"Raum wurde erstellt."_qs}},
        {"a capital A first", [&] { return vm->addRoom(u"A"_qs); }, {u"A"_qs, u"b"_qs, u"Ä"_qs},
         RecordedToast{u"info"_qs, u"Raum wurde erstellt."_qs}},
        {"renamed to its own name", [&] { return vm->renameRoom(roomNamed(u"A"_qs), u" A "_qs); }, {u"A"_qs, u"b"_qs, u"Ä"_qs}, std::nullopt},
        {"renamed to blanks", [&] { return vm->renameRoom(roomNamed(u"A"_qs), u"  "_qs); }, {u"A"_qs, u"b"_qs, u"Ä"_qs}, std::nullopt},
        {"renamed to another room's name", [&] { return vm->renameRoom(roomNamed(u"Ä"_qs), u"b"_qs); },
         {u"A"_qs, u"b"_qs, u"b"_qs}, RecordedToast{u"info"_qs, u"Raum wurde aktualisiert."_qs}},
        {"deleted", [&] { return vm->deleteRoom(*roomNamed(u"A"_qs).id); }, {u"b"_qs, u"b"_qs},
         RecordedToast{u"info"_qs, u"Raum wurde gelöscht."_qs}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Without this the toasts of earlier steps would count for this one.
        device.toasts.shown.clear();
        await(step.run());
        // The list is fed by a stream and may follow after the task has ended, so it is waited
        // for. Where the names stay the same, the wait is over at once.
        EXPECT_TRUE(spinUntil([&] { return namesOf(*vm) == step.names; })) << namesOf(*vm).join(u", "_qs).toStdString();
        // Compares the whole list, so a second toast fails the step too.
        if (step.toast)
            EXPECT_EQ(device.toasts.shown, std::vector<RecordedToast>{*step.toast});
        else
            EXPECT_TRUE(device.toasts.shown.empty());
    }
    // The backend holds the trimmed names; the deleted room is only marked.
    const Json rows = device.remoteRooms();
    // Three rows by id: the first "b", "Ä" now named "b", and "A", added last. The refused " B"
    // and the blank name left no row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["name"], "b");
    EXPECT_EQ(rows[2]["name"], "A");
    EXPECT_EQ(rows[2]["deleted"], true);
}

// Two clients of one practice: the device with the screen, and another that writes straight to the
// backend.
TEST(RoomsItest, ADeletedRoomLeavesItsAppointmentsAndOtherDevicesChangesReachTheList) {
    RoomsDevice device(u"Praxis Raumtermine"_qs);
    TestClient other = signedIn(device.practice.adminEmail);
    const qint64 therapist = addTherapist(device.practice, u"Katrin"_qs, u"Brandt"_qs);
    auto vm = device.screen();
    ASSERT_TRUE(spinUntil([&] { return vm->state().canEdit; }));
    await(vm->addRoom(u"Raum 1"_qs));
    await(vm->addRoom(u"Raum 2"_qs));
    ASSERT_TRUE(spinUntil([&] { return vm->state().rooms.size() == 2; }));
    // "Raum 1" sorts before "Raum 2", so the positions tell which id is which.
    const qint64 room1 = *vm->state().rooms[0].id, room2 = *vm->state().rooms[1].id;
    const Json appointment = await(other->from(u"appointment"_qs)
                                       .insert({{"office_id", device.practice.officeId}, {"therapist_id", therapist},
                                                {"start", "2026-03-02T08:00:00Z"}, {"end", "2026-03-02T08:30:00Z"},
                                                {"blocker", true}, {"room_id", room1}})
                                       .select()
                                       .single()
                                       .rows());
    const qint64 appointmentId = appointment["id"].get<qint64>();
    // The appointment was written by the other client and no subscription runs yet, so the cache
    // has to fetch it.
    EXPECT_TRUE(await(device.sync.entities.loadTable(u"appointment"_qs)));
    // Tells three cases apart: -1 for no cached row, empty for a row without a room, else the
    // room's id. Without the -1, a row missing from the cache would pass for one whose room was
    // taken off.
    auto localRoomOf = [&] {
        const auto rows = device.local.sql(u"SELECT roomId FROM appointment WHERE id = %1"_qs.arg(appointmentId));
        return rows.empty() ? std::optional<qint64>(-1) : rows[0].optInteger(u"roomId");
    };
    // Makes sure the cache held the room first, so that the later empty value is a real change.
    ASSERT_EQ(localRoomOf(), room1);
    // Both channels must be joined before the delete, as its effect on the appointment is awaited
    // over realtime.
    device.subscribe(u"room"_qs);
    device.subscribe(u"appointment"_qs);

    // The backend takes the deleted room off its appointment; the change reaches the cache.
    await(vm->deleteRoom(room1));
    EXPECT_EQ(device.toasts.of(u"info"_qs).last(), u"Raum wurde gelöscht."_qs);
    // The backend is read straight after the delete and must already have cleared the room; the
    // cache may lag and gets up to ten seconds.
    EXPECT_EQ(readRow("appointment", appointmentId)["room_id"], nullptr);
    EXPECT_TRUE(spinUntil([&] { return localRoomOf() == std::nullopt; }, 10000));

    // Another device renames and deletes; the list follows.
    await(other->from(u"room"_qs).insert({{"office_id", device.practice.officeId}, {"name", "Anmeldung"}}).execute());
    EXPECT_TRUE(spinUntil([&] { return namesOf(*vm) == QStringList{u"Anmeldung"_qs, u"Raum 2"_qs}; }, 10000))
        << namesOf(*vm).join(u", "_qs).toStdString();
    // Deleting is an update of the mark, so the row stays at the backend while the list drops it.
    await(other->from(u"room"_qs).update({{"deleted", true}}).eq(u"id"_qs, room2).execute());
    EXPECT_TRUE(spinUntil([&] { return namesOf(*vm) == QStringList{u"Anmeldung"_qs}; }, 10000))
        << namesOf(*vm).join(u", "_qs).toStdString();
}

// Checks both barriers in turn: first the view model's own, with the therapist's real rights, then
// the backend's, after the device has been given admin rights that the account lacks.
TEST(RoomsItest, WithoutTheSettingsRightNothingIsWrittenAndARefusedWriteShowsItsError) {
    const Practice practice = createPractice(u"Praxis Raumrechte"_qs);
    // A therapist lacks the right: the tab only lists.
    RoomsDevice therapist(practice, addPracticeUser(practice.officeId, u"therapist"_qs), UserRole::therapist);
    auto readOnly = therapist.screen();
    // canEdit is false from the start, so there is no change to wait for. The pause lets the
    // rights arrive, so that the check covers them and not just the default.
    spinFor(200);
    EXPECT_FALSE(readOnly->state().canEdit);
    await(readOnly->addRoom(u"Raum 1"_qs));
    EXPECT_TRUE(therapist.toasts.shown.empty());
    EXPECT_TRUE(therapist.remoteRooms().empty());

    // Told it may, the same person is refused by the backend: the error toasts, nothing stored.
    therapist.rights.add(OfficePermissions::admin());
    ASSERT_TRUE(spinUntil([&] { return readOnly->state().canEdit; }));
    await(readOnly->addRoom(u"Raum 1"_qs));
    EXPECT_EQ(therapist.toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, u"Raum konnte nicht erstellt werden."_qs}}));
    EXPECT_TRUE(readOnly->state().rooms.empty());
    // The therapist can't create a room, so the service client adds one to rename and delete. No
    // subscription runs here, hence the load that follows.
    const auto id = await(serviceClient()->from(u"room"_qs).insert({{"office_id", practice.officeId}, {"name", "Raum 2"}}).select().single().rows())["id"].get<qint64>();
    EXPECT_TRUE(await(therapist.sync.entities.loadTable(u"room"_qs)));
    ASSERT_TRUE(spinUntil([&] { return readOnly->state().rooms.size() == 1; }));
    therapist.toasts.shown.clear();
    await(readOnly->renameRoom(readOnly->state().rooms[0], u"Raum 3"_qs));
    await(readOnly->deleteRoom(id));
    // One error for each refused call, in the order of the calls; the list then still shows the
    // old name.
    EXPECT_EQ(therapist.toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, u"Raum konnte nicht umbenannt werden."_qs},
                                                                   {u"error"_qs, u"Raum konnte nicht gelöscht werden."_qs}}));
    EXPECT_EQ(namesOf(*readOnly), QStringList{u"Raum 2"_qs});
}

}  // namespace
}  // namespace halvex
