// Booking one appointment in a calendar slot against the stand-in: the checks before any write, the
// therapist, length and type, the treatment links, the held mail, the warning and the one final toast;
// a second device sees the new tile through realtime.
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/office/screens/patients/detail/patientselection/patient_selection_view_model.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/office/messaging_switch.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/permissions/permission_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/held_waits.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "test_support/sync_stack.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/views/event/calendar_globals.h"

#include <QQmlProperty>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Timestamps are shifted in microseconds here, so one minute is 60 million. The constant is
// 64-bit, which makes minutes * kMinute 64-bit too: 45 minutes give 2,700,000,000, more than a
// 32-bit int holds.
constexpr qint64 kMinute = 60'000'000;

// Keeps what the assertions need beyond message and level: the context object, the first action
// and the separate log text. The overrides still forward to the base class, so shown goes on
// filling. Clearing shown in a test leaves contexts, actions and logLines as they were, so
// contexts[0] belongs to the first toast of the test.
struct SlotToasts : RecordingToasts {
    std::vector<QObject*> contexts;
    std::vector<std::function<void()>> actions;
    QStringList logLines;
    void logInfo(QObject* c, const QString& m, std::optional<QColor> a) override {
        contexts.push_back(c);
        RecordingToasts::logInfo(c, m, a);
    }
    void logWarning(QObject* c, const QString& m) override {
        contexts.push_back(c);
        RecordingToasts::logWarning(c, m);
    }
    void logError(QObject* c, const QString& m) override {
        contexts.push_back(c);
        RecordingToasts::logError(c, m);
    }
    void logBlocked(QObject* c, const QString& m) override {
        contexts.push_back(c);
        RecordingToasts::logBlocked(c, m);
    }
    // The log text is stored apart from the message on screen, so a test can demand a name in one
    // and its absence in the other. Going on through logBlocked records the context once and files
    // the message as blocked.
    void logBlockedWithLogText(QObject* c, const QString& m, const QString& log) override {
        logLines << log;
        logBlocked(c, m);
    }
    // Keeps only the first action; the second label and action are just passed on to the base
    // class.
    void logInfoWithAction(QObject* c, const QString& m, const QString& l, std::function<void()> a,
                           std::optional<QString> l2, std::function<void()> a2) override {
        contexts.push_back(c);
        actions.push_back(a);
        RecordingToasts::logInfoWithAction(c, m, l, a, l2, a2);
    }
};

// A signed-in device with its own store. Two of them with the same e-mail stand for two devices of
// one account, and a row shown on one proves nothing about the other.
struct Device : SignedInDevice {
    using SignedInDevice::SignedInDevice;
    // Loads the office first and then the tables one after another in the listed order; the task
    // ends only when the last table is through.
    QCoro::Task<void> load() {
        co_await sync.office.initialLoadFromRemote();
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"appointment"_qs, u"prescription"_qs, u"treatment"_qs})
            co_await sync.entities.loadTable(table);
    }
    std::vector<AppointmentWithDetails> shownOn(const QDate& day) const { return appointmentsOnDay(day, store); }
};

