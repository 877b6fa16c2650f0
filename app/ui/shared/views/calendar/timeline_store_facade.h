#pragma once

#include "ui/shared/views/calendar/timeline_event_layout.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace halvex {

// What the timeline tells a day column's layout besides the events.
struct TimelineColumnGeometry {
    double width = 0;
    double height = 0;
    int startHour = 0;
    int endHour = 24;
    double heightPerMinute = 1;
};

// Positioned events as the maps QML reads (see TimelineStoreFacade); `payloadToQml` turns a payload
// into its QML value.
template <typename P, typename ToQml>
QVariantList positionedEventsForQml(const std::vector<PositionedTimelineEvent<P>>& placed, const ToQml& payloadToQml) {
    QVariantList out;
    out.reserve(qsizetype(placed.size()));
    for (const auto& p : placed) {
        const auto& e = p.event;
        out.push_back(QVariantMap{{QStringLiteral("top"), p.top},
                                  {QStringLiteral("height"), p.height},
                                  {QStringLiteral("left"), p.left},
                                  {QStringLiteral("right"), p.right},
                                  {QStringLiteral("day"), e.day.toQDateTime()},
                                  {QStringLiteral("start"), e.start.toQDateTime()},
                                  {QStringLiteral("end"), e.end.toQDateTime()},
                                  {QStringLiteral("title"), e.title},
                                  {QStringLiteral("description"), e.description},
                                  {QStringLiteral("hasPayload"), e.payload.has_value()},
                                  {QStringLiteral("payload"), e.payload ? payloadToQml(*e.payload) : QVariant()}});
    }
    return out;
}

// An event store as the timeline view sees it, whatever the payload: one notifier per day and the
// positioned events of a day column. Positioned events reach QML as maps with top, height, left, right,
// day, start, end, title, description, payload (absent: undefined) and hasPayload.
class TimelineStoreFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Timeline stores come from C++ or as TimelineVariantStore")
public:
    using QObject::QObject;
    virtual Subscription listenDay(const QDate& day, QObject* context, std::function<void()> onChange) = 0;
    virtual QVariantList positionedEvents(const QDate& day, const TimelineColumnGeometry& geometry) const = 0;
    virtual int eventCount(const QDate& day) const = 0;

Q_SIGNALS:
    // The layout rules changed: every day column lays its events out anew.
    void layoutChanged();
};

// The facade over one store of payload P. The layout defaults to layoutTimelineEvents without
// sub-columns and with the edge inset of setEdgeInset; hosts with sub-columns give their own.
template <typename P>
class TimelineStoreFacadeOf : public TimelineStoreFacade {
public:
    using Layout = std::function<std::vector<PositionedTimelineEvent<P>>(const DayEvents<P>&, const TimelineColumnGeometry&)>;
    using PayloadToQml = std::function<QVariant(const P&)>;

    TimelineStoreFacadeOf(TimelineEventStore<P>& store, PayloadToQml payloadToQml, QObject* parent = nullptr)
        : TimelineStoreFacade(parent), m_store(store), m_payloadToQml(std::move(payloadToQml)) {}

    TimelineEventStore<P>& store() const { return m_store; }
    void setLayout(Layout layout) {
        m_layout = std::move(layout);
        Q_EMIT layoutChanged();
    }
    void setEdgeInset(double inset) {
        m_edgeInset = inset;
        Q_EMIT layoutChanged();
    }

    Subscription listenDay(const QDate& day, QObject* context, std::function<void()> onChange) override {
        return m_store.listenableForDay(day).addListener(context, std::move(onChange));
    }
    int eventCount(const QDate& day) const override { return int(m_store.eventsOnDay(day).size()); }

    QVariantList positionedEvents(const QDate& day, const TimelineColumnGeometry& g) const override {
        const DayEvents<P> events = m_store.eventsOnDay(day);
        std::vector<PositionedTimelineEvent<P>> placed;
        if (m_layout) {
            placed = m_layout(events, g);
        } else {
            placed = layoutTimelineEvents<P>({.edgeInset = m_edgeInset,
                                              .endHour = g.endHour,
                                              .events = events.list(),
                                              .heightPerMinute = g.heightPerMinute,
                                              .startHour = g.startHour,
                                              .width = g.width});
        }
        return positionedEventsForQml(placed, [this](const P& payload) {
            return m_payloadToQml ? m_payloadToQml(payload) : QVariant();
        });
    }

private:
    TimelineEventStore<P>& m_store;
    PayloadToQml m_payloadToQml;
    Layout m_layout;
    double m_edgeInset = 0;
};

