// Creating the planner's confirmed slots against the stand-in: the guards in their order, one batch of
// appointments and one of links, the patient's therapist, the toasts, the waitlist entry and the
// e-mail; the holder prescription and the small-business warning for slots without prescription; the
// local collision check and the backend's overlap refusal; a second press while one runs; a link
// write that fails after the batch. The typed availability stored on the patient and parsed by the
// backend's AI.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "core/confirmed_writes.h"
#include "stand_in.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Timestamps count in microseconds. Being qint64, the constant also makes products such as 40 *
// kMinute 64-bit; 2,400,000,000 would not fit a 32-bit int.
constexpr qint64 kMinute = 60'000'000;

// Keeps the context object of each info toast besides the recorded text, so a test can tell in
// which view a message was shown. Clearing the shown toasts leaves contexts as it is, so only its
// last entry is sure to belong to the latest message.
struct PlannerToasts : RecordingToasts {
    std::vector<QObject*> contexts;
    void logInfo(QObject* c, const QString& m, std::optional<QColor> a) override {
        contexts.push_back(c);
        RecordingToasts::logInfo(c, m, a);
    }
};

// The value is added before anyone listens. The stream replays it to a later subscriber, which
// lets the view model subscribe in its own time and still receive it.
template <typename T>
Stream<T> given(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// Members are initialised in the order they are declared: the practice must exist before the
// therapist is added to it and before the device signs in with its admin address. A view model
// from open() keeps pointers to the toasts, the preferences and the services in here, so each test
// declares it after the fixture and it is destroyed first. The usual order in a test is to add
// rows, call load(), then open().
struct CreateFixture {
    Practice practice = createPractice(u"Praxis am Kanal"_qs);
    qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    SignedInDevice a{practice.adminEmail, TimerSource::system()};
    PlannerToasts toasts;
    InMemoryPreferences preferences;
    QObject root;
    // Handed to the view model by open() as it is at that moment; a test has to set it before
    // opening. The tests that leave it empty pass an empty function.
    std::function<QCoro::Task<SmallBusinessUsage>()> usage;
    // The first Monday after today, never today itself: on a Monday dayOfWeek() is 1 and 7 days
    // are added, on a Sunday it is 7 and 1 day is added. Slots counted from it therefore lie in
    // the future.
    QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());

    // Returns the stored row rather than the one built here, because the tests need the id it got.
    // Passing no address gives a patient without e-mail.
    Patient addPatient(const QString& first, std::optional<QString> email) {
        Patient p;
        p.officeId = practice.officeId, p.firstName = first, p.lastName = u"Berger"_qs, p.email = email;
        return *await(a.sync.entities.add(p));
    }
    // A physiotherapy prescription of today for the patient.
    Prescription addPrescription(const Patient& patient, int appointments) {
        Prescription rx;
        rx.officeId = practice.officeId, rx.patientId = *patient.id, rx.createdAt = Clock::now();
        rx.date = Timestamp::localMidnight(QDate::currentDate()), rx.numberOfAppointments = appointments;
        rx.therapyType = u"physiotherapie"_qs;
        return *await(a.sync.entities.add(rx));
    }
    Treatment addTreatment(const QString& name, qint64 cents) {
        Treatment t;
        t.officeId = practice.officeId, t.name = name, t.duration = 20, t.priceCents = cents;
        return *await(a.sync.entities.add(t));
    }
    // Loads the office before the tables and waits for each one. It must run before open(), which
    // looks up Katrin through the entity service, and after the test's own rows are added, so that
    // the device knows them.
    void load() {
        await(a.sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"appointment"_qs, u"prescription"_qs,
                                     u"treatment"_qs, u"waitlist_entries"_qs})
            await(a.sync.entities.loadTable(table));
    }
    // Reads Katrin from the loaded entities. If she is not there, the failure is recorded and an
    // empty therapist returned, so the test goes on and fails instead of crashing here.
    Therapist therapist() {
        for (const Therapist& t : await(a.sync.entities.getAll<Therapist>()))
            if (t.id == katrin) return t;
        ADD_FAILURE() << "no therapist";
        return {};
    }
    // Builds a view model with fixed inputs in place of the live streams. A given prescription
    // goes both into the prescription stream and into the arguments as the chosen one. The
    // treatment stream is empty, so treatments reach the planner through the prescription or
    // through selectTreatment().
    std::unique_ptr<AddAppointmentViewModel> open(
        const Patient& patient, std::optional<PrescriptionWithDetails> rx, std::optional<qint64> waitlistEntryId = std::nullopt,
        const std::function<void(AddAppointmentViewModel::Dependencies&)>& more = {}) {
        Office office;
        // Only the id and the slot length are set; everything else of the office keeps its
        // default.
        office.id = practice.officeId, office.slotLength = 15;
        std::vector<PrescriptionWithDetails> prescriptions;
        if (rx) prescriptions.push_back(*rx);
        // The lambda below copies this pointer and does not capture the fixture itself.
        UniversalEntityService* entities = &a.sync.entities;
        AddAppointmentViewModel::Dependencies d{
            .therapists = given(std::vector<TherapistWithDetails>{TherapistWithDetails{.therapist = therapist()}}),
            .office = given(std::optional<Office>(office)),
            .treatments = given(std::vector<Treatment>{}),
            .prescriptions = given(prescriptions),
            .invoices = given(std::vector<Invoice>{}),
            .preferences = &preferences,
            .toast = &toasts,
            .orphanPrescription = [entities](qint64 officeId, qint64 patientId) {
                return findOrCreateOrphanPrescription(*entities, officeId, patientId);
            }};
        d.entities = &a.sync.entities;
        d.links = &a.sync.links;
        d.database = a.local.db.get();
        d.officeService = &a.sync.office;
        d.permissions = &a.permissions;
        d.backend = a.client.client.get();
        d.smallBusinessUsage = usage;
        d.messagingEnabled = [] { return true; };
        d.rootContext = [this] { return &root; };
        // Runs after all other dependencies are set, so a test can replace any of them as well as
        // add the ones missing here.
        if (more) more(d);
        return std::make_unique<AddAppointmentViewModel>(
            AddAppointmentViewModel::Arguments{.patient = PatientWithDetails{.patient = patient}, .prescription = rx,
                                               .waitlistEntryId = waitlistEntryId},
            std::move(d));
    }
    // Days count from the fixture's Monday, times are local: at(2, 9, 0, 40) is Wednesday 09:00 to
    // 09:40, and at(7, 9, 0, 40) is the Monday a week later.
    DateTimeRange at(int day, int hour, int minute, int minutes) const {
        const Timestamp start = Timestamp::localFromParts(monday.addDays(day), QTime(hour, minute));
        return {start, start.addMicros(minutes * kMinute)};
    }
    // Asks the backend's database directly, past the device's own copy. The trimming drops the
    // line end, so results compare with plain texts such as "6", or "t" for a true boolean.
    QString psql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }
};

