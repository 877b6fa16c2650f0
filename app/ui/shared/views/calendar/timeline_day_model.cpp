#include "ui/shared/views/calendar/timeline_day_model.h"

namespace halvex {

TimelineDayModel::TimelineDayModel(AppointmentEventStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void TimelineDayModel::setDate(const QDate& date) {
    if (date == m_date) return;
    m_date = date;
    m_day.cancel();
    if (m_date.isValid())
        m_day = m_store.listenableForDay(m_date).addListener(this, [this] {
            ++m_revision;
            Q_EMIT changed();
        });
    ++m_revision;
    Q_EMIT dateChanged();
    Q_EMIT changed();
}

void TimelineDayModel::setFiltered(bool filtered) {
    if (filtered == m_filtered) return;
    m_filtered = filtered;
    ++m_revision;
    Q_EMIT changed();
}

DayEvents<AppointmentWithDetails> TimelineDayModel::events() const {
    if (!m_date.isValid()) return DayEvents<AppointmentWithDetails>(std::vector<AppointmentEventStore::Event>{});
    return m_store.eventsOnDay(m_date, m_filtered);
}

int TimelineDayModel::count() const { return int(events().size()); }

QStringList TimelineDayModel::titles() const {
    QStringList out;
    for (const auto& e : events()) out << e.title;
    return out;
}

}  // namespace halvex
