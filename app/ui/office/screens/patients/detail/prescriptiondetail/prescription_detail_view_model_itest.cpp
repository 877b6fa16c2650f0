// Saving and deleting prescriptions through the stand-in, with realtime on: a new prescription with its
// counted treatment links and its scan uploaded enciphered, an update that writes only the form's columns
// and copies the treatments to the appointments that were not cancelled, the replaced scan removed, a
// failure injected at each step with its toast, the follow-up flag written at once, the delete procedure
// that leaves no appointment detached, and the lock of a billed prescription at the backend.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "data/crypto/file_crypto.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/storage_client.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "data/services/prescription_scan/prescription_scan_service.h"
#include "data/services/text_recognition/text_recognition_service.h"
#include "data/services/tracking/tracking_service.h"
#include "ui/shared/views/standard_dialogs.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A flat fill is enough, since the tests look at the size of the image and not its content.
// Without the fill the pixels of a new QImage are undefined. The buffer writes straight into
// `bytes`, which is then returned by value.
QByteArray jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// One practice with its signed-in client, a local database and the services between them. The
// members are built from top to bottom and destroyed in reverse, so a service has to stand below
// what it refers to: `entities` needs `device` and `lookup`, and `lookup` needs `syncState`.
// Several lambdas capture `this`, so a Device must stay where it was created and is used as a
// plain local.
struct Device {
    Practice practice = createPractice(u"Physio am Rebhang"_qs);
    TestClient device = signedIn(practice.adminEmail);
    // Starts out with storage alone. The constructor body gives it a client aimed at an address
    // where no backend is expected, and a test puts it in place of `device` to make an upload
    // fail.
    TestClient unreachable{std::make_unique<InMemorySecureStorage>()};
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    // `office` has no practice id yet at this point. The constructor body sets it first, before
    // any service is put to work.
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    DisabledCrashReporter quiet;
    UniversalDetailsService details{quiet};
    AppointmentEventStore store;
    // Created once the tables are registered.
    std::unique_ptr<AppointmentServiceImpl> appointments;
    std::unique_ptr<PrescriptionServiceImpl> prescriptions;
    // Answers an address lookup with success and an empty list, so no test depends on a lookup
    // service.
    AddressServiceImpl address{[](QString, Json) -> QCoro::Task<Json> { co_return Json{{"ok", true}, {"results", Json::array()}}; }};
    RecordingToasts toasts;
    // The context object that `open` attaches to the view model. The tests declare the view model
    // after the Device, so it goes away before this object does.
    QObject screen;
    qint64 therapistId = 0;
    // Keeps its default value, without an id, if adding the patient fails. Later uses dereference
    // the id.
    Patient patient;
    // Sorted by name, so index 0 is Krankengymnastik (KG) and index 1 is Manuelle Therapie (MT).
    // The tests pick them by position.
    std::vector<Treatment> treatments;

