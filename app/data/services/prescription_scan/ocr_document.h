#pragma once

#include "data/services/text_recognition/text_recognition_service.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace halvex {

// The recognised lines of one page with their boxes, and the spatial questions of reading a form: which
// text belongs to a printed label, which lines share a column, whether a tick stands left of a line, which
// label words surround a position. Horizontal values are fractions of the page's width, vertical ones of
// its height. Built once per parse; lines are addressed by their index.
class OcrDocument {
public:
    // The lines in recognition order; the caller has dropped the blank ones.
    explicit OcrDocument(std::vector<OcrLine> lines);

    const std::vector<OcrLine>& lines() const { return m_lines; }
    int size() const { return int(m_lines.size()); }
    // Each line in matching form (normalizeForMatch).
    const QStringList& normalizedLines() const { return m_normalizedLines; }
    // All lines joined with line feeds, as recognised and in matching form.
    const QString& text() const { return m_text; }
    const QString& normalizedText() const { return m_normalizedText; }

    // The values of every line holding the label (its first match): the rest of the line, the line below,
    // the line to the right, in document order.
    QStringList valuesForLabel(const QRegularExpression& label) const;
    // Leading white space, ":", ".", "-" and "|" removed, trimmed; none below 2 characters.
    static std::optional<QString> cleanValue(const QString& text);
    // The cleaned text of the first line on the same row that starts at (or just before) line i's right edge.
    std::optional<QString> valueRightOf(int i) const;
    // The cleaned text of the line just below line i that overlaps it most.
    std::optional<QString> valueBelow(int i) const;
    // A lone x, X, ☒, ✗ or ✓ on line i's row, ending at or before its left edge.
    bool markerLeftOf(int i) const;
    // Lines in line i's column below (or above) it, further than 0.4 of its height and at most maxDistance
    // away (top to top), nearest first.
    std::vector<int> indicesInColumn(int i, bool below, double maxDistance) const;
    std::vector<int> indicesAbove(int i) const { return indicesInColumn(i, false, 0.12); }
    // The words before position start in line i and those of the lines left of it on its row and directly
    // above it, in matching form.
    QString labelContextFor(int i, qsizetype start) const;
    // Left edges at most 0.08 apart, or overlapping by at least half the narrower width.
    bool isSameColumn(int a, int b) const;
    // The horizontal stretch two lines share (negative when they share none).
    double overlap(int a, int b) const;

private:
    std::vector<OcrLine> m_lines;
    QStringList m_normalizedLines;
    QString m_text;
    QString m_normalizedText;
};

}  // namespace halvex
