/*
 * Keeps the state of one planner day column and turns property writes, store changes and pointer
 * moves into ghosts, backgrounds and signals for QML. A property write goes through changed(),
 * which refreshes the column data and the ghosts at once but leaves the backgrounds to a zero
 * timer. Pointer and drag calls only move the hover and drag times and end in updateGhosts().
 * Geometry and blocking rules come from the finder functions, which work on the shared m_column.
 * The painter listens for backgroundsChanged and draws the shapes the model has ready, so
 * rebuildBackgrounds() must have run before a new picture can appear.
 */
#include "ui/office/screens/patients/detail/addappointment/views/finder_calendar_detector_model.h"

#include "core/clock.h"
#include "data/services/holiday/holiday_service.h"
#include "ui/shared/views/event/appointment_tile_values.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace halvex {

namespace {


HolidayServiceImpl& holidays() {
    // Constructed on the first holiday question and then shared by the models, instead of one
    // service per column.
    static HolidayServiceImpl service;
    return service;
}

std::optional<qint64> idFrom(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 id = v.toLongLong(&ok);
    // Text that is no number gives nullopt rather than 0, so a failed conversion cannot pass for a
    // real id.
    return ok ? std::optional(id) : std::nullopt;
}

Timestamp localStamp(const QDateTime& t) { return Timestamp::fromQDateTime(t).toLocal(); }

}  // namespace

QString calendarEntryTypeName(CalendarEntryType type) {
    switch (type) {
    case CalendarEntryType::therapistBlocked: return u"therapistBlocked"_qs;
    case CalendarEntryType::patientOld: return u"patientOld"_qs;
    case CalendarEntryType::patientAvailable: return u"patientAvailable"_qs;
    case CalendarEntryType::patientNew: return u"patientNew"_qs;
    case CalendarEntryType::appointmentSuggestion: return u"appointmentSuggestion"_qs;
    }
    // Reached only for a value outside the enum; the switch has no default, so the compiler can
    // warn when a new member lacks a name.
    return {};
}

