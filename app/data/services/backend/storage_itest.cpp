#include "data/crypto/file_crypto.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/storage_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QTcpSocket>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class StorageTest : public TwoPracticesTest<StorageTest> {
public:
    static constexpr const char* kPractices = "Praxis Ablage";

protected:
    // The random name lets the same test upload again without upsert and not run into a 409. Paths
    // of this form are stored enciphered, which the first test checks.
    static QString photoPath(qint64 office) { return u"patients/%1/7/%2.jpg"_qs.arg(office).arg(uuid()); }
    // A request written to the socket byte for byte: URL layers of clients fold dot segments.
    static HttpResponse rawEncoded(TestClient& c, const QByteArray& method, const QByteArray& encodedPath, const QByteArray& body = {}) {
        // The address must name its port: QUrl::port() gives -1 without one, which the cast would
        // turn into 65535.
        const QUrl base(StandIn::instance().url());
        QTcpSocket socket;
        socket.connectToHost(base.host(), quint16(base.port()));
        spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
        // The client lends only its access token here; the request itself does not pass through
        // it.
        const QByteArray token = await(c->auth().accessToken()).toUtf8();
        // Content-Length is sent even for an empty body, as "0", and the blank line before the
        // body ends the headers.
        socket.write(method + ' ' + encodedPath + " HTTP/1.1\r\nHost: " + base.authority().toUtf8() + "\r\napikey: " +
                     StandIn::instance().publishableKey().toUtf8() + "\r\nAuthorization: Bearer " + token +
                     "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray answer;
        // The answer is complete once its headers and Content-Length bytes are in.
        spinUntil([&] {
            answer += socket.readAll();
            // Until the blank line has arrived the length cannot be known, so the wait goes on
            // with what was read so far.
            const qsizetype end = answer.indexOf("\r\n\r\n");
            if (end < 0) return false;
            // Header names are case-insensitive, so the search runs on a lowercase copy. The copy
            // ends before the blank line.
            const QByteArray head = answer.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // "content-length:" has 15 characters, so the value starts at at + 15 and runs to the
            // next carriage return. If it is the last header there is none; the negative length
            // then makes mid take the rest. An answer without this header counts as having no
            // body.
            const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            return answer.size() >= end + 4 + length;
        });
        HttpResponse r;
        // In "HTTP/1.1 200 OK" the status code is the three characters from index 9.
        r.status = answer.mid(9, 3).toInt();
        r.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        return r;
    }
    // Sends with the client's session but without StorageClient, so a body comes back
    // undeciphered. Every request declares image/png, a GET too.
    static HttpResponse raw(TestClient& c, QByteArray method, QString path, QByteArray body = {}) {
        HttpRequest r;
        r.method = std::move(method);
        r.path = std::move(path);
        r.body = std::move(body);
        r.headers = {{"Content-Type", "image/png"}};
        return await(c->send(std::move(r)));
    }

    // The literal has 15 characters; the length 16 takes in its terminating null as well. Repeated
    // 20 times this gives 320 bytes that contain nulls and are not valid UTF-8, so a detour
    // through text would show up as a difference.
    const QByteArray bytes = QByteArray("\xff\xd8\xff\xe0 Bilddaten ", 16).repeated(20);
};

// Follows one photo through upload, direct download and signed download, then reads it past
// StorageClient to see what is really stored.
TEST_F(StorageTest, UploadSignDownloadGivesTheSameBytesAndStoresEnciphered) {
    StorageClient storage(**adminA);
    const QString path = photoPath(a->officeId);
    EXPECT_EQ(await(storage.upload(u"images"_qs, path, bytes, {.contentType = u"image/jpeg"_qs})), u"images/"_qs + path);
    EXPECT_EQ(await(storage.download(u"images"_qs, path)), bytes);

    const QString signedUrl = await(storage.createSignedUrl(u"images"_qs, path, 3600));
    EXPECT_TRUE(signedUrl.startsWith(StandIn::instance().url() + u"/storage/v1/object/sign/images/"_qs)) << signedUrl.toStdString();
    EXPECT_EQ(await(storage.downloadUrl(signedUrl)), bytes);

    // The backend holds the cipher text only.
    const HttpResponse stored = raw(*adminA, "GET", u"/storage/v1/object/images/"_qs + path);
    // Has to hold before the body is looked at, because an error answer has a body too.
    ASSERT_EQ(stored.status, 200);
    EXPECT_TRUE(FileCrypto::isEncrypted(stored.body));
    // The cipher text is longer than the plain text by a fixed amount, here 320 bytes plus
    // kOverhead.
    EXPECT_EQ(stored.body.size(), bytes.size() + FileCrypto::kOverhead);
    // The declared type is kept although the stored bytes are no longer a readable JPEG.
    EXPECT_EQ(stored.header("Content-Type"), "image/jpeg");

    // Feedback screenshots are stored as they are.
    const QString shot = u"%1/feedback/%2.png"_qs.arg(a->officeId).arg(uuid());
    await(storage.upload(u"images"_qs, shot, bytes, {.contentType = u"image/png"_qs}));
    EXPECT_EQ(raw(*adminA, "GET", u"/storage/v1/object/images/"_qs + shot).body, bytes);
}

