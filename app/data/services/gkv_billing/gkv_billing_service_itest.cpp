// Statutory billing against the stand-in: runs hold their prescriptions (also against a second device
// with a stale list), a rejected run releases them, the run's file, and the master-data import that
// replaces insurers and tariffs in one transaction.
#include "data/services/gkv_billing/gkv_billing_service.h"

#include "core/clock.h"
#include "data/database/daos/gkv_billing_run_dao.h"
#include "data/database/database_core.h"
#include "data/database/daos/gkv_tariff_dao.h"
#include "data/database/daos/health_insurer_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/gkv_import/gkv_stammdaten_import_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"

#include <QTime>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Answers getOffice from `record`, which the test fills in, so the billing service gets the
// practice's own IK without an office row being fetched. An unset `record` stands for a practice
// without a record.
struct PracticeOffice : FixedOffice {
    std::optional<Office> record;
    QCoro::Task<std::optional<Office>> getOffice() override { co_return std::optional<Office>(record); }
};

// What one signed-in installation holds: its own client, local database, sync state and services.
// Two Devices of the same account share nothing but the backend, so one can act on a list the
// other has already made stale. The member order matters: the services take the client, the DAOs
// and the office from members declared above them and are destroyed before those.
struct Device {
    TestClient client;
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    PracticeOffice office;
    // Captures `this`, so a Device has to stay where it was built; in a moved or copied one the
    // lookup would still lead to the old object's sync state.
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*client, lookup};
    UniversalAssociationService links{*client, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*client, lookup};
    GkvBillingServiceImpl billing{entities, office, local.db->appointmentTreatmentDao()};
    GkvStammdatenImportServiceImpl import{entities, office};

    // The default initialisers of the services dereference `client`, so it is declared first and
    // is ready by the time they run.
    Device(const QString& email, qint64 officeId) : client(signedIn(email)) {
        office.id = officeId;
        Office o;
        o.id = officeId;
        // This IK comes back as the first field of every prescription line in the billing file.
        o.ik = u"260326822"_qs;
        office.record = o;
        // Ties the three services to this device's local database. The tests depend on it when
        // they read a DAO right after an import or an add.
        registerSyncTables(entities, links, children, *local.db);
    }
};

// A new practice for each test, with an administrator's device, a therapist and a service client
// that writes rows past the device. `practice` comes first because `device` and `therapist` are
// built from it.
struct BillingHarness {
    Practice practice = createPractice(u"Praxis Kassenabrechnung"_qs);
    TestClient service = serviceClient();
    Device device{practice.adminEmail, practice.officeId};
    qint64 therapist = addTherapist(practice, u"Tina"_qs, u"Test"_qs);

