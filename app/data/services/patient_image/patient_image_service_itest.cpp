// Patient documents and complaints against the backend stand-in: the flattened, enciphered upload
// under the patient's folder, the mirrored rows in a real encrypted cache, the reconciling load, the
// soft delete with the file's removal and its later retry, the enciphered retitling.
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/crypto/file_crypto.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/services/backend/storage_client.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "core/timer_source.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"

#include <chrono>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The input of the document tests. The first of them scripts "flatten_pdf" on the base64 form of
// these bytes and answers with different ones, so an upload that skipped the flattening would show
// up as a download equal to the input.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");

// A practice lookup that fails. The co_return after the throw is unreachable, but it makes the
// function a coroutine, so the exception is kept in the task and reaches the caller at its
// co_await instead of leaving the call itself.
struct FailingOffice : OfficeService {
    QCoro::Task<qint64> getOfficeId() override {
        throw std::runtime_error("no practice row");
        co_return 0;
    }
};

// Fixture of these tests. The practice and its signed-in client are shared by the suite, while the
// local cache, the services and the patient are new for each test. The backend keeps the rows of
// earlier tests, so checks have to go by the patient's or the row's id, not by counting a whole
// table.
class PatientImageServiceITest : public ::testing::Test {
protected:
    // The order matters: the client signs in with the admin address of the practice, which
    // therefore has to exist first. Both have to be set before a fixture object is built, because
    // its member initializers dereference `device`.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Dokumente"_qs));
        device = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete device;
        delete practice;
    }
    // Runs after the members are built, so `timers` exists when the realtime timing is given it. A
    // single attempt keeps a failed request of `entities` from being repeated behind a test's
    // back, and the manual timer source leaves the moment a buffered realtime change is written to
    // the test.
    PatientImageServiceITest() {
        registerSyncTables(entities, links, children, *local.db);
        entities.setRetryPolicy({.attempts = 1, .timeoutMs = 20000, .firstDelayMs = 10});
        entities.setRealtimeTiming({}, timers);
    }
    void SetUp() override {
        office.id = practice->officeId;
        // The patient is added before the interceptor is installed, so this request does not pass
        // through it. A new patient per test also gives each test an empty media list and a
        // storage folder of its own.
        patientId = addPatientRow(**device, practice->officeId, "Greta", "Sommer");
        (*device)->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            // `intercept` is looked up at each request, so a test can switch the behaviour midway
            // by assigning it, and an empty one lets the request pass. What it throws leaves this
            // coroutine and meets the service as the failure of that request.
            if (intercept) intercept(r);
            co_return;
        });
    }
    // The client outlives the fixture object, whose `this` the interceptor captured. Left
    // installed, it would run on a destroyed object at the next test's first request.
    void TearDown() override { (*device)->setSendInterceptor({}); }

    // Builds the service on the shared client and this test's cache. A lookup passed in replaces
    // the fixture's practice; what it refers to has to outlive the service, since the service
    // keeps the function and calls it later. The same holds for the fixture itself, which the
    // default lookups capture.
    PatientImageServiceImpl makeService(std::function<OfficeService&()> officeLookup = {}) {
        if (!officeLookup) officeLookup = [this]() -> OfficeService& { return office; };
        return PatientImageServiceImpl({.client = **device,
                                        .dao = local.db->patientImageDao(),
                                        .office = std::move(officeLookup),
                                        .flatten = [this]() -> PdfFlattenService& { return flattener; },
                                        .failedRemovals = FailedStorageRemovals(local.db->core()),
                                        .entities = &entities});
    }
    // Asks through serviceClient(), not through the device's client that carries `intercept`.
    // There is no filter on "deleted", so rows already marked deleted are found too, which the
    // delete tests rely on; single() expects exactly one row for the id.
    Json backendRow(qint64 id) {
        return await(serviceClient()->from(u"patient_images"_qs).select().eq(u"id"_qs, id).single().rows());
    }
    // Rows written straight at the backend for this patient; each with a path of its own.
    std::vector<qint64> insertAtBackend(int n, bool withUrl = true) {
        // One request inserts the n rows, with paths numbered from 0 within the call: n = 2 gives
        // bild_0.jpg and bild_1.jpg. No file is uploaded for them, the titles are plain text and
        // "media_type" is left to the backend.
        Json rows = Json::array();
        for (int i = 0; i < n; ++i) {
            Json row = {{"office_id", practice->officeId},
                        {"patient_id", patientId},
                        {"title", "Bild " + std::to_string(i)},
                        {"image_path", QStringLiteral("patients/%1/%2/bild_%3.jpg").arg(practice->officeId).arg(patientId).arg(i).toStdString()}};
            if (withUrl) row["image_url"] = "https://example.invalid/bild.jpg";
            rows.push_back(row);
        }
        // The insert goes through the device's client, so an `intercept` set at that moment sees
        // it. select("id") makes the backend return the ids it assigned; callers that compare them
        // with localIds() put them in ascending order first.
        const Json stored = await((*device)->from(u"patient_images"_qs).insert(rows).select(u"id"_qs).rows());
        std::vector<qint64> ids;
        for (const auto& r : stored) ids.push_back(r["id"].get<qint64>());
        return ids;
    }
    // A local-only row of the patient, as an earlier load or realtime change left it.
    qint64 localOnlyRow(qint64 id) {
        // Written through the DAO alone, so the backend knows nothing of it. The tests pass ids
        // from 900000001 upwards, far above those the backend assigns here, so such a row neither
        // collides with a real one nor sorts before it in localIds().
        await(local.db->patientImageDao().insertOrUpdate(
            PatientImage{.id = id, .officeId = practice->officeId, .patientId = patientId, .imagePath = u"alt.jpg"_qs}));
        return id;
    }
    // The ids of the patient's rows that getByPatientId() still gives, without those marked
    // deleted. Sorted by id, so that a comparison does not depend on the order in which the DAO
    // returns them.
    std::vector<qint64> localIds() {
        std::vector<qint64> ids;
        for (const auto& i : await(local.db->patientImageDao().getByPatientId(patientId))) ids.push_back(*i.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* device = nullptr;
    // The order of these members is their order of construction, and several initializers use
    // earlier ones: `syncState` needs the database, the three universal services need `lookup`,
    // and `lookup` returns `syncState`. Moving a member above one it uses would hand out an object
    // not yet built.
    DatabaseFixture local;
    FixedOffice office;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{**device, lookup};
    UniversalAssociationService links{**device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{**device, lookup};
    ManualTimerSource timers;
    PdfFlattenService flattener{**device};
    qint64 patientId = 0;
    // Called with each request of the device's client before it is sent. A test uses it to count
    // or record requests, to fail one by throwing, or to act while one is under way.
    std::function<void(const HttpRequest&)> intercept;
};

TEST_F(PatientImageServiceITest, ADocumentIsFlattenedEncipheredUploadedAndMirrored) {
    // Differs from kPdf and contains a readable word, so the checks below can tell three things
    // apart: the input was replaced by the flattened bytes, the word is not legible in the stored
    // object, and a download gives the flattened bytes back.
    const QByteArray flat = QByteArrayLiteral("%PDF-1.4 flach Befundbericht Sommer");
    scriptFunction("flatten_pdf", Json{{"pdf_base64", kPdf.toBase64().toStdString()}}, 200,
                   Json{{"pdf_base64", flat.toBase64().toStdString()}});
    QByteArray uploadedType;
    // Takes the content type off the upload itself: the object is declared as a PDF although its
    // bytes are enciphered.
    intercept = [&](const HttpRequest& r) {
        if (r.method == "POST" && r.path.startsWith(u"/storage/v1/object/images/"_qs))
            for (const auto& [name, value] : r.headers)
                if (name == "Content-Type") uploadedType = value;
    };
    auto service = makeService();
    const auto stored = await(service.createDocument(kPdf, patientId, u"Befund März"_qs, u"Automatisch abgelegt beim Drucken der Termine."_qs));
    ASSERT_TRUE(stored && stored->id);
    EXPECT_EQ(uploadedType, "application/pdf");
    const QString folder = u"patients/%1/%2/"_qs.arg(practice->officeId).arg(patientId);
    EXPECT_THAT(stored->imagePath.toStdString(), StartsWith(folder.toStdString()));
    EXPECT_TRUE(stored->imagePath.endsWith(u".pdf"_qs));
    EXPECT_EQ(stored->imagePath.size(), folder.size() + 36 + 4);  // a UUID and ".pdf"
    EXPECT_EQ(stored->mediaType, u"document"_qs);
    EXPECT_EQ(stored->title, u"Befund März"_qs);
    EXPECT_EQ(stored->note, u"Automatisch abgelegt beim Drucken der Termine."_qs);
    EXPECT_EQ(stored->imageUrl, StorageClient(**device).publicUrl(u"images"_qs, stored->imagePath));

    // The flattened bytes, enciphered, at the backend.
    const auto object = storedImageObject(stored->imagePath);
    // storedImageObject() gives the bytes as they lie in storage, still enciphered, whereas
    // StorageClient::download() below deciphers them. Both are needed: the first shows that
    // nothing readable was uploaded, the second that the content survived.
    ASSERT_TRUE(object);
    EXPECT_TRUE(FileCrypto::isEncrypted(*object));
    EXPECT_FALSE(object->contains("Befundbericht"));
    EXPECT_EQ(await(StorageClient(**device).download(u"images"_qs, stored->imagePath)), flat);

    // The row: enciphered title and note, media type "document".
    const Json row = backendRow(*stored->id);
    EXPECT_EQ(row["media_type"], "document");
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["title"]));
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["note"]));
    EXPECT_EQ(row["deleted"], false);

    // Mirrored into the cache.
    const auto cached = await(local.db->patientImageDao().getById(*stored->id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->title, u"Befund März"_qs);
    EXPECT_EQ(cached->mediaType, u"document"_qs);
    EXPECT_EQ(cached->imagePath, stored->imagePath);
}

