/*
 * Fills a timeline store from QML maps and hands one day of a store to a column as positioned
 * events. Changes to the inset or the sub-columns end in layoutChanged, which a TimelineDay
 * answers by marking its cached list stale; the day's own notifier and geometry changes do the
 * same. The list is laid out again on the next read, or at once if a reader already has one to
 * compare with. Nothing is listened to or laid out before componentComplete().
 */
#include "ui/shared/views/calendar/timeline_store_facade.h"

namespace halvex {

// The base is constructed before m_own, so it may only bind the reference here; using the store in
// the base constructor would touch an object that does not exist yet.
TimelineVariantStore::TimelineVariantStore(QObject* parent)
    : TimelineStoreFacadeOf<QVariant>(m_own, [](const QVariant& v) { return v; }, parent) {
    m_self = m_own.addListener(this, [this] { Q_EMIT storeChanged(); });
}

TimelineVariantStore::~TimelineVariantStore() { m_own.dispose(); }

void TimelineVariantStore::setInset(double inset) {
    if (inset == m_inset) return;
    m_inset = inset;
    // m_inset has to be set before this call: it emits layoutChanged, and a sub-column layout run
    // in response reads m_inset.
    setEdgeInset(inset);
    Q_EMIT edgeInsetChanged();
}

void TimelineVariantStore::setColumnIds(const QVariantList& ids) {
    if (ids == m_columnIds) return;
    m_columnIds = ids;
    updateLayout();
    Q_EMIT columnsChanged();
}

void TimelineVariantStore::setColumnKey(const QString& key) {
    if (key == m_columnKey) return;
    m_columnKey = key;
    updateLayout();
    Q_EMIT columnsChanged();
}

void TimelineVariantStore::updateLayout() {
    // Sub-columns need both the ids and the key. With either missing, the empty function brings
    // back the default layout of the base, and setLayout still announces the change.
    if (m_columnIds.isEmpty() || m_columnKey.isEmpty()) {
        setLayout({});
        return;
    }
    std::vector<QString> ids;
    // Ids and payload values are both turned into text, so an id given as the number 2 equals a
    // payload field holding "2".
    for (const QVariant& id : m_columnIds) ids.push_back(id.toString());
    setLayout([this, ids](const DayEvents<QVariant>& events, const TimelineColumnGeometry& g) {
        const QString key = m_columnKey;
        return layoutTimelineEvents<QVariant, QString>(
            {.edgeInset = m_inset,
             .endHour = g.endHour,
             .events = events.list(),
             .heightPerMinute = g.heightPerMinute,
             .startHour = g.startHour,
             .width = g.width,
             .columnIds = ids,
             .columnIdOf = [key](const TimelineEvent<QVariant>& e) -> std::optional<QString> {
                 if (!e.payload) return std::nullopt;
                 // A payload that is no map, or lacks the field, yields an invalid value and so no
                 // column id, rather than an empty one.
                 const QVariant v = e.payload->toMap().value(key);
                 return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
             }});
    });
}

// Missing or invalid date-times become a default Timestamp, and valid ones are converted to local
// time first: a start at 23:30 UTC on Monday is Tuesday 01:30 in a zone two hours ahead.
TimelineEvent<QVariant> TimelineVariantStore::eventFrom(const QVariantMap& map) {
    const auto at = [&](const char* key) {
        const QDateTime dt = map.value(QString::fromLatin1(key)).toDateTime();
        return dt.isValid() ? Timestamp::fromQDateTime(dt.toLocalTime()) : Timestamp();
    };
    const Timestamp start = at("start");
    const bool hasDay = map.value(u"day"_qs).toDateTime().isValid();
    const QVariant payload = map.value(u"payload"_qs);
    return {.day = hasDay ? at("day") : start,
            .start = start,
            .end = at("end"),
            .title = map.value(u"title"_qs).toString(),
            .description = map.value(u"description"_qs).toString(),
            .payload = payload.isValid() ? std::optional<QVariant>(payload) : std::nullopt};
}

void TimelineVariantStore::addAll(const QVariantList& events) {
    std::vector<TimelineEvent<QVariant>> list;
    for (const QVariant& v : events) list.push_back(eventFrom(v.toMap()));
    m_own.addAll(list);
}

void TimelineVariantStore::replaceAll(const QVariantList& events) {
    std::vector<TimelineEvent<QVariant>> list;
    for (const QVariant& v : events) list.push_back(eventFrom(v.toMap()));
    m_own.replaceAll(std::move(list));
}

void TimelineVariantStore::remove(const QVariantMap& event) { m_own.remove(eventFrom(event)); }

TimelineDay::TimelineDay(QObject* parent) : QObject(parent) {
    // The geometry properties write their members directly, so this signal is the one place where
    // their changes are noticed. Those set before completion need no work, as componentComplete()
    // invalidates anyway.
    connect(this, &TimelineDay::geometryChanged, this, [this] {
        if (m_complete) invalidate();
    });
}

void TimelineDay::setStore(TimelineStoreFacade* store) {
    if (store == m_store) return;
    // Without this, the previous store's layout changes would go on invalidating the day.
    disconnect(m_layoutConnection);
    m_store = store;
    if (m_store) m_layoutConnection = connect(m_store, &TimelineStoreFacade::layoutChanged, this, [this] { invalidate(); });
    relisten();
    Q_EMIT sourceChanged();
}

void TimelineDay::setDate(const QDateTime& date) {
    if (date == m_date) return;
    m_date = date;
    relisten();
    Q_EMIT sourceChanged();
}

void TimelineDay::componentComplete() {
    m_complete = true;
    // The first listening is not a change of the day, so revision stays at its value and
    // dayChanged is not emitted.
    relisten(false);
}

void TimelineDay::relisten(bool announce) {
    if (!m_complete) return;
    // The old subscription goes first, so that a day without a store or a valid date is left
    // listening to nothing.
    m_day.cancel();
    if (m_store && m_date.isValid())
        m_day = m_store->listenDay(m_date.toLocalTime().date(), this, [this] {
            ++m_revision;
            Q_EMIT dayChanged();
            invalidate();
        });
    if (announce) {
        ++m_revision;
        Q_EMIT dayChanged();
    }
    invalidate();
}

void TimelineDay::invalidate() {
    m_dirty = true;
    if (!m_layoutOn) return;
    // Once shown, a layout that places the same events in the same places keeps the view's items (the
    // tiles of a day are made anew for every new list).
    if (m_read) {
        // m_dirty is set, so positioned() lays out anew and replaces the cache; the copy taken
        // before is what it is compared with. If they differ, readers answering the signal get the
        // cached list without a second layout.
        const QVariantList before = m_positioned;
        if (positioned() == before) return;
    }
    Q_EMIT positionedChanged();
}

QVariantList TimelineDay::positioned() const {
    if (!m_complete || !m_layoutOn || !m_store || !m_date.isValid()) {
        // Emptying the cache and leaving it dirty makes the first read after the inputs return lay
        // out afresh.
        m_positioned.clear();
        m_dirty = true;
        return {};
    }
    if (m_dirty) {
        m_positioned = m_store->positionedEvents(
            m_date.toLocalTime().date(),
            {.width = m_width, .height = m_height, .startHour = m_startHour, .endHour = m_endHour,
             .heightPerMinute = m_heightPerMinute});
        m_dirty = false;
        m_read = true;
    }
    return m_positioned;
}

}  // namespace halvex