    // Asks the backend's database directly, so the result does not depend on what a device has
    // cached. The practice id keeps rows of other tests out. `filter` is pasted as SQL after an
    // AND, so a condition with OR needs its own parentheses.
    qint64 count(const QString& table, const QString& filter = u"true"_qs) {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM public.%1 WHERE office_id = %2 AND %3"_qs.arg(table).arg(practice.officeId).arg(filter))
            .trimmed()
            .toLongLong();
    }
    // The price is in cents and applies while no tariff exists for the position number: X0501 at
    // 2500 is billed at 2500 first, and at 2700 once a tariff with that price has been imported.
    Treatment treatment(const char* name, const char* number, qint64 price) {
        return *await(device.entities.add(Treatment{.name = QString::fromUtf8(name), .duration = 20, .officeId = practice.officeId,
                                                    .priceCents = price, .positionNumber = QString::fromUtf8(number)}));
    }
    // A patient of the insurer with one statutory prescription of `sessions` completed appointments.
    Prescription treatedPrescription(const char* first, const char* last, std::optional<qint64> insurerId,
                                     const Treatment& t, int sessions) {
        // With `insurerId` unset the prescription is still listed as billable later, but it is not
        // ready.
        const Patient patient = *await(device.entities.add(Patient{.firstName = QString::fromUtf8(first),
                                                                   .lastName = QString::fromUtf8(last),
                                                                   .birthDate = Timestamp::localMidnight(QDate(1970, 5, 17)),
                                                                   .officeId = practice.officeId,
                                                                   .insuranceNumber = u"K123456789"_qs,
                                                                   .insurerId = insurerId}));
        // The exempt status keeps the co-payment at 0, so the expected sums are plainly price
        // times sessions.
        const Prescription p = *await(device.entities.add(Prescription{.createdAt = Clock::now(),
                                                                       .date = Timestamp::localMidnight(QDate(2025, 3, 1)),
                                                                       .patientId = patient.id,
                                                                       .officeId = practice.officeId,
                                                                       .numberOfAppointments = sessions,
                                                                       .insuredType = u"law"_qs,
                                                                       .doctorBsnr = u"123456700"_qs,
                                                                       .doctorLanr = u"987654321"_qs,
                                                                       .icd10Code = u"M54.5"_qs,
                                                                       .coPaymentStatus = u"exempt"_qs}));
        std::vector<AppointmentTreatment> links;
        // One session a day from 3 March 2025, so two sessions show as 03.03.2025,04.03.2025 in
        // the file. The day is 3 + i without a carry into April, which limits `sessions` to 29.
        for (int i = 0; i < sessions; ++i) {
            const Timestamp start = Timestamp::localFromParts(QDate(2025, 3, 3 + i), QTime(9, 0));
            // The end lies 20 minutes after the start, counted in microseconds, which matches the
            // duration of the test treatment.
            const Appointment a = *await(device.entities.add(Appointment{.patientId = *patient.id,
                                                                         .therapistId = therapist,
                                                                         .prescriptionId = p.id,
                                                                         .officeId = practice.officeId,
                                                                         .start = start,
                                                                         .end = start.addMicros(20LL * 60 * 1000000),
                                                                         .status = u"completed"_qs}));
            // The link is written by the service client and not by the device, and the returned
            // row carries the id the backend gave it. The loop collects these rows for the local
            // cache.
            const Json row = await(service->from(u"appointment_treatment"_qs)
                                       .insert(Json{{"office_id", practice.officeId},
                                                    {"appointment_id", *a.id},
                                                    {"treatment_id", *t.id}})
                                       .select()
                                       .single()
                                       .rows());
            links.push_back(AppointmentTreatment::fromJson(row));
        }
        // The device's services had no part in writing the links, so they are put into its cache
        // by hand. The billing service is built on this DAO and finds the treatments of an
        // appointment through it.
        await(device.local.db->appointmentTreatmentDao().insertAll(links));
        return p;
    }
};

// One usable line and two that are skipped: 12345 is too short for an IK, and the last line has no
// name. Hence 1 imported and 2 skipped.
const QString kInsurers = u"ik;name;vknr\n109519005;AOK Nordost;72101\n12345;Zu kurz\n101575519;;99\n"_qs;