TEST(AddAppointmentCreateITest, CreatesTheSlotsInOneBatchWithTheirLinksAndEverythingAround) {
    CreateFixture f;
    // With this answer the last toast says that the patient was notified. The tests that script no
    // answer for the function expect the message about approval, or none.
    scriptFunction("send_new_appointments_email", Json::object(), 200, Json{{"ok", true}});
    const Patient anna = f.addPatient(u"Anna"_qs, u"anna.berger@example.de"_qs);
    const Treatment kg = f.addTreatment(u"Krankengymnastik"_qs, 2600), mt = f.addTreatment(u"Manuelle Therapie"_qs, 3100);
    const Prescription rx = f.addPrescription(anna, 10);
    WaitlistEntry entry;
    entry.officeId = f.practice.officeId, entry.patientId = *anna.id, entry.createdAt = Clock::nowUtc();
    entry.availabilityText = u"Mo-Fr vormittags"_qs;
    entry = *await(f.a.sync.entities.add(entry));
    f.load();
    const PrescriptionWithDetails details{.prescription = rx, .treatments = {kg, mt}};
    auto vm = f.open(anna, details, entry.id);
    // The therapist and the prescription arrive through streams, so the test waits until the state
    // has taken both before it presses anything.
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value() && vm->state().selectedPrescription(); }));

    // Nothing confirmed: the guard's toast, nothing written.
    EXPECT_FALSE(await(vm->createAppointments()));
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Keine Termine ausgewählt."_qs});

    // Three slots, one of them confirmed twice; a second press while the first runs does nothing.
    for (const DateTimeRange& r : {f.at(0, 9, 0, 40), f.at(2, 9, 0, 40), f.at(2, 9, 0, 40), f.at(4, 11, 0, 40)})
        vm->addToConfirmed(r);
    // The state keeps the slot confirmed twice; only the creation merges it, so four confirmed
    // slots become three rows.
    ASSERT_EQ(vm->state().confirmedSlots().size(), 4u);
    f.toasts.shown.clear();
    // A QCoro task starts running when it is called, up to its first suspension. The second call
    // thus meets a creation already under way and returns false without a toast.
    auto first = vm->createAppointments();
    EXPECT_FALSE(await(vm->createAppointments()));
    EXPECT_TRUE(f.toasts.shown.empty());
    // The slots are cleared and the creating flag is reset by the time the first task ends, which
    // the next two checks rely on.
    ASSERT_TRUE(await(std::move(first))) << f.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    EXPECT_FALSE(vm->isCreating());
    EXPECT_TRUE(vm->state().confirmedSlots().empty());

    // The rows, planned for the prescription with Katrin; each linked to both treatments.
    const QString ids = f.psql(u"SELECT string_agg(id::text, ',' ORDER BY start) FROM public.appointment WHERE patient_id = %1 "
                               u"AND NOT deleted AND status = 'planned' AND type = 'physiotherapie' AND therapist_id = %2 "
                               u"AND prescription_id = %3"_qs.arg(*anna.id)
                                   .arg(f.katrin)
                                   .arg(*rx.id));
    ASSERT_EQ(ids.split(u',').size(), 3) << ids.toStdString();
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment_treatment WHERE appointment_id IN (%1)"_qs.arg(ids)), u"6"_qs);
    // One insert request for the appointments and one for their links: each batch is one transaction.
    EXPECT_EQ(f.psql(u"SELECT count(DISTINCT xmin::text) FROM public.appointment WHERE id IN (%1)"_qs.arg(ids)), u"1"_qs);
    // xmin is PostgreSQL's id of the transaction that wrote a row version. Links written one
    // request at a time would show several different values.
    EXPECT_EQ(f.psql(u"SELECT count(DISTINCT xmin::text) FROM public.appointment_treatment WHERE appointment_id IN (%1)"_qs.arg(ids)),
              u"1"_qs);
    // The patient's therapist is the planner's first one, at the backend and locally.
    EXPECT_EQ(f.psql(u"SELECT therapist_id FROM public.patient WHERE id = %1"_qs.arg(*anna.id)), QString::number(f.katrin));
    // Reads the local database itself, so the therapist must have been stored there and not only
    // sent to the backend.
    const auto local = await(f.a.local.db->patientsDao().getByIds({*anna.id}));
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].therapistId, f.katrin);
    // The waitlist entry is gone; the toasts in order; the e-mail result on the top-level view.
    EXPECT_EQ(f.psql(u"SELECT deleted FROM public.waitlist_entries WHERE id = %1"_qs.arg(*entry.id)), u"t"_qs);
    // The mail runs on after createAppointments() has returned, so its toast, the third, may come
    // later and is waited for.
    ASSERT_TRUE(spinUntil([&] { return f.toasts.of(u"info"_qs).size() == 3; }, 10000));
    EXPECT_EQ(f.toasts.of(u"info"_qs), (QStringList{u"3 Termine erstellt."_qs, u"Warteeintrag gelöscht."_qs,
                                                    u"Patient wurde per E-Mail benachrichtigt."_qs}));
    // The last info toast is the mail's. It uses the root context because the planner may have
    // been closed by the time the answer arrives.
    EXPECT_EQ(f.toasts.contexts.back(), &f.root);
    EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty());
    vm->dispose();
}

