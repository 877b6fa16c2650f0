// Patient photos and videos, complaints and pain areas against the backend stand-in: scaled,
// re-encoded and enciphered photos, videos stored as they came, the mirrored rows in a real encrypted
// cache, and the complaint writes with their live queries.
#include "core/debug_log.h"
#include "core/timer_source.h"
#include "data/crypto/file_crypto.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/services/backend/storage_client.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/sync_stack.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;

// The buffer writes straight into out, so the encoded bytes are there as soon as save returns.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// A QImage built from a size starts with uninitialised pixels, so the fill has to cover the whole
// rectangle.
QImage gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 120, 140));
    g.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), g);
    return image;
}

// Reads the size through the image reader without decoding the pixels. Anything other than a JPEG
// gives an invalid QSize, so comparing the result with an expected size checks format and
// dimensions in one step.
QSize sizeOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.format() == "jpeg" ? reader.size() : QSize();
}

// Practice and signed-in device are shared by the whole suite, while cache, sync stack, services
// and patient are new for each test. The new patient keeps one test's rows out of another's lists,
// although the backend keeps them all.
class PatientMediaITest : public ::testing::Test {
protected:
    // The practice comes first because the sign-in needs its admin address; teardown runs in the
    // opposite order.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Medien"_qs));
        device = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete device;
        delete practice;
    }
    void SetUp() override {
        office.id = practice->officeId;
        patientId = addPatientRow(**device, practice->officeId, "Jonas", "Keller");
        (*device)->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == "POST" && r.path.startsWith(u"/storage/v1/object/images/"_qs))
                for (const auto& [name, value] : r.headers)
                    if (name == "Content-Type") uploadTypes.push_back(value);
            if (intercept) intercept(r);
            co_return;
        });
    }
    // The device outlives the fixture and the interceptor holds this, so it must be taken off
    // before the test object goes away.
    void TearDown() override { (*device)->setSendInterceptor({}); }

    // Reads with the service client instead of the device, so the result shows what the backend
    // holds and not what the cache says. Because of single(), the id must belong to exactly one
    // row.
    Json backendRow(qint64 id) {
        return await(serviceClient()->from(u"patient_images"_qs).select().eq(u"id"_qs, id).single().rows());
    }
    // For office 7 and patient 42 this is "patients/7/42/"; the tests rely on the closing slash
    // when they measure and cut paths.
    QString folder() const { return u"patients/%1/%2/"_qs.arg(practice->officeId).arg(patientId); }

    static inline Practice* practice = nullptr;
    static inline TestClient* device = nullptr;
    // The members below are built in this order and use each other: sync needs the database and
    // the timers, the services need the database, sync and the flattener. Their initialisers also
    // dereference device, which the suite setup has filled by then.
    DatabaseFixture local;
    ManualTimerSource timers;
    SyncStack sync{**device, *local.db, timers};
    FixedOffice office;
    PdfFlattenService flattener{**device};
    // Office and flattener are handed over as callables returning references to the fixture's
    // members. The office id assigned in SetUp, after this service was built, is therefore still
    // the one it gets.
    PatientImageServiceImpl media{{.client = **device,
                                   .dao = local.db->patientImageDao(),
                                   .office = [this]() -> OfficeService& { return office; },
                                   .flatten = [this]() -> PdfFlattenService& { return flattener; },
                                   .failedRemovals = FailedStorageRemovals(local.db->core()),
                                   .entities = &sync.entities}};
    ComplaintServiceImpl complaints{sync.entities, **device, local.db->complaintDao()};
    // Has nothing but the DAO, so the pain areas it emits come from the local cache and follow
    // what the complaint service writes there.
    PainAreaServiceImpl painAreas{local.db->complaintDao()};
    qint64 patientId = 0;
    std::vector<QByteArray> uploadTypes;
    std::function<void(const HttpRequest&)> intercept;
};

