/*
 * Runs the feedback service against a test backend and checks what is really stored there. The
 * fixture creates one practice and one signed-in client for the whole suite, and the tests build
 * services on them with a provider that either knows the practice or throws. Rows and objects are
 * read back through serviceClient(), not through the client under test. A client from anonClient()
 * supplies the failing calls, whose traces are looked up in the captured debug log. The last test
 * covers localOfficeId, a provider that reads the practice from a local database.
 */
#include "data/services/feedback/feedback_service.h"

#include "core/debug_log.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/storage_client.h"
#include "data/services/storage_files/storage_files.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

class FeedbackServiceTest : public ::testing::Test {
protected:
    // Practice and client are made once and shared, so a test must not sign the client out or
    // change the practice.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Rückmeldung"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    static OfficeIdProvider knownOffice() {
        // The coroutine reads id from the closure, so the provider object has to live until its
        // task is done; the service keeps it as a member.
        return [id = practice->officeId]() -> QCoro::Task<qint64> { co_return id; };
    }
    static OfficeIdProvider unknownOffice() {
        return []() -> QCoro::Task<qint64> {
            throw std::runtime_error("no practice stored locally");
            // Never reached, but it makes the lambda a coroutine: the exception is then raised at
            // the co_await and not by the call itself.
            co_return 0;
        };
    }
    // Finds rows by the exact message text, so each test puts a UUID into its message to count
    // only its own rows.
    static Json feedbackRows(const QString& message) {
        TestClient service = serviceClient();
        return await(service->from(u"feedback"_qs).select().eq(u"message"_qs, message.toStdString()).rows());
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(FeedbackServiceTest, FeedbackIsStoredWithAndWithoutThePractice) {
    const QString message = u"Der Kalender lädt langsam "_qs + QUuid::createUuid().toString();
    DebugLogCapture log;
    FeedbackServiceImpl service(**admin, knownOffice());
    // The padding around message and screen tests the trimming: the exact search below finds the
    // row only if the spaces are gone.
    EXPECT_TRUE(await(service.submitFeedback(u"  "_qs + message + u"  "_qs, u" Kalender "_qs)));
    EXPECT_TRUE(log.contains(u"💬 Submitting app feedback (praxis)..."_qs));
    EXPECT_TRUE(log.contains(u"✅ Feedback gespeichert."_qs));
    Json rows = feedbackRows(message);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["source"], "praxis");
    EXPECT_EQ(rows[0]["user_email"], practice->adminEmail.toStdString());
    EXPECT_EQ(rows[0]["screen"], "Kalender");
    EXPECT_TRUE(rows[0]["image_url"].is_null());
    EXPECT_EQ(rows[0]["office_id"], practice->officeId);

    // Blank messages are refused without a request; blank screens and unknown practices are left out.
    EXPECT_FALSE(await(service.submitFeedback(u" \n "_qs, u"Kalender"_qs)));
    // A provider that throws must not fail the submission; the row is stored and its office_id
    // stays null.
    FeedbackServiceImpl withoutPractice(**admin, unknownOffice());
    const QString second = message + u" (2)"_qs;
    EXPECT_TRUE(await(withoutPractice.submitFeedback(second, u"  "_qs)));
    rows = feedbackRows(second);
    ASSERT_EQ(rows.size(), 1u);
    // Keys left out of the insert read back as null.
    EXPECT_TRUE(rows[0]["office_id"].is_null());
    EXPECT_TRUE(rows[0]["screen"].is_null());

    // A failed insert answers no.
    TestClient anon = anonClient();
    // The message is not blank, so the false below comes from the refused insert and not from the
    // early return; the log line searched for next proves it.
    FeedbackServiceImpl signedOut(*anon, unknownOffice());
    EXPECT_FALSE(await(signedOut.submitFeedback(message, {})));
    bool failed = false;
    for (const QString& line : log.lines()) failed = failed || line.startsWith(u"❌ Failed to submit feedback: "_qs);
    EXPECT_TRUE(failed);
}

