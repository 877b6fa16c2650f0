// The planner's suggestion run with the real finder and the real local availability parser over a
// small practice: suggestions, the priority cut, pairing and standalone placement, the preview within
// the visible hours, the automatic first confirmation and extension (across both clock changes); the
// typed availability on injected timers; the confirmed slots and their therapists.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/clock.h"
#include "core/timer_source.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/preferences/preferences.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QCoreApplication>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

constexpr qint64 kMinute = 60LL * 1000 * 1000;

Therapist therapist(qint64 id, const char16_t* first, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = u"Thera"_qs;
    t.roles = QString::fromUtf16(roles), t.gender = u"female"_qs, t.active = true;
    return t;
}

// Monday to Friday, 08:00 to 18:00.
TherapistWithDetails weekdays(const Therapist& t) {
    TherapistWithDetails d{.therapist = t};
    for (int day = 0; day < 5; ++day)
        d.workingHours.push_back(
            TherapistWorkingHour{.therapistId = *t.id, .weekday = day, .startTime = {8, 0}, .endTime = {18, 0}, .officeId = 1});
    return d;
}

Treatment treatment(qint64 id, qint64 minutes, const char16_t* type) {
    Treatment t;
    t.id = id, t.name = u"Behandlung"_qs, t.duration = minutes, t.officeId = 1, t.therapyType = QString::fromUtf16(type);
    return t;
}

PrescriptionWithDetails prescription(qint64 id, const char16_t* type, qint64 count, Treatment t) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = 1, p.prescription.officeId = 1;
    p.prescription.createdAt = Timestamp::localMidnight(QDate(2026, 1, 2));
    p.prescription.date = Timestamp::localMidnight(QDate(2026, 1, 2));
    p.prescription.numberOfAppointments = count;
    p.prescription.therapyType = QString::fromUtf16(type);
    p.treatments = {t};
    p.treatmentCounts[*t.id] = count;
    return p;
}

DateTimeRange at(const QDate& day, int hour, int minute, int minutes) {
    const Timestamp start = Timestamp::localFromParts(day, QTime(hour, minute));
    return {start, start.addMicros(minutes * kMinute)};
}

std::vector<qint64> ids(std::span<const Therapist> list) {
    std::vector<qint64> out;
    for (const Therapist& t : list) out.push_back(*t.id);
    return out;
}

QTime localTime(const Timestamp& t) { return t.toLocal().toQDateTime().time(); }

// The local parser for what it reads; the AI texts get the scripted answer.
struct Parser : AppointmentSuggestionsService {
    AvailabilityService local;
    std::optional<std::vector<DateTimeRange>> aiAnswer;
    QStringList asked;
    QCoro::Task<std::optional<std::vector<DateTimeRange>>> fetchAndParseAvailability(QString text, int weeks) override {
        asked << text;
        if (text.isEmpty()) co_return std::nullopt;
        if (AppointmentSuggestionsServiceImpl::needsGemini(text)) {
            std::optional<std::vector<DateTimeRange>> answer = aiAnswer;  // co_return would move from the member
            co_return answer;
        }
        co_return local.fetchAvailability(text, weeks);
    }
};

struct AiLog : AiInputLogService {
    QStringList logged;
    QCoro::Task<void> log(QString source, QString input) override {
        EXPECT_EQ(source, u"appointment_finder"_qs);
        logged << input;
        co_return;
    }
};

// Eva and Jonas (physiotherapy), Sven (sport therapy), all on weekdays; Lena with a physiotherapy
// prescription (45 minutes) and a sport-therapy prescription (30 minutes).
struct Practice {
    const Therapist eva = therapist(1, u"Eva", u"physiotherapist");
    const Therapist jonas = therapist(4, u"Jonas", u"physiotherapist");
    const Therapist sven = therapist(2, u"Sven", u"sport_therapist");
    const Treatment kg = treatment(10, 45, u"physiotherapie");
    const Treatment training = treatment(12, 30, u"sporttherapie");
    const PrescriptionWithDetails physio = prescription(50, u"physiotherapie", 3, kg);
    const PrescriptionWithDetails sport = prescription(52, u"sporttherapie", 3, training);

    test::RecordingToasts toasts;
    InMemoryPreferences preferences;
    HolidayServiceImpl holidays;
    AppointmentFinderPreviewServiceImpl finder{holidays};
    Parser parser;
    AiLog aiLog;
    ManualTimerSource timers;
    std::map<qint64, std::vector<Appointment>> booked;  // per therapist
    std::vector<Appointment> patientBooked;
    std::vector<TherapistWithDetails> staff{weekdays(eva), weekdays(jonas), weekdays(sven)};
    bool holdNextRun = false;
    Stream<int> gate;

