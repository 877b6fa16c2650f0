// The complaints pages against the stand-in over a real encrypted cache: a complaint drawn and saved
// (once, however often "Speichern" is pressed) lands enciphered in "pain_areas" with the stroke JSON;
// the list follows it, completes, re-activates and deletes it.
#include "ui/office/screens/patients/detail/complaints/complaints_view_model.h"
#include "ui/office/screens/patients/detail/complaints/create_complaint_view_model.h"

#include "data/services/complaint/complaint_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/patient/patient_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One signed-in desk for the complaints pages. The view models it hands out keep pointers to its
// services and toasts, so they must be destroyed before it; the tests declare them after the
// Device.
struct Device {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    DisabledCrashReporter quiet;
    UniversalDetailsService details{quiet};
    std::unique_ptr<ComplaintServiceImpl> complaints;
    std::unique_ptr<PatientServiceImpl> patients;
    RecordingToasts toasts;
    QObject screen;

    // Members are initialised in declaration order, so the practice exists before the client signs
    // in and the database before the sync stack refers to it. The two services follow in the body,
    // once the stack is complete.
    explicit Device(const QString& name)
        : practice(createPractice(name)), client(signedIn(practice.adminEmail)), sync(*client, *local.db, TimerSource::system()) {
        complaints = std::make_unique<ComplaintServiceImpl>(sync.entities, *client, local.db->complaintDao());
        patients = std::make_unique<PatientServiceImpl>(sync.entities, details, *client,
                                                        [this]() -> OfficeService& { return sync.office; });
    }
    // Runs the event loop before the members are destroyed, so work still queued finds the
    // services and the database alive.
    ~Device() { spinFor(300); }

    // Fills the cache with the office and the tables the pages read; a table that fails to load is
    // named in the message.
    void load() {
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"pain_areas"_qs})
            EXPECT_TRUE(await(sync.entities.loadTable(table))) << table.toStdString();
    }
    // A form as the page opens it. It shares the Device's toasts, so messages add up over a test.
    std::unique_ptr<CreateComplaintViewModel> form(qint64 patientId) {
        auto vm = std::make_unique<CreateComplaintViewModel>(
            patientId, CreateComplaintViewModel::Dependencies{.complaints = complaints.get(),
                                                              .officeId = [this] { return sync.office.getOfficeId(); },
                                                              .toast = &toasts});
        vm->attachContext(&screen);
        return vm;
    }
    std::unique_ptr<ComplaintsViewModel> list(qint64 patientId) {
        auto vm = std::make_unique<ComplaintsViewModel>(
            patientId, ComplaintsViewModel::Dependencies{.complaints = complaints.get(),
                                                         .patient = patients->observePatientWithDetailsById(patientId),
                                                         .toast = &toasts});
        vm->attachContext(&screen);
        return vm;
    }
    // Reads the patient's rows at the backend without filtering out deleted ones, which the check
    // after a deletion relies on.
    Json backendRows(qint64 patientId) {
        return await(serviceClient()->from(u"pain_areas"_qs).select().eq(u"patient_id"_qs, patientId).rows());
    }
};

