// The patient detail view model against the stand-in, over a real encrypted cache with realtime on: a
// saved patient's lists filled from their streams, a new patient created with the fixed preferences, the
// sole therapist and its location, the prescription offer leading into the planner, an update with name
// history and a new anamnesis row, the retry after the assigned therapist vanished, and deleting with and
// without the right to; a failed mail sent again or ignored, the questionnaire link, and the review of
// what patients proposed in the questionnaire, a questionnaire walked through included.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/tracking/tracking_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/pdf_tools.h"
#include "test_support/png_images.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/patients/detail/patientdetail/views/proposal_review_model.h"
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_view_model.h"
#include "ui/office/screens/patients/questionnaire/masterdata/patient_questionnaire_view_model.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/views/qr/form_qr_code.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QImage>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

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
    AddressServiceImpl address;
    PdfFlattenService flattener{*client};
    Stream<OfficePermissions> permissions = Stream<OfficePermissions>::replaying();
    RecordingToasts toasts;
    QObject screen;
    std::vector<RouteValue> routes;
    int pops = 0;
    PrescriptionPromptChoice promptChoice = PrescriptionPromptChoice::none;
    QString promptCount;
    std::vector<PrescriptionPromptRequest> prompts;
    std::vector<QString> qrLinks;
    std::function<void()> qrCopy;
    QString clipboard;

    explicit Device(const QString& name, std::optional<QString> email = std::nullopt)
        : Device(createPractice(name), std::move(email)) {}
    // Another device of a practice.
    Device(Practice existing, std::optional<QString> email)
        : practice(std::move(existing)),
          client(signedIn(email.value_or(practice.adminEmail))),
          sync(*client, *local.db, TimerSource::system()),
          address(*client) {
        appointments = std::make_unique<AppointmentServiceImpl>(sync.entities, sync.links, details, local.db->appointmentDao(), store);
        prescriptions = std::make_unique<PrescriptionServiceImpl>(sync.entities, sync.links, details);
        patients = std::make_unique<PatientServiceImpl>(sync.entities, details, *client,
                                                        [this]() -> OfficeService& { return sync.office; });
        images = std::make_unique<PatientImageServiceImpl>(PatientImageServiceImpl::Dependencies{
            .client = *client,
            .dao = local.db->patientImageDao(),
            .office = [this]() -> OfficeService& { return sync.office; },
            .flatten = [this]() -> PdfFlattenService& { return flattener; },
            .failedRemovals = FailedStorageRemovals(local.db->core()),
            .entities = &sync.entities});
        complaints = std::make_unique<ComplaintServiceImpl>(sync.entities, *client, local.db->complaintDao());
        painAreas = std::make_unique<PainAreaServiceImpl>(local.db->complaintDao());
    }

    // Writes of the cache still under way (a realtime batch, a media mirror) end while it lives.
    ~Device() { spinFor(300); }

    void load() {
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"prescription"_qs, u"appointment"_qs, u"invoice"_qs,
                                     u"sent_email"_qs, u"pain_areas"_qs, u"patient_referral"_qs, u"patient_signature"_qs,
                                     u"office_document"_qs, u"anamnesis_form"_qs, u"patient_images"_qs})
            EXPECT_TRUE(await(sync.entities.loadTable(table))) << table.toStdString();
        sync.entities.startSubscription<Patient>();
        EXPECT_TRUE(spinUntil([&] {
            auto* c = sync.entities.channelSupervisor().channel(u"patient"_qs);
            return c && c->isJoined();
        }, 10000));
    }

    PatientDetailViewModel::Dependencies deps() {
        return {.entities = &sync.entities,
                .office = &sync.office,
                .prescriptions = prescriptions.get(),
                .appointments = appointments.get(),
                .painAreas = painAreas.get(),
                .complaints = complaints.get(),
                .images = images.get(),
                .signatures = &local.db->patientSignatureDao(),
                .patients = patients.get(),
                .address = &address,
                .permissions = permissions,
                .toast = &toasts,
                .navigate = [this](QObject*, const RouteValue& r) { routes.push_back(r); },
                .prescriptionPrompt = [this](PrescriptionPromptRequest r) -> QCoro::Task<PrescriptionPromptChoice> {
                    prompts.push_back(r);
                    if (!promptCount.isEmpty()) r.count->setText(promptCount);
                    co_return PrescriptionPromptChoice(promptChoice);
                },
                .popPage = [this](QObject*) { ++pops; },
                .backend = &*client,
                .qrDialog =
                    [this](QObject*, const QString& url, std::function<void()> copy) {
                        qrLinks.push_back(url);
                        qrCopy = std::move(copy);
                    },
                .copyToClipboard = [this](const QString& text) { clipboard = text; }};
    }
    std::unique_ptr<PatientDetailViewModel> open(std::optional<PatientWithDetails> p) {
        auto vm = std::make_unique<PatientDetailViewModel>(std::move(p), false, std::nullopt, std::nullopt, deps());
        vm->attachContext(&screen);
        EXPECT_TRUE(spinUntil([&] { return !vm->state().therapists().empty(); }, 5000));
        return vm;
    }
    // The media load a saved patient starts runs to its end before the services go.
    static void settle(PatientDetailViewModel& vm) { EXPECT_TRUE(spinUntil([&] { return !vm.isLoadingImages; }, 10000)); }
    std::optional<Patient> cached(qint64 id) { return await(local.db->patientsDao().getById(id)); }
    Json backendRow(const QString& table, qint64 id) {
        const Json rows = await(serviceClient()->from(table).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Json() : rows[0];
    }
};

TEST(PatientDetailViewModelITest, ASavedPatientsListsFillFromTheirStreams) {
    Device d(u"Praxis Lindenhof"_qs);
    const qint64 therapistId = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 other = addPatientRow(*d.client, d.practice.officeId, "Max", "Roth");
    const QString office = QString::number(d.practice.officeId);
    const QString p = QString::number(patientId);
    sql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6), (%1, %3, 6);"_qs
            .arg(office, p, QString::number(other)));
    const QString prescriptionId =
        sql(u"SELECT id FROM public.prescription WHERE patient_id = %1"_qs.arg(p));
    sql(u"INSERT INTO public.appointment (office_id, patient_id, therapist_id, prescription_id, start, \"end\", status) VALUES "
        u"(%1, %2, %3, %4, '2026-05-04T08:00:00Z', '2026-05-04T08:30:00Z', 'planned'), "
        u"(%1, %2, %3, NULL, '2026-05-05T08:00:00Z', '2026-05-05T08:30:00Z', 'planned');"_qs
            .arg(office, p, QString::number(therapistId), prescriptionId));
    sql(u"INSERT INTO public.invoice (office_id, patient_id, status) VALUES (%1, %2, 'draft'), (%1, %3, 'draft');"_qs
            .arg(office, p, QString::number(other)));
    sql(u"INSERT INTO public.patient_referral (office_id, patient_id, name) VALUES (%1, %2, 'Nachbarin');"_qs.arg(office, p));
    sql(u"INSERT INTO public.patient_signature (office_id, patient_id, document_type, document_version, storage_path, "
        u"review_status, signed_at) VALUES (%1, %2, 'questionnaire', '1.0', '', 'pending', now()), "
        u"(%1, %2, 'complaint_proposal', '1.0', '', 'pending', now()), (%1, %2, 'datenschutz', '1.0', '', NULL, now());"_qs
            .arg(office, p));
    d.load();
    ASSERT_TRUE(await(d.complaints->create(u"2 Wochen"_qs, u"Rücken"_qs, d.practice.officeId, {}, 4, patientId, Json::object())));
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);

    auto vm = d.open(PatientWithDetails{.patient = *stored});
    const auto& s = [&]() -> const PatientDetailState& { return vm->state(); };
    ASSERT_TRUE(spinUntil([&] {
        return s().prescriptions().size() == 1 && s().allAppointments().size() == 2 && s().invoices().size() == 1 &&
               s().referrals().size() == 1 && s().signatures().size() == 3 && s().pendingProposals().size() == 1 &&
               s().pendingComplaintProposals().size() == 1 && s().complaints().size() == 1 && s().painAreas().size() == 1;
    }, 10000)) << s().toString().toStdString();
    ASSERT_EQ(s().appointmentsWithoutPrescription().size(), 1u);
    EXPECT_FALSE(s().appointmentsWithoutPrescription()[0].appointment.prescriptionId);
    EXPECT_TRUE(spinUntil([&] { return !vm->isLoadingImages; }, 5000));

    // A change made elsewhere during edit mode reaches the patient but not the editors.
    vm->editPatient();
    await(serviceClient()->from(u"patient"_qs).update({{"notes", "Von der Rezeption"}}).eq(u"id"_qs, patientId).execute());
    ASSERT_TRUE(spinUntil([&] { return s().patient()->patient.notes == u"Von der Rezeption"; }, 10000));
    EXPECT_EQ(vm->notesController.text(), QString());
    EXPECT_TRUE(vm->hasUnsavedChanges());
}