    template <typename T>
    static Stream<T> given(T value) {
        auto s = Stream<T>::replaying();
        s.add(std::move(value));
        return s;
    }
    AddAppointmentViewModel::Dependencies deps() {
        Office o;
        o.id = 1, o.slotLength = 15, o.zip = u"79098"_qs, o.appointmentDurationPreset = u"based_on_treatments"_qs;
        return {.therapists = given(staff),
                .office = given(std::optional<Office>(o)),
                .treatments = given(std::vector<Treatment>{kg, training}),
                .prescriptions = given(std::vector<PrescriptionWithDetails>{physio, sport}),
                .invoices = given(std::vector<Invoice>{}),
                .preferences = &preferences,
                .toast = &toasts,
                .finder = &finder,
                .patientAppointments = [this](qint64, int) -> QCoro::Task<std::vector<Appointment>> {
                    std::vector<Appointment> copy = patientBooked;
                    co_return copy;
                },
                .therapistAppointments = [this](qint64 id, int) -> QCoro::Task<std::vector<Appointment>> {
                    std::vector<Appointment> copy = booked[id];  // co_return would move from the map
                    co_return copy;
                },
                .meetings = []() -> QCoro::Task<std::vector<TherapistMeeting>> { co_return {}; },
                .therapistSchedule = [this](qint64 id) -> QCoro::Task<TherapistSchedule> {
                    // A held run waits here, its plan already read, until the gate opens.
                    if (holdNextRun) {
                        holdNextRun = false;
                        Stream<int> wait = gate;
                        co_await wait.first();
                    }
                    for (const TherapistWithDetails& t : staff)
                        if (t.therapist.id == id) co_return TherapistSchedule{.workingHours = t.workingHours};
                    co_return {};
                },
                .availabilityParser = &parser,
                .aiInputLog = &aiLog,
                .timers = &timers};
    }
    PatientWithDetails lena(const char16_t* availability = nullptr) const {
        PatientWithDetails p;
        p.patient.id = 1, p.patient.officeId = 1, p.patient.firstName = u"Lena"_qs, p.patient.lastName = u"Wagner"_qs;
        p.patient.therapistId = 1;
        if (availability) p.patient.availability = QString::fromUtf16(availability);
        p.therapist = eva;
        return p;
    }
    std::unique_ptr<AddAppointmentViewModel> open(AddAppointmentViewModel::Arguments args) {
        // Sven takes the sport-therapy plan, as chosen in the new-patient wizard.
        args.initialTherapistsByPrescription = std::map<qint64, std::vector<qint64>>{{52, {2}}};
        return std::make_unique<AddAppointmentViewModel>(std::move(args), deps());
    }
};

void settle() { QCoreApplication::processEvents(); }

// A plain week, and the Fridays before the spring and the autumn clock change.
const QDate kTodays[] = {QDate(2026, 3, 11), QDate(2026, 3, 27), QDate(2026, 10, 23)};

QDate nextMonday(const QDate& d) { return d.addDays(8 - d.dayOfWeek()); }