TEST_F(FeedbackServiceTest, ScreenshotsAreStoredEncipheredUnderAPrivatePath) {
    EXPECT_FALSE(FeedbackService::kAttachScreenshotByDefault);
    FeedbackServiceImpl service(**admin, knownOffice());
    // The plain word in the bytes serves as a marker: it must not turn up in the stored object,
    // yet must be back after the download.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n Patientenliste ").repeated(10);
    const std::optional<QString> address = await(service.uploadScreenshot(png));
    ASSERT_TRUE(address);
    const auto ref = parseStorageUrl(*address);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->bucket, u"images"_qs);
    // The practice id is the first path segment, as in "7/feedback/<uuid>.png" for practice 7.
    EXPECT_TRUE(ref->objectPath.startsWith(QString::number(practice->officeId) + u"/feedback/"_qs));
    EXPECT_TRUE(ref->objectPath.endsWith(u".png"_qs));
    EXPECT_FALSE(isPublicStorageUrl(*address));

    // The backend holds cipher text; a signed address reads the picture back.
    TestClient backend = serviceClient();
    // A bare request skips StorageClient, so the body is what the backend holds, before any
    // deciphering.
    HttpRequest r;
    r.path = u"/storage/v1/object/images/"_qs + ref->objectPath;
    const HttpResponse stored = await(backend->send(std::move(r)));
    ASSERT_EQ(stored.status, 200);
    EXPECT_TRUE(FileCrypto::isEncrypted(stored.body));
    EXPECT_FALSE(stored.body.contains("Patientenliste"));
    StorageUrlSigner signer(**admin);
    const QString signedUrl = await(signer.resolve(*address));
    EXPECT_TRUE(signedUrlMatchesInput(signedUrl, *address));
    StorageClient storage(**admin);
    // Equality with the original bytes covers the whole way: sealing, upload, signing, download
    // and deciphering.
    EXPECT_EQ(await(storage.downloadUrl(signedUrl)), png);
    // Not readable through the public form.
    EXPECT_THROW(await(storage.downloadUrl(storage.publicUrl(u"images"_qs, ref->objectPath))), BackendException);

    // The feedback row keeps that address.
    const QString message = u"Mit Bild "_qs + QUuid::createUuid().toString();
    // Uses the two calls in the order a caller needs: the upload's address goes into the
    // submission.
    EXPECT_TRUE(await(service.submitFeedback(message, u"Patienten"_qs, *address)));
    EXPECT_EQ(feedbackRows(message)[0]["image_url"], address->toStdString());

    // Without a known practice the screenshot goes to "feedback/".
    FeedbackServiceImpl withoutPractice(**admin, unknownOffice());
    const auto loose = await(withoutPractice.uploadScreenshot(png));
    ASSERT_TRUE(loose);
    EXPECT_TRUE(parseStorageUrl(*loose)->objectPath.startsWith(u"feedback/"_qs));
    // A failed upload gives nothing.
    TestClient anon = anonClient();
    FeedbackServiceImpl signedOut(*anon, unknownOffice());
    DebugLogCapture log;
    // The failure arrives as nullopt and a log line, not as an exception.
    EXPECT_EQ(await(signedOut.uploadScreenshot(png)), std::nullopt);
    EXPECT_FALSE(log.lines().filter(u"❌ Failed to upload feedback screenshot: "_qs).isEmpty());
}

// Walks through the states of the local database: empty, holding only a foreign practice, holding
// the right one, and finally with a user profile as well.
TEST_F(FeedbackServiceTest, ThePracticeIdComesFromTheLocalDatabase) {
    DatabaseFixture fixture;
    const OfficeIdProvider officeId = localOfficeId(*fixture.db, **admin);
    // With no practice stored the provider throws, which is the case unknownOffice() imitates
    // above.
    EXPECT_THROW(await(officeId()), std::runtime_error);
    // Another practice's row never stands in for the one the session names.
    await(fixture.db->officeDao().insertOrUpdate(Office{.id = 900}));
    // Row 900 exists now, yet the answer is still an exception: a wrong practice id would be worse
    // than none.
    EXPECT_THROW(await(officeId()), std::runtime_error);
    await(fixture.db->officeDao().insertOrUpdate(Office{.id = practice->officeId}));
    EXPECT_EQ(await(officeId()), practice->officeId);
    // The practice of the signed-in user's profile wins over the first row.
    await(fixture.db->userProfileDao().insertOrUpdate(UserProfile{.id = 1,
                                                                  .uuid = (*admin)->auth().currentSession()->userId(),
                                                                  .officeId = practice->officeId,
                                                                  .email = practice->adminEmail}));
    // Practice 900 is still in the table, so the right answer shows that the provider does not
    // simply take any row.
    EXPECT_EQ(await(officeId()), practice->officeId);
}

}  // namespace
}  // namespace halvex
