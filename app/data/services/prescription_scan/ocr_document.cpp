/*
 * Answers layout questions about a page by comparing the boxes of its lines pairwise. The
 * constructor derives the joined and normalised texts once and the other methods only read them,
 * so they can be called in any order. A label lookup starts in valuesForLabel, which tries the
 * matching line itself, then valueBelow, then valueRightOf, and each text found goes through
 * cleanValue. Vertical tolerances scale with line height, horizontal ones are fixed fractions of
 * the page width or of a line's width. Index arguments are not checked and must lie between 0 and
 * size() - 1.
 */
#include "data/services/prescription_scan/ocr_document.h"

#include "data/billing/treatment_rules.h"

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

double rightOf(const OcrLine& l) { return l.left + l.width; }
double bottomOf(const OcrLine& l) { return l.top + l.height; }
double centreOf(const OcrLine& l) { return l.top + l.height / 2; }

const QRegularExpression& leadingValueNoise() {
    static const QRegularExpression re(uR"(^[\s:.\-|]+)"_qs);
    return re;
}

}  // namespace

// m_normalizedLines stays parallel to m_lines, one entry per line, because labelContextFor uses
// one index for both. The loop reads m_lines since the parameter has been moved from.
OcrDocument::OcrDocument(std::vector<OcrLine> lines) : m_lines(std::move(lines)) {
    QStringList texts;
    for (const OcrLine& l : m_lines) {
        texts << l.text;
        m_normalizedLines << normalizeForMatch(l.text);
    }
    m_text = texts.join(u'\n');
    m_normalizedText = normalizeForMatch(m_text);
}

std::optional<QString> OcrDocument::cleanValue(const QString& text) {
    QString s = text;
    s.remove(leadingValueNoise());
    s = s.trimmed();
    if (s.size() < 2) return std::nullopt;
    return s;
}

QStringList OcrDocument::valuesForLabel(const QRegularExpression& label) const {
    QStringList out;
    for (int i = 0; i < size(); ++i) {
        const QRegularExpressionMatch m = label.match(m_lines[i].text);
        if (!m.hasMatch()) continue;
        // Only the text behind the match is used. Callers that stop at the first acceptable entry
        // depend on this order: inline beats below, and below beats right.
        if (const auto inline_ = cleanValue(m_lines[i].text.mid(m.capturedEnd(0)))) out << *inline_;
        if (const auto below = valueBelow(i)) out << *below;
        if (const auto right = valueRightOf(i)) out << *right;
    }
    return out;
}

std::optional<QString> OcrDocument::valueRightOf(int i) const {
    const OcrLine& a = m_lines[i];
    for (int j = 0; j < size(); ++j) {
        if (j == i) continue;
        const OcrLine& b = m_lines[j];
        // With a label height of 0.02 the centres may differ by less than 0.012. The first hit in
        // recognition order ends the search, even if it is not the nearest or cleans to nothing.
        if (std::abs(centreOf(b) - centreOf(a)) < 0.6 * a.height && b.left >= rightOf(a) - 0.01 &&
            b.left - rightOf(a) < 0.2)
            return cleanValue(b.text);
    }
    return std::nullopt;
}

std::optional<QString> OcrDocument::valueBelow(int i) const {
    const OcrLine& a = m_lines[i];
    int best = -1;
    double bestOverlap = 0;
    for (int j = 0; j < size(); ++j) {
        if (j == i) continue;
        const double gap = m_lines[j].top - bottomOf(a);
        // For a label at top 0.1 with height 0.02, the accepted tops run from 0.116 to 0.16.
        if (gap < -0.2 * a.height || gap > 2 * a.height) continue;
        const double o = overlap(i, j);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = j;
        }
    }
    if (best < 0) return std::nullopt;
    return cleanValue(m_lines[best].text);
}

bool OcrDocument::markerLeftOf(int i) const {
    static const QRegularExpression tick(u"^[xX☒✗✓]$"_qs);
    const OcrLine& a = m_lines[i];
    for (int j = 0; j < size(); ++j) {
        if (j == i) continue;
        const OcrLine& b = m_lines[j];
        // The row tolerance is a full line height, wider than in valueRightOf, and the gap to the
        // left has no upper limit.
        if (std::abs(centreOf(b) - centreOf(a)) < a.height && rightOf(b) <= a.left + 0.01 &&
            tick.match(b.text.trimmed()).hasMatch())
            return true;
    }
    return false;
}

std::vector<int> OcrDocument::indicesInColumn(int i, bool below, double maxDistance) const {
    const OcrLine& a = m_lines[i];
    std::vector<int> out;
    for (int j = 0; j < size(); ++j) {
        if (j == i) continue;
        const double d = below ? m_lines[j].top - a.top : a.top - m_lines[j].top;
        if (d > 0.4 * a.height && d <= maxDistance && isSameColumn(i, j)) out.push_back(j);
    }
    std::stable_sort(out.begin(), out.end(), [&](int x, int y) {
        return below ? m_lines[x].top < m_lines[y].top : m_lines[x].top > m_lines[y].top;
    });
    return out;
}

QString OcrDocument::labelContextFor(int i, qsizetype start) const {
    const OcrLine& a = m_lines[i];
    // start counts characters of the raw text, so the cut has to come before normalising.
    QString out = normalizeForMatch(a.text.left(start));
    for (int j = 0; j < size(); ++j) {
        if (j == i) continue;
        const OcrLine& b = m_lines[j];
        const bool leftOnRow = std::abs(centreOf(b) - centreOf(a)) < 0.6 * a.height && rightOf(b) <= a.left + 0.02;
        const double gap = a.top - bottomOf(b);
        const bool directlyAbove = gap >= -0.2 * b.height && gap <= 1.5 * b.height && overlap(i, j) > 0;
        if (leftOnRow || directlyAbove) out += u' ' + m_normalizedLines[j];
    }
    return out;
}

bool OcrDocument::isSameColumn(int a, int b) const {
    const OcrLine& x = m_lines[a];
    const OcrLine& y = m_lines[b];
    if (std::abs(x.left - y.left) <= 0.08) return true;
    const double o = overlap(a, b);
    // The o > 0 test matters for a zero-width line that merely touches the other: both sides of
    // the comparison would be 0 and it would pass.
    return o > 0 && o >= 0.5 * std::min(x.width, y.width);
}

double OcrDocument::overlap(int a, int b) const {
    const OcrLine& x = m_lines[a];
    const OcrLine& y = m_lines[b];
    return std::min(rightOf(x), rightOf(y)) - std::max(x.left, y.left);
}

}  // namespace halvex