// The planner goes (view model deleted, memory reused) at each wait of "Termine erstellen": while it waits the
// quit would wait for the creation by its name; the appointments, their links, the patient's therapist, the
// waitlist entry and the mail are all written once, and each message is told in the application's view.
TEST(AddAppointmentCreateITest, ACreationWhosePlannerGoesAtEachWaitWritesEverythingOnce) {
    CreateFixture f;
    const Treatment kg = f.addTreatment(u"Krankengymnastik"_qs, 2600);
    // Each pass holds a later wait of the creation, until a pass finds no wait left to hold. If a
    // creation had four waits, passes 1 to 4 would delete the planner and pass 5 would run
    // undisturbed, go through the same checks and end the loop.
    int waitCount = 0;
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        // A new patient, prescription and waitlist entry for each pass, so the counts below start
        // from zero each time.
        const Patient anna = f.addPatient(u"Anna"_qs + QString::number(holdAt), u"anna.berger@example.de"_qs);
        const Prescription rx = f.addPrescription(anna, 10);
        WaitlistEntry entry;
        entry.officeId = f.practice.officeId, entry.patientId = *anna.id, entry.createdAt = Clock::nowUtc();
        entry = *await(f.a.sync.entities.add(entry));
        f.load();
        auto vm = f.open(anna, PrescriptionWithDetails{.prescription = rx, .treatments = {kg}}, entry.id);
        ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value() && vm->state().selectedPrescription(); }));
        // Katrin's slots from earlier passes stay booked, so each pass moves on by a week: pass 1
        // uses days 7 and 9, pass 2 days 14 and 16. Without this the second pass would fail as a
        // collision.
        const int week = 7 * holdAt;
        for (const DateTimeRange& r : {f.at(week, 9, 0, 40), f.at(week + 2, 10, 0, 40)}) vm->addToConfirmed(r);
        f.toasts.shown.clear();

        HeldWaits waits(holdAt);
        QStringList steps;
        // Set before the call below, because the creation starts at once and its first request
        // must already pass through here. The steps record the requests that were sent, both for
        // the count of mails and for the failure messages.
        f.a.client->setSendInterceptor(passingEveryRequest(waits, steps));
        QCoro::Task<bool> running = vm->createAppointments();
        const bool held = waits.reached(running);
        if (held) {
            // Read while the creation is held: a write waiting here without a registered name
            // would not keep the application from quitting.
            const QStringList names = ConfirmedWrites::shared().runningNames();
            EXPECT_FALSE(names.isEmpty()) << steps.join(u", "_qs).toStdString();
            for (const QString& name : names)
                EXPECT_TRUE(name == u"Termine erstellen"_qs || name == u"Terminbenachrichtigung"_qs) << name.toStdString();
            // Destroying the view model before the release makes the creation resume without it.
            // The guard object lives until the end of this block, so it covers the release; a
            // later access to the planner would then hit reused memory.
            FreedMemory freed;
            freed.destroy(vm);
            waits.release();
        }
        // Two waits are needed: the task ends with the creation, while the mail is a job of its
        // own that may still be running.
        await(std::move(running));
        await(ConfirmedWrites::shared().idle());
        // The interceptor works on waits and steps, which end with this pass, so it is taken out
        // before they go.
        f.a.client->setSendInterceptor({});

        const QString ids = f.psql(u"SELECT string_agg(id::text, ',') FROM public.appointment WHERE patient_id = %1 "
                                   u"AND NOT deleted AND prescription_id = %2"_qs.arg(*anna.id).arg(*rx.id));
        ASSERT_EQ(ids.split(u',').size(), 2) << steps.join(u", "_qs).toStdString();
        // One treatment on each of two appointments gives two links. More would mean that a step
        // was repeated after the release.
        EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment_treatment WHERE appointment_id IN (%1)"_qs.arg(ids)), u"2"_qs);
        EXPECT_EQ(f.psql(u"SELECT therapist_id FROM public.patient WHERE id = %1"_qs.arg(*anna.id)), QString::number(f.katrin));
        EXPECT_EQ(f.psql(u"SELECT deleted FROM public.waitlist_entries WHERE id = %1"_qs.arg(*entry.id)), u"t"_qs);
        EXPECT_EQ(steps.count(u"POST /functions/v1/send_new_appointments_email"_qs), 1) << steps.join(u", "_qs).toStdString();
        EXPECT_EQ(f.toasts.of(u"info"_qs), (QStringList{u"2 Termine erstellt."_qs, u"Warteeintrag gelöscht."_qs,
                                                        u"E-Mail an den Patienten liegt unter Nachrichten › Freigabe bereit."_qs}));
        EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty());
        // Checked at the end of the pass, so the undisturbed run has gone through the same
        // expectations as the others.
        if (!held) {
            waitCount = waits.passed();
            break;
        }
    }
    // Guards the test itself: if the creation stopped waiting, or the waits were no longer seen,
    // the loop would end early and prove little.
    EXPECT_GE(waitCount, 4);
}