QVariantMap plannerTherapistToQml(const Therapist& t) {
    // A missing id becomes an invalid QVariant, which idFrom() reads back as nullopt, so the id
    // survives the round trip through QML.
    return {{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
            {u"color"_qs, int(t.color)},
            {u"firstName"_qs, t.firstName},
            {u"lastName"_qs, t.lastName},
            {u"name"_qs, t.formattedName()}};
}

Therapist plannerTherapistFromQml(const QVariant& value) {
    // A value that is no map yields an empty one, and the result is a therapist without id or
    // names. The "name" entry is not read back, because it is derived from the other fields.
    const QVariantMap m = value.toMap();
    Therapist t;
    t.id = idFrom(m.value(u"id"_qs));
    t.color = m.value(u"color"_qs).toLongLong();
    t.firstName = m.value(u"firstName"_qs).toString();
    t.lastName = m.value(u"lastName"_qs).toString();
    return t;
}

// ---- PlannerPreviewStore

PlannerPreviewStore::PlannerPreviewStore(TimelineEventStore<PreviewCalendarEvent>& store, QObject* parent)
    : TimelineStoreFacadeOf<PreviewCalendarEvent>(
          store,
          [](const PreviewCalendarEvent& p) {
              return QVariant(QVariantMap{{u"therapistId"_qs, p.therapistId ? QVariant(*p.therapistId) : QVariant()},
                                          {u"type"_qs, calendarEntryTypeName(p.type)},
                                          {u"prescriptionId"_qs, p.prescriptionId ? QVariant(*p.prescriptionId) : QVariant()}});
          },
          parent) {
    setLayout([](const DayEvents<PreviewCalendarEvent>& events, const TimelineColumnGeometry& g) {
        std::vector<TimelineEvent<PreviewCalendarEvent>> tiles;
        for (const auto& e : events) {
            // An entry without payload has no type, matches neither of the skipped kinds and
            // therefore stays a tile.
            const auto type = e.payload ? std::optional(e.payload->type) : std::nullopt;
            if (type == CalendarEntryType::patientAvailable || type == CalendarEntryType::therapistBlocked) continue;
            tiles.push_back(e);
        }
        return layoutTimelineEvents<PreviewCalendarEvent>({.endHour = g.endHour,
                                                           .events = std::move(tiles),
                                                           .heightPerMinute = g.heightPerMinute,
                                                           .startHour = g.startHour,
                                                           .width = g.width});
    });
}

// ---- FinderCalendarDetectorModel

FinderCalendarDetectorModel::FinderCalendarDetectorModel(QObject* parent) : QObject(parent) { updateGhosts(); }

void FinderCalendarDetectorModel::setStore(PlannerPreviewStore* store) {
    if (store == m_store) return;
    m_store = store;
    // The day subscriptions belong to one store and one date, so these two setters ask for new
    // ones; the other setters leave them alone.
    changed(true);
}
void FinderCalendarDetectorModel::setDate(const QDateTime& d) {
    if (d == m_date) return;
    m_date = d;
    changed(true);
}
void FinderCalendarDetectorModel::setWidth(double v) {
    if (v == m_column.width) return;
    m_column.width = v;
    changed();
}
void FinderCalendarDetectorModel::setHeight(double v) {
    if (v == m_column.height) return;
    m_column.height = v;
    changed();
}
void FinderCalendarDetectorModel::setHeightPerMinute(double v) {
    if (v == m_column.heightPerMinute) return;
    m_column.heightPerMinute = v;
    changed();
}
void FinderCalendarDetectorModel::setStartHour(int v) {
    if (v == m_column.startHour) return;
    m_column.startHour = v;
    changed();
}
void FinderCalendarDetectorModel::setStepMinutes(int v) {
    if (v == m_column.stepMinutes) return;
    m_column.stepMinutes = v;
    changed();
}
void FinderCalendarDetectorModel::setDurationMinutes(int v) {
    if (v == m_column.durationMinutes) return;
    m_column.durationMinutes = v;
    changed();
}
void FinderCalendarDetectorModel::setTherapist(const QVariant& v) {
    if (v == m_therapistValue) return;
    // The raw value is kept beside the parsed therapist: the getter returns it, and the next write
    // is compared with it.
    m_therapistValue = v;
    m_column.therapist = plannerTherapistFromQml(v);
    changed();
}
void FinderCalendarDetectorModel::setOtherTherapists(const QVariantList& v) {
    if (v == m_otherValues) return;
    m_otherValues = v;
    m_column.otherTherapists.clear();
    for (const QVariant& t : v) m_column.otherTherapists.push_back(plannerTherapistFromQml(t));
    changed();
}
void FinderCalendarDetectorModel::setPostalCode(const QString& v) {
    if (v == m_postalCode) return;
    m_postalCode = v;
    changed();
}
void FinderCalendarDetectorModel::setSchedulingMode(const QString& v) {
    // Case and outer blanks are ignored, so " Roster " selects roster mode; any other text, the
    // empty one included, means fixed.
    const bool roster = v.trimmed().toLower() == u"roster";
    if (roster == m_roster) return;
    m_roster = roster;
    changed();
}
void FinderCalendarDetectorModel::setShowWeekends(bool v) {
    if (v == m_showWeekends) return;
    m_showWeekends = v;
    changed();
}
void FinderCalendarDetectorModel::setColumnIndex(int v) {
    if (v == m_columnIndex) return;
    m_columnIndex = v;
    changed();
}
void FinderCalendarDetectorModel::setColumnCount(int v) {
    if (v == m_columnCount) return;
    // Zero and negative counts are stored as 1, so there is at least one column for the neighbour
    // and edge arithmetic.
    m_columnCount = std::max(1, v);
    changed();
}
void FinderCalendarDetectorModel::setColumnPrescriptionIds(const QVariantList& v) {
    if (v == m_columnIdValues) return;
    m_columnIdValues = v;
    m_columnIds.clear();
    // Null ids keep their place in the list, because the position is the column index that
    // filterFor() looks up.
    for (const QVariant& id : v) m_columnIds.push_back(idFrom(id));
    changed();
}

void FinderCalendarDetectorModel::changed(bool relisten) {
    // The order matters: the ghosts read the events and the holiday flag that rebuildColumn()
    // sets, and inputsChanged goes out last so that its handlers see the new column. The
    // backgrounds may still be the old ones at that moment.
    if (relisten) relistenDays();
    rebuildColumn();
    updateGhosts();
    schedule();
    Q_EMIT inputsChanged();
}

// Property writes come in bursts (a column is set up property by property): the backgrounds are built
// once after the burst.
void FinderCalendarDetectorModel::schedule() {
    if (m_pending) return;
    m_pending = true;
    // Zero milliseconds means the next pass of the event loop, after the running burst of writes.
    // With this as context the call is dropped if the model is destroyed first, and the inner
    // check skips the work if flush() has already done it.
    QTimer::singleShot(0, this, [this] {
        if (m_pending) rebuildBackgrounds();
    });
}

void FinderCalendarDetectorModel::flush() {
    if (m_pending) rebuildBackgrounds();
}

void FinderCalendarDetectorModel::relistenDays() {
    // Emptied before the guard, so a model that loses its store or date also holds no
    // subscriptions for the old one.
    m_days.clear();
    if (!m_store || !m_date.isValid()) return;
    const QDate day = m_date.date();
    for (int offset : {-1, 0, 1})
        m_days.push_back(m_store->listenDay(day.addDays(offset), this, [this, offset] {
            // Only the column's own day feeds the events and the status text. A change on the day
            // before or after can alter just the shape of the background corners, so scheduling a
            // rebuild is enough.
            if (offset == 0) {
                rebuildColumn();
                updateGhosts();
            }
            schedule();
        }));
}

bool FinderCalendarDetectorModel::isHolidayOn(const QDate& day) const {
    // Roster mode answers false for every day, which lifts the holiday block from the column and
    // from its neighbours alike.
    if (m_roster || !day.isValid()) return false;
    return holidays().isHoliday(day, m_postalCode.isEmpty() ? std::nullopt : std::optional(m_postalCode));
}

std::optional<finder::ColumnFilter> FinderCalendarDetectorModel::filterFor(int index) const {
    // No ids means no filter at all, which differs from a filter holding a null id. With ids {7,
    // null}, index 0 filters on 7 and index 1 on "no prescription". An index outside the list
    // falls back to this column's own id, and if that is outside too, nothing is filtered.
    if (m_columnIds.empty()) return std::nullopt;
    if (index >= 0 && index < int(m_columnIds.size())) return finder::ColumnFilter{m_columnIds[index]};
    if (m_columnIndex >= 0 && m_columnIndex < int(m_columnIds.size())) return finder::ColumnFilter{m_columnIds[m_columnIndex]};
    return std::nullopt;
}

void FinderCalendarDetectorModel::rebuildColumn() {
    const QDate day = m_date.isValid() ? m_date.date() : QDate();
    const bool dayChanged = day != m_column.date;
    m_column.date = day;
    m_column.isHoliday = isHolidayOn(day);
    std::vector<finder::PreviewEvent> events;
    if (m_store && day.isValid()) events = m_store->store().eventsOnDay(day).list();
    m_column.events = finder::applyFilter(events, filterFor(m_columnIndex));
    // Hover and drag times carry the old date, so they are dropped when the day changes. A refresh
    // of the same day keeps them, and a running drag survives a store update. Callers run
    // updateGhosts() afterwards to publish the result.
    if (dayChanged) {
        m_hoverTime.reset();
        m_dragTime.reset();
        m_dragRange.reset();
        m_dragBlocked = false;
    }
}

std::vector<DateTimeRange> FinderCalendarDetectorModel::neighbourColored(bool left) const {
    if (!m_store || !m_column.date.isValid()) return {};
    // The neighbour may lie on another day: with three columns, the left neighbour of column 0 is
    // column 2 of the day before.
    const finder::NeighbourColumn n = finder::neighbourColumn(left, m_columnIndex, m_columnCount);
    const QDate day = m_column.date.addDays(n.dayOffset);
    // A holiday has no coloured ranges to join. The same-day case needs no check, because
    // rebuildBackgrounds() asks for neighbours only when this column's day is no holiday.
    if (n.dayOffset != 0 && isHolidayOn(day)) return {};
    const std::vector<finder::PreviewEvent> events =
        finder::applyFilter(m_store->store().eventsOnDay(day).list(), filterFor(n.columnIndex));
    // The neighbour's entries are split with this column's therapists and start hour, so both
    // sides of the shared edge are judged by the same rule.
    return finder::coloredRanges(
        finder::splitDayRangesPerTherapist(events, m_column.orderedTherapists(), m_column.startHour, day));
}

void FinderCalendarDetectorModel::rebuildBackgrounds() {
    // Cleared first, so that a change made by a backgroundsChanged handler can schedule another
    // rebuild.
    m_pending = false;
    finder::BackgroundInputs in{.column = &m_column,
                                .columnIndex = m_columnIndex,
                                .columnCount = m_columnCount,
                                .showWeekends = m_showWeekends};
    if (!m_column.isHoliday && m_column.date.isValid() && m_column.height > 0) {
        in.left = neighbourColored(true);
        in.right = neighbourColored(false);
    }
    std::vector<finder::BackgroundShape> next;
    // Without a date or a positive size the list stays empty, which also removes shapes drawn
    // earlier.
    if (m_column.date.isValid() && m_column.height > 0 && m_column.width > 0) next = finder::buildBackgrounds(in);
    const bool same = next == m_shapes;
    m_shapes = std::move(next);
    // Equal shapes cause no repaint. The very first build is announced even when it is empty,
    // which lifts the revision from 0 to 1.
    if (same && m_backgroundRevision > 0) return;
    ++m_backgroundRevision;
    Q_EMIT backgroundsChanged();
}

void FinderCalendarDetectorModel::updateGhosts() {
    const auto& c = m_column;
    // A drag hides the hover ghost but leaves m_hoverTime in place, so the ghost can return after
    // the drop.
    const bool hoverShown = m_hoverTime && !m_dragTime;
    QVariantMap hover{{u"shown"_qs, hoverShown}};
    if (hoverShown) {
        hover.insert(u"top"_qs, c.ghostTop(*m_hoverTime));
        // ghostHeight() takes 2 px off the slot and turns negative when the slot is lower than
        // that, for example before heightPerMinute is set.
        hover.insert(u"height"_qs, std::max(0.0, c.ghostHeight()));
        hover.insert(u"blocked"_qs, c.isHardBlocked(*m_hoverTime));
    }
    QVariantMap drag{{u"shown"_qs, m_dragTime.has_value()}};
    if (m_dragTime) {
        drag.insert(u"top"_qs, c.ghostTop(*m_dragTime));
        drag.insert(u"height"_qs, std::max(0.0, c.ghostHeight()));
        drag.insert(u"blocked"_qs, m_dragBlocked);
        drag.insert(u"text"_qs, finder::hhmm(*m_dragTime));
    }
    QString label;
    if (m_dragTime)
        label = c.statusText(*m_dragTime, m_dragRange);
    else if (m_hoverTime)
        label = c.statusText(*m_hoverTime);
    const std::optional<QDateTime> at = m_dragTime ? m_dragTime : m_hoverTime;
    // The status text may end in " · " and a therapist's name, so "available" tests the beginning
    // of the label instead of the whole.
    QVariantMap bubble{{u"shown"_qs, !label.isEmpty()},
                       {u"top"_qs, c.bubbleOffset(at)},
                       {u"text"_qs, label},
                       {u"available"_qs, label.startsWith(finder::kStatusAvailable)}};
    // Pointer moves and store updates often change nothing visible; the comparison spares the QML
    // bindings a signal in that case.
    if (hover == m_hoverGhost && drag == m_dragGhost && bubble == m_bubble && label == m_label) return;
    m_hoverGhost = std::move(hover);
    m_dragGhost = std::move(drag);
    m_bubble = std::move(bubble);
    m_label = std::move(label);
    Q_EMIT ghostsChanged();
}

QDateTime FinderCalendarDetectorModel::timeAt(double y) const { return m_column.timeAt(y).value_or(QDateTime()); }

QString FinderCalendarDetectorModel::statusAt(const QDateTime& t) const { return t.isValid() ? m_column.statusText(t) : QString(); }

void FinderCalendarDetectorModel::hover(double, double y) {
    // Hover stands still while a slot is dragged; its last time comes back after the drop.
    if (m_dragTime || plannerSlotDragging().value()) return;
    const std::optional<QDateTime> t = m_column.timeAt(y);
    // Times are snapped to steps, so moving within one step ends here without touching the ghosts.
    if (t == m_hoverTime) return;
    m_hoverTime = t;
    updateGhosts();
}

void FinderCalendarDetectorModel::leave() {
    if (!m_hoverTime) return;
    m_hoverTime.reset();
    updateGhosts();
}

void FinderCalendarDetectorModel::tap(double, double y) {
    const std::optional<QDateTime> t = m_column.timeAt(y);
    if (!t) return;
    // The blocked test comes first, so a blocked slot gets its message even if it would also run
    // past the column's end. A free slot that does not fit is ignored without a signal.
    if (m_column.isHardBlocked(*t)) {
        Q_EMIT blockedTapped(finder::blockedToastText(m_column.statusText(*t)));
        return;
    }
    if (!m_column.fitsInVisibleDay(*t)) return;
    // Widened to 64 bits before the multiplication by 60, as addSecs() takes a qint64.
    Q_EMIT slotTapped(*t, t->addSecs(qint64(m_column.durationMinutes) * 60));
}

void FinderCalendarDetectorModel::dragMove(const QDateTime& rangeStart, const QDateTime& rangeEnd, double x, double y) {
    // Outside the column the last ghost stays where it is; dragLeave() is what removes it.
    if (!m_column.isWithinThisDay(QPointF(x, y))) return;
    const std::optional<QDateTime> t = m_column.timeAt(y);
    if (!t) return;
    const DateTimeRange range{localStamp(rangeStart), localStamp(rangeEnd)};
    // The slot's former range is passed along so that the dragged entry does not block its own
    // move, for example from 9:00 to 9:15 with a length of 30 minutes.
    const bool blocked = m_column.isHardBlocked(*t, range) || !m_column.fitsInVisibleDay(*t);
    if (t == m_dragTime && m_dragRange && m_dragRange->start.isSameInstant(range.start) &&
        m_dragRange->end.isSameInstant(range.end) && blocked == m_dragBlocked)
        return;
    m_dragTime = t;
    m_dragRange = range;
    m_dragBlocked = blocked;
    updateGhosts();
}

void FinderCalendarDetectorModel::dragLeave() {
    m_dragTime.reset();
    m_dragRange.reset();
    m_dragBlocked = false;
    updateGhosts();
}

void FinderCalendarDetectorModel::drop() {
    // Copied before dragLeave() resets the members. The ghost thus disappears after every drop,
    // including one that is refused because it was blocked or never had a valid position.
    const std::optional<QDateTime> t = m_dragTime;
    const std::optional<DateTimeRange> range = m_dragRange;
    const bool blocked = m_dragBlocked;
    dragLeave();
    if (!t || !range || blocked) return;
    const QDateTime end = t->addSecs(qint64(m_column.durationMinutes) * 60);
    Q_EMIT slotDropped(range->start.toQDateTime().toLocalTime(), range->end.toQDateTime().toLocalTime(), *t, end);
}

// ---- FinderCalendarRules

QVariantMap FinderCalendarRules::weekGrid(double width, bool showWeekends, int openingHour, int closingHour,
                                          int durationMinutes, int weekCount) const {
    const finder::WeekGrid g = finder::weekGrid(width, showWeekends, openingHour, closingHour, durationMinutes, weekCount);
    return {{u"perRow"_qs, g.perRow},
            {u"boxWidth"_qs, g.boxWidth},
            {u"boxHeight"_qs, g.boxHeight},
            {u"rows"_qs, g.rows},
            {u"height"_qs, g.height}};
}

QDateTime FinderCalendarRules::weekFirstDay(int index) const {
    return QDateTime(finder::weekFirstDay(Clock::now().toLocal().date(), index), QTime(0, 0));
}

bool FinderCalendarRules::isToday(const QDateTime& day) const {
    // Converted to local time before the dates are compared: 23:30 UTC is already the next day at
    // UTC+1.
    return day.isValid() && day.toLocalTime().date() == Clock::now().toLocal().date();
}

// ---- Painting

QPainterPath finderRoundedBox(const QRectF& r, bool tlOn, bool trOn, bool blOn, bool brOn, double radius) {
    // The outline runs clockwise from the top edge. Qt counts angles counter-clockwise from three
    // o'clock, hence the sweeps of -90. With a right edge at 100 and a radius of 8, the top line
    // stops at x = 92 and the arc ends at (100, 8). Corners that are off get radius 0 and a plain
    // line. The radius must fit the box, because it is not limited here.
    QPainterPath p;
    const double tl = tlOn ? radius : 0, tr = trOn ? radius : 0, bl = blOn ? radius : 0, br = brOn ? radius : 0;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    if (tr > 0) p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0) p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0) p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