// Member order matters: the therapists and the device are initialised from practice, which
// therefore has to stand above them. deps() hands out pointers to members and lambdas that capture
// this, so the fixture has to stay in place and outlive a booking started with them.
struct SlotBookingFixture {
    Practice practice = createPractice(u"Praxis am Südpark"_qs);
    qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    qint64 daniel = addTherapist(practice, u"Daniel"_qs, u"Brückner"_qs);
    Device a{practice.adminEmail, TimerSource::system()};
    SlotToasts toasts;
    // Two separate objects, so a test can tell whether a toast was shown on the calling screen or
    // on the root context.
    QObject caller, root;
    bool mailOpened = false;
    // Read through this when the booking asks, so a change between two bookings takes effect
    // without further setup.
    bool messaging = true;
    // Copied into the dependencies by deps(), so it has to be set before book() is called. Unless
    // a test sets it, the booking gets an empty function.
    std::function<QCoro::Task<SmallBusinessUsage>()> usage;
    // The Monday of next week, never today: dayOfWeek() runs from 1 to 7, so a Monday adds 7 days,
    // a Wednesday 5 and a Sunday 1. Slots built on it lie in the future whenever the test runs.
    QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());

    Patient addPatient(const QString& first, const QString& last, std::optional<QString> email) {
        Patient p;
        p.officeId = practice.officeId, p.firstName = first, p.lastName = last, p.email = email;
        return *await(a.sync.entities.add(p));
    }
    // The price is in cents, so 2600 is 26 €. The 30 minutes differ on purpose from the 45 the
    // first test expects: a length taken from the treatments would fail there.
    Treatment addTreatment(const QString& name, qint64 cents) {
        Treatment t;
        t.officeId = practice.officeId, t.name = name, t.duration = 30, t.priceCents = cents;
        return *await(a.sync.entities.add(t));
    }
    // The date is fixed because the toast and dialog texts are compared literally with 02.03.2026,
    // and the 10 appointments reappear in "Termin 2 von 10". The type "orphan" turns the row into
    // the holder for appointments without a prescription.
    Prescription addPrescription(qint64 patientId, std::optional<QString> type = std::nullopt) {
        Prescription p;
        p.officeId = practice.officeId, p.patientId = patientId, p.createdAt = Clock::now();
        p.date = Timestamp::localMidnight(QDate(2026, 3, 2));
        p.numberOfAppointments = 10, p.therapyType = u"physiotherapie"_qs, p.type = type;
        return *await(a.sync.entities.add(p));
    }
    // The end is computed from the length, so 08:00 with 45 minutes is stored as 08:00 to 08:45.
    Appointment addAppointment(qint64 patientId, qint64 therapist, const Timestamp& start, int minutes,
                               std::optional<qint64> prescriptionId) {
        Appointment x;
        x.officeId = practice.officeId, x.patientId = patientId, x.therapistId = therapist, x.start = start;
        x.end = start.addMicros(minutes * kMinute), x.prescriptionId = prescriptionId;
        return *await(a.sync.entities.add(x));
    }
    // Built anew for each call. The service pointers lead to device a, while the callbacks reach
    // back into the fixture; closing the pickers does nothing because these tests open no picker
    // screen.
    SlotBookingDependencies deps() {
        return {.entities = &a.sync.entities,
                .links = &a.sync.links,
                .office = &a.sync.office,
                .appointments = &a.local.db->appointmentDao(),
                .permissions = &a.permissions,
                .backend = a.client.client.get(),
                .toast = &toasts,
                .therapists = a.sync.entities.observe<Therapist>(),
                .smallBusinessUsage = usage,
                .rootContext = [this] { return &root; },
                .messagingEnabled = [this] { return messaging; },
                .closePickers = [](QObject*) {},
                .openHeldMail = [this](QObject*, qint64, QString) { mailOpened = true; }};
    }
    // Runs a booking to its end and returns its verdict. Left empty, minutes and therapist express
    // no wish, and the booking has to derive them from the prescription, the patient or its
    // default. patientsTherapist travels inside the patient's details, not as a wish.
    bool book(const PrescriptionWithDetails& p, const Patient& patient, const QDateTime& start,
              std::optional<int> minutes = std::nullopt, std::optional<qint64> therapist = std::nullopt,
              std::optional<Therapist> patientsTherapist = std::nullopt) {
        return await(createAppointmentForSlot(QPointer<QObject>(&caller), minutes, p,
                                              PatientWithDetails{.patient = patient, .therapist = patientsTherapist},
                                              therapist, start, deps()));
    }
    // Reads the local database rather than the calendar's store and skips deleted rows, so a
    // withdrawn appointment counts as absent. It returns the first match only, which means it
    // can't reveal a duplicate.
    std::optional<Appointment> storedAt(qint64 patientId, const QDateTime& start) {
        for (const Appointment& x : await(a.local.db->appointmentDao().getAll()))
            if (x.patientId == patientId && !x.deleted && x.start == Timestamp::fromQDateTime(start)) return x;
        return std::nullopt;
    }
    int linkCount(qint64 appointmentId) {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM public.appointment_treatment WHERE appointment_id = %1"_qs.arg(appointmentId))
            .trimmed()
            .toInt();
    }
};

