// The accident insurers tab against the stand-in over a real encrypted cache: the search, the editor's
// create and update (an emptied field cleared), the deletion, the catalogue import with its count and
// the refusals without the practice-settings right.
#include "ui/office/screens/accident_insurers/accident_insurers_view_model.h"

#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

struct InsurersDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    QObject page;

    // The office and the insurer table are loaded before the constructor returns. Rows that
    // insert() writes afterwards are not in the cache yet; a test needs another loadTable or a
    // joined realtime channel to see them.
    InsurersDevice(Practice p, const QString& email, UserRole role)
        : practice(std::move(p)), client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.loadTable(u"accident_insurer"_qs)));
        rights.add(OfficePermissions::resolve(role, std::nullopt));
    }
    explicit InsurersDevice(Practice p) : InsurersDevice(p, p.adminEmail, UserRole::admin) {}
    // Runs before any member is destroyed, so work still pending can finish while the client, the
    // cache and the sync stack exist.
    ~InsurersDevice() { spinFor(300); }

    // Takes the dependencies built from the real sync stack and replaces only the rights and the
    // toast sink, which the tests control and read. The model keeps pointers to toasts and page,
    // so it must be destroyed before the device; the tests get this by declaring it later.
    std::unique_ptr<AccidentInsurersViewModel> screen() {
        auto d = AccidentInsurersViewModel::entityDependencies(sync.entities, sync.office);
        d.permissions = rights;
        d.toast = &toasts;
        auto vm = std::make_unique<AccidentInsurersViewModel>(std::move(d));
        vm->attachContext(&page);
        return vm;
    }
    // Filters by office alone, so deleted rows come back too, and the order by id keeps index 0
    // stable between calls.
    Json remote() {
        return await(client->from(u"accident_insurer"_qs).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
    }
    // Writes through the service client instead of the signed-in user, so the setup works whatever
    // the role may do. The office is always the device's own, even if the row names another.
    Json insert(Json row) {
        row["office_id"] = practice.officeId;
        return await(serviceClient()->from(u"accident_insurer"_qs).insert(row).select().single().rows());
    }
};

QStringList namesOf(const std::vector<AccidentInsurer>& list) {
    QStringList out;
    for (const AccidentInsurer& i : list) out << i.name;
    return out;
}

// A key that is left out stands for a field the editor did not fill; the tests use this to clear
// stored values.
QVariantMap fields(std::initializer_list<std::pair<const char*, const char*>> values) {
    QVariantMap out;
    for (const auto& [k, v] : values) out[QString::fromUtf8(k)] = QString::fromUtf8(v);
    return out;
}

