/*
 * Provides the joined appointment list as one shared, replayed stream and keeps the calendar's
 * event store in step with it. Table streams feed a joiner kept between emissions; its result goes
 * through the shared stream to the filtered views and to an internal listener, which turns the
 * list into events for a window of months. Moving the window rebuilds the events from the last
 * list without a new join. The range queries for upcoming appointments bypass all this and ask the
 * DAO directly.
 */
#include "data/services/appointments/appointment_service.h"

#include "core/clock.h"
#include "core/share_replay.h"
#include "core/debug_log.h"
#include "data/database/daos/appointment_dao.h"
#include "data/entities/configs/record_type_name.h"
#include "data/services/appointments/appointment_details_join.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QTimer>

namespace halvex {

// One store for the whole process, created on the first call.
AppointmentEventStore& mainEventStore() {
    static AppointmentEventStore store;
    return store;
}

namespace {

// Filters each emitted list and keeps its order. The predicate is captured by value because the
// stream outlives this call.
Stream<AppointmentService::List> filtered(const Stream<AppointmentService::List>& shared,
                                          std::function<bool(const Appointment&)> keep) {
    return shared.map([keep](const AppointmentService::List& list) {
        AppointmentService::List out;
        for (const auto& d : list)
            if (keep(d.appointment)) out.push_back(d);
        return out;
    });
}

}  // namespace

AppointmentServiceImpl::AppointmentServiceImpl(UniversalEntityService& entities,
                                               UniversalAssociationService& associations,
                                               UniversalDetailsService& details, db::AppointmentDao& dao,
                                               AppointmentEventStore& store)
    : m_entities(entities), m_associations(associations), m_details(details), m_dao(dao), m_store(store) {
    // The window is set before the stream is observed, as a list that arrives during the
    // subscription is turned into events with these dates.
    std::tie(m_windowStart, m_windowEnd) = windowForAnchor(Clock::now().date());
    observeAppointmentsWithDetails();
}

Stream<AppointmentService::List> AppointmentServiceImpl::observeAppointmentsWithDetails() {
    auto appointments = m_entities.observeAllIncludingDeleted<Appointment>();
    // The shared stream is reused as long as the entity service hands out the same underlying
    // stream. A different state means the tables were opened anew, so join and calendar listener
    // are set up again.
    if (m_shared && m_sharedSource && m_sharedSource->state() == appointments.state()) return *m_shared;
    m_shared = shareReplay(buildAppointmentsWithDetails(appointments));
    m_sharedSource = appointments;
    // The calendar's events follow the current table streams (new ones after a sign-out disposed the
    // old). The latest list is the shared stream's replayed one: read there, not copied per emission.
    m_feedSource = *m_shared;
    // Cleared before listening, not after, so that a list delivered during listen() is not
    // forgotten.
    m_received = false;
    m_feed = m_feedSource->listen(
        nullptr,
        [this](const List& list) {
            m_received = true;
            debugLog(u"Data changed. Rebuilding calendar events..."_qs);
            updateCalendarEvents(list);
        },
        {}, [](const StreamError& e) { debugLog(u"Error observing data streams: "_qs + e.message); });
    return *m_shared;
}

Stream<AppointmentService::List> AppointmentServiceImpl::buildAppointmentsWithDetails(
    const Stream<std::vector<Appointment>>& appointments) {
    auto& e = m_entities;
    // The order has to match the parameters of the join callback below. Therapists and patients
    // include deleted rows because the join drops an appointment whose therapist or patient it
    // cannot find, so past appointments stay listed after such a deletion.
    auto related = std::tuple{e.observeAllIncludingDeleted<Therapist>(), e.observeAllIncludingDeleted<Patient>(),
                              m_associations.observeAllIncludingDeleted<AppointmentTreatment>(),
                              e.observeAllIncludingDeleted<Treatment>(), e.observeAllIncludingDeleted<Complaint>(),
                              e.observe<OfficeDocument>(), e.observe<PatientSignature>(), e.observe<Prescription>(),
                              e.observeAllIncludingDeleted<Room>(), e.observe<Office>(), e.observe<SentEmail>()};
    // The join is kept between emissions; a new list of any related table makes the next one whole.
    // These listeners come before the combination's own, so a change is marked before it is joined. They
    // live as long as the combination's join does.
    struct KeptJoin {
        AppointmentDetailsJoiner joiner;
        std::vector<Subscription> relatedWatch;
    };
    auto kept = std::make_shared<KeptJoin>();
    std::apply(
        [&](const auto&... stream) {
            (kept->relatedWatch.push_back(stream.listen(nullptr,
                                                        [weak = std::weak_ptr<KeptJoin>(kept)](const auto&) {
                                                            if (auto k = weak.lock()) k->joiner.relatedChanged();
                                                        })),
             ...);
        },
        related);
    // The callback's strong reference to kept is what keeps the joiner and its watchers alive once
    // this function has returned.
    return m_details.observeList(
        appointments, std::move(related),
        [kept](const std::vector<Appointment>& appointments, const std::vector<Therapist>& therapists,
                 const std::vector<Patient>& patients, const std::vector<AppointmentTreatment>& links,
                 const std::vector<Treatment>& treatments, const std::vector<Complaint>& complaints,
                 const std::vector<OfficeDocument>& documents, const std::vector<PatientSignature>& signatures,
                 const std::vector<Prescription>& prescriptions, const std::vector<Room>& rooms,
                 const std::vector<Office>& offices,
                 const std::vector<SentEmail>& mails) -> QCoro::Task<std::vector<AppointmentWithDetails>> {
            // The inputs are filled by position, in the order of AppointmentJoinInputs. Nothing is
            // awaited in this body, so a join runs to its end before another can use the same
            // joiner.
            co_return kept->joiner.join({appointments, therapists, patients, links, treatments, complaints, documents,
                                    signatures, prescriptions, rooms, offices, mails});
        });
}

// Reads the plain record without the join, so it does not depend on the therapist or patient being
// found.
Stream<std::optional<Appointment>> AppointmentServiceImpl::observeAppointment(qint64 appointmentId) {
    return m_entities.observeById<Appointment>(appointmentId);
}

// Filters by patient id alone, so deleted and cancelled appointments and blockers with this id are
// included.
Stream<AppointmentService::List> AppointmentServiceImpl::observeAppointmentsForPatient(qint64 patientId) {
    return filtered(observeAppointmentsWithDetails(),
                    [patientId](const Appointment& a) { return a.patientId == patientId; });
}

Stream<AppointmentService::List> AppointmentServiceImpl::observeAppointmentsForPrescriptionForPatient(
    qint64 prescriptionId) {
    // The appointment's id is optional, and an empty one never equals a number, so appointments
    // without a prescription are left out.
    return filtered(observeAppointmentsWithDetails(),
                    [prescriptionId](const Appointment& a) { return a.prescriptionId == prescriptionId; });
}

QCoro::Task<std::vector<Appointment>> AppointmentServiceImpl::getUpcomingAppointmentsForTherapist(qint64 therapistId,
                                                                                                  int weeks) {
    const Timestamp now = Clock::now();
    // Widened before multiplying; 2 weeks give 14 days from now, at the same time of day.
    const Timestamp end = Timestamp::fromQDateTime(now.toQDateTime().addDays(qint64(weeks) * 7));
    co_return co_await m_dao.getAppointmentsForTherapistWithinRange(therapistId, now, end);
}

QCoro::Task<std::vector<Appointment>> AppointmentServiceImpl::getUpcomingAppointmentsForPatientIncludingTheCurrentWeek(
    qint64 patientId, int weeks) {
    const Timestamp now = Clock::now();
    const QDate today = now.date();
    // Goes back to Monday of the current week, with Monday as day 1: on a Wednesday (3) that is 1
    // - 3 = -2 days, on a Sunday (7) it is -6.
    const Timestamp monday = Timestamp::localMidnight(today.addDays(1 - today.dayOfWeek()));
    // Counted from now, not from Monday, so the range is longer than the given weeks by the part
    // of this week already past.
    const Timestamp end = Timestamp::fromQDateTime(now.toQDateTime().addDays(qint64(weeks) * 7));
    co_return co_await m_dao.getAppointmentsForPatientWithinRange(patientId, monday, end);
}

// Yields true once a single emission contains all the ids, or false when the limit passes first.
// The arguments are taken by value because the coroutine outlives the call expression.
QCoro::Task<bool> untilListed(Stream<AppointmentService::List> appointments, std::set<qint64> ids,
                              std::chrono::milliseconds limit) {
    // Replaying, because the watched stream may deliver its list during listen(), before anything
    // waits for the result.
    auto done = Stream<bool>::replaying();
    const Subscription watch = appointments.listen(nullptr, [done, ids](const AppointmentService::List& list) mutable {
        // Starts empty for each list, so ids seen in different emissions do not add up. With no
        // ids to wait for, the first list already gives true.
        std::set<qint64> found;
        for (const auto& d : list)
            if (d.appointment.id && ids.count(*d.appointment.id)) found.insert(*d.appointment.id);
        if (found.size() == ids.size()) done.add(true);
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [done]() mutable { done.add(false); });
    timer.start(limit);
    // The subscription and the timer are locals of the coroutine, so they live exactly until this
    // wait is over. A stream that ends without a value counts as false.
    co_return (co_await done.first()).value_or(false);
}

// From the month before the anchor up to, but not including, the first day four months on: 15
// December 2026 gives 1 November 2026 to 1 April 2027, five whole months. Starting from day 1
// keeps addMonths() from shortening the day in short months.
std::pair<QDate, QDate> AppointmentServiceImpl::windowForAnchor(const QDate& anchor) {
    const QDate first(anchor.year(), anchor.month(), 1);
    return {first.addMonths(-1), first.addMonths(4)};
}

void AppointmentServiceImpl::setCalendarEventWindowForAnchor(const QDate& anchor) {
    const auto [start, end] = windowForAnchor(anchor);
    // Any anchor within the same month gives the same window, so paging through its days does not
    // rebuild the events.
    if (start == m_windowStart && end == m_windowEnd) return;
    m_windowStart = start;
    m_windowEnd = end;
    // Until the current subscription has delivered a list, the window is filled from an empty one,
    // which clears the store; the first list then fills it with the new dates.
    const std::optional<List> latest = m_received ? m_feedSource->lastValue() : std::nullopt;
    updateCalendarEvents(latest ? *latest : List{});
}

void AppointmentServiceImpl::resetCalendarEventWindowToDefault() {
    setCalendarEventWindowForAnchor(Clock::now().date());
}

// Selects and converts without touching the members, so the result depends only on the list and
// the two dates.
std::vector<TimelineEvent<AppointmentWithDetails>> AppointmentServiceImpl::calendarEvents(const List& list,
                                                                                          const QDate& start,
                                                                                          const QDate& end) {
    const Timestamp from = Timestamp::localMidnight(start);
    const Timestamp to = Timestamp::localMidnight(end);
    std::vector<TimelineEvent<AppointmentWithDetails>> events;
    for (const auto& d : list) {
        const Appointment& a = d.appointment;
        if (a.deleted) continue;
        // A cancelled appointment stays in the calendar if it incurs a no-show fee.
        if (a.wasCanceled() && !a.incursNoShowFee()) continue;
        // Only the start decides, with the end date excluded: an appointment at midnight on the
        // end date is out, and one that begins before the window is out even if it reaches into
        // it.
        if (a.start < from || !(a.start < to)) continue;
        // An appointment without duration gets no event.
        if (a.start == a.end) continue;
        const QString therapist = d.therapist.firstName + u' ' + d.therapist.lastName;
        // For a blocker the title comes from the placeholder patient of the join. The payload
        // carries the full details along with the event.
        events.push_back({.day = a.start,
                          .start = a.start,
                          .end = a.end,
                          .title = d.patient.firstName + u' ' + d.patient.lastName,
                          .description = (a.blocker ? u"Freier Termin bei "_qs : u"Behandlung mit "_qs) + therapist,
                          .payload = d});
    }
    return events;
}

void AppointmentServiceImpl::updateCalendarEvents(const List& latest) {
    auto events = calendarEvents(latest, m_windowStart, m_windowEnd);
    // Taken before the move, after which the list's size can no longer be relied on.
    const auto count = events.size();
    m_store.replaceAll(std::move(events));
    debugLog(u"🗓️ Calendar events rebuilt: "_qs + QString::number(count) + u" events."_qs);
}

}  // namespace halvex