TEST(GkvBillingITest, RunsHoldTheirPrescriptionsUntilRejected) {
    BillingHarness h;
    EXPECT_EQ(await(h.device.import.importInsurers(kInsurers)), (GkvImportResult{.imported = 1, .skipped = 2}));
    const auto insurers = await(h.device.local.db->healthInsurerDao().getAll());
    ASSERT_EQ(insurers.size(), 1u);
    const Treatment kg = h.treatment("Krankengymnastik", "X0501", 2500);
    const Prescription a = h.treatedPrescription("Jürgen", "Weiß", insurers[0].id, kg, 2);
    const Prescription b = h.treatedPrescription("Anna", "Schäfer", insurers[0].id, kg, 1);

    // Both prescriptions have an insurer, completed appointments and a priced treatment, so both
    // must come back ready.
    const std::vector<GkvBillablePrescription> billable = await(h.device.billing.computeBillable());
    ASSERT_EQ(billable.size(), 2u);
    for (const auto& x : billable) EXPECT_TRUE(x.isReady()) << x.patientName().toStdString();

    const std::optional<GkvCreatedRun> created = await(h.device.billing.createRun(billable));
    ASSERT_TRUE(created && created->run.id);
    const GkvBillingRun& run = created->run;
    EXPECT_EQ(run.status, u"created"_qs);
    EXPECT_EQ(run.insurerIk, u"109519005"_qs);
    EXPECT_EQ(run.insurerName, u"AOK Nordost"_qs);
    // Two sessions for the first patient and one for the second, at 2500 cents each: 5000 + 2500.
    EXPECT_EQ(run.totalCents, 7500);
    EXPECT_EQ(run.coPaymentCents, 0);
    // The order of the billable list is not assumed, so the expected ids are taken from the list
    // itself and not from `a` and `b`. A run stores them as decimal text.
    QStringList ids{QString::number(*billable[0].prescription.id), QString::number(*billable[1].prescription.id)};
    EXPECT_EQ(run.prescriptionIds, ids);
    EXPECT_EQ(GkvBillingService::fileName(run), u"gkv_abrechnung_GKV-%1_109519005_%2.csv"_qs.arg(*run.id).arg(
                                                    run.createdAt.toLocal().toQDateTime().toString(u"yyyyMMdd"_qs)));
    // The file of the run, line by line.
    const QStringList lines = created->csv.split(u"\r\n"_qs);
    // A header and one line per prescription. A line break after the last one would make the split
    // return a fourth, empty part.
    ASSERT_EQ(lines.size(), 3);
    // The two sessions share one line with both dates; the quantity 2 at 2500 gives 5000. The line
    // is searched for anywhere in the file because the order of the prescriptions is left open.
    const QString line = u"260326822;109519005;AOK Nordost;%1;Jürgen Weiß;K123456789;17.05.1970;01.03.2025;;123456700;"
                         u"987654321;M54.5;;;X0501;Krankengymnastik;03.03.2025,04.03.2025;2;2500;5000;0;1;0"_qs.arg(*a.id);
    EXPECT_TRUE(lines.contains(line)) << created->csv.toStdString();
    EXPECT_EQ(h.count(u"gkv_billing_run"_qs), 1);

    // Held out of the list; a second device with the stale list is refused by the backend.
    EXPECT_TRUE(await(h.device.billing.computeBillable()).empty());
    // This device starts with a cache of its own and is handed the list computed before the first
    // run existed. createRun has to come back empty and the backend must still hold a single run.
    Device second(h.practice.adminEmail, h.practice.officeId);
    EXPECT_FALSE(await(second.billing.createRun(billable)));
    EXPECT_EQ(h.count(u"gkv_billing_run"_qs), 1);

    // A tariff change shows in the rebuilt file; the stored sum stays.
    await(h.device.import.importTariffs(u"position_number,price_cents\nX0501,2700\n"_qs));
    // rebuildCsv works from the current data and not from a stored file: the tariff of 2700 now
    // wins over the treatment's price, and 2 × 2700 gives 5400.
    const QString rebuilt = await(h.device.billing.rebuildCsv(run));
    EXPECT_TRUE(rebuilt.contains(u";X0501;Krankengymnastik;03.03.2025,04.03.2025;2;2700;5400;"_qs)) << rebuilt.toStdString();
    // The run keeps the sum from its creation; three sessions at the new price would be 8100.
    EXPECT_EQ(await(h.device.billing.loadRuns()).front().totalCents, 7500);

    // Status changes; "rejected" releases the prescriptions for a new run.
    EXPECT_TRUE(await(h.device.billing.updateRunStatus(run, u"submitted"_qs)));
    // A submitted run holds its prescriptions just as a created one does.
    EXPECT_TRUE(await(h.device.billing.computeBillable()).empty());
    // `run` is still the copy returned by createRun and says "created", although the run has been
    // submitted since. The change must go through all the same.
    EXPECT_TRUE(await(h.device.billing.updateRunStatus(run, u"rejected"_qs)));
    const auto released = await(h.device.billing.computeBillable());
    ASSERT_EQ(released.size(), 2u);
    // Only one of the two released prescriptions goes into the new run. That is enough to block
    // the old run, which names both.
    const auto again = await(h.device.billing.createRun({released[0]}));
    ASSERT_TRUE(again);
    const auto runs = await(h.device.billing.loadRuns());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].id, again->run.id);  // newest first
    EXPECT_EQ(runs[1].status, u"rejected"_qs);
    // The rejected run cannot be revived while its prescription sits in the new one.
    EXPECT_FALSE(await(h.device.billing.updateRunStatus(runs[1], u"submitted"_qs)));
    // The refused status change neither removes a run from the cache nor adds one.
    EXPECT_EQ(await(h.device.local.db->gkvBillingRunDao().getAll()).size(), 2u);
    (void)b;
}

