// The AI column mapping against the stand-in's map_patient_import_columns with scripted answers, and
// the import of built patients in batches with its duplicate check and reload.
#include "core/debug_log.h"
#include "core/timer_source.h"
#include "data/database/daos/patient_dao.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/patient_import/patient_import_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/sync_stack.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <set>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using F = PatientImportField;

// Bundles a signed-in client, the service under test and a marker header that ties scripted
// answers to this run. The members are built in order: the client signs in with the practice's
// address and the service is made from the client.
struct MappingHarness {
    Practice practice = createPractice(u"Praxis Import"_qs);
    TestClient client = signedIn(practice.adminEmail);
    PatientImportService service{*client};
    // A header unique to this run, so that scripts of other runs never match; letters only, as a header
    // with three digits in a row reads like data and is not sent.
    QString marker = u"Spalte "_qs + letters(QUuid::createUuid().toString(QUuid::Id128));

    // Id128 gives bare hexadecimal digits. Moving 0–9 to g–p keeps them apart from the digits a–f,
    // so distinct ids stay distinct: "a09" becomes "agp".
    static QString letters(QString word) {
        for (QChar& c : word)
            if (c.isDigit()) c = QChar(u'g' + (c.unicode() - u'0'));
        return word;
    }

    // The script names the marker alone, yet the tests send further headers beside it and expect
    // the scripted answer, so a request matches when the marker is one of its headers.
    void script(int status, const Json& body) {
        scriptFunction("map_patient_import_columns", Json{{"headers", Json::array({marker.toStdString()})}}, status, body);
    }
};

// Covers the lookup order for one header and the strictness of field names, and checks that every
// header sent comes back as a key.
TEST(PatientImportServiceITest, AnAnswerMapsByExactThenTrimmedHeaderAndFieldName) {
    MappingHarness h;
    const QStringList headers = {u"Vorname"_qs, u"  Name  "_qs, u"Geb."_qs, u"Telefon"_qs, u"Handy"_qs, u"Farbe"_qs, h.marker};
    // "  Name  " is null under its exact text and has to fall back to "Name". "Farbe" answers with
    // a number and the marker is not mentioned at all; both must appear in the mapping without a
    // field.
    h.script(200, {{"mapping",
                    {{"Vorname", "firstName"},
                     {"  Name  ", nullptr},
                     {"Name", "lastName"},
                     {"Geb.", "BirthDate"},
                     {"Telefon", "phoneNumber"},
                     {"Handy", "phoneNumber"},
                     {"Farbe", 7}}}});
    // Capturing starts before the call, because a successful answer is expected to leave no line
    // about this function.
    DebugLogCapture log;
    const auto mapping = await(h.service.requestAiMapping(headers));
    ASSERT_TRUE(mapping);
    EXPECT_EQ(*mapping, (PatientImportMapping{{u"Vorname"_qs, F::firstName},
                                              {u"  Name  "_qs, F::lastName},
                                              {u"Geb."_qs, std::nullopt},  // spelt with a capital
                                              {u"Telefon"_qs, F::phoneNumber},
                                              {u"Handy"_qs, F::phoneNumber},  // two headers may share a field
                                              {u"Farbe"_qs, std::nullopt},
                                              {h.marker, std::nullopt}}));
    EXPECT_TRUE(log.lines().filter(u"map_patient_import_columns"_qs).isEmpty()) << log.lines().join(u'\n').toStdString();
    // The request carried the header texts as they stand.
    const QString request = StandIn::instance()
                                .psql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'map_patient_import_columns'"
                                      " AND request::text LIKE '%%1%' ORDER BY id DESC LIMIT 1"_qs.arg(h.marker))
                                .trimmed();
    // Compared untrimmed: the padded "  Name  " must reach the backend with its spaces, since
    // trimming belongs to reading the answer only.
    Json expected = Json::array();
    for (const QString& header : headers) expected.push_back(header.toStdString());
    EXPECT_EQ(Json::parse(request.toStdString()), (Json{{"headers", expected}}));
}