TEST(AddAppointmentSuggestions, SuggestionsPairingAndPreviewAcrossBothClockChanges) {
    // Each clock change falls into the first shown week; suggestions stay at 09:00 wall-clock time.
    for (const QDate today : {kTodays[1], kTodays[2]}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        ScopedFixedClock clock(Timestamp::localFromParts(today, QTime(7, 0)));
        Practice p;
        // Two of Lena's appointments, weeks after the suggestions, open the visible hours to 07:00-19:00.
        const QDate tuesday = today.addDays(53), friday = today.addDays(56);
        for (const DateTimeRange& r : {at(tuesday, 7, 30, 45), at(friday, 17, 45, 45)}) {
            Appointment a;
            a.id = 700 + qint64(p.patientBooked.size()), a.patientId = 1, a.therapistId = 1, a.status = u"planned"_qs;
            a.start = r.start, a.end = r.end;
            p.patientBooked.push_back(a);
        }
        auto vm = p.open({.patient = p.lena(), .initialShowWeeks = 20});
        vm->availabilityController()->setText(u"Mo-Fr 9-12 Uhr"_qs);
        p.timers.advance(std::chrono::milliseconds(350));
        settle();
        const AddAppointmentState& s = vm->state();
        EXPECT_EQ(s.openingHour(), 7);
        EXPECT_EQ(s.closingHour(), 19);
        ASSERT_TRUE(s.availableSlots());
        ASSERT_EQ(s.plans().size(), 2u);
        ASSERT_EQ(s.selectedPrescription()->prescription.id, 50);

        // Three weekly suggestions of 45 minutes with Eva, each at the start of the patient's window.
        ASSERT_EQ(s.suggestions().size(), 3u);
        for (const DateTimeRange& r : s.suggestions()) {
            EXPECT_EQ(localTime(r.start), QTime(9, 0));
            EXPECT_EQ(r.end.micros() - r.start.micros(), 45 * kMinute);
            EXPECT_LT(r.start.toLocal().date().dayOfWeek(), 6);
        }
        // The sport plan's slots follow the suggestions on their days, with Sven.
        ASSERT_EQ(s.pairedSuggestions().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const FinderSlot& paired = s.pairedSuggestions()[i];
            EXPECT_EQ(paired.range.start, s.suggestions()[i].end);
            EXPECT_EQ(paired.range.end.micros() - paired.range.start.micros(), 30 * kMinute);
            EXPECT_EQ(paired.therapist.id, 2);
            EXPECT_EQ(paired.prescription->prescription.id, 52);
        }
        // The preview: every event within the visible hours of its day, the paired slots as suggestions
        // of the sport plan, Eva's suggestions as those of the physiotherapy plan.
        int physioSuggestions = 0, sportSuggestions = 0, blocked = 0, old = 0;
        std::set<std::pair<QTime, QTime>> blockedOnMonday;
        for (const auto& e : vm->previewEvents().events()) {
            const QDate day = e.start.toLocal().date();
            EXPECT_GE(e.start, Timestamp::localFromParts(day, QTime(s.openingHour(), 0)));
            EXPECT_LE(e.end, Timestamp::localFromParts(day, QTime(s.closingHour(), 0)));
            EXPECT_LT(e.start, e.end);
            if (e.payload->type == CalendarEntryType::therapistBlocked) ++blocked;
            if (e.payload->type == CalendarEntryType::patientOld) ++old;
            if (e.payload->type == CalendarEntryType::therapistBlocked && e.payload->therapistId == 1 &&
                day == nextMonday(today))
                blockedOnMonday.insert({localTime(e.start), localTime(e.end)});
            if (e.payload->type != CalendarEntryType::appointmentSuggestion) continue;
            (e.payload->prescriptionId == 50 ? physioSuggestions : sportSuggestions)++;
        }
        EXPECT_EQ(physioSuggestions, 3);
        EXPECT_EQ(sportSuggestions, 3);
        EXPECT_GT(blocked, 0);
        EXPECT_EQ(old, 2);
        // Eva's night before and after her hours, on the first Monday after the clock change, is cut to
        // the visible hours.
        EXPECT_TRUE(blockedOnMonday.count({QTime(7, 0), QTime(8, 0)})) << blockedOnMonday.size();
        EXPECT_TRUE(blockedOnMonday.count({QTime(18, 0), QTime(19, 0)})) << blockedOnMonday.size();
        // The last shown day belongs to the window: the finder blocks its evening as any other.
        const QDate last = today.addDays(7 * s.showWeeks());
        const auto& evaBlocked = vm->activeBlocked().at(1);
        EXPECT_TRUE(std::any_of(evaBlocked.begin(), evaBlocked.end(),
                                [&](const DateTimeRange& r) { return r.start.toLocal().date() == last; }));

        // A second run with nothing changed leaves the store as it is.
        const std::size_t before = vm->previewEvents().size();
        int notified = 0;
        Subscription listening = vm->previewEvents().addListener([&] { ++notified; });
        vm->selectDuration(*s.selectedDuration());
        settle();
        EXPECT_EQ(vm->previewEvents().size(), before);
        EXPECT_EQ(notified, 0);
        listening.cancel();

        // Without pairing the sport plan's slots only avoid what is occupied.
        vm->setPairAppointments(false);
        settle();
        ASSERT_EQ(vm->state().pairedSuggestions().size(), 3u);
        for (const FinderSlot& paired : vm->state().pairedSuggestions())
            for (const DateTimeRange& r : vm->state().suggestions()) EXPECT_FALSE(rangesOverlap(paired.range, r));
        vm->dispose();
    }
}