TEST_F(PatientImageServiceITest, AnOlderBackendWithoutMediaTypeGetsTheRowWithoutIt) {
    int inserts = 0;
    intercept = [&](const HttpRequest& r) {
        if (r.method != "POST" || r.path != u"/rest/v1/patient_images"_qs) return;
        ++inserts;
        // Refuses just the bodies that name the column. The first insert carries "media_type" and
        // fails with PGRST204 (count 1); the second comes without it and reaches the real backend
        // (count 2), which fills in its default.
        if (r.body.contains("media_type"))
            throw BackendException(BackendException::Kind::Rest, 400, u"PGRST204"_qs,
                                   u"Could not find the 'media_type' column of 'patient_images' in the schema cache"_qs);
    };
    auto service = makeService();
    const auto stored = await(service.createDocument(kPdf, patientId, u"Rückseite"_qs));
    ASSERT_TRUE(stored && stored->id);
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(backendRow(*stored->id)["media_type"], "image");  // the backend's default
    EXPECT_TRUE(stored->isDocument());                           // by its ".pdf" path
}

// A repeated insert is right for the unknown column alone. After a network failure the service
// cannot know whether the row was stored, so a second insert could store it twice. Expected are
// one insert for the lost answer and none for the other two cases, which fail before the row is
// written.
TEST_F(PatientImageServiceITest, OtherFailuresGiveNoneWithoutASecondInsert) {
    struct Case {
        const char* name;
        std::function<void(const HttpRequest&)> intercept;
        bool failingOffice;
    };
    const std::vector<Case> cases = {
        {"lost answer of the insert",
         [](const HttpRequest& r) {
             if (r.method == "POST" && r.path == u"/rest/v1/patient_images"_qs) throw BackendException::network(u"timeout"_qs);
         },
         false},
        {"refused upload",
         [](const HttpRequest& r) {
             if (r.path.startsWith(u"/storage/v1/object/images/"_qs))
                 throw BackendException(BackendException::Kind::Rest, 403, u"Unauthorized"_qs, u"new row violates row-level security policy"_qs);
         },
         false},
        {"practice id unreadable", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int inserts = 0;
        // Counts before the case's own function may throw, so that a failing insert is counted as
        // well.
        intercept = [&](const HttpRequest& r) {
            if (r.method == "POST" && r.path == u"/rest/v1/patient_images"_qs) ++inserts;
            if (c.intercept) c.intercept(r);
        };
        // Declared before the service, because the lookup handed to makeService() refers to it.
        FailingOffice failing;
        auto service = c.failingOffice ? makeService([&]() -> OfficeService& { return failing; }) : makeService();
        DebugLogCapture log;
        EXPECT_FALSE(await(service.createDocument(kPdf, patientId, u"Vordruck"_qs)));
        EXPECT_LE(inserts, 1);
        EXPECT_THAT(log.lines().join(u'\n').toStdString(), HasSubstr("❌ createDocument error: "));
    }
    // Looks at the backend itself after the three cases: none of them left a row for the patient,
    // marked deleted or not.
    EXPECT_EQ(await(serviceClient()->from(u"patient_images"_qs).select(u"id"_qs).eq(u"patient_id"_qs, patientId).rows()).size(), 0u);
}

TEST_F(PatientImageServiceITest, AShortListReconcilesTheCacheAndAFullPageRemovesNothing) {
    auto service = makeService();
    // No media at the backend: every live local row of the patient goes.
    localOnlyRow(900000001);
    localOnlyRow(900000002);
    EXPECT_TRUE(await(service.loadImagesForPatient(patientId)).empty());
    EXPECT_TRUE(localIds().empty());

    // A short list: its rows stay (written), others go; a row without address gets the public one.
    const auto ids = insertAtBackend(2, false);
    localOnlyRow(900000003);
    const auto loaded = await(service.loadImagesForPatient(patientId));
    ASSERT_EQ(loaded.size(), 2u);
    for (const auto& image : loaded) EXPECT_EQ(image.imageUrl, StorageClient(**device).publicUrl(u"images"_qs, image.imagePath));
    EXPECT_EQ(localIds(), (std::vector<qint64>{std::min(ids[0], ids[1]), std::max(ids[0], ids[1])}));

    // Exactly one full page: nothing is removed locally, not even a row the backend has not.
    insertAtBackend(PatientImageService::kPageSize - 2);
    // The two rows from above and the 198 just added make exactly kPageSize = 200. A full page may
    // have been cut off, so a local row missing from it need not be gone at the backend. The cache
    // therefore ends with 201 rows, the local-only one last by its id.
    localOnlyRow(900000004);
    EXPECT_EQ(await(service.loadImagesForPatient(patientId)).size(), std::size_t(PatientImageService::kPageSize));
    EXPECT_EQ(localIds().size(), std::size_t(PatientImageService::kPageSize) + 1);
    EXPECT_EQ(localIds().back(), 900000004);

    // A failed load leaves the cache as it was.
    intercept = [](const HttpRequest& r) {
        // Fails the list request alone. The empty result must not be taken for an empty list at
        // the backend, which would clear the patient's rows as in the first step; the 201 rows
        // stay.
        if (r.method == "GET" && r.path == u"/rest/v1/patient_images"_qs) throw BackendException::network(u"offline"_qs);
    };
    EXPECT_TRUE(await(service.loadImagesForPatient(patientId)).empty());
    EXPECT_EQ(localIds().size(), std::size_t(PatientImageService::kPageSize) + 1);
}

// The patient screens start a load when they open; a sign-out may destroy the service while one of its
// requests waits. The load then ends without touching the cache or the remembered removals any further.
TEST_F(PatientImageServiceITest, ALoadOutlivingItsServiceTouchesNothingAfterwards) {
    struct Case {
        const char* name;
        QByteArray method;
        QString path;  // the request during which the service goes
        // Whether the list was already written to the cache when the service goes. If not, the
        // load returns nothing and the stale local row stays; if so, it returns the one backend
        // row, which has replaced the stale one.
        bool listWritten;
        qint64 staleId;
    };
    const Case cases[] = {
        {"while the list is requested", "GET", u"/rest/v1/patient_images"_qs, false, 900000021},
        {"while a remembered removal is retried", "DELETE", u"/storage/v1/object/images"_qs, true, 900000022},
    };
    FailedStorageRemovals removals(local.db->core());
    // Gives the load something to retry after the list, without which the second case would send
    // no DELETE. Its entry has to come through both cases with 0 attempts: a load whose service is
    // gone may neither count the retry nor forget the entry.
    await(removals.remember(practice->officeId, u"images"_qs, u"patients/verwaist.jpg"_qs));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A patient of its own for each case, so that the backend row of the first case does not
        // appear in the list of the second.
        patientId = addPatientRow(**device, practice->officeId, "Greta", "Sommer");
        const qint64 atBackend = insertAtBackend(1)[0];
        localOnlyRow(c.staleId);

        auto service = std::make_unique<PatientImageServiceImpl>(makeService());
        intercept = [&](const HttpRequest& r) {
            // Destroys the service from within its own request, as a sign-out would while the
            // answer is awaited. The check for null keeps later requests from comparing and
            // resetting again.
            if (service && r.method == c.method && r.path == c.path) service.reset();
        };
        // The task is held apart from the service, because `service` may be null as soon as the
        // request is under way. Nothing after this line may go through it.
        QCoro::Task<std::vector<PatientImage>> loading = service->loadImagesForPatient(patientId);
        const std::vector<PatientImage> loaded = await(std::move(loading));
        // Cleared while `service` and `c`, which the function holds by reference, still exist.
        intercept = {};
        EXPECT_TRUE(service == nullptr) << "the service outlived the load";
        EXPECT_EQ(loaded.size(), std::size_t(c.listWritten ? 1 : 0));
        EXPECT_EQ(localIds(), std::vector<qint64>{c.listWritten ? atBackend : c.staleId});
        const auto remembered = await(removals.forOffice(practice->officeId));
        ASSERT_EQ(remembered.size(), 1u);
        EXPECT_EQ(remembered[0].attempts, 0);
    }
}