// The slots here have no prescription of their own. The creation puts them all on one holder
// prescription, and their price counts towards the yearly limit, but only for slots in the current
// year.
TEST(AddAppointmentCreateITest, SlotsWithoutPrescriptionShareTheHolderPrescriptionAndWarnNearTheLimit) {
    CreateFixture f;
    const Patient ben = f.addPatient(u"Ben"_qs, std::nullopt);
    const Treatment massage = f.addTreatment(u"Massage"_qs, 10000);
    f.load();
    // 24 320 € of the 25 000 € limit used; three slots of 100 € without prescription, one of them next year.
    f.usage = []() -> QCoro::Task<SmallBusinessUsage> {
        SmallBusinessUsage u;
        u.revenueCents = 2'432'000;
        co_return u;
    };
    // Opened after the usage function is set, because open() copies it.
    auto vm = f.open(ben, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value(); }));
    // The treatment stream is empty, so the treatment is given directly. Its price of 10000 cents
    // is what each slot adds to the revenue.
    vm->selectTreatment(massage, true);
    const int year = QDate::currentDate().year();
    // Works on a calendar date, where at() can only count days from the coming Monday; the slots
    // of another year need this.
    const auto halfHourAt = [](QDate day) {
        const Timestamp start = Timestamp::localFromParts(day, QTime(14, 0));
        return DateTimeRange{start, start.addMicros(30 * kMinute)};
    };
    // The coming Monday and Tuesday, unless they are next year's (the last days of a year): then two
    // days of January of this year.
    const bool comingDaysThisYear = f.monday.addDays(1).year() == year;
    // The check looks at the Tuesday, so it also covers a Monday on 31 December. Run on such a
    // late day, both slots move to 12 and 13 January of the running year and the expected sum
    // stays the same.
    const DateTimeRange first = comingDaysThisYear ? f.at(0, 14, 0, 30) : halfHourAt(QDate(year, 1, 12));
    const DateTimeRange second = comingDaysThisYear ? f.at(1, 14, 0, 30) : halfHourAt(QDate(year, 1, 13));
    for (const DateTimeRange& r : {first, second, halfHourAt(QDate(year + 1, 1, 12))}) vm->addToConfirmed(r);
    ASSERT_TRUE(await(vm->createAppointments())) << f.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();

    // "1/3" reads as one distinct prescription over three appointments. A slot left without
    // prescription would lower the second number, a holder for each slot would raise the first.
    const QString holders = f.psql(u"SELECT count(DISTINCT prescription_id) || '/' || count(*) FROM public.appointment "
                                   u"WHERE patient_id = %1 AND prescription_id IS NOT NULL"_qs.arg(*ben.id));
    EXPECT_EQ(holders, u"1/3"_qs);
    EXPECT_EQ(f.toasts.of(u"info"_qs).front(), u"3 Termine erstellt."_qs);
    // Two of this year count: 200 € added; the warning names the usage, no e-mail is asked for.
    ASSERT_EQ(f.toasts.of(u"warning"_qs).size(), 1);
    SmallBusinessUsage expected;
    expected.revenueCents = 2'432'000;
    // 2 × 10000 cents are added; counting next year's slot as well would give 30000 and another
    // text. If the function gave no message, the "-" would not match the toast that was shown.
    EXPECT_EQ(f.toasts.of(u"warning"_qs)[0], smallBusinessWarningMessage(20000, expected).value_or(u"-"_qs));
    EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty());
    vm->dispose();
}