    // Brings the fixture up in steps that build on one another: tables registered, services
    // created, patient and treatments stored, caches loaded, realtime joined. The checks are
    // EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow; a failed step is therefore reported while setup carries on.
    Device() {
        office.id = practice.officeId;
        registerSyncTables(entities, links, children, *local.db);
        appointments = std::make_unique<AppointmentServiceImpl>(entities, links, details, local.db->appointmentDao(), store);
        prescriptions = std::make_unique<PrescriptionServiceImpl>(entities, links, details);
        unreachable.client = std::make_unique<BackendClient>(BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs},
                                                             *unreachable.storage);
        therapistId = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
        const std::optional<Patient> added = await(entities.add(p));
        EXPECT_TRUE(added && added->id);
        if (added) patient = *added;
        // These rows go straight to the backend and so bypass the local cache. The initial load
        // further down brings them into it.
        await(device->from(u"treatment"_qs)
                  .insert(Json::array({{{"office_id", practice.officeId}, {"name", "Krankengymnastik"}, {"short_name", "KG"},
                                        {"duration", 20}, {"price_cents", 2800}},
                                       {{"office_id", practice.officeId}, {"name", "Manuelle Therapie"}, {"short_name", "MT"},
                                        {"duration", 25}, {"price_cents", 3400}}}))
                  .execute());
        // With a single attempt an injected failure comes out at once instead of being repeated
        // behind the test's back. This is set after the patient was added, and it covers these two
        // services, not `children`.
        for (auto* s : std::initializer_list<BaseUniversalService*>{&entities, &links})
            s->setRetryPolicy({.attempts = 1, .timeoutMs = 20000, .firstDelayMs = 10});
        EXPECT_TRUE(await(entities.initialLoadFromRemote<Therapist>()));
        EXPECT_TRUE(await(entities.initialLoadFromRemote<Treatment>()));
        treatments = await(entities.getAll<Treatment>());
        // "Krankengymnastik" sorts before "Manuelle Therapie", which fixes the positions whatever
        // order the cache returns.
        std::sort(treatments.begin(), treatments.end(), [](const Treatment& a, const Treatment& b) { return a.name < b.name; });
        entities.startSubscription<Appointment>();
        entities.startSubscription<Prescription>();
        // Waits up to ten seconds for both channels. Tests write appointments directly at the
        // backend and expect them in the view model, and a change made before the channel has
        // joined could be missed. The null checks cover a channel that does not exist yet.
        EXPECT_TRUE(spinUntil([&] {
            auto* a = entities.channelSupervisor().channel(u"appointment"_qs);
            auto* p = entities.channelSupervisor().channel(u"prescription"_qs);
            return a && p && a->isJoined() && p->isJoined();
        }, 10000));
    }

    // Hands out plain pointers to members of this fixture, which keeps ownership. A test takes the
    // returned struct and swaps single entries, such as the backend or the scanner, to change one
    // thing at a time.
    PrescriptionDetailViewModel::Dependencies deps() {
        return {.entities = &entities,
                .links = &links,
                .office = &office,
                .prescriptions = prescriptions.get(),
                .appointments = appointments.get(),
                .address = &address,
                .backend = &*device,
                .toast = &toasts};
    }
    // Without a prescription the view model starts on a new one. A default `d` is recognised by
    // its missing `entities` and replaced by `deps()`, so a caller with its own dependencies
    // should begin from `deps()` and not from an empty struct.
    std::unique_ptr<PrescriptionDetailViewModel> open(std::optional<PrescriptionWithDetails> p = std::nullopt,
                                                      PrescriptionDetailViewModel::Dependencies d = {}) {
        auto vm = std::make_unique<PrescriptionDetailViewModel>(PatientWithDetails{.patient = patient}, std::move(p),
                                                                d.entities ? d : deps());
        vm->attachContext(&screen);
        // The fixture stored exactly two treatments. Waiting for both here lets a test select
        // treatments right after `open` returns.
        EXPECT_TRUE(spinUntil([&] { return vm->state().allTreatments.size() == 2; }, 5000));
        return vm;
    }
    // Reads through the service client, past the local cache, so the tests compare what was really
    // stored. Soft-deleted rows are returned too, which the checks on `deleted` rely on. An id
    // without a row gives a null Json.
    Json backendRow(const QString& table, qint64 id) {
        const Json rows = await(serviceClient()->from(table).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Json() : rows[0];
    }
    // The fixed order by treatment id is what lets callers address the rows by position and
    // compare id lists directly.
    Json links_(const QString& table, const QString& column, qint64 id) {
        return await(serviceClient()->from(table).select().eq(column, id).order(u"treatment_id"_qs).rows());
    }
    // Writes the appointment at the backend without the services of this fixture, so the view
    // model learns of it through realtime and the caller has to wait for it. The day is padded to
    // two digits: 6 gives a start of 2026-04-06T08:00:00Z and an end half an hour later. `status`
    // is the backend's own word, such as "planned".
    qint64 addAppointment(qint64 prescriptionId, int day, const char* status) {
        const Json row = await(device->from(u"appointment"_qs)
                                   .insert({{"office_id", practice.officeId},
                                            {"patient_id", *patient.id},
                                            {"therapist_id", therapistId},
                                            {"prescription_id", prescriptionId},
                                            {"start", QString(u"2026-04-%1T08:00:00Z"_qs).arg(day, 2, 10, QChar(u'0')).toStdString()},
                                            {"end", QString(u"2026-04-%1T08:30:00Z"_qs).arg(day, 2, 10, QChar(u'0')).toStdString()},
                                            {"status", status}})
                                   .select()
                                   .single()
                                   .rows());
        return row["id"].get<qint64>();
    }
};

// Keeps the order of the rows, so a comparison with a list of several ids needs rows that were
// queried in a fixed order.
std::vector<qint64> treatmentIdsOf(const Json& rows) {
    std::vector<qint64> out;
    for (const Json& r : rows) out.push_back(r["treatment_id"].get<qint64>());
    return out;
}