// Goes through the ways to get none after a request was sent: an error status, a function without
// a script, and a 200 whose body has the wrong shape.
TEST(PatientImportServiceITest, RefusalsAndMalformedAnswersGiveNone) {
    MappingHarness h;
    DebugLogCapture log;
    h.script(500, {{"error", "internal_error"}});
    EXPECT_EQ(await(h.service.requestAiMapping({u"Vorname"_qs, h.marker})), std::nullopt);
    EXPECT_TRUE(log.contains(u"❌ map_patient_import_columns failed: 500"_qs)) << log.lines().join(u'\n').toStdString();

    // Without a script the function is not configured.
    log.clear();
    EXPECT_EQ(await(h.service.requestAiMapping({u"Vorname"_qs, u"unbekannt "_qs + h.marker})), std::nullopt);
    EXPECT_TRUE(log.contains(u"❌ map_patient_import_columns failed: 503"_qs)) << log.lines().join(u'\n').toStdString();

    // In turn: a mapping that is an array, one that is a string, an object without the "mapping"
    // key, and a body that is no object at all. Each must be turned down by the shape check before
    // any header is looked up.
    for (const Json& answer : {Json{{"mapping", Json::array({"firstName"})}}, Json{{"mapping", "firstName"}},
                               Json{{"zuordnung", {{"Vorname", "firstName"}}}}, Json::array({{{"Vorname", "firstName"}}})}) {
        SCOPED_TRACE(answer.dump());
        h.script(200, answer);
        EXPECT_EQ(await(h.service.requestAiMapping({u"Vorname"_qs, h.marker})), std::nullopt);
    }
}

// A signed-in device of a fresh practice with its sync services over a real encrypted cache; the
// requests to the patient table are counted.
struct ImportHarness {
    // The declaration order matters from here on: the sync stack refers to the client, the local
    // database and the timers, and the service points into the sync stack, so each must be built
    // after what it uses and destroyed before it.
    Practice practice = createPractice(u"Praxis Listenimport"_qs);
    TestClient client = signedIn(practice.adminEmail);
    DatabaseFixture local;
    ManualTimerSource timers;
    SyncStack sync{*client, *local.db, timers};
    PatientImportService service{*client, &sync.entities};
    std::vector<int> insertSizes;  // patients per insert request
    int reloads = 0;
    // Called before a patient insert goes out; a test makes it throw to simulate a lost
    // connection.
    std::function<void(const HttpRequest&)> fail;

    ImportHarness() {
        client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.path == u"/rest/v1/patient"_qs && r.method == "POST") {
                // Runs before the size is recorded, so an insert that fails here does not show up
                // in insertSizes. The body of an insert is a JSON array with one element per
                // patient, which makes its size the batch size.
                if (fail) fail(r);
                insertSizes.push_back(int(Json::parse(r.body.toStdString()).size()));
            }
            if (r.path == u"/rest/v1/patient"_qs && r.method == "GET") ++reloads;
            co_return;
        });
    }
    // The interceptor holds a pointer to this harness, so it is removed before the members it
    // writes to are destroyed.
    ~ImportHarness() { client->setSendInterceptor({}); }

    // Goes through buildPatients instead of filling the result by hand, so that the counters and
    // import keys are those of a real import.
    PatientImportBuildResult built(int n, int nameless = 0) {
        PatientImportTable table{.name = u"patienten.csv"_qs, .headers = {u"Vorname"_qs, u"Nachname"_qs, u"Geburtsdatum"_qs}};
        // The index in both names keeps the import keys distinct, so the build drops no row as
        // repeated. The day runs from 1 to 28 and starts over (i = 27 gives 28, i = 28 gives 1),
        // which is a valid day in March throughout.
        for (int i = 0; i < n; ++i)
            table.rows.push_back({u"Vorname%1"_qs.arg(i), u"Nachname%1"_qs.arg(i), u"%1.03.1970"_qs.arg(1 + i % 28)});
        // These rows carry a birth date, so they count as skipped for want of a name and not as
        // empty rows.
        for (int i = 0; i < nameless; ++i) table.rows.push_back({u""_qs, u""_qs, u"01.01.1990"_qs});
        return PatientImportService::buildPatients(
            table, {{0, PatientImportField::firstName}, {1, PatientImportField::lastName}, {2, PatientImportField::birthDate}},
            practice.officeId);
    }
    // Asks the backend through the service client, so the count does not depend on what the local
    // cache holds.
    std::size_t remoteCount() {
        return await(serviceClient()->from(u"patient"_qs).select(u"id"_qs).eq(u"office_id"_qs, practice.officeId).rows()).size();
    }
};

