// The services catalogue against the stand-in over a real encrypted cache: the fee catalogue laid over
// the shared default positions, the one-time copy of sport-therapy-like treatments into sport therapies
// and both imports from the shared default treatments.
#include "ui/office/screens/leistungen/leistungen_view_model.h"

#include "core/debug_log.h"
#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "data/services/default_treatment_import/default_treatment_import.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Runs the services catalogue, its seeding and its imports against a backend, and checks the rows
// stored for a newly created practice. A device signs in as the admin and loads the practice
// record and treatments; tests then either open a screen on it or call the import functions
// directly with a list of known treatments. Rows in the shared default tables belong to no
// practice, so tests that add some remove them at the end. Results are read back in id order,
// which is the order of storing, and several tests rely on that order to find a row by its
// position.
struct Device {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;

    // The members are initialised in the order they are declared: the client signs in with the
    // practice's address, and the sync stack takes client and database by reference, so neither
    // may move below it.
    explicit Device(const QString& name)
        : practice(createPractice(name)), client(signedIn(practice.adminEmail)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.loadTable(u"treatment"_qs)));
    }
    // Gives work pending on the event loop time to finish while the sync stack and its database
    // still exist.
    ~Device() { spinFor(300); }

    // Duration 40 and price 3900 differ from the defaults of both imports, so a copied sport
    // therapy can be recognised by its values.
    Treatment add(const QString& name, const QString& type, std::optional<QString> shortName = std::nullopt) {
        auto stored = await(sync.entities.add(Treatment{.name = name, .shortName = std::move(shortName), .duration = 40,
                                                        .officeId = practice.officeId, .priceCents = 3900,
                                                        .therapyType = type}));
        EXPECT_TRUE(stored.has_value());
        return stored.value_or(Treatment{});
    }
    // The practice's treatments at the backend, deleted ones included.
    Json remoteTreatments() {
        return await(client->from(u"treatment"_qs).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
    }
    std::unique_ptr<LeistungenViewModel> screen(std::function<bool()> baseLoadDone = [] { return true; }) {
        auto d = LeistungenViewModel::entityDependencies(sync.entities, sync.office);
        // The stream replays its last value, so the admin permissions added before the view model
        // exists still reach it.
        d.permissions = Stream<OfficePermissions>::replaying();
        d.permissions.add(OfficePermissions::admin());
        d.baseLoadDone = std::move(baseLoadDone);
        d.toast = &toasts;
        auto vm = std::make_unique<LeistungenViewModel>(std::move(d));
        vm->attachContext(&page);
        return vm;
    }
    // A screen whose first full load is reported done only now, after its treatments arrived; the
    // seeding is run to its end.
    void seedOnFreshScreen() {
        // While this is false the screen's own seeding holds back, which leaves the explicit call
        // below as the one that is awaited. The screen refers to this variable and is declared
        // after it, so it is destroyed first.
        bool loaded = false;
        auto vm = screen([&loaded] { return loaded; });
        // The seeding gets the treatments as an argument; called before they arrive, it would have
        // nothing to copy.
        ASSERT_TRUE(spinUntil([&] { return !vm->state().treatments.empty(); }));
        loaded = true;
        await(vm->maybeSeedSportTherapyDefaults(vm->state().treatments));
    }
    QObject page;
};

// Shared default rows added for one test and removed after it.
struct SharedRows {
    QString table;
    std::vector<qint64> ids;
    SharedRows(QString t, const Json& rows) : table(std::move(t)) {
        // The ids are kept because names and codes may also occur in rows that were there before;
        // removing by id touches just the rows added here.
        for (const Json& row : await(serviceClient()->from(table).insert(rows).select(u"id"_qs).rows()))
            ids.push_back(row["id"].get<qint64>());
    }
    ~SharedRows() {
        for (qint64 id : ids) await(serviceClient()->from(table).remove().eq(u"id"_qs, id).rows());
    }
};

int countType(const Json& rows, const char* type) {
    int n = 0;
    for (const Json& r : rows)
        if (r.value("therapy_type", "") == type) ++n;
    return n;
}