TEST_F(PatientImageServiceITest, DeletingMarksTheRowAndRemovesTheFileRetryingAFailedRemoval) {
    auto service = makeService();
    const auto first = await(service.createDocument(kPdf, patientId, u"Erstes"_qs));
    const auto second = await(service.createDocument(kPdf, patientId, u"Zweites"_qs));
    ASSERT_TRUE(first && second);

    EXPECT_TRUE(await(service.deleteImage(*first)));
    EXPECT_EQ(backendRow(*first->id)["deleted"], true);
    // Of the two documents the second is left: the deleted row no longer appears among the
    // patient's rows in the cache.
    EXPECT_TRUE(await(local.db->patientImageDao().getByPatientId(patientId)).size() == 1);
    EXPECT_FALSE(storedImageObject(first->imagePath));

    // The removal fails: the row is marked all the same, the file is remembered and removed later.
    intercept = [](const HttpRequest& r) {
        // Fails the storage removal alone; marking the row goes to another path and still
        // succeeds. That is why deleteImage() returns true here although the file stays in the
        // bucket.
        if (r.method == "DELETE" && r.path == u"/storage/v1/object/images"_qs) throw BackendException::network(u"offline"_qs);
    };
    EXPECT_TRUE(await(service.deleteImage(*second)));
    EXPECT_EQ(backendRow(*second->id)["deleted"], true);
    EXPECT_TRUE(storedImageObject(second->imagePath));
    const auto remembered = local.sql(u"SELECT bucket, path FROM storage_removal_retry"_qs);
    ASSERT_EQ(remembered.size(), 1u);
    EXPECT_EQ(remembered[0].text(u"path"), second->imagePath);
    EXPECT_EQ(await(service.retryFailedRemovals()), 0);  // still failing: kept, counted
    EXPECT_EQ(local.sql(u"SELECT attempts FROM storage_removal_retry"_qs)[0].integer(u"attempts"), 1);
    intercept = {};
    // The network is back, and the load retries the remembered removals of the practice by itself,
    // without a call of retryFailedRemovals(). The file goes, and so does its entry.
    await(service.loadImagesForPatient(patientId));  // a load that reached the backend retries
    EXPECT_FALSE(storedImageObject(second->imagePath));
    EXPECT_TRUE(local.sql(u"SELECT id FROM storage_removal_retry"_qs).empty());
}