TEST(SlotBookingITest, BooksTheSlotWithItsTreatmentsAndBothDevicesShowTheTile) {
    SlotBookingFixture f;
    Device b(f.practice.adminEmail, TimerSource::system());
    const Patient anna = f.addPatient(u"Anna"_qs, u"Müller"_qs, u"anna.mueller@example.de"_qs);
    const Prescription rx = f.addPrescription(*anna.id);
    const Treatment kg = f.addTreatment(u"Krankengymnastik"_qs, 2600), mt = f.addTreatment(u"Manuelle Therapie"_qs, 3100);
    // The source of the expected therapist and length. It lies a week before the slot, so it can't
    // collide with the new booking.
    const Appointment earlier = f.addAppointment(*anna.id, f.katrin, Timestamp::localFromParts(f.monday.addDays(-7), QTime(8, 0)), 45, rx.id);
    await(f.a.load());
    await(b.load());
    // The channel has to be joined before the booking is made. An insert that ran ahead of the
    // join could be missed by b, and the wait for its tile would then time out.
    b.sync.entities.startSubscription<Appointment>();
    ASSERT_TRUE(spinUntil([&] {
        auto* ch = b.sync.entities.channelSupervisor().channel(u"appointment"_qs);
        return ch && ch->isJoined();
    }, 10000));

    // The calendar's source table holds the placeholder before the backend's row (the read model over it
    // is paced, so the placeholder is watched on the table).
    bool placeholderShown = false;
    // Starts listening before the booking, because the placeholder exists only until the backend's
    // row takes its place. A negative id marks it, and |= keeps the flag set once it has been
    // seen.
    Subscription watching = f.a.sync.entities.observe<Appointment>().listen(nullptr, [&](const auto& list) {
        for (const Appointment& x : list) placeholderShown |= x.id && *x.id < 0 && x.patientId == *anna.id;
    });
    // The flag is shared by the whole process. Resetting it makes sure that the true checked below
    // comes from this booking and not from an earlier test.
    AppValues::instance().setHeldMailTriggeredByUser(false);
    const PrescriptionWithDetails details{.prescription = rx, .appointments = {earlier}, .treatments = {kg, mt}};
    const QDateTime slot(f.monday, QTime(10, 30));
    ASSERT_TRUE(f.book(details, anna, slot)) << f.toasts.of(u"error"_qs).join(u"; "_qs).toStdString()
                                             << f.toasts.of(u"blocked"_qs).join(u"; "_qs).toStdString();

    // The therapist and the length of the prescription's first appointment, the prescription's type.
    const auto created = f.storedAt(*anna.id, slot);
    // A positive id shows that the local row is the backend's and no longer the placeholder.
    ASSERT_TRUE(created && created->id && *created->id > 0);
    EXPECT_EQ(created->therapistId, f.katrin);
    // 10:30 plus 45 minutes, so the appointment ends at 11:15.
    EXPECT_EQ(created->end, Timestamp::fromQDateTime(slot.addSecs(45 * 60)));
    EXPECT_EQ(created->type, u"physiotherapie"_qs);
    EXPECT_EQ(created->prescriptionId, rx.id);
    EXPECT_EQ(created->officeId, f.practice.officeId);
    EXPECT_EQ(f.linkCount(*created->id), 2);
    EXPECT_TRUE(placeholderShown);
    EXPECT_TRUE(spinUntil([&] {
        for (const auto& d : f.a.shownOn(f.monday))
            if (d.appointment.id == created->id) return true;
        return false;
    }, 5000));
    EXPECT_TRUE(AppValues::instance().heldMailTriggeredByUser());
    // One toast, on the root context, with the mail action.
    ASSERT_EQ(f.toasts.shown.size(), 1u);
    EXPECT_EQ(f.toasts.shown[0].message, u"Termin wurde für das Rezept vom 02.03.2026 erstellt.\n"
                                         u"E-Mail an den Patienten liegt unter Nachrichten › Freigabe bereit."_qs);
    EXPECT_EQ(f.toasts.contexts[0], &f.root);
    // Runs the stored action as a tap would; it has to arrive at openHeldMail, which sets
    // mailOpened.
    f.toasts.actions.at(0)();
    EXPECT_TRUE(f.mailOpened);
    // b never booked anything, so the tile can only reach it from the backend. That path is longer
    // than the one on device a, hence 15 seconds instead of 5.
    EXPECT_TRUE(spinUntil([&] {
        for (const auto& d : b.shownOn(f.monday))
            if (d.appointment.id == created->id) return true;
        return false;
    }, 15000));

    // The same slot again is a double booking of the patient, named in the toast only.
    f.toasts.shown.clear();
    // The first booking occupies 10:30 to 11:15. The same start is refused, while the booking at
    // 11:15 further down goes through, because the end of an appointment is not part of it.
    EXPECT_FALSE(f.book(details, anna, slot));
    EXPECT_EQ(f.toasts.of(u"blocked"_qs), QStringList{u"Anna hat um 10:30 bereits einen Termin."_qs});
    EXPECT_FALSE(f.toasts.logLines.join(u' ').contains(u"Anna"_qs));
    // An appointment that ends where the new one starts is none.
    EXPECT_TRUE(f.book(details, anna, slot.addSecs(45 * 60)));
}