TEST(LeistungenItest, CatalogueTakesTheSharedPositionsInPlaceAndAppendsNewOnes) {
    // The four rows cover the four outcomes: 9.2 replaces a built-in position, 40.1 is new and is
    // appended, 41.1 is deleted and the last has no code, so both are dropped. The merged list is
    // therefore one longer than the built-in one.
    SharedRows rows(u"default_heilpraktiker_service"_qs,
                    Json::array({{{"type", "GebüH"}, {"code", "9.2"}, {"name", "Hausbesuch, dringend"},
                                  {"short_name", "HB Eil"}, {"price_min_cents", 2500}, {"price_max_cents", 3300}},
                                 {{"type", "GebüH"}, {"code", "40.1"}, {"name", "Neue Position"}, {"price_max_cents", 900}},
                                 {{"type", "GebüH"}, {"code", "41.1"}, {"name", "Gelöscht"}, {"deleted", true}},
                                 {{"type", "GOÄ"}, {"code", ""}, {"name", "Ohne Nummer"}}}));
    const Practice practice = createPractice(u"Praxis Gebühren"_qs);
    TestClient user = signedIn(practice.adminEmail);
    const auto& builtIn = HeilpraktikerCatalogLoader::builtIn();
    const auto merged = await(HeilpraktikerCatalogLoader::load(*user));
    ASSERT_EQ(merged.size(), builtIn.size() + 1);
    // The replaced position keeps its place at index 9 and takes the name and prices of the shared
    // row.
    EXPECT_EQ(merged[9].key(), u"GebüH|9.2"_qs);
    EXPECT_EQ(merged[9].name, u"Hausbesuch, dringend"_qs);
    EXPECT_EQ(merged[9].priceMaxCents, 3300);
    EXPECT_EQ(merged.back().key(), u"GebüH|40.1"_qs);
    // Columns the shared row leaves out fall back: no short name, and a minimum price of 0.
    EXPECT_EQ(merged.back().shortName, std::nullopt);
    EXPECT_EQ(merged.back().priceMinCents, 0);

    // Without a signed-in user the read fails: the built-in catalogue and the debug line.
    DebugLogCapture log;
    TestClient anon = anonClient();
    EXPECT_EQ(await(HeilpraktikerCatalogLoader::load(*anon)), builtIn);
    bool logged = false;
    // The prefix alone is compared, since the rest of the line is the error's own text.
    for (const QString& line : log.lines()) logged |= line.startsWith(u"❌ load default_heilpraktiker_service failed: "_qs);
    EXPECT_TRUE(logged);
}

TEST(LeistungenItest, SeedingCopiesSportLikeTreatmentsOnceAndRespectsOtherDevices) {
    Device device(u"Praxis Gerätetraining"_qs);
    // KGG counts as sport-like and Massage does not, so exactly one sport therapy is expected.
    device.add(u"KGG"_qs, u"physiotherapie"_qs);
    device.add(u"Massage"_qs, u"physiotherapie"_qs);
    {
        // This screen reports its base load as done from the start and seeds by itself. The block
        // closes it before another screen is opened on the same device.
        auto vm = device.screen();
        ASSERT_TRUE(spinUntil([&] { return countType(device.remoteTreatments(), "sporttherapie") == 1; }, 20000));
    }
    const Json rows = device.remoteTreatments();
    const auto sport = std::find_if(rows.begin(), rows.end(), [](const Json& r) { return r["therapy_type"] == "sporttherapie"; });
    EXPECT_EQ((*sport)["name"], "KGG");
    EXPECT_EQ((*sport)["duration"], 40);
    EXPECT_EQ((*sport)["price_cents"], 3900);
    // A reopened screen finds the sport therapy and adds nothing.
    device.seedOnFreshScreen();
    EXPECT_EQ(countType(device.remoteTreatments(), "sporttherapie"), 1);

    // A second device whose cache has not seen the sport therapy yet asks the backend first.
    Device other(u"Praxis Zweitgerät"_qs);
    other.add(u"Gerätetraining"_qs, u"physiotherapie"_qs);
    // Inserted directly at the backend after the device has loaded. Its name does not sound like
    // sport; its kind alone must stop the copy of "Gerätetraining".
    await(serviceClient()
              ->from(u"treatment"_qs)
              .insert(Json{{"office_id", other.practice.officeId}, {"name", "Schon da"}, {"duration", 30},
                           {"therapy_type", "sporttherapie"}})
              .rows());
    other.seedOnFreshScreen();
    EXPECT_EQ(countType(other.remoteTreatments(), "sporttherapie"), 1);
}