// Two different checks are tried. The local one finds overlaps with appointments this device knows
// and among the chosen slots, and ends in a "blocked" toast. The backend's refusal covers what the
// device does not know, and ends in an "error" toast.
TEST(AddAppointmentCreateITest, CollisionsAreRefusedLocallyAndByTheBackend) {
    CreateFixture f;
    const Patient cara = f.addPatient(u"Cara"_qs, std::nullopt);
    const Patient other = f.addPatient(u"Dora"_qs, std::nullopt);
    Appointment booked;
    booked.officeId = f.practice.officeId, booked.patientId = *other.id, booked.therapistId = f.katrin;
    booked.start = f.at(0, 10, 0, 60).start, booked.end = f.at(0, 10, 0, 60).end, booked.status = u"planned"_qs;
    // Added before load(), so the local check can find it without asking the backend.
    await(f.a.sync.entities.add(booked));
    f.load();
    auto vm = f.open(cara, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value(); }));

    struct Case {
        const char* what;
        std::vector<DateTimeRange> slots;
        std::optional<QString> blocked;
    };
    const QString day = f.monday.toString(u"dd.MM.yyyy"_qs), next = f.monday.addDays(1).toString(u"dd.MM.yyyy"_qs);
    // In each case the first slot is free by itself and the second one collides, and the toast
    // names the second. In the first case 10:30–11:00 lies inside the booked 10:00–11:00; in the
    // other, 10:30–11:30 starts within the slot from 10:00 to 11:00.
    const std::vector<Case> cases = {
        {"over a booked appointment", {f.at(1, 8, 0, 30), f.at(0, 10, 30, 30)},
         day + u", 10:30–11:00 ist bei Katrin Engel schon belegt. Bitte einen anderen Zeitraum wählen."_qs},
        {"two slots overlapping each other", {f.at(1, 10, 0, 60), f.at(1, 10, 30, 60)},
         next + u", 10:30–11:30 ist bei Katrin Engel schon belegt. Bitte einen anderen Zeitraum wählen."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.toasts.shown.clear();
        for (const DateTimeRange& r : c.slots) vm->addToConfirmed(r);
        EXPECT_FALSE(await(vm->createAppointments()));
        EXPECT_EQ(f.toasts.of(u"blocked"_qs), QStringList{*c.blocked});
        // A refused creation leaves its slots confirmed, so they are removed by hand before the
        // next case.
        for (const DateTimeRange& r : c.slots) vm->removeFromConfirmed(r);
    }
    // The free slot of each case was not written either: one collision stops the whole creation.
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1"_qs.arg(*cara.id)), u"0"_qs);

    // Booked elsewhere after this device loaded: the backend refuses the batch as overlapping.
    SignedInDevice b{f.practice.adminEmail, TimerSource::system()};
    // Same therapist and patient as the first booking, moved to Wednesday 10:00–11:00.
    Appointment elsewhere = booked;
    elsewhere.start = f.at(2, 10, 0, 60).start, elsewhere.end = f.at(2, 10, 0, 60).end;
    ASSERT_TRUE(await(b.sync.entities.add(elsewhere)));
    f.toasts.shown.clear();
    // Touching ranges do not collide: 11:00 follows the booked hour directly.
    vm->addToConfirmed(f.at(0, 11, 0, 30));
    // 10:15–10:45 falls into the hour booked on the other device. The local check lets it pass,
    // since this device has not loaded that row.
    vm->addToConfirmed(f.at(2, 10, 15, 30));
    EXPECT_FALSE(await(vm->createAppointments()));
    EXPECT_EQ(f.toasts.of(u"error"_qs),
              QStringList{u"Termine konnten nicht erstellt werden — mindestens ein Zeitraum ist beim Therapeuten bereits belegt."_qs});
    // Both slots stay confirmed after the refusal, the free one too, so the user can change the
    // one that collides and press again.
    EXPECT_EQ(vm->state().confirmedSlots().size(), 2u);
    EXPECT_FALSE(vm->isCreating());
    // The batch is a single transaction: the free Monday slot is rolled back with the refused one.
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1"_qs.arg(*cara.id)), u"0"_qs);
    vm->dispose();
}