// Follows one prescription through its life in a single view model: first save, changes made by
// others, a second save as an update, then the follow-up flag. Later steps build on earlier ones,
// for example the replaced scan needs the path from the first save.
TEST(PrescriptionDetailViewModelITest, ANewPrescriptionIsWrittenWithCountedLinksAndItsScanThenUpdated) {
    Device d;
    auto vm = d.open();
    const Treatment& kg = d.treatments[0];
    const Treatment& mt = d.treatments[1];
    vm->updateInsuranceType(InsuranceType::law);
    vm->updateTreatments({kg, mt});
    // Gives MT a count of its own. KG gets none, so its link is expected to take the
    // prescription's number of appointments, 6, which the test leaves as the form has it.
    vm->updateTreatmentCount(*mt.id, 3);
    vm->diagnosisController.setText(u"  Lumbago "_qs);
    vm->doctorBsnrController.setText(u" 123456789 "_qs);
    // Larger than the stored size on purpose: the longer side of 2400 has to come down to 1600,
    // while the second scan of 400 by 300 further down is small.
    vm->pendingScanImage = jpeg(2400, 1200);
    ASSERT_TRUE(await(vm->savePrescription()));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept erfolgreich gespeichert für Patient: Ida Brandt"_qs));
    ASSERT_TRUE(vm->state().stored());
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_FALSE(vm->pendingScanImage);
    const Prescription saved = vm->state().prescription->prescription;
    const qint64 id = *saved.id;

    // The row: texts as typed, statutory fields trimmed, the scan below the patient's folder.
    const Json row = d.backendRow(u"prescription"_qs, id);
    EXPECT_EQ(saved.diagnosis, u"  Lumbago "_qs);
    EXPECT_EQ(saved.doctorBsnr, u"123456789"_qs);
    EXPECT_EQ(Prescription::fromJson(row).doctorBsnr, u"123456789"_qs);
    EXPECT_EQ(row["number_of_appointments"], 6);
    EXPECT_EQ(row["insured_type"], "law");
    const QString folder = u"patients/%1/%2/prescriptions/"_qs.arg(d.practice.officeId).arg(*d.patient.id);
    ASSERT_TRUE(saved.scanImagePath);
    EXPECT_TRUE(saved.scanImagePath->startsWith(folder));
    // Exactly 40 characters may follow the folder. The folder itself holds the practice id and the
    // patient id, so a path built from the wrong ids fails the check above.
    EXPECT_EQ(saved.scanImagePath->size(), folder.size() + 36 + 4);
    // Fetches the object as it lies in storage, which has to be unreadable without the key. The
    // download through the storage client just below must yield an image again, so both directions
    // are covered.
    const auto object = storedImageObject(*saved.scanImagePath);
    ASSERT_TRUE(object);
    EXPECT_TRUE(FileCrypto::isEncrypted(*object));
    const QImage stored = QImage::fromData(await(StorageClient(*d.device).download(u"images"_qs, *saved.scanImagePath)));
    EXPECT_EQ(stored.width(), 1600);  // compressed to the longer side

    // The counted links.
    const Json links = d.links_(u"prescription_treatment"_qs, u"prescription_id"_qs, id);
    // Stops here if a link is missing, since the next lines index into the rows.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]["count"], 6);
    EXPECT_EQ(links[1]["count"], 3);

    // Appointments arrive through realtime; another writer changes columns the form does not edit.
    const qint64 planned = d.addAppointment(id, 6, "planned");
    const qint64 done = d.addAppointment(id, 7, "completed");
    const qint64 cancelled = d.addAppointment(id, 8, "canceledByPatient");
    // Gives the cancelled appointment a KG link before the update. The update selects MT, so a KG
    // link that is still there at the end proves that this appointment was left alone, which an
    // appointment without links could not show.
    await(d.links.syncAssociations<AppointmentTreatment, Appointment, Treatment>(cancelled, {*kg.id}, {}));
    // The view model has to sort the three appointments into two current ones and one cancelled
    // before the next save. Saving earlier would test an update that knows of no appointments.
    ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == 2 && vm->state().canceledAppointments.size() == 1; }, 10000));
    // Written by the service client behind the form's back. An update that sent the whole row from
    // an older copy would reset both columns, and the checks after the save would notice.
    await(serviceClient()->from(u"prescription"_qs)
              .update({{"manually_billable", true}, {"billing_closed_at", "2026-04-20T10:00:00Z"}})
              .eq(u"id"_qs, id)
              .execute());

    // The update: a new scan replaces the old one; the treatments go to the appointments not cancelled.
    vm->editPrescription();
    // KG is dropped and MT kept, so the lists compared below must hold MT alone. A leftover KG
    // link would show as a second entry.
    vm->updateTreatments({mt});
    vm->diagnosisController.setText(u"Lumbago"_qs);
    vm->pendingScanImage = jpeg(400, 300);
    ASSERT_TRUE(await(vm->savePrescription()));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept erfolgreich aktualisiert."_qs));
    // Taken from the state after the save. The two billing columns were not entered in this form,
    // so finding them here shows that the state took over the returned row and not just the typed
    // values.
    const Prescription updated = vm->state().prescription->prescription;
    EXPECT_EQ(updated.diagnosis, u"Lumbago"_qs);
    EXPECT_TRUE(updated.manuallyBillable);  // the row the backend returned
    EXPECT_TRUE(updated.billingClosedAt);
    const Json after = d.backendRow(u"prescription"_qs, id);
    EXPECT_EQ(after["manually_billable"], true);
    EXPECT_FALSE(after["billing_closed_at"].is_null());
    // The old object must be gone and the new one present. This also shows that a replacement gets
    // a new path instead of overwriting the old object.
    EXPECT_FALSE(storedImageObject(*saved.scanImagePath));
    ASSERT_TRUE(storedImageObject(*updated.scanImagePath));
    EXPECT_EQ(treatmentIdsOf(d.links_(u"appointment_treatment"_qs, u"appointment_id"_qs, planned)), std::vector<qint64>{*mt.id});
    EXPECT_EQ(treatmentIdsOf(d.links_(u"appointment_treatment"_qs, u"appointment_id"_qs, done)), std::vector<qint64>{*mt.id});
    EXPECT_EQ(treatmentIdsOf(d.links_(u"appointment_treatment"_qs, u"appointment_id"_qs, cancelled)), std::vector<qint64>{*kg.id});
    // After a save the stored values become the new baseline, otherwise leaving the page would
    // still count as losing changes.
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // The follow-up flag is written at once.
    await(vm->setFollowUp(true));
    EXPECT_EQ(d.backendRow(u"prescription"_qs, id)["is_follow_up"], true);
    EXPECT_TRUE(vm->state().prescription->prescription.isFollowUp);
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty());
    // Ends the view model while the services it points to still exist.
    vm->dispose();
}

