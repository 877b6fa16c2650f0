// The geometry of the body drawings: scaling and clamping, strokes from points and back, the
// combined map of active complaints and the hit test in figure coordinates.
#include "ui/office/screens/patients/detail/shared/body_geometry.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A missing value marks a break, which separates the stroke before it from the one after it.
const std::optional<QPointF> br = std::nullopt;
std::optional<QPointF> pt(double x, double y) { return QPointF(x, y); }

// Every complaint gets id 1, so a test that needs distinct ids changes them afterwards. The points
// go through complaintDrawingJson, so the map and hit tests also cover writing and reading the
// stored form.
Complaint drawn(QString description, BodyPoints points, bool completed = false) {
    Complaint c;
    c.id = 1;
    c.description = std::move(description);
    c.isCompleted = completed;
    c.data = complaintDrawingJson(points);
    return c;
}

TEST(BodyGeometryTest, BoxHasTheFigureProportion) {
    EXPECT_DOUBLE_EQ(bodyBoxWidth(550), 400);
    EXPECT_DOUBLE_EQ(bodyBoxWidth(1100), 800);
    // The map is 500 high, so its width is 500 × 800 / 1100 = 363.636.
    EXPECT_NEAR(kBodyMapWidth, 363.6363, 1e-4);
}

TEST(BodyGeometryTest, ScalingKeepsBreaksAndEmptiesWithoutSize) {
    const BodyPoints points{br, pt(0.5, 0.5), br, pt(1, 0)};
    EXPECT_EQ(scaleBodyPoints(points, 400, 550), (BodyPoints{br, pt(200, 275), br, pt(400, 0)}));
    // A box with a zero or negative side gives an empty list, not points collapsed onto a line.
    EXPECT_TRUE(scaleBodyPoints(points, 400, 0).empty());
    EXPECT_TRUE(scaleBodyPoints(points, 0, 550).empty());
    EXPECT_TRUE(scaleBodyPoints(points, -1, 550).empty());
}

TEST(BodyGeometryTest, PositionsAreRelativeAndClampedToTheBox) {
    struct Case {
        QPointF in;
        QPointF out;
    };
    // Each axis is clamped on its own: (-30, 600) in a 400 × 550 box is about (-0.075, 1.09) and
    // becomes (0, 1).
    for (const Case& c : {Case{{200, 275}, {0.5, 0.5}}, Case{{-30, 600}, {0, 1}}, Case{{450, -5}, {1, 0}},
                          Case{{400, 550}, {1, 1}}}) {
        const auto p = relativeBodyPoint(c.in, 400, 550);
        ASSERT_TRUE(p);
        EXPECT_DOUBLE_EQ(p->x(), c.out.x());
        EXPECT_DOUBLE_EQ(p->y(), c.out.y());
    }
    EXPECT_FALSE(relativeBodyPoint({10, 10}, 400, 0));
}

TEST(BodyGeometryTest, StrokesSplitAtBreaksWithoutEmptyOnes) {
    // The leading, doubled and trailing breaks must not leave empty arrays among the strokes.
    const BodyPoints points{br, pt(0.1, 0.2), pt(0.3, 0.4), br, br, pt(0.5, 0.6), br};
    const Json strokes = pointsToStrokes(points);
    EXPECT_EQ(strokes, Json::parse(R"([[{"x":0.1,"y":0.2},{"x":0.3,"y":0.4}],[{"x":0.5,"y":0.6}]])"));
    EXPECT_EQ(pointsToStrokes({}), Json::array());
    EXPECT_EQ(pointsToStrokes({br, br}), Json::array());
    // A lone point still makes a stroke of its own, although the hit test below never matches it.
    EXPECT_EQ(pointsToStrokes({pt(0.7, 0.8)}).size(), 1u);
}

TEST(BodyGeometryTest, StoredDrawingReadsBackAsThePoints) {
    const BodyPoints points{pt(0.1, 0.2), pt(0.3, 0.4), br, pt(0.5, 0.6)};
    // The input carries surplus breaks on purpose: writing drops the outer ones and folds the
    // double one, so what is read back equals the tidy list above.
    const Json data = complaintDrawingJson(BodyPoints{br, pt(0.1, 0.2), pt(0.3, 0.4), br, br, pt(0.5, 0.6), br});
    EXPECT_EQ(data["v"], 1);
    // Comparing with 1 would also accept 1.0, so the number type is checked separately.
    EXPECT_TRUE(data["v"].is_number_integer());
    EXPECT_EQ(data["strokeWidth"], 18);
    EXPECT_TRUE(data["strokes"][0][0]["x"].is_number_float());
    EXPECT_EQ(toNormalizedPoints(data), points);
    EXPECT_EQ(complaintDrawingJson({})["strokes"], Json::array());
}