TEST(SlotBookingITest, ThePickerBooksAChosenPatientsSlotOnceEvenOnADoubleClick) {
    SlotBookingFixture f;
    const Patient anna = f.addPatient(u"Anna"_qs, u"Müller"_qs, u"anna.mueller@example.de"_qs);
    const Prescription rx = f.addPrescription(*anna.id);
    await(f.a.load());

    // The picker in slot mode, booking through the stand-in; the question is answered yes.
    auto prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    prescriptions.add({PrescriptionWithDetails{.prescription = rx}});
    auto patients = Stream<std::vector<PatientWithDetails>>::replaying();
    patients.add({PatientWithDetails{.patient = anna}});
    int asked = 0;
    PatientSelectionViewModel::Dependencies deps;
    deps.patients = patients;
    deps.reads = {.prescriptions = prescriptions,
                  .invoices = f.a.sync.entities.observe<Invoice>(),
                  .therapists = f.a.sync.entities.observe<Therapist>()};
    // Stands in for the dialog: it counts the questions and agrees at once. asked is captured by
    // reference and shows how many clicks got as far as the question.
    deps.booking.confirm = [&asked](QPointer<QObject>, PrescriptionWithDetails, QDateTime) -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    };
    // The picker passes only what was chosen; the adapter adds the fixture's services and runs the
    // real booking, so the test covers the way from the click to the stored row.
    deps.booking.create = [&f](QPointer<QObject> context, std::optional<int> minutes, PrescriptionWithDetails p,
                               PatientWithDetails patient, std::optional<qint64> therapist, QDateTime start) {
        return createAppointmentForSlot(context, minutes, std::move(p), std::move(patient), therapist, start, f.deps());
    };
    deps.toast = &f.toasts;
    const QDateTime slot(f.monday, QTime(11, 0));
    // All three values are wishes from the calendar slot. The prescription has no appointments to
    // derive a therapist or a length from, so Daniel and the 30 minutes checked below must come
    // from here.
    PatientSelectionViewModel picker({.preSelectedDateTime = slot, .preSelectedTherapistId = f.daniel,
                                      .preSelectedDurationMinutes = 30},
                                     std::move(deps));
    QObject page;
    picker.attachContext(&page);
    // Index 0 is valid only once the list is loaded and holds its one patient.
    ASSERT_TRUE(spinUntil([&] { return picker.loaded() && picker.state().filteredCount() == 1; }));

    // Both calls run without the event loop turning in between, so the second one meets the first
    // still under way and has to be dropped.
    picker.choosePatient(0);
    picker.choosePatient(0);
    // This wait relies on busy() being true as soon as choosePatient returns; otherwise it would
    // end at once and the checks would run before the booking.
    ASSERT_TRUE(spinUntil([&] { return !picker.busy(); }, 10000));
    EXPECT_EQ(asked, 1);
    const auto booked = f.storedAt(*anna.id, slot);
    ASSERT_TRUE(booked && booked->id && *booked->id > 0);
    EXPECT_EQ(booked->therapistId, f.daniel);
    EXPECT_EQ(booked->end, Timestamp::fromQDateTime(slot.addSecs(30 * 60)));
    EXPECT_EQ(booked->prescriptionId, rx.id);
    // storedAt stops at the first match, so only a count in the backend shows that the double
    // click left no second row.
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1 AND NOT deleted"_qs.arg(*anna.id))
                  .trimmed(),
              u"1"_qs);
    // page is declared after picker and is destroyed before it, so the picker is shut down while
    // its context still exists.
    picker.dispose();
}

TEST(SlotBookingITest, RefusesWithoutRightOrTherapistAndTakesTheWishedLength) {
    SlotBookingFixture f;
    const Patient ben = f.addPatient(u"Ben"_qs, u"Schmid"_qs, std::nullopt);
    const Prescription rx = f.addPrescription(*ben.id);
    await(f.a.load());
    const PrescriptionWithDetails empty{.prescription = rx};

    // Without a permission source nobody holds the right.
    {
        SlotBookingDependencies d = f.deps();
        // A missing permission service has to count as a refusal, not as consent, and shows up as
        // a blocked toast rather than an error.
        d.permissions = nullptr;
        EXPECT_FALSE(await(createAppointmentForSlot(QPointer<QObject>(&f.caller), std::nullopt, empty,
                                                    PatientWithDetails{.patient = ben}, std::nullopt,
                                                    QDateTime(f.monday, QTime(9, 0)), d)));
        EXPECT_EQ(f.toasts.of(u"blocked"_qs),
                  QStringList{u"Termine erstellen — dafür fehlt dieser Rolle das Recht."_qs});
    }
    // No wished therapist, no appointment, an inactive therapist of the patient.
    Therapist inactive;
    // Only this copy is inactive; the stored Daniel stays active, which is why the wished bookings
    // below can still use him. With no wish and no earlier appointment, the patient's own
    // therapist is the last one left to ask.
    inactive.id = f.daniel, inactive.active = false;
    EXPECT_FALSE(f.book(empty, ben, QDateTime(f.monday, QTime(9, 0)), std::nullopt, std::nullopt, inactive));
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Kein aktiver Therapeut für diesen Patienten gefunden."_qs});
    // The empty table shows that both refusals came before any write.
    EXPECT_EQ(await(f.a.local.db->appointmentDao().getAll()).size(), 0u);

    // The wished therapist; the length from the wish, else 60 minutes; without e-mail no mail.
    struct Case {
        int hour;
        std::optional<int> minutes;
        int expected;
    };
    // Zero and negative lengths count as no wish and give 60 minutes, whereas 25 is taken as it
    // is, 15:00 to 15:25. The starts lie two hours apart, so the 60-minute appointments don't run
    // into one another.
    for (const Case c : {Case{9, std::nullopt, 60}, Case{11, 0, 60}, Case{13, -5, 60}, Case{15, 25, 25}}) {
        const QDateTime slot(f.monday, QTime(c.hour, 0));
        ASSERT_TRUE(f.book(empty, ben, slot, c.minutes, f.daniel)) << c.hour;
        const auto created = f.storedAt(*ben.id, slot);
        ASSERT_TRUE(created);
        EXPECT_EQ(created->therapistId, f.daniel);
        EXPECT_EQ(created->end, Timestamp::fromQDateTime(slot.addSecs(c.expected * 60))) << c.hour;
    }
    EXPECT_EQ(f.toasts.of(u"info"_qs).last(), u"Termin wurde für das Rezept vom 02.03.2026 erstellt."_qs);
    // The log is filtered by patient: for Ben, who has no e-mail address, the function must not
    // even be called.
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'send_new_appointments_email' "
                        u"AND request->>'patient_id' = '%1'"_qs.arg(*ben.id))
                  .trimmed(),
              u"0"_qs);
}