TEST(PatientDetailViewModelITest, ANewPatientIsCreatedThenOfferedAPrescriptionAndThePlanner) {
    Device d(u"Praxis Wiesengrund"_qs);
    const qint64 katrin = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    sql(u"INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES ('79098', 47.99, 7.85) ON CONFLICT DO NOTHING;"_qs);
    d.load();
    auto vm = d.open(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value(); }, 5000));

    // Neither e-mail nor phone: blocked, nothing written.
    vm->firstNameController.setText(u" Lea "_qs);
    vm->lastNameController.setText(u"Brandt"_qs);
    await(vm->savePatient());
    EXPECT_TRUE(d.toasts.has(u"blocked"_qs, u"Bitte E-Mail oder Telefonnummer angeben."_qs));
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);

    vm->phoneController.setText(u"0761 123"_qs);
    // The postal code's place from the scripted lookup; an unscripted street lookup answers "not
    // configured", which leaves the suggestions empty.
    scriptFunction("lookup_address", Json{{"type", "locality"}, {"postal_code", "79098"}}, 200,
                   Json{{"ok", true}, {"results", Json::array({{{"postalCode", "79098"}, {"name", "Freiburg im Breisgau"}, {"municipality", {{"key", "08311000"}}}}})}});
    vm->zipController.setText(u"79098"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->cityController.text() == u"Freiburg im Breisgau"; }, 10000));
    EXPECT_EQ(vm->streetFocus.count(), 1);
    vm->streetController.setText(u"Kaiser"_qs);
    spinUntil([&] { return false; }, 600);
    EXPECT_TRUE(vm->state().streetSuggestions().empty());
    vm->updateInsuranceType(InsuranceType::law);
    vm->updateNewsletter(false);  // a new patient gets the fixed preferences
    d.promptChoice = PrescriptionPromptChoice::create;
    await(vm->savePatient());
    ASSERT_TRUE(vm->state().stored()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patient erfolgreich gespeichert: Lea Brandt"_qs));
    EXPECT_FALSE(vm->state().patientEditMode());
    EXPECT_EQ(vm->tabsKeyVersion, 1);
    const qint64 id = *vm->state().patientId();
    const Json row = d.backendRow(u"patient"_qs, id);
    const Patient back = Patient::fromJson(row);
    EXPECT_EQ(back.firstName, u"Lea"_qs);
    EXPECT_EQ(row["therapist_id"], katrin);
    EXPECT_EQ(row["insurance_type"], "law");
    EXPECT_EQ(row["newsletter_enabled"], true);
    EXPECT_EQ(row["postal_dispatch"], false);
    EXPECT_EQ(back.location, u"47.99,7.85"_qs);
    EXPECT_EQ(back.city, u"Freiburg im Breisgau"_qs);
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // The offer: six appointments for a statutory patient, then the planner for the new prescription.
    ASSERT_TRUE(spinUntil([&] { return !vm->promptPending(); }, 10000));
    ASSERT_EQ(d.prompts.size(), 1u);
    EXPECT_EQ(d.prompts[0].offeredTypes, std::vector<AppointmentType>{AppointmentType::physiotherapie});
    ASSERT_EQ(d.routes.size(), 1u);
    const auto* planner = d.routes[0].args->as<AddAppointmentFinderRouteArgs>();
    ASSERT_TRUE(planner);
    EXPECT_TRUE(planner->prescriptionJustCreated);
    EXPECT_TRUE(planner->prescriptionStepSkipped);
    ASSERT_TRUE(planner->selectedPrescription);
    EXPECT_EQ(planner->selectedPrescription->prescription.numberOfAppointments, 6);
    EXPECT_EQ(planner->selectedPatient.patient.id, id);
    EXPECT_EQ(sql(u"SELECT therapy_type || '/' || number_of_appointments FROM public.prescription WHERE patient_id = %1"_qs.arg(id)),
              u"physiotherapie/6"_qs);

    // The patient-bound feeds run for the new patient.
    ASSERT_TRUE(spinUntil([&] { return vm->state().prescriptions().size() == 1; }, 10000));
    Device::settle(*vm);
}

TEST(PatientDetailViewModelITest, AMissingCountOrTheWayWithoutPrescription) {
    Device d(u"Praxis Talblick"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    addTherapist(d.practice, u"Tom"_qs, u"Berger"_qs);
    d.load();
    for (const auto& [choice, count] : {std::pair{PrescriptionPromptChoice::create, u"null"_qs},
                                        std::pair{PrescriptionPromptChoice::withoutPrescription, QString()}}) {
        d.routes.clear();
        d.promptChoice = choice;
        d.promptCount = count;
        auto vm = d.open(std::nullopt);
        vm->firstNameController.setText(u"Mia"_qs);
        vm->lastNameController.setText(u"Roth"_qs);
        vm->emailController.setText(u"mia.roth@example.de"_qs);
        await(vm->savePatient());
        ASSERT_TRUE(vm->state().stored());
        EXPECT_EQ(vm->state().patient()->patient.therapistId, std::nullopt) << "two therapists: none is assigned";
        ASSERT_TRUE(spinUntil([&] { return !vm->promptPending(); }, 10000));
        if (choice == PrescriptionPromptChoice::create) {
            EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Bitte Anzahl Termine angeben."_qs));
            EXPECT_TRUE(d.routes.empty());
        } else {
            ASSERT_EQ(d.routes.size(), 1u);
            const auto* planner = d.routes[0].args->as<AddAppointmentFinderRouteArgs>();
            ASSERT_TRUE(planner);
            EXPECT_FALSE(planner->selectedPrescription);
        }
        Device::settle(*vm);
    }
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.prescription WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);
}

TEST(PatientDetailViewModelITest, AnUpdateKeepsTheNameHistoryTheStoredRowAndANewAnamnesis) {
    Device d(u"Praxis Am Markt"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 id = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(id)});
    vm->editPatient();
    vm->lastNameController.setText(u" Sommer "_qs);
    vm->updatePostalDispatch(true);
    vm->anamneseEditController.attach([] { return Json{{"allergien", "Pollen"}}; }, Json{{"allergien", ""}});
    await(vm->savePatient());
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patient erfolgreich aktualisiert: Ida Sommer"_qs)) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    EXPECT_FALSE(vm->state().patientEditMode());
    EXPECT_TRUE(vm->pendingPreferences().empty());
    const Patient saved = vm->state().patient()->patient;
    ASSERT_EQ(saved.previousNamesList().size(), 1u);
    EXPECT_EQ(saved.previousNamesList()[0].lastName, u"Brandt"_qs);
    EXPECT_TRUE(saved.postalDispatch);
    // The cache holds the row as the backend returned it, with its server-set columns.
    const std::optional<Patient> cached = d.cached(id);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->lastName, u"Sommer"_qs);
    EXPECT_TRUE(cached->createdAt);
    EXPECT_EQ(saved.createdAt, cached->createdAt);
    EXPECT_EQ(sql(u"SELECT document_type || '/' || review_status FROM public.patient_signature WHERE patient_id = %1"_qs.arg(id)),
              u"anamnese/new"_qs);
    const Json signature = d.backendRow(u"patient_signature"_qs,
                                        sql(u"SELECT id FROM public.patient_signature WHERE patient_id = %1"_qs.arg(id)).toLongLong());
    EXPECT_EQ(PatientSignature::fromJson(signature).proposedData, (Json{{"allergien", "Pollen"}}));

    // Only the phone changed: no further history entry.
    vm->editPatient();
    vm->phoneController.setText(u"0761 55"_qs);
    await(vm->savePatient());
    EXPECT_EQ(vm->state().patient()->patient.previousNamesList().size(), 1u);

    // A refused update keeps edit mode, the input and the pending preferences.
    vm->editPatient();
    vm->notesController.setText(u"kommt mit Rollator"_qs);
    vm->updateNewsletter(false);
    {
        InjectedFailure refused(u"patient"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(vm->savePatient());
    }
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Fehler beim Speichern. Bitte versuche es erneut."_qs));
    EXPECT_TRUE(vm->state().patientEditMode());
    EXPECT_EQ(vm->notesController.text(), u"kommt mit Rollator"_qs);
    EXPECT_FALSE(vm->pendingPreferences().empty());
    Device::settle(*vm);
}

