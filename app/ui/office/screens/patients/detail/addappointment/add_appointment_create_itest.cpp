// Creating the planner's confirmed slots against the stand-in: the guards in their order, one batch of
// appointments and one of links, the patient's therapist, the toasts, the waitlist entry and the
// e-mail; the holder prescription and the small-business warning for slots without prescription; the
// local collision check and the backend's overlap refusal; a second press while one runs.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

constexpr qint64 kMinute = 60'000'000;

struct PlannerToasts : RecordingToasts {
    std::vector<QObject*> contexts;
    void logInfo(QObject* c, const QString& m, std::optional<QColor> a) override {
        contexts.push_back(c);
        RecordingToasts::logInfo(c, m, a);
    }
};

template <typename T>
Stream<T> given(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

struct CreateFixture {
    Practice practice = createPractice(u"Praxis am Kanal"_qs);
    qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    SignedInDevice a{practice.adminEmail, TimerSource::system()};
    PlannerToasts toasts;
    InMemoryPreferences preferences;
    QObject root;
    std::function<QCoro::Task<SmallBusinessUsage>()> usage;
    QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());

    Patient addPatient(const QString& first, std::optional<QString> email) {
        Patient p;
        p.officeId = practice.officeId, p.firstName = first, p.lastName = u"Berger"_qs, p.email = email;
        return *await(a.sync.entities.add(p));
    }
    Treatment addTreatment(const QString& name, qint64 cents) {
        Treatment t;
        t.officeId = practice.officeId, t.name = name, t.duration = 20, t.priceCents = cents;
        return *await(a.sync.entities.add(t));
    }
    void load() {
        await(a.sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"appointment"_qs, u"prescription"_qs,
                                     u"treatment"_qs, u"waitlist_entries"_qs})
            await(a.sync.entities.loadTable(table));
    }
    Therapist therapist() {
        for (const Therapist& t : await(a.sync.entities.getAll<Therapist>()))
            if (t.id == katrin) return t;
        ADD_FAILURE() << "no therapist";
        return {};
    }
    std::unique_ptr<AddAppointmentViewModel> open(const Patient& patient, std::optional<PrescriptionWithDetails> rx,
                                                  std::optional<qint64> waitlistEntryId = std::nullopt) {
        Office office;
        office.id = practice.officeId, office.slotLength = 15;
        std::vector<PrescriptionWithDetails> prescriptions;
        if (rx) prescriptions.push_back(*rx);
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
        return std::make_unique<AddAppointmentViewModel>(
            AddAppointmentViewModel::Arguments{.patient = PatientWithDetails{.patient = patient}, .prescription = rx,
                                               .waitlistEntryId = waitlistEntryId},
            std::move(d));
    }
    DateTimeRange at(int day, int hour, int minute, int minutes) const {
        const Timestamp start = Timestamp::localFromParts(monday.addDays(day), QTime(hour, minute));
        return {start, start.addMicros(minutes * kMinute)};
    }
    QString psql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }
};