TEST_F(PatientMediaITest, PhotosAreScaledReencodedEncipheredAndMirrored) {
    std::vector<PatientImage> seen;
    Subscription sub = media.observeImagesForPatient(patientId).listen([&](const std::vector<PatientImage>& l) { seen = l; });
    struct Case {
        QSize source;
        QSize stored;
    };
    // The longer side is limited to 1600 and the other follows in proportion: 4000 × 3000 is
    // scaled by 0.4 to 1600 × 1200. A photo within the limit keeps its size. For 1601 × 3 the
    // short side comes to 2.998 and has to be rounded to 3, not cut to 2.
    for (const Case& c : {Case{{4000, 3000}, {1600, 1200}}, Case{{3000, 4000}, {1200, 1600}},
                          Case{{2000, 2000}, {1600, 1600}}, Case{{1600, 900}, {1600, 900}}, Case{{1601, 3}, {1600, 3}}}) {
        SCOPED_TRACE(c.source.width());
        uploadTypes.clear();
        // The source is a PNG, so a JPEG coming back proves the re-encoding even for 1600 × 900,
        // where the size does not change.
        const QByteArray png = encoded(gradient(c.source.width(), c.source.height()), "PNG");
        const auto stored = await(media.createImage(png, patientId));
        ASSERT_TRUE(stored && stored->id);
        EXPECT_EQ(uploadTypes, (std::vector<QByteArray>{"image/jpeg"}));
        EXPECT_TRUE(stored->imagePath.startsWith(folder()));
        EXPECT_EQ(stored->imagePath.size(), folder().size() + 36 + 4);  // a UUID and ".jpg"
        EXPECT_TRUE(stored->imagePath.endsWith(u".jpg"_qs));
        EXPECT_EQ(stored->imageUrl, StorageClient(**device).publicUrl(u"images"_qs, stored->imagePath));
        EXPECT_EQ(stored->mediaType, u"image"_qs);
        EXPECT_FALSE(stored->title);
        const auto object = storedImageObject(stored->imagePath);
        ASSERT_TRUE(object);
        EXPECT_TRUE(FileCrypto::isEncrypted(*object));
        // The stored object is enciphered, yet the download yields a readable JPEG: StorageClient
        // deciphers on the way back.
        EXPECT_EQ(sizeOf(await(StorageClient(**device).download(u"images"_qs, stored->imagePath))), c.stored);
        EXPECT_EQ(backendRow(*stored->id)["media_type"], "image");
        EXPECT_TRUE(await(local.db->patientImageDao().getById(*stored->id)));
    }
    // The live query reports through the event loop, hence the wait. Five is one row per case, as
    // the patient was created for this test.
    EXPECT_TRUE(spinUntil([&] { return seen.size() == 5; }));
}

TEST_F(PatientMediaITest, BytesThatDoNotDecodeGoUpAsTheyAre) {
    // A BMP header declaring 20,000 × 20,000 pixels counts as undecodable, like text.
    QByteArray bmp = encoded(gradient(16, 16), "BMP");
    // Width and height are four-byte little-endian fields at offsets 18 and 22. 20,000 is 0x4E20,
    // so the bytes written are 20 4E 00 00. The pixel data behind the header still covers just 16
    // × 16.
    for (int at : {18, 22})
        for (int i = 0; i < 4; ++i) bmp[at + i] = char((20000 >> (8 * i)) & 0xFF);
    for (const QByteArray& bytes : {QByteArray("kein Bild, nur Text"), bmp}) {
        uploadTypes.clear();
        const auto stored = await(media.createImage(bytes, patientId));
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->imagePath.endsWith(u".jpg"_qs));
        EXPECT_EQ(uploadTypes, (std::vector<QByteArray>{"image/jpeg"}));
        EXPECT_TRUE(FileCrypto::isEncrypted(*storedImageObject(stored->imagePath)));
        EXPECT_EQ(await(StorageClient(**device).download(u"images"_qs, stored->imagePath)), bytes);
    }
    // Without an upload in between: input that cannot be decoded comes back byte for byte.
    EXPECT_EQ(PatientImageServiceImpl::compressImage(bmp), bmp);
}