// The sign-out's wipe keeps the practice's remembered removals. Another practice signed in on the device
// neither retries nor forgets them (its token could not remove the files); the practice's own next session
// removes them.
TEST_F(PatientImageServiceITest, RemovalsStayWithTheirPracticeAcrossASignOut) {
    auto own = makeService();
    const auto document = await(own.createDocument(kPdf, patientId, u"Alt"_qs));
    ASSERT_TRUE(document);
    intercept = [](const HttpRequest& r) {
        if (r.method == "DELETE" && r.path == u"/storage/v1/object/images"_qs)
            throw BackendException::network(u"offline"_qs);
    };
    EXPECT_TRUE(await(own.deleteImage(*document)));
    intercept = {};
    // Stands for the sign-out's wipe of the cache. The entry has to survive it, since the row is
    // already marked deleted and nothing else on the device still points to the file.
    await(local.db->clearAllTables());
    const QString remembered = u"SELECT path, attempts FROM storage_removal_retry"_qs;
    ASSERT_EQ(local.sql(remembered).size(), 1u) << "the sign-out kept the removal";

    const Practice next = createPractice(u"Praxis Nachbar"_qs);
    TestClient nextDevice = signedIn(next.adminEmail);
    int removalsSent = 0;
    // This client has its own interceptor, which counts storage removals and lets them pass. Zero
    // therefore means that none was tried, not that one failed.
    nextDevice->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.method == "DELETE" && r.path.startsWith(u"/storage/"_qs)) ++removalsSent;
        co_return;
    });
    FixedOffice nextOffice;
    nextOffice.id = next.officeId;
    // Shares the local database with `own`, so the practice id is what keeps the remembered
    // removals apart. `entities` is left out, which Dependencies allows.
    PatientImageServiceImpl nextService({.client = *nextDevice,
                                         .dao = local.db->patientImageDao(),
                                         .office = [&]() -> OfficeService& { return nextOffice; },
                                         .flatten = [this]() -> PdfFlattenService& { return flattener; },
                                         .failedRemovals = FailedStorageRemovals(local.db->core())});
    const qint64 nextPatient = addPatientRow(*nextDevice, next.officeId, "Nora", "Nachbar");
    await(nextService.loadImagesForPatient(nextPatient));
    EXPECT_EQ(await(nextService.retryFailedRemovals()), 0);
    EXPECT_EQ(removalsSent, 0);
    ASSERT_EQ(local.sql(remembered).size(), 1u) << "another practice forgot the removal";
    // The entry was remembered with 0 attempts. Still 0 after a load and an explicit retry shows
    // that the other practice's session did not even count it.
    EXPECT_EQ(local.sql(remembered)[0].integer(u"attempts"), 0);
    EXPECT_TRUE(storedImageObject(document->imagePath));

    await(own.loadImagesForPatient(patientId));
    EXPECT_FALSE(storedImageObject(document->imagePath));
    EXPECT_TRUE(local.sql(remembered).empty());
}