// Walks through the steps of a save in order and makes one fail at a time. From the second step on
// the same view model is reused, so each step also checks that the previous failure left it able
// to save.
TEST(PrescriptionDetailViewModelITest, EveryFailureOfASaveEndsWithItsToast) {
    Device d;
    const QString upload = u"Rezeptbild konnte nicht gespeichert werden"_qs;
    // The two texts differ only in the full stop. The one without it belongs to a write of the
    // prescription row that was refused, the one with it to a failure after the row was stored.
    // Comparing the exact text tells the two paths apart.
    const QString rejected = u"Fehler beim Speichern des Rezepts"_qs;
    const QString thrown = u"Fehler beim Speichern des Rezepts."_qs;
    // Counts at the backend and within this practice. Every Device creates its own practice, so
    // rows of other tests do not disturb the number.
    const auto prescriptionCount = [&] {
        return await(serviceClient()->from(u"prescription"_qs).select().eq(u"office_id"_qs, d.practice.officeId).rows()).size();
    };

    // The upload fails: nothing is written.
    {
        auto deps = d.deps();
        // Only the upload goes through this client. `entities` can still reach the backend, so a
        // count of zero shows that the save stopped by itself and not that the row could not be
        // written.
        deps.backend = &*d.unreachable;
        auto vm = d.open(std::nullopt, deps);
        vm->updateInsuranceType(InsuranceType::law);
        vm->pendingScanImage = jpeg(10, 10);
        EXPECT_FALSE(await(vm->savePrescription()));
        EXPECT_EQ(d.toasts.of(u"error"_qs).last(), upload);
        EXPECT_FALSE(vm->state().stored());
        EXPECT_EQ(prescriptionCount(), 0u);
    }
    // The backend rejects the new row: the uploaded scan is removed, the state stays.
    auto vm = d.open();
    vm->updateInsuranceType(InsuranceType::law);
    vm->updateTreatments({d.treatments[0]});
    {
        // The refusal applies to inserts into this table for this practice and ends with the
        // block, so the next save can get past this step.
        InjectedFailure refuse(u"prescription"_qs, u"INSERT"_qs, d.practice.officeId);
        vm->pendingScanImage = jpeg(10, 10);
        EXPECT_FALSE(await(vm->savePrescription()));
        EXPECT_EQ(d.toasts.of(u"error"_qs).last(), rejected);
        EXPECT_FALSE(vm->state().stored());
        // The image must stay pending after the failure, because the uploaded copy is gone and a
        // retry has to upload it again.
        EXPECT_TRUE(vm->pendingScanImage);
    }
    // The busy flag has to fall on the failure path as well; the following saves use this same
    // view model.
    EXPECT_FALSE(vm->isSaving);
    // The links of a new row fail: the row stays stored in the state, a retry updates it.
    {
        // Now the row itself gets through and the insert of its treatment link is refused. The
        // state must keep the new id at this point, or the retry would create a second
        // prescription.
        InjectedFailure refuse(u"prescription_treatment"_qs, u"INSERT"_qs, d.practice.officeId);
        EXPECT_FALSE(await(vm->savePrescription()));
        EXPECT_EQ(d.toasts.of(u"error"_qs).last(), thrown);
        ASSERT_TRUE(vm->state().stored());
        EXPECT_TRUE(vm->state().prescriptionEditMode);
    }
    // The retry runs as an update, as its toast shows. One prescription with one link at the end
    // means that nothing was doubled and the missing link was made up for.
    ASSERT_TRUE(await(vm->savePrescription()));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept erfolgreich aktualisiert."_qs));
    EXPECT_EQ(prescriptionCount(), 1u);
    const qint64 id = *vm->state().prescription->prescription.id;
    EXPECT_EQ(d.links_(u"prescription_treatment"_qs, u"prescription_id"_qs, id).size(), 1u);

    // The update fails: edit mode stays with the typed values, the new scan is removed.
    vm->editPrescription();
    vm->diagnosisController.setText(u"Neu"_qs);
    // Remembering the number of toasts lets the test demand exactly one more, which also catches a
    // failure that is announced twice.
    const std::size_t before = d.toasts.shown.size();
    {
        InjectedFailure refuse(u"prescription"_qs, u"UPDATE"_qs, d.practice.officeId);
        EXPECT_FALSE(await(vm->savePrescription()));
    }
    EXPECT_EQ(d.toasts.shown.size(), before + 1);
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), rejected);
    EXPECT_TRUE(vm->state().prescriptionEditMode);
    EXPECT_EQ(vm->diagnosisController.text(), u"Neu"_qs);
    EXPECT_TRUE(vm->hasUnsavedChanges());

    // One appointment's links fail: only a debug line, the save goes on.
    d.addAppointment(id, 9, "planned");
    // The appointment must be in the state first. Otherwise the save would have no appointment
    // link to insert and the injected failure would not be met.
    ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == 1; }, 10000));
    {
        InjectedFailure refuse(u"appointment_treatment"_qs, u"INSERT"_qs, d.practice.officeId);
        // The form is still in edit mode with the text from the failed update. This save stores
        // that text and succeeds although the appointment's link was refused.
        EXPECT_TRUE(await(vm->savePrescription()));
    }
    // At the backend only the presence of a text is checked. Its value is compared in the state on
    // the next line.
    EXPECT_EQ(d.backendRow(u"prescription"_qs, id)["diagnosis"].is_string(), true);
    EXPECT_EQ(vm->state().prescription->prescription.diagnosis, u"Neu"_qs);

    // The follow-up write fails: its toast, the state unchanged.
    {
        // The flag has its own write, so refusing updates of the prescription hits it without any
        // save. The state must not show a flag that the backend does not have.
        InjectedFailure refuse(u"prescription"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(vm->setFollowUp(true));
    }
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Änderung konnte nicht gespeichert werden."_qs);
    EXPECT_FALSE(vm->state().prescription->prescription.isFollowUp);
    vm->dispose();
}

