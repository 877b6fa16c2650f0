#include "data/services/storage_files/storage_files.h"

#include "data/services/backend/auth_client.h"
#include "data/services/backend/storage_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class StorageFilesStandInTest : public ::testing::Test {
protected:
    // The accounts are made once and held in static pointers, so they outlive the single tests and
    // have to be freed by hand in TearDownTestSuite.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Dateien"_qs));
        other = new Practice(createPractice(u"Praxis Dateien B"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
        delete other;
    }
    // The object as the backend holds it.
    static QByteArray stored(const QString& bucket, const QString& path) {
        TestClient service = serviceClient();
        // A raw request bypasses the deciphering in StorageClient::download, so the body is the
        // stored form. EXPECT is used because ASSERT needs a function returning void; on another
        // status the body of the error answer is returned.
        HttpRequest r;
        r.path = u"/storage/v1/object/"_qs + bucket + u'/' + path;
        const HttpResponse res = await(service->send(std::move(r)));
        EXPECT_EQ(res.status, 200);
        return res.body;
    }
    // Replaces the object with other bytes, as someone with write access to storage could.
    static void swapAtBackend(const QString& bucket, const QString& path, const QByteArray& bytes) {
        TestClient service = serviceClient();
        HttpRequest r;
        r.method = "POST";
        r.path = u"/storage/v1/object/"_qs + bucket + u'/' + path;
        // x-upsert lets the POST overwrite an object that already exists at the path, which is the
        // very case here.
        r.headers = {{"Content-Type", "image/png"}, {"x-upsert", "true"}};
        r.body = bytes;
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // object unswapped.
        ASSERT_EQ(await(service->send(std::move(r))).status, 200);
    }

    static inline Practice* practice = nullptr;
    static inline Practice* other = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(StorageFilesStandInTest, AnEncipheredFileRoundTripsWithOnlyCipherTextAtTheBackend) {
    // The first star takes the static pointer, the second the client that TestClient wraps.
    StorageClient storage(**admin);
    // Plain bytes that begin like a cipher text are enciphered all the same.
    for (const QByteArray& plain :
         {QByteArray("\x89PNG\r\n\x1a\n Unterschrift ").repeated(6), QByteArray("HVE1").append(QByteArray(80, 'u'))}) {
        const QString path = u"%1/%2/signature_%3.png"_qs.arg(practice->officeId).arg(3).arg(uuid());
        await(storage.upload(u"signatures"_qs, path, plain, {.contentType = u"image/png"_qs}));
        const QByteArray atBackend = stored(u"signatures"_qs, path);
        EXPECT_TRUE(FileCrypto::isEncrypted(atBackend));
        // One overhead, not two or none: the 84 bytes beginning with "HVE1" are stored as 84 +
        // kOverhead, so the magic in the input did not make the upload skip the cipher.
        EXPECT_EQ(atBackend.size(), plain.size() + FileCrypto::kOverhead);
        EXPECT_FALSE(atBackend.contains("Unterschrift"));
        EXPECT_EQ(await(storage.download(u"signatures"_qs, path)), plain);
        // Called without a crypto argument, this uses FileCrypto::instance() and must open what
        // StorageClient sealed.
        EXPECT_EQ(bytesFromStorage(u"signatures"_qs, path, atBackend), plain);
    }
}

TEST_F(StorageFilesStandInTest, AFileSwappedForPlainBytesIsRefused) {
    StorageClient storage(**admin);
    const QString path = u"patients/%1/9/%2.jpg"_qs.arg(practice->officeId).arg(uuid());
    await(storage.upload(u"images"_qs, path, "echtes Foto", {.contentType = u"image/jpeg"_qs}));
    swapAtBackend(u"images"_qs, path, "untergeschobenes Bild");
    EXPECT_THROW(await(storage.download(u"images"_qs, path)), FormatError);
    // Signing succeeds for the swapped object too, as it is about the path and not the content;
    // the refusal comes when the bytes are read.
    const QString signedUrl = await(storage.createSignedUrl(u"images"_qs, path, 60));
    // The signed address still names bucket and path, so the same policy applies as in download.
    EXPECT_THROW(await(storage.downloadUrl(signedUrl)), FormatError);
    // Paths outside the policy read plain bytes as they are.
    const QString video = u"patients/%1/9/%2.mp4"_qs.arg(practice->officeId).arg(uuid());
    await(storage.upload(u"images"_qs, video, "video", {.contentType = u"video/mp4"_qs}));
    EXPECT_EQ(stored(u"images"_qs, video), "video");
    EXPECT_EQ(await(storage.download(u"images"_qs, video)), "video");
}

TEST_F(StorageFilesStandInTest, StoredAddressesAreSignedByTheBackend) {
    StorageClient storage(**admin);
    StorageUrlSigner signer(**admin);
    const QString path = u"patients/%1/4/%2.jpg"_qs.arg(practice->officeId).arg(uuid());
    const QByteArray photo = QByteArray("\xff\xd8\xff Foto", 9).repeated(10);
    await(storage.upload(u"images"_qs, path, photo, {.contentType = u"image/jpeg"_qs}));
    const QString input = storage.publicUrl(u"images"_qs, path);

    const QString signedUrl = await(signer.resolve(input));
    // The bucket and path follow "sign/" unchanged; the rest of the address is left to the
    // backend, so just the start is compared.
    EXPECT_TRUE(signedUrl.startsWith(StandIn::instance().url() + u"/storage/v1/object/sign/images/patients/"_qs))
        << signedUrl.toStdString();
    // The access segment differs ("sign" against "public"), but both addresses name the same
    // bucket and object path.
    EXPECT_TRUE(signedUrlMatchesInput(signedUrl, input));
    EXPECT_EQ(await(storage.downloadUrl(signedUrl)), photo);
    EXPECT_EQ(await(signer.resolve(input)), signedUrl);  // kept

    // The public form of other buckets is not fetchable; "branding" is and stays unchanged.
    EXPECT_THROW(await(storage.downloadUrl(input)), BackendException);
    const QString logoPath = u"%1/logo_%2.png"_qs.arg(practice->officeId).arg(uuid());
    await(storage.upload(u"branding"_qs, logoPath, "logo", {.contentType = u"image/png"_qs}));
    const QString logo = storage.publicUrl(u"branding"_qs, logoPath);
    EXPECT_EQ(await(signer.resolve(logo)), logo);
    EXPECT_EQ(await(storage.downloadUrl(logo)), "logo");

    // Another practice's object cannot be signed: the input comes back and is not kept.
    TestClient otherAdmin = signedIn(other->adminEmail);
    // A signer has its own cache, so the address already signed for this input by the admin's
    // signer cannot answer here and the backend is asked as the other practice.
    StorageUrlSigner otherSigner(*otherAdmin);
    EXPECT_EQ(await(otherSigner.resolve(input)), input);
    // signNow skips the cache and falls back to the input in the same way as resolve.
    EXPECT_EQ(await(otherSigner.signNow(input)), input);
}

}  // namespace
}  // namespace halvex
