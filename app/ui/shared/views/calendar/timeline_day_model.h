#pragma once

#include "data/services/appointments/appointment_service.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QStringList>

namespace halvex {

// One day of the calendar's event store for a view that shows that day: it listens to the day's own
// notifier only, so a change on another day leaves its bindings alone. QML type TimelineDayModel.
class TimelineDayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
    // Under the store's filter (the selected therapists and the search) unless false.
    Q_PROPERTY(bool filtered READ filtered WRITE setFiltered NOTIFY changed)
    // Grows with every change of the day.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // The events' titles, by start.
    Q_PROPERTY(QStringList titles READ titles NOTIFY changed)
public:
    explicit TimelineDayModel(QObject* parent = nullptr) : TimelineDayModel(mainEventStore(), parent) {}
    explicit TimelineDayModel(AppointmentEventStore& store, QObject* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    bool filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    int revision() const { return m_revision; }
    int count() const;
    QStringList titles() const;
    DayEvents<AppointmentWithDetails> events() const;

Q_SIGNALS:
    void dateChanged();
    void changed();

private:
    AppointmentEventStore& m_store;
    QDate m_date;
    bool m_filtered = true;
    int m_revision = 0;
    Subscription m_day;
};

}  // namespace halvex