TEST(AccidentInsurersItest, TheListSortsWithoutCaseAndTheSearchFindsNameIkAndCity) {
    InsurersDevice device(createPractice(u"Praxis Träger"_qs));
    device.insert({{"name", "verwaltungs-BG"}, {"ik", "120391234"}, {"city", "Hamburg"}});
    device.insert({{"name", "BG Bau"}, {"ik", "129876543"}, {"city", "Berlin"}});
    device.insert({{"name", "Unfallkasse"}});
    device.insert({{"name", "Alt"}, {"deleted", true}});
    // The four rows were written after the constructor's load, so the cache has to fetch them
    // again. Waiting for exactly three insurers then also proves that the deleted "Alt" is left
    // out.
    EXPECT_TRUE(await(device.sync.entities.loadTable(u"accident_insurer"_qs)));
    auto vm = device.screen();
    ASSERT_TRUE(spinUntil([&] { return vm->state().insurers.size() == 3; }));

    // The query is trimmed and compared without case: "  bg " finds "BG Bau" and "verwaltungs-BG".
    // Parts of a field are enough: "9876" lies inside the number 129876543. An empty query keeps
    // the whole sorted list.
    const struct {
        const char* query;
        QStringList names;
    } cases[] = {
        {"", {u"BG Bau"_qs, u"Unfallkasse"_qs, u"verwaltungs-BG"_qs}},
        {"  bg ", {u"BG Bau"_qs, u"verwaltungs-BG"_qs}},
        {"9876", {u"BG Bau"_qs}},
        {"hamburg", {u"verwaltungs-BG"_qs}},
        {"BERLIN", {u"BG Bau"_qs}},
        {"München", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        vm->search()->setText(QString::fromUtf8(c.query));
        EXPECT_EQ(namesOf(vm->filtered()), c.names);
        EXPECT_EQ(vm->rows().size(), c.names.size());
    }
}

TEST(AccidentInsurersItest, CreateUpdateClearAndDeleteWithTheirToasts) {
    InsurersDevice device(createPractice(u"Praxis BG-Editor"_qs));
    auto vm = device.screen();
    // The right arrives through a stream. A save before canEdit is set would be refused without a
    // toast, as the last test shows.
    ASSERT_TRUE(spinUntil([&] { return vm->state().canEdit; }));

    // A new insurer with a name only: the optional fields absent, not empty.
    EXPECT_TRUE(await(vm->save(accidentInsurerFromFields(std::nullopt, fields({{"name", " BG Holz "}, {"ik", "  "}})))));
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Berufsgenossenschaft wurde erstellt."_qs}}));
    ASSERT_TRUE(spinUntil([&] { return vm->state().insurers.size() == 1; }));
    Json row = device.remote()[0];
    EXPECT_EQ(row["name"], "BG Holz");
    // The blank "ik" and the fields never given must both arrive as null; an empty string in the
    // column would fail here.
    for (const char* column : {"ik", "street", "house_number", "zip", "city", "email"}) EXPECT_EQ(row[column], nullptr) << column;

    // Every field, then one emptied: the stored value is cleared.
    const AccidentInsurer stored = vm->state().insurers[0];
    device.toasts.shown.clear();
    EXPECT_TRUE(await(vm->save(accidentInsurerFromFields(
        stored, fields({{"name", "BG Holz und Metall"}, {"ik", "120123456"}, {"street", "Isaac-Fulda-Allee"},
                        {"houseNumber", "18"}, {"zip", "55124"}, {"city", "Mainz"}, {"email", "rechnung@bghm.example"}})))));
    // The next save starts from insurers[0], so the cache must hold the first update before it is
    // read again.
    ASSERT_TRUE(spinUntil([&] { return vm->state().insurers[0].city == u"Mainz"_qs; }));
    // Street, house number, zip and email are missing from this map although the insurer passed in
    // still has them. The map wins over the old values, so they are stored as null, while number
    // and city survive because they are given again.
    EXPECT_TRUE(await(vm->save(accidentInsurerFromFields(
        vm->state().insurers[0], fields({{"name", "BG Holz und Metall"}, {"ik", "120123456"}, {"city", "Mainz"}})))));
    EXPECT_EQ(device.toasts.of(u"info"_qs), (QStringList{u"Berufsgenossenschaft wurde aktualisiert."_qs,
                                                         u"Berufsgenossenschaft wurde aktualisiert."_qs}));
    row = device.remote()[0];
    EXPECT_EQ(row["ik"], "120123456");
    EXPECT_EQ(row["street"], nullptr);
    EXPECT_EQ(row["email"], nullptr);

    // An empty name stores nothing and tells nothing.
    device.toasts.shown.clear();
    // The name counts as empty once it is trimmed. The false result is the only sign of the
    // refusal.
    EXPECT_FALSE(await(vm->save(accidentInsurerFromFields(vm->state().insurers[0], fields({{"name", "  "}})))));
    EXPECT_TRUE(device.toasts.shown.empty());

    await(vm->deleteInsurer(*stored.id));
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Berufsgenossenschaft wurde gelöscht."_qs}}));
    EXPECT_TRUE(spinUntil([&] { return vm->state().insurers.empty(); }));
    // Deleting sets a flag: the row stays in the backend and only disappears from the list.
    EXPECT_EQ(device.remote()[0]["deleted"], true);
}

TEST(AccidentInsurersItest, TheCatalogueImportAddsWhatIsMissingOnceAndCountsIt) {
    InsurersDevice device(createPractice(u"Praxis Katalog"_qs));
    // A catalogue entry's name in lower case. The import has to recognise it as present, which is
    // why the toast below counts one less than the catalogue.
    device.insert({{"name", "berufsgenossenschaft der bauwirtschaft (bg bau)"}});
    EXPECT_TRUE(await(device.sync.entities.loadTable(u"accident_insurer"_qs)));
    // The import runs in the backend, so its rows do not pass through the local cache on the way.
    // The channel must be joined before the import starts, or its changes could go by unheard.
    device.sync.entities.startSubscription<AccidentInsurer>();
    ASSERT_TRUE(spinUntil([&] {
        auto* ch = device.sync.entities.channelSupervisor().channel(u"accident_insurer"_qs);
        return ch && ch->isJoined();
    }, 10000));
    auto vm = device.screen();
    ASSERT_TRUE(spinUntil([&] { return vm->state().canEdit; }));
    // The size is read from the database, so the test keeps working when the catalogue grows. It
    // must exceed one, because one entry is already there and the first import has to add
    // something.
    const int catalogue = StandIn::instance().psql(u"SELECT count(*) FROM app.default_accident_insurer"_qs).trimmed().toInt();
    ASSERT_GT(catalogue, 1);

    await(vm->importCatalog());
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{
                                       {u"info"_qs, QString::number(catalogue - 1) + u" Träger aus dem DGUV-Katalog ergänzt."_qs}}));
    // The new rows reach the list through realtime.
    EXPECT_TRUE(spinUntil([&] { return int(vm->state().insurers.size()) == catalogue; }, 10000)) << vm->state().insurers.size();
    device.toasts.shown.clear();
    // The second run finds all names present and must say so instead of reporting zero additions.
    await(vm->importCatalog());
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Der Katalog ist bereits vollständig."_qs}}));

    // Answers of the procedure as the toasts read them.
    const struct {
        Json answer;
        RecordedToast toast;
    } answers[] = {
        {Json(), {u"info"_qs, u"Der Katalog ist bereits vollständig."_qs}},
        {Json(3.7), {u"info"_qs, u"3 Träger aus dem DGUV-Katalog ergänzt."_qs}},
        {Json("3"), {u"error"_qs, u"Katalog konnte nicht geladen werden."_qs}},
    };
    for (const auto& a : answers) {
        auto d = AccidentInsurersViewModel::entityDependencies(device.sync.entities, device.sync.office);
        d.permissions = device.rights;
        d.toast = &device.toasts;
        // Replaces the backend procedure, so the answer's type can be chosen freely.
        d.seed = [answer = a.answer](Json) -> QCoro::Task<Json> { co_return Json(answer); };
        AccidentInsurersViewModel scripted(std::move(d));
        // Gives the new model time to take in the replayed rights; without them the import would
        // end silently. The toasts are cleared after this wait so that only the import's own toast
        // is compared.
        spinFor(50);
        device.toasts.shown.clear();
        await(scripted.importCatalog());
        EXPECT_EQ(device.toasts.shown, std::vector<RecordedToast>{a.toast}) << a.answer.dump();
    }
}

