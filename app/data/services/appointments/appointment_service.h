#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/services/appointments/timeline_event_store.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

class UniversalEntityService;
class UniversalAssociationService;
class UniversalDetailsService;
namespace db {
class AppointmentDao;
}

using AppointmentEventStore = TimelineEventStore<AppointmentWithDetails>;
// The one store of the main calendar's events.
AppointmentEventStore& mainEventStore();

// The application-wide source of appointments: one shared, replaying stream of appointments with
// their details, filtered views of it, the main calendar's events of a window of months, and two
// range queries.
class AppointmentService {
public:
    virtual ~AppointmentService() = default;

    using List = std::vector<AppointmentWithDetails>;

    virtual Stream<List> observeAppointmentsWithDetails() = 0;
    virtual Stream<std::optional<Appointment>> observeAppointment(qint64 appointmentId) = 0;
    virtual Stream<List> observeAppointmentsForPatient(qint64 patientId) = 0;
    virtual Stream<List> observeAppointmentsForPrescriptionForPatient(qint64 prescriptionId) = 0;
    // Planned and requested live appointments from now until now plus the weeks, earliest first.
    virtual QCoro::Task<std::vector<Appointment>> getUpcomingAppointmentsForTherapist(qint64 therapistId,
                                                                                      int weeks) = 0;
    // The same for a patient from Monday 00:00 of the current week.
    virtual QCoro::Task<std::vector<Appointment>> getUpcomingAppointmentsForPatientIncludingTheCurrentWeek(
        qint64 patientId, int weeks) = 0;
    virtual void setCalendarEventWindowForAnchor(const QDate& anchor) = 0;
    virtual void resetCalendarEventWindowToDefault() = 0;
};

// True once a list of the read model holds every one of the ids (with its therapist and patient, as the
// read model lists only those), false when none did within the limit.
QCoro::Task<bool> untilListed(Stream<AppointmentService::List> appointments, std::set<qint64> ids,
                              std::chrono::milliseconds limit);

class AppointmentServiceImpl : public AppointmentService {
public:
    AppointmentServiceImpl(UniversalEntityService& entities, UniversalAssociationService& associations,
                           UniversalDetailsService& details, db::AppointmentDao& dao,
                           AppointmentEventStore& store = mainEventStore());

    Stream<List> observeAppointmentsWithDetails() override;
    Stream<std::optional<Appointment>> observeAppointment(qint64 appointmentId) override;
    Stream<List> observeAppointmentsForPatient(qint64 patientId) override;
    Stream<List> observeAppointmentsForPrescriptionForPatient(qint64 prescriptionId) override;
    QCoro::Task<std::vector<Appointment>> getUpcomingAppointmentsForTherapist(qint64 therapistId, int weeks) override;
    QCoro::Task<std::vector<Appointment>> getUpcomingAppointmentsForPatientIncludingTheCurrentWeek(qint64 patientId,
                                                                                                   int weeks) override;
    void setCalendarEventWindowForAnchor(const QDate& anchor) override;
    void resetCalendarEventWindowToDefault() override;

    // The window of the calendar's events: [start, end), local midnights of first days of months.
    QDate windowStart() const { return m_windowStart; }
    QDate windowEnd() const { return m_windowEnd; }
    // The window around an anchor: the month before the anchor's month up to the fourth month after it.
    static std::pair<QDate, QDate> windowForAnchor(const QDate& anchor);
    // The events of a list inside a window: not deleted, not cancelled without fee, of positive length.
    static std::vector<TimelineEvent<AppointmentWithDetails>> calendarEvents(const List& list, const QDate& start,
                                                                             const QDate& end);

private:
    Stream<List> buildAppointmentsWithDetails(const Stream<std::vector<Appointment>>& appointments);
    void updateCalendarEvents(const List& latest);

    UniversalEntityService& m_entities;
    UniversalAssociationService& m_associations;
    UniversalDetailsService& m_details;
    db::AppointmentDao& m_dao;
    AppointmentEventStore& m_store;
    // The feed's stream (whose replayed list is the latest one received) and its subscription.
    std::optional<Stream<List>> m_feedSource;
    Subscription m_feed;
    bool m_received = false;
    QDate m_windowStart;
    QDate m_windowEnd;
    std::optional<Stream<List>> m_shared;
    std::optional<Stream<std::vector<Appointment>>> m_sharedSource;
};

}  // namespace halvex