// The refused second upload must leave "erste" in place; only the upload with upsert changes the
// content to "zweite".
TEST_F(StorageTest, InsertRefusesAnExistingObjectAndUpsertReplacesIt) {
    StorageClient storage(**adminA);
    const QString path = u"%1/invoices/invoice_%2.pdf"_qs.arg(a->officeId).arg(QDateTime::currentMSecsSinceEpoch());
    await(storage.upload(u"documents"_qs, path, "erste", {.contentType = u"application/pdf"_qs}));
    const BackendException e = backendFailure([&] { await(storage.upload(u"documents"_qs, path, "zweite", {.contentType = u"application/pdf"_qs})); });
    EXPECT_EQ(e.status, 409);
    EXPECT_EQ(e.code, u"Duplicate"_qs);
    EXPECT_EQ(e.message, u"The resource already exists"_qs);
    EXPECT_EQ(await(storage.download(u"documents"_qs, path)), "erste");
    await(storage.upload(u"documents"_qs, path, "zweite", {.contentType = u"application/pdf"_qs, .upsert = true}));
    EXPECT_EQ(await(storage.download(u"documents"_qs, path)), "zweite");

    // Removing a missing path is no error. It is just absent from the answer, so two requested
    // paths give a list of one.
    EXPECT_EQ(await(storage.remove(u"documents"_qs, {path, u"%1/invoices/missing.pdf"_qs.arg(a->officeId)})), QStringList{path});
    EXPECT_EQ(backendFailure([&] { await(storage.download(u"documents"_qs, path)); }).status, 404);
}

TEST_F(StorageTest, ASignedUrlExpiresAndIsBoundToItsPath) {
    StorageClient storage(**adminA);
    const QString path = u"%1/%2/signature_1.png"_qs.arg(a->officeId).arg(qint64(9));
    // The names are fixed, so upsert lets the upload succeed even if the object is already there.
    await(storage.upload(u"signatures"_qs, path, bytes, {.contentType = u"image/png"_qs, .upsert = true}));
    const QString other = u"%1/%2/signature_2.png"_qs.arg(a->officeId).arg(qint64(9));
    // The second object exists, so the refusal of the moved address below cannot come from a
    // missing file.
    await(storage.upload(u"signatures"_qs, other, "andere", {.contentType = u"image/png"_qs, .upsert = true}));

    const QString shortLived = await(storage.createSignedUrl(u"signatures"_qs, path, 1));
    // Keeps the signature made for signature_1 and points the address at signature_2.
    QString moved = shortLived;
    moved.replace(u"signature_1"_qs, u"signature_2"_qs);
    EXPECT_EQ(backendFailure([&] { await(storage.downloadUrl(moved)); }).status, 400);
    QString forged = shortLived;
    // Swaps the last two characters of the address, which damages the signature and leaves the
    // path alone.
    forged.chop(2);
    EXPECT_EQ(backendFailure([&] { await(storage.downloadUrl(forged + u"xx"_qs)); }).status, 400);
    // The address is valid for one second; waiting 2.1 seconds puts the next read clearly past its
    // end.
    spinFor(2100);
    const BackendException expired = backendFailure([&] { await(storage.downloadUrl(shortLived)); });
    EXPECT_EQ(expired.status, 400);
    EXPECT_EQ(expired.code, u"InvalidJWT"_qs);
}