// The backend names the files it removed; an answer without the file is no removal: remembered when the
// image is deleted, counted and kept when retried.
TEST_F(PatientImageServiceITest, ARemovalThatRemovedNothingCountsAsFailed) {
    auto service = makeService();
    const qint64 id = insertAtBackend(1)[0];  // a row whose file is not in storage
    const PatientImage image = PatientImage::fromJson(backendRow(id));
    // True, because the result tells whether the row was marked. The storage answers the removal
    // without an error but names no file, and that is enough to remember the path.
    EXPECT_TRUE(await(service.deleteImage(image)));
    const QString remembered = u"SELECT path, attempts FROM storage_removal_retry"_qs;
    ASSERT_EQ(local.sql(remembered).size(), 1u);
    EXPECT_EQ(local.sql(remembered)[0].text(u"path"), image.imagePath);
    EXPECT_EQ(await(service.retryFailedRemovals()), 0);
    ASSERT_EQ(local.sql(remembered).size(), 1u);
    EXPECT_EQ(local.sql(remembered)[0].integer(u"attempts"), 1);
}

TEST_F(PatientImageServiceITest, DeleteAndRenameEdges) {
    auto service = makeService();
    int requests = 0;
    intercept = [&](const HttpRequest&) { ++requests; };
    // Without id nothing is sent.
    EXPECT_FALSE(await(service.deleteImage(PatientImage{.patientId = patientId, .imagePath = u"x.jpg"_qs})));
    EXPECT_FALSE(await(service.updateTitle(PatientImage{.patientId = patientId}, u"Neu"_qs)));
    EXPECT_EQ(requests, 0);

    // A row without stored path is only marked.
    const qint64 id = insertAtBackend(1)[0];
    // Empties the path at the backend after the insert, through serviceClient(), so that the
    // record read back below carries none.
    await(serviceClient()->from(u"patient_images"_qs).update({{"image_path", ""}}).eq(u"id"_qs, id).execute());
    requests = 0;
    std::vector<QByteArray> methods;
    intercept = [&](const HttpRequest& r) { methods.push_back(r.method + ' ' + r.path.toUtf8()); };
    EXPECT_TRUE(await(service.deleteImage(PatientImage::fromJson(backendRow(id)))));
    EXPECT_EQ(backendRow(id)["deleted"], true);
    for (const auto& m : methods) EXPECT_FALSE(m.startsWith("DELETE")) << m.toStdString();

    // A row the backend does not change (gone) is not reported as deleted or renamed.
    EXPECT_FALSE(await(service.deleteImage(PatientImage{.id = 987654321, .patientId = patientId})));
    EXPECT_FALSE(await(service.updateTitle(PatientImage{.id = 987654321, .patientId = patientId}, u"Neu"_qs)));
}