// A run whose list holds an entry that is no number (written by another program) still reaches the
// cache with its load and holds the prescriptions it names by number.
TEST(GkvBillingITest, ARunWithATextEntryLoadsAndHoldsItsNumberedPrescriptions) {
    BillingHarness h;
    // The result is not checked here; the size check on the cached insurers below stops the test
    // if the import failed.
    await(h.device.import.importInsurers(kInsurers));
    const auto insurers = await(h.device.local.db->healthInsurerDao().getAll());
    ASSERT_EQ(insurers.size(), 1u);
    const Treatment kg = h.treatment("Krankengymnastik", "X0501", 2500);
    const Prescription held = h.treatedPrescription("Jürgen", "Weiß", insurers[0].id, kg, 1);
    const Prescription open = h.treatedPrescription("Anna", "Schäfer", insurers[0].id, kg, 1);
    const QString heldId = QString::number(*held.id);
    // Written by the service client, as another program would do it, so the device learns of the
    // run only through the load that follows.
    await(h.service->from(u"gkv_billing_run"_qs)
              .insert(Json{{"office_id", h.practice.officeId},
                           {"insurer_name", "AOK Nordost"},
                           {"prescription_ids", Json::array({heldId.toStdString(), "R-2025-17"})},
                           {"total_cents", 2500},
                           {"status", "submitted"}})
              .execute());

    // A list entry that is not a number must not make the load fail or drop the row.
    EXPECT_TRUE(await(h.device.entities.initialLoadFromRemote<GkvBillingRun>()));
    const auto runs = await(h.device.billing.loadRuns());
    ASSERT_EQ(runs.size(), 1u);
    // Both entries arrive unchanged and in their order, the text one included.
    EXPECT_EQ(runs[0].prescriptionIds, (QStringList{heldId, u"R-2025-17"_qs}));
    const auto billable = await(h.device.billing.computeBillable());
    // The prescription named by number is held by the submitted run, so only the other one is left
    // to bill.
    ASSERT_EQ(billable.size(), 1u);
    EXPECT_EQ(billable[0].prescription.id, open.id);
    // Header plus one line: the text entry matches no prescription and adds nothing to the file.
    const auto rebuilt = await(h.device.billing.rebuildCsv(runs[0])).split(u"\r\n"_qs);
    ASSERT_EQ(rebuilt.size(), 2);
    EXPECT_TRUE(rebuilt[1].contains(u";Jürgen Weiß;"_qs)) << rebuilt[1].toStdString();
}

// A prescription whose patient has no insurer is listed but not ready. createRun, given nothing
// else, returns empty and leaves no row behind in the backend.
TEST(GkvBillingITest, NothingReadyWritesNoRun) {
    BillingHarness h;
    const Treatment kg = h.treatment("Krankengymnastik", "X0501", 2500);
    h.treatedPrescription("Ohne", "Kasse", std::nullopt, kg, 1);
    const auto billable = await(h.device.billing.computeBillable());
    ASSERT_EQ(billable.size(), 1u);
    EXPECT_FALSE(billable[0].isReady());
    EXPECT_FALSE(await(h.device.billing.createRun(billable)));
    EXPECT_EQ(h.count(u"gkv_billing_run"_qs), 0);
}

