#include "statistics_samples.h"

#include "core/clock.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/holiday/holiday_service.h"
#include "ui/office/screens/statistics/statistics_view_model.h"

#include <QTime>

#include <cmath>

namespace halvex::samples {

namespace {

template <typename T>
Stream<T> replayingOf(T value) {
    Stream<T> s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// A short stroke around a point of the body picture, bent a little per patient.
Json strokeAround(double x, double y, int seed) {
    Json points = Json::array();
    for (int i = 0; i < 6; ++i) {
        const double t = i / 5.0 - 0.5;
        points.push_back({{"x", x + t * 0.06 + 0.01 * std::sin(seed + i)}, {"y", y + 0.015 * std::cos(seed * 3 + i)}});
    }
    return {{"strokes", Json::array({points})}};
}

std::vector<Therapist> demoTherapists() {
    std::vector<Therapist> therapists;
    for (int i = 0; i < 2; ++i) {
        Therapist t;
        t.id = i + 1, t.officeId = 1, t.firstName = demo::kTherapists[std::size_t(i)].firstName.toString();
        t.lastName = demo::kTherapists[std::size_t(i)].lastName.toString(), t.color = i + 1;
        therapists.push_back(t);
    }
    return therapists;
}

// Monday to Friday 8 to 13 and 14 to 18 for the first therapist; Monday to Thursday 9 to 17 for the second.
std::vector<TherapistWorkingHour> demoWorkingHours() {
    std::vector<TherapistWorkingHour> out;
    const auto add = [&](qint64 therapist, int weekday, int from, int to) {
        TherapistWorkingHour h;
        h.therapistId = therapist, h.officeId = 1, h.weekday = weekday, h.startTime = {from, 0}, h.endTime = {to, 0};
        out.push_back(h);
    };
    for (int d = 0; d < 5; ++d) add(1, d, 8, 13), add(1, d, 14, 18);
    for (int d = 0; d < 4; ++d) add(2, d, 9, 17);
    return out;
}

// A week's holiday of the second therapist five weeks ago.
std::vector<TherapistAbsence> demoAbsences() {
    const QDate today = Clock::now().toLocal().date();
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1) - 35);
    TherapistAbsence a;
    a.therapistId = 2, a.officeId = 1, a.reason = u"Urlaub"_qs;
    a.startDate = Timestamp::localMidnight(monday), a.endDate = Timestamp::localMidnight(monday.addDays(5));
    return {a};
}

std::vector<AppointmentWithDetails> demoAppointments() {
    const QDate today = Clock::now().toLocal().date();
    const std::vector<Therapist> therapists = demoTherapists();
    std::vector<AppointmentWithDetails> out;
    qint64 appointmentId = 1;
    for (int n = 0; n < 50; ++n) {
        const bool female = n % 2 == 0;
        Patient p;
        p.id = 100 + n, p.officeId = 1;
        p.firstName = (female ? demo::kFemaleFirstNames : demo::kMaleFirstNames)[std::size_t(n / 2)].toString();
        p.lastName = demo::kLastNames[std::size_t(n)].toString();
        p.gender = n % 17 == 5 ? u"divers"_qs : female ? u"female"_qs : u"male"_qs;
        p.birthDate = Timestamp::localMidnight(QDate(today.year() - (6 + (n * 37) % 80), 1 + n % 12, 1 + n % 27));
        if (n % 3 != 2) p.email = p.firstName.toLower() + u'.' + p.lastName.toLower() + u'@' + demo::kMailDomain.toString();
        const auto& complaint = demo::kComplaints[std::size_t(n % demo::kComplaints.size())];
        PainArea area{.id = 500 + n, .patientId = *p.id, .officeId = 1, .createdAt = Timestamp::localMidnight(today.addDays(-90)),
                      .data = strokeAround(complaint.x, complaint.y, n)};
        for (int k = 0; k < 1 + n % 4; ++k) {
            AppointmentWithDetails a;
            a.appointment.id = appointmentId++, a.appointment.officeId = 1, a.appointment.patientId = *p.id;
            a.appointment.therapistId = 1 + n % 2;
            a.appointment.start = Timestamp::localFromParts(today.addDays(-7 * ((n + k * 5) % 10) + k), QTime(8 + n % 9, 0));
            a.appointment.end = a.appointment.start.addMicros(qint64(30) * 60'000'000);
            a.appointment.status = u"completed"_qs;
            if (n % 5 != 4) a.appointment.prescriptionId = 700 + n;
            a.therapist = therapists[std::size_t(n % 2)];
            a.patient = p;
            a.painArea = area;
            out.push_back(a);
        }
    }
    // The calendar around today: the past year well booked, the coming weeks filling up.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    for (int week = -52; week <= 6; ++week) {
        const int perDay = week < 0 ? 9 + ((week * 7 + 20) % 5 + 5) % 5 : std::max(0, 9 - 2 * week);
        for (int day = 0; day < 5; ++day) {
            for (int t = 0; t < 2; ++t) {
                if (t == 1 && day == 4) continue;
                for (int k = 0; k < perDay - t; ++k) {
                    const std::size_t n = std::size_t(week * 31 + day * 7 + t * 3 + k + 1200) % out.size();
                    AppointmentWithDetails a = out[n];
                    a.appointment.id = appointmentId++;
                    a.appointment.therapistId = t + 1, a.therapist = therapists[std::size_t(t)];
                    a.appointment.start = Timestamp::localFromParts(monday.addDays(7 * week + day), QTime(8 + t + (k * 3) / 5, (k * 3 % 5) * 12));
                    a.appointment.end = a.appointment.start.addMicros(qint64(30) * 60'000'000);
                    a.appointment.status = week < 0 ? u"completed"_qs : u"planned"_qs;
                    // Now and then a patient did not come or called off.
                    const std::size_t outcome = std::size_t(week * 13 + day * 5 + k * 7 + 400) % 37;
                    if (week < 0 && outcome < 5)
                        a.appointment.status = outcome < 2 ? u"didNotShowUp"_qs : outcome < 3 ? u"canceledByPatient"_qs
                                                           : outcome < 4 ? u"canceledLate"_qs : u"canceledByOffice"_qs;
                    out.push_back(a);
                }
            }
        }
    }
    // Six new patients in the last four weeks.
    for (int n = 0; n < 6; ++n) {
        AppointmentWithDetails a = out[std::size_t(n * 7)];
        a.appointment.id = appointmentId++;
        a.patient.id = 160 + n, a.appointment.patientId = 160 + n, a.appointment.prescriptionId.reset();
        a.patient.lastName = demo::kLastNames[std::size_t(49 - n)].toString();
        a.appointment.start = Timestamp::localFromParts(today.addDays(-3 - n * 4), QTime(9 + n, 30));
        a.appointment.end = a.appointment.start.addMicros(qint64(45) * 60'000'000);
        out.push_back(a);
    }
    return out;
}

