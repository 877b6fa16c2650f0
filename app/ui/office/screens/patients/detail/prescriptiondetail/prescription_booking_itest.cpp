// "Speichern" on a new prescription opened for a booking, against the stand-in: the prescription is
// written, then the picked slot is booked on it and the waitlist entry removed, or, when the slot cannot
// be booked or none was picked, the planner takes the page over with the saved prescription.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include "data/database/daos/waitlist_entry_dao.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Runs one save scenario per table row against a back end that can be queried with SQL. The
// fixture signs a device in, creates a patient and a treatment, and supplies the page with its
// dependencies and booking operations. The test opens the page by hand, fills in the required
// values, saves, and then waits for the toast or route that marks the end of the asynchronous
// work. Results are checked on the back end, in the local database and on the router stack, so a
// case passes only when they agree.
constexpr qint64 kMinute = 60'000'000;

// Member order matters, because members are initialised in the order they are declared: the device
// signs in with the practice's email, the services take references into the device, and the
// router's guards read the session through source.
struct BookingFixture {
    Practice practice = createPractice(u"Praxis am Kornmarkt"_qs);
    qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    SignedInDevice device{practice.adminEmail, TimerSource::system()};
    PrescriptionServiceImpl prescriptions{device.sync.entities, device.sync.links, device.details};
    // Answers an address lookup with an empty result list, so the page gets a valid reply without
    // a real address service.
    AddressServiceImpl address{[](QString, Json) -> QCoro::Task<Json> { co_return Json{{"ok", true}, {"results", Json::array()}}; }};
    RecordingToasts toasts;
    Patient patient;
    Treatment kg;
    // A signed-in router with the shell first; the page's context names it.
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    SessionSource source = [this] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    QObject context;
    // Gives the Monday of the following week, always in the future: on a Monday (1) it adds 7
    // days, on a Wednesday (3) 5 and on a Sunday (7) 1.
    QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());

    BookingFixture() {
        context.setProperty("router", QVariant::fromValue<QObject*>(&router));
        router.start();
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
        // Keeps the entity the service returns, because its id is dereferenced later for the
        // waitlist entry and the appointment.
        patient = *await(device.sync.entities.add(p));
        Treatment t;
        t.officeId = practice.officeId, t.name = u"Krankengymnastik"_qs, t.shortName = u"KG"_qs, t.duration = 30;
        t.priceCents = 2800;
        kg = *await(device.sync.entities.add(t));
        await(device.sync.office.initialLoadFromRemote());
        // Katrin was created before the device existed, so unlike the patient and the treatment
        // she was not added through its entity service.
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"appointment"_qs, u"prescription"_qs, u"treatment"_qs})
            await(device.sync.entities.loadTable(table));
    }

    // Hands out plain pointers into the fixture, so a view model built from them must be destroyed
    // before the fixture is.
    PrescriptionDetailViewModel::Dependencies viewModelDeps() {
        return {.entities = &device.sync.entities,
                .links = &device.sync.links,
                .office = &device.sync.office,
                .prescriptions = &prescriptions,
                .appointments = &device.appointments,
                .address = &address,
                .permissions = device.permissions.observe(),
                .backend = device.client.client.get(),
                .toast = &toasts};
    }
    SlotBookingDependencies slotDeps() {
        return {.entities = &device.sync.entities,
                .links = &device.sync.links,
                .office = &device.sync.office,
                .appointments = &device.local.db->appointmentDao(),
                .permissions = &device.permissions,
                .backend = device.client.client.get(),
                .toast = &toasts,
                .therapists = device.sync.entities.observe<Therapist>(),
                .rootContext = [this] { return &context; },
                .messagingEnabled = [] { return false; },
                .closePickers = [](QObject* caller) {
                    // Going to the route of the first entry is what brings the stack back to the
                    // shell after a booking. The empty check is needed because front() on an empty
                    // list is undefined.
                    AppRouter* r = routerFor(caller);
                    if (r && !r->entries().empty()) r->navigate(r->entries().front().route);
                }};
    }
    // Both operations are coroutines that read this from their closure after suspending, so the
    // closures and the fixture have to live until the operations have finished.
    PrescriptionBookingOps bookingOps() {
        return {.bookSlot = [this](QPointer<QObject> caller, PrescriptionWithDetails p, PatientWithDetails who,
                                   std::optional<qint64> therapist, QDateTime start) -> QCoro::Task<bool> {
                    co_return co_await createAppointmentForSlot(caller, std::nullopt, std::move(p), std::move(who),
                                                                therapist, std::move(start), slotDeps());
                },
                .deleteWaitlistEntry = [this](std::optional<qint64> id) -> QCoro::Task<void> {
                    co_await deleteWaitlistEntryAfterBooking(id, device.sync.entities,
                                                             device.local.db->waitlistEntryDao(), ToastRef(toasts),
                                                             [this] { return &context; });
                }};
    }
    // Returns 0 when the entry could not be added or came back without an id; the test stops on
    // that before it opens the page.
    qint64 addWaitlistEntry() {
        const auto entry = await(device.sync.entities.add(WaitlistEntry{.createdAt = Timestamp::fromMillis(1767225600000, true),
                                                                        .officeId = practice.officeId,
                                                                        .patientId = *patient.id,
                                                                        .availabilityText = u"Mo vormittags"_qs}));
        return entry && entry->id ? *entry->id : 0;
    }
    void addAppointment(const QDateTime& start) {
        Appointment a;
        a.officeId = practice.officeId, a.patientId = *patient.id, a.therapistId = katrin;
        // Timestamps count in microseconds: 45 minutes are 2,700,000,000, which no longer fits 32
        // bits, hence the qint64 constant.
        a.start = Timestamp::fromQDateTime(start), a.end = a.start.addMicros(45 * kMinute);
        // ASSERT_TRUE needs a function returning void and leaves only this helper; the calling
        // test carries on with a recorded failure.
        ASSERT_TRUE(await(device.sync.entities.add(a)));
    }
    // Trimming removes the line end of the psql output, so results can be compared with plain
    // values such as 1, t or f.
    QString backend(const QString& sql) { return StandIn::instance().psql(sql).trimmed(); }
};