TEST(LeistungenItest, SportTherapyImportTakesSportLikeDefaultsWithTheirDefaults) {
    // The first row has no duration, which the sport import fills with 30; the second is not
    // sport-like and is passed over.
    SharedRows rows(u"default_treatment"_qs,
                    Json::array({{{"name", "Gerätegestützte Krankengymnastik Import"}, {"short_name", "KGG"}, {"price_cents", 4200}},
                                 {{"name", "Wärmetherapie Import"}, {"duration", 15}}}));
    Device device(u"Praxis Sportimport"_qs);
    const Treatment massage = device.add(u"Massage"_qs, u"physiotherapie"_qs);
    // The practice's one treatment is not sport-like, so the copy phase adds nothing and the
    // shared defaults are read.
    const int added = await(importDefaultSportTherapies(device.sync.entities, device.practice.officeId, {massage}));
    // The exact count holds as long as the shared table has no other sport-like rows, so rows left
    // behind by another test would break it.
    EXPECT_EQ(added, 1);
    const Json remote = device.remoteTreatments();
    ASSERT_EQ(countType(remote, "sporttherapie"), 1);
    const auto sport = std::find_if(remote.begin(), remote.end(), [](const Json& r) { return r["therapy_type"] == "sporttherapie"; });
    EXPECT_EQ((*sport)["name"], "Gerätegestützte Krankengymnastik Import");
    EXPECT_EQ((*sport)["duration"], 30);
    EXPECT_EQ((*sport)["price_cents"], 4200);
    // Taken names are not added twice.
    std::vector<Treatment> existing{massage, Treatment::fromJson(*sport)};
    EXPECT_EQ(await(importDefaultSportTherapies(device.sync.entities, device.practice.officeId, existing)), 0);
}

TEST(LeistungenItest, BothImportsTellWhatTheyAddedFromTheSharedDefaults) {
    // Of the five rows two are new. "  MASSAGE " equals the practice's Massage once trimmed and
    // compared without case, one name is blank and one row is deleted, hence "2
    // Standardbehandlungen".
    SharedRows rows(u"default_treatment"_qs,
                    Json::array({{{"name", "Krankengymnastik Standard"}, {"short_name", "KG"}, {"duration", 25},
                                  {"price_cents", 2850}},
                                 {{"name", "Gerätetraining Standard"}, {"price_cents", 3600}},
                                 {{"name", "  MASSAGE "}},
                                 {{"name", "   "}},
                                 {{"name", "Alte Standardbehandlung"}, {"deleted", true}}}));
    Device device(u"Praxis Standardimport"_qs);
    device.add(u"Massage"_qs, u"physiotherapie"_qs);
    auto vm = device.screen();
    ASSERT_TRUE(spinUntil([&] { return vm->state().treatments.size() == 1; }));
    const auto importAndWait = [&](const QString& tab) {
        device.toasts.shown.clear();
        vm->importDefaults(tab);
        // A second press while the import runs starts nothing.
        vm->importDefaults(tab);
        // Waits for the toast and for the end of the import, because a press that comes while
        // importing() is still true would be ignored and the next step would time out.
        EXPECT_TRUE(spinUntil([&] { return !device.toasts.shown.empty() && !vm->importing(); }, 20000));
        // Two presses must leave one toast; a second one would show that both had started an
        // import.
        EXPECT_EQ(device.toasts.shown.size(), 1u);
        return device.toasts.shown.empty() ? test::RecordedToast{} : device.toasts.shown.front();
    };

    // New names only, trimmed and compared without case; deleted and blank rows are left out.
    EXPECT_EQ(importAndWait(u"behandlungen"_qs), (test::RecordedToast{u"info"_qs, u"2 Standardbehandlungen importiert."_qs}));
    Json remote = device.remoteTreatments();
    // Index 0 is the Massage added above; the imported rows follow in the order of the catalogue.
    ASSERT_EQ(remote.size(), 3u);
    EXPECT_EQ(remote[1]["name"], "Krankengymnastik Standard");
    EXPECT_EQ(remote[1]["duration"], 25);
    EXPECT_EQ(remote[2]["name"], "Gerätetraining Standard");
    // The row names no duration: this import fills in 20, where the sport import uses 30.
    EXPECT_EQ(remote[2]["duration"], 20);
    EXPECT_EQ(remote[2]["therapy_type"], "physiotherapie");
    // Lets the screen receive the new rows first, so that the second run starts from a list that
    // contains them.
    ASSERT_TRUE(spinUntil([&] { return vm->state().treatments.size() == 3; }));
    EXPECT_EQ(importAndWait(u"behandlungen"_qs),
              (test::RecordedToast{u"info"_qs, u"Alle Standardbehandlungen sind bereits vorhanden."_qs}));

    // The sport-therapy import copies the sport-like treatment first; a second run finds nothing new.
    EXPECT_EQ(importAndWait(u"sporttherapie"_qs),
              (test::RecordedToast{u"info"_qs, u"1 Sporttherapie-Behandlung(en) hinzugefügt."_qs}));
    remote = device.remoteTreatments();
    ASSERT_EQ(countType(remote, "sporttherapie"), 1);
    EXPECT_EQ(remote.back()["name"], "Gerätetraining Standard");
    // The price came along from the copied treatment, which the first import had stored with 3600.
    EXPECT_EQ(remote.back()["price_cents"], 3600);
    ASSERT_TRUE(spinUntil([&] { return vm->sportTreatments().size() == 1; }));
    EXPECT_EQ(importAndWait(u"sporttherapie"_qs),
              (test::RecordedToast{u"info"_qs, u"Keine passenden Standard-Sporttherapien gefunden."_qs}));
}

