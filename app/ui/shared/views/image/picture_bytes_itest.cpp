/*
 * Runs the picture store against a test backend and checks shared downloads, eviction, disk files,
 * deciphering, re-encoding and failures; the data URL and address rules are checked last, without
 * a backend. The suite creates one practice, signs in its admin and installs a shared signer. The
 * fixture adds a store over a fresh folder and counts storage reads with an interceptor on the
 * admin's client. A typical test uploads a picture, loads it by its public address and compares
 * bytes, counters and disk files.
 */
#include "ui/shared/views/image/picture_bytes.h"

#include "core/debug_log.h"
#include "data/services/backend/storage_client.h"
#include "data/services/storage_files/storage_files.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Encodes a 12 by 8 picture of one colour in memory. A failed save is reported with EXPECT, since
// a fatal assertion cannot be used in a function that returns a value.
QByteArray encoded(const char* format, QColor color = Qt::darkCyan) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&b, format));
    return bytes;
}

// The reader gets no format hint, so the answer comes from the content and not from a declared
// type.
QByteArray formatOf(const QByteArray& bytes) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return QImageReader(&b).format();
}

class PictureBytesTest : public ::testing::Test {
protected:
    // The order matters: the sign-in needs the practice's email, and the signer needs the
    // signed-in client. In **admin the first star follows the pointer and the second asks the
    // TestClient for its client.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Bilder"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
        signer = std::make_shared<StorageUrlSigner>(**admin);
        StorageUrlSigner::setShared(signer);
    }
    // Undoes the setup backwards, so that the signer goes before the client it was built on.
    static void TearDownTestSuite() {
        StorageUrlSigner::setShared(nullptr);
        signer.reset();
        delete admin;
        delete practice;
    }
    // GoogleTest builds a new fixture object for each test, so the folder starts empty and the
    // counters at 0, while the client stays the same.
    void SetUp() override {
        store = PictureBytes::forBackend(**admin, disk.path());
        // Counts the storage reads that reach the backend.
        (*admin)->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == "GET" && r.path.startsWith(u"/storage/v1/object/"_qs)) ++storageReads;
            co_return;
        });
    }
    // The interceptor holds this fixture's address but sits on a client that outlives it, so it
    // must be removed here.
    void TearDown() override { (*admin)->setSendInterceptor({}); }

    // A stored picture of the practice; its public-form address, as records keep it.
    QString upload(const QString& path, const QByteArray& bytes, const QString& type = u"image/png"_qs) {
        StorageClient storage(**admin);
        await(storage.upload(u"images"_qs, path, bytes, {.contentType = type}));
        return storage.publicUrl(u"images"_qs, path);
    }
    QString therapistPicture(const QByteArray& bytes) {
        return upload(u"%1/therapists/%2.png"_qs.arg(practice->officeId).arg(uuid()), bytes);
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
    static inline std::shared_ptr<StorageUrlSigner> signer;
    QTemporaryDir disk;
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    std::unique_ptr<PictureBytes> store;
    int storageReads = 0;
};

TEST_F(PictureBytesTest, TwentyRowsOfOnePictureCauseOneDownload) {
    const QByteArray png = encoded("PNG");
    const QString address = therapistPicture(png);
    std::vector<QCoro::Task<QByteArray>> loads;
    // All twenty loads start before the first is awaited, because a QCoro task runs at once up to
    // its first suspension. The later nineteen are expected to join the fetch under way.
    for (int i = 0; i < 20; ++i) loads.push_back(store->load(address));
    for (auto& l : loads) EXPECT_EQ(await(std::move(l)), png);
    EXPECT_EQ(store->downloads(), 1);
    EXPECT_EQ(storageReads, 1);
    EXPECT_EQ(store->sync(address), png);
    // The disk file is named by a hash of the cache key, never by the address.
    const QString file = store->diskFileFor(address);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(file.contains(u"therapists"_qs));
    // SHA-256 gives 32 bytes, which are 64 hex digits.
    EXPECT_EQ(QFileInfo(file).fileName().size(), 64);
}

