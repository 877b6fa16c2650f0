// The sync engine against the stand-in under the faults that lost or corrupted data: an installation
// killed during an optimistic insert and opened again with its cache, two installations saving
// different columns of one row at once, an own save while a catch-up load holds an older page of the
// row, and a restart of the backend's database while the installations stay connected.
#include "data/crypto/field_crypto.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/patient.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/universal/leftover_placeholders.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <map>

namespace halvex {
namespace {
namespace sync_faults {

using namespace halvex::test;

// One installation of the program: its own session and encrypted cache file, and its sync services.
struct Installation {
    TestClient client;
    std::unique_ptr<db::AppDatabase> db;
    std::unique_ptr<SyncStack> sync;

    Installation(const Practice& practice, const QString& path)
        : client(signedIn(practice.adminEmail)), db(openTestDatabase(path)) {
        sync = std::make_unique<SyncStack>(*client, *db, TimerSource::system());
        // Realtime as in the program, with a quick back-off.
        sync->entities.setRealtimeTiming({.batchWindowMs = 100, .reconnect = {.baseMs = 100, .maxDelayMs = 1000}});
    }
    ~Installation() {
        spinFor(200);  // realtime batches under way end while the cache is open
        sync.reset();
        db.reset();
    }
    UniversalEntityService& entities() { return sync->entities; }

    void load(std::initializer_list<QString> tables) {
        for (const QString& t : tables) ASSERT_TRUE(await(entities().loadTable(t))) << t.toStdString();
    }
    void subscribe(std::initializer_list<QString> tables) {
        for (const QString& t : tables) entities().startTableSubscription(t);
        for (const QString& t : tables)
            ASSERT_TRUE(spinUntil([&] {
                auto* c = entities().channelSupervisor().channel(t);
                return c && c->isJoined();
            }, 10000)) << t.toStdString();
    }
    std::vector<db::SqlRow> sql(const QString& text) {
        return await(db->core()->run([text](db::SqliteConnection& c) { return c.query(text, {}); }));
    }
    std::optional<Patient> patient(qint64 id) { return await(db->patientsDao().getById(id)); }
    std::optional<Appointment> appointment(qint64 id) { return await(db->appointmentDao().getById(id)); }
};

// The rows of a table as plain values by id: of the backend (service role) or of a cache. The cache
// keeps an appointment's creation time to the millisecond only; that column is left out.
template <typename T>
std::map<qint64, Json> plainRows(const std::vector<T>& records) {
    std::map<qint64, Json> out;
    for (const T& r : records) {
        Json row = DecryptedRow(T::kTable, r.toJson()).json();
        row.erase("created_at");
        out[*r.id] = std::move(row);
    }
    return out;
}
template <typename T>
std::map<qint64, Json> remoteRows(qint64 officeId) {
    const Json rows = await(serviceClient()->from(T::kTable.toString()).select().eq(u"office_id"_qs, officeId).rows());
    std::vector<T> records;
    for (const auto& row : rows) records.push_back(T::fromJson(row));
    return plainRows(records);
}

Patient newPatient(const Practice& practice, const char* first, const char* last) {
    Patient p;
    p.officeId = practice.officeId;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    p.phoneNumber = u"030 1234567"_qs;
    p.notes = u"Erstaufnahme"_qs;
    p.deleted = false;
    return p;
}

// Waits until a cache's copy of a row satisfies the condition.
template <typename F>
bool cacheShows(F&& condition, int timeoutMs = 10000) {
    return spinUntil(std::forward<F>(condition), timeoutMs);
}

// A write that never returns: the program was killed while it waited for the backend.
struct Never {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

TEST(SyncFaultsITest, AnInstallationKilledDuringOptimisticInsertsReopensWithoutPlaceholdersOrDuplicates) {
    const Practice practice = createPractice(u"Praxis Absturz"_qs);
    const auto dir = tempDir();
    const QString path = dir->filePath(u"cache.db"_qs);
    TestClient other = signedIn(practice.adminEmail);
    const Json earlier = await(other->from(u"patient"_qs)
                                   .insert(FieldCrypto::instance().encryptEntityJson(
                                       u"patient", {{"office_id", practice.officeId}, {"first_name", "Anna"},
                                                    {"last_name", "Vorher"}, {"deleted", false}}))
                                   .select()
                                   .single()
                                   .rows());
    ASSERT_TRUE(earlier.contains("id"));

    auto killed = std::make_unique<Installation>(practice, path);
    killed->load({u"patient"_qs});
    // The first insert reaches the backend, the second never leaves the device; neither answer comes.
    int inserts = 0;
    bool arrived = false;
    killed->client->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.method != "POST" || r.path != u"/rest/v1/patient"_qs) co_return;
        HttpRequest sent = r;
        if (++inserts == 1) {
            co_await other->send(sent);
            arrived = true;
        }
        co_await Never{};
    });
    // Left suspended for good, as a killed process leaves them.
    auto* abandoned = new std::vector<QCoro::Task<std::optional<Patient>>>;
    // The second add starts once the first has been sent: the two writes could otherwise leave in either order.
    abandoned->push_back(killed->entities().add(newPatient(practice, "Bruno", "Angekommen"), true));
    ASSERT_TRUE(spinUntil([&] { return inserts == 1; }));
    abandoned->push_back(killed->entities().add(newPatient(practice, "Clara", "Nie gesendet"), true));
    ASSERT_TRUE(spinUntil([&] { return inserts == 2 && arrived; }));
    ASSERT_TRUE(spinUntil([&] { return killed->sql(u"SELECT id FROM patient WHERE id < 0"_qs).size() == 2; }));
    killed.reset();

