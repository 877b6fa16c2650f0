// The unsubscribe-list import against the stand-in: patients written through the application's own
// path (which stores the e-mail hash), looked up by the hashes of the list in chunks and switched off in
// chunks, never another practice's or a deleted row; the column found by the scripted AI mapping, by
// the header or by the cells.
#include "data/services/unsubscribe_import/unsubscribe_import_service.h"

#include "data/entities/db/patient.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// One signed-in device of a practice, with its own client, local database and services. The member
// order matters: sync and import are built from client and local, so these must be declared first.
struct ImportDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    PatientImportService import;
    int lookups = 0;
    // The number of ids in each call of disableNewsletter, in call order.
    std::vector<std::size_t> updates;

    explicit ImportDevice(const QString& email)
        : client(signedIn(email)), sync(*client, *local.db, TimerSource::system()), import(*client, &sync.entities) {
        await(sync.office.initialLoadFromRemote());
    }
    // The destructor's body runs before the members are destroyed, so work that is still pending
    // during this spin finds them alive.
    ~ImportDevice() { spinFor(200); }

    // Builds the same queries as registryDependencies, but counts the calls in the device. The
    // lambdas capture this, so the device must outlive the service; the counters add up over
    // several services made here.
    UnsubscribeImportService service() {
        UnsubscribeImportService::Dependencies deps{
            .aiMapping = [this](QStringList headers) { return import.requestAiMapping(std::move(headers)); },
            .getOfficeId = [this] { return sync.office.getOfficeId(); },
            .lookup = [this](qint64 officeId, std::vector<QString> hashes) -> QCoro::Task<Json> {
                ++lookups;
                // An EXPECT fits here because it only records the failure; an ASSERT would contain
                // a plain return, which a coroutine does not allow.
                EXPECT_LE(hashes.size(), 100u);
                Json list = Json::array();
                for (const QString& h : hashes) list.push_back(h.toStdString());
                co_return co_await client->from(u"patient"_qs).select(u"id,email_hash"_qs).eq(u"office_id"_qs, officeId)
                    .eq(u"deleted"_qs, false).in(u"email_hash"_qs, list).rows();
            },
            .disableNewsletter = [this](std::vector<qint64> ids) {
                updates.push_back(ids.size());
                return sync.entities.updateFieldsForIds<Patient>(std::move(ids), Json{{"newsletter_enabled", false}});
            }};
        return UnsubscribeImportService(std::move(deps));
    }
    // Writes through the entity service rather than by SQL, as the lookup needs the hash stored on
    // that path. The size check catches patients that were not written.
    std::vector<qint64> addPatients(qint64 officeId, const QStringList& emails) {
        std::vector<Patient> patients;
        for (int i = 0; i < emails.size(); ++i)
            patients.push_back(Patient{.firstName = u"P"_qs + QString::number(i), .lastName = u"Muster"_qs,
                                       .email = emails[i], .officeId = officeId});
        std::vector<qint64> ids;
        for (const Patient& p : await(sync.entities.addAll(patients))) ids.push_back(p.id.value_or(0));
        EXPECT_EQ(ids.size(), patients.size());
        return ids;
    }
};

QString address(int i) { return u"patient"_qs + QString::number(i) + u"@liste.example"_qs; }

// Counts deleted rows too, which the expectation of 1 for the practice below depends on.
int enabledCount(qint64 officeId) {
    return sql(u"SELECT count(*) FROM public.patient WHERE office_id = %1 AND newsletter_enabled"_qs.arg(officeId)).toInt();
}

