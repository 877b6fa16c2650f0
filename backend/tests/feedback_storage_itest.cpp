// Feedback screenshots at the stand-in's storage: insert-only for every account, so no practice can
// replace a screenshot that another one (or it itself) stored.
#include "data/services/backend/storage_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(FeedbackStorageITest, AStoredScreenshotIsNeverReplaced) {
    const Practice a = createPractice(u"Praxis Feedback A"_qs);
    const Practice b = createPractice(u"Praxis Feedback B"_qs);
    TestClient adminA = signedIn(a.adminEmail);
    TestClient adminB = signedIn(b.adminEmail);
    StorageClient storageA(*adminA);
    StorageClient storageB(*adminB);
    const QByteArray original = QByteArray("\x89PNG\r\n\x1a\n Bildschirm B ", 22).repeated(10);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);

    struct Case {
        const char* what;
        QString path;
        StorageClient* writer;
    };
    const std::vector<Case> cases{
        {"another practice over a screenshot without practice", u"feedback/%1.png"_qs.arg(uuid), &storageA},
        {"the same practice over its own screenshot", u"%1/feedback/%2.png"_qs.arg(b.officeId).arg(uuid), &storageB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        await(storageB.upload(u"images"_qs, c.path, original, {.contentType = u"image/png"_qs}));
        const BackendException upsert = backendFailure([&] {
            await(c.writer->upload(u"images"_qs, c.path, "ersetzt", {.contentType = u"text/plain"_qs, .upsert = true}));
        });
        EXPECT_EQ(upsert.status, 403);
        EXPECT_EQ(upsert.code, u"Unauthorized"_qs);
        EXPECT_EQ(upsert.message, u"new row violates row-level security policy"_qs);
        EXPECT_EQ(backendFailure([&] { await(c.writer->upload(u"images"_qs, c.path, "ersetzt", {.contentType = u"image/png"_qs})); })
                      .status,
                  409);
        EXPECT_EQ(storedObject(u"images"_qs, c.path), original);
        const Json meta = Json::parse(StandIn::instance()
                                          .psql(u"SELECT json_build_object('type', content_type, 'size', size) FROM stand_in.storage_object "
                                                u"WHERE bucket = 'images' AND path = '%1'"_qs.arg(c.path))
                                          .toStdString());
        EXPECT_EQ(meta, (Json{{"type", "image/png"}, {"size", original.size()}}));
    }

    // An upsert of a screenshot that is not there yet stores it.
    const QString fresh = u"feedback/%1.png"_qs.arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    await(storageA.upload(u"images"_qs, fresh, original, {.contentType = u"image/png"_qs, .upsert = true}));
    EXPECT_EQ(storedObject(u"images"_qs, fresh), original);
}

}  // namespace
}  // namespace halvex