// Appointments and links are two separate writes. When the second fails the first stands, so the
// result is still true: reporting a failure would invite a second press and a second set of
// appointments.
TEST(AddAppointmentCreateITest, AFailedLinkWriteStillCountsTheAppointmentsAsCreated) {
    CreateFixture f;
    const Patient emil = f.addPatient(u"Emil"_qs, std::nullopt);
    const Treatment kg = f.addTreatment(u"Krankengymnastik"_qs, 2600);
    const Prescription rx = f.addPrescription(emil, 6);
    f.load();
    auto vm = f.open(emil, PrescriptionWithDetails{.prescription = rx, .treatments = {kg}});
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value() && vm->state().selectedPrescription(); }));
    vm->addToConfirmed(f.at(0, 9, 0, 30));
    vm->addToConfirmed(f.at(1, 9, 0, 30));

    {
        // Refuses inserts into the link table for this practice while the object lives. The braces
        // end it right after the creation, before the later calls.
        InjectedFailure refused(u"appointment_treatment"_qs, u"INSERT"_qs, f.practice.officeId);
        ASSERT_TRUE(await(vm->createAppointments()));
    }
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Termine erstellt, aber die Behandlungen konnten nicht verknüpft werden."_qs});
    EXPECT_EQ(f.toasts.of(u"info"_qs).front(), u"2 Termine erstellt."_qs);
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1"_qs.arg(*emil.id)), u"2"_qs);
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment_treatment t JOIN public.appointment a ON a.id = t.appointment_id "
                     u"WHERE a.patient_id = %1"_qs.arg(*emil.id)),
              u"0"_qs);
    // The slots are gone: pressing again creates no second batch.
    EXPECT_TRUE(vm->state().confirmedSlots().empty());
    // Returns false through the guard for an empty selection, before any write.
    EXPECT_FALSE(await(vm->createAppointments()));
    EXPECT_EQ(f.toasts.of(u"error"_qs).back(), u"Keine Termine ausgewählt."_qs);
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1"_qs.arg(*emil.id)), u"2"_qs);
    vm->dispose();
}