// Two devices edit one patient from forms opened on the same version: the front desk saves a phone
// number, which reaches the other device while its form still shows the old one; that one then saves a
// note. Both stay, at the backend and in both caches.
TEST(PatientDetailViewModelITest, TwoDevicesSavingDifferentFieldsOfOnePatientKeepBoth) {
    Device front(u"Praxis Zwei Empfaenge"_qs);
    Device room(front.practice, std::nullopt);
    addTherapist(front.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 id = addPatientRow(*front.client, front.practice.officeId, "Ida", "Brandt");
    front.load();
    room.load();
    auto atFront = front.open(PatientWithDetails{.patient = *front.cached(id)});
    auto inRoom = room.open(PatientWithDetails{.patient = *room.cached(id)});
    atFront->editPatient();
    inRoom->editPatient();
    atFront->phoneController.setText(u"0761 4711"_qs);
    await(atFront->savePatient());
    ASSERT_TRUE(front.toasts.has(u"info"_qs, u"Patient erfolgreich aktualisiert: Ida Brandt"_qs));
    ASSERT_TRUE(spinUntil([&] { return room.cached(id)->phoneNumber == u"0761 4711"_qs; }, 10000));
    EXPECT_EQ(inRoom->phoneController.text(), QString()) << "the open form keeps what it was opened with";
    inRoom->notesController.setText(u"Termine nur vormittags"_qs);
    await(inRoom->savePatient());
    ASSERT_TRUE(room.toasts.has(u"info"_qs, u"Patient erfolgreich aktualisiert: Ida Brandt"_qs));

    const Json row = DecryptedRow(u"patient", room.backendRow(u"patient"_qs, id)).json();
    EXPECT_EQ(row["phone_number"], "0761 4711");
    EXPECT_EQ(row["notes"], "Termine nur vormittags");
    for (Device* d : {&front, &room})
        EXPECT_TRUE(spinUntil([&] {
            const auto p = d->cached(id);
            return p && p->phoneNumber == u"0761 4711"_qs && p->notes == u"Termine nur vormittags"_qs;
        }, 10000)) << (d == &front ? "front desk" : "treatment room");
    EXPECT_EQ(inRoom->phoneController.text(), u"0761 4711"_qs);
    Device::settle(*atFront);
    Device::settle(*inRoom);
}

TEST(PatientDetailViewModelITest, AVanishedTherapistIsDroppedAndTheSaveRetried) {
    Device d(u"Praxis Bergblick"_qs);
    const qint64 katrin = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 tom = addTherapist(d.practice, u"Tom"_qs, u"Berger"_qs);
    d.load();
    auto vm = d.open(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return vm->state().therapists().size() == 2; }, 5000));
    Therapist chosen;
    for (const Therapist& t : vm->state().therapists())
        if (t.id == tom) chosen = t;
    vm->updateSelectedTherapist(chosen);
    vm->firstNameController.setText(u"Paul"_qs);
    vm->lastNameController.setText(u"Kern"_qs);
    vm->phoneController.setText(u"0761 77"_qs);
    sql(u"DELETE FROM public.therapist WHERE id = %1;"_qs.arg(tom));
    await(vm->savePatient());
    EXPECT_TRUE(d.toasts.has(u"info"_qs,
                             u"Der zugeordnete Therapeut existiert nicht mehr — Patient wird ohne Zuordnung gespeichert."_qs));
    ASSERT_TRUE(vm->state().stored()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    // The retry follows the rule again: the practice now has one therapist.
    EXPECT_EQ(d.backendRow(u"patient"_qs, *vm->state().patientId())["therapist_id"], katrin);
    Device::settle(*vm);
}

TEST(PatientDetailViewModelITest, DeletingNeedsTheRight) {
    Device admin(u"Praxis Uferweg"_qs);
    addTherapist(admin.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 id = addPatientRow(*admin.client, admin.practice.officeId, "Ida", "Brandt");

    const QString therapistEmail = addPracticeUser(admin.practice.officeId, u"therapist"_qs);
    Device therapist(u"Praxis ungenutzt"_qs, therapistEmail);
    therapist.load();
    const std::optional<Patient> seen = therapist.cached(id);
    ASSERT_TRUE(seen);
    auto refused = therapist.open(PatientWithDetails{.patient = *seen});
    EXPECT_FALSE(await(refused->deletePatient()));
    EXPECT_TRUE(therapist.toasts.has(u"error"_qs, u"Fehler beim Löschen des Patienten. Bitte versuche es erneut."_qs));
    EXPECT_EQ(therapist.pops, 0);
    Device::settle(*refused);
    EXPECT_EQ(sql(u"SELECT deleted FROM public.patient WHERE id = %1"_qs.arg(id)), u"f"_qs);

    admin.load();
    auto vm = admin.open(PatientWithDetails{.patient = *admin.cached(id)});
    EXPECT_TRUE(await(vm->deletePatient()));
    EXPECT_TRUE(admin.toasts.has(u"info"_qs, u"Patient erfolgreich gelöscht."_qs));
    EXPECT_EQ(admin.pops, 1);
    EXPECT_EQ(sql(u"SELECT deleted FROM public.patient WHERE id = %1"_qs.arg(id)), u"t"_qs);
    Device::settle(*vm);
}

}  // namespace
}  // namespace halvex

namespace halvex {
namespace {

QByteArray pngBytes() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(200, 80, 60));
    return encodePng(image);
}

QString storagePathOf(const QString& address) {
    const QString marker = u"/storage/v1/object/public/images/"_qs;
    return QUrl::fromPercentEncoding(address.mid(address.indexOf(marker) + marker.size()).toUtf8());
}

TEST(PatientDetailViewModelITest, TheProfilePictureIsUploadedShownAtOnceReplacedAndRemoved) {
    Device d(u"Praxis Profilbild Seite"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    d.load();
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});
    Device::settle(*vm);

    const QByteArray first = pngBytes();
    await(vm->uploadAvatarFromBytes(first));
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Profilbild aktualisiert."_qs});
    ASSERT_TRUE(vm->avatarBytes);
    EXPECT_EQ(*vm->avatarBytes, first);  // the bytes as given, not the compressed ones
    const QString firstAddress = vm->state().patient()->patient.imageUrl.value_or(QString());
    ASSERT_FALSE(firstAddress.isEmpty());
    EXPECT_EQ(d.backendRow(u"patient"_qs, patientId)["image_url"], firstAddress.toStdString());
    EXPECT_TRUE(storedImageObject(storagePathOf(firstAddress)));

    // A second picture replaces the first one's file.
    QThread::msleep(5);
    await(vm->uploadAvatarFromBytes(pngBytes()));
    const QString secondAddress = vm->state().patient()->patient.imageUrl.value_or(QString());
    ASSERT_NE(secondAddress, firstAddress);
    EXPECT_FALSE(storedImageObject(storagePathOf(firstAddress)));
    EXPECT_TRUE(storedImageObject(storagePathOf(secondAddress)));

    await(vm->removeAvatar());
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Profilbild gelöscht."_qs));
    EXPECT_FALSE(vm->avatarBytes);
    EXPECT_EQ(vm->state().patient()->patient.imageUrl, QString());
    EXPECT_TRUE(d.backendRow(u"patient"_qs, patientId)["image_url"].is_null());
    EXPECT_FALSE(storedImageObject(storagePathOf(secondAddress)));
}

TEST(PatientDetailViewModelITest, AFailedPictureUploadOrRemovalChangesNothing) {
    Device d(u"Praxis Profilbild Fehler Seite"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Max", "Roth");
    d.load();
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});
    Device::settle(*vm);
    const PatientDetailState before = vm->state();
    d.client->setSendInterceptor([](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.path.startsWith(u"/storage/v1/"_qs) || r.path.startsWith(u"/rest/v1/patient"_qs))
            throw BackendException::network(u"offline"_qs);
        co_return;
    });
    await(vm->uploadAvatarFromBytes(pngBytes()));
    await(vm->removeAvatar());
    d.client->setSendInterceptor({});
    EXPECT_EQ(d.toasts.of(u"error"_qs), (QStringList{u"Profilbild konnte nicht hochgeladen werden."_qs,
                                                     u"Profilbild konnte nicht gelöscht werden."_qs}));
    EXPECT_FALSE(vm->avatarBytes);
    EXPECT_EQ(vm->state().patient(), before.patient());

    // A new patient has no picture to change.
    auto fresh = d.open(std::nullopt);
    await(fresh->uploadAvatarFromBytes(pngBytes()));
    await(fresh->removeAvatar());
    EXPECT_EQ(d.toasts.of(u"error"_qs).size(), 2);
}

}  // namespace
}  // namespace halvex

namespace halvex {
namespace {

using namespace halvex::test;

QString lastToast(const RecordingToasts& t) {
    return t.shown.empty() ? QString() : t.shown.back().kind + u": "_qs + t.shown.back().message;
}

// A mail of the patient as the backend logs it (its texts enciphered).
qint64 addMail(const Device& d, qint64 patientId, const char* status, const char* error) {
    const Json row = FieldCrypto::instance().encryptEntityJson(
        u"sent_email"_qs, Json{{"office_id", d.practice.officeId}, {"patient_id", patientId},
                               {"template_identifier", "appointment_reminder"}, {"recipient_email", "ida@alt.example"},
                               {"subject", "Ihr Termin"}, {"status", status}, {"error_message", error},
                               {"metadata", Json{{"hold_kind", "reminder"}}}});
    return await(serviceClient()->from(u"sent_email"_qs).insert(row).select().single().rows())["id"].get<qint64>();
}

TEST(PatientDetailViewModelITest, AFailedMailIsSentAgainOrIgnoredAndTheQuestionnaireLinkIsShown) {
    Device d(u"Praxis Ahornweg"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 failed = addMail(d, patientId, "failed", "bounced");
    const qint64 skipped = addMail(d, patientId, "skipped", "no_valid_address");
    addMail(d, patientId, "skipped", "unsubscribed_all");
    d.load();
    // The resent mail's new status arrives through realtime.
    d.sync.entities.startSubscription<SentEmail>();
    ASSERT_TRUE(spinUntil([&] {
        auto* c = d.sync.entities.channelSupervisor().channel(u"sent_email"_qs);
        return c && c->isJoined();
    }, 10000));
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});
    ASSERT_TRUE(spinUntil([&] { return vm->state().sentEmails().size() == 3; }, 10000));
    EXPECT_EQ(vm->failedEmailsCount(), 2);
    const auto mail = [&](qint64 id) {
        for (const SentEmail& m : vm->state().sentEmails())
            if (m.id == id) return m;
        return SentEmail{};
    };

