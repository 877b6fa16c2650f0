// The appointment detail view model against the stand-in over a real encrypted cache: the feeds follow
// what the device's sync services write, and every status action, edit and side action goes to the
// backend with only the columns it changes, ending in its toast, also when the backend refuses.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/shared/main/app_values.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// Keeps the base recording and adds the action of each toast that has one. The two vectors run in
// parallel: entry i of both belongs to the same toast. Toasts without an action leave no entry, so
// actionLabels.size() counts the mail hints while `shown` counts all toasts.
struct ActionToasts : RecordingToasts {
    std::vector<QString> actionLabels;
    std::vector<std::function<void()>> actions;
    void logInfoWithAction(QObject* c, const QString& m, const QString& l, std::function<void()> a,
                           std::optional<QString> l2, std::function<void()> a2) override {
        // The base gets a copy of `a` before the callback is moved into `actions` below; with the
        // two steps swapped it would be handed an empty function.
        RecordingToasts::logInfoWithAction(c, m, l, a, l2, a2);
        actionLabels.push_back(l);
        actions.push_back(std::move(a));
    }
    // Joins kind and message, so kind "info" and message "Termin gelöscht." read "info: Termin
    // gelöscht.". With no toast yet it gives an empty string, which fails a comparison instead of
    // reading the end of an empty vector.
    QString last() const { return shown.empty() ? QString() : shown.back().kind + u": "_qs + shown.back().message; }
};

// Replaces the print service by one that notes what it was handed. `answer` = false is a print
// that reports failure, `fail` = true one that throws; the view model words its toast differently
// for the two.
struct RecordingPdf : PrescriptionAppointmentsPdfService {
    int calls = 0;
    bool answer = true;
    bool fail = false;
    std::vector<qint64> canceled, planned;
    // Starts at -1, so a print that never ran cannot be mistaken for a prescription with a count
    // of 0.
    qint64 count = -1;
    QCoro::Task<bool> printAppointments(std::vector<AppointmentWithDetails> c, qint64 n, PatientWithDetails,
                                        std::vector<AppointmentWithDetails> p, PrescriptionWithDetails) override {
        ++calls;
        count = n;
        // The lists describe the latest call alone, while `calls` goes on counting across calls.
        canceled.clear(), planned.clear();
        // Each appointment handed to the print must already be stored, because its id is
        // dereferenced without a check.
        for (const auto& a : c) canceled.push_back(*a.appointment.id);
        for (const auto& a : p) planned.push_back(*a.appointment.id);
        // Thrown after the arguments are noted, so a failing print still counts as a call. As this
        // is a coroutine, the exception reaches the caller when it awaits the task, not at the
        // call itself.
        if (fail) throw std::runtime_error("printer gone");
        co_return bool(answer);
    }
};

