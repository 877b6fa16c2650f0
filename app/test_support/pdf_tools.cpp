/*
 * Writes the bytes to a scratch folder, runs a command-line program on them and turns its output
 * into text, words or an image. A failed run gives empty output, which the readers pass on as an
 * empty string, a page count of 0, an empty word list or a null image, so a test sees a missing
 * result and not an error.
 */
#include "test_support/pdf_tools.h"

#include "test_support/test_util.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace halvex::test {

namespace {

// The bytes in a scratch file, kept as long as the returned folder.
struct TempFile {
    // Must stay declared before `path`: members are initialised in this order, and `path` is built
    // from the folder.
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    QString path;
    TempFile(const QByteArray& bytes, const QString& name) : path(dir->filePath(name)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
};

}  // namespace

QByteArray runTool(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(u"/usr/bin/"_qs + program, args);
    if (!p.waitForStarted(10000)) return {};
    if (!input.isEmpty()) p.write(input);
    // Ends the program's standard input; one that reads until the end of its input would otherwise
    // wait until the timeout.
    p.closeWriteChannel();
    // Output already written is dropped when the exit code is not 0, so a partial result never
    // looks like a whole one.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

QString pdfText(const QByteArray& pdf, bool layout) {
    TempFile f(pdf, u"doc.pdf"_qs);
    QStringList args;
    if (layout) args << u"-layout"_qs;
    // The "-" sends the text to standard output; without it pdftotext writes a file beside the
    // PDF.
    args << f.path << u"-"_qs;
    return QString::fromUtf8(runTool(u"pdftotext"_qs, args));
}

QString pdfInfo(const QByteArray& pdf) {
    TempFile f(pdf, u"doc.pdf"_qs);
    return QString::fromUtf8(runTool(u"pdfinfo"_qs, {f.path}));
}

int pdfPageCount(const QByteArray& pdf) {
    const auto m = QRegularExpression(u"Pages:\\s+(\\d+)"_qs).match(pdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString pdfFonts(const QByteArray& pdf) {
    TempFile f(pdf, u"doc.pdf"_qs);
    return QString::fromUtf8(runTool(u"pdffonts"_qs, {f.path}));
}

QImage pdfPage(const QByteArray& pdf, int page, int dpi) {
    TempFile f(pdf, u"doc.pdf"_qs);
    const QString out = f.dir->filePath(u"page"_qs);
    // With -singlefile the program adds just ".png" to the given prefix, and no page number, so
    // the name read below is fixed. At 72 dpi one pixel is one point; at 144 a `PdfWord` box has
    // to be scaled by 2.
    runTool(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, QString::number(dpi), u"-f"_qs, QString::number(page), u"-l"_qs,
                             QString::number(page), u"-singlefile"_qs, f.path, out});
    return QImage(out + u".png"_qs);
}

std::vector<PdfWord> pdfWords(const QByteArray& pdf) {
    TempFile f(pdf, u"doc.pdf"_qs);
    const QByteArray html = runTool(u"pdftotext"_qs, {u"-bbox"_qs, f.path, u"-"_qs});
    std::vector<PdfWord> out;
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"page") ++page;
        if (xml.name() != u"word") continue;
        // Taken before readElementText, which moves the reader on to the word's end tag. A word
        // from (72, 100) to (110, 112) becomes a box 38 wide and 12 high, on the page whose start
        // tag was counted last.
        const auto a = xml.attributes();
        const qreal x0 = a.value(u"xMin"_qs).toDouble(), y0 = a.value(u"yMin"_qs).toDouble();
        const qreal x1 = a.value(u"xMax"_qs).toDouble(), y1 = a.value(u"yMax"_qs).toDouble();
        out.push_back({page, xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return out;
}

// The pointer leads into the caller's list and holds only until that list changes or goes.
const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page) {
    for (const PdfWord& w : words)
        if (w.text == text && (page <= 0 || w.page == page)) return &w;
    return nullptr;
}

Office pdfSamplePractice(std::optional<QString> brand, bool ownStationery) {
    Office o;
    o.name = u"Physio am Markt"_qs;
    o.street = u"Marktplatz"_qs;
    o.houseNumber = u"3"_qs;
    o.zip = u"79098"_qs;
    o.city = u"Freiburg"_qs;
    o.phoneNumber = u"0761 123456"_qs;
    o.email = u"info@physio-markt.de"_qs;
    o.website = u"www.physio-markt.de"_qs;
    o.brandColor = std::move(brand);
    o.usesOwnLetterStationery = ownStationery;
    return o;
}

QString zbarRead(const QImage& image) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"code.png"_qs);
    image.save(path);
    // --raw leaves out the code type before the data, and trimming removes the line break zbarimg
    // puts after it.
    return QString::fromUtf8(runTool(u"zbarimg"_qs, {u"--raw"_qs, u"-q"_qs, path})).trimmed();
}

}  // namespace halvex::test