TEST(SlotBookingITest, TheMailAnswersAndTheMessagingSwitch) {
    SlotBookingFixture f;
    const Patient clara = f.addPatient(u"Clara"_qs, u"Vogt"_qs, u"clara.vogt@example.de"_qs);
    const Prescription rx = f.addPrescription(*clara.id);
    await(f.a.load());
    const PrescriptionWithDetails p{.prescription = rx};
    const QString created = u"Termin wurde für das Rezept vom 02.03.2026 erstellt."_qs;

    // "ok" with "skipped": no mail line, no action, the flag stays.
    scriptFunction("send_new_appointments_email", Json::object(), 200, {{"ok", true}, {"skipped", "unsubscribed"}});
    AppValues::instance().setHeldMailTriggeredByUser(false);
    ASSERT_TRUE(f.book(p, clara, QDateTime(f.monday, QTime(8, 0)), 30, f.katrin));
    // Comparing the whole list pins the number and the order of the toasts as well as their texts,
    // so an extra toast would fail the test.
    EXPECT_EQ(f.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, created}}));
    EXPECT_TRUE(f.toasts.actions.empty());
    EXPECT_FALSE(AppValues::instance().heldMailTriggeredByUser());

    // A failed call: the error toast, then the success toast without the mail line; the appointment stays.
    f.toasts.shown.clear();
    scriptFunction("send_new_appointments_email", Json::object(), 500, {{"error", "mail_failed"}});
    // The booking still reports success: the mail comes after the appointment is stored and can't
    // undo it.
    ASSERT_TRUE(f.book(p, clara, QDateTime(f.monday, QTime(9, 0)), 30, f.katrin));
    EXPECT_EQ(f.toasts.shown, (std::vector<RecordedToast>{
                                  {u"error"_qs, u"Termin erstellt, aber die E-Mail konnte nicht vorbereitet werden."_qs},
                                  {u"info"_qs, created}}));

    // An answer without "ok": no mail.
    f.toasts.shown.clear();
    scriptFunction("send_new_appointments_email", Json::object(), 200, {{"queued", 1}});
    ASSERT_TRUE(f.book(p, clara, QDateTime(f.monday, QTime(10, 0)), 30, f.katrin));
    EXPECT_EQ(f.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, created}}));

    // Messaging off at the practice while the device still has the switch on: the backend holds no mail.
    StandIn::instance().psql(u"UPDATE public.office SET messaging_enabled = false WHERE id = %1"_qs.arg(f.practice.officeId));
    f.toasts.shown.clear();
    // The fixture's messaging is still true here, so the device doesn't hold the mail back; the
    // decision falls in the backend.
    ASSERT_TRUE(f.book(p, clara, QDateTime(f.monday, QTime(11, 0)), 30, f.katrin));
    EXPECT_EQ(f.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, created}}));
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM public.sent_email WHERE patient_id = %1"_qs.arg(*clara.id))
                  .trimmed(),
              u"0"_qs);
    // With the switch off on the device no call is made at all.
    f.messaging = false;
    const QString calls = u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'send_new_appointments_email'"_qs;
    // Earlier bookings in this test may already have logged calls, so the count is compared before
    // and after instead of with zero.
    const QString before = StandIn::instance().psql(calls).trimmed();
    ASSERT_TRUE(f.book(p, clara, QDateTime(f.monday, QTime(12, 0)), 30, f.katrin));
    EXPECT_EQ(StandIn::instance().psql(calls).trimmed(), before);
}