// Encodes a real picture of 320 by 240 pixels, so a step of the upload that decodes the bytes gets
// valid input.
QByteArray jpeg() {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes into `bytes` through a pointer, so `bytes` is declared first and outlives
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A wall-clock time counted in calendar days from today: at(1, 9) is tomorrow at 09:00 local time,
// also across a clock change, which adding 24 hours would not guarantee. Negative offsets lie in
// the past.
Timestamp at(int dayOffset, int hour, int minute = 0) {
    return Timestamp::localFromParts(QDate::currentDate().addDays(dayOffset), QTime(hour, minute));
}

// Role and therapist are set apart from each other: the therapist id alone decides whether this is
// a therapist session. lockFor(receptionist) is a user session with that role; lockFor(therapist,
// 7) is the session of therapist 7.
AppLockState lockFor(UserRole role, std::optional<qint64> therapist = std::nullopt) {
    AppLockState s;
    UserProfile me;
    me.id = 1;
    s.authenticatedUser = me;
    s.effectiveRole = role;
    s.activeAccessType = therapist ? ActiveAccessType::therapist : ActiveAccessType::authenticatedUser;
    s.activeTherapistId = therapist;
    return s;
}

// One signed-in device of a practice: its own backend client, local database, sync services and
// the recorders for dialogs, toasts and clipboard. Members are built in declaration order and
// later ones hold references to earlier ones (`sync` to `client` and `local`, `details` to
// `quiet`, `permissions` to `lock` and `offices`), so the order must stay.
struct Device {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    DisabledCrashReporter quiet;
    UniversalDetailsService details{quiet};
    AppointmentEventStore store;
    std::unique_ptr<AppointmentServiceImpl> appointments;
    std::unique_ptr<PrescriptionServiceImpl> prescriptions;
    std::unique_ptr<PatientServiceImpl> patients;
    std::unique_ptr<PatientImageServiceImpl> images;
    std::unique_ptr<ComplaintServiceImpl> complaints;
    std::unique_ptr<PainAreaServiceImpl> painAreas;
    // Replaying, so a view model that subscribes later still gets the state in force. The
    // constructor adds the admin state before any view model exists, and a plain stream would lose
    // it.
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    // Fed by the tests by hand, not by the cached practice record. It decides which role rights
    // `permissions` sees, and stays empty until a test adds an office.
    Stream<std::vector<Office>> offices = Stream<std::vector<Office>>::replaying();
    // The service holds copies of the two streams, and values added to `lock` and `offices` later
    // still reach it; the tests change role and rights this way in mid-run.
    PermissionService permissions{Stream<AppLockState>(lock), Stream<std::vector<Office>>(offices)};
    RecordingPdf pdf;
    ActionToasts toasts;
    QObject screen;
    int fullDialogs = 0;
    std::vector<QString> qrLinks;
    std::function<void()> qrCopy;
    QString clipboard;
    // What the file dialog will give: none is a cancelled dialog, a file without bytes is one that
    // could not be read, a file with bytes is a chosen picture.
    std::optional<PickedImageFile> picked;
    int flushes = 0;

    qint64 therapistId = 0;
    qint64 patientId = 0;
    qint64 prescriptionId = 0;

    // Without arguments it creates a new practice and signs in its admin. Given an e-mail and an
    // existing practice it signs that user in to the same practice, so two devices can work on the
    // same rows. An `existing` without an office id counts as not given.
    explicit Device(std::optional<QString> email = std::nullopt, Practice existing = {})
        : practice(existing.officeId ? existing : createPractice(u"Praxis am Markt"_qs)),
          client(signedIn(email.value_or(practice.adminEmail))),
          sync(*client, *local.db, TimerSource::system()) {
        appointments = std::make_unique<AppointmentServiceImpl>(sync.entities, sync.links, details, local.db->appointmentDao(), store);
        prescriptions = std::make_unique<PrescriptionServiceImpl>(sync.entities, sync.links, details);
        patients = std::make_unique<PatientServiceImpl>(sync.entities, details, *client,
                                                        [this]() -> OfficeService& { return sync.office; });
        images = std::make_unique<PatientImageServiceImpl>(PatientImageServiceImpl::Dependencies{
            .client = *client,
            .dao = local.db->patientImageDao(),
            .office = [this]() -> OfficeService& { return sync.office; },
            .failedRemovals = FailedStorageRemovals(local.db->core()),
            .entities = &sync.entities});
        complaints = std::make_unique<ComplaintServiceImpl>(sync.entities, *client, local.db->complaintDao());
        painAreas = std::make_unique<PainAreaServiceImpl>(local.db->complaintDao());
        // Each device starts as admin locally, whoever is signed in at the backend. A test of the
        // local role guards has to add another state first.
        lock.add(lockFor(UserRole::admin));
        // The mail hook belongs to the class, not to one view model, so one assignment serves
        // every page, and with two devices the one built last counts the flushes.
        CalendarViewModel::changeMailFunction() = [this]() -> QCoro::Task<void> {
            ++flushes;
            co_return;
        };
    }
    // The hook captures `this`; left in place it would reach into a destroyed Device the next time
    // a mail flush runs.
    ~Device() { CalendarViewModel::changeMailFunction() = {}; }

    // A therapist, a patient (with or without e-mail) and a prescription of ten appointments.
    void seed(std::optional<QString> patientEmail = std::nullopt) {
        therapistId = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
        Patient p;
        p.officeId = practice.officeId;
        p.firstName = u"Ida"_qs;
        p.lastName = u"Brandt"_qs;
        p.email = patientEmail;
        const auto added = await(sync.entities.add(p));
        EXPECT_TRUE(added && added->id);
        // A failed add has already been recorded above; 0 then keeps the seed from dereferencing
        // an empty optional.
        patientId = added ? *added->id : 0;
        // The ten is the prescription's limit. Tests lower it to 1 to make the prescription full,
        // and the print test expects it as the count.
        prescriptionId = insert(u"prescription"_qs, {{"patient_id", patientId}, {"number_of_appointments", 10}});
    }
    // Writes a row as the signed-in user and returns the id the backend gave it. The office id is
    // filled in here, so callers leave it out. Nothing is written to the local cache, so load()
    // has to follow before a page can show the row.
    qint64 insert(const QString& table, Json row) {
        row["office_id"] = practice.officeId;
        return await(client->from(table).insert(row).select().single().rows())["id"].get<qint64>();
    }
    qint64 addAppointment(int dayOffset, int hour, const char* status = "planned", bool withPrescription = true,
                          int minutes = 30) {
        // Local times go to the backend in UTC. The length is turned into microseconds in 64 bits:
        // 30 minutes are 1,800,000,000, but from 36 minutes on (2,160,000,000) the product would
        // no longer fit a 32-bit int.
        Json row{{"patient_id", patientId},
                 {"therapist_id", therapistId},
                 {"start", at(dayOffset, hour).toUtc().toIsoString().toStdString()},
                 {"end", at(dayOffset, hour).addMicros(qint64(minutes) * 60'000'000).toUtc().toIsoString().toStdString()},
                 {"status", status}};
        // Without a prescription the column is sent as an explicit null, so the row belongs to the
        // patient alone and takes no place on the seeded prescription.
        row["prescription_id"] = withPrescription ? Json(prescriptionId) : Json(nullptr);
        return insert(u"appointment"_qs, row);
    }
    // Fills the local cache from the backend. It runs after the raw inserts and before detailsOf()
    // or open(), which read the cache and would otherwise wait in vain.
    void load() {
        await(sync.office.initialLoadFromRemote());
        // The table name goes into the failure message, because all tables share this one check.
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"prescription"_qs, u"appointment"_qs, u"invoice"_qs,
                                     u"treatment"_qs, u"room"_qs, u"pain_areas"_qs, u"patient_signature"_qs,
                                     u"office_document"_qs, u"patient_images"_qs})
            EXPECT_TRUE(await(sync.entities.loadTable(table))) << table.toStdString();
        await(sync.links.loadTable(u"appointment_treatment"_qs));
    }
    // Asks the joined list again and again, for up to five seconds, until the appointment is in
    // it, since the join can lag behind the load. On a timeout the test is marked as failed and an
    // empty value comes back, so the caller does not crash.
    AppointmentWithDetails detailsOf(qint64 id) {
        std::optional<AppointmentWithDetails> found;
        EXPECT_TRUE(spinUntil([&] {
            const auto list = await(appointments->observeAppointmentsWithDetails().first());
            // No list yet is treated like a list without the appointment: go on waiting.
            if (!list) return false;
            for (const auto& d : *list)
                if (d.appointment.id == id) found = d;
            return found.has_value();
        }, 5000));
        return found.value_or(AppointmentWithDetails{});
    }
    // Every pointer leads into this Device, so a view model built from it has to go away first;
    // the tests get this by declaring the Device before it. The fee-item dependencies keep their
    // defaults, as no test here touches fee items.
    AppointmentDetailViewModel::Dependencies deps() {
        return {.entities = &sync.entities,
                .links = &sync.links,
                .office = &sync.office,
                .prescriptions = prescriptions.get(),
                .appointments = appointments.get(),
                .patients = patients.get(),
                .painAreas = painAreas.get(),
                .complaints = complaints.get(),
                .images = images.get(),
                .signatures = &local.db->patientSignatureDao(),
                .permissions = &permissions,
                .lockStates = lock,
                .backend = &*client,
                .appointmentsPdf = &pdf,
                .toast = &toasts,
                .prescriptionFullDialog = [this](QObject*) -> QCoro::Task<void> {
                    // Completes at once, as if the user had closed the alert straight away, so the
                    // awaited status change can end.
                    ++fullDialogs;
                    co_return;
                },
                .qrDialog = [this](QObject*, const QString& url, std::function<void()> copy) {
                    qrLinks.push_back(url);
                    // The confirm action is kept rather than run, so a test can press "Link
                    // kopieren" at a moment of its choosing.
                    qrCopy = std::move(copy);
                },
                .copyToClipboard = [this](const QString& text) { clipboard = text; },
                .pickImageFile = [this]() -> QCoro::Task<std::optional<PickedImageFile>> {
                    // Hands out a copy, so `picked` stays set and a second upload would get the
                    // same file.
                    co_return std::optional<PickedImageFile>(picked);
                }};
    }
    // Opens the page as the app would and returns once the cached row has arrived and the first
    // media refresh has ended. Without this wait the tests would race the opening feeds, and
    // actions could judge by an incomplete state.
    std::unique_ptr<AppointmentDetailViewModel> open(qint64 appointmentId) {
        auto vm = std::make_unique<AppointmentDetailViewModel>(detailsOf(appointmentId), deps());
        vm->attachContext(&screen);
        EXPECT_TRUE(spinUntil([&] { return vm->state().observedAppointment() && !vm->state().isImagesLoading(); }, 10000));
        return vm;
    }
    // Waits for a media refresh that an action has set off, so that it does not outlast the test.
    static void settle(AppointmentDetailViewModel& vm) {
        EXPECT_TRUE(spinUntil([&] { return !vm.state().isImagesLoading(); }, 10000));
    }
    // Reads the backend and not the cache, so it shows what a write really stored. An unknown id
    // gives a null value instead of a failure.
    Json row(qint64 id, const QString& table = u"appointment"_qs) {
        const Json rows = await(serviceClient()->from(table).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Json() : rows[0];
    }
    // The backend's row read back as a record (enciphered columns deciphered).
    Appointment stored(qint64 id) { return Appointment::fromJson(row(id)); }
    // Needs an existing row: on the null that row() gives for an unknown id, the conversion to a
    // string throws.
    QString status(qint64 id) { return QString::fromStdString(row(id)["status"].get<std::string>()); }
    // Waits for the local row of the appointment to show the backend's write.
    bool cached(AppointmentDetailViewModel& vm, const std::function<bool(const Appointment&)>& cond) {
        // The presence check comes first, so `cond` is not run on a missing row. The wait matters
        // between two actions, because the view model judges the next one by the cached row; the
        // result is false after five seconds.
        return spinUntil([&] { return vm.state().observedAppointment() && cond(*vm.state().observedAppointment()); }, 5000);
    }
};