TEST(AddAppointmentSuggestions, TheSecondTherapistGetsTheTimeTheFirstLacks) {
    for (const QDate today : kTodays) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        ScopedFixedClock clock(Timestamp::localFromParts(today, QTime(7, 0)));
        Practice p;
        const QDate monday = nextMonday(today);
        // Eva is booked on Monday morning.
        Appointment busy;
        busy.id = 900, busy.therapistId = 1, busy.status = u"planned"_qs;
        busy.start = Timestamp::localFromParts(monday, QTime(8, 0)), busy.end = Timestamp::localFromParts(monday, QTime(12, 0));
        p.booked[1] = {busy};
        auto vm = p.open({.patient = p.lena()});
        vm->toggleTherapist(p.jonas, true);
        vm->availabilityController()->setText(u"Mo-Fr 9-12 Uhr"_qs);
        p.timers.advance(std::chrono::milliseconds(350));
        settle();
        ASSERT_EQ(ids(vm->state().selectedTherapists()), (std::vector<qint64>{1, 4}));

        // Jonas keeps only what Eva cannot offer: Monday morning.
        const auto& jonas = vm->activeAvailability().at(4);
        ASSERT_FALSE(jonas.empty());
        for (const DateTimeRange& r : jonas) EXPECT_EQ(r.start.toLocal().date(), monday);
        bool previewShowsJonas = false;
        for (const auto& e : vm->previewEvents().eventsOnDay(monday, false))
            previewShowsJonas |= e.payload->type == CalendarEntryType::patientAvailable && e.payload->therapistId == 4;
        EXPECT_TRUE(previewShowsJonas);

        struct Case {
            const char* what;
            DateTimeRange range;
            qint64 therapist;
        };
        const Case cases[] = {
            {"inside Jonas's cut window", at(monday, 10, 0, 45), 4},
            {"inside Eva's window", at(monday.addDays(1), 9, 0, 45), 1},
            {"outside every window, Eva free", at(monday.addDays(1), 14, 0, 45), 1},
            {"everyone blocked on Saturday", at(monday.addDays(5), 10, 0, 45), 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(vm->therapistForSlot(c.range));
            EXPECT_EQ(vm->therapistForSlot(c.range)->id, c.therapist);
        }

        // Confirming in Jonas's window gives Jonas; moved to where Jonas is free he stays, though Eva is free
        // too; moved to Saturday (both blocked) nothing changes.
        vm->addToConfirmed(cases[0].range);
        ASSERT_EQ(vm->state().confirmedSlots().size(), 1u);
        EXPECT_EQ(vm->state().confirmedSlots()[0].therapist.id, 4);
        EXPECT_EQ(vm->state().confirmedSlots()[0].prescription->prescription.id, 50);
        vm->rescheduleConfirmed(cases[0].range, cases[1].range);
        EXPECT_EQ(vm->state().confirmedSlots()[0].range, cases[1].range);
        EXPECT_EQ(vm->state().confirmedSlots()[0].therapist.id, 4);
        vm->rescheduleConfirmed(cases[1].range, cases[3].range);
        EXPECT_EQ(vm->state().confirmedSlots()[0].range, cases[1].range);

        // A slot in the sport plan's column goes to that plan, with its therapist.
        vm->addToConfirmed(at(monday.addDays(2), 13, 0, 30), 52);
        ASSERT_EQ(vm->state().confirmedSlots().size(), 2u);
        EXPECT_EQ(vm->state().confirmedSlots()[1].therapist.id, 2);
        EXPECT_EQ(vm->state().confirmedSlots()[1].prescription->prescription.id, 52);

        // Removing an unknown range changes nothing but recomputes; the same range twice: the first goes.
        const int runs = vm->suggestionRequests();
        vm->removeFromConfirmed(at(monday, 6, 0, 10));
        EXPECT_EQ(vm->state().confirmedSlots().size(), 2u);
        EXPECT_EQ(vm->suggestionRequests(), runs + 1);
        vm->addToConfirmed(cases[1].range);
        vm->removeFromConfirmed(cases[1].range);
        ASSERT_EQ(vm->state().confirmedSlots().size(), 2u);
        EXPECT_EQ(vm->state().confirmedSlots()[0].prescription->prescription.id, 52);

        // Taking all: the active plan's suggestions with Eva, the paired ones with their own therapist.
        settle();
        const std::size_t open = vm->state().suggestions().size(), paired = vm->state().pairedSuggestions().size();
        ASSERT_GT(open, 0u);
        vm->confirmAll();
        const auto slots = vm->state().confirmedSlots();
        ASSERT_EQ(slots.size(), 2 + open + paired);
        for (std::size_t i = 2; i < 2 + open; ++i) EXPECT_EQ(slots[i].therapist.id, 1);
        for (std::size_t i = 2 + open; i < slots.size(); ++i) EXPECT_EQ(slots[i].therapist.id, 2);
        EXPECT_TRUE(p.toasts.has(u"info"_qs, u"Terminvorschläge übernommen."_qs));
        vm->dispose();
    }
}