// Refuses the practice's inserts of treatments with one exact name while it lives.
struct RefusedName {
    explicit RefusedName(qint64 officeId, const QString& name) {
        StandIn::instance().psql(uR"(CREATE OR REPLACE FUNCTION public.itest_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = 'XX001'; END $$;)"_qs);
        // The comparison is exact, so a name that differs just in case still gets through. The
        // trigger has a fixed name, which means one such object may live at a time.
        StandIn::instance().psql(u"CREATE TRIGGER itest_refused_name BEFORE INSERT ON public.treatment FOR EACH ROW "
                                 u"WHEN (NEW.office_id = %1 AND NEW.name = '%2') EXECUTE FUNCTION public.itest_refuse();"_qs
                                     .arg(officeId)
                                     .arg(name));
    }
    // The trigger goes and the function stays; the next object replaces it through CREATE OR
    // REPLACE.
    ~RefusedName() { StandIn::instance().psql(u"DROP TRIGGER IF EXISTS itest_refused_name ON public.treatment;"_qs); }
};

// Keeps the order of the rows, so with rows read by id the list shows the order of storing.
QStringList namesOf(const Json& rows, const char* type) {
    QStringList out;
    for (const Json& r : rows)
        if (r.value("therapy_type", "") == type) out << QString::fromStdString(r["name"].get<std::string>());
    return out;
}

// A name counts as present once its entry is stored: after a refused write the next row of that name is
// tried. Names of both kinds count, deleted entries do not, and names are trimmed.
TEST(LeistungenItest, TheImportKnowsANameOnlyOnceItsWriteSucceeded) {
    // Traced: the first row is refused, so its name stays free and the second is stored; "KGG
    // Import" is taken by the sport therapy; "Lymphdrainage Import" is free because the entry of
    // that name is marked deleted. That makes 2 added.
    SharedRows rows(u"default_treatment"_qs,
                    Json::array({{{"name", "MASSAGE Klassisch"}, {"duration", 30}},
                                 {{"name", "massage klassisch"}, {"duration", 25}},
                                 {{"name", "KGG Import"}},
                                 {{"name", "  Lymphdrainage Import "}, {"duration_private", 50}, {"without_therapist", true}}}));
    Device device(u"Praxis Importreihe"_qs);
    const Treatment sport = device.add(u"KGG Import"_qs, u"sporttherapie"_qs);
    Treatment gone = device.add(u"lymphdrainage import"_qs, u"physiotherapie"_qs);
    // Set on the copy handed to the import; the row at the backend is unchanged, which is why its
    // name still heads the list below.
    gone.deleted = true;
    int added = 0;
    {
        RefusedName refused(device.practice.officeId, u"MASSAGE Klassisch"_qs);
        added = await(importDefaultTreatments(device.sync.entities, {sport, gone}, device.practice.officeId));
    }
    EXPECT_EQ(added, 2);
    const Json remote = device.remoteTreatments();
    EXPECT_EQ(namesOf(remote, "physiotherapie"),
              (QStringList{u"lymphdrainage import"_qs, u"massage klassisch"_qs, u"Lymphdrainage Import"_qs}));
    const Json& lymph = remote.back();
    EXPECT_EQ(lymph["duration"], 20);
    EXPECT_EQ(lymph["duration_private"], 50);
    EXPECT_TRUE(lymph["without_therapist"].get<bool>());
}