// Another desk deleted the prescription while it is edited here: the save says so, leaves edit mode,
// reports no error and asks the page to close; the prescription stays deleted.
TEST(PrescriptionDetailViewModelITest, SavingAPrescriptionDeletedElsewhereSaysSo) {
    Device d;
    auto vm = d.open();
    vm->updateInsuranceType(InsuranceType::law);
    vm->updateTreatments({d.treatments[0]});
    ASSERT_TRUE(await(vm->savePrescription()));
    const qint64 id = *vm->state().prescription->prescription.id;
    vm->editPrescription();
    vm->diagnosisController.setText(u"Neu"_qs);
    // Sets the flag in the database itself, past the view model and the services of this device,
    // as a change from another desk would come.
    StandIn::instance().psql(u"UPDATE public.prescription SET deleted = true WHERE id = %1"_qs.arg(id));
    // The first save left its own success toast. Clearing both lists lets the next checks compare
    // them as a whole.
    d.toasts.shown.clear();
    d.toasts.reported.clear();

    EXPECT_FALSE(await(vm->savePrescription()));
    // Comparing the complete list demands exactly one toast of this kind, with no success or error
    // toast beside it.
    EXPECT_EQ(d.toasts.shown, (std::vector<RecordedToast>{{u"blocked"_qs, u"Das Rezept wurde inzwischen gelöscht."_qs}}));
    EXPECT_TRUE(d.toasts.reported.isEmpty());
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_TRUE(vm->deletedElsewhere);
    // The update must not bring the row back, so the flag set above still has to stand.
    EXPECT_EQ(d.backendRow(u"prescription"_qs, id)["deleted"], true);
    vm->dispose();
}

// Tries the delete three times on one view model: refused halfway, successful, and repeated on a
// prescription that is already gone. The last part calls the procedure directly as a user with
// fewer rights.
TEST(PrescriptionDetailViewModelITest, DeletingUnlinksTheAppointmentsInOneTransaction) {
    Device d;
    auto vm = d.open();
    vm->updateInsuranceType(InsuranceType::law);
    vm->updateTreatments({d.treatments[0]});
    ASSERT_TRUE(await(vm->savePrescription()));
    const qint64 id = *vm->state().prescription->prescription.id;
    const qint64 a = d.addAppointment(id, 10, "planned");
    // One planned and one completed appointment, because both have to be detached whatever their
    // status.
    const qint64 b = d.addAppointment(id, 11, "completed");
    ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == 2; }, 10000));

    // The soft delete fails inside the procedure: nothing is detached.
    {
        // The soft delete is an update of the prescription, so this refusal strikes inside the
        // procedure. The appointment still carries the id afterwards, which shows that the
        // unlinking was rolled back with it or had not taken place.
        InjectedFailure refuse(u"prescription"_qs, u"UPDATE"_qs, d.practice.officeId);
        EXPECT_FALSE(await(vm->deletePrescription()));
    }
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Fehler beim Löschen des Rezepts"_qs);
    EXPECT_EQ(d.backendRow(u"appointment"_qs, a)["prescription_id"], id);
    EXPECT_EQ(d.backendRow(u"prescription"_qs, id)["deleted"], false);

    ASSERT_TRUE(await(vm->deletePrescription()));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept erfolgreich gelöscht."_qs));
    EXPECT_TRUE(d.backendRow(u"appointment"_qs, a)["prescription_id"].is_null());
    EXPECT_TRUE(d.backendRow(u"appointment"_qs, b)["prescription_id"].is_null());
    EXPECT_EQ(d.backendRow(u"prescription"_qs, id)["deleted"], true);
    // The cache: the prescription mirrored at once, the appointments' unlink through realtime.
    EXPECT_FALSE(await(d.local.db->prescriptionDao().getById(id)));
    // The cached appointment changes only when the realtime message arrives, so it is polled. The
    // row has to exist and have lost its prescription; a row that vanished from the cache does not
    // count.
    EXPECT_TRUE(spinUntil([&] {
        const auto local = await(d.local.db->appointmentDao().getById(a));
        return local && !local->prescriptionId;
    }, 10000));

    // A second delete finds nothing to delete.
    EXPECT_FALSE(await(vm->deletePrescription()));
    // Again the full stop tells two outcomes apart: the refused delete above shows the text
    // without it, a delete that finds nothing shows it with one.
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Fehler beim Löschen des Rezepts."_qs);

    // Without the right to delete records the procedure refuses.
    const QString therapistEmail = addPracticeUser(d.practice.officeId, u"therapist"_qs);
    TestClient therapist = signedIn(therapistEmail);
    // Needs a prescription that is still there, since the first one is already deleted. The
    // refusal then comes from the missing right; 42501 is PostgreSQL's code for insufficient
    // privilege.
    const Json other = await(d.device->from(u"prescription"_qs)
                                 .insert({{"office_id", d.practice.officeId}, {"patient_id", *d.patient.id}})
                                 .select()
                                 .single()
                                 .rows());
    EXPECT_EQ(backendFailure([&] { await(therapist->rpc(u"delete_prescription"_qs, {{"p_prescription_id", other["id"]}})); }).code,
              u"42501"_qs);
    vm->dispose();
}