TEST(AddAppointmentSuggestions, FirstConfirmationWaitsForTheParsedTextAndTheWeeksGrowUntilFifty) {
    for (const QDate today : kTodays) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        ScopedFixedClock clock(Timestamp::localFromParts(today, QTime(7, 0)));
        {
            // The stored text is submitted at opening; the earliest suggestion is confirmed once, after parsing.
            Practice p;
            auto vm = p.open({.patient = p.lena(u"Mo-Fr 9-12 Uhr"), .autoConfirmFirstSuggestion = true});
            settle();
            ASSERT_TRUE(vm->state().availableSlots());
            ASSERT_EQ(vm->state().confirmedSlots().size(), 1u);
            const DateTimeRange first = vm->state().confirmedSlots()[0].range;
            EXPECT_EQ(first.start, Timestamp::localFromParts(today, QTime(9, 0)));
            vm->removeFromConfirmed(first);
            settle();
            EXPECT_TRUE(vm->state().confirmedSlots().empty());
            vm->dispose();
        }
        {
            // Nothing suggested (an availability without times): 20 weeks grow to 40, then 60, and stop.
            Practice p;
            p.parser.aiAnswer = std::vector<DateTimeRange>{};
            auto vm = p.open({.patient = p.lena(u"nicht vor Februar")});
            settle();
            EXPECT_TRUE(vm->state().suggestions().empty());
            EXPECT_EQ(vm->state().showWeeks(), 60);
            EXPECT_FALSE(vm->state().loading());
        }
        {
            Practice p;
            auto vm = p.open({.patient = p.lena(), .initialShowWeeks = 12});
            settle();
            EXPECT_EQ(vm->state().showWeeks(), 12);
        }
    }
}

TEST(AddAppointmentSuggestions, TypingParsesAfterTheDebounceAndLogsAfterThreeSeconds) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 11), QTime(7, 0)));
    Practice p;
    p.parser.aiAnswer = std::vector<DateTimeRange>{at(QDate(2026, 3, 20), 15, 0, 120)};
    auto vm = p.open({.patient = p.lena()});
    settle();
    TextController* field = vm->availabilityController();

    field->setText(u"Mo 9-12"_qs);
    p.timers.advance(std::chrono::milliseconds(200));
    field->setText(u"Mo 9-12 Uhr"_qs);  // restarts both timers
    p.timers.advance(std::chrono::milliseconds(349));
    EXPECT_TRUE(p.parser.asked.isEmpty());
    p.timers.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(p.parser.asked, QStringList{u"Mo 9-12 Uhr"_qs});
    ASSERT_TRUE(vm->state().availableSlots());
    EXPECT_FALSE(vm->state().availableSlots()->empty());
    EXPECT_TRUE(p.aiLog.logged.isEmpty());
    p.timers.advance(std::chrono::milliseconds(2650));
    EXPECT_EQ(p.aiLog.logged, QStringList{u"Mo 9-12 Uhr"_qs});
    // The same text again (a cursor move) starts nothing.
    field->setText(u"Mo 9-12 Uhr"_qs);
    EXPECT_EQ(p.timers.activeTimers(), 0);

    // A text for the AI parser waits for the submission; the last availability stays.
    const auto parsedBefore = *vm->state().availableSlots();
    field->setText(u"Mo 9-12 Uhr außer in den Ferien"_qs);
    p.timers.advance(std::chrono::milliseconds(3000));
    settle();
    EXPECT_EQ(p.parser.asked.size(), 1);
    EXPECT_EQ(*vm->state().availableSlots(), parsedBefore);
    EXPECT_EQ(p.aiLog.logged.size(), 2);

    // Submitting parses with the AI answer (the save fails without a backend: its toast, and on).
    auto submitted = vm->submitAvailability();
    settle();
    EXPECT_TRUE(vm->state().availabilityCommited());
    EXPECT_EQ(*vm->state().availableSlots(), *p.parser.aiAnswer);
    EXPECT_TRUE(p.toasts.has(u"error"_qs, u"Fehler beim Aktualisieren der Verfügbarkeit. Bitte versuche es erneut."_qs));

    // Clearing removes the availability after the debounce, and the free times of the therapist are
    // suggested again; a pending log is written on closing.
    field->setText(QString());
    p.timers.advance(std::chrono::milliseconds(350));
    settle();
    EXPECT_FALSE(vm->state().availableSlots());
    EXPECT_FALSE(vm->state().suggestions().empty());
    field->setText(u"Di 14-16 Uhr"_qs);
    const int logged = int(p.aiLog.logged.size());
    vm->dispose();
    EXPECT_EQ(p.aiLog.logged.size(), logged + 1);
    EXPECT_EQ(p.aiLog.logged.back(), u"Di 14-16 Uhr"_qs);
    EXPECT_EQ(p.timers.activeTimers(), 0);
}