    // Sent again: the backend confirms, the patient's address follows at once.
    EXPECT_FALSE(await(vm->retryFailedEmail(mail(failed), u"  "_qs)));
    EXPECT_TRUE(await(vm->retryFailedEmail(mail(failed), u" ida@neu.example "_qs)));
    EXPECT_EQ(lastToast(d.toasts), u"info: E-Mail wurde erneut versendet."_qs);
    EXPECT_EQ(vm->state().patient()->patient.email, u"ida@neu.example"_qs);
    EXPECT_EQ(vm->emailController.text(), u"ida@neu.example"_qs);
    EXPECT_EQ(sql(u"SELECT status FROM public.sent_email WHERE id = %1"_qs.arg(failed)), u"sent"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->failedEmailsCount() == 1; }, 10000));

    // Answered without "ok", refused, or not answered at all: nothing changes.
    scriptFunction("retry_failed_email", Json::object(), 200, Json{{"queued", true}});
    EXPECT_FALSE(await(vm->retryFailedEmail(mail(skipped), u"ida@drei.example"_qs)));
    EXPECT_EQ(lastToast(d.toasts), u"error: Erneutes Senden fehlgeschlagen. Bitte erneut versuchen."_qs);
    EXPECT_FALSE(await(vm->retryFailedEmail(mail(skipped), u"ida@drei.example"_qs)));  // the skip is no failure: 409
    EXPECT_EQ(lastToast(d.toasts), u"error: Erneutes Senden fehlgeschlagen. Bitte erneut versuchen."_qs);
    EXPECT_EQ(vm->state().patient()->patient.email, u"ida@neu.example"_qs);

    // Ignored: the mark is stored beside the other metadata and the mail no longer counts.
    EXPECT_TRUE(await(vm->ignoreFailedEmail(mail(skipped))));
    ASSERT_TRUE(spinUntil([&] { return vm->failedEmailsCount() == 0; }, 10000));
    const Json metadata = Json::parse(
        FieldCrypto::instance().decrypt(QString::fromStdString(d.backendRow(u"sent_email"_qs, skipped)["metadata"].get<std::string>()))
            .toStdString());
    EXPECT_EQ(metadata, (Json{{"hold_kind", "reminder"}, {"ignored", true}}));
    EXPECT_FALSE(await(vm->ignoreFailedEmail(SentEmail{})));

    // The questionnaire link: physiotherapy without an active prescription, no prescription id.
    await(vm->showFormQrCode(&d.screen));
    ASSERT_EQ(d.qrLinks.size(), 1u);
    EXPECT_TRUE(d.qrLinks[0].contains(u"/form?token="_qs));
    d.qrCopy();
    EXPECT_EQ(d.clipboard, d.qrLinks[0]);
    EXPECT_EQ(lastToast(d.toasts), u"info: Link kopiert."_qs);
    EXPECT_EQ(sql(u"SELECT appointment_type || '/' || coalesce(prescription_id::text, 'none') FROM stand_in.form_token "
                  u"WHERE patient_id = %1"_qs.arg(patientId)),
              u"physiotherapie/none"_qs);
    scriptFunction("create_form_token", Json::object(), 200, Json{{"ok", true}});
    await(vm->showFormQrCode(&d.screen));
    EXPECT_EQ(lastToast(d.toasts), u"error: Fehler beim Erstellen des Links."_qs);
    EXPECT_EQ(d.qrLinks.size(), 1u);
    Device::settle(*vm);
}

// A proposal row as the questionnaire writes it, signed `minutesAgo` before now.
qint64 propose(Device& d, qint64 patientId, const char* type, Json data, int minutesAgo) {
    const Json row = FieldCrypto::instance().encryptEntityJson(
        u"patient_signature"_qs,
        Json{{"office_id", d.practice.officeId}, {"patient_id", patientId}, {"document_type", type},
             {"document_version", "1.0"}, {"storage_path", ""}, {"proposed_data", std::move(data)},
             {"review_status", "pending"},
             {"signed_at", Clock::now().addMicros(-qint64(minutesAgo) * 60'000'000).toIsoUtc().toStdString()}});
    const Json back = await(d.client->from(u"patient_signature"_qs).insert(row).select().rows());
    return back[0]["id"].get<qint64>();
}

QString reviewStatus(qint64 id) { return sql(u"SELECT review_status FROM public.patient_signature WHERE id = %1"_qs.arg(id)); }

// The audit sources of the patient's changes of one column, oldest first.
QString sourcesOf(qint64 patientId, const char* column) {
    return sql(u"SELECT string_agg(coalesce(source, '-'), ',' ORDER BY id) FROM public.audit_log WHERE table_name = 'patient' "
               u"AND record_id = %1 AND operation = 'update' AND changes ? '%2'"_qs.arg(patientId).arg(QLatin1String(column)));
}

TEST(PatientDetailViewModelITest, ProposalsAreTakenOverFieldByFieldAndEachStatusIsWrittenOnce) {
    Device d(u"Praxis am Schlossberg"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    sql(u"INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES ('79098', 47.99, 7.85) ON CONFLICT DO NOTHING;"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    await(d.client->from(u"patient"_qs)
              .update(FieldCrypto::instance().encryptEntityJson(u"patient"_qs, Json{{"phone_number", "0761 111111"}}))
              .eq(u"id"_qs, patientId)
              .execute());
    const qint64 older = propose(d, patientId, "questionnaire",
                                 {{"phone_number", "0761 222222"}, {"street", "Alte Gasse"}, {"zip", "79098"}, {"availability", "abends"}}, 120);
    const qint64 newer = propose(d, patientId, "questionnaire",
                                 {{"first_name", "Idah"}, {"phone_number", "0761 333333"}, {"availability", "vormittags"}}, 60);
    const qint64 same = propose(d, patientId, "questionnaire", {{"first_name", "Ida"}}, 30);
    const qint64 complaints = propose(d, patientId, "complaint_proposal",
                                      {{"complaints", Json::array({Json{{"description", "Knie"}, {"pain_level", 7},
                                                                        {"pain_character", Json::array({"stechend"})}},
                                                                   "kein Eintrag", Json{{"duration", "3 Tage"}, {"operated", true}}})}},
                                      10);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return review.cards().size() == 1 && review.rows().size() == 4; }, 10000));

    // The availability of the proposal later in the list is taken over at once, marked as the patient's,
    // and leaves both proposals pending; the proposal equal to the record is not counted.
    ASSERT_TRUE(spinUntil([&] { return Patient::fromJson(d.backendRow(u"patient"_qs, patientId)).availability == u"vormittags"; }, 10000));
    EXPECT_EQ(sourcesOf(patientId, "availability"), u"questionnaire"_qs);
    EXPECT_EQ(vm->actionableProposalCount(), 3);
    EXPECT_EQ(review.openCount(), 5);
    EXPECT_EQ(reviewStatus(same), u"pending"_qs);
    std::vector<std::tuple<QString, QString, qint64>> rows;
    for (const auto& c : review.openChanges()) rows.emplace_back(c.key, c.newValue, *c.proposal->id);
    EXPECT_EQ(rows, (std::vector<std::tuple<QString, QString, qint64>>{{u"first_name"_qs, u"Idah"_qs, newer},
                                                                        {u"street"_qs, u"Alte Gasse"_qs, older},
                                                                        {u"zip"_qs, u"79098"_qs, older},
                                                                        {u"phone_number"_qs, u"0761 333333"_qs, newer}}));

    // One field taken over, one turned down: the taken one is written as the patient's entry.
    await(review.decide(u"phone_number"_qs, true));
    await(review.decide(u"street"_qs, false));
    EXPECT_EQ(Patient::fromJson(d.backendRow(u"patient"_qs, patientId)).phoneNumber, u"0761 333333"_qs);
    EXPECT_EQ(sourcesOf(patientId, "phone_number"), u"-,questionnaire"_qs);
    EXPECT_EQ(review.rows().size(), 2);
    EXPECT_EQ(review.openCount(), 5);

    // "Alle übernehmen" twice at once: one run writes the rest once, resolves each proposal once and
    // takes over every complaint entry.
    auto first = review.acceptAll();
    auto second = review.acceptAll();
    await(std::move(second));
    await(std::move(first));
    const Patient back = Patient::fromJson(d.backendRow(u"patient"_qs, patientId));
    EXPECT_EQ(back.firstName, u"Idah"_qs);
    EXPECT_EQ(back.zip, u"79098"_qs);
    EXPECT_EQ(back.location, u"47.99,7.85"_qs);
    EXPECT_NE(back.street.value_or(QString()), u"Alte Gasse"_qs);
    ASSERT_TRUE(back.previousNames);
    EXPECT_EQ(Json::parse(back.previousNames->toStdString()).size(), 1u) << back.previousNames->toStdString();
    EXPECT_EQ(sourcesOf(patientId, "first_name"), u"questionnaire"_qs);
    EXPECT_EQ(reviewStatus(newer), u"accepted"_qs);
    EXPECT_EQ(reviewStatus(older), u"accepted"_qs);  // its postal code was taken over
    EXPECT_EQ(reviewStatus(same), u"pending"_qs);
    EXPECT_EQ(reviewStatus(complaints), u"accepted"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.audit_log WHERE table_name = 'patient_signature' AND record_id IN (%1, %2, %3) "
                  u"AND operation = 'update'"_qs.arg(older).arg(newer).arg(complaints)),
              u"3"_qs);
    EXPECT_EQ(sql(u"SELECT string_agg(pain_level || '/' || operated, ',' ORDER BY id) FROM public.pain_areas WHERE patient_id = %1"_qs
                      .arg(patientId)),
              u"7/false,5/true"_qs);
    EXPECT_EQ(d.toasts.of(u"info"_qs).count(u"Alle Änderungswünsche übernommen."_qs), 1);
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();

    // The newest proposal, equal to the record before, now differs from the first name taken over: it is
    // listed on its own once the others are resolved, and turning it down writes nothing.
    ASSERT_TRUE(spinUntil([&] { return vm->actionableProposalCount() == 1 && review.rows().size() == 1; }, 10000));
    const std::vector<MasterDataChange> left = review.openChanges();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::tuple(left[0].key, left[0].oldValue, left[0].newValue, *left[0].proposal->id),
              std::tuple(u"first_name"_qs, u"Idah"_qs, u"Ida"_qs, same));
    EXPECT_EQ(review.openCount(), 1);
    await(review.decide(u"first_name"_qs, false));
    EXPECT_EQ(reviewStatus(same), u"rejected"_qs);

    // The cache keeps the row the backend returned, name history included; the review is empty.
    ASSERT_TRUE(spinUntil([&] { return !review.hasContent() && vm->actionableProposalCount() == 0; }, 10000));
    const std::optional<Patient> cached = d.cached(patientId);
    ASSERT_TRUE(cached && cached->previousNames);
    EXPECT_EQ(*cached->previousNames, *back.previousNames);
    EXPECT_EQ(cached->firstName, u"Idah"_qs);
    EXPECT_TRUE(review.hadContent());
    Device::settle(*vm);
}