// Imports the same built result twice. The second run must recognise all patients by their import
// key and cause neither an insert nor a reload.
TEST(PatientImportServiceITest, PatientsAreSentInBatchesOfAHundredAndASecondImportStoresNothing) {
    ImportHarness h;
    const auto built = h.built(250, 2);
    const auto first = await(h.service.importPatients(built));
    EXPECT_EQ(first, (PatientImportResult{.imported = 250, .skipped = 2, .existing = 0}));
    EXPECT_EQ(h.insertSizes, (std::vector<int>{100, 100, 50}));
    EXPECT_EQ(h.remoteCount(), 250u);
    EXPECT_GE(h.reloads, 1);
    // The reload left every stored patient in the cache, names deciphered.
    const auto cached = await(h.sync.entities.getAll<Patient>());
    ASSERT_EQ(cached.size(), 250u);
    // Compared by import key, because a whole stored patient need not equal the one that was
    // built.
    std::set<QString> keys;
    for (const Patient& p : cached) keys.insert(PatientImportService::importKey(p));
    for (const Patient& p : built.patients) EXPECT_TRUE(keys.count(PatientImportService::importKey(p))) << p.lastName.toStdString();

    h.insertSizes.clear();
    h.reloads = 0;
    // The two nameless rows are reported again, since skipped comes from the build result and not
    // from what this run stored.
    EXPECT_EQ(await(h.service.importPatients(built)), (PatientImportResult{.imported = 0, .skipped = 2, .existing = 250}));
    EXPECT_TRUE(h.insertSizes.empty());
    EXPECT_EQ(h.reloads, 0);
    EXPECT_EQ(h.remoteCount(), 250u);
}

// Puts one duplicate of each kind into 150 patients. They are planted after the build, because
// buildPatients would already have left out rows that repeat an earlier key.
TEST(PatientImportServiceITest, DuplicatesOfTheCacheOfEarlierBatchesAndWithinABatchAreLeftOut) {
    ImportHarness h;
    // A stored patient without birth date, in the cache.
    const Patient stored{.firstName = u"Greta"_qs, .lastName = u"Sommer"_qs, .officeId = h.practice.officeId};
    ASSERT_TRUE(await(h.sync.entities.addAll<Patient>({stored})).size() == 1);

    auto built = h.built(150);
    built.patients[3] = built.patients[2];     // equal rows in the first batch: sent once
    built.patients[120] = built.patients[10];  // a row of an earlier batch: left out
    // Differs from the cached patient in case and outer spaces only, which the import key evens
    // out; neither has a birth date.
    built.patients[130] = Patient{.firstName = u" greta"_qs, .lastName = u"SOMMER "_qs, .officeId = h.practice.officeId};
    // Drops what storing the first patient may have recorded, so that only the import's own
    // requests are compared.
    h.insertSizes.clear();
    const auto result = await(h.service.importPatients(built));
    EXPECT_EQ(result, (PatientImportResult{.imported = 147, .skipped = 0, .existing = 3}));
    // Batches are cut before duplicates are removed and are not refilled: the first hundred lose
    // one patient (99), the remaining fifty lose two (48). That makes 147 imported, and 148 stored
    // with the patient added beforehand.
    EXPECT_EQ(h.insertSizes, (std::vector<int>{99, 48}));
    EXPECT_EQ(h.remoteCount(), 148u);
}

// Shows that an import is not undone as a whole: the first hundred patients stay stored although
// the caller gets an exception.
TEST(PatientImportServiceITest, AFailedBatchIsThrownAfterTheEarlierOnesWereStoredAndNothingIsReloaded) {
    ImportHarness h;
    int posts = 0;
    h.fail = [&](const HttpRequest&) {
        // The second insert of the import fails, which is the batch holding the last 50 of the 150
        // patients.
        if (++posts == 2) throw BackendException::network(u"Verbindung verloren"_qs);
    };
    EXPECT_THROW(await(h.service.importPatients(h.built(150))), BackendException);
    // The failed batch is missing here because the exception leaves the interceptor before the
    // size is recorded.
    EXPECT_EQ(h.insertSizes, (std::vector<int>{100}));
    EXPECT_EQ(h.reloads, 0);
    EXPECT_EQ(h.remoteCount(), 100u);

    // Without the entity service the import is a programming error.
    PatientImportService bare{*h.client};
    EXPECT_THROW(await(bare.importPatients(h.built(1))), std::logic_error);
}

}  // namespace
}  // namespace halvex