TEST(AddAppointmentSuggestions, AFailedAiParseWhileMoreWeeksLoadKeepsTheAvailability) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 11), QTime(7, 0)));
    Practice p;
    p.parser.aiAnswer = std::vector<DateTimeRange>{at(QDate(2026, 3, 16), 9, 0, 180), at(QDate(2026, 3, 23), 9, 0, 180)};
    auto vm = p.open({.patient = p.lena(), .initialShowWeeks = 20});
    settle();
    const QString text = u"Montags 9-12 Uhr außer in den Ferien"_qs;
    vm->availabilityController()->setText(text);
    await(vm->submitAvailability());
    ASSERT_TRUE(vm->state().availableSlots());
    const std::vector<DateTimeRange> parsed = *vm->state().availableSlots();
    const std::vector<DateTimeRange> suggested(vm->state().suggestions().begin(), vm->state().suggestions().end());
    ASSERT_FALSE(suggested.empty());

    // The AI fails on the re-parse for 40 weeks: what was parsed stays, and so do the suggestions.
    p.parser.aiAnswer.reset();
    p.parser.asked.clear();
    await(vm->loadMoreWeeks());
    EXPECT_EQ(p.parser.asked, QStringList{text});
    EXPECT_EQ(vm->state().showWeeks(), 40);
    EXPECT_FALSE(vm->state().loading());
    ASSERT_TRUE(vm->state().availableSlots());
    EXPECT_EQ(*vm->state().availableSlots(), parsed);
    EXPECT_EQ(std::vector<DateTimeRange>(vm->state().suggestions().begin(), vm->state().suggestions().end()), suggested);
    vm->dispose();
}

TEST(AddAppointmentSuggestions, OnlyTheLatestRunWrites) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 11), QTime(7, 0)));
    Practice p;
    auto vm = p.open({.patient = p.lena(), .initialShowWeeks = 20});
    vm->availabilityController()->setText(u"Mo-Fr 9-12 Uhr"_qs);
    p.timers.advance(std::chrono::milliseconds(350));
    settle();
    ASSERT_FALSE(vm->state().suggestions().empty());

    // A run for 30 minutes is held at its first read; the run for 60 minutes started after it ends first.
    p.holdNextRun = true;
    vm->selectDuration(30);
    vm->selectDuration(60);
    const std::vector<DateTimeRange> latest(vm->state().suggestions().begin(), vm->state().suggestions().end());
    ASSERT_FALSE(latest.empty());
    for (const DateTimeRange& r : latest) EXPECT_EQ(r.end.micros() - r.start.micros(), 60 * kMinute);
    const std::size_t preview = vm->previewEvents().size();

    // The held run finishes last and writes nothing.
    p.gate.add(1);
    settle();
    EXPECT_EQ(std::vector<DateTimeRange>(vm->state().suggestions().begin(), vm->state().suggestions().end()), latest);
    EXPECT_EQ(vm->previewEvents().size(), preview);
    vm->dispose();
}