// A catalogue value of another type than its column's ends the import with an error; what was stored
// before stays.
TEST(LeistungenItest, AWrongTypedCatalogueValueEndsTheImport) {
    // As long as the column is an integer the database would refuse or convert a text, so it is
    // widened to let a JSON string reach the import. The change applies to the shared table and
    // must be undone below.
    StandIn::instance().psql(u"ALTER TABLE public.default_treatment ALTER COLUMN duration TYPE text;"_qs);
    std::vector<qint64> ids;
    for (const Json& row : await(serviceClient()
                                     ->from(u"default_treatment"_qs)
                                     .insert(Json::array({{{"name", "Erste Typprobe"}},
                                                          {{"name", "Zweite Typprobe"}, {"duration", "25"}},
                                                          {{"name", "Dritte Typprobe"}}}))
                                     .select(u"id"_qs)
                                     .rows()))
        ids.push_back(row["id"].get<qint64>());
    Device device(u"Praxis Typprobe"_qs);
    bool failed = false;
    // Catching the error here lets the clean-up below run, which restores the table for the tests
    // that follow.
    try {
        await(importDefaultTreatments(device.sync.entities, {}, device.practice.officeId));
    } catch (const std::exception&) {
        failed = true;
    }
    for (qint64 id : ids) await(serviceClient()->from(u"default_treatment"_qs).remove().eq(u"id"_qs, id).rows());
    // PostgreSQL does not turn text into integer by itself in a column change, so the USING clause
    // is needed.
    StandIn::instance().psql(
        u"ALTER TABLE public.default_treatment ALTER COLUMN duration TYPE integer USING duration::integer;"_qs);
    EXPECT_TRUE(failed);
    // The first row was stored before the second raised the error, and the third was not reached.
    EXPECT_EQ(namesOf(device.remoteTreatments(), "physiotherapie"), QStringList{u"Erste Typprobe"_qs});
}

// The copy phase trims the names it copies and knows the sport therapies there are; it runs before
// the catalogue, which is not read once something was copied.
TEST(LeistungenItest, TheSportImportCopiesTrimmedNamesBeforeTheCatalogue) {
    // This row would fit the sport import. Its absence from the result shows that the catalogue
    // was not read.
    SharedRows rows(u"default_treatment"_qs, Json::array({{{"name", "Gerätetraining aus dem Katalog"}}}));
    Device device(u"Praxis Sportkopie"_qs);
    const Treatment spaced = device.add(u"  KGG Gerätetraining "_qs, u"physiotherapie"_qs);
    // The short name KGG makes this one sport-like, although its name alone would not.
    const Treatment shortLike = device.add(u"Training"_qs, u"physiotherapie"_qs, u"KGG"_qs);
    const Treatment taken = device.add(u"Sportther. Rücken"_qs, u"physiotherapie"_qs);
    // Differs from the treatment above in case and a trailing space, yet counts as the same name
    // and blocks its copy.
    const Treatment takenSport = device.add(u"sportther. rücken "_qs, u"sporttherapie"_qs);
    const Treatment plain = device.add(u"KG"_qs, u"physiotherapie"_qs);
    EXPECT_EQ(await(importDefaultSportTherapies(device.sync.entities, device.practice.officeId,
                                                {spaced, shortLike, taken, takenSport, plain})),
              2);
    // The sport therapy that was there comes first and keeps its trailing space, since existing
    // entries are left as they are; the trimming applies to the copies.
    EXPECT_EQ(namesOf(device.remoteTreatments(), "sporttherapie"),
              (QStringList{u"sportther. rücken "_qs, u"KGG Gerätetraining"_qs, u"Training"_qs}));
}

}  // namespace
}  // namespace halvex