TEST(AddAppointmentCreateITest, CreatesTheSlotsInOneBatchWithTheirLinksAndEverythingAround) {
    CreateFixture f;
    scriptFunction("send_new_appointments_email", Json::object(), 200, Json{{"ok", true}});
    const Patient anna = f.addPatient(u"Anna"_qs, u"anna.berger@example.de"_qs);
    const Treatment kg = f.addTreatment(u"Krankengymnastik"_qs, 2600), mt = f.addTreatment(u"Manuelle Therapie"_qs, 3100);
    Prescription rx;
    rx.officeId = f.practice.officeId, rx.patientId = *anna.id, rx.createdAt = Clock::now();
    rx.date = Timestamp::localMidnight(QDate::currentDate()), rx.numberOfAppointments = 10;
    rx.therapyType = u"physiotherapie"_qs;
    rx = *await(f.a.sync.entities.add(rx));
    WaitlistEntry entry;
    entry.officeId = f.practice.officeId, entry.patientId = *anna.id, entry.createdAt = Clock::nowUtc();
    entry.availabilityText = u"Mo-Fr vormittags"_qs;
    entry = *await(f.a.sync.entities.add(entry));
    f.load();
    const PrescriptionWithDetails details{.prescription = rx, .treatments = {kg, mt}};
    auto vm = f.open(anna, details, entry.id);
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value() && vm->state().selectedPrescription(); }));

    // Nothing confirmed: the guard's toast, nothing written.
    EXPECT_FALSE(await(vm->createAppointments()));
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Keine Termine ausgewählt."_qs});

    // Three slots, one of them confirmed twice; a second press while the first runs does nothing.
    for (const DateTimeRange& r : {f.at(0, 9, 0, 40), f.at(2, 9, 0, 40), f.at(2, 9, 0, 40), f.at(4, 11, 0, 40)})
        vm->addToConfirmed(r);
    ASSERT_EQ(vm->state().confirmedSlots().size(), 4u);
    f.toasts.shown.clear();
    auto first = vm->createAppointments();
    EXPECT_FALSE(await(vm->createAppointments()));
    EXPECT_TRUE(f.toasts.shown.empty());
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
    // The patient's therapist is the planner's first one, at the backend and locally.
    EXPECT_EQ(f.psql(u"SELECT therapist_id FROM public.patient WHERE id = %1"_qs.arg(*anna.id)), QString::number(f.katrin));
    const auto local = await(f.a.local.db->patientsDao().getByIds({*anna.id}));
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].therapistId, f.katrin);
    // The waitlist entry is gone; the toasts in order; the e-mail result on the top-level view.
    EXPECT_EQ(f.psql(u"SELECT deleted FROM public.waitlist_entries WHERE id = %1"_qs.arg(*entry.id)), u"t"_qs);
    ASSERT_TRUE(spinUntil([&] { return f.toasts.of(u"info"_qs).size() == 3; }, 10000));
    EXPECT_EQ(f.toasts.of(u"info"_qs), (QStringList{u"3 Termine erstellt."_qs, u"Warteeintrag gelöscht."_qs,
                                                    u"Patient wurde per E-Mail benachrichtigt."_qs}));
    EXPECT_EQ(f.toasts.contexts.back(), &f.root);
    EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty());
    vm->dispose();
}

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
    auto vm = f.open(ben, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value(); }));
    vm->selectTreatment(massage, true);
    const QDate nextYear(QDate::currentDate().year() + 1, 1, 12);
    const Timestamp nextYearStart = Timestamp::localFromParts(nextYear, QTime(9, 0));
    for (const DateTimeRange& r : {f.at(0, 14, 0, 30), f.at(1, 14, 0, 30), DateTimeRange{nextYearStart, nextYearStart.addMicros(30 * kMinute)}})
        vm->addToConfirmed(r);
    ASSERT_TRUE(await(vm->createAppointments())) << f.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();

    const QString holders = f.psql(u"SELECT count(DISTINCT prescription_id) || '/' || count(*) FROM public.appointment "
                                   u"WHERE patient_id = %1 AND prescription_id IS NOT NULL"_qs.arg(*ben.id));
    EXPECT_EQ(holders, u"1/3"_qs);
    EXPECT_EQ(f.toasts.of(u"info"_qs).front(), u"3 Termine erstellt."_qs);
    // Two of this year count: 200 € added; the warning names the usage, no e-mail is asked for.
    ASSERT_EQ(f.toasts.of(u"warning"_qs).size(), 1);
    SmallBusinessUsage expected;
    expected.revenueCents = 2'432'000;
    EXPECT_EQ(f.toasts.of(u"warning"_qs)[0], smallBusinessWarningMessage(20000, expected).value_or(u"-"_qs));
    EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty());
    vm->dispose();
}

TEST(AddAppointmentCreateITest, CollisionsAreRefusedLocallyAndByTheBackend) {
    CreateFixture f;
    const Patient cara = f.addPatient(u"Cara"_qs, std::nullopt);
    const Patient other = f.addPatient(u"Dora"_qs, std::nullopt);
    Appointment booked;
    booked.officeId = f.practice.officeId, booked.patientId = *other.id, booked.therapistId = f.katrin;
    booked.start = f.at(0, 10, 0, 60).start, booked.end = f.at(0, 10, 0, 60).end, booked.status = u"planned"_qs;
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
        for (const DateTimeRange& r : c.slots) vm->removeFromConfirmed(r);
    }
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1"_qs.arg(*cara.id)), u"0"_qs);

    // Booked elsewhere after this device loaded: the backend refuses the batch as overlapping.
    SignedInDevice b{f.practice.adminEmail, TimerSource::system()};
    Appointment elsewhere = booked;
    elsewhere.start = f.at(2, 10, 0, 60).start, elsewhere.end = f.at(2, 10, 0, 60).end;
    ASSERT_TRUE(await(b.sync.entities.add(elsewhere)));
    f.toasts.shown.clear();
    // Touching ranges do not collide: 11:00 follows the booked hour directly.
    vm->addToConfirmed(f.at(0, 11, 0, 30));
    vm->addToConfirmed(f.at(2, 10, 15, 30));
    EXPECT_FALSE(await(vm->createAppointments()));
    EXPECT_EQ(f.toasts.of(u"error"_qs),
              QStringList{u"Termine konnten nicht erstellt werden — mindestens ein Zeitraum ist beim Therapeuten bereits belegt."_qs});
    EXPECT_EQ(vm->state().confirmedSlots().size(), 2u);
    EXPECT_FALSE(vm->isCreating());
    EXPECT_EQ(f.psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1"_qs.arg(*cara.id)), u"0"_qs);
    vm->dispose();
}

}  // namespace
}  // namespace halvex
