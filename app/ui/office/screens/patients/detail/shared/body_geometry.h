#pragma once

#include "data/entities/db/base_entity.h"
#include "data/entities/db/complaint.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace halvex {

// The body figure's proportion: stored drawings are fractions of an 800 × 1100 box.
inline constexpr double kBodyAspect = 800.0 / 1100.0;
// The complaints body map: figure height, width and how far from a stroke the pointer still hits it.
inline constexpr double kBodyMapHeight = 500.0;
inline constexpr double kBodyMapWidth = kBodyMapHeight * kBodyAspect;
inline constexpr double kBodyMapHitDistance = 22.0;

// Width of the drawing box of this height.
inline double bodyBoxWidth(double height) { return height / 1100.0 * 800.0; }

// The relative points in pixels of a box of w × h; breaks stay in place; empty for a box without size.
BodyPoints scaleBodyPoints(const BodyPoints& points, double width, double height);

// The position in a box of w × h as a fraction 0..1 on each axis (clamped); none without size.
std::optional<QPointF> relativeBodyPoint(QPointF position, double width, double height);

// The drawn points as strokes [[{"x", "y"}, …], …]: breaks close a stroke, no stroke is empty.
Json pointsToStrokes(const BodyPoints& points);

// The stored drawing of a complaint: {"v": 1, "strokeWidth": 18, "strokes": …}.
Json complaintDrawingJson(const BodyPoints& points);

// The points of the active complaints in list order, one break between two complaints' points.
BodyPoints combinedActivePoints(std::span<const Complaint> complaints);

// Distance from p to the segment a–b; a segment shorter than 0.001 counts as its start point.
double distToSegment(QPointF p, QPointF a, QPointF b);

// True when a segment of the complaint's drawing (scaled to the figure size) lies within the hit
// distance of the position in figure coordinates. A single point never hits.
bool hitsComplaint(const Complaint& complaint, QPointF figurePosition, QSizeF figure = {kBodyMapWidth, kBodyMapHeight});

// The active complaints hit at the position in figure coordinates; none outside the figure.
std::vector<Complaint> complaintsAt(std::span<const Complaint> complaints, QPointF figurePosition,
                                    QSizeF figure = {kBodyMapWidth, kBodyMapHeight});

// "Rücken · seit 1–4 Wochen"; "Ohne Beschreibung" without a description.
QString complaintSummaryLine(const Complaint& complaint);
// The long-press dialog's lines of one complaint: pain level and pain characters, when set.
QStringList complaintDetailLines(const Complaint& complaint);
// "2 aktive Beschwerden · 1 abgeschlossen".
QString complaintsMapSummary(int active, int completed);

}  // namespace halvex