TEST(SlotBookingITest, TheMessagingSwitchFollowsThePracticeRow) {
    SlotBookingFixture f;
    await(f.a.load());
    StandIn::instance().psql(u"UPDATE public.office SET messaging_enabled = false WHERE id = %1"_qs.arg(f.practice.officeId));
    OfficeSettingsWriter office(f.a.sync.entities, f.a.local.db->officeDao(), f.a.sync.office);
    // The row was changed in the backend after the load, so the answer has to follow that row and
    // not the copy loaded earlier. The read also has to update MessagingSwitch, which is checked
    // next.
    EXPECT_FALSE(await(office.getMessagingEnabled()));
    EXPECT_FALSE(MessagingSwitch::enabled());
    await(office.setMessagingEnabled(true));
    EXPECT_TRUE(MessagingSwitch::enabled());
}

TEST(SlotBookingITest, TheSmallBusinessWarningOnAppointmentsWithoutPrescription) {
    SlotBookingFixture f;
    const Patient dora = f.addPatient(u"Dora"_qs, u"Kern"_qs, std::nullopt);
    const Prescription holder = f.addPrescription(*dora.id, u"orphan"_qs);
    Treatment massage = f.addTreatment(u"Massage"_qs, 4000);
    // Set on this copy only. The booking works with the details passed in, so it sees 600 € for
    // self-payers next to the list price of 40 €.
    massage.selfPayPriceCents = 60'000;
    await(f.a.load());
    const int year = QDate::currentDate().year();
    // Leaves 800 € up to the limit. The self-pay price of 600 € reduces that to 200 €, inside the
    // 500 € margin; the list price of 40 € leaves 760 €, outside it.
    const SmallBusinessUsage usage{.revenueCents = SmallBusinessUsage::kLimitCents - 80'000, .year = year};
    const PrescriptionWithDetails p{.prescription = holder, .treatments = {massage}};
    Patient selfPayer = dora;
    selfPayer.insuranceType = u"selfPayer"_qs;

    // The self-pay price brings the year within 500 € of the limit: a warning toast.
    f.usage = [usage]() -> QCoro::Task<SmallBusinessUsage> { co_return usage; };
    // The last day of the current year always falls in the year the usage belongs to. The bookings
    // on that day start at 8, 9 and 10 o'clock and last 30 minutes, so they don't overlap.
    const QDateTime thisYear(QDate(year, 12, 31), QTime(8, 0));
    ASSERT_TRUE(f.book(p, selfPayer, thisYear, 30, f.katrin));
    // The expected text comes from the production function, so the test pins when the warning
    // appears and where it stands, not its wording. The check below guards the dereference.
    const std::optional<QString> warning = smallBusinessWarningMessage(60'000, usage);
    ASSERT_TRUE(warning);
    EXPECT_EQ(f.toasts.shown, (std::vector<RecordedToast>{{u"warning"_qs, u"Termin wurde erstellt (Termine ohne Rezept).\n"_qs + *warning}}));
    // The list price is not near enough; a slot next year and a failing usage read warn never.
    f.toasts.shown.clear();
    ASSERT_TRUE(f.book(p, dora, thisYear.addSecs(3600), 30, f.katrin));
    ASSERT_TRUE(f.book(p, selfPayer, QDateTime(QDate(year + 1, 1, 2), QTime(8, 0)), 30, f.katrin));
    // The lambda has no co_return, so it is no coroutine: the exception leaves the call itself,
    // before there is a task to await. The booking still has to succeed.
    f.usage = []() -> QCoro::Task<SmallBusinessUsage> { throw std::runtime_error("Cache nicht lesbar"); };
    ASSERT_TRUE(f.book(p, selfPayer, thisYear.addSecs(7200), 30, f.katrin));
    EXPECT_EQ(f.toasts.of(u"info"_qs), QStringList(3, u"Termin wurde erstellt (Termine ohne Rezept)."_qs));
    EXPECT_TRUE(f.toasts.of(u"warning"_qs).isEmpty());
}

TEST(SlotBookingITest, AFailedTreatmentLinkWithdrawsTheAppointmentSoARetryBooks) {
    SlotBookingFixture f;
    const Patient emil = f.addPatient(u"Emil"_qs, u"Roth"_qs, std::nullopt);
    const Prescription rx = f.addPrescription(*emil.id);
    const Treatment kg = f.addTreatment(u"Krankengymnastik"_qs, 2600);
    await(f.a.load());
    Treatment unknown;
    // No treatment with this id was created, so its link can't be saved, while kg beside it is
    // valid. One failing link is enough to take back the whole appointment.
    unknown.id = 987'654'321, unknown.name = u"Gelöscht"_qs;
    const QDateTime slot(f.monday, QTime(14, 0));

    EXPECT_FALSE(f.book(PrescriptionWithDetails{.prescription = rx, .treatments = {kg, unknown}}, emil, slot, 30, f.katrin));
    EXPECT_EQ(f.toasts.of(u"error"_qs),
              QStringList{u"Die Behandlungen des Termins konnten nicht gespeichert werden — der Termin wurde nicht angelegt."_qs});
    EXPECT_FALSE(f.storedAt(*emil.id, slot));
    // The withdrawal has to reach the backend too. Rows marked as deleted don't count, here as in
    // storedAt.
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM public.appointment WHERE patient_id = %1 AND NOT deleted"_qs.arg(*emil.id))
                  .trimmed(),
              u"0"_qs);

    // The same patient and slot again: had the first appointment been left behind, this would be
    // refused as a double booking.
    EXPECT_TRUE(f.book(PrescriptionWithDetails{.prescription = rx, .treatments = {kg}}, emil, slot, 30, f.katrin));
    const auto created = f.storedAt(*emil.id, slot);
    ASSERT_TRUE(created);
    EXPECT_EQ(f.linkCount(*created->id), 1);
}

// Holds back only the insert of the appointment; other requests, such as those for the treatment
// links, pass straight through. The request is taken by value because the coroutine may be
// suspended long after the caller's reference has ended.
QCoro::Task<void> holdAppointmentInsert(HeldWaits* waits, HttpRequest r) {
    if (r.method == "POST" && r.path == u"/rest/v1/appointment"_qs) co_await waits->pass();
}

// The picking screens go and a registry reset ends the toast service while the appointment is written: the
// booking still links its treatments and tells through the process-wide service.
TEST(SlotBookingITest, ABookingWhoseToastServiceEndsMeanwhileTellsThroughTheProcessWideOne) {
    SlotBookingFixture f;
    const Patient emil = f.addPatient(u"Emil"_qs, u"Roth"_qs, std::nullopt);
    const Prescription rx = f.addPrescription(*emil.id);
    const Treatment kg = f.addTreatment(u"Krankengymnastik"_qs, 2600);
    await(f.a.load());
    const QDateTime slot(f.monday, QTime(15, 0));
    // Held by pointers so that both can be destroyed in the middle of the booking, which a local
    // object would not allow.
    auto ended = std::make_unique<RecordingToasts>();
    auto picker = std::make_unique<QObject>();
    SlotBookingDependencies deps = f.deps();
    deps.toast = ended.get();
    HeldWaits waits(1);
    f.a.client->setSendInterceptor([&waits](const HttpRequest& r) { return holdAppointmentInsert(&waits, r); });
    // The task is kept instead of awaited, so the test can act while the booking hangs at the held
    // insert.
    QCoro::Task<bool> booking = createAppointmentForSlot(QPointer<QObject>(picker.get()), 30,
                                                         PrescriptionWithDetails{.prescription = rx, .treatments = {kg}},
                                                         PatientWithDetails{.patient = emil}, f.katrin, slot, deps);
    // The toast service and the picker are handed over to go while the insert is held. After that
    // the booking can tell through neither of them.
    ASSERT_TRUE(waits.closeAtHeldWait(booking, ended, picker));
    // Set before the booking is resumed, so its final toast finds this recorder as the shared
    // service.
    ToastService::setShared(&f.toasts);
    EXPECT_TRUE(await(std::move(booking)));
    // The interceptor refers to waits, which is destroyed before the fixture's client, so it has
    // to be taken out first.
    f.a.client->setSendInterceptor({});
    const auto created = f.storedAt(*emil.id, slot);
    ASSERT_TRUE(created);
    EXPECT_EQ(f.linkCount(*created->id), 1);
    EXPECT_EQ(f.toasts.of(u"info"_qs), QStringList{u"Termin wurde für das Rezept vom 02.03.2026 erstellt."_qs});
}

class SlotQuestionITest : public DialogWindowTest {};

TEST_F(SlotQuestionITest, AsksUnlessSwitchedOffAndStoresTheSwitch) {
    SlotBookingFixture f;
    // Output that is no number becomes 0, which the check below catches before the id is used in a
    // query.
    const qint64 profileId = StandIn::instance()
                                 .psql(u"SELECT id FROM public.user_profile WHERE uuid = '%1'"_qs.arg(f.practice.adminUserId))
                                 .trimmed()
                                 .toLongLong();
    ASSERT_GT(profileId, 0);
    await(f.a.load());
    const Patient fritz = f.addPatient(u"Fritz"_qs, u"Lang"_qs, std::nullopt);
    Prescription rx = f.addPrescription(*fritz.id);
    Appointment done, cancelled;
    // Only the completed appointment uses up a place on the prescription; the cancelled one
    // doesn't count. The next is therefore number 2 of 10.
    done.status = u"completed"_qs, cancelled.status = u"canceledByPatient"_qs;
    const PrescriptionWithDetails p{.prescription = rx, .appointments = {done, cancelled}};
    UserProfile profile;
    profile.id = profileId;
    SlotBookingDependencies d = f.deps();
    // Captured by reference, so a later change to profile is seen without building the
    // dependencies again.
    d.currentProfile = [&profile] { return profile; };
    const QDateTime slot(f.monday, QTime(14, 30));

    // The question is started but not awaited yet: it ends only when the dialog is answered, and
    // the test has to do that itself. The slot is at 14:30, yet the message names only the hour.
    auto asking = confirmActivePrescriptionForSlot(QPointer<QObject>(&f.caller), p, slot, d);
    ASSERT_TRUE(spinUntil([] { return !DialogHost::shared().openViews().isEmpty(); }));
    QQuickItem* dialog = DialogHost::shared().openViews().last();
    EXPECT_EQ(dialog->property("title").toString(), u"Dem aktiven Rezept hinzufügen?"_qs);
    EXPECT_EQ(dialog->property("message").toString(),
              f.monday.toString(u"dd.MM.yyyy"_qs) +
                  u" um 14 Uhr.\n\nDer Termin wird dem aktiven Rezept hinzugefügt: Physiotherapie-Rezept vom 02.03.2026 — Termin 2 von 10."_qs);
    EXPECT_EQ(dialog->property("maximumWidth").toDouble(), 380.0);
    QMetaObject::invokeMethod(dialog, "cancel");
    EXPECT_FALSE(await(std::move(asking)));

    // "In Zukunft direkt hinzufügen": true, and the profile stops asking.
    auto again = confirmActivePrescriptionForSlot(QPointer<QObject>(&f.caller), p, slot, d);
    ASSERT_TRUE(spinUntil([] { return !DialogHost::shared().openViews().isEmpty(); }));
    QMetaObject::invokeMethod(DialogHost::shared().openViews().last(), "extra");
    EXPECT_TRUE(await(std::move(again)));
    // The answer may be back before the profile is written, hence the wait. coalesce tells a value
    // never set, 'null', from a stored false.
    EXPECT_TRUE(spinUntil([&] {
        return StandIn::instance()
                   .psql(u"SELECT coalesce(confirm_active_prescription::text, 'null') FROM public.user_profile WHERE id = %1"_qs
                             .arg(profileId))
                   .trimmed() == u"false";
    }));
    EXPECT_TRUE(f.toasts.shown.empty());

    // Switched off: true at once, without a dialog.
    profile.confirmActivePrescription = false;
    EXPECT_TRUE(await(confirmActivePrescriptionForSlot(QPointer<QObject>(&f.caller), p, slot, d)));
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty());
}

