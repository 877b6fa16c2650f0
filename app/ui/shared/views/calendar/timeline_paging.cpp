/*
 * Turns a range of calendar dates into numbered pages of one or seven days, and months into the
 * rows and cells of a grid. TimelinePageRange holds the arithmetic on plain dates; TimelinePager
 * keeps one such range, rebuilds it when a setter changes an input, and reports the difference to
 * its views as inserted, removed or reset rows. The QML-facing methods convert each date-time to
 * its local date on the way in and return local midnights. Pages are identified by their first
 * day, the anchor, so a date is anchored before it is clamped or counted.
 */
#include "ui/shared/views/calendar/timeline_paging.h"

#include "core/clock.h"

#include <algorithm>

namespace halvex {

namespace {

// Converts to local time before taking the date, since a UTC value near midnight may belong to
// another local day. An invalid date-time gives a null date.
QDate localDate(const QDateTime& d) { return d.isValid() ? d.toLocalTime().date() : QDate(); }
QDateTime localMidnight(const QDate& d) { return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime(); }

}  // namespace

// Signed: negative when b lies before a, which recompute() uses to tell added front pages from
// removed ones.
int timelineDaysBetween(const QDate& a, const QDate& b) { return int(a.daysTo(b)); }

QDate TimelinePageRange::anchorOf(const QDate& d) const {
    if (daysPerPage != 7) return d;
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday moves by 1 - 3 = -2 days.
    if (alignToMonday || !minAnchor.isValid()) return d.addDays(1 - d.dayOfWeek());
    const qint64 offset = minAnchor.daysTo(d);
    // Rounds down also before the minimum, where plain division would round towards zero: offset
    // -1 gives -(7 / 7) = -1, and -8 gives -(14 / 7) = -2.
    const qint64 page = offset >= 0 ? offset / 7 : -((-offset + 6) / 7);
    return minAnchor.addDays(page * 7);
}

QDate TimelinePageRange::clampAnchor(const QDate& d) const {
    if (d < minAnchor) return minAnchor;
    if (d > maxAnchor) return maxAnchor;
    return d;
}

int TimelinePageRange::pageIndexFor(const QDate& d) const {
    // Both dates are page starts here, so the difference divides evenly by daysPerPage.
    const int page = timelineDaysBetween(minAnchor, clampAnchor(anchorOf(d))) / daysPerPage;
    return std::clamp(page, 0, pageCount - 1);
}

// Not clamped: a page outside the range gives a date outside it. The 64-bit product can't overflow
// for any int page.
QDate TimelinePageRange::dateForPage(int page) const { return minAnchor.addDays(qint64(page) * daysPerPage); }

std::vector<QDate> TimelinePageRange::visibleDatesFor(int page, bool includeWeekends) const {
    std::vector<QDate> out;
    const QDate first = dateForPage(page);
    for (int i = 0; i < daysPerPage; ++i) {
        const QDate d = first.addDays(i);
        if (includeWeekends || d.dayOfWeek() < 6) out.push_back(d);
    }
    return out;
}

TimelinePageRange TimelinePageRange::compute(int daysPerPage, const QDate& minDate, const std::optional<QDate>& maxDate,
                                             const QDate& initialDate, bool alignToMonday) {
    TimelinePageRange r;
    // Any value but 7 counts as 1, so later divisions never meet a zero.
    r.daysPerPage = daysPerPage == 7 ? 7 : 1;
    r.alignToMonday = alignToMonday;
    // anchorOf() reads the fields set above, and for unaligned weeks it counts from minAnchor, so
    // minAnchor is set directly in that case and before maxAnchor is computed.
    r.minAnchor = r.daysPerPage == 7 && !alignToMonday ? minDate : r.anchorOf(minDate);
    r.maxAnchor = r.anchorOf(maxDate && maxDate->isValid() ? *maxDate : initialDate.addYears(5));
    // A maximum before the minimum leaves the one page of the minimum.
    if (r.maxAnchor < r.minAnchor) r.maxAnchor = r.minAnchor;
    // Both ends are included, hence the + 1; the count is at least 1, which the clamp in
    // pageIndexFor() needs.
    r.pageCount = timelineDaysBetween(r.minAnchor, r.maxAnchor) / r.daysPerPage + 1;
    return r;
}

TimelinePager::TimelinePager(QObject* parent) : QAbstractListModel(parent) {
    const QDate today = QDate::currentDate();
    m_minDate = m_initialDate = localMidnight(today);
    m_range = TimelinePageRange::compute(1, today, std::nullopt, today);
}

int TimelinePager::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_range.pageCount; }

