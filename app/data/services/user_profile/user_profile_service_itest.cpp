/*
 * Drives the profile service against a running backend and compares its answers with what ends up
 * in the backend tables, the storage bucket and the local cache. A harness ties one signed-in
 * account to its own cache, so two accounts of a practice need two harnesses. The tests act
 * through the harness and read back through helpers that bypass the service under test. Within a
 * test the steps build on one another: later checks rely on the picture or account that an earlier
 * step left behind.
 */
#include "data/services/user_profile/user_profile_service.h"

#include "core/debug_log.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/storage_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/test_util.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One signed-in account of a practice with the sync services over a fresh encrypted cache.
struct ProfileHarness {
    // Members are built in the order they are declared, whatever the order of this list, so
    // device, local and entities exist before images and service take them. The office id is
    // captured by value, which keeps the lambda independent of p. The default picker is an empty
    // function.
    explicit ProfileHarness(const Practice& p, const QString& email, ImagePicker picker = {})
        : practice(p), device(signedIn(email)),
          images(*device, [id = p.officeId]() -> QCoro::Task<qint64> { co_return id; }, std::move(picker)),
          service(*device, entities, local.db->userProfileDao(), images) {
        registerSyncTables(entities, links, children, *local.db);
    }
    Practice practice;
    TestClient device;
    // Has to stay above syncState, whose initialiser already reads local.db.
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    // Captures this, so the harness must stay at the address where it was built.
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup};
    UniversalOneToManyService children{*device, lookup};
    OfficeImageUploader images;
    UserProfileServiceImpl service;
};

// Reads the row through a service client instead of the harness, so the result shows the backend's
// state and not the local cache. The row has to exist, because at(0) takes the first one
// unconditionally.
Json profileRow(qint64 id) {
    TestClient s = serviceClient();
    return await(s->from(u"user_profile"_qs).select().eq(u"id"_qs, id).rows()).at(0);
}

TEST(UserProfileService, LocalUsersAreReceptionistsWithTrimmedNamesAndOnlyAdministratorsCreateThem) {
    const Practice practice = createPractice(u"Praxis Lokale Benutzer"_qs);
    ProfileHarness admin(practice, practice.adminEmail);
    // Both names carry blanks on both sides, and no role is passed: the role checked below is the
    // service's own choice.
    const std::optional<UserProfile> created = await(admin.service.createLocalUser(u"  Lena "_qs, u" Vogt  "_qs));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->firstName, u"Lena"_qs);
    EXPECT_EQ(created->lastName, u"Vogt"_qs);
    EXPECT_EQ(created->role, u"receptionist"_qs);
    EXPECT_TRUE(created->isLocalUser());
    // No sync is requested in between, so creating the user must itself have filled the cache.
    const std::optional<UserProfile> cached = await(admin.local.db->userProfileDao().getById(created->id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->firstName, u"Lena"_qs);
    EXPECT_EQ(cached->role, u"receptionist"_qs);
    EXPECT_EQ(profileRow(created->id)["office_id"], practice.officeId);

    DebugLogCapture log;
    // A refusal shows as an empty result and a log line, not as an exception. The log capture is
    // set up before this call so that it can see the line.
    ProfileHarness desk(practice, addPracticeUser(practice.officeId, u"receptionist"_qs));
    EXPECT_EQ(await(desk.service.createLocalUser(u"Max"_qs, u"Roth"_qs)), std::nullopt);
    EXPECT_FALSE(log.lines().filter(u"Benutzer konnte nicht angelegt werden: "_qs).isEmpty());
}

// The object path of a public address of the bucket "branding".
QString brandingPath(const QString& url) {
    // An address ending in "/storage/v1/object/public/branding/7/a.png" gives "7/a.png"; one
    // without the marker gives an empty string.
    const QString marker = u"/storage/v1/object/public/branding/"_qs;
    return url.contains(marker) ? url.mid(url.indexOf(marker) + marker.size()) : QString();
}