TEST_F(PatientMediaITest, VideosKeepTheirBytesUnderACleanedExtension) {
    // The literal is split after \x18 because the f of "ftyp" is a hex digit and would otherwise
    // be read as part of the escape. QByteArrayLiteral takes the length from the array, so the
    // leading zero bytes survive.
    const QByteArray clip = QByteArrayLiteral("\x00\x00\x00\x18" "ftypmp42 Bewegungsablauf Knie");
    struct Case {
        QString extension;
        QString stored;  // the extension in the path
        QByteArray type;
        bool enciphered;
    };
    // The extension is lowercased and stripped of dots and slashes: ".MOV" becomes "mov", "../m4v"
    // becomes "m4v" and cannot climb out of the folder. Just mov has a content type of its own
    // here. Of these six, mkv and 3gp are stored enciphered, the other four as plain bytes.
    for (const Case& c : {Case{u".MOV"_qs, u"mov"_qs, "video/quicktime", false}, Case{u"webm"_qs, u"webm"_qs, "video/mp4", false},
                          Case{u"mp4"_qs, u"mp4"_qs, "video/mp4", false}, Case{u"mkv"_qs, u"mkv"_qs, "video/mp4", true},
                          Case{u"../m4v"_qs, u"m4v"_qs, "video/mp4", false}, Case{u"3GP"_qs, u"3gp"_qs, "video/mp4", true}}) {
        SCOPED_TRACE(c.extension.toStdString());
        uploadTypes.clear();
        const auto stored = await(media.createVideo(clip, c.extension, patientId));
        ASSERT_TRUE(stored && stored->id);
        // Rebuilds the path from its own 36 characters after the folder, so the comparison fails
        // on anything extra before or after the id and the extension.
        EXPECT_EQ(stored->imagePath, folder() + stored->imagePath.mid(folder().size(), 36) + u'.' + c.stored);
        EXPECT_EQ(uploadTypes, (std::vector<QByteArray>{c.type}));
        EXPECT_EQ(stored->mediaType, u"video"_qs);
        EXPECT_EQ(backendRow(*stored->id)["media_type"], "video");
        const auto object = storedImageObject(stored->imagePath);
        ASSERT_TRUE(object);
        EXPECT_EQ(FileCrypto::isEncrypted(*object), c.enciphered);
        if (!c.enciphered) EXPECT_EQ(*object, clip);
        EXPECT_EQ(await(StorageClient(**device).download(u"images"_qs, stored->imagePath)), clip);
        if (c.stored == u"mov") {
            // The bucket is private: the row's address opens nothing unsigned, a signed one does.
            StorageClient storage(**device);
            EXPECT_ANY_THROW(await(storage.downloadUrl(*stored->imageUrl)));
            EXPECT_EQ(await(storage.downloadUrl(await(storage.createSignedUrl(u"images"_qs, stored->imagePath, 60)))), clip);
        }
    }

    // Nothing usable left of the extension: refused before any upload.
    DebugLogCapture log;
    // The last case above left its content type in the list; without clearing it the check for no
    // uploads would fail.
    uploadTypes.clear();
    for (const QString& ext : {u""_qs, u"..."_qs, u"/ä"_qs}) EXPECT_FALSE(await(media.createVideo(clip, ext, patientId)));
    EXPECT_TRUE(uploadTypes.empty());
    EXPECT_THAT(log.lines().join(u'\n').toStdString(), HasSubstr("❌ createVideo error: "));
}

TEST_F(PatientMediaITest, AVideoRowWithoutTheMediaTypeColumnIsStoredWithoutIt) {
    int inserts = 0;
    intercept = [&](const HttpRequest& r) {
        if (r.method != "POST" || r.path != u"/rest/v1/patient_images"_qs) return;
        // Counted before the refusal, so the expected two are the refused insert and its
        // repetition without the column, which passes this hook and reaches the backend.
        ++inserts;
        if (r.body.contains("media_type"))
            throw BackendException(BackendException::Kind::Rest, 400, u"PGRST204"_qs,
                                   u"Could not find the 'media_type' column of 'patient_images' in the schema cache"_qs);
    };
    const auto stored = await(media.createVideo("clip", u"mp4"_qs, patientId));
    ASSERT_TRUE(stored && stored->id);
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(backendRow(*stored->id)["media_type"], "image");  // the table's default
    EXPECT_TRUE(stored->isVideo());                              // by its extension

    // Other refusals are no reason for a second insert; the uploaded file stays.
    inserts = 0;
    intercept = [&](const HttpRequest& r) {
        if (r.method == "POST" && r.path == u"/rest/v1/patient_images"_qs) {
            ++inserts;
            throw BackendException::network(u"timeout"_qs);
        }
    };
    // One insert per call makes two. A repetition after the network error would push the count
    // higher.
    EXPECT_FALSE(await(media.createVideo("clip", u"mp4"_qs, patientId)));
    EXPECT_FALSE(await(media.createImage("bild", patientId)));
    EXPECT_EQ(inserts, 2);

    // A practice id that cannot be read goes to the caller.
    struct NoOffice : OfficeService {
        QCoro::Task<qint64> getOfficeId() override {
            // The unreachable co_return makes this function a coroutine, so the exception is kept
            // in the task and surfaces where it is awaited, as it would from a real lookup.
            throw std::runtime_error("no practice row");
            co_return 0;
        }
    } none;
    PatientImageServiceImpl orphan{{.client = **device,
                                    .dao = local.db->patientImageDao(),
                                    .office = [&]() -> OfficeService& { return none; },
                                    .flatten = [this]() -> PdfFlattenService& { return flattener; },
                                    .failedRemovals = FailedStorageRemovals(local.db->core())}};
    // Unlike a failed insert, which ends in an empty result, the office error passes through both
    // methods unchanged.
    EXPECT_THROW(await(orphan.createImage("bild", patientId)), std::runtime_error);
    EXPECT_THROW(await(orphan.createVideo("clip", u"mp4"_qs, patientId)), std::runtime_error);
}

