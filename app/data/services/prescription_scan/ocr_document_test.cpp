/*
 * Pins the limits of the spatial queries with small hand-placed pages, many of them just inside or
 * just outside a threshold. ocrLine builds a line from text, left edge, top and an optional width;
 * the expected results assume a default width of 0.3 and a height of 0.02. Some results are line
 * indices, so the order of the lines in a page is part of the case.
 */
#include "data/services/prescription_scan/ocr_document.h"

#include "test_support/ocr_lines.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::ocrLine;

// Where the label is 0.2 wide it ends at 0.3, so a value to the right may start from 0.29 to just
// under 0.5: 0.295 is taken, 0.55 is not. A row shift of 0.013 exceeds 0.6 * 0.02 = 0.012, and a
// top of 0.161 misses the lower limit of 0.16. The case with all three lists the right-hand line
// before the lower one, so the expected order must come from valuesForLabel and not from the page.
TEST(OcrDocument, ALabelGivesItsValuesInlineThenBelowThenRight) {
    const QRegularExpression label(u"versicherten[\\s.\\-]*(?:nr\\.?|nummer)"_qs, QRegularExpression::CaseInsensitiveOption);
    struct Case {
        const char* name;
        std::vector<OcrLine> lines;
        QStringList values;
    };
    const std::vector<Case> cases = {
        {"inline after the colon", {ocrLine(u"Versicherten-Nr.: A123456789"_qs, 0.1, 0.1)}, {u"A123456789"_qs}},
        {"only a colon inline", {ocrLine(u"Versicherten-Nr. :"_qs, 0.1, 0.1)}, {}},
        {"one character inline is none", {ocrLine(u"Versichertennummer | 7"_qs, 0.1, 0.1)}, {}},
        {"all three, in that order",
         {ocrLine(u"Versicherten-Nr. X1"_qs, 0.1, 0.1, 0.2), ocrLine(u"rechts"_qs, 0.32, 0.1, 0.1),
          ocrLine(u"darunter"_qs, 0.1, 0.13, 0.2)},
         {u"X1"_qs, u"darunter"_qs, u"rechts"_qs}},
        {"right, overlapping the label slightly",
         {ocrLine(u"Versichertennr"_qs, 0.1, 0.1, 0.2), ocrLine(u"- 12345"_qs, 0.295, 0.105, 0.1)},
         {u"12345"_qs}},
        {"0.25 to the right is too far",
         {ocrLine(u"Versichertennr"_qs, 0.1, 0.1, 0.2), ocrLine(u"12345"_qs, 0.55, 0.1, 0.1)}, {}},
        {"right, but a row lower",
         {ocrLine(u"Versichertennr"_qs, 0.1, 0.1, 0.2), ocrLine(u"12345"_qs, 0.31, 0.113, 0.1)}, {}},
        {"below, too far down",
         {ocrLine(u"Versichertennr"_qs, 0.1, 0.1, 0.2), ocrLine(u"12345"_qs, 0.1, 0.161, 0.2)}, {}},
        {"below, beside the label (no overlap)",
         {ocrLine(u"Versichertennr"_qs, 0.1, 0.1, 0.2), ocrLine(u"12345"_qs, 0.31, 0.13, 0.2)}, {}},
        {"each labelled line in document order",
         {ocrLine(u"Versicherten-Nr. 111"_qs, 0.1, 0.1), ocrLine(u"Versicherten-Nr. 222"_qs, 0.6, 0.5)},
         {u"111"_qs, u"222"_qs}},
    };
    for (const Case& c : cases) EXPECT_EQ(OcrDocument(c.lines).valuesForLabel(label), c.values) << c.name;
}

TEST(OcrDocument, TheValueBelowIsTheLineThatOverlapsMost) {
    // Overlaps 0.10 and 0.15 with the label (0.1 … 0.4).
    const OcrDocument more({ocrLine(u"Label"_qs, 0.1, 0.1), ocrLine(u"zehn"_qs, 0.3, 0.13, 0.3), ocrLine(u"fünfzehn"_qs, 0.25, 0.14, 0.3)});
    EXPECT_EQ(more.valueBelow(0), u"fünfzehn"_qs);
    // Both lines share the stretch from 0.3 to 0.4. Identical left edges make the overlaps exactly
    // equal, so the earlier line is kept.
    const OcrDocument equal({ocrLine(u"Label"_qs, 0.1, 0.1), ocrLine(u"erste"_qs, 0.3, 0.13, 0.3), ocrLine(u"zweite"_qs, 0.3, 0.14, 0.3)});
    EXPECT_EQ(equal.valueBelow(0), u"erste"_qs);
    // The best line's text cleans to nothing: no value, not the next best.
    const OcrDocument blank({ocrLine(u"Label"_qs, 0.1, 0.1), ocrLine(u"- :"_qs, 0.1, 0.13), ocrLine(u"wert"_qs, 0.3, 0.13, 0.3)});
    EXPECT_EQ(blank.valueBelow(0), std::nullopt);
    // Slightly overlapping the label vertically still counts as below.
    const OcrDocument tight({ocrLine(u"Label"_qs, 0.1, 0.1), ocrLine(u"dicht"_qs, 0.1, 0.117)});
    // The gap is 0.117 - 0.12 = -0.003, within the allowed -0.2 * 0.02 = -0.004.
    EXPECT_EQ(tight.valueBelow(0), u"dicht"_qs);
}

