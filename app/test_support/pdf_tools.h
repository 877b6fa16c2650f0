#pragma once

#include "data/entities/db/office.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// PDFs and pictures read back through poppler-utils and zbar (the programs, not our own code).
namespace halvex::test {

// Runs a program with the arguments; its standard output (empty when it failed).
QByteArray runTool(const QString& program, const QStringList& args, const QByteArray& input = {});

// pdftotext of the whole document (with -layout unless told otherwise).
QString pdfText(const QByteArray& pdf, bool layout = true);
// pdfinfo's "Key: value" lines.
QString pdfInfo(const QByteArray& pdf);
int pdfPageCount(const QByteArray& pdf);
// pdffonts' table.
QString pdfFonts(const QByteArray& pdf);
// One page (from 1) rasterised by pdftoppm at the resolution.
QImage pdfPage(const QByteArray& pdf, int page, int dpi = 72);

// One word of pdftotext -bbox, its box in points from the page's top left.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
std::vector<PdfWord> pdfWords(const QByteArray& pdf);
// The first word with the text, on the page when given (>0).
const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page = 0);
// The word would point into a list that is gone at the end of the statement.
const PdfWord* findWord(std::vector<PdfWord>&& words, const QString& text, int page = 0) = delete;

// A practice with every field the branded documents show (Freiburg, brand colour as given).
Office pdfSamplePractice(std::optional<QString> brand = QStringLiteral("#088177"), bool ownStationery = false);

// What zbarimg reads from the picture (raw), empty when nothing.
QString zbarRead(const QImage& image);

}  // namespace halvex::test
