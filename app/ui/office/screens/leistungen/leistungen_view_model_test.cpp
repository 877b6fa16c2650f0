/*
 * Feeds a LeistungenViewModel from hand-driven streams and small lambdas, then checks its tabs,
 * rows, edit rights, seeding, imports and toasts. Each fixture test calls make(), which hands over
 * the stream handles as they are at that moment: values added later still arrive, but a stream
 * that is to be replaced must be replaced before make(). Most of the lambdas read or write fixture
 * members when called, so a test can change flags and gates while the view model lives. Deletions
 * and imports finish as coroutines, so their results are awaited with spinUntil; settle() precedes
 * checks that nothing happened. The two rule tests need no view model, and the last test swaps in
 * streams over a database.
 */
#include "ui/office/screens/leistungen/leistungen_view_model.h"

#include "data/services/default_treatment_import/default_treatment_import.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::spinUntil;

// Lets posted deliveries and resumed coroutines run.
void settle() {
    // One round may post work for the next, so a single pass would not be enough. The rounds are
    // fixed because the callers check that something did not happen and have no condition to wait
    // for.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The duration of 25 and the price of 3150 cents are checked again by the seeding test, which
// expects copies to keep them. Change them together.
Treatment treatment(qint64 id, const QString& name, const QString& type = u"physiotherapie"_qs,
                    std::optional<QString> shortName = std::nullopt, bool initial = false) {
    return Treatment{.id = id, .name = name, .shortName = std::move(shortName), .duration = 25, .officeId = 1,
                     .priceCents = 3150, .initialConsultation = initial, .therapyType = type};
}

// Roles are one comma-separated string, as in "physiotherapist,heilpraktiker"; an empty string is
// a therapist without any role.
Therapist therapist(qint64 id, const QString& roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = u"T"_qs, t.roles = roles;
    return t;
}

// All items share one type and code, so tests can tell them apart only by id, name, price and the
// deleted mark.
HeilpraktikerServiceBlockItem item(qint64 id, qint64 block, const QString& name, qint64 cents, bool deleted = false) {
    return {.id = id, .blockId = block, .officeId = 1, .type = u"GOÄ"_qs, .code = u"1"_qs, .name = name,
            .priceCents = cents, .deleted = deleted};
}

// Keeps the order of the rows, so comparing the result checks sorting as well as content.
QStringList titles(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(u"title"_qs).toString();
    return out;
}

QStringList tabIds(const QVariantList& tabs) {
    QStringList out;
    for (const QVariant& t : tabs) out << t.toMap().value(u"id"_qs).toString();
    return out;
}

// The lambdas made in make() capture this fixture, and the view model gets a pointer to its
// toasts. Tests hold the view model in a local variable, so it is gone before these members are.
struct LeistungenFixture : ::testing::Test {
    test::RecordingToasts toasts;
    Stream<std::vector<Treatment>> treatments = Stream<std::vector<Treatment>>::replaying();
    Stream<std::vector<HeilpraktikerServiceBlock>> blocks = Stream<std::vector<HeilpraktikerServiceBlock>>::replaying();
    Stream<std::vector<HeilpraktikerServiceBlockItem>> items =
        Stream<std::vector<HeilpraktikerServiceBlockItem>>::replaying();
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    // No test adds a value here, so the view model runs without an office record throughout.
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    Stream<bool> baseLoad = Stream<bool>::replaying();
    Stream<OfficePermissions> permissions = Stream<OfficePermissions>::replaying();
    // The view model can ask for this flag at any time through a lambda, while baseLoad announces
    // the change. A test that simulates the end of the load sets the flag first and then adds to
    // the stream.
    bool baseLoadDone = false;
    QStringList opened;
    std::vector<Treatment> stored;  // every treatment, deleted ones included
    std::vector<Treatment> added;
    bool remoteSport = false;
    int importCalls = 0;
    // Empty: the treatment import finishes at once with 0. Set: the import stays suspended until a
    // test adds a number, which becomes its result.
    std::optional<Stream<int>> importGate;

    // Added before any view model exists; the replaying stream hands it over on subscription. A
    // test that needs fewer rights adds another value before make(), and the later one counts.
    LeistungenFixture() { permissions.add(OfficePermissions::admin()); }

    std::unique_ptr<LeistungenViewModel> make() {
        LeistungenViewModel::Dependencies d;
        d.treatments = treatments, d.serviceBlocks = blocks, d.serviceBlockItems = items, d.therapists = therapists;
        d.office = office;
        d.permissions = permissions;
        // Records "name/type", with "neu" for a missing treatment and "-" for a missing type:
        // opening KG from its tab gives "KG/physiotherapie", creating a sport therapy gives
        // "neu/sporttherapie".
        d.openTreatment = [this](QObject*, std::optional<Treatment> t, std::optional<QString> type) {
            opened << (t ? t->name : u"neu"_qs) + u'/' + type.value_or(u"-"_qs);
        };
        d.openServiceBlock = [this](QObject*, std::optional<HeilpraktikerServiceBlock> b) {
            opened << (b ? b->name : u"neuer Block"_qs);
        };
        d.baseLoadDone = [this] { return baseLoadDone; };
        d.baseLoadChanges = baseLoad;
        d.allTreatmentsIncludingDeleted = [this]() -> QCoro::Task<std::vector<Treatment>> {
            co_return std::vector<Treatment>(stored);
        };
        d.remoteHasSportTherapy = [this]() -> QCoro::Task<bool> { co_return bool(remoteSport); };
        d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
        // Only records the treatment. It is not fed back into the treatments stream, so the view
        // model's list does not show what it has added.
        d.addTreatment = [this](Treatment t) -> QCoro::Task<bool> {
            added.push_back(t);
            co_return true;
        };
        // The id decides the outcome: treatment 1 can be deleted, any other id reports failure.
        // For blocks below, 7 is the one that succeeds.
        d.deleteTreatment = [](qint64 id) -> QCoro::Task<bool> { co_return id == 1; };
        d.deleteServiceBlock = [](qint64 id) -> QCoro::Task<bool> { co_return id == 7; };
        // Counts the call before it may suspend, so a test can see that an import has started
        // while the gate still holds it. The coroutine reaches the fixture through its closure,
        // which therefore has to outlive the suspended task.
        d.importDefaultTreatments = [this](std::vector<Treatment>, qint64) -> QCoro::Task<int> {
            ++importCalls;
            if (importGate) co_return (co_await importGate->first()).value_or(0);
            co_return 0;
        };
        d.importDefaultSportTherapies = [](qint64, std::vector<Treatment>) -> QCoro::Task<int> {
            throw std::runtime_error("offline");
            // Never reached, but the co_return makes this lambda a coroutine. Without it the
            // lambda would be a plain function and throw at the call itself instead of through the
            // awaited task.
            co_return 0;
        };
        d.toast = &toasts;
        return std::make_unique<LeistungenViewModel>(std::move(d));
    }
};

TEST_F(LeistungenFixture, TabsFollowTheRolesAndMarkEmptyCategories) {
    auto vm = make();
    // Before the therapists arrive all three tabs show, each empty one marked.
    ASSERT_EQ(tabIds(vm->tabs()), (QStringList{u"behandlungen"_qs, u"sporttherapie"_qs, u"heilpraktiker"_qs}));
    // No treatment has been added yet, so the first tab carries the mark.
    EXPECT_EQ(vm->tabs()[0].toMap()[u"badge"_qs].toMap()[u"count"_qs], 1);

    struct Case {
        const char* roles;
        QStringList tabs;
    };
    // A therapist with an empty role string restricts nothing, so all three tabs stay, just as
    // with no therapists at all.
    const std::vector<Case> cases{
        {"", {u"behandlungen"_qs, u"sporttherapie"_qs, u"heilpraktiker"_qs}},
        {"sport_therapist", {u"sporttherapie"_qs}},
        {"physiotherapist,heilpraktiker", {u"behandlungen"_qs, u"heilpraktiker"_qs}},
    };
    treatments.add({treatment(1, u"KG"_qs)});
    // The same view model goes through all cases. Each add replaces the therapist list, so roles
    // must not pile up: after "sport_therapist" the last case shows no sport tab.
    for (const Case& c : cases) {
        therapists.add({therapist(1, QString::fromUtf8(c.roles))});
        EXPECT_EQ(tabIds(vm->tabs()), c.tabs) << c.roles;
    }
    // Physiotherapy present: no badge on its tab.
    therapists.add({});
    // The empty therapist list brings back all three tabs, so index 1 is the sport tab again. Only
    // a physiotherapy treatment exists, which leaves that one marked.
    EXPECT_TRUE(vm->tabs()[0].toMap()[u"badge"_qs].isNull());
    EXPECT_EQ(vm->tabs()[1].toMap()[u"badge"_qs].toMap()[u"count"_qs], 1);
}

TEST_F(LeistungenFixture, SearchIsTrimmedCaseFreeAndFindsBlocksByTheirItems) {
    auto vm = make();
    // Short names matter here: "KG" occurs in no physiotherapy title and finds Krankengymnastik
    // only through its short name, while the sport therapy is found by its title. Only treatment 2
    // is an initial consultation.
    treatments.add({treatment(1, u"Krankengymnastik"_qs, u"physiotherapie"_qs, u"KG"_qs),
                    treatment(2, u"Manuelle Therapie"_qs, u"physiotherapie"_qs, u"MT"_qs, true),
                    treatment(3, u"KGG Gerätetraining"_qs, u"sporttherapie"_qs)});
    blocks.add({HeilpraktikerServiceBlock{.id = 7, .name = u"Erstbehandlung"_qs, .officeId = 1},
                HeilpraktikerServiceBlock{.id = 8, .name = u"Akupunktur-Paket"_qs, .officeId = 1}});
    // Block 8 has one deleted item with a name and one live item without a name, which separates
    // the rules for searching, for the subtitle and for the price.
    items.add({item(1, 7, u"Beratung"_qs, 466), item(2, 8, u"Injektion"_qs, 233, true), item(3, 8, u""_qs, 1166)});
    struct Case {
        const char* search;
        QStringList treatments, sport, blocks;
    };
    const std::vector<Case> cases{
        {"", {u"Krankengymnastik"_qs, u"Manuelle Therapie"_qs}, {u"KGG Gerätetraining"_qs}, {u"Erstbehandlung"_qs, u"Akupunktur-Paket"_qs}},
        {"  mt ", {u"Manuelle Therapie"_qs}, {}, {}},
        {"KG", {u"Krankengymnastik"_qs}, {u"KGG Gerätetraining"_qs}, {}},
        {"beratung", {}, {}, {u"Erstbehandlung"_qs}},
        // A deleted item does not lead to its block.
        {"injektion", {}, {}, {}},
    };
    for (const Case& c : cases) {
        vm->search()->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(titles(vm->rows(u"behandlungen"_qs)), c.treatments) << c.search;
        EXPECT_EQ(titles(vm->rows(u"sporttherapie"_qs)), c.sport) << c.search;
        EXPECT_EQ(titles(vm->rows(u"heilpraktiker"_qs)), c.blocks) << c.search;
        // A tab counts as narrowed as soon as the trimmed search has text, whether or not it hides
        // a row: "KG" still shows the only sport therapy, yet the tab is narrowed.
        EXPECT_EQ(vm->narrowed(u"sporttherapie"_qs), !QString::fromUtf8(c.search).trimmed().isEmpty());
    }
    // The search has to be cleared first, since the last case hides every block and the row at
    // index 1 would not exist.
    vm->search()->setText({});
    // The block's portrait line: live item names, the sum of live items' prices (empty names count).
    const QVariantMap paket = vm->rows(u"heilpraktiker"_qs)[1].toMap();
    // The only live item has no name, so nothing is left to list. The price is its 1166 cents
    // alone; with the deleted item's 233 it would read 13,99 €.
    EXPECT_EQ(paket[u"subtitle"_qs].toString(), u""_qs);
    EXPECT_EQ(paket[u"priceText"_qs].toString(), u"11,66 €"_qs);
    EXPECT_EQ(paket[u"tag"_qs].toString(), u"service_block_8"_qs);

    // The initial-consultation filter narrows the first tab only and marks it as narrowed.
    vm->setInitialConsultationFilter(true);
    EXPECT_EQ(titles(vm->rows(u"behandlungen"_qs)), QStringList{u"Manuelle Therapie"_qs});
    EXPECT_TRUE(vm->narrowed(u"behandlungen"_qs));
    EXPECT_FALSE(vm->narrowed(u"heilpraktiker"_qs));
    const QVariantMap mt = vm->rows(u"behandlungen"_qs)[0].toMap();
    // The subtitle joins the short name and the mark for an initial consultation.
    EXPECT_EQ(mt[u"subtitle"_qs].toString(), u"MT · Erstgespräch"_qs);
    EXPECT_EQ(mt[u"dialogMessage"_qs].toString(),
              u"Möchtest du die Behandlung Manuelle Therapie wirklich löschen?\nEin Verweis auf diese Behandlung bleibt in bestehenden Terminen erhalten."_qs);
    EXPECT_TRUE(vm->toggleFilter().showFilter);
}

TEST_F(LeistungenFixture, ToolbarImportNeedsAnEmptyCatalogue) {
    auto vm = make();
    treatments.add({treatment(3, u"KGG"_qs, u"sporttherapie"_qs)});
    // Sport therapies but no physiotherapy: the tab is marked, its toolbar offers no import.
    EXPECT_TRUE(vm->treatmentsMissing());
    EXPECT_FALSE(vm->toolbarImport(u"behandlungen"_qs));
    EXPECT_FALSE(vm->toolbarImport(u"sporttherapie"_qs));
    // With no treatment of either kind both treatment tabs offer the import. The service block tab
    // does not, although it is empty as well.
    treatments.add({});
    EXPECT_TRUE(vm->toolbarImport(u"behandlungen"_qs));
    EXPECT_TRUE(vm->toolbarImport(u"sporttherapie"_qs));
    EXPECT_FALSE(vm->toolbarImport(u"heilpraktiker"_qs));
}

// Without the right to change the practice's settings the catalogue is read-only: no editor, import or
// deletion starts, until the acting person may.
TEST_F(LeistungenFixture, OnlyThoseWhoMayChangeSettingsEditTheCatalogue) {
    // Comes before make(), so the view model starts without the right and there is no moment in
    // which the fixture's admin value applies.
    permissions.add(OfficePermissions::resolve(UserRole::receptionist, std::nullopt));
    auto vm = make();
    treatments.add({treatment(1, u"KG"_qs), treatment(3, u"KGG"_qs, u"sporttherapie"_qs)});
    blocks.add({HeilpraktikerServiceBlock{.id = 7, .name = u"Erstbehandlung"_qs, .officeId = 1}});
    QObject page;
    vm->attachContext(&page);
    // Run once without and once with the right, so the same calls show both that they are blocked
    // and that they would otherwise work.
    const auto tryEverything = [&] {
        vm->openEntry(u"behandlungen"_qs, 1);
        vm->openEntry(u"heilpraktiker"_qs, 7);
        vm->create(u"sporttherapie"_qs);
        vm->create(u"heilpraktiker"_qs);
        vm->remove(u"behandlungen"_qs, 1);
        vm->importDefaults(u"behandlungen"_qs);
    };
    EXPECT_FALSE(vm->state().canEdit);
    tryEverything();
    // An empty catalogue is the state in which the toolbar offers the import, so only the missing
    // right can turn it off here.
    treatments.add({});
    EXPECT_FALSE(vm->toolbarImport(u"behandlungen"_qs));
    settle();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(importCalls, 0);
    // Refused actions stay silent: no toast explains them.
    EXPECT_TRUE(toasts.shown.empty());

    // The right comes from the settings per role, here "therapist" with office_settings, and
    // reaches the living view model through the stream.
    permissions.add(OfficePermissions::resolve(UserRole::therapist, Json{{"therapist", {{"office_settings", true}}}}));
    EXPECT_TRUE(vm->state().canEdit);
    EXPECT_TRUE(vm->toolbarImport(u"behandlungen"_qs));
    // The list was emptied above, and openEntry and remove need the entry with id 1 again.
    treatments.add({treatment(1, u"KG"_qs), treatment(3, u"KGG"_qs, u"sporttherapie"_qs)});
    tryEverything();
    // A row opens with its tab's kind.
    EXPECT_EQ(opened, (QStringList{u"KG/physiotherapie"_qs, u"Erstbehandlung"_qs, u"neu/sporttherapie"_qs, u"neuer Block"_qs}));
    // One toast comes from deleting treatment 1 and one from the import. Both run as coroutines
    // and need waiting, while the openers above have already been recorded when their calls
    // return.
    ASSERT_TRUE(spinUntil([&] { return toasts.shown.size() == 2; }));
}

TEST_F(LeistungenFixture, SeedingCopiesSportLikeTreatmentsOnceAfterTheFirstLoad) {
    auto vm = make();
    // KGG qualifies by its name and Training by its short name Gerät; Massage does not, so two of
    // three are copied.
    const std::vector<Treatment> list{treatment(1, u"KGG"_qs), treatment(2, u"Massage"_qs),
                                      treatment(4, u"Training"_qs, u"physiotherapie"_qs, u"Gerät"_qs)};
    // Seeding looks at the stored treatments as well as at the stream, so both get the same list.
    stored = list;
    treatments.add(list);
    // Not before the first full load.
    settle();
    EXPECT_TRUE(added.empty());
    // The flag has to be true before the stream fires, because the view model may ask for it while
    // handling the event.
    baseLoadDone = true;
    baseLoad.add(true);
    ASSERT_TRUE(spinUntil([&] { return added.size() == 2; }));
    // A copy keeps name, short name, duration and price; the therapy type is what changes.
    EXPECT_EQ(added[0].name, u"KGG"_qs);
    EXPECT_EQ(added[0].therapyType.value(), u"sporttherapie"_qs);
    EXPECT_EQ(added[0].duration, 25);
    EXPECT_EQ(added[0].priceCents, 3150);
    EXPECT_EQ(added[1].shortName, u"Gerät"_qs);
    // Never again for this view model.
    treatments.add(list);
    baseLoad.add(true);
    settle();
    EXPECT_EQ(added.size(), 2u);
}

TEST_F(LeistungenFixture, SeedingSkipsPracticesThatHadOrNowHaveASportTherapy) {
    // The load counts as finished from the start, so only the condition of each case can hold the
    // seeding back.
    baseLoadDone = true;
    struct Case {
        const char* what;
        bool deletedSportStored, remote;
    };
    for (const Case& c : std::vector<Case>{{"a deleted sport therapy", true, false}, {"another device's", false, true}}) {
        added.clear();
        stored = {treatment(1, u"KGG"_qs)};
        if (c.deletedSportStored) {
            // The deleted therapy is in the stored list only, not in the stream below. The visible
            // list alone would look like a practice that never had one.
            Treatment gone = treatment(9, u"Alt"_qs, u"sporttherapie"_qs);
            gone.deleted = true;
            stored.push_back(gone);
        }
        remoteSport = c.remote;
        // A replaying stream would hand the previous case's list to the new view model at once.
        // The fresh stream must be in place before make() takes it.
        treatments = Stream<std::vector<Treatment>>::replaying();
        auto vm = make();
        treatments.add({treatment(1, u"KGG"_qs)});
        settle();
        EXPECT_TRUE(added.empty()) << c.what;
    }
}

TEST_F(LeistungenFixture, ActionsReportTheirOutcomeAndImportsRunOneAtATime) {
    auto vm = make();
    QObject page;
    vm->attachContext(&page);
    // Ids 1 and 7 succeed and 2 and 8 fail, which gives one toast of each kind for treatments and
    // for blocks.
    vm->remove(u"behandlungen"_qs, 1);
    vm->remove(u"behandlungen"_qs, 2);
    vm->remove(u"heilpraktiker"_qs, 7);
    vm->remove(u"heilpraktiker"_qs, 8);
    ASSERT_TRUE(spinUntil([&] { return toasts.shown.size() == 4; }));
    EXPECT_EQ(toasts.of(u"info"_qs), (QStringList{u"Behandlung wurde gelöscht."_qs, u"Leistungsblock wurde gelöscht."_qs}));
    EXPECT_EQ(toasts.of(u"error"_qs),
              (QStringList{u"Behandlung konnte nicht gelöscht werden."_qs, u"Leistungsblock konnte nicht gelöscht werden."_qs}));

    toasts.shown.clear();
    importGate = Stream<int>::replaying();
    vm->importDefaults(u"behandlungen"_qs);
    // The first import is still held by the gate, so this request and the next are dropped, not
    // queued. The lock covers both kinds of import.
    vm->importDefaults(u"behandlungen"_qs);
    vm->importDefaults(u"sporttherapie"_qs);
    ASSERT_TRUE(spinUntil([&] { return importCalls == 1; }));
    importGate->add(3);
    ASSERT_TRUE(spinUntil([&] { return !vm->importing(); }));
    EXPECT_EQ(importCalls, 1);
    // Comparing the whole list also proves that the sport import did not start: its lambda throws
    // and would have left an error toast.
    EXPECT_EQ(toasts.shown, (std::vector<test::RecordedToast>{{u"info"_qs, u"3 Standardbehandlungen importiert."_qs}}));

    toasts.shown.clear();
    // The lock is free again after the first import, so this one runs. Its exception must end as a
    // toast.
    vm->importDefaults(u"sporttherapie"_qs);
    ASSERT_TRUE(spinUntil([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Standard-Sporttherapien konnten nicht geladen werden."_qs});
}

TEST(LeistungenRules, EmptyCategoryCountFollowsTheRolesInUse) {
    struct Case {
        bool physio, sport, blocks;
        TherapistRoleUsage usage;
        int expected;
    };
    // A default usage counts all three categories. With only sport therapists in use, the sport
    // category alone counts: 1 when it is empty, 0 when it is filled. In the last case the empty
    // sport category is ignored and only the missing blocks count.
    const std::vector<Case> cases{
        {false, false, false, TherapistRoleUsage{}, 3},
        {true, true, true, TherapistRoleUsage{}, 0},
        {false, false, false, TherapistRoleUsage{false, true, false}, 1},
        {false, true, false, TherapistRoleUsage{false, true, false}, 0},
        {true, false, false, TherapistRoleUsage{true, false, true}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emptyLeistungenCategoryCount(c.physio, c.sport, c.blocks, c.usage), c.expected);
}

TEST(LeistungenRules, SportTherapyLikeNames) {
    struct Case {
        const char* name;
        std::optional<const char*> shortName;
        bool expected;
    };
    // The match ignores case and accepts the umlaut spelt out: GERAET as a short name is enough
    // for "Training". KG does not qualify, only KGG does.
    const std::vector<Case> cases{{"KGG", std::nullopt, true},        {"Gerätetraining", std::nullopt, true},
                                  {"Training", "GERAET", true},        {"Sporttherapie Rücken", std::nullopt, true},
                                  {"Krankengymnastik", "KG", false},   {"Massage", std::nullopt, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isSportTherapyLikeName(QString::fromUtf8(c.name),
                                         c.shortName ? std::optional(QString::fromUtf8(*c.shortName)) : std::nullopt),
                  c.expected)
            << c.name;
}

// Over a real encrypted cache: a failed read of a list shows that list's toast once per failure.
TEST_F(LeistungenFixture, AFailingListShowsItsToastOncePerFailure) {
    test::LocalSyncServices f;
    // The ids written here are the ones the unreadable rows below refer to, so each list has
    // exactly one row that can fail.
    test::await(f.db->treatmentDao().insertOrUpdate(treatment(1, u"KG"_qs)));
    test::await(
        f.db->heilpraktikerServiceBlockDao().insertOrUpdate({.id = 7, .name = u"Erstbehandlung"_qs, .officeId = 1}));
    test::await(f.db->heilpraktikerServiceBlockItemDao().insertOrUpdate(item(1, 7, u"Beratung"_qs, 466)));
    test::await(f.db->therapistDao().insertOrUpdate(therapist(1, u"heilpraktiker"_qs)));
    // Replaces the hand-fed streams by ones that read the database. This has to happen before
    // make(), which takes the handles.
    treatments = f.entities.observe<Treatment>();
    blocks = f.entities.observe<HeilpraktikerServiceBlock>();
    items = f.db->heilpraktikerServiceBlockItemDao().observeAll();
    therapists = f.entities.observe<Therapist>();
    auto vm = make();
    QObject screen;
    vm->attachContext(&screen);
    // Waits for good data first, so that the failures below hit a view model that already shows
    // something.
    ASSERT_TRUE(spinUntil([&] { return vm->state().serviceBlockItems.size() == 1 && vm->state().therapists; }));

    // Each of the four steps spoils one column of one row in a different table. The distinct texts
    // show which list reported the failure.
    test::UnreadableRow treatmentRow(f, u"treatment"_qs, 1, u"duration"_qs);
    test::expectToastOncePerFailure(treatmentRow, treatments, toasts, u"Laden der Behandlungen fehlgeschlagen."_qs);
    test::UnreadableRow blockRow(f, u"heilpraktiker_service_block"_qs, 7, u"office_id"_qs);
    test::expectToastOncePerFailure(blockRow, blocks, toasts, u"Laden der Leistungsblöcke fehlgeschlagen."_qs);
    test::UnreadableRow itemRow(f, u"heilpraktiker_service_block_item"_qs, 1, u"price_cents"_qs);
    test::expectToastOncePerFailure(itemRow, items, toasts, u"Laden der Block-Positionen fehlgeschlagen."_qs);
    test::UnreadableRow therapistRow(f, u"therapist"_qs, 1, u"color"_qs);
    test::expectToastOncePerFailure(therapistRow, therapists, toasts, u"Laden der Therapeuten fehlgeschlagen."_qs);
    // The treatment is still in the state at the end: failed reads have not left the list empty.
    EXPECT_EQ(vm->state().treatments.size(), 1u);
}

}  // namespace
}  // namespace halvex