// Reading and signing answer 404, as for a missing object, and removing gives an empty list
// instead of an error. Writing is refused with 403.
TEST_F(StorageTest, AnotherPracticeCanNeitherReadSignNorRemove) {
    StorageClient storageA(**adminA);
    StorageClient storageB(**adminB);
    const QString path = photoPath(a->officeId);
    await(storageA.upload(u"images"_qs, path, bytes, {.contentType = u"image/jpeg"_qs}));

    EXPECT_EQ(backendFailure([&] { await(storageB.download(u"images"_qs, path)); }).status, 404);
    EXPECT_EQ(backendFailure([&] { await(storageB.createSignedUrl(u"images"_qs, path)); }).status, 404);
    EXPECT_TRUE(await(storageB.remove(u"images"_qs, {path})).isEmpty());
    // With upsert a 409 for the existing object is ruled out, so the refusal concerns the
    // practice.
    EXPECT_EQ(backendFailure([&] { await(storageB.upload(u"images"_qs, path, "fremd", {.contentType = u"image/jpeg"_qs, .upsert = true})); })
                  .status,
              403);
    EXPECT_EQ(backendFailure([&] { await(storageB.upload(u"documents"_qs, u"%1/documents/general_1.pdf"_qs.arg(a->officeId), "x")); }).status, 403);
    // None of the attempts above may have changed or removed the photo.
    EXPECT_EQ(await(storageA.download(u"images"_qs, path)), bytes);

    // Without a session nothing is reachable.
    TestClient anon = anonClient();
    StorageClient storageAnon(*anon);
    EXPECT_EQ(backendFailure([&] { await(storageAnon.download(u"images"_qs, path)); }).status, 403);
}

TEST_F(StorageTest, PathsLeavingTheBucketAndForbiddenKindsAreRefused) {
    const QString office = QString::number(a->officeId);
    struct Case {
        QString path;
        int status;
    };
    // The paths stay percent-encoded: %2E is a dot, %5C a backslash, %2F a slash, %00 a null.
    // Folded, the first would end in the other practice's folder, and the second would leave
    // images for documents. Malformed paths give 400, an unknown bucket 404. The 415 cases declare
    // image/png like the rest, so it is the file ending that is refused.
    const std::vector<Case> cases{
        {u"/storage/v1/object/images/patients/"_qs + office + u"/%2E%2E/"_qs + QString::number(b->officeId) + u"/1/x.jpg"_qs, 400},
        {u"/storage/v1/object/images/"_qs + office + u"/%2E%2E/%2E%2E/documents/"_qs + office + u"/x.pdf"_qs, 400},
        {u"/storage/v1/object/images/"_qs + office + u"/a%5Cb.jpg"_qs, 400},
        {u"/storage/v1/object/images/%2Fetc/passwd.jpg"_qs, 400},
        {u"/storage/v1/object/images/"_qs + office + u"/%2E/x.jpg"_qs, 400},
        {u"/storage/v1/object/images/"_qs + office + u"/a%00.jpg"_qs, 400},
        {u"/storage/v1/object/branding/"_qs + office + u"/office/logo.svg"_qs, 415},
        {u"/storage/v1/object/branding/"_qs + office + u"/office/logo.html"_qs, 415},
        {u"/storage/v1/object/unknown/"_qs + office + u"/x.png"_qs, 404},
    };
    for (const Case& c : cases) {
        const HttpResponse res = rawEncoded(*adminA, "POST", c.path.toUtf8(), "x");
        EXPECT_EQ(res.status, c.status) << c.path.toStdString() << ": " << res.body.toStdString();
        // Reading need not fail with the same status as writing; it just must not succeed.
        EXPECT_NE(rawEncoded(*adminA, "GET", c.path.toUtf8()).status, 200) << c.path.toStdString();
    }
}

TEST_F(StorageTest, OnlyBrandingIsPublicAndFeedbackWithoutPracticeIsWriteOnly) {
    StorageClient storage(**adminA);
    const QString logo = u"%1/office/invoice_logo_%2.png"_qs.arg(a->officeId).arg(uuid());
    await(storage.upload(u"branding"_qs, logo, "logo", {.contentType = u"image/png"_qs, .cacheControl = u"604800"_qs, .upsert = true}));
    EXPECT_EQ(await(storage.downloadUrl(storage.publicUrl(u"branding"_qs, logo))), "logo");
    EXPECT_EQ(await(storage.download(u"branding"_qs, logo)), "logo");

    const QString photo = photoPath(a->officeId);
    await(storage.upload(u"images"_qs, photo, bytes, {.contentType = u"image/jpeg"_qs}));
    // publicUrl builds an address for any bucket without asking the backend, so the refusal comes
    // only when it is read.
    EXPECT_EQ(backendFailure([&] { await(storage.downloadUrl(storage.publicUrl(u"images"_qs, photo))); }).status, 400);

    // No practice number stands in this path. The upload succeeds, but the same user can then
    // neither read the object nor remove it.
    const QString feedback = u"feedback/%1.png"_qs.arg(uuid());
    await(storage.upload(u"images"_qs, feedback, "bildschirm", {.contentType = u"image/png"_qs}));
    EXPECT_EQ(backendFailure([&] { await(storage.download(u"images"_qs, feedback)); }).status, 404);
    EXPECT_EQ(await(storage.remove(u"images"_qs, {feedback})), QStringList());
}

}  // namespace
}  // namespace halvex