// The backend holds a new-appointments mail for approval, or skips it: the toast says which, and never
// that the patient was told when nothing went out.
TEST(AddAppointmentCreateITest, TheMailToastSaysThatTheMailWaitsForApprovalOrNothing) {
    CreateFixture f;
    const Patient hanna = f.addPatient(u"Hanna"_qs, u"hanna.berger@example.de"_qs);
    const Patient ute = f.addPatient(u"Ute"_qs, u"ute.berger@example.de"_qs);
    // Changed at the backend after the patient object above was returned, so the planner is opened
    // with the earlier value. The function is called for both patients, and it is the backend's
    // answer that decides between mail and no mail.
    ASSERT_TRUE(await(f.a.sync.entities.updateFields<Patient>(*ute.id, Json{{"appointment_reminders_enabled", false}})));
    f.load();
    struct Case {
        const Patient* patient;
        int day;
        QStringList info;
        const char* pendingMails;
    };
    // The two cases use different days because both book Katrin at 09:00; on the same day the
    // second would be refused as a collision.
    for (const Case& c : {Case{&hanna, 0, {u"1 Termin erstellt."_qs, u"E-Mail an den Patienten liegt unter Nachrichten › Freigabe bereit."_qs}, "1"},
                          Case{&ute, 1, {u"1 Termin erstellt."_qs}, "0"}}) {
        SCOPED_TRACE(c.patient->firstName.toStdString());
        f.toasts.shown.clear();
        const QString calls = u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'send_new_appointments_email' "
                              u"AND office_id = %1"_qs.arg(f.practice.officeId);
        // The log already holds the first case's call when the second one starts, so only the
        // difference counts.
        const int before = f.psql(calls).toInt();
        auto vm = f.open(*c.patient, std::nullopt);
        ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value(); }));
        vm->addToConfirmed(f.at(c.day, 9, 0, 30));
        ASSERT_TRUE(await(vm->createAppointments()));
        // The mail is a job of its own, ended with its answer's toast.
        await(ConfirmedWrites::shared().idle());
        EXPECT_EQ(f.psql(calls).toInt(), before + 1);
        EXPECT_EQ(f.toasts.of(u"info"_qs), c.info);
        // A mail held for approval is a pending row for the patient. The skipped one must leave no
        // such row, which shows that the missing toast is not just a lost message.
        EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.sent_email WHERE patient_id = %1 AND status = 'pending'"_qs.arg(*c.patient->id)),
                  QString::fromUtf8(c.pendingMails));
        vm->dispose();
    }
}