TEST(BodyGeometryTest, CombinedMapJoinsActiveComplaintsWithOneBreak) {
    // The empty drawing must not add a second break, and the completed one adds no points. The
    // break between A and B keeps (0.3, 0.3) from being joined to (0.4, 0.4).
    const std::vector<Complaint> list{
        drawn(u"A"_qs, {pt(0.1, 0.1), pt(0.2, 0.2), br, pt(0.3, 0.3)}),
        drawn(u"leer"_qs, {}),
        drawn(u"fertig"_qs, {pt(0.9, 0.9), pt(0.8, 0.8)}, true),
        drawn(u"B"_qs, {pt(0.4, 0.4), pt(0.5, 0.5)}),
    };
    EXPECT_EQ(combinedActivePoints(list),
              (BodyPoints{pt(0.1, 0.1), pt(0.2, 0.2), br, pt(0.3, 0.3), br, pt(0.4, 0.4), pt(0.5, 0.5)}));
    EXPECT_TRUE(combinedActivePoints(std::vector<Complaint>{list[1], list[2]}).empty());
}

TEST(BodyGeometryTest, DistanceToSegmentClampsToItsEnds) {
    EXPECT_DOUBLE_EQ(distToSegment({5, 3}, {0, 0}, {10, 0}), 3);
    // The nearest point of the endless line lies before the start, so the distance is taken to (0,
    // 0): √(3² + 4²) = 5. The next case does the same past the other end.
    EXPECT_DOUBLE_EQ(distToSegment({-3, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(distToSegment({13, 4}, {0, 0}, {10, 0}), 5);
    // Shorter than 0.001: the start point.
    EXPECT_DOUBLE_EQ(distToSegment({3, 4}, {0, 0}, {0.0005, 0}), 5);
}

TEST(BodyGeometryTest, HitTestWorksInFigureCoordinates) {
    const double w = kBodyMapWidth;
    // A horizontal stroke at y = 250 from x = 0.2 w to x = 0.8 w, and one ending at the right edge.
    const Complaint across = drawn(u"Rücken"_qs, {pt(0.2, 0.5), pt(0.8, 0.5)});
    // The reach around a stroke is 22 figure units and includes the limit itself; 22.01 already
    // misses.
    EXPECT_TRUE(hitsComplaint(across, {0.5 * w, 250 + 22}));
    EXPECT_FALSE(hitsComplaint(across, {0.5 * w, 250 + 22.01}));
    EXPECT_TRUE(hitsComplaint(across, {0.2 * w - 21.99, 250}));

    const Complaint edge = drawn(u"Arm"_qs, {pt(0.9, 0.1), pt(1, 0.1)});
    const std::vector<Complaint> list{edge};
    // The right edge still belongs to the figure. Just 0.01 further is rejected, although the
    // stroke is well within reach.
    EXPECT_EQ(complaintsAt(list, {w, 50}).size(), 1u);
    EXPECT_TRUE(complaintsAt(list, {w + 0.01, 50}).empty());
    EXPECT_TRUE(complaintsAt(list, {w, -0.01}).empty());

    // A single tap never hits; a break keeps two strokes apart.
    EXPECT_FALSE(hitsComplaint(drawn(u"Tap"_qs, {pt(0.5, 0.5)}), {0.5 * w, 250}));
    // Joined, these two points would form a line straight through the tested position.
    const Complaint gap = drawn(u"Zwei"_qs, {pt(0.1, 0.5), br, pt(0.9, 0.5)});
    EXPECT_FALSE(hitsComplaint(gap, {0.5 * w, 250}));
}

TEST(BodyGeometryTest, CrossingStrokesHitBothActiveComplaintsOnly) {
    const double w = kBodyMapWidth;
    // Both diagonals pass through the middle, and so does the completed horizontal stroke, so only
    // its state can keep it out of the hits.
    std::vector<Complaint> list{drawn(u"Schulter"_qs, {pt(0.2, 0.2), pt(0.8, 0.8)}),
                                drawn(u"Nacken"_qs, {pt(0.8, 0.2), pt(0.2, 0.8)}),
                                drawn(u"Alt"_qs, {pt(0.2, 0.5), pt(0.8, 0.5)}, true)};
    list[1].id = 2;
    const auto hits = complaintsAt(list, {0.5 * w, 250});
    ASSERT_EQ(hits.size(), 2u);
    // Hits come back in the order of the list.
    EXPECT_EQ(hits[0].description, u"Schulter"_qs);
    EXPECT_EQ(hits[1].description, u"Nacken"_qs);
}

TEST(BodyGeometryTest, SummaryAndDetailTexts) {
    Complaint c;
    EXPECT_EQ(complaintSummaryLine(c), u"Ohne Beschreibung"_qs);
    c.description = u"Knie links"_qs;
    EXPECT_EQ(complaintSummaryLine(c), u"Knie links"_qs);
    c.complaintDuration = u"1–4 Wochen"_qs;
    EXPECT_EQ(complaintSummaryLine(c), u"Knie links · seit 1–4 Wochen"_qs);

    // Description and duration belong to the summary line and yield no detail lines.
    EXPECT_TRUE(complaintDetailLines(c).isEmpty());
    c.painLevel = 7;
    c.painCharacter = {u"stechend"_qs, u"dumpf"_qs};
    EXPECT_EQ(complaintDetailLines(c), (QStringList{u"Schmerzstärke: 7/10"_qs, u"Schmerzcharakter: stechend, dumpf"_qs}));

    EXPECT_EQ(complaintsMapSummary(1, 2), u"1 aktive Beschwerde · 2 abgeschlossen"_qs);
    // With nothing completed, the second half of the text is left out.
    EXPECT_EQ(complaintsMapSummary(3, 0), u"3 aktive Beschwerden"_qs);
}

}  // namespace
}  // namespace halvex
