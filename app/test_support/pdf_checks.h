#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

// Reading pdffonts tables and pages rasterised by pdftoppm (pdfFonts, pdfPage).
namespace halvex::test {

// pdffonts lists at least one font and every one embedded ("Identity-H yes").
inline bool everyFontEmbedded(const QString& pdffonts) {
    const QStringList lines = pdffonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    if (lines.isEmpty()) return false;
    static const QRegularExpression embedded(QStringLiteral("Identity-H\\s+yes\\s"));
    for (const QString& line : lines)
        if (!line.contains(embedded)) return false;
    return true;
}

// pdfinfo names one A4 portrait page size (595.28 × 841.89 pt, which the writer rounds to whole points).
inline bool isA4Portrait(const QString& pdfinfo) {
    static const QRegularExpression a4(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"));
    return pdfinfo.contains(a4);
}

// The longest run of dark pixels along one pixel row through the middle band of a word's box
// (points, scaled to the page's pixels): about the word's width when a line strikes it through.
inline int longestDarkRun(const QImage& page, const QRectF& points, qreal scale) {
    const QRect px((points.topLeft() * scale).toPoint(), (points.bottomRight() * scale).toPoint());
    int best = 0;
    for (int y = px.top() + px.height() * 3 / 10; y <= px.bottom() - px.height() / 5; ++y) {
        int run = 0;
        for (int x = px.left() - 2; x <= px.right() + 2; ++x) {
            run = qGray(page.pixel(x, y)) < 150 ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// The neutral grey lines crossing the pixel column x between the two heights, top to bottom: the
// darkest grey value of each.
inline std::vector<int> greyLinesAt(const QImage& page, int x, int fromY, int toY) {
    std::vector<int> lines;
    int darkest = 256;
    for (int y = std::max(0, fromY); y < std::min(toY, page.height()); ++y) {
        const QColor c = page.pixelColor(x, y);
        const bool grey = std::abs(c.red() - c.green()) < 6 && std::abs(c.green() - c.blue()) < 6 && c.red() < 250 &&
                          c.red() > 160;
        if (grey) {
            darkest = std::min(darkest, c.red());
        } else if (darkest < 256) {
            lines.push_back(darkest);
            darkest = 256;
        }
    }
    if (darkest < 256) lines.push_back(darkest);
    return lines;
}

}  // namespace halvex::test