TEST(UnsubscribeImportItest, ListAddressesSwitchOffThePracticesLivePatientsAndNoOneElse) {
    const Practice practice = createPractice(u"Praxis Newsletter"_qs);
    const Practice other = createPractice(u"Praxis Nebenan"_qs);
    ImportDevice d(practice.adminEmail);
    ImportDevice neighbour(other.adminEmail);

    QStringList stored;
    // Patient 0 is stored with capitals and blanks while the list has the plain lower-case form;
    // the match shows that the hash evens out both.
    for (int i = 0; i < 240; ++i) stored << (i == 0 ? u"  Patient0@Liste.Example "_qs : address(i));
    stored << address(1);  // a second patient sharing an address
    d.addPatients(practice.officeId, stored);
    const std::vector<qint64> deleted = d.addPatients(practice.officeId, {address(240)});
    // Only the deleted flag changes, so this row keeps its newsletter switched on and shows
    // whether the import touched it.
    sql(u"UPDATE public.patient SET deleted = true WHERE id = %1"_qs.arg(deleted.front()));
    // Address 2 exists in both practices and must be switched off in one only; address 241 exists
    // just next door and must count as without a match.
    neighbour.addPatients(other.officeId, {address(2), address(241)});

    QStringList list;
    for (int i = 0; i < 250; ++i) list << address(i);
    const UnsubscribeImportResult result = await(d.service().unsubscribe(list));
    // Addresses 0 to 239 match, and address 1 has two patients, hence 241 switched off. Addresses
    // 240 to 249 find no live patient here, hence 10.
    EXPECT_EQ(result, (UnsubscribeImportResult{.read = 250, .unsubscribed = 241, .withoutMatch = 10}));
    EXPECT_EQ(unsubscribeResultFirstLine(result), u"241 Patienten vom Newsletter abgemeldet.");
    EXPECT_EQ(unsubscribeResultSecondLine(result), u"10 von 250 Adressen ohne Treffer in dieser Praxis.");
    EXPECT_EQ(d.lookups, 3);                                 // 100 + 100 + 50 hashes
    // The service hands over all ids in a single call.
    EXPECT_EQ(d.updates, (std::vector<std::size_t>{241}));   // written by the entity service in chunks of 200
    EXPECT_EQ(enabledCount(practice.officeId), 1);           // the deleted row
    EXPECT_EQ(enabledCount(other.officeId), 2);
    // The cache follows the rows the backend returned.
    int cachedOff = 0;
    for (const Patient& p : await(d.sync.entities.getAll<Patient>())) cachedOff += p.newsletterEnabled == false;
    EXPECT_EQ(cachedOff, 241);

    // Reset so that the next check proves an empty list ends before any lookup.
    d.lookups = 0;
    EXPECT_EQ(await(d.service().unsubscribe({})), UnsubscribeImportResult{});
    EXPECT_EQ(d.lookups, 0);
    EXPECT_EQ(await(d.service().unsubscribe({u"niemand@liste.example"_qs})),
              (UnsubscribeImportResult{.read = 1, .unsubscribed = 0, .withoutMatch = 1}));
}

TEST(UnsubscribeImportItest, TheColumnIsFoundByTheAiMappingTheHeaderOrTheCells) {
    const Practice practice = createPractice(u"Praxis Spalten"_qs);
    ImportDevice d(practice.adminEmail);
    UnsubscribeImportService service = d.service();
    const PatientImportTable table{.name = u"liste.csv"_qs,
                                   .headers = {u"Name"_qs, u"Kontakt"_qs, u"E-Mail-Adresse"_qs},
                                   .rows = {{u"A"_qs, u"a@x.example"_qs, u"a@y.example"_qs},
                                            {u"B"_qs, u"b@x.example"_qs, u"kein"_qs}}};

    // The AI answers first: "Kontakt" is the address column.
    scriptFunction("map_patient_import_columns", Json::object(), 200,
                   Json{{"mapping", Json{{"Name", "fullName"}, {"Kontakt", "email"}, {"E-Mail-Adresse", nullptr}}}});
    // The third header also reads like an address column, so 1 rather than 2 shows that the AI's
    // answer goes before the header names.
    EXPECT_EQ(await(service.detectEmailColumn(table)), 1);
    // Without the AI (not configured at the stand-in) the header decides.
    EXPECT_EQ(await(service.detectEmailColumn(table)), 2);
    // Without a usable header the cells decide; on equal counts the left column.
    PatientImportTable cells = table;
    cells.headers = {u"a"_qs, u"b"_qs, u"c"_qs};
    // The second column holds two addresses and the third only one, as "kein" does not count.
    EXPECT_EQ(await(service.detectEmailColumn(cells)), 1);
    // With one row left, both columns hold one address each.
    cells.rows = {{u"A"_qs, u"a@x.example"_qs, u"a@y.example"_qs}};
    EXPECT_EQ(await(service.detectEmailColumn(cells)), 1);
    // No cell is an address, so the last step has nothing to offer either.
    cells.rows = {{u"A"_qs, u"-"_qs, u"-"_qs}};
    EXPECT_EQ(await(service.detectEmailColumn(cells)), std::nullopt);
}

}  // namespace
}  // namespace halvex
