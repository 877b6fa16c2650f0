#include "planner_samples.h"

#include "sample_streams.h"
#include "core/clock.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/permissions/permission_service.h"
#include "test_support/lock_states.h"

#include <QTime>

namespace halvex::samples {

namespace {

QDate today() { return Clock::now().toLocal().date(); }

// The device's parser only: the pictures never reach the AI.
struct LocalParser : AppointmentSuggestionsService {
    AvailabilityService local;
    QCoro::Task<std::optional<std::vector<DateTimeRange>>> fetchAndParseAvailability(QString text, int weeks) override {
        if (text.trimmed().isEmpty()) co_return std::nullopt;
        co_return local.fetchAvailability(text, weeks);
    }
};

struct Services {
    HolidayServiceImpl holidays;
    AppointmentFinderPreviewServiceImpl finder{holidays};
    LocalParser parser;
    Stream<AppLockState> lock = [] {
        Stream<AppLockState> l = Stream<AppLockState>::replaying();
        l.add(test::adminSignedIn());  // creating is allowed
        return l;
    }();
    PermissionService permissions{lock, std::nullopt};
};
Services& services() {
    static Services s;
    return s;
}

Therapist therapist(qint64 id, const char16_t* first, const char16_t* last, const char16_t* roles, qint64 color) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = QString::fromUtf16(last);
    t.roles = QString::fromUtf16(roles), t.gender = u"female"_qs, t.active = true, t.color = color;
    return t;
}

// Monday to Friday, 08:00 to 18:00 (Fridays to 14:00).
TherapistWithDetails weekdays(const Therapist& t) {
    TherapistWithDetails d{.therapist = t};
    for (int day = 0; day < 5; ++day)
        d.workingHours.push_back(TherapistWorkingHour{.therapistId = *t.id,
                                                      .weekday = day,
                                                      .startTime = {8, 0},
                                                      .endTime = day == 4 ? TimeOfDay{14, 0} : TimeOfDay{18, 0},
                                                      .officeId = 1});
    return d;
}

Treatment treatment(qint64 id, const char16_t* name, const char16_t* shortName, qint64 minutes, const char16_t* type) {
    Treatment t;
    t.id = id, t.name = QString::fromUtf16(name), t.shortName = QString::fromUtf16(shortName), t.duration = minutes;
    t.officeId = 1, t.therapyType = QString::fromUtf16(type);
    return t;
}

PrescriptionWithDetails prescription(qint64 id, const char16_t* type, int daysAgo, qint64 count, Treatment t) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = 1, p.prescription.officeId = 1;
    p.prescription.createdAt = Timestamp::localFromParts(today().addDays(-daysAgo), QTime(9, 0));
    p.prescription.date = Timestamp::localMidnight(today().addDays(-daysAgo));
    p.prescription.numberOfAppointments = count;
    p.prescription.therapyType = QString::fromUtf16(type);
    p.treatments = {t};
    p.treatmentCounts[*t.id] = count;
    return p;
}

// The next weekday on or after the day.
QDate weekdayFrom(const QDate& d) { return d.dayOfWeek() >= 6 ? d.addDays(8 - d.dayOfWeek()) : d; }

DateTimeRange slot(const QDate& day, int hour, int minute, int minutes) {
    const Timestamp start = Timestamp::localFromParts(day, QTime(hour, minute));
    return {start, start.addMicros(qint64(minutes) * 60 * 1000 * 1000)};
}

}  // namespace