// Walks through the feeds one by one on a single open page: each write goes through the sync
// services or is reloaded from the backend, and the matching field must follow without disturbing
// the others. The steps build on each other, so their order counts.
TEST(AppointmentDetailViewModelITest, TheFeedsFollowTheCacheEachIntoItsOwnField) {
    Device d;
    d.seed();
    // The rooms are inserted in the reverse of their sorted order, so "Atelier" in first place
    // proves sorting by name and not by id.
    const qint64 room1 = d.insert(u"room"_qs, {{"name", "b-Raum"}});
    d.insert(u"room"_qs, {{"name", "Atelier"}});
    d.insert(u"treatment"_qs, {{"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}, {"price_cents", 2800}});
    const qint64 a = d.addAppointment(1, 9);
    const qint64 b = d.addAppointment(3, 9);
    // It has no prescription, so it counts among the patient's appointments but not among the
    // prescription's two.
    const qint64 later = d.addAppointment(5, 9, "planned", false);
    // Lies between day 1 and day 3, so picking the next appointment by date alone would land on
    // it.
    d.addAppointment(2, 9, "canceledByPatient", false);
    d.load();
    auto vm = d.open(a);
    // The feeds arrive independently and in no fixed order, so the test waits for all of them
    // together before it looks at single values.
    ASSERT_TRUE(spinUntil([&] {
        const auto& s = vm->state();
        return s.prescription() && s.patientWithDetails() && vm->prescriptionAppointments.size() == 2 &&
               s.rooms().size() == 2 && s.availableTreatments().size() == 1 && vm->nextAppointment && vm->office;
    }, 10000));
    EXPECT_EQ(vm->state().prescription()->prescription.id, d.prescriptionId);
    EXPECT_EQ(vm->state().patientWithDetails()->patient.id, d.patientId);
    EXPECT_EQ(vm->state().rooms()[0].name, u"Atelier"_qs);
    EXPECT_EQ(vm->nextAppointment->appointment.id, b);  // the canceled one on day 2 does not count
    EXPECT_FALSE(vm->prescriptionBilled);
    EXPECT_TRUE(vm->therapistDayAppointments.empty());  // no therapist session
    EXPECT_EQ(vm->therapists.size(), 1u);
    EXPECT_TRUE(vm->isSingleTherapistPractice);

    // A room renamed: only the rooms change, and the new name sorts first.
    AppointmentDetailState before = vm->state();
    Room renamed = vm->state().rooms()[1];
    ASSERT_EQ(renamed.id, room1);
    renamed.name = u"Aa-Raum"_qs;
    ASSERT_TRUE(await(d.sync.entities.update(renamed, vm->state().rooms()[1])));
    ASSERT_TRUE(spinUntil([&] { return vm->state().rooms()[0].name == u"Aa-Raum"_qs; }));
    // Puts the old rooms into the new state and compares the whole: a change in any other compared
    // field would make the two differ.
    EXPECT_TRUE(vm->state().copyWith({.rooms = std::vector<Room>(before.rooms().begin(), before.rooms().end())}) == before);

    // The report written elsewhere reaches the field and the joined appointment; the page keeps its
    // other joined values.
    ASSERT_TRUE(await(d.sync.entities.updateFields<Appointment>(a, {{"report", "Mobilisation LWS"}})));
    ASSERT_TRUE(spinUntil([&] { return vm->reportController.text() == u"Mobilisation LWS"_qs; }));
    EXPECT_EQ(vm->state().appointment().appointment.report, u"Mobilisation LWS"_qs);
    // The joined therapist must survive, because the feed delivers the bare appointment and not
    // the joined record.
    EXPECT_EQ(vm->state().appointment().therapist.id, d.therapistId);

    // A signature, then an issued invoice of the prescription and a no-show invoice of this appointment.
    PatientSignature sig{.officeId = d.practice.officeId, .patientId = d.patientId, .documentType = u"anamnese"_qs,
                         .proposedData = Json::object(), .reviewStatus = u"new"_qs, .signedAt = Clock::now(),
                         .createdAt = Clock::now()};
    ASSERT_EQ(await(d.sync.entities.addAll(std::vector<PatientSignature>{sig})).size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return vm->state().signatures().size() == 1; }));
    Invoice noShow{.officeId = d.practice.officeId, .patientId = d.patientId, .createdAt = Clock::now(),
                   .payerType = u"patient"_qs, .type = u"no_show"_qs, .status = u"draft"_qs, .currency = u"EUR"_qs,
                   .totalCents = 2500, .notes = encodeInvoiceMetadata({a})};
    // Also a no-show invoice, but listing two appointments. It goes first in the batch, so a
    // lookup that skipped the metadata check could pick it instead of the right one.
    Invoice other = noShow;
    other.notes = encodeInvoiceMetadata({a, b});
    ASSERT_EQ(await(d.sync.entities.addAll(std::vector<Invoice>{other, noShow})).size(), 2u);
    ASSERT_TRUE(spinUntil([&] { return vm->noShowInvoice.has_value(); }));
    EXPECT_EQ(decodeInvoiceMetadata(vm->noShowInvoice->notes).appointmentIds, std::vector<qint64>{a});
    // Neither no-show invoice names the prescription, so they must not lock it.
    EXPECT_FALSE(vm->prescriptionBilled);
    // This one names the prescription and is issued, which marks the prescription as billed.
    Invoice billed{.officeId = d.practice.officeId, .patientId = d.patientId, .prescriptionId = d.prescriptionId,
                   .createdAt = Clock::now(), .payerType = u"patient"_qs, .type = u"private"_qs,
                   .status = u"issued"_qs, .currency = u"EUR"_qs, .totalCents = 9000};
    ASSERT_EQ(await(d.sync.entities.addAll(std::vector<Invoice>{billed})).size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return vm->prescriptionBilled; }));
    // The session is still admin here, so it is the billing that forbids the deletion.
    EXPECT_FALSE(vm->canDeleteAppointment());

    // Practice settings: rooms and home visits from the practice record.
    EXPECT_FALSE(vm->state().roomManagementEnabled());
    // Written past the sync services, so the practice record is loaded again below before the page
    // can follow.
    sql(u"UPDATE public.office SET room_management_enabled = true, home_visits_enabled = true WHERE id = %1"_qs.arg(d.practice.officeId));
    await(d.sync.office.initialLoadFromRemote());
    ASSERT_TRUE(spinUntil([&] { return vm->state().roomManagementEnabled() && vm->state().homeVisitsEnabled(); }));

    // The appointment moved after the later one: the next appointment follows.
    ASSERT_TRUE(await(d.sync.entities.updateFields<Appointment>(
        a, {{"start", at(6, 9).toUtc().toIsoString().toStdString()}, {"end", at(6, 10).toUtc().toIsoString().toStdString()}})));
    // The appointment now starts on day 6, after those on days 3 and 5, so there is nothing left
    // to come next.
    ASSERT_TRUE(spinUntil([&] { return !vm->nextAppointment; }));
    (void)later;

    // Deleted elsewhere: the observed row is gone, the page keeps what it showed.
    ASSERT_TRUE(await(d.sync.entities.updateFields<Appointment>(a, {{"deleted", true}})));
    // The two values part here: the observed row becomes none, while appointment() keeps the last
    // one shown, so the page does not go blank.
    ASSERT_TRUE(spinUntil([&] { return !vm->state().observedAppointment(); }));
    EXPECT_EQ(vm->state().appointment().appointment.id, a);
    EXPECT_EQ(vm->reportController.text(), u"Mobilisation LWS"_qs);
    vm->dispose();
    // A subscription left over would go on delivering to a page that has been closed.
    EXPECT_EQ(vm->subscriptionCount(), 0u);
}

