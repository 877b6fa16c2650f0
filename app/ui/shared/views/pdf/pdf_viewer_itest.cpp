/*
 * Stores PDFs and images in a test backend and reads them back through the viewer, the thumbnail
 * loader and the logo download. The suite creates one practice and one signed-in admin client for
 * all its tests, and random file names keep uploads apart. The code under test fetches its files
 * through the function that download() returns.
 */
#include "data/services/pdf/stored_pdf.h"

#include "data/crypto/file_crypto.h"
#include "data/services/backend/storage_client.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_layout.h"
#include "stand_in.h"
#include "test_support/test_util.h"
#include "test_support/png_images.h"
#include "ui/shared/views/pdf/pdf_viewer_view_model.h"

#include <QBuffer>
#include <QImage>
#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Each MultiPage block starts a page of its own, which gives the page count of 2 expected below.
QByteArray twoPagePdf() {
    pdf::Document doc;
    doc.add(pdf::MultiPage{.content = {pdf::text(u"Rechnung"_qs, pdf::TextStyle{.size = 24})}});
    doc.add(pdf::MultiPage{.content = {pdf::text(u"Anhang"_qs, pdf::TextStyle{.size = 24})}});
    return doc.render();
}

QByteArray png(const QColor& color) {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(color);
    return encodePng(image);
}

class StoredPdfStandInTest : public ::testing::Test {
protected:
    // The practice comes first because the client signs in with its admin address; teardown
    // deletes them in the reverse order.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Dokumente"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    StorageDownload download() {
        // The StorageClient lives in the coroutine's frame and so lasts until its download is
        // finished. Nothing is captured, since admin is static.
        return [](QString bucket, QString path) -> QCoro::Task<QByteArray> {
            StorageClient storage(**admin);
            co_return co_await storage.download(bucket, path);
        };
    }
    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(StoredPdfStandInTest, TheViewerShowsAPdfStoredEnciphered) {
    StorageClient storage(**admin);
    const QByteArray pdf = twoPagePdf();
    const QString path = u"%1/invoices/invoice_%2.pdf"_qs.arg(practice->officeId).arg(uuid());
    await(storage.upload(u"documents"_qs, path, pdf, {.contentType = u"application/pdf"_qs}));
    {
        // Requests the stored object directly, because StorageClient's download returns the
        // readable PDF and would hide whether the backend holds cipher text.
        TestClient service = serviceClient();
        HttpRequest r;
        r.path = u"/storage/v1/object/documents/"_qs + path;
        const HttpResponse stored = await(service->send(std::move(r)));
        ASSERT_EQ(stored.status, 200);
        EXPECT_TRUE(FileCrypto::isEncrypted(stored.body)) << "only cipher text at the backend";
    }
    const QString url = await(storage.createSignedUrl(u"documents"_qs, path, 600));
    ASSERT_TRUE(url.contains(u"/object/sign/documents/"_qs)) << url.toStdString();

    PdfViewerViewModel viewer;
    // Has to be set before loadNow(), so that the viewer reads through the admin client.
    viewer.setDownload(download());
    viewer.setDocument(url, u"Rechnung RE-2025-0147"_qs);
    await(viewer.loadNow());
    EXPECT_EQ(viewer.errorText(), QString());
    EXPECT_EQ(viewer.pageCount(), 2);
    const QImage first = viewer.pageImage(0, 600);
    EXPECT_EQ(first.width(), 600);
    // An A4 page measures 595.28 x 841.89 points, so a width of 600 gives a height of 848.57,
    // rounded to 849.
    EXPECT_EQ(first.height(), qRound(600 * 841.89 / 595.28));

    // The cache is shared by the whole process: clearing it first forces a real download, and
    // clearing it again afterwards leaves nothing behind for other tests.
    PdfThumbnailCache::shared().clear();
    const auto thumbnail = await(loadPdfThumbnail(url, download()));
    ASSERT_TRUE(thumbnail);
    // 595.28 * 54 / 72 is 446.46, so the thumbnail is 446 pixels wide.
    EXPECT_EQ(QImage::fromData(*thumbnail).width(), qRound(595.28 * 54 / 72));
    PdfThumbnailCache::shared().clear();
}

TEST_F(StoredPdfStandInTest, TheLogoComesFromThePublicBrandingBucket) {
    StorageClient storage(**admin);
    const QByteArray logo = png(QColor(200, 30, 30));
    const QString path = u"%1/office/invoice_logo_%2.png"_qs.arg(practice->officeId).arg(uuid());
    await(storage.upload(u"branding"_qs, path, logo, {.contentType = u"image/png"_qs, .upsert = true}));
    const QString url = storage.publicUrl(u"branding"_qs, path);
    EXPECT_EQ(await(downloadPdfLogoBytes(url, download())), logo);
    // An address without a stored object has to give none and not an exception.
    EXPECT_EQ(await(downloadPdfLogoBytes(url + u"-fehlt.png"_qs, download())), std::nullopt);
}

}  // namespace
}  // namespace halvex
