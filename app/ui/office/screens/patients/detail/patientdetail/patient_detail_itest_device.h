/*
 * Builds a complete patient page environment for integration tests: a backend practice, a
 * signed-in client, a local cache, the sync layer and the services over them. A test adds its
 * backend rows, calls load to bring them into the cache, and then creates a view model from the
 * dependencies handed out here. What the page would show or open lands in plain fields that the
 * test reads afterwards. The view model receives pointers into the device, so it has to be
 * destroyed first.
 */
#pragma once

// The integration tests' device of the patient page: a practice at the stand-in (or another device of
// one), a signed-in device over a real encrypted cache with realtime on, the services the page uses,
// and the page's dialogs and navigation recorded.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/shared/navigation/route_args.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex::test {

// A query at the stand-in's database; its answer trimmed.
inline QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// The order of the members matters: they are initialised from top to bottom and destroyed in
// reverse. The client signs in with the practice's address, the sync stack works on the client and
// the local database, and the services refer to the sync stack, so each of these stands below what
// it needs.
struct PatientDetailDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    DisabledCrashReporter quiet;
    // Takes a reference to `quiet`, which therefore has to be declared above it.
    UniversalDetailsService details{quiet};
    AppointmentEventStore store;
    // The services held by pointer are created in the constructor body, once the sync stack
    // exists, and are gone before `store`, `details` and `sync`, which they were given.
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
    // Read when a prompt is shown, not when the dependencies are made, so a test can change it
    // between two prompts on the same view model.
    PrescriptionPromptChoice promptChoice = PrescriptionPromptChoice::none;
    QString promptCount;
    std::vector<PrescriptionPromptRequest> prompts;
    std::vector<QString> qrLinks;
    // The copy action the page passed along with its last QR dialog; a test runs it to play the
    // button press and then looks at `clipboard`.
    std::function<void()> qrCopy;
    QString clipboard;

    explicit PatientDetailDevice(const QString& name, std::optional<QString> email = std::nullopt)
        : PatientDetailDevice(createPractice(name), std::move(email)) {}
    // Another device of a practice.
    PatientDetailDevice(Practice existing, std::optional<QString> email)
        : practice(std::move(existing)),
          client(signedIn(email.value_or(practice.adminEmail))),
          sync(*client, *local.db, TimerSource::system()),
          address(*client) {
        // The services share one entity layer and one cache, so a change written by one can be
        // seen by the others.
        appointments = std::make_unique<AppointmentServiceImpl>(sync.entities, sync.links, details, local.db->appointmentDao(), store);
        prescriptions = std::make_unique<PrescriptionServiceImpl>(sync.entities, sync.links, details);
        // The office service is handed over as a function that looks it up on each call. This
        // lambda and those below capture `this`, so the device has to stay at the address where it
        // was built.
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
    ~PatientDetailDevice() { spinFor(300); }

    void load() {
        // The office is loaded before the tables, and the realtime subscription starts last, on a
        // cache that is already filled.
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"prescription"_qs, u"appointment"_qs, u"invoice"_qs,
                                     u"sent_email"_qs, u"pain_areas"_qs, u"patient_referral"_qs, u"patient_signature"_qs,
                                     u"office_document"_qs, u"anamnesis_form"_qs, u"patient_images"_qs})
            EXPECT_TRUE(await(sync.entities.loadTable(table))) << table.toStdString();
        // Of the tables loaded above, `patient` alone gets a subscription here. The wait of up to
        // 10 seconds for the joined channel keeps a test from changing a patient before the device
        // listens.
        sync.entities.startSubscription<Patient>();
        EXPECT_TRUE(spinUntil([&] {
            auto* c = sync.entities.channelSupervisor().channel(u"patient"_qs);
            return c && c->isJoined();
        }, 10000));
    }

    // Hands out raw pointers and lambdas bound to this device and gives up no ownership. A test
    // may replace single entries in the returned value before it builds a view model from it, as
    // for the media dialogs.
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
                    // The request is recorded before the count is filled in. The count is reached
                    // through a pointer, so the text set here is what the caller finds after the
                    // prompt, just as if a user had typed it.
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
    // Opens the page for a patient, or for a new one when `p` is empty. The wait needs at least
    // one therapist in the state within 5 seconds, so tests add one before load; a timeout marks
    // the test as failed but still returns the view model.
    std::unique_ptr<PatientDetailViewModel> open(std::optional<PatientWithDetails> p) {
        auto vm = std::make_unique<PatientDetailViewModel>(std::move(p), false, std::nullopt, std::nullopt, deps());
        vm->attachContext(&screen);
        EXPECT_TRUE(spinUntil([&] { return !vm->state().therapists().empty(); }, 5000));
        return vm;
    }
    // The media load a saved patient starts runs to its end before the services go.
    static void settle(PatientDetailViewModel& vm) { EXPECT_TRUE(spinUntil([&] { return !vm.isLoadingImages; }, 10000)); }
    // Reads the device's own cache, where backendRow below asks the backend; comparing the two
    // shows whether a change has travelled from one to the other.
    std::optional<Patient> cached(qint64 id) { return await(local.db->patientsDao().getById(id)); }
    // Gives a default Json when no row has that id, so a test can check for a deleted row without
    // indexing an empty list.
    Json backendRow(const QString& table, qint64 id) {
        const Json rows = await(serviceClient()->from(table).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Json() : rows[0];
    }
};

}  // namespace halvex::test