// Works with direct requests and no view model, so the refusals come from the backend alone and
// hold for any client that writes there.
TEST(PrescriptionDetailViewModelITest, TheBackendLocksABilledPrescription) {
    Device d;
    const Json row = await(d.device->from(u"prescription"_qs)
                               .insert({{"office_id", d.practice.officeId}, {"patient_id", *d.patient.id}, {"diagnosis", "x"}})
                               .select()
                               .single()
                               .rows());
    const qint64 id = row["id"].get<qint64>();
    // An issued invoice that points to the prescription is what sets the lock. Its id is kept so
    // that it can be cancelled at the end.
    const Json invoice = await(d.device->from(u"invoice"_qs)
                                   .insert({{"office_id", d.practice.officeId}, {"patient_id", *d.patient.id},
                                            {"prescription_id", id}, {"status", "issued"}, {"total_cents", 1000}})
                                   .select()
                                   .single()
                                   .rows());
    // Tries an update and returns the failure it causes, so a test can look at the code or the
    // hint. The fields are passed in because the lock depends on which columns are written.
    const auto refused = [&](const Json& fields) {
        return backendFailure([&] { await(d.device->from(u"prescription"_qs).update(fields).eq(u"id"_qs, id).execute()); });
    };
    // 55000 is PostgreSQL's code for an object that is not in the required state. The hint checked
    // below names the reason in a form that a program can compare.
    EXPECT_EQ(refused({{"number_of_appointments", 8}}).code, u"55000"_qs);
    EXPECT_EQ(refused({{"doctor_bsnr", "1"}}).hint, u"prescription_billed"_qs);
    // The lock must also hold for a soft delete written as a plain update, not just for the delete
    // procedure tried next.
    EXPECT_EQ(refused({{"deleted", true}}).code, u"55000"_qs);
    EXPECT_EQ(backendFailure([&] { await(d.device->rpc(u"delete_prescription"_qs, {{"p_prescription_id", id}})); }).hint,
              u"prescription_billed"_qs);
    // Billing closure, co-payment collection, abort, follow-up and dismissed keys stay writable.
    await(d.device->from(u"prescription"_qs)
              .update({{"billing_closed_at", "2026-04-01T10:00:00Z"}, {"co_payment_collected_cents", 1000},
                       {"treatment_aborted_at", "2026-04-02T10:00:00Z"}, {"is_follow_up", true},
                       {"dismissed_patient_diff_keys", Json::array({"city"})}})
              .eq(u"id"_qs, id)
              .execute());
    EXPECT_EQ(d.backendRow(u"prescription"_qs, id)["is_follow_up"], true);
    // A storno of the invoice lifts the lock.
    await(d.device->from(u"invoice"_qs).update({{"status", "cancelled"}}).eq(u"id"_qs, invoice["id"]).execute());
    // The same change that was refused above, now accepted. The cancelled invoice is what differs
    // between the two attempts.
    await(d.device->from(u"prescription"_qs).update({{"number_of_appointments", 8}}).eq(u"id"_qs, id).execute());
    EXPECT_EQ(d.backendRow(u"prescription"_qs, id)["number_of_appointments"], 8);
}

// ---- Scanning a paper prescription

struct ScanDevice : Device {
    // Built without a text recognition, so on-device reading is not available unless a test brings
    // its own scanner.
    PrescriptionScanServiceImpl scanner{*device};
    TrackingServiceImpl tracking{*device, []() -> QCoro::Task<QString> { co_return u"1.0.0"_qs; }};
    std::vector<DialogAlertArgs> alerts;
    std::optional<bool> answer = false;
    int scannerClosed = 0;

    // Extends `deps()` and agrees to a save without treatments, so a scan that yields nothing but
    // the image can still be stored. Alerts are recorded in order before they are answered.
    PrescriptionDetailViewModel::Dependencies scanDeps() {
        auto d = deps();
        d.scanner = &scanner;
        d.tracking = &tracking;
        d.confirmSaveWithoutTreatments = [](QObject*) -> QCoro::Task<bool> { co_return true; };
        d.alert = [this](const DialogAlertArgs& args) -> QCoro::Task<std::optional<bool>> {
            alerts.push_back(args);
            co_return std::optional<bool>(answer);
        };
        return d;
    }
    // Runs one image through reading, filling in and saving, and returns whether that succeeded.
    // The callback counts how often the scanner was asked to close.
    bool process(PrescriptionDetailViewModel& vm, const QByteArray& image) {
        return await(vm.processPrescriptionImage(image, &screen, [this] { ++scannerClosed; }));
    }
    // Counts the logged calls of one backend function for this practice. A zero proves that
    // nothing was sent to it, and practices of other tests do not add to the number.
    int calls(const char* function) {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = '%1' AND office_id = %2"_qs.arg(
                QString::fromLatin1(function)).arg(practice.officeId))
            .toInt();
    }
};