// Checks the optional keys of the page. Without a patient or a prescription the feeds bound to
// them stay silent, and the therapist's day depends on the session and not on the appointment
// shown.
TEST(AppointmentDetailViewModelITest, MissingKeysStartNoFeedAndTheTherapistSessionKeysTheDay) {
    Device d;
    d.seed();
    const qint64 own = d.addAppointment(0, 7, "planned", false);
    const qint64 second = d.addAppointment(0, 8, "planned", false);
    // Has a therapist but neither patient nor prescription, and lies two days ahead, outside
    // today's list.
    const qint64 blocker = d.insert(u"appointment"_qs, {{"therapist_id", d.therapistId}, {"blocker", true},
                                                        {"note", "Fortbildung"}, {"patient_id", nullptr},
                                                        {"start", at(2, 12).toUtc().toIsoString().toStdString()},
                                                        {"end", at(2, 13).toUtc().toIsoString().toStdString()}});
    d.load();

    // A blocker has no patient: no patient feed and no media refresh.
    auto vm = std::make_unique<AppointmentDetailViewModel>(d.detailsOf(blocker), d.deps());
    vm->attachContext(&d.screen);
    EXPECT_FALSE(vm->state().isImagesLoading());
    ASSERT_TRUE(spinUntil([&] { return vm->state().observedAppointment().has_value(); }));
    // Gives a feed that was started by mistake the chance to deliver before the checks that
    // nothing arrived.
    QCoreApplication::processEvents();
    EXPECT_FALSE(vm->state().patientWithDetails());
    EXPECT_FALSE(vm->patientId());
    EXPECT_TRUE(vm->patientAppointments.empty());
    // Without prescription: no prescription feeds.
    EXPECT_FALSE(vm->state().prescription());
    EXPECT_TRUE(vm->prescriptionAppointments.empty());
    EXPECT_FALSE(vm->canDetachFromPrescription());
    EXPECT_TRUE(vm->therapistDayAppointments.empty());

    // In the therapist session the therapist's day fills, whatever appointment the page shows.
    d.lock.add(lockFor(UserRole::therapist, d.therapistId));
    auto day = std::make_unique<AppointmentDetailViewModel>(d.detailsOf(blocker), d.deps());
    ASSERT_TRUE(spinUntil([&] { return day->therapistDayAppointments.size() == 2; }));
    EXPECT_EQ(day->therapistDayAppointments[0].appointment.id, own);
    EXPECT_FALSE(day->therapistDayLabel());  // the blocker is not in the day
    auto first = d.open(own);
    ASSERT_TRUE(spinUntil([&] { return first->therapistDayAppointments.size() == 2; }));
    // The appointment at 07:00 is the first of today's two, the one at 08:00 the second, hence "1
    // von 2".
    EXPECT_EQ(first->therapistDayLabel(), u"Heute: Katrin · 1 von 2"_qs);
    EXPECT_EQ(first->nextTherapistDayAppointment()->appointment.id, second);
}