QVariant TimelinePager::data(const QModelIndex& index, int role) const {
    // The row is checked against the current page count, so an index kept from a longer range
    // gives an empty value.
    if (!index.isValid() || index.row() >= m_range.pageCount) return {};
    if (role == PageDateRole) return localMidnight(m_range.dateForPage(index.row()));
    if (role == PageIndexRole) return index.row();
    return {};
}

QHash<int, QByteArray> TimelinePager::roleNames() const {
    return {{PageDateRole, "pageDate"}, {PageIndexRole, "pageIndex"}};
}

void TimelinePager::setDaysPerPage(int days) {
    if (days == m_daysPerPage) return;
    // Stored as given; compute() decides which page length it stands for.
    m_daysPerPage = days;
    recompute();
    Q_EMIT configChanged();
}
void TimelinePager::setMinDate(const QDateTime& d) {
    // Compares local dates only, so a new time on the same day changes nothing, not even the
    // stored value.
    if (localDate(d) == localDate(m_minDate)) return;
    m_minDate = d;
    recompute();
    Q_EMIT configChanged();
}
void TimelinePager::setMaxDate(const QDateTime& d) {
    // Two invalid values both give a null date and count as equal, so clearing an absent maximum
    // does nothing.
    if (localDate(d) == localDate(m_maxDate)) return;
    m_maxDate = d;
    recompute();
    Q_EMIT configChanged();
}
void TimelinePager::setInitialDate(const QDateTime& d) {
    if (localDate(d) == localDate(m_initialDate)) return;
    // Moves the range only while no maximum is set.
    m_initialDate = d;
    recompute();
    Q_EMIT configChanged();
}

void TimelinePager::setAlignToMonday(bool align) {
    if (align == m_alignToMonday) return;
    m_alignToMonday = align;
    recompute();
    Q_EMIT configChanged();
}

void TimelinePager::recompute() {
    const QDate maxDate = localDate(m_maxDate);
    const TimelinePageRange next = TimelinePageRange::compute(
        m_daysPerPage, localDate(m_minDate), maxDate.isValid() ? std::optional<QDate>(maxDate) : std::nullopt,
        localDate(m_initialDate), m_alignToMonday);
    if (next == m_range) return;
    const TimelinePageRange old = m_range;
    // Rows can be kept only if a page still means the same kind of span and the two ranges meet;
    // otherwise the model is reset.
    const bool overlapping = next.daysPerPage == old.daysPerPage && next.alignToMonday == old.alignToMonday &&
                             next.minAnchor <= old.maxAnchor &&
                             old.minAnchor <= next.maxAnchor;
    if (!overlapping) {
        beginResetModel();
        m_range = next;
        endResetModel();
        Q_EMIT rangeChanged();
        return;
    }
    // The front: pages before the old first one come in, pages before the new first one go.
    const int front = timelineDaysBetween(next.minAnchor, old.minAnchor) / old.daysPerPage;
    TimelinePageRange mid = old;
    mid.minAnchor = next.minAnchor;
    mid.pageCount = old.pageCount + front;
    if (front > 0) {
        beginInsertRows({}, 0, front - 1);
        // The range changes between the begin and end calls, because Qt's models require
        // rowCount() to give the old count before and the new one after.
        m_range = mid;
        endInsertRows();
    } else if (front < 0) {
        beginRemoveRows({}, 0, -front - 1);
        m_range = mid;
        endRemoveRows();
    }
    // The back, against the pages that are there now.
    const int back = next.pageCount - m_range.pageCount;
    if (back > 0) {
        beginInsertRows({}, m_range.pageCount, next.pageCount - 1);
        m_range = next;
        endInsertRows();
    } else if (back < 0) {
        beginRemoveRows({}, next.pageCount, m_range.pageCount - 1);
        m_range = next;
        endRemoveRows();
    }
    // With `back` at 0, neither branch above has stored the new range.
    m_range = next;
    Q_EMIT rangeChanged();
}