TEST_F(PictureBytesTest, TheSixtyFifthPictureEvictsTheLeastRecentlyUsedWhichComesBackFromDisk) {
    const QByteArray png = encoded("PNG");
    QStringList addresses;
    // The bytes are equal but the addresses differ, and the cache is keyed by address, so these
    // count as 65 pictures.
    for (int i = 0; i < 65; ++i) addresses << therapistPicture(png);
    for (int i = 0; i < 64; ++i) await(store->load(addresses[i]));
    ASSERT_TRUE(store->sync(addresses[0]));  // now the most recent: addresses[1] is the oldest
    await(store->load(addresses[64]));
    EXPECT_EQ(store->cachedCount(), 64);
    EXPECT_FALSE(store->isCached(addresses[1]));
    EXPECT_TRUE(store->isCached(addresses[0]));
    // From here both counters must stand still: the dropped picture has to come from its disk
    // file.
    const int before = store->downloads();
    const int readsBefore = storageReads;
    EXPECT_EQ(await(store->load(addresses[1])), png);
    EXPECT_EQ(store->downloads(), before);
    EXPECT_EQ(storageReads, readsBefore);
}

TEST_F(PictureBytesTest, EncipheredPatientPhotosAreDecipheredAndOnlyCipherTextStaysOnDisk) {
    const QByteArray jpeg = encoded("JPEG");
    const QString address = upload(u"patients/%1/7/%2.jpg"_qs.arg(practice->officeId).arg(uuid()), jpeg, u"image/jpeg"_qs);
    // The load must give the plain picture while the file, read below straight from disk, is still
    // cipher text.
    EXPECT_EQ(await(store->load(address)), jpeg);
    QFile file(store->diskFileFor(address));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(FileCrypto::isEncrypted(file.readAll()));
    // A plain one is shown as is.
    const QByteArray png = encoded("PNG", Qt::red);
    EXPECT_EQ(await(store->load(therapistPicture(png))), png);
}

TEST_F(PictureBytesTest, FormatsTheViewCannotShowAreReencodedAsJpeg) {
    const QString address = upload(u"%1/therapists/%2.png"_qs.arg(practice->officeId).arg(uuid()), encoded("TIFF"), u"image/png"_qs);  // mislabelled, as uploads can be
    const QByteArray shown = await(store->load(address));
    EXPECT_EQ(formatOf(shown), "jpeg");
    // JPEG is lossy, so the size is compared and not the bytes.
    EXPECT_EQ(QImage::fromData(shown).size(), QSize(12, 8));
    // Undecodable bytes pass unchanged (the view then reports the decoding failure).
    EXPECT_EQ(toDisplayableImageBytes("kein Bild"), "kein Bild");
    EXPECT_EQ(toDisplayableImageBytes({}), QByteArray());
}

TEST_F(PictureBytesTest, FailuresReachTheCallerAndAreNotCached) {
    struct Case {
        QString address;
        QString error;
    };
    // The first case fails on parsing and the next two on the address rule, the second of them
    // despite its storage path, because the host is not this backend. The last passes the rule and
    // fails on the download.
    const std::vector<Case> cases = {
        {u"data:image/png;base64,@@@"_qs, u"invalid data url"_qs},
        // Addresses outside this backend's storage are never requested.
        {u"https://tracker.example.com/pixel.png"_qs, u"address not allowed"_qs},
        {u"http://192.168.0.10/storage/v1/object/public/images/1/a.png"_qs, u"address not allowed"_qs},
        {(*admin)->config().url + u"/storage/v1/object/public/images/%1/therapists/fehlt.png"_qs.arg(practice->officeId),
         u"download failed"_qs},
    };
    for (const Case& c : cases) {
        try {
            await(store->load(c.address));
            ADD_FAILURE() << c.address.toStdString();
        } catch (const PictureError& e) {
            // Comparing the start of the message lets it carry further detail.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.error)) << c.address.toStdString() << ": " << e.what();
        }
        EXPECT_FALSE(store->isCached(c.address));
    }
    EXPECT_EQ(storageReads, 1);  // only the missing file of this backend was requested
}