TEST(PatientDetailViewModelITest, RejectedProposalsWriteNoFieldAndAFailedWriteRecordsNothing) {
    Device d(u"Praxis im Rebland"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 mail = propose(d, patientId, "questionnaire", {{"email", "ida@brandt.example"}, {"city", "Kehl"}}, 90);
    const qint64 card = propose(d, patientId, "complaint_proposal",
                                {{"complaints", Json::array({Json{{"description", "Knie"}}, Json{{"description", "Rücken"}},
                                                             Json{{"description", "Schulter"}}})}},
                                80);
    const qint64 other = propose(d, patientId, "complaint_proposal", {{"complaints", Json::array({Json{{"description", "Hüfte"}}})}}, 70);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return review.cards().size() == 2 && review.rows().size() == 2; }, 10000));

    // A field the backend refuses: one error toast, no decision, the row stays.
    {
        InjectedFailure refuse(u"patient"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(review.decide(u"email"_qs, true));
        EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Änderung konnte nicht gespeichert werden."_qs});
        EXPECT_EQ(review.rows().size(), 2);
        await(review.acceptAll());
        EXPECT_EQ(d.toasts.of(u"error"_qs).size(), 2);
        EXPECT_TRUE(d.toasts.of(u"info"_qs).isEmpty());
        EXPECT_EQ(reviewStatus(mail), u"pending"_qs);
    }

    // Both rows turned down: "rejected" without a patient write.
    await(review.decide(u"email"_qs, false));
    await(review.decide(u"city"_qs, false));
    EXPECT_EQ(reviewStatus(mail), u"rejected"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.audit_log WHERE table_name = 'patient' AND record_id = %1 AND operation = 'update'"_qs
                      .arg(patientId)),
              u"0"_qs);

    // A card decided item by item: one complaint from three entries, the proposal accepted once.
    const QString key = u"cp_"_qs + QString::number(card);
    await(review.decideComplaint(key, 1, true));
    await(review.decideComplaint(key, 0, false));
    await(review.decideComplaint(key, 0, true));  // decided already
    EXPECT_EQ(reviewStatus(card), u"pending"_qs);
    await(review.decideComplaint(key, 2, false));
    EXPECT_EQ(reviewStatus(card), u"accepted"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)), u"1"_qs);
    const std::vector<Complaint> created = await(d.complaints->loadForPatient(patientId));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].description, u"Rücken"_qs);
    EXPECT_EQ(created[0].painLevel.value_or(-1), 5);

    // "Alle ablehnen": the other card is rejected and creates nothing.
    ASSERT_TRUE(spinUntil([&] { return review.cards().size() == 1; }, 10000));
    await(review.rejectAll());
    EXPECT_EQ(reviewStatus(other), u"rejected"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)), u"1"_qs);
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Alle Änderungswünsche abgelehnt."_qs));
    ASSERT_TRUE(spinUntil([&] { return !review.hasContent(); }, 10000));
    Device::settle(*vm);
}

// A proposed value the patient page's own field would refuse is refused on taking it over, with that
// field's message, and nothing is written; a valid value of the same proposal is still taken over.
TEST(PatientDetailViewModelITest, AProposedValueTheFormWouldRefuseIsNotTakenOver) {
    Device d(u"Praxis am Mühlbach"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Jörg", "Müller");
    const qint64 proposal =
        propose(d, patientId, "questionnaire", {{"email", "joerg@mueller"}, {"phone_number", "abc"}, {"city", "Kehl"}}, 30);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return review.rows().size() == 3; }, 10000));

    const std::vector<std::tuple<QString, QString>> refused{{u"email"_qs, u"Bitte eine gültige E-Mail-Adresse eingeben."_qs},
                                                           {u"phone_number"_qs, u"Bitte eine gültige Telefonnummer eingeben."_qs}};
    for (const auto& [key, message] : refused) {
        d.toasts.shown.clear();
        await(review.decide(key, true));
        EXPECT_EQ(d.toasts.of(u"blocked"_qs), QStringList{message}) << key.toStdString();
        EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty());
    }
    EXPECT_EQ(review.rows().size(), 3);
    // "Alle übernehmen" takes the city and stops at the refused phone number.
    await(review.acceptAll());
    const Patient back = Patient::fromJson(d.backendRow(u"patient"_qs, patientId));
    EXPECT_EQ(std::tuple(back.city, back.email, back.phoneNumber),
              std::tuple(std::optional<QString>(u"Kehl"_qs), std::optional<QString>(), std::optional<QString>()));
    EXPECT_EQ(reviewStatus(proposal), u"pending"_qs);
    // Turned down, the proposal ends with the city it gave.
    await(review.decide(u"email"_qs, false));
    await(review.decide(u"phone_number"_qs, false));
    EXPECT_EQ(reviewStatus(proposal), u"accepted"_qs);
    Device::settle(*vm);
}

class FormLinkDialogITest : public DialogWindowTest {};

TEST_F(FormLinkDialogITest, TheDialogsCodeReadsAsTheReturnedLinkAndCopyFillsTheClipboard) {
    Device d(u"Praxis am Feldrand"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    d.load();
    auto deps = d.deps();
    deps.qrDialog = {};
    deps.copyToClipboard = {};
    auto vm = std::make_unique<PatientDetailViewModel>(PatientWithDetails{.patient = *d.cached(patientId)}, false,
                                                       std::nullopt, std::nullopt, deps);
    vm->attachContext(&d.screen);
    QGuiApplication::clipboard()->clear();

    await(vm->showFormQrCode(&d.screen));
    const QString token = sql(u"SELECT token FROM stand_in.form_token WHERE patient_id = %1"_qs.arg(patientId));
    ASSERT_FALSE(token.isEmpty());
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("title").toString(), u"Fragebogen-Link"_qs);
    ASSERT_TRUE(spinUntil([&] { return view->findChild<FormQrCode*>(u"formQrCode"_qs) != nullptr; }));
    FormQrCode* code = view->findChild<FormQrCode*>(u"formQrCode"_qs);
    const QString link = code->url();
    EXPECT_TRUE(link.endsWith(u"/form?token="_qs + token)) << link.toStdString();
    // The light modules read over the dialog's ground (zbar wants dark modules, so inverted too).
    QString read;
    ASSERT_TRUE(spinUntil([&] {
        const QRectF area = code->mapRectToScene(QRectF(0, 0, code->width(), code->height())).adjusted(-16, -16, 16, 16);
        QImage shot = window->grabWindow().copy(area.toAlignedRect());
        read = test::zbarRead(shot);
        if (read.isEmpty()) {
            shot.invertPixels();
            read = test::zbarRead(shot);
        }
        return !read.isEmpty();
    }, 5000));
    EXPECT_EQ(read, link);

    QObject* confirm = view->property("confirmButton").value<QObject*>();
    ASSERT_TRUE(confirm);
    QJSValue press = confirm->property("pressAction").value<QJSValue>();
    ASSERT_TRUE(press.isCallable());
    press.call();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    EXPECT_EQ(lastToast(d.toasts), u"info: Link kopiert."_qs);
    EXPECT_TRUE(spinUntil([] { return DialogHost::shared().openViews().isEmpty(); }));
    Device::settle(*vm);
}

}  // namespace
}  // namespace halvex

// ---- Media tab and viewer

#include "data/crypto/file_crypto.h"
#include "ui/office/screens/patients/detail/patientdetail/images/patient_image_viewer_view_model.h"

#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>

namespace halvex {
namespace {

QByteArray mediaPng(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 120, 140));
    g.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), g);
    painter.end();
    return encodePng(image);
}

QByteArray onePagePdf() {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(200, 200, u"Befund"_qs);
    painter.end();
    return out;
}

QString storedContentType(const QString& path) {
    return sql(u"SELECT content_type FROM stand_in.storage_object WHERE bucket = 'images' AND path = '%1'"_qs.arg(path));
}