void openSamplePlanner(AddAppointmentFinderPage& page, const QString& kind) {
    Services& s = services();
    const Therapist eva = therapist(1, u"Eva", u"Berger", u"physiotherapist", 0);
    const Therapist jonas = therapist(4, u"Jonas", u"Krüger", u"physiotherapist", 3);
    const Therapist sven = therapist(2, u"Sven", u"Hofmann", u"sport_therapist", 6);
    const Treatment kg = treatment(10, u"Krankengymnastik", u"KG", 30, u"physiotherapie");
    const Treatment mt = treatment(11, u"Manuelle Therapie", u"MT", 30, u"physiotherapie");
    const Treatment training = treatment(12, u"Gerätetraining", u"KGG", 45, u"sporttherapie");
    const PrescriptionWithDetails physio = prescription(50, u"physiotherapie", 6, 10, kg);
    const PrescriptionWithDetails physioOlder = prescription(51, u"physiotherapie", 40, 6, mt);
    const PrescriptionWithDetails sport = prescription(52, u"sporttherapie", 3, 6, training);

    const bool single = kind == u"single";
    const bool twoPlans = kind == u"columns" || kind == u"banner" || kind == u"created" || kind == u"creating";
    std::vector<TherapistWithDetails> staff{weekdays(eva)};
    if (!single) staff.push_back(weekdays(jonas));
    if (!single) staff.push_back(weekdays(sven));
    std::vector<PrescriptionWithDetails> open{physio};
    if (twoPlans) open.push_back(sport);
    if (kind == u"suggestions") open.push_back(physioOlder);

    Office o;
    o.id = 1, o.slotLength = 15, o.zip = u"79098"_qs, o.appointmentDurationPreset = u"based_on_treatments"_qs;
    PatientWithDetails lena;
    lena.patient.id = 1, lena.patient.officeId = 1, lena.patient.firstName = u"Lena"_qs, lena.patient.lastName = u"Wagner"_qs;
    lena.patient.therapistId = kind == u"noTherapist" ? std::optional<qint64>() : std::optional<qint64>(1);
    if (kind != u"empty" && kind != u"noTherapist") lena.patient.availability = u"Mo-Fr 9-12 Uhr"_qs;
    if (kind != u"noTherapist") lena.therapist = eva;

    AddAppointmentViewModel::Dependencies d;
    d.therapists = holding(staff);
    d.office = holding(std::optional<Office>(o));
    d.treatments = holding(std::vector<Treatment>{kg, mt, training});
    d.prescriptions = holding(open);
    d.invoices = holding(std::vector<Invoice>{});
    d.finder = &s.finder;
    d.patientAppointments = [](qint64, int) -> QCoro::Task<std::vector<Appointment>> {
        // An appointment Lena already has, on the second weekday from today.
        Appointment a;
        a.id = 900, a.patientId = 1, a.therapistId = 1, a.status = u"planned"_qs;
        const DateTimeRange r = slot(weekdayFrom(today().addDays(1)), 10, 0, 30);
        a.start = r.start, a.end = r.end;
        co_return std::vector<Appointment>{a};
    };
    d.therapistAppointments = [](qint64, int) -> QCoro::Task<std::vector<Appointment>> { co_return {}; };
    d.meetings = []() -> QCoro::Task<std::vector<TherapistMeeting>> { co_return {}; };
    d.therapistSchedule = [staff](qint64 id) -> QCoro::Task<TherapistSchedule> {
        for (const TherapistWithDetails& t : staff)
            if (t.therapist.id == id) co_return TherapistSchedule{.workingHours = t.workingHours};
        co_return {};
    };
    d.availabilityParser = &s.parser;
    if (kind == u"creating") {
        // Creating runs up to the storing, which has no office here and fails after the busy cover showed.
        d.permissions = &s.permissions;
        d.askOpenSuggestions = [](QString) -> QCoro::Task<SuggestionChoice> { co_return SuggestionChoice::selectedOnly; };
    }

    AddAppointmentViewModel::Arguments args{.patient = lena, .prescription = physio};
    if (kind == u"columns" || kind == u"creating")
        args.initialTherapistsByPrescription = std::map<qint64, std::vector<qint64>>{{50, {1, 4}}, {52, {2}}};
    if (kind == u"waitlist") {
        args.initialShowWeeks = 2;
        args.waitlistEntryId = 77;
    }
    AddAppointmentScreenOptions options{.prescriptionStepSkipped = kind == u"banner" || kind == u"created" || kind == u"skipped",
                                        .prescriptionJustCreated = kind == u"created",
                                        .initialShowWeeks = args.initialShowWeeks,
                                        .waitlistEntryId = args.waitlistEntryId};
    page.open(std::make_unique<AddAppointmentViewModel>(std::move(args), std::move(d)), options);

    if (kind == u"noTherapist") {
        // The user took the plan's therapist away.
        AddAppointmentViewModel& vm = *page.viewModel();
        const std::vector<Therapist> chosen(vm.state().selectedTherapists().begin(), vm.state().selectedTherapists().end());
        for (const Therapist& t : chosen) vm.toggleTherapist(t, false);
    }
    if (kind == u"columns" || kind == u"creating") {
        // Two confirmed slots of each plan in the first week, back to back.
        AddAppointmentViewModel& vm = *page.viewModel();
        const QDate first = weekdayFrom(today().addDays(2));
        const QDate second = weekdayFrom(first.addDays(2));
        vm.addToConfirmed(slot(first, 9, 0, 30), qint64(50));
        vm.addToConfirmed(slot(first, 9, 30, 45), qint64(52));
        vm.addToConfirmed(slot(second, 10, 0, 30), qint64(50));
        vm.addToConfirmed(slot(second, 10, 30, 45), qint64(52));
    }
}

}  // namespace halvex::samples