// A picture whose signing the backend refuses (another practice's file, a file that is gone, a
// backend that is not reached) fails to load and nothing is kept of it.
TEST_F(PictureBytesTest, RefusedSigningFailsTheLoadWithoutDownload) {
    const Practice other = createPractice(u"Praxis Fremd"_qs);
    TestClient otherAdmin = signedIn(other.adminEmail);
    StorageClient otherStorage(*otherAdmin);
    const QString foreignPath = u"%1/therapists/%2.png"_qs.arg(other.officeId).arg(uuid());
    // The other practice's own client uploads the file, so the refusal expected below is not due
    // to a missing file.
    await(otherStorage.upload(u"images"_qs, foreignPath, encoded("PNG"), {.contentType = u"image/png"_qs}));
    const QString foreign = otherStorage.publicUrl(u"images"_qs, foreignPath);
    const QString gone = StorageClient(**admin).publicUrl(
        u"images"_qs, u"%1/therapists/%2.png"_qs.arg(practice->officeId).arg(uuid()));

    for (const QString& address : {foreign, gone}) {
        SCOPED_TRACE(address.toStdString());
        try {
            await(store->load(address));
            ADD_FAILURE() << "loaded";
        } catch (const std::exception&) {
        }
        EXPECT_FALSE(store->isCached(address));
    }
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    // The same with a backend that does not answer at all.
    InMemorySecureStorage keys;
    BackendConfig offline = (*admin)->config();
    // Loopback keeps the address within the fetch rule, which allows http there, so the load gets
    // past that check.
    offline.url = u"http://127.0.0.1:1"_qs;
    BackendClient unreachable(offline, keys);
    StorageUrlSigner::setShared(std::make_shared<StorageUrlSigner>(unreachable));
    const QString address = offline.url + u"/storage/v1/object/public/images/%1/therapists/a.png"_qs.arg(practice->officeId);
    auto offlineStore = PictureBytes::forBackend(unreachable, disk.path());
    try {
        await(offlineStore->load(address));
        ADD_FAILURE() << "loaded offline";
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(offlineStore->isCached(address));
    // Restored before the function ends, because the signer installed above is built on a local
    // client and other tests use the suite's own.
    StorageUrlSigner::setShared(signer);
}

TEST(PictureBytesUnitTest, DataUrlsAndAddressRules) {
    QTemporaryDir disk;
    PictureBytes store([](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); },
                       [](QString u) -> QCoro::Task<QString> { co_return u; }, disk.path());
    EXPECT_EQ(store.sync(u"data:text/plain;base64,SGFsbG8="_qs), "Hallo");
    // Without ;base64 the content is percent-decoded: %C3%BC is ü in UTF-8 and %C3%9F is ß.
    EXPECT_EQ(store.sync(u"data:,Gr%C3%BC%C3%9Fe"_qs), "Grüße");
    EXPECT_EQ(store.sync(u"data:image/png;base64,%%"_qs), std::nullopt);
    EXPECT_EQ(store.sync(u"https://halvex.example/x.png"_qs), std::nullopt);
    const QString base = u"https://abc.backend.example"_qs;
    // Scheme, host and path all count: below, http fails off loopback, a path outside storage
    // fails on the right host, and a storage path fails on another host.
    EXPECT_TRUE(isFetchablePictureAddress(base + u"/storage/v1/object/sign/images/1/a.png?token=x"_qs, base));
    EXPECT_FALSE(isFetchablePictureAddress(u"http://abc.backend.example/storage/v1/object/sign/images/1/a.png"_qs, base));
    EXPECT_FALSE(isFetchablePictureAddress(base + u"/rest/v1/patient"_qs, base));
    EXPECT_FALSE(isFetchablePictureAddress(u"https://other.example/storage/v1/object/sign/images/1/a.png"_qs, base));
    EXPECT_TRUE(isFetchablePictureAddress(u"http://127.0.0.1:5000/storage/v1/object/public/branding/1/l.png"_qs,
                                          u"http://127.0.0.1:5000"_qs));
}

}  // namespace
}  // namespace halvex