TEST(AddAppointmentCreateITest, SubmittedAvailabilityIsStoredOnThePatientAndParsedByTheBackendsAi) {
    CreateFixture f;
    const Patient anna = f.addPatient(u"Anna"_qs, std::nullopt);
    f.load();
    // Returns one entry per result line and decrypts only the values marked as encrypted, so the
    // checks hold for either form. Empty lines are dropped, so an empty value gives an empty list.
    const auto stored = [&](const QString& query) {
        QStringList out;
        for (const QString& v : f.psql(query).split(u'\n', Qt::SkipEmptyParts))
            out << (FieldCrypto::isEncrypted(v) ? FieldCrypto::instance().decrypt(v) : v);
        return out;
    };
    // A null and an empty availability both come out as an empty text here.
    const auto availabilityAtBackend = [&] {
        return stored(u"SELECT coalesce(availability, '') FROM public.patient WHERE id = %1"_qs.arg(*anna.id)).join(QString());
    };
    const auto logged = [&] {
        return stored(u"SELECT input FROM public.ai_field_input WHERE office_id = %1 AND source = 'appointment_finder' ORDER BY id"_qs
                          .arg(f.practice.officeId));
    };

    // A text for the AI (an exception in it), unique per run; the backend's AI answers with two windows.
    const QString text = u"Mo-Fr vormittags außer am "_qs + QUuid::createUuid().toString(QUuid::Id128);
    // The two windows the AI will answer with: Monday 10:00–12:00 and Wednesday 14:00–16:00.
    const DateTimeRange monday = f.at(0, 10, 0, 120), wednesday = f.at(2, 14, 0, 120);
    // Local time without an offset, the form the scripted answer uses for its slots.
    const auto iso = [](const Timestamp& t) { return t.toLocal().toQDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_qs); };
    // The model's answer is a text that itself holds JSON, so it is built as a string and put into
    // the "text" field below.
    const QString answer = u"{\"slots\": [{\"start\": \"%1\", \"end\": \"%2\"}, {\"start\": \"%3\", \"end\": \"%4\"}]}"_qs.arg(
        iso(monday.start), iso(monday.end), iso(wednesday.start), iso(wednesday.end));
    scriptFunction("gemini_text", Json{{"operation", "fetch_availability"}, {"input", text.toStdString()}}, 200,
                   Json{{"text", answer.toStdString()}});
    // Counts by the exact input. As the text is unique to this run, calls from elsewhere cannot
    // change the number.
    const auto aiCalls = [&] {
        return f.psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'gemini_text' AND request->>'input' = '%1'"_qs.arg(text));
    };

    // Time moves only through advance(), so the delayed logging can be tested without waiting.
    // This object and the services after it are declared before the view model, which keeps
    // pointers to them and must go first.
    ManualTimerSource timers;
    AvailabilityService localParser;
    // The function given for waiting returns at once, so no real time passes in it.
    AvailabilityServiceGemini ai(*f.a.client, [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    AppointmentSuggestionsServiceImpl parser(localParser, ai);
    const qint64 officeId = f.practice.officeId;
    AiInputLogServiceImpl aiLog(*f.a.client, [officeId]() -> QCoro::Task<qint64> { co_return officeId; });
    HolidayServiceImpl holidays;
    AppointmentFinderPreviewServiceImpl finder(holidays);
    auto vm = f.open(anna, std::nullopt, std::nullopt, [&](AddAppointmentViewModel::Dependencies& d) {
        d.finder = &finder;
        d.availabilityParser = &parser;
        d.aiInputLog = &aiLog;
        d.timers = &timers;
        // Katrin works Monday to Friday, 08:00 to 18:00.
        d.therapistSchedule = [](qint64 id) -> QCoro::Task<TherapistSchedule> {
            TherapistSchedule s;
            for (int day = 0; day < 5; ++day)
                s.workingHours.push_back(TherapistWorkingHour{.therapistId = id, .weekday = day, .startTime = {8, 0}, .endTime = {18, 0}});
            co_return s;
        };
    });
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value(); }));
    // With 30 minutes and a single appointment the number of suggestions is known: the last check
    // expects exactly one.
    vm->selectDuration(30);
    vm->selectAmount(AppointmentsAmount::oneTime);
    ASSERT_TRUE(spinUntil([&] { return !vm->state().loading(); }));

    // Typing logs the text after three seconds and leaves the AI text to the submission.
    vm->availabilityController()->setText(text);
    timers.advance(std::chrono::milliseconds(3000));
    // Moving the timer only starts the write of the log entry; its arrival at the backend is
    // waited for.
    ASSERT_TRUE(spinUntil([&] { return logged().contains(text); }, 10000));
    EXPECT_EQ(aiCalls(), u"0"_qs);
    EXPECT_FALSE(vm->state().availableSlots());

    // Submitting stores the text on the patient (at the backend, locally and in the state) and parses it
    // with the backend's AI; the suggestions lie in its windows.
    await(vm->submitAvailability());
    EXPECT_EQ(availabilityAtBackend(), text);
    const auto local = await(f.a.local.db->patientsDao().getByIds({*anna.id}));
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].availability, text);
    EXPECT_EQ(vm->state().selectedPatient()->availability, text);
    EXPECT_EQ(aiCalls(), u"1"_qs);
    ASSERT_TRUE(vm->state().availableSlots());
    // The windows must come back exactly as sent, which also shows that the times without offset
    // are read as local.
    EXPECT_EQ(*vm->state().availableSlots(), (std::vector<DateTimeRange>{monday, wednesday}));
    ASSERT_FALSE(vm->state().suggestions().empty());
    // The loop would pass on an empty list, hence the assertion before it. Each suggestion has to
    // lie wholly inside one window, not merely touch it.
    for (const DateTimeRange& r : vm->state().suggestions())
        EXPECT_TRUE((monday.start <= r.start && r.end <= monday.end) || (wednesday.start <= r.start && r.end <= wednesday.end));
    EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty());

    // Submitting an empty field clears the stored availability; the one appointment is then suggested in
    // Katrin's free time, without the patient's windows.
    vm->availabilityController()->setText(QString());
    await(vm->submitAvailability());
    EXPECT_EQ(availabilityAtBackend(), QString());
    // No window is left, rather than an empty list of windows: without a stated availability the
    // patient does not limit the search.
    EXPECT_FALSE(vm->state().availableSlots());
    EXPECT_EQ(vm->state().suggestions().size(), 1u);
    vm->dispose();
}

}  // namespace
}  // namespace halvex