    // Started again on the same cache: what start-up does before the first screen reads it.
    Installation reopened(practice, path);
    await(removeLeftoverPlaceholders({&reopened.sync->entities, &reopened.sync->links, &reopened.sync->children},
                                     reopened.sync->syncState));
    EXPECT_TRUE(reopened.sql(u"SELECT id FROM patient WHERE id < 0"_qs).empty());
    reopened.load({u"patient"_qs});

    const auto cached = plainRows(await(reopened.db->patientsDao().observeAllIncludingDeleted().first()).value_or(std::vector<Patient>{}));
    const auto remote = remoteRows<Patient>(practice.officeId);
    EXPECT_EQ(remote.size(), 2u) << "the earlier patient and the one whose insert arrived";
    EXPECT_EQ(cached, remote);
    QStringList names;
    for (const auto& [id, row] : cached) names << QString::fromStdString(row.value("last_name", std::string()));
    EXPECT_EQ(names.count(u"Angekommen"_qs), 1);
    EXPECT_FALSE(names.contains(u"Nie gesendet"_qs));
}

TEST(SyncFaultsITest, TwoInstallationsSavingDifferentColumnsOfOneRowKeepBoth) {
    const Practice practice = createPractice(u"Praxis Zwei Plaetze"_qs);
    const auto dir = tempDir();
    Installation front(practice, dir->filePath(u"front.db"_qs));
    Installation room(practice, dir->filePath(u"room.db"_qs));
    const qint64 therapist = addTherapist(practice, u"Tina"_qs, u"Therapeutin"_qs);
    const auto patient = await(front.entities().add(newPatient(practice, "Erika", "Mustermann")));
    ASSERT_TRUE(patient && patient->id);
    Appointment planned;
    planned.patientId = *patient->id;
    planned.therapistId = therapist;
    planned.officeId = practice.officeId;
    planned.start = Timestamp::utcFromParts(QDate(2027, 3, 8), QTime(9, 0));
    planned.end = Timestamp::utcFromParts(QDate(2027, 3, 8), QTime(9, 30));
    const auto appointment = await(front.entities().add(planned));
    ASSERT_TRUE(appointment && appointment->id);
    for (Installation* i : {&front, &room}) {
        i->load({u"patient"_qs, u"appointment"_qs});
        i->subscribe({u"patient"_qs, u"appointment"_qs});
    }
    const qint64 patientId = *patient->id, appointmentId = *appointment->id;

    // The patient: both forms opened on the same version; the front desk saves a new phone number, which
    // reaches the treatment room's cache while its form still shows the version it was opened on.
    const Patient frontForm = *front.patient(patientId), roomForm = *room.patient(patientId);
    Patient phone = frontForm;
    phone.phoneNumber = u"0171 5550101"_qs;
    ASSERT_TRUE(await(front.entities().update(phone, frontForm)));
    ASSERT_TRUE(cacheShows([&] { return room.patient(patientId)->phoneNumber == u"0171 5550101"_qs; }));
    Patient notes = roomForm;
    notes.notes = u"Schulterschmerzen links, seit März"_qs;
    ASSERT_TRUE(await(room.entities().update(notes, roomForm)));

    // The appointment: a status change and a move saved at the same moment.
    const Appointment frontCalendar = *front.appointment(appointmentId), roomCalendar = *room.appointment(appointmentId);
    Appointment done = frontCalendar;
    done.status = u"completed"_qs;
    Appointment moved = roomCalendar;
    moved.start = roomCalendar.start.addMicros(3600LL * 1000000);
    moved.end = roomCalendar.end.addMicros(3600LL * 1000000);
    auto statusWrite = front.entities().update(done, frontCalendar);
    auto moveWrite = room.entities().updateOrThrow(moved, roomCalendar);
    EXPECT_TRUE(await(std::move(statusWrite)));
    await(std::move(moveWrite));

    const Json backendPatient = DecryptedRow(u"patient", readRow("patient", patientId)).json();
    EXPECT_EQ(backendPatient["phone_number"], "0171 5550101");
    EXPECT_EQ(backendPatient["notes"], "Schulterschmerzen links, seit März");
    const Appointment backendAppointment = Appointment::fromJson(readRow("appointment", appointmentId));
    EXPECT_EQ(backendAppointment.status, u"completed"_qs);
    EXPECT_TRUE(backendAppointment.start.isSameInstant(moved.start));
    EXPECT_TRUE(backendAppointment.end.isSameInstant(moved.end));
    for (Installation* i : {&front, &room}) {
        EXPECT_TRUE(cacheShows([&] {
            const auto p = i->patient(patientId);
            const auto a = i->appointment(appointmentId);
            return p && a && p->phoneNumber == u"0171 5550101"_qs && p->notes == u"Schulterschmerzen links, seit März"_qs &&
                   a->status == u"completed"_qs && a->start.isSameInstant(moved.start);
        })) << (i == &front ? "front desk" : "treatment room");
    }
    EXPECT_EQ(plainRows(std::vector<Patient>{*front.patient(patientId)}), remoteRows<Patient>(practice.officeId));
    EXPECT_EQ(plainRows(std::vector<Appointment>{*room.appointment(appointmentId)}),
              remoteRows<Appointment>(practice.officeId));
}

TEST(SyncFaultsITest, ASaveWhileACatchUpPageWaitsToBeWrittenStaysInTheCache) {
    const Practice practice = createPractice(u"Praxis Nachladen"_qs);
    const auto dir = tempDir();
    Installation device(practice, dir->filePath(u"device.db"_qs));
    Installation other(practice, dir->filePath(u"other.db"_qs));
    const auto stored = await(other.entities().add(newPatient(practice, "Jonas", "Becker")));
    ASSERT_TRUE(stored && stored->id);
    const qint64 id = *stored->id;
    device.load({u"patient"_qs});
    other.load({u"patient"_qs});
    const Patient form = *device.patient(id);

    // Changed elsewhere while this device's socket was down: the catch-up load's page holds that version.
    Patient elsewhere = *other.patient(id);
    elsewhere.city = u"Leipzig"_qs;
    ASSERT_TRUE(await(other.entities().update(elsewhere, *other.patient(id))));

    // The page has arrived and waits to be written when this device's save comes back.
    bool saved = false;
    device.client->setReplyInterceptor([&](const HttpRequest& r, HttpResponse&) {
        if (saved || r.method != "GET" || r.path != u"/rest/v1/patient"_qs || !r.query.contains("updated_at")) return;
        saved = true;
        Patient edited = form;
        edited.notes = u"Kniegelenk rechts, Nachsorge"_qs;
        EXPECT_TRUE(await(device.entities().update(edited, form)));
    });
    ASSERT_TRUE(await(device.entities().initialLoadFromRemote<Patient>()));
    ASSERT_TRUE(saved);

    const auto cached = device.patient(id);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->notes, u"Kniegelenk rechts, Nachsorge"_qs);
    EXPECT_EQ(cached->city, u"Leipzig"_qs);
    EXPECT_EQ(plainRows(std::vector<Patient>{*cached}), remoteRows<Patient>(practice.officeId));
}

