#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace halvex {

// Page arithmetic of the paging timeline. Dates are calendar dates; day counts are whole calendar
// days (QDate counts Julian days, so a clock change never shifts them).
struct TimelinePageRange {
    int daysPerPage = 1;
    // Seven-day pages begin on Monday; false: on the minimum date itself, every seven days from it.
    bool alignToMonday = true;
    QDate minAnchor;
    QDate maxAnchor;
    int pageCount = 1;

    // The Monday of the date's week with seven aligned days per page; the start of its page counted
    // from the minimum date with seven unaligned days; else the date itself.
    QDate anchorOf(const QDate& d) const;
    QDate clampAnchor(const QDate& d) const;
    int pageIndexFor(const QDate& d) const;
    QDate dateForPage(int page) const;
    // The page's days, without Saturday and Sunday unless includeWeekends.
    std::vector<QDate> visibleDatesFor(int page, bool includeWeekends) const;

    // The range from minDate's anchor to maxDate's (absent: initialDate five years later).
    static TimelinePageRange compute(int daysPerPage, const QDate& minDate, const std::optional<QDate>& maxDate,
                                     const QDate& initialDate, bool alignToMonday = true);
    friend bool operator==(const TimelinePageRange&, const TimelinePageRange&) = default;
};

int timelineDaysBetween(const QDate& a, const QDate& b);

// The pages of one timeline as a list model (roles pageDate, a local midnight, and pageIndex). When the
// range moves, rows come and go at its ends so the pages that stay keep their items and their place.
class TimelinePager : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int daysPerPage READ daysPerPage WRITE setDaysPerPage NOTIFY configChanged)
    Q_PROPERTY(QDateTime minDate READ minDate WRITE setMinDate NOTIFY configChanged)
    // An invalid date-time (the default) means five years after the initial date.
    Q_PROPERTY(QDateTime maxDate READ maxDate WRITE setMaxDate NOTIFY configChanged)
    Q_PROPERTY(QDateTime initialDate READ initialDate WRITE setInitialDate NOTIFY configChanged)
    Q_PROPERTY(bool alignToMonday READ alignToMonday WRITE setAlignToMonday NOTIFY configChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime minAnchor READ minAnchor NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime maxAnchor READ maxAnchor NOTIFY rangeChanged)
public:
    enum Role { PageDateRole = Qt::UserRole + 1, PageIndexRole };
    explicit TimelinePager(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int daysPerPage() const { return m_daysPerPage; }
    void setDaysPerPage(int days);
    QDateTime minDate() const { return m_minDate; }
    void setMinDate(const QDateTime& d);
    QDateTime maxDate() const { return m_maxDate; }
    void setMaxDate(const QDateTime& d);
    QDateTime initialDate() const { return m_initialDate; }
    void setInitialDate(const QDateTime& d);
    bool alignToMonday() const { return m_alignToMonday; }
    void setAlignToMonday(bool align);
    int pageCount() const { return m_range.pageCount; }
    QDateTime minAnchor() const;
    QDateTime maxAnchor() const;
    const TimelinePageRange& range() const { return m_range; }

    Q_INVOKABLE QDateTime anchorOf(const QDateTime& d) const;
    // The anchor of the date, clamped into the range.
    Q_INVOKABLE QDateTime clampAnchor(const QDateTime& d) const;
    Q_INVOKABLE int pageIndexFor(const QDateTime& d) const;
    Q_INVOKABLE QDateTime dateForPage(int page) const;
    // Local midnights of the page's visible days.
    Q_INVOKABLE QVariantList visibleDatesFor(int page, bool includeWeekends) const;

Q_SIGNALS:
    void configChanged();
    void rangeChanged();

private:
    void recompute();

    int m_daysPerPage = 1;
    QDateTime m_minDate;
    QDateTime m_maxDate;
    QDateTime m_initialDate;
    bool m_alignToMonday = true;
    TimelinePageRange m_range;
};

// Page arithmetic of the month grid: 480 months from 1 January twenty years before the initial year.
struct MonthGridPaging {
    static constexpr int pageCount = 480;
    static QDate minMonth(const QDate& initial) { return QDate(initial.year() - 20, 1, 1); }
    static int pageIndexFor(const QDate& minMonth, const QDate& d);
    static QDate monthForPage(const QDate& minMonth, int page);
    // The Monday on or before the first of the month, and the number of week rows (4 to 6).
    static QDate gridStart(const QDate& month);
    static int rowCount(const QDate& month);
};

// The month grid's arithmetic for QML (singleton MonthGridRules).
class MonthGridRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
public:
    using QObject::QObject;
    int pageCount() const { return MonthGridPaging::pageCount; }
    Q_INVOKABLE QDateTime minMonth(const QDateTime& initial) const;
    Q_INVOKABLE int pageIndexFor(const QDateTime& minMonth, const QDateTime& d) const;
    Q_INVOKABLE QDateTime monthForPage(const QDateTime& minMonth, int page) const;
    Q_INVOKABLE int rowCount(const QDateTime& month) const;
    // The cells of the month's rows, row by row: {date, isToday, isInMonth}; Saturday and Sunday only
    // with includeWeekends. `now` decides which day is today.
    Q_INVOKABLE QVariantList cells(const QDateTime& month, bool includeWeekends, const QDateTime& now) const;
};

// The application clock for the timeline's views (singleton TimelineClock); tests set it.
class TimelineClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QDateTime now() const;
};

}  // namespace halvex