// One prescription for most demo patients (some closed, some still running), and two no appointment
// was ever booked for.
std::vector<Prescription> demoPrescriptions() {
    const QDate today = Clock::now().toLocal().date();
    std::vector<Prescription> out;
    for (int n = 0; n < 50; ++n) {
        Prescription p;
        p.id = 700 + n, p.officeId = 1, p.patientId = 100 + n;
        p.createdAt = Timestamp::localMidnight(today.addDays(-80 + n % 10));
        p.date = p.createdAt;
        p.numberOfAppointments = n % 3 == 0 ? 1 + n % 4 : 6;
        if (n % 2 == 0) p.noMoreAppointmentsConfirmedAt = Timestamp::localMidnight(today.addDays(-3));
        out.push_back(p);
    }
    for (int k = 0; k < 2; ++k) {
        Prescription p;
        p.id = 800 + k, p.officeId = 1, p.patientId = 100 + k;
        p.createdAt = Timestamp::localMidnight(today.addDays(-100 - k * 20));
        p.numberOfAppointments = 6;
        out.push_back(p);
    }
    return out;
}

// Seven patients waiting, two of them urgently.
std::vector<WaitlistEntry> demoWaitlist() {
    const Timestamp now = Clock::now();
    std::vector<WaitlistEntry> out;
    for (int k = 0; k < 7; ++k) {
        WaitlistEntry e;
        e.id = 900 + k, e.officeId = 1, e.patientId = 130 + k, e.durationDays = 42;
        e.createdAt = now.addMicros(-qint64(3 + k * 4) * 86'400'000'000);
        e.urgency = k % 3 == 1 ? u"high"_qs : u"normal"_qs;
        out.push_back(e);
    }
    return out;
}

}  // namespace

QObject* sampleStatisticsViewModel(const QString& kind, QObject* parent) {
    StatisticsViewModel::Dependencies d;
    if (kind == u"loading")
        d.appointments = Stream<std::vector<AppointmentWithDetails>>::replaying();
    else
        d.appointments = replayingOf(kind == u"empty" ? std::vector<AppointmentWithDetails>{} : demoAppointments());
    Office office;
    office.id = 1, office.name = demo::kPracticeName.toString(), office.zip = demo::kPracticeZip.toString();
    d.office = replayingOf(std::optional<Office>(office));
    if (kind != u"empty" && kind != u"loading") {
        d.therapists = replayingOf(demoTherapists());
        d.workingHours = replayingOf(demoWorkingHours());
        d.absences = replayingOf(demoAbsences());
        d.prescriptions = replayingOf(demoPrescriptions());
        d.waitlistEntries = replayingOf(demoWaitlist());
    }
    static HolidayServiceImpl holidays;
    d.holidays = &holidays;
    const bool finance = kind != u"noFinance";
    d.can = [finance](OfficePermission p) { return p != OfficePermission::financeStatistics || finance; };
    d.messagingEnabled = replayingOf(kind != u"noMessaging");
    auto* vm = new StatisticsViewModel(std::move(d), parent);
    return vm;
}

}  // namespace halvex::samples