TEST(PrescriptionDetailViewModelITest, AScannedPrescriptionIsReadByTheAiFilledInAndSaved) {
    ScanDevice d;
    // The answer is worded loosely so that the form has to normalise it: "gesetzlich versichert"
    // becomes "law", "0761/445566" becomes 0761445566 and "123 456 789" loses its spaces. "KG: 10,
    // MT" names a count for KG alone, so MT takes the 8 appointments. The "nein" for the signature
    // leads to the warning.
    scriptFunction("gemini_scan", Json{{"type", "prescription"}}, 200,
                   Json{{"data", {{"date", "2026-03-02"},
                                  {"insurance_type", "gesetzlich versichert"},
                                  {"insurance_company", "AOK Bayern"},
                                  {"treatments", "KG: 10, MT"},
                                  {"number_of_appointments", 8},
                                  {"diagnosis", "Lumbalgie"},
                                  {"doctor", "Dr. med. Roth"},
                                  {"office_phone", "0761/445566"},
                                  {"doctor_lanr", "123 456 789"},
                                  {"doctor_signature_present", "nein"}}}});
    auto vm = d.open(std::nullopt, d.scanDeps());
    // This call also saves, so the test has no save of its own. The engine is left as it was,
    // which means the AI reads the image.
    ASSERT_TRUE(d.process(*vm, jpeg(1200, 900)));
    EXPECT_EQ(d.scannerClosed, 1);
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept gescannt und gespeichert."_qs));
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty()) << d.toasts.of(u"error"_qs).join(u" | "_qs).toStdString();
    // The AI scan ran without a question: the mirror test, then the scan of type "prescription".
    EXPECT_EQ(d.calls("gemini_detect_mirror"), 1);
    EXPECT_EQ(d.calls("gemini_scan"), 1);
    // The signature warning came after the save.
    ASSERT_EQ(d.alerts.size(), 1u);
    EXPECT_EQ(d.alerts[0].title, u"Unterschrift fehlt"_qs);

    ASSERT_TRUE(vm->state().stored());
    const Prescription saved = vm->state().prescription->prescription;
    const Json row = d.backendRow(u"prescription"_qs, *saved.id);
    EXPECT_EQ(row["number_of_appointments"], 8);
    EXPECT_EQ(row["insured_type"], "law");
    EXPECT_EQ(Prescription::fromJson(row).doctorLanr, u"123456789"_qs);
    EXPECT_EQ(Prescription::fromJson(row).officePhone, u"0761445566"_qs);
    EXPECT_EQ(Prescription::fromJson(row).diagnosis, u"Lumbalgie"_qs);
    // The scan names a day without a time. It is stored as midnight in local time, so the day
    // shown here stays the 2nd of March.
    EXPECT_EQ(Prescription::fromJson(row).date, Timestamp::localMidnight(QDate(2026, 3, 2)));
    const Json links = d.links_(u"prescription_treatment"_qs, u"prescription_id"_qs, *saved.id);
    ASSERT_EQ(links.size(), 2u);  // KG 10, MT with the count of appointments
    // Collected by treatment id so that the comparison does not depend on the order of the links.
    std::map<qint64, qint64> counts;
    for (const Json& l : links) counts[l["treatment_id"].get<qint64>()] = l["count"].get<qint64>();
    EXPECT_EQ(counts, (std::map<qint64, qint64>{{*d.treatments[0].id, 10}, {*d.treatments[1].id, 8}}));
    // The image is stored enciphered below the patient's folder.
    ASSERT_TRUE(saved.scanImagePath);
    const auto object = storedImageObject(*saved.scanImagePath);
    ASSERT_TRUE(object);
    EXPECT_TRUE(FileCrypto::isEncrypted(*object));
    EXPECT_TRUE(vm->hasSavedScan());
    // The usage event.
    ASSERT_TRUE(spinUntil([&] {
        return StandIn::instance()
                   .psql(u"SELECT count(*) FROM public.tracking_event WHERE event = 'scanner_used' "
                         u"AND properties = '{\"type\": \"prescription\"}'::jsonb"_qs)
                   .toInt() > 0;
    }, 10000));
    vm->dispose();
}

// The chosen engine is the on-device one, but this scanner has no text recognition. The view model
// then has to ask before it uses the AI. The first scan declines and the second agrees, on the
// same prescription.
TEST(PrescriptionDetailViewModelITest, OnDeviceRecognitionAsksBeforeTheImageLeavesTheDevice) {
    ScanDevice d;
    scriptFunction("gemini_scan", Json{{"type", "prescription"}}, 200, Json{{"data", {{"diagnosis", "Aus der KI"}}}}, 2);
    auto vm = d.open(std::nullopt, d.scanDeps());
    vm->scanEngine = PrescriptionScanEngine::ocr;

    // "Nur Bild übernehmen": nothing goes to the AI; the image alone is saved.
    d.answer = false;
    ASSERT_TRUE(d.process(*vm, jpeg(800, 600)));
    ASSERT_EQ(d.alerts.size(), 1u);
    EXPECT_EQ(d.alerts[0].title, u"Mit KI auswerten?"_qs);
    EXPECT_TRUE(d.alerts[0].message.startsWith(u"Auf diesem Gerät gibt es keine Texterkennung."_qs));
    EXPECT_EQ(d.calls("gemini_scan"), 0);
    EXPECT_EQ(d.calls("gemini_detect_mirror"), 0);
    // Both toasts are expected together: the reading failed, yet the prescription with its image
    // was stored.
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Fehler beim Scannen des Bildes. Das Bild wird trotzdem übernommen."_qs));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept gescannt und gespeichert."_qs));
    ASSERT_TRUE(vm->state().stored());
    EXPECT_TRUE(vm->state().prescription->prescription.scanImagePath);
    EXPECT_EQ(vm->diagnosisController.text(), QString());

    // "Mit KI auswerten": the AI reads it and the stored prescription is updated.
    d.answer = true;
    // The prescription is already stored from the first scan, so this one updates it. The single
    // logged call belongs to this scan alone, since none had been made before it.
    ASSERT_TRUE(d.process(*vm, jpeg(800, 600)));
    EXPECT_EQ(d.calls("gemini_scan"), 1);
    EXPECT_EQ(vm->diagnosisController.text(), u"Aus der KI"_qs);
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept erfolgreich aktualisiert."_qs));
    EXPECT_EQ(Prescription::fromJson(d.backendRow(u"prescription"_qs, *vm->state().prescription->prescription.id)).diagnosis,
              u"Aus der KI"_qs);
    vm->dispose();
}