// A store of its own whose payloads are QML values, for the previews and fixtures that fill a timeline
// from QML. An event is a map with start and end (date-times), title, description, payload and
// optionally day (else the start's day).
class TimelineVariantStore : public TimelineStoreFacadeOf<QVariant> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double edgeInset READ edgeInset WRITE setInset NOTIFY edgeInsetChanged)
    Q_PROPERTY(int count READ count NOTIFY storeChanged)
    // Sub-columns, left to right: the values of the payload field `columnKey`. Empty: one column.
    Q_PROPERTY(QVariantList columnIds READ columnIds WRITE setColumnIds NOTIFY columnsChanged)
    Q_PROPERTY(QString columnKey READ columnKey WRITE setColumnKey NOTIFY columnsChanged)
public:
    explicit TimelineVariantStore(QObject* parent = nullptr);
    ~TimelineVariantStore() override;

    double edgeInset() const { return m_inset; }
    void setInset(double inset);
    int count() const { return int(m_own.size()); }
    QVariantList columnIds() const { return m_columnIds; }
    void setColumnIds(const QVariantList& ids);
    QString columnKey() const { return m_columnKey; }
    void setColumnKey(const QString& key);

    Q_INVOKABLE void addAll(const QVariantList& events);
    Q_INVOKABLE void replaceAll(const QVariantList& events);
    // Takes out the first stored event equal to the given one.
    Q_INVOKABLE void remove(const QVariantMap& event);
    Q_INVOKABLE void clear() { m_own.replaceAll({}); }

    static TimelineEvent<QVariant> eventFrom(const QVariantMap& map);

Q_SIGNALS:
    void edgeInsetChanged();
    void storeChanged();
    void columnsChanged();

private:
    void updateLayout();

    TimelineEventStore<QVariant> m_own;
    Subscription m_self;
    double m_inset = 0;
    QVariantList m_columnIds;
    QString m_columnKey;
};

// One day of a timeline store for the view: `revision` grows each time the day's notifier fires, and
// `positioned` holds the day's events laid out for the column's geometry (only while `layout` is set).
class TimelineDay : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(halvex::TimelineStoreFacade* store READ store WRITE setStore NOTIFY sourceChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY sourceChanged)
    Q_PROPERTY(bool layout MEMBER m_layoutOn NOTIFY geometryChanged)
    Q_PROPERTY(double columnWidth MEMBER m_width NOTIFY geometryChanged)
    Q_PROPERTY(double columnHeight MEMBER m_height NOTIFY geometryChanged)
    Q_PROPERTY(int startHour MEMBER m_startHour NOTIFY geometryChanged)
    Q_PROPERTY(int endHour MEMBER m_endHour NOTIFY geometryChanged)
    Q_PROPERTY(double heightPerMinute MEMBER m_heightPerMinute NOTIFY geometryChanged)
    Q_PROPERTY(int revision READ revision NOTIFY dayChanged)
    Q_PROPERTY(QVariantList positioned READ positioned NOTIFY positionedChanged)
public:
    explicit TimelineDay(QObject* parent = nullptr);

    TimelineStoreFacade* store() const { return m_store; }
    void setStore(TimelineStoreFacade* store);
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    int revision() const { return m_revision; }
    QVariantList positioned() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void sourceChanged();
    void geometryChanged();
    void dayChanged();
    void positionedChanged();

private:
    // Follows the day's notifier; announce tells the header that its day changed.
    void relisten(bool announce = true);
    void invalidate();

    QPointer<TimelineStoreFacade> m_store;
    QDateTime m_date;
    bool m_complete = false;
    bool m_layoutOn = false;
    double m_width = 0;
    double m_height = 0;
    int m_startHour = 0;
    int m_endHour = 24;
    double m_heightPerMinute = 1;
    int m_revision = 0;
    Subscription m_day;
    QMetaObject::Connection m_layoutConnection;
    mutable bool m_dirty = true;
    // Whether a list was laid out for a reader: from then on a new layout is compared with it.
    mutable bool m_read = false;
    mutable QVariantList m_positioned;
};

}  // namespace halvex
