/*
 * Runs CapturedFile::upload() on real files in a temporary directory. A PDF made on the spot must
 * come back as a PNG of the expected size, and a table of small files covers the branches for
 * pictures, damaged PDFs and files without bytes.
 */
#include "ui/shared/views/capture/captured_file.h"

#include "test_support/test_util.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace halvex {
namespace {

QByteArray a4Pdf() {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 200), u"Verordnung"_qs);
    // Ending the painter finishes the PDF; until then the buffer lacks the document's closing
    // part.
    painter.end();
    return out;
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The result is a file URL, so upload() takes the URL branch of read(). The file closes as f
    // goes out of scope, which puts the bytes on disk before they are read back.
    return QUrl::fromLocalFile(f.fileName()).toString();
}

TEST(CapturedFileTest, AnUploadIsAPictureAsItIsOrThePngOfAPdfsFirstPageAt200Dpi) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray pdf = a4Pdf();
    ASSERT_TRUE(pdf.startsWith("%PDF-"));

    const QVariantMap page = test::await(CapturedFile::upload(write(dir, u"rezept.pdf"_qs, pdf)));
    const QImage image = QImage::fromData(page.value(u"bytes"_qs).toByteArray(), "PNG");
    ASSERT_FALSE(image.isNull());
    // A4 is 595 × 842 points: 1653 × 2339 pixels at 200 dpi.
    EXPECT_NEAR(image.width(), 1653, 2);
    // A point is 1/72 inch: 842 / 72 × 200 = 2338.9 and 595 / 72 × 200 = 1652.8, so the tolerance
    // absorbs rounding.
    EXPECT_NEAR(image.height(), 2339, 2);

    // The damaged PDF has the right first five bytes and fails only in rendering, while the two
    // near misses pass as pictures despite their .pdf names.
    const struct {
        const char* label;
        QString name;
        QByteArray bytes;
        QVariantMap answer;
    } cases[] = {
        {"a text named .png goes on unchanged", u"bild.png"_qs, "kein Bild", {{u"bytes"_qs, QByteArray("kein Bild")}}},
        {"a damaged PDF", u"kaputt.pdf"_qs, "%PDF-1.7\nnichts weiter", {{u"error"_qs, u"pdf"_qs}}},
        {"four bytes are no PDF", u"kurz.pdf"_qs, "%PDF", {{u"bytes"_qs, QByteArray("%PDF")}}},
        {"%PDF without the hyphen is no PDF", u"fast.pdf"_qs, "%PDF1.7", {{u"bytes"_qs, QByteArray("%PDF1.7")}}},
        {"an empty file", u"leer.jpg"_qs, "", {{u"error"_qs, u"unreadable"_qs}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::await(CapturedFile::upload(write(dir, c.name, c.bytes))), c.answer) << c.label;
    // A missing file gives the same answer as an empty one.
    EXPECT_EQ(test::await(CapturedFile::upload(u"file:///nicht/da.jpg"_qs)), (QVariantMap{{u"error"_qs, u"unreadable"_qs}}));
}

}  // namespace
}  // namespace halvex