TEST(AddAppointmentSuggestions, PlanEditsSwitchMoveAndRememberTheFrequency) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 11), QTime(7, 0)));
    Practice p;
    auto vm = p.open({.patient = p.lena(), .initialShowWeeks = 20});
    settle();
    ASSERT_EQ(vm->state().plans().size(), 2u);

    // The frequency is stored for the patient and read by the next planner for her.
    vm->selectFrequency(AppointmentFrequency::weeklyTwice);
    EXPECT_EQ(p.preferences.getString(u"add_appt_frequency_1"_qs), u"weeklyTwice"_qs);
    EXPECT_EQ(p.open({.patient = p.lena(), .initialShowWeeks = 20})->state().selectedFrequency(), AppointmentFrequency::weeklyTwice);

    // Edits that address nothing, or what already holds, start no run.
    const int runs = vm->suggestionRequests();
    vm->activatePlan(0);
    vm->activatePlan(1, 99);
    vm->movePlan(0, -1);
    vm->setPairAppointments(true);
    EXPECT_EQ(vm->suggestionRequests(), runs);
    EXPECT_EQ(vm->state().activePlanIndex(), 0);

    // Moving the sport plan up makes it the active plan; the edits of the plan left are kept.
    vm->selectDuration(60);
    vm->movePlan(1, -1, 52);
    const AddAppointmentState& moved = vm->state();
    EXPECT_EQ(moved.planOrder().size(), 2u);
    EXPECT_EQ(moved.planOrder()[0], 52);
    EXPECT_EQ(moved.activePlanIndex(), 0);
    EXPECT_EQ(moved.selectedPrescription()->prescription.id, 52);
    EXPECT_EQ(ids(moved.selectedTherapists()), (std::vector<qint64>{2}));
    EXPECT_EQ(moved.plans()[1].selectedDuration(), 60);

    // Another prescription for the inactive plan: its therapists and frequency stay, the rest is the new
    // prescription's; the active plan is untouched.
    PrescriptionWithDetails other = prescription(53, u"physiotherapie", 6, p.kg);
    vm->switchPlanPrescription(1, other);
    const FinderPlan& switched = vm->state().plans()[1];
    EXPECT_EQ(switched.prescriptionId(), 53);
    EXPECT_EQ(ids(switched.selectedTherapists()), (std::vector<qint64>{1}));
    EXPECT_EQ(switched.selectedFrequency(), AppointmentFrequency::weeklyTwice);
    EXPECT_EQ(switched.selectedAmount(), AppointmentsAmount::sixTimes);
    EXPECT_EQ(switched.selectedDuration(), 45);
    EXPECT_EQ(vm->state().planOrder()[1], 53);
    EXPECT_EQ(vm->state().selectedPrescription()->prescription.id, 52);

    // Therapists: removing the first makes the next one first; a re-added one comes last.
    vm->activatePlan(1);
    vm->toggleTherapist(p.jonas, true);
    vm->toggleTherapist(p.eva, false);
    EXPECT_EQ(vm->state().selectedTherapist()->id, 4);
    vm->toggleTherapist(p.eva, true);
    EXPECT_EQ(ids(vm->state().selectedTherapists()), (std::vector<qint64>{4, 1}));

    EXPECT_FALSE(vm->bannerDismissed());
    vm->dismissBanner();
    EXPECT_TRUE(vm->bannerDismissed());
    vm->dispose();
}