struct MediaPatient {
    Device d;
    qint64 patientId = 0;
    std::unique_ptr<PatientDetailViewModel> vm;
    std::optional<PickedMediaFile> nextFile;
    MediaRenameAnswer renameAnswer;
    std::vector<QString> renameTitles;
    bool confirmDelete = true;

    explicit MediaPatient(const QString& practice) : d(practice) {
        addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
        patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
        d.load();
        auto deps = d.deps();
        deps.pickMediaFile = [this]() -> QCoro::Task<std::optional<PickedMediaFile>> {
            co_return std::optional<PickedMediaFile>(nextFile);
        };
        deps.mediaRenameDialog = [this](QString title, QString, bool) -> QCoro::Task<MediaRenameAnswer> {
            renameTitles.push_back(title);
            co_return MediaRenameAnswer(renameAnswer);
        };
        deps.mediaDeleteConfirm = [this]() -> QCoro::Task<bool> { co_return bool(confirmDelete); };
        const std::optional<Patient> stored = d.cached(patientId);
        EXPECT_TRUE(stored);
        vm = std::make_unique<PatientDetailViewModel>(PatientWithDetails{.patient = *stored}, false, std::nullopt,
                                                      std::nullopt, deps);
        vm->attachContext(&d.screen);
        Device::settle(*vm);
    }
    void upload(const QString& name, const QByteArray& bytes) {
        nextFile = PickedMediaFile{.fileName = name, .bytes = bytes};
        await(vm->uploadPatientMediaFromGallery());
    }
    bool hasMedia(std::size_t n) {
        return spinUntil([&] { return vm->patientImages.size() == n; }, 10000);
    }
    const PatientImage* byKind(const QString& type) const {
        for (const PatientImage& m : vm->patientImages)
            if (m.mediaType == type) return &m;
        return nullptr;
    }
};

TEST(PatientMediaTabITest, PhotosVideosAndDocumentsAreStoredAsTheMediaServicesStoreThem) {
    MediaPatient p(u"Praxis Medien Hochladen"_qs);
    PatientDetailViewModel& vm = *p.vm;

    // A camera photo: scaled to 1600 px on the longer side, JPEG, enciphered in the bucket.
    await(vm.uploadPatientImageFromBytes(mediaPng(3200, 1200)));
    EXPECT_EQ(p.d.toasts.of(u"info"_qs), QStringList{u"Bild hochgeladen."_qs});
    ASSERT_TRUE(p.hasMedia(1));
    const PatientImage photo = vm.patientImages[0];
    const auto stored = storedImageObject(photo.imagePath);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(FileCrypto::isEncrypted(*stored));
    QBuffer plain;
    plain.setData(FileCrypto::instance().decrypt(*stored));
    plain.open(QIODevice::ReadOnly);
    QImageReader reader(&plain);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1600, 600));
    EXPECT_TRUE(photo.imagePath.endsWith(u".jpg"_qs));

    // A video by its file name: stored as it came, a mov as video/quicktime.
    const QByteArray clip = QByteArrayLiteral("\x00\x00\x00\x14" "ftypqt   Kniebeuge");
    p.upload(u"Knie.MOV"_qs, clip);
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Video hochgeladen."_qs));
    ASSERT_TRUE(p.hasMedia(2));
    const PatientImage* video = p.byKind(u"video"_qs);
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->imagePath.endsWith(u".mov"_qs));
    EXPECT_EQ(storedContentType(video->imagePath), u"video/quicktime"_qs);
    EXPECT_EQ(storedImageObject(video->imagePath), clip);

    // A PDF: titled after the file, enciphered, media type "document".
    p.upload(u"Befund.PDF"_qs, onePagePdf());
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Dokument hochgeladen."_qs));
    ASSERT_TRUE(p.hasMedia(3));
    const PatientImage* document = p.byKind(u"document"_qs);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title, u"Befund"_qs);
    EXPECT_TRUE(document->imagePath.endsWith(u".pdf"_qs));
    EXPECT_EQ(sql(u"SELECT media_type FROM public.patient_images WHERE id = %1"_qs.arg(*document->id)), u"document"_qs);

    // A photo that does not decode (HEIC) goes up unchanged; an unreadable file goes nowhere.
    const QByteArray heic = QByteArrayLiteral("\x00\x00\x00\x18" "ftypheic kein Bild");
    p.upload(u"Foto.heic"_qs, heic);
    ASSERT_TRUE(p.hasMedia(4));
    const PatientImage newest = vm.patientImages[0];
    EXPECT_EQ(FileCrypto::instance().decrypt(storedImageObject(newest.imagePath).value_or(QByteArray())), heic);
    p.upload(u"Leer.jpg"_qs, QByteArray());
    EXPECT_TRUE(p.d.toasts.has(u"error"_qs, u"Datei konnte nicht gelesen werden."_qs));
    p.nextFile.reset();  // cancelled
    await(vm.uploadPatientMediaFromGallery());
    EXPECT_TRUE(p.hasMedia(4));

    // One upload at a time: a camera photo while a gallery upload runs does nothing.
    p.nextFile = PickedMediaFile{.fileName = u"Zweites.png"_qs, .bytes = mediaPng(40, 30)};
    auto running = vm.uploadPatientMediaFromGallery();
    EXPECT_TRUE(spinUntil([&] { return vm.isUploadingMedia; }, 5000));
    await(vm.uploadPatientImageFromBytes(mediaPng(40, 30)));
    await(std::move(running));
    EXPECT_FALSE(vm.isUploadingMedia);
    EXPECT_TRUE(p.hasMedia(5));
    spinFor(300);
    EXPECT_EQ(vm.patientImages.size(), 5u);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient_images WHERE patient_id = %1"_qs.arg(p.patientId)), u"5"_qs);
}

TEST(PatientMediaTabITest, MediaOpenByTheirFullListIndexAndAreRenamedAndDeleted) {
    MediaPatient p(u"Praxis Medien Verwalten"_qs);
    PatientDetailViewModel& vm = *p.vm;
    p.upload(u"Arztbrief.pdf"_qs, onePagePdf());
    await(vm.uploadPatientImageFromBytes(mediaPng(60, 40)));
    await(vm.uploadPatientImageFromBytes(mediaPng(60, 40)));
    ASSERT_TRUE(p.hasMedia(3));
    ASSERT_TRUE(vm.patientImages[2].isDocument());  // newest first

    // A picture opens the viewer at its index in the full list, with the whole list.
    vm.openPatientImage(1);
    ASSERT_EQ(p.d.routes.size(), 1u);
    EXPECT_EQ(p.d.routes[0].name, u"PatientImageViewerRoute"_qs);
    const auto* viewer = p.d.routes[0].args->as<PatientImageViewerRouteArgs>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->initialIndex, 1);
    EXPECT_EQ(viewer->patientId, p.patientId);
    EXPECT_EQ(viewer->initialImages.size(), 3u);

    // A document opens in the PDF viewer, whose delete asks first and reports the outcome.
    vm.openPatientImage(2);
    ASSERT_EQ(p.d.routes.size(), 2u);
    const auto* pdf = p.d.routes[1].args->as<PdfViewerRouteArgs>();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->title, u"Arztbrief"_qs);
    EXPECT_EQ(pdf->imageUrl, vm.patientImages[2].imageUrl.value_or(QString()));
    ASSERT_TRUE(pdf->onRename && pdf->onDelete);
    p.confirmDelete = false;
    EXPECT_FALSE(await(pdf->onDelete.run()));
    p.confirmDelete = true;
    EXPECT_TRUE(await(pdf->onDelete.run()));
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Dokument gelöscht."_qs));
    ASSERT_TRUE(p.hasMedia(2));

    // Renaming: the entered text trimmed; blanks only clear the title.
    p.renameAnswer = {.save = u"  Knie links "_qs};
    await(vm.managePatientImage(0));
    EXPECT_EQ(p.renameTitles, std::vector<QString>{u"Bild"_qs});
    ASSERT_TRUE(spinUntil([&] { return vm.patientImages[0].title == u"Knie links"_qs; }, 10000));
    p.renameAnswer = {.save = u"   "_qs};
    await(vm.renamePatientImage(vm.patientImages[0], false));
    EXPECT_TRUE(spinUntil([&] { return vm.patientImages[0].title.value_or(QString()).isEmpty(); }, 10000));

    // A long press's "Löschen" asks, then deletes.
    p.renameAnswer = {.remove = true};
    p.confirmDelete = false;
    await(vm.managePatientImage(1));
    EXPECT_EQ(vm.patientImages.size(), 2u);
    p.confirmDelete = true;
    await(vm.managePatientImage(1));
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Bild gelöscht."_qs));
    EXPECT_TRUE(p.hasMedia(1));
    EXPECT_TRUE(p.d.toasts.of(u"error"_qs).isEmpty()) << p.d.toasts.of(u"error"_qs).join(u", "_qs).toStdString();
}