QDateTime TimelinePager::minAnchor() const { return localMidnight(m_range.minAnchor); }
QDateTime TimelinePager::maxAnchor() const { return localMidnight(m_range.maxAnchor); }
QDateTime TimelinePager::anchorOf(const QDateTime& d) const { return localMidnight(m_range.anchorOf(localDate(d))); }
QDateTime TimelinePager::clampAnchor(const QDateTime& d) const {
    // Anchored first, then clamped, so the result is the start of an existing page.
    return localMidnight(m_range.clampAnchor(m_range.anchorOf(localDate(d))));
}
int TimelinePager::pageIndexFor(const QDateTime& d) const { return m_range.pageIndexFor(localDate(d)); }
QDateTime TimelinePager::dateForPage(int page) const { return localMidnight(m_range.dateForPage(page)); }

QVariantList TimelinePager::visibleDatesFor(int page, bool includeWeekends) const {
    QVariantList out;
    for (const QDate& d : m_range.visibleDatesFor(page, includeWeekends)) out.push_back(localMidnight(d));
    return out;
}

int MonthGridPaging::pageIndexFor(const QDate& minMonth, const QDate& d) {
    // The day of the month plays no part: from January 2005, March 2025 is 20 * 12 + 2 = 242.
    const int page = (d.year() - minMonth.year()) * 12 + (d.month() - minMonth.month());
    return std::clamp(page, 0, pageCount - 1);
}

QDate MonthGridPaging::monthForPage(const QDate& minMonth, int page) { return minMonth.addMonths(page); }

QDate MonthGridPaging::gridStart(const QDate& month) {
    const QDate first(month.year(), month.month(), 1);
    return first.addDays(1 - first.dayOfWeek());
}

int MonthGridPaging::rowCount(const QDate& month) {
    const QDate first(month.year(), month.month(), 1);
    // Days before the first in its week plus the month's days, rounded up to whole weeks by the +
    // 6: for April 2025, a Tuesday start, (2 + 30 - 1 + 6) / 7 = 5.
    return (first.dayOfWeek() + first.daysInMonth() - 1 + 6) / 7;
}

QDateTime MonthGridRules::minMonth(const QDateTime& initial) const {
    return localMidnight(MonthGridPaging::minMonth(localDate(initial)));
}
int MonthGridRules::pageIndexFor(const QDateTime& minMonth, const QDateTime& d) const {
    return MonthGridPaging::pageIndexFor(localDate(minMonth), localDate(d));
}
QDateTime MonthGridRules::monthForPage(const QDateTime& minMonth, int page) const {
    return localMidnight(MonthGridPaging::monthForPage(localDate(minMonth), page));
}
int MonthGridRules::rowCount(const QDateTime& month) const { return MonthGridPaging::rowCount(localDate(month)); }

QVariantList MonthGridRules::cells(const QDateTime& month, bool includeWeekends, const QDateTime& now) const {
    const QDate m = localDate(month);
    const QDate today = localDate(now);
    const QDate start = MonthGridPaging::gridStart(m);
    const int rows = MonthGridPaging::rowCount(m);
    QVariantList out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < (includeWeekends ? 7 : 5); ++c) {
            // Steps by 7 per row even with five columns, so column 0 stays a Monday. Rows are
            // counted for full weeks, so without weekends a whole row may lie outside the month.
            const QDate d = start.addDays(r * 7 + c);
            out.push_back(QVariantMap{{u"date"_qs, localMidnight(d)},
                                      {u"isToday"_qs, d == today},
                                      {u"isInMonth"_qs, d.year() == m.year() && d.month() == m.month()}});
        }
    return out;
}

// Converted to local time, so that its date is the user's current day.
QDateTime TimelineClock::now() const { return Clock::now().toQDateTime().toLocalTime(); }

}  // namespace halvex