TEST(SyncFaultsITest, RealtimeFlowsAgainAfterTheDatabaseRestarts) {
    const Practice practice = createPractice(u"Praxis Neustart"_qs);
    const auto dir = tempDir();
    Installation device(practice, dir->filePath(u"device.db"_qs));
    Installation other(practice, dir->filePath(u"other.db"_qs));
    const auto stored = await(other.entities().add(newPatient(practice, "Paula", "Schmidt")));
    ASSERT_TRUE(stored && stored->id);
    const qint64 id = *stored->id;
    device.load({u"patient"_qs});
    other.load({u"patient"_qs});
    device.subscribe({u"patient"_qs});
    int reconnected = 0;
    struct HookReset {
        ~HookReset() { RealtimeChannelSupervisor::onReconnected = nullptr; }
    } resetHook;
    RealtimeChannelSupervisor::onReconnected = [&](const QString& table) {
        if (table == u"patient"_qs) ++reconnected;
    };

    StandIn::instance().restartDatabase();

    // The channel is told and joins again (then a catch-up load would follow in the program).
    ASSERT_TRUE(spinUntil([&] { return reconnected >= 1; }, 30000)) << "the channel never learned of the restart";
    ASSERT_TRUE(spinUntil([&] {
        auto* c = device.entities().channelSupervisor().channel(u"patient"_qs);
        return c && c->isJoined();
    }, 10000));
    // A change made afterwards arrives through the channel alone: no load runs here.
    Patient changed = *other.patient(id);
    changed.phoneNumber = u"0341 9876543"_qs;
    bool written = false;
    for (int attempt = 0; attempt < 50 && !written; ++attempt) {
        written = await(other.entities().update(changed, *other.patient(id)));
        if (!written) spinFor(200);
    }
    ASSERT_TRUE(written);
    EXPECT_TRUE(cacheShows([&] { return device.patient(id)->phoneNumber == u"0341 9876543"_qs; }))
        << "no change reached the installation after the restart";
}

}  // namespace sync_faults
}  // namespace
}  // namespace halvex