TEST_F(PatientMediaITest, ComplaintsAreLoadedCompletedAndSoftDeletedWhilePainAreasFollow) {
    std::vector<Complaint> live;
    std::vector<PainArea> areas;
    int areaLists = 0;
    Subscription a = complaints.observeForPatient(patientId).listen([&](const std::vector<Complaint>& l) { live = l; });
    Subscription b = painAreas.observePainAreasForPatient(patientId).listen([&](const std::vector<PainArea>& l) {
        areas = l;
        ++areaLists;
    });
    // The counter tells an empty list that has arrived from one that has not come yet; areas alone
    // is empty in both cases.
    ASSERT_TRUE(spinUntil([&] { return areaLists >= 1; }));
    EXPECT_TRUE(areas.empty());

    // Three complaints written at the backend (one of them deleted), older first.
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        const auto stored = await(complaints.create(u"seit %1 Wochen"_qs.arg(i + 1), u"Schulter"_qs, practice->officeId, {},
                                                    3 + i, patientId, Json{{"strokes", Json::array()}}));
        ASSERT_TRUE(stored && stored->id);
        ids.push_back(*stored->id);
        // The condition is never true, so this waits out its limit and keeps the three writes
        // apart in time for the newest-first check below.
        spinUntil([] { return false; }, 15);
    }
    // The flag is set past the device and the cached rows are then removed, so the load has to
    // fetch from the backend and leave out ids[1] itself. What remains is ids[2], then ids[0].
    await(serviceClient()->from(u"pain_areas"_qs).update({{"deleted", true}}).eq(u"id"_qs, ids[1]).execute());
    await(local.db->complaintDao().deleteByIds(ids));
    ASSERT_TRUE(spinUntil([&] { return live.empty(); }));

    DebugLogCapture log;
    const auto loaded = await(complaints.loadForPatient(patientId));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id, ids[2]);  // newest first
    EXPECT_EQ(loaded[1].id, ids[0]);
    EXPECT_EQ(loaded[0].description, u"Schulter"_qs);  // deciphered
    EXPECT_TRUE(log.contains(u"⬇️ Loading complaints for patient %1..."_qs.arg(patientId)));
    EXPECT_TRUE(log.contains(u"✅ Loaded 2 complaints for patient %1."_qs.arg(patientId)));
    // One load feeds both live queries, since they read the same cache.
    ASSERT_TRUE(spinUntil([&] { return live.size() == 2 && areas.size() == 2; }));
    EXPECT_EQ(areas[0].id, ids[2]);
    EXPECT_EQ(areas[0].data, loaded[0].data);

    // Completed and reopened, at the backend and in the cache.
    EXPECT_TRUE(await(complaints.markCompleted(ids[2], true)));
    EXPECT_TRUE(log.contains(u"✏️ Marking complaint %1 as completed=true..."_qs.arg(ids[2])));
    // The size is tested first so that live[0] is not read from an empty list. Index 0 is ids[2],
    // the newest.
    EXPECT_TRUE(spinUntil([&] { return live.size() == 2 && live[0].isCompleted; }));
    EXPECT_TRUE(await(complaints.markCompleted(ids[2], false)));
    EXPECT_TRUE(spinUntil([&] { return !live[0].isCompleted; }));
    EXPECT_EQ(await(serviceClient()->from(u"pain_areas"_qs).select().eq(u"id"_qs, ids[2]).single().rows())["is_completed"], false);

    // Soft-deleted: the live queries drop it.
    EXPECT_TRUE(await(complaints.softDelete(ids[0])));
    EXPECT_TRUE(log.contains(u"🗑️ Soft-deleting complaint %1..."_qs.arg(ids[0])));
    EXPECT_TRUE(spinUntil([&] { return live.size() == 1 && areas.size() == 1; }));
    // The row itself stays at the backend with its flag set; it just leaves the lists.
    EXPECT_EQ(await(serviceClient()->from(u"pain_areas"_qs).select().eq(u"id"_qs, ids[0]).single().rows())["deleted"], true);

    // An id no row has, and a failed load that leaves the cache alone.
    EXPECT_FALSE(await(complaints.softDelete(987654321)));
    EXPECT_FALSE(await(complaints.markCompleted(987654321, true)));
    // Blocks reads of this one table, so the load fails at its request.
    intercept = [](const HttpRequest& r) {
        if (r.method == "GET" && r.path == u"/rest/v1/pain_areas"_qs) throw BackendException::network(u"offline"_qs);
    };
    log.clear();
    EXPECT_TRUE(await(complaints.loadForPatient(patientId)).empty());
    EXPECT_THAT(log.lines().join(u'\n').toStdString(),
                HasSubstr(u"❌ Failed to load complaints for patient %1: "_qs.arg(patientId).toStdString()));
    // A failed load also returns an empty list, but it must not be taken for a patient without
    // complaints: the remaining cached row stays.
    EXPECT_EQ(live.size(), 1u);
}

}  // namespace
}  // namespace halvex