TEST(PatientMediaTabITest, ADocumentWithoutAddressDoesNothingAndAnUnsavedPatientCannotUpload) {
    Device d(u"Praxis Medien Ohne"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    d.load();
    auto vm = d.open(std::nullopt);
    await(vm->uploadPatientMediaFromGallery());  // no file dialog: it would wait here for a choice
    await(vm->uploadPatientImageFromBytes(mediaPng(20, 20)));
    EXPECT_FALSE(vm->isUploadingMedia);
    EXPECT_TRUE(d.toasts.shown.empty());
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient_images WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);

    vm->patientImages = {PatientImage{.id = 1, .imagePath = u"x.pdf"_qs, .mediaType = u"document"_qs}};
    vm->openPatientImage(0);
    vm->openPatientImage(5);
    EXPECT_TRUE(d.routes.empty());
}

TEST(PatientImageViewerITest, TheViewerFollowsDeletionsClampsItsIndexAndClosesAfterTheLast) {
    MediaPatient p(u"Praxis Medien Betrachter"_qs);
    for (int i = 0; i < 5; ++i) await(p.vm->uploadPatientImageFromBytes(mediaPng(30 + i, 20)));
    ASSERT_TRUE(p.hasMedia(5));
    const std::vector<PatientImage> start = p.vm->patientImages;

    int pops = 0;
    QString renameTitle;
    RecordingToasts& toasts = p.d.toasts;
    PatientImageViewerViewModel viewer(start, 1, p.patientId,
                                       {.images = p.d.images.get(),
                                        .toast = &toasts,
                                        .popPage = [&](QObject*) { ++pops; },
                                        .confirmDelete = [](QString, QString) -> QCoro::Task<bool> { co_return true; },
                                        .renameDialog = [&](QString title, QString) -> QCoro::Task<std::optional<QString>> {
                                            renameTitle = title;
                                            co_return u"   "_qs;
                                        }});
    viewer.attachContext(&p.d.screen);
    ASSERT_TRUE(spinUntil([&] { return !viewer.state().isLoading; }, 10000));

    // Deleting the second of five keeps position 2, which now shows the former third.
    await(viewer.deleteWithConfirmation());
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Bild gelöscht."_qs));
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 4; }, 10000));
    EXPECT_EQ(viewer.state().currentIndex, 1);
    EXPECT_EQ(viewer.state().images[1].id, start[2].id);

    // With the page view attached, a list that shrinks under the index jumps to the new last page.
    QSignalSpy jumps(&viewer, &PatientImageViewerViewModel::jumpToPage);
    viewer.setPageViewAttached(true);
    viewer.setCurrentIndex(3);
    await(viewer.deleteWithConfirmation());
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 3; }, 10000));
    EXPECT_EQ(viewer.state().currentIndex, 2);
    ASSERT_GE(jumps.count(), 1);
    EXPECT_EQ(jumps.last().at(0).toInt(), 2);
    EXPECT_EQ(patientImageViewerTitle(viewer.state()).left(9), u"Bild 3 / "_qs);

    // Renaming with blanks only clears the title and still confirms.
    await(viewer.renameWithDialog());
    EXPECT_EQ(renameTitle, u"Bild umbenennen"_qs);
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Titel gespeichert."_qs));
    EXPECT_TRUE(viewer.state().images[2].title.value_or(QString()).isEmpty());

    // The viewer closes once its last medium is gone, not before.
    await(viewer.deleteWithConfirmation());
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 2; }, 10000));
    await(viewer.deleteWithConfirmation());
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 1; }, 10000));
    EXPECT_EQ(pops, 0);
    await(viewer.deleteWithConfirmation());
    EXPECT_EQ(pops, 1);
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.empty(); }, 10000));
    EXPECT_EQ(viewer.state().currentIndex, 0);
    viewer.dispose();
    Device::settle(*p.vm);
}

TEST(PatientDetailViewModelITest, AScannedDocumentFillsTheFormThroughTheAiScanAndNothingIsSaved) {
    Device d(u"Praxis Ausweis"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    d.load();
    TrackingServiceImpl tracking(*d.client);
    auto deps = d.deps();
    deps.tracking = &tracking;
    auto vm = std::make_unique<PatientDetailViewModel>(std::nullopt, false, std::nullopt, std::nullopt, std::move(deps));
    vm->attachContext(&d.screen);
    ASSERT_TRUE(spinUntil([&] { return !vm->state().therapists().empty(); }, 5000));
    QImage photo(2400, 1200, QImage::Format_RGB32);
    photo.fill(QColor(200, 180, 120));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
    }
    int closed = 0;
    const PatientDetailViewModel::ScannerDialog scanner{.isOpen = [] { return true; }, .close = [&] { ++closed; }};
    const auto calls = [] { return sql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'gemini_scan'"_qs).toInt(); };

    scriptFunction("gemini_scan", Json{{"type", "patient_id"}}, 200,
                   Json{{"data", {{"title", "Frau"}, {"first_name", "Lea"}, {"last_name", "Brandt"}, {"birth_date", "0085-02-10"},
                                  {"phone_number", "+49 (761) 12-34"}, {"insurance_type", "Gesetzlich versichert"},
                                  {"insurance_company", "AOK Baden-Württemberg"}, {"email", "lea@example.org"}}}});
    DebugLogCapture log;
    await(vm->processPatientIdImage(png, scanner));
    EXPECT_EQ(vm->state().title(), TitleType::frau);
    EXPECT_EQ(vm->state().gender(), GenderType::female);
    EXPECT_EQ(vm->firstNameController.text(), u"Lea"_qs);
    EXPECT_EQ(vm->phoneController.text(), u"+497611234"_qs);
    EXPECT_EQ(vm->state().birthDate()->toLocal().date(), QDate(1985, 2, 10));
    EXPECT_EQ(vm->state().insuranceType(), InsuranceType::law);
    EXPECT_EQ(vm->insuranceCompanyController.text(), u"AOK Baden-Württemberg"_qs);
    EXPECT_EQ(vm->emailController.text(), QString());
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patientendaten wurden gescannt."_qs));
    EXPECT_EQ(closed, 1);
    // The debug lines name keys and counts, never what was read.
    const QString logged = log.lines().join(u'\n');
    EXPECT_TRUE(logged.contains(u"first_name"_qs)) << logged.toStdString();
    for (const QString& value : {u"Lea"_qs, u"Brandt"_qs, u"0085"_qs, u"AOK"_qs}) EXPECT_FALSE(logged.contains(value)) << value.toStdString();

    // The request: the type and the photo as JPEG, its longer edge 1600 pixels.
    const Json request = Json::parse(
        sql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'gemini_scan' ORDER BY id DESC LIMIT 1"_qs).toStdString());
    ASSERT_EQ(request.size(), 2u) << request.dump();
    EXPECT_EQ(request["type"], "patient_id");
    const QByteArray jpeg = QByteArray::fromBase64(QByteArray::fromStdString(request["image_base64"].get<std::string>()));
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(1600, 800));

    // No data, a refusal, the function not configured and an image that does not decode: the error,
    // the form unchanged, the scanner closed each time; an undecodable image never reaches the backend.
    scriptFunction("gemini_scan", Json{{"type", "patient_id"}}, 200, Json{{"ok", true}});
    await(vm->processPatientIdImage(png, scanner));
    scriptFunction("gemini_scan", Json{{"type", "patient_id"}}, 500, Json{{"error", "provider_failed"}, {"detail", "Lea Brandt"}});
    await(vm->processPatientIdImage(png, scanner));
    await(vm->processPatientIdImage(png, scanner));
    const int before = calls();
    await(vm->processPatientIdImage(QByteArray("kein Bild"), scanner));
    EXPECT_EQ(calls(), before);
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList(4, u"Fehler beim Scannen des Bildes."_qs));
    EXPECT_EQ(vm->lastNameController.text(), u"Brandt"_qs);
    EXPECT_EQ(closed, 5);
    EXPECT_FALSE(log.lines().join(u'\n').contains(u"Lea Brandt"_qs)) << "the failure body is not logged";

    // Usage recorded per scan; the patient is not saved.
    EXPECT_TRUE(spinUntil([&] {
        return sql(u"SELECT count(*) FROM public.tracking_event WHERE event = 'scanner_used' AND properties->>'type' = 'patient'"_qs) == u"5"_qs;
    }, 5000));
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);
}

TEST(PatientDetailViewModelITest, ADuplicateIsMergedAtTheBackendAndTheCacheReloaded) {
    Device d(u"Praxis Doppelt"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 target = addPatientRow(*d.client, d.practice.officeId, "Jörg", "Müller");
    const qint64 source = addPatientRow(*d.client, d.practice.officeId, " joerg", "MUELLER ");
    addPatientRow(*d.client, d.practice.officeId, "Jörg", "Muller");
    const QString office = QString::number(d.practice.officeId);
    sql(u"UPDATE public.patient SET city = 'Ulm' WHERE id = %1;"_qs.arg(source));
    sql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6);"_qs.arg(office).arg(source));
    d.load();
    const std::optional<Patient> stored = d.cached(target);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});

    const std::vector<Patient> candidates = await(vm->findDuplicateCandidates());
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].id, source);

    // Another practice's patient is refused, and nothing is reloaded.
    Device other(u"Praxis Fremd"_qs);
    const qint64 foreign = addPatientRow(*other.client, other.practice.officeId, "Jörg", "Müller");
    EXPECT_FALSE(await(vm->mergeDuplicateInto(foreign)));
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Zusammenführen fehlgeschlagen."_qs));

    EXPECT_TRUE(await(vm->mergeDuplicateInto(source)));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patienten zusammengeführt."_qs));
    EXPECT_EQ(d.backendRow(u"patient"_qs, source)["deleted"], true);
    // The moved prescription and the filled city reach the cache and the open page through its streams.
    EXPECT_TRUE(spinUntil([&] { return vm->state().prescriptions().size() == 1; }, 10000));
    EXPECT_TRUE(spinUntil([&] { return vm->state().patient()->patient.city == u"Ulm"; }, 10000));
    const std::optional<Patient> duplicate = d.cached(source);
    EXPECT_TRUE(!duplicate || duplicate->deleted);
    // The patient list follows the cache on its next emission; from then on the duplicate is no candidate.
    EXPECT_TRUE(spinUntil([&] { return await(vm->findDuplicateCandidates()).empty(); }, 10000));
    Device::settle(*vm);
}