// A sign-out resets the services while a count of the invoice screen still reads the cache: the read
// ends with an error once it resumes, without touching the service that is gone.
TEST(GkvBillingITest, AComputationOutlivingItsServiceEndsWithAnError) {
    BillingHarness h;
    const Treatment kg = h.treatment("Krankengymnastik", "X0501", 2500);
    h.treatedPrescription("Ohne", "Kasse", std::nullopt, kg, 1);
    // A separate service beside the one in the harness, so that it can be destroyed while the
    // entities, the office and the DAO it refers to live on.
    auto billing = std::make_unique<GkvBillingServiceImpl>(h.device.entities, h.device.office,
                                                           h.device.local.db->appointmentTreatmentDao());
    // The cache's worker is held, so that the computation surely waits on its first read.
    std::atomic<bool> release = false;
    // A QCoro task starts running when it is called, so the job is on its way to the worker before
    // anything is awaited. The lambda holds `release` by reference; awaiting `held` further down
    // ensures that the worker is done with it before it goes out of scope.
    QCoro::Task<void> held = h.device.local.db->core()->run([&release](db::SqliteConnection&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Runs up to its first cache read and is suspended there, because the worker is busy.
    QCoro::Task<std::vector<GkvBillablePrescription>> running = billing->computeBillable();
    // The service has to go before `release` is set; the other way round the read could finish
    // while the service still exists, and the test would prove nothing.
    billing.reset();
    release = true;
    await(std::move(held));
    try {
        (void)await(std::move(running));
        ADD_FAILURE() << "the computation ended as if its service still existed";
    } catch (const std::runtime_error& e) {
        // The text is compared as well, so that another runtime_error, for example from the
        // database, does not count as the expected end.
        EXPECT_STREQ(e.what(), "GKV billing service closed");
    }
}

TEST(GkvImportITest, InsurersKeepTheirIdsAndTariffsAreReplaced) {
    BillingHarness h;
    // Capitalised column names and an empty VKNR are accepted. The next import is separated by
    // commas and leaves the VKNR column out.
    ASSERT_EQ(await(h.device.import.importInsurers(
                  u"IK;Name;VKNR\n109519005;AOK Nordost;72101\n101575519;Techniker Krankenkasse;\n"_qs)).imported, 2);
    // `single` needs exactly one row, and other practices may hold an insurer with the same IK,
    // hence the filter on the office.
    const Json before = await(h.service->from(u"health_insurer"_qs).select().eq(u"ik"_qs, "109519005").eq(u"office_id"_qs, h.practice.officeId).single().rows());
    const qint64 aok = before["id"].get<qint64>();
    // A patient linked to the insurer keeps the link through the next import.
    const qint64 patient = addPatientRow(*h.service, h.practice.officeId, "Erika", "Muster");
    StandIn::instance().psql(u"UPDATE public.patient SET insurer_id = %1 WHERE id = %2"_qs.arg(aok).arg(patient));

    // Covers three cases in one import: 109519005 is renamed, 103411401 is new, and 101575519 is
    // no longer in the text.
    EXPECT_EQ(await(h.device.import.importInsurers(u"ik,name\n109519005,AOK Nordost (neu)\n103411401,BARMER\n"_qs)),
              (GkvImportResult{.imported = 2, .skipped = 0}));
    // Looked up by the id from before the import: the row must have been updated in place, since a
    // new row with a new id would leave the patient's insurer_id pointing at the old one.
    const Json after = await(h.service->from(u"health_insurer"_qs).select().eq(u"id"_qs, aok).single().rows());
    EXPECT_EQ(after["name"], "AOK Nordost (neu)");
    EXPECT_FALSE(after["deleted"].get<bool>());
    // The first import set 72101. A column missing from the new text clears the value instead of
    // keeping the old one.
    EXPECT_TRUE(after["vknr"].is_null());
    EXPECT_EQ(StandIn::instance().psql(u"SELECT insurer_id FROM public.patient WHERE id = %1"_qs.arg(patient)).trimmed(),
              QString::number(aok));
    EXPECT_EQ(h.count(u"health_insurer"_qs, u"NOT deleted"_qs), 2);
    // An insurer that is gone from the text is marked as deleted; its row stays in the table.
    EXPECT_EQ(h.count(u"health_insurer"_qs, u"deleted AND ik = '101575519'"_qs), 1);
    QStringList cached;
    for (const HealthInsurer& i : await(h.device.local.db->healthInsurerDao().getAll())) cached << i.name;
    // Sorted because the order in which the DAO returns the insurers is not part of the check.
    cached.sort();
    EXPECT_EQ(cached, (QStringList{u"AOK Nordost (neu)"_qs, u"BARMER"_qs}));

    // Tariffs: a text whose every line is skipped changes nothing; an import replaces the live ones.
    EXPECT_EQ(await(h.device.import.importTariffs(u"position_number;price_cents\nX0501;2500\nX1201;3100\n"_qs)).imported, 2);
    // With semicolons as separators, 25,00 is a single value and no whole number of cents, so the
    // line is skipped. With no line left over, the two existing tariffs must survive.
    EXPECT_EQ(await(h.device.import.importTariffs(u"position_number;price_cents\nX0501;25,00\n"_qs)),
              (GkvImportResult{.imported = 0, .skipped = 1}));
    // A header alone counts as nothing imported and nothing skipped, and it does not empty the
    // table either.
    EXPECT_EQ(await(h.device.import.importTariffs(u"position_number;price_cents\n"_qs)), (GkvImportResult{}));
    EXPECT_EQ(h.count(u"gkv_tariff"_qs, u"NOT deleted"_qs), 2);
    EXPECT_EQ(await(h.device.import.importTariffs(
                  u"position_number;price_cents;insurer_ik;co_payment_applicable\nX0501;2600;109519005;nein\n"_qs)).imported, 1);
    // Both earlier tariffs are gone, X1201 as well, although the new text does not mention it: the
    // import replaces the whole set and does not merge by position number.
    EXPECT_EQ(h.count(u"gkv_tariff"_qs, u"NOT deleted"_qs), 1);
    EXPECT_EQ(h.count(u"gkv_tariff"_qs, u"NOT deleted AND price_cents = 2600 AND NOT co_payment_applicable"_qs), 1);
    const auto tariffs = await(h.device.local.db->gkvTariffDao().getAll());
    ASSERT_EQ(tariffs.size(), 1u);
    EXPECT_EQ(tariffs[0].insurerIk, u"109519005"_qs);

    // A failing row rolls the whole replacement back.
    EXPECT_THROW(await(h.device.entities.client().rpc(
                     u"import_gkv_tariffs"_qs,
                     Json{{"p_rows", Json::array({Json{{"position_number", "X0701"}, {"price_cents", 100}},
                                                  Json{{"position_number", ""}, {"price_cents", 100}}})}})),
                 BackendException);
    // The first row is valid and the second has an empty position number. The 2600 tariff must
    // still be live, so the removal of the old rows was undone too.
    EXPECT_EQ(h.count(u"gkv_tariff"_qs, u"NOT deleted AND price_cents = 2600"_qs), 1);
    // Deleted rows are counted as well, so the valid first row must have left no trace at all.
    EXPECT_EQ(h.count(u"gkv_tariff"_qs, u"position_number = 'X0701'"_qs), 0);

    // Without the practice-settings right nothing changes.
    const QString email = addPracticeUser(h.practice.officeId, u"therapist"_qs);
    // A user of the same practice with the therapist role, so the refusal comes from the missing
    // right and not from a foreign office id.
    Device therapist(email, h.practice.officeId);
    EXPECT_THROW(await(therapist.import.importInsurers(u"ik,name\n109519005,Fremd\n"_qs)), BackendException);
    EXPECT_EQ(h.count(u"health_insurer"_qs, u"name = 'Fremd'"_qs), 0);
}

}  // namespace
}  // namespace halvex
