/*
 * Converts body drawings between stored fractions, pixels and JSON, finds the complaints under a
 * pointer, and words their summaries. In a point list an empty entry marks a break, and the
 * functions that walk the points keep it from being joined into a line. For a pointer,
 * complaintsAt() picks the candidates, hitsComplaint() scales their strokes to the figure, and
 * distToSegment() measures each piece.
 */
#include "ui/office/screens/patients/detail/shared/body_geometry.h"

#include <algorithm>
#include <cmath>

namespace halvex {

// The point (0.5, 0.25) in a box of 800 × 1100 becomes (400, 275).
BodyPoints scaleBodyPoints(const BodyPoints& points, double width, double height) {
    BodyPoints out;
    if (width <= 0 || height <= 0) return out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back(p ? std::optional(QPointF(p->x() * width, p->y() * height)) : std::nullopt);
    return out;
}

// A drag that leaves the box sticks to its edge: x = 440 in a width of 400 gives 1.0, x = -10
// gives 0.0. The size check also prevents a division by zero.
std::optional<QPointF> relativeBodyPoint(QPointF position, double width, double height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    return QPointF(std::clamp(position.x() / width, 0.0, 1.0), std::clamp(position.y() / height, 0.0, 1.0));
}

// Points a, b, break, break, c become [[a, b], [c]]: the second break finds no open stroke and
// adds nothing.
Json pointsToStrokes(const BodyPoints& points) {
    Json strokes = Json::array();
    Json current = Json::array();
    for (const auto& p : points) {
        if (p) {
            current.push_back(Json{{"x", p->x()}, {"y", p->y()}});
        } else if (!current.empty()) {
            strokes.push_back(std::move(current));
            current = Json::array();
        }
    }
    // The last stroke usually has no break after it, so it is closed here.
    if (!current.empty()) strokes.push_back(std::move(current));
    return strokes;
}

Json complaintDrawingJson(const BodyPoints& points) {
    return Json{{"v", 1}, {"strokeWidth", 18}, {"strokes", pointsToStrokes(points)}};
}

BodyPoints combinedActivePoints(std::span<const Complaint> complaints) {
    BodyPoints out;
    for (const Complaint& c : complaints) {
        if (c.isCompleted) continue;
        const BodyPoints points = c.toNormalizedPoints();
        if (points.empty()) continue;
        // Without the break, a line would run from the last point of one complaint to the first of
        // the next. Complaints without points were skipped above, so they add no extra break.
        if (!out.empty()) out.emplace_back(std::nullopt);
        out.insert(out.end(), points.begin(), points.end());
    }
    return out;
}

double distToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    // Squared length, hence the limit of 0.000001 for 0.001; it keeps repeated points from
    // dividing by zero.
    const double s = QPointF::dotProduct(d, d);
    QPointF closest = a;
    if (s >= 0.000001) {
        // The share of the way from a to b at which p projects, held to the segment's ends. For a
        // = (0, 0) and b = (10, 0), p = (5, 3) gives 0.5 and distance 3, while p = (13, 4) gives
        // 1.3, clamped to 1, and distance 5.
        const double t = std::clamp(QPointF::dotProduct(p - a, d) / s, 0.0, 1.0);
        closest = a + t * d;
    }
    return std::hypot(p.x() - closest.x(), p.y() - closest.y());
}

bool hitsComplaint(const Complaint& complaint, QPointF figurePosition, QSizeF figure) {
    std::optional<QPointF> previous;
    for (const auto& p : complaint.toNormalizedPoints()) {
        if (!p) {
            // Forgetting the previous point keeps the gap between two strokes from being hit.
            previous.reset();
            continue;
        }
        // Scaled before measuring, so the hit distance means figure units on both axes.
        const QPointF current(p->x() * figure.width(), p->y() * figure.height());
        if (previous && distToSegment(figurePosition, *previous, current) <= kBodyMapHitDistance) return true;
        previous = current;
    }
    return false;
}

std::vector<Complaint> complaintsAt(std::span<const Complaint> complaints, QPointF figurePosition, QSizeF figure) {
    std::vector<Complaint> out;
    // Needed because a stroke near the edge would otherwise be hit from just outside; the border
    // itself still counts as inside.
    if (figurePosition.x() < 0 || figurePosition.y() < 0 || figurePosition.x() > figure.width() ||
        figurePosition.y() > figure.height())
        return out;
    for (const Complaint& c : complaints)
        if (!c.isCompleted && hitsComplaint(c, figurePosition, figure)) out.push_back(c);
    return out;
}

QString complaintSummaryLine(const Complaint& complaint) {
    QStringList parts{complaint.description.isEmpty() ? u"Ohne Beschreibung"_qs : complaint.description};
    if (!complaint.complaintDuration.isEmpty()) parts << u"seit "_qs + complaint.complaintDuration;
    return parts.join(u" · "_qs);
}

QStringList complaintDetailLines(const Complaint& complaint) {
    QStringList out;
    // Tests whether a level is set, not its value, so a level of 0 still gives "0/10".
    if (complaint.painLevel) out << u"Schmerzstärke: "_qs + QString::number(*complaint.painLevel) + u"/10"_qs;
    if (!complaint.painCharacter.isEmpty()) out << u"Schmerzcharakter: "_qs + complaint.painCharacter.join(u", "_qs);
    return out;
}

QString complaintsMapSummary(int active, int completed) {
    QString out = QString::number(active) + u" aktive Beschwerde"_qs;
    // Zero takes the plural too: "0 aktive Beschwerden", but "1 aktive Beschwerde".
    if (active != 1) out += u'n';
    if (completed > 0) out += u" · "_qs + QString::number(completed) + u" abgeschlossen"_qs;
    return out;
}

}  // namespace halvex
