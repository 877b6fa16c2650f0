#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace halvex::host::test {

// One line of a drawn page: its text and the top-left corner of its box as fractions of the page.
struct PageLine {
    QString text;
    double x = 0;
    double y = 0;
};

// Black text in the bundled Roboto on a white page; the font's pixel size is `fontShare` of the page's height.
QImage drawPage(QSize size, const std::vector<PageLine>& lines, double fontShare = 0.03);
QByteArray jpeg(const QImage& image, int quality = 90);
// The JPEG with an orientation tag (1 upright … 6: to be turned 90° clockwise for viewing, 8: anticlockwise).
QByteArray withOrientationTag(const QByteArray& jpeg, int orientation);

// A prescription-like page in two columns, each right line half a row below its left neighbour (Tesseract
// joins lines that share a baseline across the gutter): the reading order alternates between the columns.
std::vector<PageLine> twoColumnPage();
// Its lines in reading order.
std::vector<QString> twoColumnReadingOrder();

}  // namespace halvex::host::test