TEST(PrescriptionBookingITest, SavingANewPrescriptionOfABookingBooksTheSlotOrHandsOverToThePlanner) {
    struct Case {
        const char* name;
        bool withStart;
        bool slotTaken;  // the patient already has an appointment then
        // Goes into the fallback and is expected back as initialShowWeeks; whether it is set also
        // decides whether the planner confirms its first suggestion by itself.
        std::optional<int> waitlistWeeks;
        bool booked;
    };
    const Case cases[] = {{"the picked slot is booked and the waitlist entry goes", true, false, 3, true},
                          {"a double booking: the planner with the picked slot", true, true, std::nullopt, false},
                          {"no picked slot: the planner confirms the first suggestion", false, false, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps toasts and router entries from carrying over. The back
        // end is shared, so the queries below filter by the ids of this case.
        BookingFixture f;
        const qint64 entryId = f.addWaitlistEntry();
        ASSERT_GT(entryId, 0);
        const QDateTime slot(f.monday, QTime(10, 30));
        // The blocking appointment runs from 10:15 to 11:00 and so covers the picked slot at
        // 10:30.
        if (c.slotTaken) f.addAppointment(slot.addSecs(-15 * 60));

        const PatientWithDetails patient{.patient = f.patient};
        // Puts the detail route on top of the shell, so that it shows later whether the planner
        // replaced this entry or was stacked on it.
        f.router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patient}));
        ASSERT_EQ(f.router.depth(), 2);
        // Declared after the fixture and therefore destroyed before it, as the pointers in its
        // dependencies require.
        PrescriptionDetailPage page;
        PrescriptionBookingFallback fallback{.enabled = true, .therapistId = f.katrin,
                                             .initialAvailability = u"Mo vormittags"_qs,
                                             .waitlistWeeks = c.waitlistWeeks, .waitlistEntryId = entryId};
        // Left unset in the third case, which is how the page learns that no slot was picked.
        if (c.withStart) fallback.preSelectedStart = slot;
        page.open(std::make_unique<PrescriptionDetailViewModel>(patient, std::nullopt, f.viewModelDeps()), fallback);
        page.setBookingOps(f.bookingOps());
        page.attach(&f.context);
        PrescriptionDetailViewModel& vm = *page.viewModel();
        // The treatments reach the view model asynchronously; the one created by the fixture must
        // be there before it is selected.
        ASSERT_TRUE(spinUntil([&] { return vm.state().allTreatments.size() == 1; }, 5000));
        vm.updateInsuranceType(InsuranceType::law);
        vm.updateTreatments({f.kg});
        vm.diagnosisController.setText(u"Lumbago"_qs);

        page.save();
        // save() is not awaited, so the test runs the event loop until the prescription is stored;
        // only then may its id be dereferenced.
        ASSERT_TRUE(spinUntil([&] { return vm.state().stored(); }, 15000))
            << f.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
        const qint64 saved = *vm.state().prescription->prescription.id;
        EXPECT_EQ(f.backend(u"SELECT count(*) FROM public.prescription WHERE id = %1"_qs.arg(saved)), u"1"_qs);

        // The slot is converted to UTC because Qt's ISO format then ends in Z. A local time would
        // carry no offset and leave the zone to the database session.
        const QString bookedAtSlot =
            u"SELECT count(*) FROM public.appointment WHERE prescription_id = %1 AND therapist_id = %2 AND start = '%3'"_qs
                .arg(saved)
                .arg(f.katrin)
                .arg(slot.toUTC().toString(Qt::ISODate));
        const QString entryDeleted = u"SELECT deleted FROM public.waitlist_entries WHERE id = %1"_qs.arg(entryId);
        if (c.booked) {
            // Booked on the new prescription; the stack is back at its first page; the entry is gone
            // (the toast ends the deletion, so the fixture outlives it).
            ASSERT_TRUE(spinUntil([&] { return f.toasts.has(u"info"_qs, u"Warteeintrag gelöscht."_qs); }, 15000))
                << f.toasts.of(u"blocked"_qs).join(u"; "_qs).toStdString();
            // The back end keeps the row and marks it deleted, whereas the local table no longer
            // holds it.
            EXPECT_EQ(f.backend(entryDeleted), u"t"_qs);
            EXPECT_EQ(f.backend(bookedAtSlot), u"1"_qs);
            EXPECT_TRUE(f.device.local.sql(u"SELECT id FROM waitlist_entries"_qs).empty());
            EXPECT_EQ(f.router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
            continue;
        }
        // The planner replaced the page, with the saved prescription and the booking's values.
        ASSERT_TRUE(spinUntil([&] { return f.router.topRouteName() == u"AddAppointmentFinderRoute"_qs; }, 15000))
            << f.router.topRouteName().toStdString();
        // Two entries mean the planner took the place of the detail page; a third would mean the
        // page was still underneath.
        EXPECT_EQ(f.router.stackRouteNames(), (QStringList{u"MainScaffold"_qs, u"AddAppointmentFinderRoute"_qs}));
        const auto* args = f.router.argsFor(f.router.entries().back().id)->as<AddAppointmentFinderRouteArgs>();
        ASSERT_TRUE(args && args->selectedPrescription);
        EXPECT_EQ(args->selectedPrescription->prescription.id, saved);
        EXPECT_EQ(args->selectedPatient.patient.id, f.patient.id);
        // The double booking passes the refused slot on to the planner, while the case without a
        // slot must pass none.
        EXPECT_EQ(args->preSelectedStart, c.withStart ? std::optional<QDateTime>(slot) : std::nullopt);
        EXPECT_EQ(args->preSelectedTherapistId, f.katrin);
        EXPECT_EQ(args->initialAvailability, u"Mo vormittags"_qs);
        EXPECT_EQ(args->initialShowWeeks, c.waitlistWeeks);
        EXPECT_EQ(args->autoConfirmFirstSuggestion, c.waitlistWeeks.has_value());
        EXPECT_EQ(args->waitlistEntryId, entryId);
        // The appointment that blocks the second case does not count here: it starts at 10:15 and
        // belongs to no prescription.
        EXPECT_EQ(f.backend(bookedAtSlot), u"0"_qs);
        EXPECT_EQ(f.backend(entryDeleted), u"f"_qs);
        // The message names the start of the existing appointment, 10:15, not the 10:30 that was
        // asked for, and it must appear exactly once.
        if (c.slotTaken) EXPECT_EQ(f.toasts.of(u"blocked"_qs), QStringList{u"Ida hat um 10:15 bereits einen Termin."_qs});
    }
}

}  // namespace
}  // namespace halvex