TEST(OcrDocument, ColumnsAboveAndBelowKeepTheirDistancesAndComeNearestFirst) {
    // Anchor at top 0.12 with height 0.02; lines above it at 0, 0.05, 0.11 (less than 0.4 of its height).
    const OcrDocument above({ocrLine(u"anker"_qs, 0.1, 0.12), ocrLine(u"ganz oben"_qs, 0.1, 0.0), ocrLine(u"mitte"_qs, 0.12, 0.05),
                             ocrLine(u"zu nah"_qs, 0.1, 0.115), ocrLine(u"andere Spalte"_qs, 0.6, 0.05)});
    // In the right column the distances are 0.12, 0.07 and 0.005. The first equals the limit of
    // indicesAbove and still counts, the last is below 0.008, and index 2 leads because it is
    // nearer.
    EXPECT_EQ(above.indicesAbove(0), (std::vector<int>{2, 1}));
    const OcrDocument tooFar({ocrLine(u"anker"_qs, 0.1, 0.13), ocrLine(u"0.13 darüber"_qs, 0.1, 0.0)});
    EXPECT_TRUE(tooFar.indicesAbove(0).empty());
    const OcrDocument below({ocrLine(u"anker"_qs, 0.1, 0.1), ocrLine(u"weit"_qs, 0.1, 0.2), ocrLine(u"nah"_qs, 0.1, 0.13),
                             ocrLine(u"zu weit"_qs, 0.1, 0.27)});
    EXPECT_EQ(below.indicesInColumn(0, true, 0.16), (std::vector<int>{2, 1}));
}

TEST(OcrDocument, SameColumnByLeftEdgesOrByHalfTheNarrowerWidth) {
    struct Case {
        const char* name;
        OcrLine a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"left edges 0.08 apart, no overlap", ocrLine(u"a"_qs, 0.0, 0.1, 0.05), ocrLine(u"b"_qs, 0.08, 0.2, 0.05), true},
        {"left edges 0.09 apart, no overlap", ocrLine(u"a"_qs, 0.0, 0.1, 0.05), ocrLine(u"b"_qs, 0.09, 0.2, 0.05), false},
        {"half the narrower line overlaps", ocrLine(u"a"_qs, 0.0, 0.1, 0.4), ocrLine(u"b"_qs, 0.3, 0.2, 0.2), true},
        {"less than half overlaps", ocrLine(u"a"_qs, 0.0, 0.1, 0.4), ocrLine(u"b"_qs, 0.31, 0.2, 0.2), false},
    };
    // Half of the narrower width is 0.1: a line starting at 0.3 shares that much with one ending
    // at 0.4, a line starting at 0.31 only 0.09. Both argument orders are tried because the answer
    // must not depend on them.
    for (const Case& c : cases) {
        const OcrDocument doc({c.a, c.b});
        EXPECT_EQ(doc.isSameColumn(0, 1), c.same) << c.name;
        EXPECT_EQ(doc.isSameColumn(1, 0), c.same) << c.name;
    }
}

TEST(OcrDocument, ALoneTickLeftOfALineIsAMarker) {
    struct Case {
        const char* name;
        OcrLine mark;
        bool marker;
    };
    // The line has index 0 and the mark index 1, so a mark counts even when recognised after its
    // line. It may end at 0.21 at most: 0.185 + 0.02 = 0.205 passes. A shift of 0.025 exceeds the
    // row tolerance of 0.02.
    const OcrLine urgent = ocrLine(u"dringlicher Behandlungsbedarf"_qs, 0.2, 0.5);
    const std::vector<Case> cases = {
        {"X", ocrLine(u" X "_qs, 0.15, 0.5, 0.02), true},
        {"ballot box", ocrLine(u"☒"_qs, 0.15, 0.505, 0.02), true},
        {"ending just past the line's left edge", ocrLine(u"x"_qs, 0.185, 0.5, 0.02), true},
        {"two Xs", ocrLine(u"XX"_qs, 0.15, 0.5, 0.02), false},
        {"right of the line", ocrLine(u"X"_qs, 0.55, 0.5, 0.02), false},
        {"a row lower", ocrLine(u"X"_qs, 0.15, 0.525, 0.02), false},
    };
    for (const Case& c : cases) EXPECT_EQ(OcrDocument({urgent, c.mark}).markerLeftOf(0), c.marker) << c.name;
}

TEST(OcrDocument, TheLabelContextOfAPositionHoldsTheWordsBeforeItLeftOfItAndAbove) {
    const OcrDocument inlineLabel({ocrLine(u"Geb. am 01.02.1980"_qs, 0.1, 0.1)});
    EXPECT_EQ(inlineLabel.labelContextFor(0, 8), u"geb. am "_qs);
    const OcrDocument below({ocrLine(u"Geburtsdatum"_qs, 0.1, 0.1, 0.15), ocrLine(u"01.02.1980"_qs, 0.1, 0.125, 0.1),
                             ocrLine(u"Kostenträger"_qs, 0.6, 0.1), ocrLine(u"Name"_qs, 0.0, 0.125, 0.05)});
    // Nothing precedes position 0, so the result opens with the blank put before each added part.
    // The two labels follow in recognition order.
    EXPECT_EQ(below.labelContextFor(1, 0), u" geburtsdatum name"_qs);
    // Too far above (more than one and a half of its height) and not overlapping: not part of it.
    const OcrDocument far({ocrLine(u"Datum"_qs, 0.1, 0.1), ocrLine(u"01.02.2024"_qs, 0.1, 0.151), ocrLine(u"Unfall"_qs, 0.5, 0.151)});
    EXPECT_EQ(far.labelContextFor(1, 0), QString());
}

}  // namespace
}  // namespace halvex