TEST(PatientDetailViewModelITest, ATherapistCannotMerge) {
    Device d(u"Praxis Rollen"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 target = addPatientRow(*d.client, d.practice.officeId, "Anna", "Berg");
    const qint64 source = addPatientRow(*d.client, d.practice.officeId, "Anna", "Berg");
    d.load();
    TestClient therapistAccount = signedIn(addPracticeUser(d.practice.officeId, u"therapist"_qs));
    PatientServiceImpl asTherapist(d.sync.entities, d.details, *therapistAccount, [&]() -> OfficeService& { return d.sync.office; });
    auto deps = d.deps();
    deps.patients = &asTherapist;
    const std::optional<Patient> stored = d.cached(target);
    ASSERT_TRUE(stored);
    auto vm = std::make_unique<PatientDetailViewModel>(PatientWithDetails{.patient = *stored}, false, std::nullopt, std::nullopt,
                                                       std::move(deps));
    vm->attachContext(&d.screen);
    EXPECT_FALSE(await(vm->mergeDuplicateInto(source)));
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Zusammenführen fehlgeschlagen."_qs));
    EXPECT_EQ(d.backendRow(u"patient"_qs, source)["deleted"], false);
    Device::settle(*vm);
}

// The master-data page and the anamnesis page of the questionnaire walked through against the stand-in
// (the address lookup scripted), then what they proposed taken over here.
TEST(PatientDetailViewModelITest, AQuestionnaireWalkedThroughIsTakenOverHere) {
    Device d(u"Praxis am Seepark"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    sql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6);"_qs
            .arg(d.practice.officeId)
            .arg(patientId));
    const qint64 prescriptionId = sql(u"SELECT id FROM public.prescription WHERE patient_id = %1"_qs.arg(patientId)).toLongLong();
    d.load();
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    const PatientWithDetails patient{.patient = *stored};
    int locks = 0;

    PatientAnamneseViewModel::Dependencies a;
    a.forms = d.sync.entities.observe<AnamnesisForm>();
    a.getOfficeId = [&d] { return d.sync.office.getOfficeId(); };
    a.addAll = [&d](std::vector<PatientSignature> rows) { return d.sync.entities.addAll(std::move(rows)); };
    a.updatePrescription = [&d](qint64 id, Json fields) { return d.sync.entities.updateFields<Prescription>(id, std::move(fields)); };
    a.setQuestionnaireMode = [](bool) {};
    a.lock = [&locks] { ++locks; };
    a.toast = &d.toasts;
    std::unique_ptr<PatientAnamneseViewModel> anamnese;

    PatientQuestionnaireViewModel::Dependencies m;
    m.address = std::make_shared<AddressServiceImpl>(*d.client);
    m.office = d.sync.office.observeOffice();
    m.therapists = d.sync.entities.observe<Therapist>();
    m.getOfficeId = [&d] { return d.sync.office.getOfficeId(); };
    m.addSignatures = [&d](std::vector<PatientSignature> rows) { return d.sync.entities.addAll(std::move(rows)); };
    m.addReferral = [&d](PatientReferral row) { return d.sync.entities.add(std::move(row)); };
    m.setQuestionnaireMode = [](bool) {};
    m.lock = [&locks] { ++locks; };
    m.toast = &d.toasts;
    // The anamnesis page as the router would push it: filled in, then "Fertig".
    m.push = [&](QObject*, RouteValue route) -> QCoro::Task<QVariant> {
        const auto* args = route.args->as<PatientAnamneseRouteArgs>();
        EXPECT_TRUE(args);
        anamnese = std::make_unique<PatientAnamneseViewModel>(*args, a);
        anamnese->attachContext(&d.screen);
        QVariant result;
        QObject::connect(anamnese.get(), &PatientAnamneseViewModel::closeRequested, [&result](const QVariant& r) { result = r; });
        anamnese->descriptionAt(0)->setText(u"Knie rechts"_qs);
        anamnese->updatePainLevel(0, 7);
        anamnese->togglePainCharacter(0, u"stechend"_qs);
        anamnese->addBodyPoint(0, QVariantMap{{u"x"_qs, 0.42}, {u"y"_qs, 0.71}});
        anamnese->toggleCondition(u"Arthrose"_qs);
        co_await anamnese->mainFlow();
        co_return QVariant(result);
    };
    PatientQuestionnaireRouteArgs args{.patientWithDetails = patient, .pageOffset = 1, .pagesAfter = 1,
                                       .appointmentType = u"physiotherapie"_qs, .prescriptionId = prescriptionId};
    auto page = std::make_unique<PatientQuestionnaireViewModel>(args, m);
    page->attachContext(&d.screen);

    scriptFunction("lookup_address", Json{{"type", "locality"}, {"postal_code", "79098"}}, 200,
                   Json{{"ok", true},
                        {"results", Json::array({{{"postalCode", "79098"}, {"name", "Freiburg im Breisgau"},
                                                  {"municipality", {{"key", "08311000"}}}}})}});
    page->input(u"city"_qs)->setText(u""_qs);
    page->input(u"zip"_qs)->setText(u"79098"_qs);
    ASSERT_TRUE(spinUntil([&] { return page->input(u"city"_qs)->text() == u"Freiburg im Breisgau"; }, 10000));
    scriptFunction("lookup_address", Json{{"type", "streets"}, {"locality", "Freiburg im Breisgau"}}, 200,
                   Json{{"ok", true}, {"results", Json::array({{{"name", "Kaiser-Joseph-Straße"}}, {{"name", "Kaiser-Joseph-Straße"}},
                                                                {{"name", "Kaiserstuhlstraße"}}})}});
    page->input(u"street"_qs)->setText(u"Kaiser"_qs);
    ASSERT_TRUE(spinUntil([&] { return page->state().streetSuggestions().size() == 2; }, 10000));
    page->selectStreet(u"Kaiser-Joseph-Straße"_qs);
    page->input(u"houseNumber"_qs)->setText(u"12"_qs);
    page->referralName()->setText(u"Jonas Weber"_qs);
    QVariant closed;
    QObject::connect(page.get(), &PatientQuestionnaireViewModel::closeRequested, [&closed](const QVariant& r) { closed = r; });
    await(page->mainFlow());
    ASSERT_EQ(closed, QVariant(true)) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    EXPECT_EQ(locks, 0);

    // Each row once, with its review status; the prescription's anamnesis is marked.
    EXPECT_EQ(sql(u"SELECT string_agg(document_type || ':' || review_status, ',' ORDER BY id) FROM public.patient_signature "
                  u"WHERE patient_id = %1"_qs.arg(patientId)),
              u"anamnese:new,complaint_proposal:pending,questionnaire:pending"_qs);
    EXPECT_EQ(sql(u"SELECT anamnesis_completed_at IS NOT NULL FROM public.prescription WHERE id = %1"_qs.arg(prescriptionId)), u"t"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) || '/' || bool_or(contacted) FROM public.patient_referral WHERE patient_id = %1"_qs.arg(patientId)),
              u"1/false"_qs);
    EXPECT_EQ(FieldCrypto::instance().decrypt(sql(u"SELECT name FROM public.patient_referral WHERE patient_id = %1"_qs.arg(patientId))),
              u"Jonas Weber"_qs);

    // The patient page lists the changes and takes them over; the complaint becomes a record with its drawing.
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return vm->actionableProposalCount() == 2 && review.rows().size() >= 4; }, 10000));
    await(review.acceptAll());
    const Patient back = Patient::fromJson(d.backendRow(u"patient"_qs, patientId));
    EXPECT_EQ(std::tuple(back.zip, back.city, back.street, back.houseNumber),
              std::tuple(std::optional<QString>(u"79098"_qs), std::optional<QString>(u"Freiburg im Breisgau"_qs),
                         std::optional<QString>(u"Kaiser-Joseph-Straße"_qs), std::optional<QString>(u"12"_qs)));
    const qint64 complaintId = sql(u"SELECT id FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)).toLongLong();
    ASSERT_GT(complaintId, 0);
    const Complaint complaint = Complaint::fromJson(d.backendRow(u"pain_areas"_qs, complaintId));
    EXPECT_EQ(std::tuple(complaint.description, complaint.painLevel, complaint.painCharacter),
              std::tuple(u"Knie rechts"_qs, std::optional<qint64>(7), QStringList{u"stechend"_qs}));
    ASSERT_EQ(complaint.toNormalizedPoints().size(), 1u);
    EXPECT_NEAR(complaint.toNormalizedPoints()[0]->x(), 0.42, 1e-9);
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    anamnese.reset();
    page.reset();
    Device::settle(*vm);
}

}  // namespace
}  // namespace halvex