// Without a stated availability the planner suggests the therapist's free times; for a prescription
// created just before, those suggestions are preselected, so creating asks nothing about them.
TEST(AddAppointmentSuggestions, AJustCreatedPrescriptionsSuggestionsArePreselectedAlsoWithoutAnAvailability) {
    const QDate today(2026, 3, 11);
    ScopedFixedClock clock(Timestamp::localFromParts(today, QTime(7, 0)));
    for (const bool justCreated : {false, true}) {
        SCOPED_TRACE(justCreated ? "just created" : "planned later");
        Practice p;
        QStringList asked;
        auto deps = p.deps();
        deps.prescriptions = Practice::given(std::vector<PrescriptionWithDetails>{p.physio});
        deps.confirmTakeSuggestions = [&](QString message) -> QCoro::Task<bool> {
            asked << message;
            co_return false;
        };
        deps.askOpenSuggestions = [&](QString message) -> QCoro::Task<SuggestionChoice> {
            asked << message;
            co_return SuggestionChoice::cancel;
        };
        AddAppointmentViewModel vm({.patient = p.lena(), .prescription = p.physio, .preselectSuggestions = justCreated},
                                   std::move(deps));
        settle();
        ASSERT_FALSE(vm.state().availableSlots());
        std::vector<DateTimeRange> planned;
        for (const DateTimeRange& r : vm.state().suggestions()) planned.push_back(r);
        for (const FinderSlot& s : vm.state().confirmedSlots())
            if (s.prescription && s.prescription->prescription.id == 50) planned.push_back(s.range);
        // The three physiotherapy appointments at Eva's first free hours, from today 08:00 on.
        ASSERT_EQ(planned.size(), 3u);
        std::sort(planned.begin(), planned.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
        EXPECT_EQ(planned.front().start, Timestamp::localFromParts(today, QTime(8, 0)));
        if (!justCreated) {
            EXPECT_TRUE(vm.state().confirmedSlots().empty());
            vm.dispose();
            continue;
        }
        EXPECT_TRUE(vm.state().suggestions().empty());
        EXPECT_TRUE(vm.state().pairedSuggestions().empty());
        EXPECT_EQ(vm.state().confirmedSlots().size(), 3u);
        EXPECT_TRUE(p.toasts.of(u"info"_qs).isEmpty());
        // Creating goes straight on (refused here without a permission service): no question.
        EXPECT_FALSE(await(vm.handleCreate()));
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(p.toasts.of(u"blocked"_qs), QStringList{u"Termine erstellen — dafür fehlt dieser Rolle das Recht."_qs});
        vm.dispose();
    }
}

TEST(AddAppointmentSuggestions, TheCreateActionSettlesOpenSuggestionsWithTheUser) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 11), QTime(7, 0)));
    Practice p;
    QStringList asked;
    bool confirmAnswer = false;
    SuggestionChoice choice = SuggestionChoice::cancel;
    auto deps = p.deps();
    deps.confirmTakeSuggestions = [&](QString message) -> QCoro::Task<bool> {
        asked << message;
        co_return bool(confirmAnswer);
    };
    deps.askOpenSuggestions = [&](QString message) -> QCoro::Task<SuggestionChoice> {
        asked << message;
        co_return SuggestionChoice(choice);
    };
    p.parser.aiAnswer = std::vector<DateTimeRange>{};
    AddAppointmentViewModel vm({.patient = p.lena(u"nicht vor Februar"),
                                .initialTherapistsByPrescription = std::map<qint64, std::vector<qint64>>{{52, {2}}}},
                               std::move(deps));
    settle();

    // Nothing selected, nothing to take (the stated times hold none).
    EXPECT_FALSE(await(vm.handleCreate()));
    EXPECT_EQ(p.toasts.of(u"info"_qs), QStringList{u"Wähle Termine aus oder klicke auf Vorschläge übernehmen"_qs});
    EXPECT_TRUE(asked.isEmpty());

    vm.availabilityController()->setText(u"Mo-Fr 9-12 Uhr"_qs);
    p.timers.advance(std::chrono::milliseconds(350));
    settle();
    ASSERT_EQ(vm.state().suggestions().size() + vm.state().pairedSuggestions().size(), 6u);

    // Nothing selected: taking the six suggestions is asked; no keeps them open.
    EXPECT_FALSE(await(vm.handleCreate()));
    EXPECT_EQ(asked.takeLast(), u"Es sind keine Termine ausgewählt, aber es liegen 6 Vorschläge vor. Sollen diese "
                                u"übernommen und als Termine angelegt werden?"_qs);
    EXPECT_TRUE(vm.state().confirmedSlots().empty());

    // One selected and five open: each answer of the question.
    vm.addToConfirmed(vm.state().suggestions()[0]);
    settle();
    const std::size_t open = vm.state().suggestions().size() + vm.state().pairedSuggestions().size();
    ASSERT_EQ(open, 5u);
    struct Case {
        SuggestionChoice choice;
        std::size_t confirmedAfter;
    };
    for (const Case& c : {Case{SuggestionChoice::cancel, 1}, Case{SuggestionChoice::selectedOnly, 1}, Case{SuggestionChoice::takeAll, 6}}) {
        SCOPED_TRACE(int(c.choice));
        choice = c.choice;
        p.toasts.shown.clear();
        // Without a permission service creating is refused; the slots stay for another try.
        EXPECT_FALSE(await(vm.handleCreate()));
        EXPECT_EQ(asked.takeLast(), u"Sie haben 1 Termin ausgewählt. 5 weitere Vorschläge sind noch offen."_qs);
        EXPECT_EQ(vm.state().confirmedSlots().size(), c.confirmedAfter);
        EXPECT_EQ(p.toasts.of(u"blocked"_qs),
                  c.choice == SuggestionChoice::cancel
                      ? QStringList{}
                      : QStringList{u"Termine erstellen — dafür fehlt dieser Rolle das Recht."_qs});
        EXPECT_TRUE(p.toasts.of(u"info"_qs).isEmpty());  // taken silently
    }
    vm.dispose();
}

}  // namespace
}  // namespace halvex