TEST(AccidentInsurersItest, RefusedWritesShowTheirErrorsAndWithoutTheRightNothingIsAsked) {
    const Practice practice = createPractice(u"Praxis BG-Rechte"_qs);
    InsurersDevice desk(practice, addPracticeUser(practice.officeId, u"receptionist"_qs), UserRole::receptionist);
    auto vm = desk.screen();
    // A fixed wait, because the right is expected to stay away and there is no change to wait for.
    spinFor(200);
    EXPECT_FALSE(vm->state().canEdit);
    EXPECT_FALSE(await(vm->save(accidentInsurerFromFields(std::nullopt, fields({{"name", "BG Bau"}})))));
    await(vm->importCatalog());
    EXPECT_TRUE(desk.toasts.shown.empty());

    // Told it may, the receptionist is refused by the backend at every write.
    const Json existing = desk.insert({{"name", "BGW"}});
    EXPECT_TRUE(await(desk.sync.entities.loadTable(u"accident_insurer"_qs)));
    // This changes only what the screen believes. The signed-in user is still a receptionist, so
    // each write passes the local check and fails in the backend.
    desk.rights.add(OfficePermissions::admin());
    ASSERT_TRUE(spinUntil([&] { return vm->state().canEdit && vm->state().insurers.size() == 1; }));
    EXPECT_FALSE(await(vm->save(accidentInsurerFromFields(std::nullopt, fields({{"name", "BG Bau"}})))));
    EXPECT_FALSE(await(vm->save(accidentInsurerFromFields(vm->state().insurers[0], fields({{"name", "BGW Hamburg"}})))));
    await(vm->deleteInsurer(existing["id"].get<qint64>()));
    await(vm->importCatalog());
    // The order follows the four calls above: create, update, delete, import. Each refusal gives
    // exactly one toast with its own text.
    EXPECT_EQ(desk.toasts.shown, (std::vector<RecordedToast>{
                                     {u"error"_qs, u"Berufsgenossenschaft konnte nicht erstellt werden."_qs},
                                     {u"error"_qs, u"Berufsgenossenschaft konnte nicht gespeichert werden."_qs},
                                     {u"error"_qs, u"Berufsgenossenschaft konnte nicht gelöscht werden."_qs},
                                     {u"error"_qs, u"Katalog konnte nicht geladen werden."_qs}}));
    // The refused rename and deletion leave the cached row as it was, and the refused insurer does
    // not appear.
    EXPECT_EQ(namesOf(vm->state().insurers), QStringList{u"BGW"_qs});
    // The flag has to fall after a refusal too, not just after a successful save.
    EXPECT_FALSE(vm->saving());
}

}  // namespace
}  // namespace halvex