TEST(SlotSummaryTest, SummariesAndToastTexts) {
    Prescription rx;
    rx.date = Timestamp::localMidnight(QDate(2026, 1, 15));
    rx.therapyType = u"sporttherapie"_qs;
    // With a total of 0 the part "Termin x von y" is left out, since there is nothing to count
    // towards.
    rx.numberOfAppointments = 0;
    EXPECT_EQ(activePrescriptionSummary({.prescription = rx}), u"Sporttherapie-Rezept vom 15.01.2026."_qs);
    // An unknown therapy type falls back to Physiotherapie, and without a date the "vom" part
    // disappears. No appointments yet means that the next one is number 1.
    rx.therapyType = u"unbekannt"_qs;
    rx.date.reset();
    rx.numberOfAppointments = 6;
    EXPECT_EQ(activePrescriptionSummary({.prescription = rx}), u"Physiotherapie-Rezept — Termin 1 von 6."_qs);
    EXPECT_EQ(appointmentCreatedToastMessage(false, {.prescription = rx}, std::nullopt),
              u"Termin wurde für das Rezept erstellt."_qs);
    // The type "orphan" outweighs therapy type and count, which are still set on rx. In the toast
    // the warning stands before the mail line.
    rx.type = u"orphan"_qs;
    EXPECT_EQ(activePrescriptionSummary({.prescription = rx}), u"Termine ohne Rezept."_qs);
    EXPECT_EQ(appointmentCreatedToastMessage(true, {.prescription = rx}, u"Grenze nah."_qs),
              u"Termin wurde erstellt (Termine ohne Rezept).\nGrenze nah.\n"
              u"E-Mail an den Patienten liegt unter Nachrichten › Freigabe bereit."_qs);
}

}  // namespace
}  // namespace halvex
