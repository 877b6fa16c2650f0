/*
 * Builds a practice, its therapists, day notes and appointments in memory and feeds them to a
 * calendar view model through replaying streams and the main event store. The setters change a
 * member list and publish the whole list again, so they work before and after open(). Appointments
 * take a path of their own: the fill methods build them with make() and hand them to
 * putAppointments(), which refreshes therapists, prescriptions and store together. Clock, event
 * store and status hint day are shared with the rest of the process, so the destructor resets
 * them. Fix the clock before filling, because the store's date window and the demo statuses depend
 * on Clock::now().
 */
#include "calendar_samples.h"

#include "core/clock.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/prescriptions/prescription_service.h"
#include "ui/shared/views/event/calendar_globals.h"

#include <QQmlEngine>

#include <array>

namespace halvex::tools {

namespace {
// The sample that fixed the clock last; only it gives the clock back (objects die later than tests end).
const SampleCalendar* clockOwner = nullptr;
}  // namespace

// The calendar reads no appointments itself: the service only moves its month window.
class SampleCalendar::NoAppointments : public AppointmentService {
public:
    // No value is added to these streams, so a listener hears nothing at all, which is different
    // from receiving an empty list.
    Stream<List> observeAppointmentsWithDetails() override { return Stream<List>::replaying(); }
    Stream<std::optional<Appointment>> observeAppointment(qint64) override {
        return Stream<std::optional<Appointment>>::replaying();
    }
    Stream<List> observeAppointmentsForPatient(qint64) override { return Stream<List>::replaying(); }
    Stream<List> observeAppointmentsForPrescriptionForPatient(qint64) override { return Stream<List>::replaying(); }
    QCoro::Task<std::vector<Appointment>> getUpcomingAppointmentsForTherapist(qint64, int) override { co_return {}; }
    QCoro::Task<std::vector<Appointment>> getUpcomingAppointmentsForPatientIncludingTheCurrentWeek(qint64, int) override {
        co_return {};
    }
    // Moving the window has nothing to load here: putAppointments() has already put the events
    // around today into the store.
    void setCalendarEventWindowForAnchor(const QDate&) override {}
    void resetCalendarEventWindowToDefault() override {}
};

// The prescriptions of the sample appointments, each of ten physiotherapy appointments, followed as
// the appointments change.
class SampleCalendar::Prescriptions : public PrescriptionService {
public:
    Stream<List> observePrescriptionsWithDetails() override { return Stream<List>::replaying(); }
    // Adds the current answer first, which is nullopt while no appointment carries the id, and
    // keeps the stream so that setAppointments() can send later answers to the same listener.
    // Entries stay for the life of this object.
    Stream<std::optional<PrescriptionWithDetails>> observePrescriptionWithDetailsById(qint64 id) override {
        auto stream = Stream<std::optional<PrescriptionWithDetails>>::replaying();
        stream.add(find(id));
        m_streams.push_back({id, stream});
        return stream;
    }
    void setAppointments(const std::vector<AppointmentWithDetails>& list) {
        m_appointments = list;
        // A prescription whose last appointment has gone is answered with nullopt here, so its
        // listeners learn that it no longer exists.
        for (const auto& [id, stream] : m_streams) stream.add(find(id));
    }

private:
    // Derives the prescription from the appointments that carry its id; nothing else about it is
    // stored. If several patients share the id, the last match decides patientId.
    std::optional<PrescriptionWithDetails> find(qint64 id) const {
        PrescriptionWithDetails out;
        for (const AppointmentWithDetails& d : m_appointments)
            if (d.appointment.prescriptionId == id) {
                out.prescription.patientId = d.appointment.patientId;
                out.appointments.push_back(d.appointment);
            }
        if (out.appointments.empty()) return std::nullopt;
        out.prescription.id = id;
        out.prescription.officeId = 1;
        out.prescription.numberOfAppointments = 10;
        out.prescription.therapyType = u"physiotherapie"_qs;
        // Nine days before the first match in list order, which need not be the earliest one: a
        // first start on the 10th gives the 1st. The product is 777,600,000,000 microseconds, too
        // large for 32 bits, so the leading qint64 is needed.
        out.prescription.date = out.appointments.front().start.addMicros(-qint64(9) * 24 * 3600 * 1'000'000);
        return out;
    }
    std::vector<AppointmentWithDetails> m_appointments;
    std::vector<std::pair<qint64, Stream<std::optional<PrescriptionWithDetails>>>> m_streams;
};

SampleCalendar::SampleCalendar(QObject* parent)
    : QObject(parent), m_service(std::make_unique<NoAppointments>()), m_prescriptions(std::make_unique<Prescriptions>()) {
    // Notes and invoices count as delivered and empty from the start, while the office stays
    // silent until setPractice() is called.
    m_notes.add({});
    m_invoices.add({});
}

// The view model goes first, since it holds a raw pointer to the prescriptions owned here and must
// not be around while the shared store is emptied.
SampleCalendar::~SampleCalendar() {
    if (m_vm) m_vm->dispose();
    m_vm.reset();
    mainEventStore().setFilter({});
    mainEventStore().replaceAll({});
    bulkStatusHintDay().set(std::nullopt);
    // If sample A fixed the clock and sample B fixed it afterwards, destroying A leaves B's time
    // in force.
    if (m_clockFixed && clockOwner == this) {
        Clock::setSource({});
        clockOwner = nullptr;
    }
}

// Valid times take over the clock even from another sample. An invalid one gives it back only if
// this sample fixed it last.
void SampleCalendar::fixClock(const QDateTime& now) {
    if (!now.isValid()) {
        if (clockOwner == this) Clock::setSource({}), clockOwner = nullptr;
        m_clockFixed = false;
        return;
    }
    const Timestamp t = Timestamp::fromQDateTime(now).toLocal();
    // The time is captured by value, so the clock stands still and the source does not refer to
    // this object.
    Clock::setSource([t] { return t; });
    m_clockFixed = true;
    clockOwner = this;
}

// An empty string is stored as nullopt, meaning not set, rather than as empty text. Appointments
// hold their own copy of the therapist and keep the old profile until putAppointments() runs
// again.
void SampleCalendar::setTherapistProfile(int therapistId, const QString& roles, const QString& gender) {
    for (TherapistWithDetails& d : m_therapistList) {
        if (d.therapist.id != therapistId) continue;
        d.therapist.roles = roles.isEmpty() ? std::nullopt : std::optional<QString>(roles);
        d.therapist.gender = gender.isEmpty() ? std::nullopt : std::optional<QString>(gender);
    }
    m_therapists.add(m_therapistList);
}

void SampleCalendar::addAbsence(int therapistId, const QDateTime& start, const QDateTime& end, const QString& reason,
                                bool requested) {
    for (TherapistWithDetails& d : m_therapistList) {
        if (d.therapist.id != therapistId) continue;
        TherapistAbsence a;
        // Counts up within the therapist's own hundred: the first absence of therapist 2 gets 200,
        // the second 201.
        a.id = qint64(d.absences.size()) + therapistId * 100;
        a.therapistId = therapistId;
        a.startDate = Timestamp::fromQDateTime(start);
        a.endDate = Timestamp::fromQDateTime(end);
        a.reason = reason;
        // Without the request flag the status keeps the default of TherapistAbsence.
        if (requested) a.status = u"requested"_qs;
        d.absences.push_back(a);
    }
    m_therapists.add(m_therapistList);
}

void SampleCalendar::addMeeting(int weekday, int startHour, int endHour, const QString& title, const QDateTime& createdAt) {
    TherapistMeeting m;
    // Each meeting is added to the whole list of therapists, so the first therapist's count gives
    // the next id: with two meetings there, the new one gets 3.
    m.id = qint64(m_therapistList.empty() ? 0 : m_therapistList.front().meetings.size()) + 1;
    m.officeId = 1;
    m.createdAt = Timestamp::fromQDateTime(createdAt);
    m.title = title;
    m.weekday = weekday;
    m.startTime = {startHour, 0};
    m.endTime = {endHour, 0};
    // The meeting is stored with the therapists that exist now. Before setPractice() there are
    // none, and the meeting would be lost.
    for (TherapistWithDetails& d : m_therapistList) d.meetings.push_back(m);
    m_therapists.add(m_therapistList);
}

void SampleCalendar::setWorkingHours(int therapistId, const QVariantList& rows) {
    for (TherapistWithDetails& d : m_therapistList) {
        if (d.therapist.id != therapistId) continue;
        // Cleared before the rows are read, so an empty list leaves the therapist without hours.
        // The row ids below start again at therapistId * 100.
        d.workingHours.clear();
        for (const QVariant& v : rows) {
            const QVariantMap r = v.toMap();
            TherapistWorkingHour h;
            h.id = therapistId * 100 + qint64(d.workingHours.size());
            h.therapistId = therapistId;
            h.officeId = 1;
            // A key missing from a row reads as 0, so a row without a weekday lands on Monday and
            // one without "from" starts at midnight.
            h.weekday = r.value(u"weekday"_qs).toInt();
            h.startTime = {r.value(u"from"_qs).toInt(), 0};
            h.endTime = {r.value(u"to"_qs).toInt(), 0};
            d.workingHours.push_back(h);
        }
    }
    m_therapists.add(m_therapistList);
}

// Rebuilds the therapists from nothing, so absences, meetings, profiles and working hours set
// earlier are dropped. Call it before those setters.
void SampleCalendar::setPractice(int therapistCount, int slotLength, const QString& durationPreset, bool showWeekends) {
    static const std::array<std::pair<const char16_t*, const char16_t*>, 8> colleagues{{
        {u"Sven", u"Lorenz"}, {u"Ida", u"Kaiser"}, {u"Jonas", u"Vogt"}, {u"Clara", u"Berger"},
        {u"Tobias", u"Winter"}, {u"Helena", u"Roth"}, {u"Moritz", u"Keller"}, {u"Paula", u"Sommer"}}};
    m_therapistList.clear();
    for (int i = 0; i < therapistCount; ++i) {
        TherapistWithDetails d;
        Therapist& t = d.therapist;
        t.id = i + 1;
        t.officeId = 1;
        t.active = true;
        t.color = i;
        if (i < 2) {
            t.firstName = demo::kTherapists[std::size_t(i)].firstName.toString();
            t.lastName = demo::kTherapists[std::size_t(i)].lastName.toString();
        } else {
            // Therapists from the third on take the colleagues in turn: i = 2 gives Sven Lorenz,
            // and i = 10 comes round to him again.
            const auto& [first, last] = colleagues[std::size_t(i - 2) % colleagues.size()];
            t.firstName = QString::fromUtf16(first);
            t.lastName = QString::fromUtf16(last);
        }
        for (int day = 0; day < 5; ++day) {
            TherapistWorkingHour h;
            // The id joins therapist and weekday: therapist 2 on Wednesday (day 2) gets 22.
            h.id = (i + 1) * 10 + day, h.therapistId = *t.id, h.officeId = 1, h.weekday = day;
            h.startTime = {8, 0}, h.endTime = {18, 0};
            d.workingHours.push_back(h);
        }
        m_therapistList.push_back(std::move(d));
    }
    Office o;
    o.id = 1;
    o.name = demo::kPracticeName.toString();
    o.zip = demo::kPracticeZip.toString();
    o.slotLength = slotLength;
    o.appointmentDurationPreset = durationPreset;
    o.showWeekends = showWeekends;
    m_office.add(o);
    m_therapists.add(m_therapistList);
    // The appointments carry the therapists' current names.
    if (!m_appointments.empty()) putAppointments(m_appointments);
}

// A second call does nothing, so the view model a page is already bound to stays the same for the
// life of this object.
void SampleCalendar::open() {
    if (m_vm) return;
    m_vm = std::make_unique<CalendarViewModel>(CalendarViewModel::Dependencies{.appointments = *m_service,
                                                                               .holidays = m_holidays,
                                                                               .preferences = m_calendarPreferences,
                                                                               .lockState = m_lock,
                                                                               .therapists = m_therapists,
                                                                               .office = m_office,
                                                                               .dayNotes = m_notes,
                                                                               .invoices = m_invoices,
                                                                               .actions = {.prescriptions = m_prescriptions.get()}});
    // The unique_ptr owns the view model; this keeps the QML engine from deleting it as well.
    QQmlEngine::setObjectOwnership(m_vm.get(), QQmlEngine::CppOwnership);
    m_vm->attachContext(this);
    Q_EMIT viewModelChanged();
}

// Builds one appointment with its therapist and patient filled in. The therapist is copied from
// the current list, so it is as new as the last setter call.
AppointmentWithDetails SampleCalendar::make(qint64 id, qint64 therapistId, const QDateTime& start, int minutes,
                                            const QString& status, const QString& first, const QString& last,
                                            bool blocker) const {
    AppointmentWithDetails d;
    Appointment& a = d.appointment;
    a.id = id;
    a.therapistId = therapistId;
    a.officeId = 1;
    a.start = Timestamp::fromQDateTime(start).toLocal();
    a.end = Timestamp::fromQDateTime(start.addSecs(qint64(minutes) * 60)).toLocal();
    a.status = status;
    a.blocker = blocker;
    // Fourteen days before the start, so an appointment on the 16th was booked on the 2nd.
    a.createdAt = a.start.addMicros(-qint64(14) * 24 * 3600 * 1'000'000);
    for (const auto& t : m_therapistList)
        if (t.therapist.id == therapistId) d.therapist = t.therapist;
    // Reached when the therapist is not in the list, for example before setPractice(). The id is
    // kept so that putAppointments() can attach the full therapist later.
    if (!d.therapist.id) d.therapist.id = therapistId;
    // A blocker has no patient of its own: the appointment's patientId stays unset, the names
    // passed in are ignored and a placeholder stands in.
    if (blocker) {
        d.patient = blockerPlaceholderPatient();
    } else {
        // Gives each appointment id its own patient, so appointment 7 belongs to patient 1007.
        a.patientId = 1000 + id;
        d.patient.id = a.patientId;
        d.patient.officeId = 1;
        d.patient.firstName = first;
        d.patient.lastName = last;
    }
    return d;
}

// The single way by which appointments reach the store. The list is taken by value because
// setPractice() passes m_appointments itself, which is then replaced by the refreshed copy.
void SampleCalendar::putAppointments(std::vector<AppointmentWithDetails> list) {
    // Re-attach the therapists, which may have come after the appointments.
    for (auto& d : list)
        for (const auto& t : m_therapistList)
            if (t.therapist.id == d.appointment.therapistId) d.therapist = t.therapist;
    m_appointments = std::move(list);
    m_prescriptions->setAppointments(m_appointments);
    // The events cover one year either side of the current clock. Fixing the clock afterwards does
    // not move this window; the appointments have to be put again.
    const QDate today = Clock::now().toLocal().date();
    mainEventStore().replaceAll(
        AppointmentServiceImpl::calendarEvents(m_appointments, today.addYears(-1), today.addYears(1)));
}

// Missing keys fall back to therapist 1, thirty minutes, "planned" and Lena Wagner. The id and the
// start have no default and should be given.
void SampleCalendar::setAppointments(const QVariantList& appointments) {
    std::vector<AppointmentWithDetails> list;
    for (const QVariant& v : appointments) {
        const QVariantMap m = v.toMap();
        list.push_back(make(m.value(u"id"_qs).toLongLong(), m.value(u"therapistId"_qs, 1).toLongLong(),
                            m.value(u"start"_qs).toDateTime(), m.value(u"minutes"_qs, 30).toInt(),
                            m.value(u"status"_qs, u"planned"_qs).toString(), m.value(u"firstName"_qs, u"Lena"_qs).toString(),
                            m.value(u"lastName"_qs, u"Wagner"_qs).toString(), m.value(u"blocker"_qs, false).toBool()));
        if (m.contains(u"prescriptionId"_qs)) list.back().appointment.prescriptionId = m.value(u"prescriptionId"_qs).toLongLong();
        // The id sits in the appointment and in the patient, and both must change together.
        // Appointments of one prescription need this key, or each would belong to its own patient
        // 1000 + id.
        if (m.contains(u"patientId"_qs)) {
            list.back().appointment.patientId = m.value(u"patientId"_qs).toLongLong();
            list.back().patient.id = list.back().appointment.patientId;
        }
    }
    putAppointments(std::move(list));
}

void SampleCalendar::fillDemoWeek(const QDateTime& mondayTime) {
    const QDate monday = mondayTime.toLocalTime().date();
    const QDateTime now = Clock::now().toQDateTime().toLocalTime();
    // Per therapist and weekday: start (minutes of the day) and length; a few overlap on purpose.
    struct Slot {
        int day, therapist, startMinute, minutes;
        bool blocker = false;
    };
    std::vector<Slot> slots;
    const std::array<int, 7> katrin{8 * 60, 9 * 60, 10 * 60 + 30, 11 * 60 + 30, 14 * 60, 15 * 60, 16 * 60 + 30};
    const std::array<int, 7> daniel{8 * 60 + 30, 9 * 60 + 30, 10 * 60 + 30, 13 * 60, 14 * 60 + 30, 15 * 60 + 30, 17 * 60};
    for (int day = 0; day < 5; ++day) {
        // The remainder leaves gaps that shift with the weekday: on Monday index 3 (11:30) is left
        // out, on Tuesday indexes 2 and 6 (10:30 and 16:30).
        for (std::size_t i = 0; i < katrin.size(); ++i)
            if ((day + int(i)) % 4 != 3) slots.push_back({day, 1, katrin[i], 60});
        // Here Monday loses indexes 2 and 5 (10:30 and 15:30). Even indexes last an hour and odd
        // ones half an hour.
        for (std::size_t i = 0; i < daniel.size(); ++i)
            if ((day + int(i)) % 3 != 2) slots.push_back({day, 2, daniel[i], i % 2 == 0 ? 60 : 30});
    }
    // Overlapping bookings, a blocker and a short one.
    slots.push_back({1, 1, 9 * 60 + 30, 60});
    // Wednesday 10:00 to 11:00 runs into the same therapist's appointment at 10:30.
    slots.push_back({2, 2, 10 * 60, 60});
    slots.push_back({3, 1, 12 * 60 + 30, 60, true});
    slots.push_back({0, 2, 12 * 60, 30, true});
    std::vector<AppointmentWithDetails> list;
    qint64 id = 1;
    int name = 0;
    for (const Slot& s : slots) {
        const QDateTime start(monday.addDays(s.day), QTime(s.startMinute / 60, s.startMinute % 60));
        const QDateTime end = start.addSecs(qint64(s.minutes) * 60);
        // Blockers and appointments that have not ended by the clock's time keep this status, so a
        // week in the future is planned throughout.
        QString status = u"planned"_qs;
        if (end < now && !s.blocker) {
            // Most past appointments have their status; every fifth is still pending, one was missed.
            status = id % 5 == 0 ? u"planned"_qs : id % 13 == 0 ? u"didNotShowUp"_qs : u"completed"_qs;
        }
        // First names alternate between the two lists, each advancing every second slot: name 0
        // takes female 0, name 1 male 0, name 2 female 1. Last names move on by seven, so
        // neighbours differ.
        const bool female = name % 2 == 0;
        const QString first = female ? demo::kFemaleFirstNames[std::size_t(name / 2) % demo::kFemaleFirstNames.size()].toString()
                                     : demo::kMaleFirstNames[std::size_t(name / 2) % demo::kMaleFirstNames.size()].toString();
        const QString last = demo::kLastNames[std::size_t(name * 7) % demo::kLastNames.size()].toString();
        ++name;
        list.push_back(make(id++, s.therapist, start, s.minutes, status, first, last, s.blocker));
    }
    putAppointments(std::move(list));
}

void SampleCalendar::fillBusyWeek(const QDateTime& mondayTime, int count) {
    const QDate monday = mondayTime.toLocalTime().date();
    // At least 1, because the loop divides by it; without a practice the appointments go to
    // therapist 1.
    const int therapists = std::max(1, int(m_therapistList.size()));
    std::vector<AppointmentWithDetails> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Therapists fill first, then weekdays, then times. With two therapists, i = 13 gives
        // therapist 2, Tuesday, slot 1, which is 8:30. Two therapists have 2 * 5 * 20 = 200
        // places, and from i = 200 on they are booked a second time.
        const int therapist = i % therapists;
        const int day = (i / therapists) % 5;
        const int slot = (i / (therapists * 5)) % 20;  // 8:00 to 17:30 in half hours
        const QDateTime start(monday.addDays(day), QTime(8 + slot / 2, (slot % 2) * 30));
        const QString first = demo::kFemaleFirstNames[std::size_t(i) % demo::kFemaleFirstNames.size()].toString();
        const QString last = demo::kLastNames[std::size_t(i) % demo::kLastNames.size()].toString();
        list.push_back(make(i + 1, therapist + 1, start, 30, u"planned"_qs, first, last, false));
    }
    putAppointments(std::move(list));
}

void SampleCalendar::setDayNote(const QDateTime& day, const QString& note) {
    CalendarDayNote n;
    n.id = qint64(m_noteList.size() + 1);
    n.officeId = 1;
    n.date = Timestamp::localMidnight(day.toLocalTime().date());
    n.note = note;
    // Notes are appended and the whole list is published again, so the ids run 1, 2, 3 in the
    // order of the calls.
    m_noteList.push_back(n);
    m_notes.add(m_noteList);
}

// Goes through putAppointments() so that open prescriptions are told as well, not just the store.
void SampleCalendar::clearAppointments() { putAppointments({}); }

// Call this before loading QML that imports HalvexSamples 1.0, or the type is unknown there.
void registerCalendarSamples() {
    qmlRegisterType<SampleCalendar>("HalvexSamples", 1, 0, "SampleCalendar");
}

}  // namespace halvex::tools
