/*
 * Runs the stored PDF functions against a download that answers from memory and records what it
 * was asked for. The recorded requests show whether an answer came from the cache or was fetched
 * again. The cache is shared by the whole process, so the fixture empties it around each test.
 */
#include "data/services/pdf/stored_pdf.h"

#include "core/errors.h"
#include "data/services/pdf/pdf_layout.h"
#include "test_support/test_util.h"

#include <QImage>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

// Addresses that differ only in their number, each a key of its own in the cache. The query after
// the question mark must not end up in the path.
QString address(int n) { return u"https://x.example/storage/v1/object/sign/documents/7/docs/%1.pdf?token=t"_qs.arg(n); }

QByteArray onePagePdf() {
    pdf::Document doc;
    doc.add(pdf::MultiPage{.content = {pdf::text(u"Befund"_qs, pdf::TextStyle{.size = 30})}});
    return doc.render();
}

class StoredPdfTest : public ::testing::Test {
protected:
    void SetUp() override { PdfThumbnailCache::shared().clear(); }
    void TearDown() override { PdfThumbnailCache::shared().clear(); }

    // Answers by the end of the path: "kaputt.pdf" starts like a PDF but cannot be loaded,
    // "text.pdf" is no PDF at all, and the rest get the good page. The members declared below are
    // read only when it is called.
    StorageDownload download = [this](QString bucket, QString path) -> QCoro::Task<QByteArray> {
        requested.push_back(bucket + u':' + path);
        if (path.endsWith(u"kaputt.pdf")) co_return QByteArray("%PDF-1.4 nichts");
        if (path.endsWith(u"text.pdf")) co_return QByteArray("<html>kein PDF</html>");
        co_return QByteArray(pdf);
    };
    QByteArray pdf = onePagePdf();
    QStringList requested;
};

// Checks the split of the address and the different ways to fail: an exception naming the address,
// a FormatError for bytes of another kind, and none for an address that ends at the bucket.
TEST_F(StoredPdfTest, TheAddressNamesBucketAndPathAfterObject) {
    EXPECT_EQ(await(fetchStoredPdfBytes(address(1), download)), pdf);
    // The bucket is the part after the access word, the path is what follows, and the token is
    // dropped.
    EXPECT_EQ(requested, QStringList{u"documents:7/docs/1.pdf"_qs});
    try {
        await(fetchStoredPdfBytes(u"https://x.example/files/1.pdf"_qs, download));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not parse Supabase storage URL: https://x.example/files/1.pdf");
    }
    try {
        await(fetchStoredPdfBytes(u"https://x.example/storage/v1/object/sign/documents/text.pdf"_qs, download));
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), u"Das Dokument ist kein gültiges PDF."_qs);
    }
    EXPECT_EQ(await(downloadStoredPdfBytes(u"https://x.example/storage/v1/object/sign/documents"_qs, download)), std::nullopt);
}

TEST_F(StoredPdfTest, ThumbnailsAreTheFirstPageAt54DpiKeptForEightyAddressesFirstInFirstOut) {
    const auto first = await(loadPdfThumbnail(address(0), download));
    ASSERT_TRUE(first);
    // An A4 page is 595.28 points wide, so 595.28 * 54 / 72 = 446.46 gives 446 pixels.
    EXPECT_EQ(QImage::fromData(*first).width(), qRound(595.28 * 54 / 72));
    EXPECT_EQ(await(loadPdfThumbnail(address(0), download)), first);
    EXPECT_EQ(requested.size(), 1) << "the second one comes from the cache";

    // Adds 79 addresses to the first one, which fills the cache to exactly 80 with nothing pushed
    // out yet.
    for (int i = 1; i < 80; ++i) ASSERT_TRUE(await(loadPdfThumbnail(address(i), download)));
    EXPECT_EQ(PdfThumbnailCache::shared().size(), 80u);
    // This lookup does not renew the entry: address 0 is still the first to leave below, because
    // the order follows insertion and not use.
    EXPECT_TRUE(PdfThumbnailCache::shared().find(address(0)));
    ASSERT_TRUE(await(loadPdfThumbnail(address(80), download)));  // the 81st
    EXPECT_EQ(PdfThumbnailCache::shared().size(), 80u);
    EXPECT_FALSE(PdfThumbnailCache::shared().find(address(0)));
    EXPECT_TRUE(PdfThumbnailCache::shared().find(address(1)));
    requested.clear();
    // Address 0 comes back as the newest entry, and address 1, now the oldest, makes room for it.
    ASSERT_TRUE(await(loadPdfThumbnail(address(0), download)));
    EXPECT_EQ(requested.size(), 1) << "downloaded anew";
    EXPECT_FALSE(PdfThumbnailCache::shared().find(address(1))) << "and the oldest left";
}

TEST_F(StoredPdfTest, AThumbnailThatCannotBeHadIsNotCachedAndTriedAgain) {
    // The download succeeds and the bytes begin like a PDF, so the failure comes only when the
    // document is opened for rendering.
    const QString broken = u"https://x.example/storage/v1/object/sign/documents/7/kaputt.pdf"_qs;
    EXPECT_EQ(await(loadPdfThumbnail(broken, download)), std::nullopt);
    EXPECT_EQ(await(loadPdfThumbnail(broken, download)), std::nullopt);
    // One download per attempt shows that the first failure was not stored as an answer.
    EXPECT_EQ(requested.size(), 2);
    EXPECT_EQ(await(loadPdfThumbnail(u"https://x.example/1.pdf"_qs, download)), std::nullopt);
    EXPECT_EQ(requested.size(), 2) << "an address of another form downloads nothing";
    EXPECT_EQ(PdfThumbnailCache::shared().size(), 0u);
}

}  // namespace
}  // namespace halvex