TEST_F(PatientImageServiceITest, RetitlingStoresTheEncipheredTitleAndMirrorsIt) {
    auto service = makeService();
    const auto stored = await(service.createDocument(kPdf, patientId, u"Alt"_qs));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(await(service.updateTitle(*stored, u"Arztbrief Dr. Weber"_qs)));
    const Json row = backendRow(*stored->id);
    ASSERT_TRUE(FieldCrypto::isEncrypted(row["title"]));
    // Deciphered for the comparison: the check above would also pass if the old enciphered title
    // were still there.
    EXPECT_EQ(FieldCrypto::instance().decrypt(QString::fromStdString(row["title"].get<std::string>())), u"Arztbrief Dr. Weber"_qs);
    EXPECT_EQ(await(local.db->patientImageDao().getById(*stored->id))->title, u"Arztbrief Dr. Weber"_qs);
}

TEST_F(PatientImageServiceITest, AComplaintIsStoredEncipheredAndMirrored) {
    ComplaintServiceImpl complaints(entities, **device, local.db->complaintDao());
    DebugLogCapture log;
    // A drawing of one stroke with a single point, nested as object, array, object, array. The
    // arrays are spelled out so that the brace lists are not read as key and value pairs; the
    // cached value is later compared with this one as a whole.
    const Json drawing = {{"strokes", Json::array({{{"points", Json::array({Json::array({0.1, 0.2})})}}})}};
    const auto stored = await(complaints.create(u"seit 3 Wochen"_qs, u"Schulter links"_qs, practice->officeId,
                                                {u"stechend"_qs, u"ziehend"_qs}, 6, patientId, drawing, true));
    ASSERT_TRUE(stored && stored->id);
    EXPECT_TRUE(log.contains(u"➕ Creating complaint for patient %1..."_qs.arg(patientId)));
    EXPECT_TRUE(log.contains(u"✅ Created complaint %1 for patient %2."_qs.arg(*stored->id).arg(patientId)));
    const Json row = await(serviceClient()->from(u"pain_areas"_qs).select().eq(u"id"_qs, *stored->id).single().rows());
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["description"]));
    EXPECT_EQ(row["is_completed"], false);
    EXPECT_EQ(row["operated"], true);
    EXPECT_EQ(row["deleted"], false);
    EXPECT_EQ(row["pain_level"], 6);
    const auto cached = await(local.db->complaintDao().getById(*stored->id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->description, u"Schulter links"_qs);
    EXPECT_EQ(cached->painCharacter, (QStringList{u"stechend"_qs, u"ziehend"_qs}));
    EXPECT_EQ(cached->data, drawing);

    // A refused insert (a patient of no practice of this user) gives none.
    log.clear();
    // The patient id belongs to no row, so the backend refuses the insert. The log was cleared
    // just before, so the line looked for stems from this call.
    EXPECT_FALSE(await(complaints.create(u"x"_qs, u"y"_qs, practice->officeId, {}, 1, 987654321, Json::object())));
    EXPECT_THAT(log.lines().join(u'\n').toStdString(), HasSubstr("❌ Failed to create complaint for patient 987654321: "));
}