// A text recognition that reads every image as the same lines.
struct FixedRecognition : TextRecognitionService {
    std::vector<OcrLine> lines;
    QCoro::Task<std::optional<OcrResult>> recognize(QByteArray) override { co_return std::optional(OcrResult{.lines = lines}); }
};

TEST(PrescriptionDetailViewModelITest, OnDeviceRecognitionFillsTheFormAndSavesItWithoutTheAi) {
    ScanDevice d;
    FixedRecognition recognition;
    // Each line stands for one part of the paper form. "10 x Krankengymnastik" supplies both the
    // number of appointments and the count of the KG link, and "02.03.2026" is read as day before
    // month.
    const QStringList texts = {u"Heilmittelverordnung"_qs, u"Krankenkasse: AOK Bayern"_qs, u"Diagnose: Lumbalgie"_qs,
                               u"10 x Krankengymnastik"_qs, u"Arzt-Nr. 123 456 789"_qs, u"Datum 02.03.2026"_qs};
    // The line's index sets its height on the page: the tops run 0.05, 0.11, 0.17 and on to 0.35.
    // With a height of 0.02 the lines stay apart and in reading order.
    for (const QString& t : texts)
        recognition.lines.push_back({.text = t, .left = 0.05, .top = 0.05 + 0.06 * double(recognition.lines.size()), .width = 0.3, .height = 0.02});
    // A second scanner that has a text recognition. It replaces the one from `scanDeps()` while
    // the other dependencies stay the same.
    PrescriptionScanServiceImpl onDevice{*d.device, &recognition};
    auto deps = d.scanDeps();
    deps.scanner = &onDevice;
    auto vm = d.open(std::nullopt, deps);
    vm->scanEngine = PrescriptionScanEngine::ocr;
    ASSERT_TRUE(d.process(*vm, jpeg(1200, 900)));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Rezept gescannt und gespeichert."_qs));
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty()) << d.toasts.of(u"error"_qs).join(u" | "_qs).toStdString();
    // No question, nothing sent to the AI, and an open signature is no missing one.
    EXPECT_TRUE(d.alerts.empty());
    EXPECT_EQ(d.calls("gemini_scan"), 0);
    EXPECT_EQ(d.calls("gemini_detect_mirror"), 0);

    ASSERT_TRUE(vm->state().stored());
    const Prescription saved = vm->state().prescription->prescription;
    const Json row = d.backendRow(u"prescription"_qs, *saved.id);
    // No line gives the number of appointments by itself, so the 10 has to come from the treatment
    // line.
    EXPECT_EQ(row["number_of_appointments"], 10);
    EXPECT_EQ(row["insured_type"], "law");
    EXPECT_EQ(Prescription::fromJson(row).diagnosis, u"Lumbalgie"_qs);
    EXPECT_EQ(Prescription::fromJson(row).doctorLanr, u"123456789"_qs);
    EXPECT_EQ(Prescription::fromJson(row).date, Timestamp::localMidnight(QDate(2026, 3, 2)));
    const Json links = d.links_(u"prescription_treatment"_qs, u"prescription_id"_qs, *saved.id);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]["treatment_id"].get<qint64>(), *d.treatments[0].id);
    EXPECT_EQ(links[0]["count"].get<qint64>(), 10);
    EXPECT_TRUE(saved.scanImagePath);
    vm->dispose();
}

// Sends the same stored scan four times and changes one condition in between. The outcomes are
// told apart by the last toast, so each send has to add its own.
TEST(PrescriptionDetailViewModelITest, SendingTheScanReportsEachOutcome) {
    ScanDevice d;
    auto vm = d.open(std::nullopt, d.scanDeps());
    ASSERT_TRUE(d.process(*vm, jpeg(400, 300)));  // the AI scan is not configured: the image alone
    ASSERT_TRUE(vm->hasSavedScan());
    // Reads the newest toast of any kind, so it needs at least one to have been shown. The scan
    // above has already left some.
    const auto lastToast = [&] { return d.toasts.shown.back().message; };

    await(vm->sendPrescriptionScan());
    EXPECT_EQ(lastToast(), u"Patient hat keine E-Mail-Adresse."_qs);

    TestClient service = serviceClient();
    // The address is changed at the backend alone. The view model was opened with a patient
    // without one, so a successful send shows that it does not rely on that copy.
    await(service->from(u"patient"_qs).update({{"email", "ida@example.invalid"}}).eq(u"id"_qs, *d.patient.id).execute());
    await(vm->sendPrescriptionScan());
    EXPECT_EQ(lastToast(), u"Rezeptscan versendet."_qs);

    // Messages switched off: recorded, but none sent.
    await(service->from(u"office"_qs).update({{"messaging_enabled", false}}).eq(u"id"_qs, d.practice.officeId).execute());
    await(vm->sendPrescriptionScan());
    EXPECT_EQ(lastToast(), u"Rezeptscan konnte nicht versendet werden."_qs);

    // Prepares the function to answer with an error. The scripted reply must be in place before
    // the next send.
    scriptFunction("send_prescription_scan_email", Json::object(), 500, Json{{"error", "internal_error"}});
    // Messages have to be on again for this step. With them off the same toast would appear for
    // the earlier reason and the scripted error would go untested.
    await(service->from(u"office"_qs).update({{"messaging_enabled", true}}).eq(u"id"_qs, d.practice.officeId).execute());
    await(vm->sendPrescriptionScan());
    EXPECT_EQ(lastToast(), u"Rezeptscan konnte nicht versendet werden."_qs);
    vm->dispose();
}

}  // namespace
}  // namespace halvex