QPainterPath finderConcaveCorner(const QRectF& r, finder::Corner corner) {
    using finder::Corner;
    // An 8 px radius that does not fit the shape is scaled down to it, as a rounded rectangle would be.
    const double radius = std::min({8.0, r.width(), r.height()});
    QPainterPath box;
    box.addRect(r);
    // Taking the rounded box out of the full one leaves just the sliver at the single rounded
    // corner. For the 8 by 6 px pieces from buildBackgrounds() the radius becomes 6.
    return box.subtracted(finderRoundedBox(r, corner == Corner::topLeft, corner == Corner::topRight,
                                           corner == Corner::bottomLeft, corner == Corner::bottomRight, radius));
}

FinderBackgroundPainter::FinderBackgroundPainter(QQuickItem* parent) : RasterPaintedItem(parent) {
    setAntialiasing(true);
}

void FinderBackgroundPainter::setModel(FinderCalendarDetectorModel* model) {
    if (model == m_model) return;
    // The old model's connection is cut first; otherwise it would go on triggering repaints for
    // shapes no longer shown.
    QObject::disconnect(m_connection);
    m_model = model;
    if (model) m_connection = connect(model, &FinderCalendarDetectorModel::backgroundsChanged, this, [this] { update(); });
    update();
    Q_EMIT modelChanged();
}

void FinderBackgroundPainter::paint(QPainter* painter) {
    ++m_paintCount;
    Q_EMIT painted();
    // The pointer is a QPointer, so a model destroyed before the painter reads as null and nothing
    // is drawn.
    if (!m_model) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const auto& p : m_model->shapes()) {
        painter->setBrush(p.color);
        if (p.kind == finder::BackgroundShape::Kind::box) {
            // Limited to half of each side because two rounded corners can share a side: a box 4
            // px high gets a radius of 2.
            const double radius = std::min({8.0, p.rect.width() / 2, p.rect.height() / 2});
            painter->drawPath(
                finderRoundedBox(p.rect, p.roundTopLeft, p.roundTopRight, p.roundBottomLeft, p.roundBottomRight, radius));
        } else {
            painter->drawPath(finderConcaveCorner(p.rect, p.cutCorner));
        }
    }
}

}  // namespace halvex