// Takes one appointment through a chain of status changes, each starting from the status the last
// one left. It covers the local guards (role, full prescription, billing), the mail hint, and
// refusals that come from the backend.
TEST(AppointmentDetailViewModelITest, StatusChangesWithTheirGuardsHintsAndRefusals) {
    Device d;
    d.seed(u"ida@example.org"_qs);
    const qint64 tomorrow = d.addAppointment(1, 9);
    const qint64 yesterday = d.addAppointment(-1, 9);
    d.load();
    auto vm = d.open(tomorrow);

    // Completed: the given reason is not stored, no mail hint.
    await(vm->changeState(AppointmentStatus::completed, u"egal"_qs));
    EXPECT_EQ(d.toasts.last(), u"info: Status erfolgreich geändert."_qs);
    EXPECT_EQ(d.status(tomorrow), u"completed"_qs);
    EXPECT_FALSE(d.stored(tomorrow).statusReason);

    // Cancelled tomorrow for a patient with e-mail: the hint with its action, the held-mail flag, the flush.
    AppValues::instance().setHeldMailTriggeredByUser(false);
    await(vm->changeState(AppointmentStatus::canceledByPatient, u"  krank "_qs));
    EXPECT_EQ(d.toasts.last(),
              u"info: Status erfolgreich geändert. E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs);
    EXPECT_EQ(d.toasts.actionLabels.back(), u"Zur E-Mail"_qs);
    EXPECT_TRUE(AppValues::instance().heldMailTriggeredByUser());
    // The flush may land after changeState has completed, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(spinUntil([&] { return d.flushes == 1; }));
    EXPECT_EQ(d.stored(tomorrow).statusReason, u"krank"_qs);
    // The next change is judged by the cached status; without this wait it could still be seen as
    // a change from "completed".
    ASSERT_TRUE(d.cached(*vm, [](const Appointment& a) { return a.status == u"canceledByPatient"; }));

    // Another canceled status: no permission asked, no hint; a blank reason is stored as none.
    d.lock.add(lockFor(UserRole::receptionist));
    // Takes the right away in the local permission service alone. The client is still signed in as
    // admin, so what is blocked from here on is blocked on the device.
    d.offices.add({Office{.id = d.practice.officeId, .rolePermissions = Json{{"receptionist", {{"change_appointment_times", false}}}}}});
    await(vm->changeState(AppointmentStatus::canceledLate, u"   "_qs));
    EXPECT_EQ(d.toasts.last(), u"info: Status erfolgreich geändert."_qs);
    EXPECT_FALSE(d.stored(tomorrow).statusReason);
    ASSERT_TRUE(d.cached(*vm, [](const Appointment& a) { return a.status == u"canceledLate"; }));
    // Bringing it back needs the right.
    await(vm->changeState(AppointmentStatus::planned));
    EXPECT_EQ(d.toasts.last(), u"blocked: Termine absagen — dafür fehlt dieser Rolle das Recht."_qs);
    EXPECT_EQ(d.status(tomorrow), u"canceledLate"_qs);
    d.lock.add(lockFor(UserRole::admin));

    // A full prescription refuses the reactivation with its dialog and writes nothing.
    sql(u"UPDATE public.prescription SET number_of_appointments = 1 WHERE id = %1"_qs.arg(d.prescriptionId));
    await(d.sync.entities.loadTable(u"prescription"_qs));
    ASSERT_TRUE(spinUntil([&] { return vm->state().prescription() && vm->prescriptionIsFull(); }));
    // Taken before the attempt, because the full prescription is to be reported by the dialog
    // alone, without a toast.
    const auto shown = d.toasts.shown.size();
    await(vm->changeState(AppointmentStatus::planned));
    EXPECT_EQ(d.fullDialogs, 1);
    EXPECT_EQ(d.toasts.shown.size(), shown);
    EXPECT_EQ(d.status(tomorrow), u"canceledLate"_qs);
    sql(u"UPDATE public.prescription SET number_of_appointments = 10 WHERE id = %1"_qs.arg(d.prescriptionId));
    await(d.sync.entities.loadTable(u"prescription"_qs));
    ASSERT_TRUE(spinUntil([&] { return !vm->prescriptionIsFull(); }));

    // The backend refuses the overlap: both sentences. Only status and reason are sent, so a note written
    // on another device meanwhile stays.
    const qint64 blocking = d.addAppointment(1, 9, "planned", false);
    // The column is stored enciphered, so the text is enciphered here too, or stored() could not
    // read it back. A status change that sent the whole appointment would overwrite this note with
    // the old one.
    sql(u"UPDATE public.appointment SET note = '%1' WHERE id = %2"_qs.arg(FieldCrypto::instance().encrypt(u"von Gerät B"_qs)).arg(tomorrow));
    await(vm->changeState(AppointmentStatus::planned));
    EXPECT_EQ(d.toasts.last(), u"error: Fehler beim Ändern des Status. Der Zeitraum ist möglicherweise bereits belegt."_qs);
    // Frees the slot, so the same call now succeeds.
    sql(u"UPDATE public.appointment SET deleted = true WHERE id = %1"_qs.arg(blocking));
    await(vm->changeState(AppointmentStatus::planned));
    EXPECT_EQ(d.status(tomorrow), u"planned"_qs);
    EXPECT_EQ(d.stored(tomorrow).note, u"von Gerät B"_qs);
    EXPECT_EQ(d.toasts.actionLabels.size(), 2u);  // brought back: the hint again

    // The backend's own refusal: a role without the right cannot even complete it.
    const QString receptionist = addPracticeUser(d.practice.officeId, u"receptionist"_qs);
    sql(uR"(UPDATE public.office SET role_permissions = '{"receptionist": {"change_appointment_times": false}}' WHERE id = %1)"_qs
            .arg(d.practice.officeId));
    // The second device signs in as receptionist, but its local state is the admin one set by the
    // constructor. The local role guard therefore lets the change pass, and the refusal can come
    // from the backend alone.
    Device desk(receptionist, d.practice);
    // The ids are taken over instead of calling seed(), which would add a second patient and
    // prescription to the practice.
    desk.therapistId = d.therapistId, desk.patientId = d.patientId, desk.prescriptionId = d.prescriptionId;
    desk.load();
    auto deskVm = desk.open(yesterday);
    await(deskVm->changeState(AppointmentStatus::completed));
    EXPECT_EQ(desk.toasts.last(), u"error: Fehler beim Ändern des Status."_qs);
    EXPECT_EQ(d.status(yesterday), u"planned"_qs);

    // Cancelling yesterday's appointment: no hint although the patient has an e-mail.
    auto past = d.open(yesterday);
    await(past->changeState(AppointmentStatus::canceledByOffice));
    EXPECT_EQ(d.toasts.last(), u"info: Status erfolgreich geändert."_qs);

    // A billed prescription: no status change at all.
    Invoice billed{.officeId = d.practice.officeId, .patientId = d.patientId, .prescriptionId = d.prescriptionId,
                   .createdAt = Clock::now(), .payerType = u"patient"_qs, .type = u"private"_qs,
                   .status = u"paid"_qs, .currency = u"EUR"_qs, .totalCents = 9000};
    ASSERT_EQ(await(d.sync.entities.addAll(std::vector<Invoice>{billed})).size(), 1u);
    // The guards below read this flag, so the invoice must have reached the page first.
    ASSERT_TRUE(spinUntil([&] { return vm->prescriptionBilled; }));
    await(vm->changeState(AppointmentStatus::completed));
    EXPECT_EQ(d.toasts.last(), u"info: Das Rezept wurde bereits abgerechnet – der Status kann nicht mehr geändert werden."_qs);
    await(vm->cancelFuturePrescriptionAppointments());
    EXPECT_EQ(d.toasts.last(), u"info: Das Rezept wurde bereits abgerechnet – die Termine können nicht mehr abgesagt werden."_qs);
    await(vm->detachFromPrescription());
    EXPECT_EQ(d.toasts.last(), u"error: Das Rezept ist bereits in Abrechnung — der Termin kann nicht gelöst werden."_qs);
    // The session is admin again, so the billed prescription is what forbids the deletion; it is
    // reported with the same toast as a missing role.
    EXPECT_FALSE(await(vm->deleteAppointment()));
    EXPECT_EQ(d.toasts.last(), u"blocked: Nur Admins können Termine löschen."_qs);
    EXPECT_EQ(d.status(tomorrow), u"planned"_qs);
}

// A prescription billed on another device, which this device's cache does not know of yet: the backend's
// lock refuses the detach and the page names it.
TEST(AppointmentDetailViewModelITest, DetachingFromAPrescriptionBilledElsewhereShowsTheLock) {
    Device d;
    d.seed();
    const qint64 done = d.addAppointment(-1, 9, "completed");
    d.load();
    auto vm = d.open(done);
    ASSERT_TRUE(spinUntil([&] { return vm->state().prescription().has_value(); }));
    // Inserted at the backend directly, so this device's invoice feed does not deliver it.
    d.insert(u"invoice"_qs, {{"patient_id", d.patientId}, {"prescription_id", d.prescriptionId}, {"status", "issued"}, {"total_cents", 9000}});
    // Secures the setup: if the page already knew of the invoice, its own guard would give the
    // very same toast and the backend's lock would go untested.
    ASSERT_FALSE(vm->prescriptionBilled);
    await(vm->detachFromPrescription());
    EXPECT_EQ(d.toasts.last(), u"error: Das Rezept ist bereits in Abrechnung — der Termin kann nicht gelöst werden."_qs);
    EXPECT_EQ(d.row(done)["prescription_id"], d.prescriptionId);
    // The page sets the prescription to none only after the backend agreed, so a refusal leaves
    // the shown value as it was.
    EXPECT_EQ(vm->state().currentAppointment().prescriptionId, d.prescriptionId);
}

// A request can turn into "planned" or "canceledByOffice". Checks both ways, the right that
// declining needs, the silence on an appointment that is no request any more, and a confirmation
// the backend turns down.
TEST(AppointmentDetailViewModelITest, OnlineRequestsAreConfirmedOrDeclined) {
    Device d;
    d.seed(u"ida@example.org"_qs);
    const qint64 first = d.addAppointment(1, 9, "requested");
    const qint64 second = d.addAppointment(2, 9, "requested");
    const qint64 planned = d.addAppointment(3, 9);
    d.load();
    auto vm = d.open(first);
    await(vm->confirmRequest());
    EXPECT_EQ(d.toasts.last(), u"info: Termin bestätigt. E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs);
    EXPECT_EQ(d.status(first), u"planned"_qs);
    EXPECT_FALSE(vm->isProcessingRequest);
    // The repeated calls below are to find a planned appointment; before the cache has caught up
    // they would still see a request.
    ASSERT_TRUE(d.cached(*vm, [](const Appointment& a) { return a.status == u"planned"; }));
    const auto count = d.toasts.shown.size();
    await(vm->confirmRequest());  // no longer a request
    await(vm->declineRequest());
    EXPECT_EQ(d.toasts.shown.size(), count);

    // Declining cancels: without the right it is refused.
    auto other = d.open(second);
    d.lock.add(lockFor(UserRole::receptionist));
    d.offices.add({Office{.id = d.practice.officeId, .rolePermissions = Json{{"receptionist", {{"change_appointment_times", false}}}}}});
    await(other->declineRequest());
    EXPECT_EQ(d.toasts.last(), u"blocked: Termine absagen — dafür fehlt dieser Rolle das Recht."_qs);
    EXPECT_EQ(d.status(second), u"requested"_qs);
    // An empty office list takes the stored restriction away, so the receptionist falls back to
    // the role's default rights, which allow declining.
    d.offices.add({});
    await(other->declineRequest());
    EXPECT_EQ(d.toasts.last(), u"info: Terminanfrage abgelehnt."_qs);
    EXPECT_EQ(d.status(second), u"canceledByOffice"_qs);

    // A request that overlaps a planned appointment cannot be confirmed.
    // (Such a pair can only arise past the backend's own check, which is switched off for the one write.)
    const qint64 clash = d.addAppointment(3, 9, "canceledByOffice", false);
    // In Postgres this setting keeps ordinary triggers from firing in the session, so the status
    // can change without the overlap check.
    sql(u"SET session_replication_role = replica; UPDATE public.appointment SET status = 'requested' WHERE id = %1"_qs.arg(clash));
    (void)planned;
    // The SQL write bypassed the cache, so the table is reloaded before the page opens and sees
    // the request.
    await(d.sync.entities.loadTable(u"appointment"_qs));
    auto clashing = d.open(clash);
    await(clashing->confirmRequest());
    EXPECT_EQ(d.toasts.last(), u"error: Fehler beim Bestätigen. Der Zeitraum ist möglicherweise bereits belegt."_qs);
    EXPECT_FALSE(clashing->isProcessingRequest);
}

// Five appointments hang on the prescription: three planned ahead, one completed in the past and
// one already canceled. The mass cancellation may touch the first three alone; detaching and
// deleting are then tried on the past one.
TEST(AppointmentDetailViewModelITest, CancelFutureDeleteAndDetach) {
    Device d;
    d.seed();
    const qint64 current = d.addAppointment(1, 9);
    d.addAppointment(2, 9);
    d.addAppointment(3, 9);
    const qint64 past = d.addAppointment(-2, 9, "completed");
    d.addAppointment(4, 9, "canceledByPatient");
    d.load();
    auto vm = d.open(current);
    // Waits for all five, because the count of cancelable appointments is taken from this list and
    // would be too small while it fills.
    ASSERT_TRUE(spinUntil([&] { return vm->state().prescription() && vm->state().prescription()->appointments.size() == 5; }));
    ASSERT_EQ(vm->futureCancelablePrescriptionAppointments().size(), 3u);
    await(vm->cancelFuturePrescriptionAppointments());
    EXPECT_EQ(d.toasts.last(), u"info: 3 Termine abgesagt"_qs);
    EXPECT_EQ(d.status(current), u"canceledByOffice"_qs);
    EXPECT_EQ(d.status(past), u"completed"_qs);
    // The cache must show the cancellations first, or the second run would find the same three
    // appointments again.
    ASSERT_TRUE(spinUntil([&] { return vm->futureCancelablePrescriptionAppointments().empty(); }));
    await(vm->cancelFuturePrescriptionAppointments());
    EXPECT_EQ(d.toasts.last(), u"info: Keine zukünftigen Termine zum Absagen"_qs);

    // Detach and delete: admins only.
    auto done = d.open(past);
    ASSERT_TRUE(spinUntil([&] { return done->state().prescription().has_value(); }));
    d.lock.add(lockFor(UserRole::receptionist));
    await(done->detachFromPrescription());
    EXPECT_EQ(d.toasts.last(), u"blocked: Nur Admins können Termine vom Rezept lösen."_qs);
    EXPECT_FALSE(await(done->deleteAppointment()));
    EXPECT_EQ(d.toasts.last(), u"blocked: Nur Admins können Termine löschen."_qs);
    EXPECT_EQ(d.row(past)["prescription_id"], d.prescriptionId);
    d.lock.add(lockFor(UserRole::admin));
    await(done->detachFromPrescription());
    EXPECT_EQ(d.toasts.last(), u"info: Termin vom Rezept gelöst — jetzt unter \"Termine ohne Rezept\"."_qs);
    EXPECT_FALSE(done->state().currentAppointment().prescriptionId);  // at once
    // The prescription stays in the state after the detach although the appointment no longer
    // refers to it.
    EXPECT_TRUE(done->state().prescription());
    EXPECT_TRUE(d.row(past)["prescription_id"].is_null());
    // Detaching clears the reference and leaves the status alone.
    EXPECT_EQ(d.row(past)["status"], "completed");
    EXPECT_TRUE(await(done->deleteAppointment()));
    EXPECT_EQ(d.toasts.last(), u"info: Termin gelöscht."_qs);
    // Deleting marks the row and keeps it, so it can still be read here; the page loses it through
    // its feed.
    EXPECT_EQ(d.row(past)["deleted"], true);
    ASSERT_TRUE(spinUntil([&] { return !done->state().observedAppointment(); }));
}

// Moving to another appointment destroys the old page's view model after the slide, whatever it still
// runs: each operation started before finishes its writes and reports, and touches nothing of the gone
// view model afterwards.
TEST(AppointmentDetailViewModelITest, OperationsStartedBeforeTheViewModelGoesAwayFinishTheirWrites) {
    Device d;
    d.seed();
    d.insert(u"treatment"_qs, {{"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}, {"price_cents", 2800}});
    const qint64 current = d.addAppointment(1, 9);
    const qint64 second = d.addAppointment(2, 9);
    const qint64 third = d.addAppointment(3, 9);
    d.load();
    const auto treatments = await(d.sync.entities.getAll<Treatment>());
    ASSERT_EQ(treatments.size(), 1u);
    const auto links = [&] {
        return await(serviceClient()->from(u"appointment_treatment"_qs).select().eq(u"appointment_id"_qs, current).rows()).size();
    };
    // One operation to start and leave behind: `start` must not wait for it, `landed` asks the
    // backend whether its writes arrived, and `toast` is the report expected at the end.
    struct Case {
        const char* name;
        qint64 opened;
        std::function<void(AppointmentDetailViewModel&)> start;
        std::function<bool()> landed;
        QString toast;
    };
    const std::vector<Case> cases{
        {"home visit", current, [](auto& vm) { (void)vm.updateHomeVisit(true); },
         [&] { return d.row(current)["home_visit"] == true; }, u"Als Hausbesuch markiert."_qs},
        {"treatments", current, [&](auto& vm) { (void)vm.updateAppointmentTreatments(treatments); },
         [&] { return links() == 1u; }, u"Behandlungen aktualisiert."_qs},
        {"every future appointment, one write after the other", current,
         [](auto& vm) {
             // Checked before the start, so that the three expected writes are known to be due.
             ASSERT_EQ(vm.futureCancelablePrescriptionAppointments().size(), 3u);
             (void)vm.cancelFuturePrescriptionAppointments();
         },
         [&] {
             return d.status(current) == u"canceledByOffice" && d.status(second) == u"canceledByOffice" &&
                    d.status(third) == u"canceledByOffice";
         },
         u"3 Termine abgesagt"_qs},
        {"detach", third, [](auto& vm) { (void)vm.detachFromPrescription(); },
         [&] { return d.row(third)["prescription_id"].is_null(); }, u"Termin vom Rezept gelöst — jetzt unter \"Termine ohne Rezept\"."_qs},
    };
    // The cases share their appointments, so their order counts: detaching comes last, because
    // each case first waits for three appointments on the prescription.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = d.open(c.opened);
        ASSERT_TRUE(spinUntil([&] { return vm->state().prescription() && vm->state().prescription()->appointments.size() == 3; }));
        // Returns at the operation's first suspension, with the backend write still on its way.
        c.start(*vm);
        vm->dispose();
        // Destroys the view model while the operation is running. What follows may use the
        // services and the toasts, which belong to the Device and live on, but no member of the
        // view model.
        vm.reset();
        EXPECT_TRUE(spinUntil(c.landed, 10000));
        // Looks through all toasts and not just the last, since a report can arrive at any time
        // after the write has landed.
        EXPECT_TRUE(spinUntil([&] { return d.toasts.has(u"info"_qs, c.toast); }, 5000));
    }
}

// Goes through the edits of single fields on one appointment and checks three things for each: the
// column reaches the backend, an unchanged value sends nothing, and earlier edits stay as they
// were.
TEST(AppointmentDetailViewModelITest, FieldEditsWriteOnlyTheirColumn) {
    Device d;
    d.seed();
    const qint64 room1 = d.insert(u"room"_qs, {{"name", "Raum 1"}});
    const qint64 room2 = d.insert(u"room"_qs, {{"name", "Raum 2"}});
    const qint64 kg = d.insert(u"treatment"_qs, {{"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}, {"price_cents", 2800}});
    const qint64 mt = d.insert(u"treatment"_qs, {{"name", "Manuelle Therapie"}, {"short_name", "MT"}, {"duration", 25}, {"price_cents", 3400}});
    // A second therapist is needed because the entry in the first room overlaps the appointment in
    // time; the same therapist could not have both.
    const qint64 other = addTherapist(d.practice, u"Daniel"_qs, u"Brückner"_qs);
    const qint64 a = d.addAppointment(1, 9, "planned", true, 30);  // 09:00–09:30
    // 08:45 to 09:15 covers the first 15 minutes of the appointment from 09:00 to 09:30, so this
    // room counts as occupied.
    d.insert(u"appointment"_qs, {{"patient_id", nullptr}, {"blocker", true}, {"therapist_id", other}, {"room_id", room1},
                                 {"start", at(1, 8, 45).toUtc().toIsoString().toStdString()},
                                 {"end", at(1, 9, 15).toUtc().toIsoString().toStdString()}});
    // Ends at 09:00, the very moment the appointment starts. Touching ends do not overlap, so this
    // room stays free.
    d.insert(u"appointment"_qs, {{"patient_id", nullptr}, {"blocker", true}, {"therapist_id", d.therapistId}, {"room_id", room2},
                                 {"start", at(1, 8).toUtc().toIsoString().toStdString()},
                                 {"end", at(1, 9).toUtc().toIsoString().toStdString()}});
    d.load();
    auto vm = d.open(a);

    await(vm->updateNote(u"  Bitte klingeln "_qs));
    EXPECT_EQ(d.toasts.last(), u"info: Notiz erfolgreich gespeichert."_qs);
    ASSERT_TRUE(d.cached(*vm, [](const Appointment& x) { return x.note == u"Bitte klingeln"_qs; }));

    // Two quick edits: the later one keeps the earlier one's column.
    auto note = vm->updateNote(u"Zweiter Hinweis"_qs);
    auto type = vm->updateType(AppointmentType::sporttherapie);
    await(std::move(note));
    await(std::move(type));
    // Searches all toasts, because the order in which the two edits report is open.
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Termintyp geändert: Sporttherapie"_qs));
    EXPECT_EQ(d.row(a)["type"], "sporttherapie");
    ASSERT_TRUE(d.cached(*vm, [](const Appointment& x) { return x.type == u"sporttherapie" && x.note == u"Zweiter Hinweis"_qs; }));
    const auto count = d.toasts.shown.size();
    await(vm->updateType(AppointmentType::sporttherapie));
    EXPECT_EQ(d.toasts.shown.size(), count);
    // A text of blanks is stored as no note at all, not as an empty one.
    await(vm->updateNote(u"   "_qs));
    ASSERT_TRUE(d.cached(*vm, [](const Appointment& x) { return !x.note; }));

    // Rooms: a blocking entry gives its hint and refuses; touching ends do not block.
    const auto hints = await(vm->occupiedRoomHints());
    ASSERT_EQ(hints.size(), 1u);
    const QString hint = hints.at(room1);
    EXPECT_TRUE(hint.startsWith(u"Belegt "_qs));
    EXPECT_TRUE(hint.endsWith(u" · Daniel Brückner"_qs));
    await(vm->updateRoom(room1));
    EXPECT_EQ(d.toasts.last(), u"blocked: Dieser Raum ist zu der Zeit schon vergeben ("_qs + hint + u")."_qs);
    EXPECT_TRUE(d.row(a)["room_id"].is_null());
    await(vm->updateRoom(room2));
    EXPECT_EQ(d.toasts.last(), u"info: Raum zugewiesen."_qs);
    // The repeated choice below compares with the cached room, so the assignment has to arrive
    // first.
    ASSERT_TRUE(d.cached(*vm, [&](const Appointment& x) { return x.roomId == room2; }));
    const auto assigned = d.toasts.shown.size();
    await(vm->updateRoom(room2));  // the current room: nothing
    EXPECT_EQ(d.toasts.shown.size(), assigned);
    await(vm->updateRoom(std::nullopt));
    EXPECT_EQ(d.toasts.last(), u"info: Raum-Zuweisung aufgehoben."_qs);
    EXPECT_TRUE(d.row(a)["room_id"].is_null());

    // Treatments: all links replaced in one call, the page's appointment at once.
    const auto treatments = await(d.sync.entities.getAll<Treatment>());
    ASSERT_EQ(treatments.size(), 2u);
    await(vm->updateAppointmentTreatments(treatments));
    EXPECT_EQ(d.toasts.last(), u"info: Behandlungen aktualisiert."_qs);
    EXPECT_EQ(vm->state().appointment().treatments.size(), 2u);
    const Json links = await(serviceClient()->from(u"appointment_treatment"_qs).select().eq(u"appointment_id"_qs, a).rows());
    EXPECT_EQ(links.size(), 2u);
    (void)kg, (void)mt;
    // An empty selection is valid and removes all links.
    await(vm->updateAppointmentTreatments({}));
    EXPECT_TRUE(await(serviceClient()->from(u"appointment_treatment"_qs).select().eq(u"appointment_id"_qs, a).rows()).empty());
    EXPECT_TRUE(vm->state().appointment().treatments.empty());

    // Home visit: written and shown at once; the same value does nothing.
    await(vm->updateHomeVisit(true));
    EXPECT_EQ(d.toasts.last(), u"info: Als Hausbesuch markiert."_qs);
    EXPECT_TRUE(vm->state().currentAppointment().homeVisit);
    EXPECT_EQ(d.row(a)["home_visit"], true);
    const auto before = d.toasts.shown.size();
    await(vm->updateHomeVisit(true));
    EXPECT_EQ(d.toasts.shown.size(), before);
    await(vm->updateHomeVisit(false));
    EXPECT_EQ(d.toasts.last(), u"info: Hausbesuch-Markierung entfernt."_qs);
    EXPECT_EQ(d.row(a)["type"], "sporttherapie");  // earlier edits untouched

    // A refused write keeps the old value.
    {
        // The refusal holds for updates of this practice's appointments and ends with the
        // enclosing block, so later writes are not affected.
        InjectedFailure refuse(u"appointment"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(vm->updateNote(u"Zu spät"_qs));
        EXPECT_EQ(d.toasts.last(), u"error: Fehler beim Speichern der Notiz."_qs);
        await(vm->updateHomeVisit(true));
        EXPECT_EQ(d.toasts.last(), u"error: Fehler beim Speichern."_qs);
        // The switch shows the new value once the write has succeeded, so after the refusal it
        // still stands at false.
        EXPECT_FALSE(vm->state().currentAppointment().homeVisit);
    }
    // The note is still the none of the blank edit, so the refused text was not stored.
    EXPECT_FALSE(d.stored(a).note);
}

// Covers the actions beside the appointment's own fields: anamnesis, questionnaire link, print and
// picture upload, each with its success and, apart from the anamnesis, its ways to fail.
TEST(AppointmentDetailViewModelITest, AnamnesisQuestionnaireLinkPrintAndUpload) {
    Device d;
    d.seed();
    const qint64 a = d.addAppointment(1, 9);
    d.addAppointment(2, 9, "canceledByPatient");
    d.addAppointment(3, 9);
    d.load();
    auto vm = d.open(a);

    // The anamnesis: a new signature row, read back into the state.
    EXPECT_TRUE(await(vm->saveAnamneseData(Json{{"schmerzen", "Rücken"}})));
    EXPECT_EQ(d.toasts.last(), u"info: Anamnese gespeichert."_qs);
    // Checked without waiting, because saving reads the signatures back before it completes.
    ASSERT_EQ(vm->state().signatures().size(), 1u);
    const PatientSignature saved = vm->state().signatures()[0];
    EXPECT_EQ(saved.documentType, u"anamnese"_qs);
    EXPECT_EQ(saved.reviewStatus, u"new"_qs);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(saved.proposedData, (Json{{"schmerzen", "Rücken"}}));
    EXPECT_EQ(d.row(*saved.id, u"patient_signature"_qs)["patient_id"], d.patientId);

    // The questionnaire link: the dialog with the link; copying puts it on the clipboard.
    await(vm->showFormQrCode(&d.screen));
    ASSERT_EQ(d.qrLinks.size(), 1u);
    EXPECT_TRUE(d.qrLinks[0].contains(u"/form?token="_qs));
    // Plays the user's press on "Link kopieren"; until then nothing has been put on the clipboard.
    d.qrCopy();
    EXPECT_EQ(d.clipboard, d.qrLinks[0]);
    EXPECT_EQ(d.toasts.last(), u"info: Link kopiert."_qs);
    // A missing prescription would read "null" here instead of turning the whole joined text into
    // NULL, so a wrong token shows up as a readable difference.
    EXPECT_EQ(sql(u"SELECT appointment_type || '/' || coalesce(prescription_id::text, 'null') FROM stand_in.form_token "
                  u"WHERE patient_id = %1"_qs.arg(d.patientId)),
              u"physiotherapie/"_qs + QString::number(d.prescriptionId));
    // The function answers with status 200 but "ok": false, so the view model has to look into the
    // body and not just at the status.
    scriptFunction("create_form_token", Json::object(), 200, Json{{"ok", false}});
    await(vm->showFormQrCode(&d.screen));
    EXPECT_EQ(d.toasts.last(), u"error: Fehler beim Erstellen des Links."_qs);
    EXPECT_EQ(d.qrLinks.size(), 1u);

    // The print: canceled and other appointments apart, the count of the prescription.
    ASSERT_TRUE(spinUntil([&] { return vm->prescriptionAppointments.size() == 3 && vm->state().patientWithDetails(); }));
    await(vm->printPrescriptionAppointments());
    EXPECT_EQ(d.toasts.last(), u"info: Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs);
    // Of the three appointments the one on day 2 is canceled; those on days 1 and 3 go into the
    // other list.
    EXPECT_EQ(d.pdf.canceled.size(), 1u);
    EXPECT_EQ(d.pdf.planned.size(), 2u);
    EXPECT_EQ(d.pdf.count, 10);
    d.pdf.answer = false;
    await(vm->printPrescriptionAppointments());
    EXPECT_EQ(d.toasts.last(), u"error: Terminübersicht konnte nicht erstellt werden."_qs);
    d.pdf.fail = true;
    await(vm->printPrescriptionAppointments());
    EXPECT_EQ(d.toasts.last(), u"error: Drucken der Termine fehlgeschlagen."_qs);
    // The flag has to fall back after the thrown error too, or the page would show a print in
    // progress for good.
    EXPECT_FALSE(vm->isPrintingPrescriptionAppointments);

    // Uploads: cancelled, unreadable, then a photo that reaches the state through the cache.
    const auto count = d.toasts.shown.size();
    // `picked` is still none, which stands for a cancelled dialog: no upload and no toast.
    await(vm->uploadPatientImageFromGallery());
    EXPECT_EQ(d.toasts.shown.size(), count);
    d.picked = PickedImageFile{};
    await(vm->uploadPatientImageFromGallery());
    EXPECT_EQ(d.toasts.last(), u"error: Datei konnte nicht gelesen werden."_qs);
    d.picked = PickedImageFile{.bytes = jpeg()};
    await(vm->uploadPatientImageFromGallery());
    EXPECT_EQ(d.toasts.last(), u"info: Bild hochgeladen."_qs);
    EXPECT_FALSE(vm->isUploadingImage);
    // The picture is not put into the state by the upload itself but arrives through the cache, so
    // it can come after the toast.
    ASSERT_TRUE(spinUntil([&] { return vm->state().patientImages().size() == 1; }));
    Device::settle(*vm);
}

}  // namespace
}  // namespace halvex