// Joins content type and cache control with one blank, so a single comparison covers both.
// Trimming drops the line end around the query's output.
QString storedMeta(const QString& path) {
    return StandIn::instance()
        .psql(u"SELECT content_type || ' ' || cache_control FROM stand_in.storage_object WHERE bucket = 'branding' AND path = '%1'"_qs
                  .arg(path))
        .trimmed();
}

TEST(UserProfileService, ProfilePicturesGoThroughThePracticeUploaderAndAreRemoved) {
    const Practice practice = createPractice(u"Praxis Profilbild"_qs);
    ProfileHarness admin(practice, practice.adminEmail);
    const UserProfile local = *await(admin.service.createLocalUser(u"Jana"_qs, u"Kurz"_qs));
    // One flat colour keeps this PNG tiny, the counterpart to the large picture further down that
    // gets recompressed.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");

    // Directly in the practice's folder, a week's cache.
    EXPECT_TRUE(await(admin.service.uploadImageFromBytes(local.id, bytes)));
    const QString url = QString::fromStdString(profileRow(local.id)["image_url"].get<std::string>());
    const QString path = brandingPath(url);
    // The anchors allow exactly one folder, the office id, followed by 36 hex digits or dashes and
    // the ending. The ending must be .png although the upload named no extension.
    EXPECT_TRUE(QRegularExpression(u"^%1/[0-9a-f-]{36}\\.png$"_qs.arg(practice.officeId)).match(path).hasMatch()) << url.toStdString();
    EXPECT_EQ(storedMeta(path), u"image/png max-age=604800"_qs);
    EXPECT_EQ(await(admin.local.db->userProfileDao().getById(local.id))->imageUrl, url);

    // A large picture is stored recompressed as a JPEG, also a PNG with transparency.
    QImage noisy(1400, 1000, QImage::Format_ARGB32);
    // A fixed seed gives the same pixels on every run. The noise matters because PNG can hardly
    // compress it, and the unsigned arithmetic below simply wraps around.
    quint32 seed = 12345;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Alpha runs from 128 at x = 0 to 255 at x = 127 and then starts over, so the picture
            // really has translucent pixels.
            noisy.setPixel(x, y, qRgba(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF, 128 + (x % 128)));
        }
    QByteArray large;
    QBuffer lb(&large);
    lb.open(QIODevice::WriteOnly);
    noisy.save(&lb, "PNG");
    // Precondition of the recompression case: were the noise to compress below this size, the
    // checks after it would test something else.
    ASSERT_GT(large.size(), 524288);
    EXPECT_TRUE(await(admin.service.uploadImageFromBytes(local.id, large, u"png"_qs)));
    const QString jpegPath = brandingPath(QString::fromStdString(profileRow(local.id)["image_url"].get<std::string>()));
    EXPECT_TRUE(jpegPath.endsWith(u".jpg"_qs)) << jpegPath.toStdString();
    EXPECT_EQ(storedMeta(jpegPath), u"image/jpeg max-age=604800"_qs);
    // The longer side shrinks from 1400 to 1024 and the shorter one in proportion: 1000 * 1024 /
    // 1400 = 731.4, stored as 731.
    EXPECT_EQ(QImage::fromData(*storedObject(u"branding"_qs, jpegPath)).size(), QSize(1024, 731));

    // Refused before any upload: an extension that could change the stored path, one outside the
    // list, bytes that are no picture.
    const QString kept = QString::fromStdString(profileRow(local.id)["image_url"].get<std::string>());
    // The bytes are a valid picture here and in the next call, so only the extension can cause the
    // refusal; the third call turns this around.
    EXPECT_FALSE(await(admin.service.uploadImageFromBytes(local.id, bytes, u"png/../x"_qs)));
    EXPECT_FALSE(await(admin.service.uploadImageFromBytes(local.id, bytes, u"heic"_qs)));
    EXPECT_FALSE(await(admin.service.uploadImageFromBytes(local.id, QByteArray(64, 'x'), u"png"_qs)));
    EXPECT_EQ(QString::fromStdString(profileRow(local.id)["image_url"].get<std::string>()), kept);
    // Without a picker nothing is picked.
    EXPECT_FALSE(await(admin.service.pickAndUploadImage(local.id)));

    // Removing clears the address but keeps the profile row, which is why the row can still be
    // read afterwards.
    EXPECT_TRUE(await(admin.service.removeImage(local.id)));
    EXPECT_TRUE(profileRow(local.id)["image_url"].is_null());
}