TEST(ComplaintsITest, ADrawnComplaintIsStoredOnceWithItsStrokes) {
    Device d(u"Praxis Am Deich"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    d.load();

    auto vm = d.form(patientId);
    // Counts close requests from before the refused save, so the single one expected later also
    // shows that the refusal did not close the page.
    QSignalSpy closed(vm.get(), &CreateComplaintViewModel::closeRequested);
    // Blanks only and no drawing: refused.
    vm->description.setText(u"   "_qs);
    await(vm->save());
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Bitte Beschreibung oder Beschwerde angeben."_qs));
    EXPECT_TRUE(d.backendRows(patientId).empty());

    vm->description.setText(u"  Rücken unten  "_qs);
    // An empty point ends a stroke. The second of two in a row adds no empty stroke, and a stroke
    // of a single point is kept, so these six entries give two strokes of two points and one
    // point.
    for (const auto& p : BodyPoints{QPointF(0.2, 0.3), QPointF(0.25, 0.35), std::nullopt, std::nullopt, QPointF(0.6, 0.5),
                                    std::nullopt})
        vm->addBodyPoint(p);
    // Toggling "stechend" twice selects and unselects it, which leaves "ziehend" alone in the
    // stored row.
    vm->togglePainCharacter(u"stechend"_qs);
    vm->togglePainCharacter(u"ziehend"_qs);
    vm->togglePainCharacter(u"stechend"_qs);
    vm->updateDuration(u"1–4 Wochen"_qs);
    // The slider's fraction is rounded to a whole level: 6.6 is stored as 7.
    vm->updatePainLevel(6.6);
    vm->updateOperated(true);
    // Two presses in a row: the second one finds the first still saving.
    QCoro::Task<void> first = vm->save();
    QCoro::Task<void> second = vm->save();
    await(std::move(first));
    await(std::move(second));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Beschwerde gespeichert."_qs));
    // The flag stays set after a successful save, so a late press while the page closes cannot
    // store the complaint again.
    EXPECT_TRUE(vm->state().isSaving);

    const Json rows = d.backendRows(patientId);
    ASSERT_EQ(rows.size(), 1u);
    // Enciphered at rest: neither the description nor the drawing is readable in the row.
    EXPECT_EQ(rows[0]["description"].dump().find("Rücken"), std::string::npos);
    EXPECT_EQ(rows[0]["data"].dump().find("strokes"), std::string::npos);
    // Reading the row through the entity gives the plain values back, so the remaining checks
    // compare readable text.
    const Complaint stored = Complaint::fromJson(rows[0]);
    EXPECT_EQ(stored.description, u"Rücken unten"_qs);
    EXPECT_EQ(stored.complaintDuration, u"1–4 Wochen"_qs);
    EXPECT_EQ(stored.painLevel, 7);
    EXPECT_EQ(stored.painCharacter, QStringList{u"ziehend"_qs});
    EXPECT_TRUE(stored.operated);
    EXPECT_FALSE(stored.isCompleted);
    EXPECT_EQ(stored.officeId, d.practice.officeId);
    EXPECT_EQ(stored.data, Json::parse(R"({"v":1,"strokeWidth":18,"strokes":[[{"x":0.2,"y":0.3},{"x":0.25,"y":0.35}],[{"x":0.6,"y":0.5}]]})"));
}

TEST(ComplaintsITest, TheListFollowsCompletionReactivationAndDeletion) {
    Device d(u"Praxis Kastanienhof"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Max", "Kurz");
    d.load();
    {
        // The form lives in its own scope and is gone before the list opens, as it would be after
        // closing the page.
        auto form = d.form(patientId);
        // A description without a drawing stores no strokes.
        form->description.setText(u"Nacken"_qs);
        await(form->save());
    }
    auto list = d.list(patientId);
    // Complaints and patient arrive through separate streams in no fixed order, so the wait covers
    // both before the title is built.
    ASSERT_TRUE(spinUntil([&] { return list->state().complaints.size() == 1 && list->state().patient; }, 5000));
    EXPECT_EQ(complaintsTitle(list->state().patient), u"Max Kurz' Beschwerden"_qs);
    // A copy, because the list's state is replaced with each update and this value is used again
    // at the end of the test.
    const Complaint c = list->state().complaints.front();
    EXPECT_EQ(c.data["strokes"], Json::array());
    // The form's untouched level is 5.
    EXPECT_EQ(c.painLevel, 5);
    EXPECT_FALSE(complaintCardValues(c)[u"hasDrawing"_qs].toBool());

    await(list->toggleCompleted(c));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Beschwerde abgeschlossen."_qs));
    // The toast is there when the toggle returns, but the list follows through the cache, so its
    // new state has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return !list->state().complaints.empty() && list->state().complaints.front().isCompleted; }));
    await(list->toggleCompleted(list->state().complaints.front()));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Beschwerde wieder aktiviert."_qs));
    ASSERT_TRUE(spinUntil([&] { return !list->state().complaints.front().isCompleted; }));

    await(list->deleteComplaint(list->state().complaints.front()));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Beschwerde gelöscht."_qs));
    ASSERT_TRUE(spinUntil([&] { return list->state().complaints.empty(); }));
    // Deleting marks the row instead of removing it: the list is empty while the backend still has
    // the row with its flag set.
    EXPECT_TRUE(Complaint::fromJson(d.backendRows(patientId)[0]).deleted);

    // A complaint that is gone at the backend: the toggle reports the failure.
    Complaint missing = c;
    missing.id = 987654321;
    await(list->toggleCompleted(missing));
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Beschwerde konnte nicht aktualisiert werden."_qs));
}

}  // namespace
}  // namespace halvex