TEST_F(PatientImageServiceITest, TheRealtimeEchoOfADirectWriteOverwritesTheLocalRowWithTheSameValues) {
    using namespace std::chrono_literals;
    entities.startSubscription<PatientImage>();
    RealtimeChannel* channel = entities.channelSupervisor().channel(u"patient_images"_qs);
    ASSERT_TRUE(channel);
    // The channel has to be joined before the first write. Changes made earlier are not delivered
    // to it, and the wait for the buffered echo below would run out.
    ASSERT_TRUE(spinUntil([&] { return channel->isJoined(); }, 10000));
    const auto pending = [&] {
        const auto [upserts, deletes] = entities.pendingRealtimeChanges(u"patient_images"_qs);
        return upserts + deletes;
    };
    auto service = makeService();
    const auto stored = await(service.createDocument(kPdf, patientId, u"Echo"_qs));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(await(service.updateTitle(*stored, u"Echo neu"_qs)));
    // Both echoes of the row are buffered as one upsert of its id.
    ASSERT_TRUE(spinUntil([&] { return pending() == 1; }, 10000)) << pending();
    // One pending change is already there after the first echo, and the second one does not raise
    // the number because it has the same id. The condition is never true, so this just lets events
    // run for 500 ms to give the second echo time to arrive.
    spinUntil([] { return false; }, 500);
    // Buffered changes wait on the manual timer source, so without this step the number pending
    // would stay at 1. Advancing it by 5 s makes their write due, and the number falls to 0 once
    // it is done.
    timers.advance(5s);
    ASSERT_TRUE(spinUntil([&] { return pending() == 0; }, 10000));
    const auto cached = await(local.db->patientImageDao().getById(*stored->id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->title, u"Echo neu"_qs);
    EXPECT_EQ(cached->mediaType, u"document"_qs);
    EXPECT_EQ(cached->imagePath, stored->imagePath);
    // Ends the subscription while `entities` and its channel still exist; the client it runs on is
    // shared with the rest of the suite.
    await(entities.pauseSubscriptions());
}

}  // namespace
}  // namespace halvex