TEST(UserProfileService, APickedPictureIsStoredWithItsExtensionAndACancelledPickStoresNothing) {
    const Practice practice = createPractice(u"Praxis Bildauswahl"_qs);
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG");
    // Counting the calls tells a cancelled pick from a picker that was never asked. The picker
    // holds picks and next by reference, so both are declared before the harness.
    int picks = 0;
    std::optional<PickedImage> next = PickedImage{.bytes = jpeg, .extension = u"JPG"_qs};
    ProfileHarness admin(practice, practice.adminEmail, [&]() -> QCoro::Task<std::optional<PickedImage>> {
        ++picks;
        // Returns a copy, so next keeps its value until the test resets it.
        co_return std::optional<PickedImage>(next);
    });
    const UserProfile local = *await(admin.service.createLocalUser(u"Ida"_qs, u"Berg"_qs));

    ASSERT_TRUE(await(admin.service.pickAndUploadImage(local.id)));
    EXPECT_EQ(picks, 1);
    const QString url = QString::fromStdString(profileRow(local.id)["image_url"].get<std::string>());
    const QString marker = u"/object/public/branding/"_qs;
    ASSERT_TRUE(url.contains(marker)) << url.toStdString();
    const QString path = url.mid(url.indexOf(marker) + marker.size());
    // The picker reports "JPG" in capitals; ignoring case leaves open how the stored path spells
    // it.
    EXPECT_TRUE(path.endsWith(u".jpg"_qs, Qt::CaseInsensitive)) << path.toStdString();
    StorageClient storage(*admin.device);
    // Byte equality shows that a small picture is stored as picked, without being encoded again.
    EXPECT_EQ(await(storage.download(u"branding"_qs, path)), jpeg);

    // Cancelled: nothing is uploaded and the stored picture stays.
    next.reset();
    // The empty pick makes the call return false, and the count of 2 proves that the picker was
    // asked.
    EXPECT_FALSE(await(admin.service.pickAndUploadImage(local.id)));
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(QString::fromStdString(profileRow(local.id)["image_url"].get<std::string>()), url);
}

TEST(UserProfileService, DeletingTheOwnAccountAsksForThePracticeDeletionOnlyForTheLastAccount) {
    const Practice practice = createPractice(u"Praxis Kontolöschung"_qs);
    const QString colleague = addPracticeUser(practice.officeId, u"therapist"_qs);
    {
        ProfileHarness first(practice, colleague);
        // The administrator's account still exists at this point, so no deletion of the practice
        // is requested.
        EXPECT_FALSE(await(first.service.deleteOwnAccount()).officeDeletionRequested);
    }
    ProfileHarness last(practice, practice.adminEmail);
    // A refusal with a message fails with that message and deletes nothing.
    scriptFunction("delete_own_account", Json::object(), 200, Json{{"ok", false}, {"error", "Löschung gesperrt"}});
    try {
        await(last.service.deleteOwnAccount());
        // Reached only when nothing was thrown; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "deleted";
    } catch (const AccountDeletionError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u"Löschung gesperrt"_qs);
    }
    // The same account tries again, which works only if the refused attempt left it in place. With
    // the colleague gone it is the last one.
    EXPECT_TRUE(await(last.service.deleteOwnAccount()).officeDeletionRequested);
    // Exactly one request: neither the colleague's deletion nor the refused attempt may have added
    // another.
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM stand_in.office_deletion_request WHERE office_id = %1"_qs.arg(practice.officeId))
                  .trimmed(),
              u"1"_qs);
}

}  // namespace
}  // namespace halvex
