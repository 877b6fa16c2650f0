// The report page's view model against the stand-in over a real encrypted cache: drafts in the
// device's preferences on an injected clock, the AI improvement against scripted answers of the
// backend's text function, and the save into the appointment row.
#include "ui/office/screens/patients/detail/appointmentdetail/report/report_view_model.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/messages/ai_text_helpers.h"
#include "data/services/preferences/preferences.h"
#include "data/services/report_drafts/report_draft_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/update_fields_checked.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

// Keeps tracked events in call order so a test can compare their number and payload; the other
// calls of the interface do nothing here.
struct RecordingTracking : TrackingService {
    std::vector<std::pair<QString, Json>> events;
    QCoro::Task<void> init() override { co_return; }
    void track(QString event, std::optional<Json> properties) override {
        // An event without properties is kept as a null Json, so a test compares plain pairs and
        // need not unwrap an optional.
        events.emplace_back(event, properties.value_or(Json()));
    }
    void trackAppointmentCreated(int) override {}
    void setPendingAppointmentSource(std::optional<QString>) override {}
    std::optional<QString> pendingAppointmentSource() const override { return std::nullopt; }
};

// The cipher is a function-local static because the draft service is given its address: it is
// built on first use and outlives the Device objects of the tests.
const FieldCrypto& crypto() {
    static const FieldCrypto c = FieldCrypto::fromHex(testKey('7'));
    return c;
}

// One signed-in desk with its own practice, cache and preferences. Members are built in
// declaration order and later ones use earlier ones: the client needs the practice's admin, the
// sync stack needs client and database, and the two ids at the end need practice and client. View
// models opened from it hold pointers into it, so they have to go first; the tests declare them
// after the Device.
struct Device {
    Practice practice = createPractice(u"Praxis Bericht"_qs);
    TestClient client = signedIn(practice.adminEmail);
    DatabaseFixture local;
    // The sync stack runs on real time, unlike the view model, so advancing the manual clock moves
    // the draft delay without touching the sync.
    SyncStack sync{*client, *local.db, TimerSource::system()};
    DisabledCrashReporter quiet;
    UniversalDetailsService details{quiet};
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{sync.entities, sync.links, details, local.db->appointmentDao(), store};
    InMemoryPreferences prefs;
    ReportDraftServiceImpl drafts{prefs, &crypto()};
    ReportImproverHelper improver{*client};
    RecordingTracking tracking;
    // Time for the view model passes only through advance(), which lets a test stand 1 ms before
    // the draft delay ends and then step over it.
    ManualTimerSource timers;
    RecordingToasts toasts;
    QObject screen;
    qint64 therapistId = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    qint64 patientId = addPatientRow(*client, practice.officeId, "Ida", "Brandt");

    // Inserts the row at the backend and then loads the table into the local cache. The default of
    // -1 day gives an appointment that has already started, which a report on a planned
    // appointment needs to complete it.
    qint64 addAppointment(const char* status, const char* report = nullptr, int days = -1) {
        // Counting in whole days at 09:00 local time keeps the start clearly past or future
        // whatever the hour of the run: -1 is yesterday morning, 1 is tomorrow morning.
        const Timestamp start = Timestamp::localFromParts(QDate::currentDate().addDays(days), QTime(9, 0));
        Json row{{"office_id", practice.officeId},
                 {"patient_id", patientId},
                 {"therapist_id", therapistId},
                 {"start", start.toIsoUtc().toStdString()},
                 {"end", start.addMicros(30 * 60'000'000LL).toIsoUtc().toStdString()},
                 {"status", status}};
        // Without a report the column is left out of the insert rather than sent as an empty text.
        if (report) row["report"] = report;
        const qint64 id = await(client->from(u"appointment"_qs).insert(row).select().single().rows())["id"].get<qint64>();
        // The insert went straight to the backend, so the cache learns of the row through this
        // load.
        EXPECT_TRUE(await(sync.entities.loadTable(u"appointment"_qs)));
        return id;
    }
    // Builds the view model as the opening page would. The status is what the opener believes,
    // passed separately from the stored row so that a test can make the two disagree.
    std::unique_ptr<ReportViewModel> open(qint64 id, const QString& status, std::optional<QString> report = std::nullopt,
                                          std::optional<QString> previous = std::nullopt,
                                          std::optional<QString> finding = std::nullopt) {
        auto vm = std::make_unique<ReportViewModel>(
            ReportViewModel::Inputs{.appointmentId = id,
                                    .appointmentStatus = status,
                                    .finding = finding,
                                    .initialReport = report,
                                    .previousReport = previous},
            ReportViewModel::Dependencies{.updateAppointment = [this](qint64 id, Json f) { return updateFieldsChecked<Appointment>(sync.entities, id, f); },
                                          .drafts = &drafts,
                                          .improve = [this](QString t, QString f) { return improver.improveReport(t, f); },
                                          .tracking = &tracking,
                                          .appointment = appointments.observeAppointment(id),
                                          .timers = &timers,
                                          .toast = &toasts});
        vm->attachContext(&screen);
        // The predicate never holds, so the event loop runs for the full wait; without it a test
        // would look at the view model before its restored draft or cached row is there.
        spinUntil([] { return false; }, 50);  // the draft read and the cached row arrive
        return vm;
    }
    // Reads through the draft service, so tests compare plain text although the preferences hold
    // it enciphered.
    std::optional<QString> draft(qint64 id) { return await(drafts.load(id)); }
    // Asks the backend and not the cache, so it shows what a save really wrote. A missing row
    // gives a default Appointment, which fails the comparisons instead of indexing into an empty
    // array.
    Appointment stored(qint64 id) {
        const Json rows = await(serviceClient()->from(u"appointment"_qs).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Appointment{} : Appointment::fromJson(rows[0]);
    }
    // The result the page was closed with; none when it did not close.
    static std::shared_ptr<std::optional<QVariant>> closes(ReportViewModel& vm) {
        // Two levels of "nothing" are kept apart: an empty optional means the page was not closed,
        // while an invalid QVariant inside it means closed without a result. The shared pointer
        // keeps the target alive for the connected lambda after this function returns.
        auto out = std::make_shared<std::optional<QVariant>>();
        QObject::connect(&vm, &ReportViewModel::closeRequested, [out](const QVariant& v) { *out = v; });
        return out;
    }
};

// Runs one appointment through three openings: type and leave, restore and discard, then open
// again with no draft left.
TEST(ReportViewModelITest, DraftsAreKeptAfterTheLastChangeAndOnLeavingAndRestoredOnTheNextOpening) {
    Device d;
    const qint64 id = d.addAppointment("completed", "Alt.");
    {
        auto vm = d.open(id, u"completed"_qs, u"Alt."_qs);
        EXPECT_FALSE(vm->state().draftRestored);
        vm->reportController.setText(u"Alt. Neu"_qs);
        d.timers.advance(300ms);
        vm->reportController.setText(u"Alt. Neuer Satz"_qs);
        // The second change came at 300 ms, so the write is due at 300 + 400 = 700 ms. This stops
        // at 699 ms, long after the 400 ms that the first change alone would have needed.
        d.timers.advance(399ms);
        EXPECT_EQ(d.draft(id), std::nullopt) << "the timer restarts with every change";
        d.timers.advance(1ms);
        EXPECT_EQ(d.draft(id), u"Alt. Neuer Satz"_qs);
        // Looks past the service at the raw preference to show that the text is not kept readable
        // on the device.
        EXPECT_TRUE(FieldCrypto::isEncrypted(d.prefs.getString(ReportDraftServiceImpl::keyFor(id)).value_or(QString())));
        // Leaving within 400 ms of the last keystroke still keeps it.
        vm->reportController.setText(u"Alt. Neuer Satz, ungekürzt  "_qs);
        // The timer has not fired for the last text, so the draft found afterwards can only come
        // from dispose() writing it.
        vm->dispose();
    }
    EXPECT_EQ(d.draft(id), u"Alt. Neuer Satz, ungekürzt  "_qs) << "stored untrimmed";
    auto vm = d.open(id, u"completed"_qs, u"Alt."_qs);
    EXPECT_EQ(vm->reportController.text(), u"Alt. Neuer Satz, ungekürzt  "_qs);
    EXPECT_TRUE(vm->state().draftRestored);
    // Restoring is a change like typing: written again after the delay, unchanged.
    d.timers.advance(400ms);
    EXPECT_EQ(d.draft(id), u"Alt. Neuer Satz, ungekürzt  "_qs);

    // "Entwurf verwerfen": back to the saved text, no notice, and no draft written afterwards.
    vm->reportController.setText(u"noch mehr"_qs);
    // A write for the last change is still pending here. Discarding has to drop that write as well
    // as the stored draft, or the timer would bring the draft back.
    await(vm->discardDraft());
    EXPECT_EQ(vm->reportController.text(), u"Alt."_qs);
    EXPECT_FALSE(vm->state().draftRestored);
    // Well beyond the 400 ms delay, so a write left pending, or one started by putting the saved
    // text back, would have shown itself by now.
    d.timers.advance(1000ms);
    vm->dispose();
    EXPECT_EQ(d.draft(id), std::nullopt);
    // A timer still counted here would be one that outlived its disposed view model.
    EXPECT_EQ(d.timers.activeTimers(), 0);
    EXPECT_FALSE(d.open(id, u"completed"_qs, u"Alt."_qs)->state().draftRestored);
}

// Covers the ways a draft ends without being shown: the user cancels, the stored draft matches the
// saved report, or typing leads back to the saved text.
TEST(ReportViewModelITest, CancelThrowsTheTextAwayAndAStaleDraftIsClearedUnshown) {
    Device d;
    const qint64 id = d.addAppointment("completed", "Bericht steht.");
    {
        auto vm = d.open(id, u"completed"_qs, u"Bericht steht."_qs);
        const auto closed = Device::closes(*vm);
        vm->reportController.setText(u"Wird verworfen"_qs);
        d.timers.advance(400ms);
        ASSERT_TRUE(d.draft(id));
        // Leaves one draft stored and a newer one pending, so cancelling has to deal with both.
        vm->reportController.setText(u"Wird verworfen, auch dies"_qs);
        await(vm->cancel(&d.screen));
        ASSERT_TRUE(closed->has_value());
        EXPECT_FALSE((*closed)->isValid()) << "closed without a result";
        // Disposing normally keeps unsaved text; after a cancel it must not, which the missing
        // draft below confirms.
        vm->dispose();
    }
    EXPECT_EQ(d.draft(id), std::nullopt);

    // A draft equal to the saved report (after trimming) is removed, not shown.
    await(d.drafts.save(id, u"  Bericht steht.\n"_qs));
    // The stored "  Bericht steht.\n" trims to the saved "Bericht steht.", so opening finds
    // nothing worth restoring.
    auto vm = d.open(id, u"completed"_qs, u"Bericht steht."_qs);
    EXPECT_FALSE(vm->state().draftRestored);
    EXPECT_EQ(vm->reportController.text(), u"Bericht steht."_qs);
    EXPECT_EQ(d.draft(id), std::nullopt);
    // Typing the saved text again clears rather than stores.
    vm->reportController.setText(u"Bericht steht. "_qs);
    d.timers.advance(400ms);
    EXPECT_EQ(d.draft(id), std::nullopt);
}

TEST(ReportViewModelITest, ThePreviousReportIsTakenOverTrimmed) {
    Device d;
    const qint64 id = d.addAppointment("planned");
    // A previous report of blanks counts as none. This view model is disposed before the next
    // opens because both work on the draft of the same appointment.
    auto none = d.open(id, u"planned"_qs, std::nullopt, u"   "_qs);
    EXPECT_FALSE(none->hasPreviousReport());
    none->dispose();
    auto vm = d.open(id, u"planned"_qs, std::nullopt, u"\n Vorbericht: Knie frei beweglich. \n"_qs);
    ASSERT_TRUE(vm->hasPreviousReport());
    vm->applyPreviousReport();
    EXPECT_EQ(vm->reportController.text(), u"Vorbericht: Knie frei beweglich."_qs);
    // Taking over the previous report changes the text like typing does, so it becomes a draft
    // after the same delay.
    d.timers.advance(400ms);
    EXPECT_EQ(d.draft(id), u"Vorbericht: Knie frei beweglich."_qs);
}

TEST(ReportViewModelITest, TheAiImprovementUsesTheBackendsTextFunction) {
    Device d;
    const qint64 id = d.addAppointment("planned");
    auto vm = d.open(id, u"planned"_qs, std::nullopt, std::nullopt, u"  "_qs);
    // Counts the improvement requests logged at the backend, which shows what was really sent and
    // not just what the view model reports.
    const auto calls = [] {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'gemini_text' "
                  u"AND request->>'operation' = 'improve_report'"_qs)
            .trimmed()
            .toInt();
    };
    // The log may already hold calls, so the checks compare against this starting count and not
    // against zero.
    const int before = calls();

    // Without text nothing is sent.
    vm->reportController.setText(u"   "_qs);
    await(vm->improveReportWithAi(&d.screen));
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Bitte zuerst einen Berichtstext eingeben."_qs});
    EXPECT_EQ(calls(), before);
    EXPECT_TRUE(d.tracking.events.empty());

    struct Case {
        const char* name;
        int status;
        Json body;
        QString text;   // the field afterwards
        QString toast;  // kind: message
    };
    const QString input = u"knie besser, übungen gemacht"_qs;
    // One answer per outcome: a usable text loses its code fence and bold heading, a blank answer
    // and a server error leave the typed text in the field, each with its own message.
    const std::vector<Case> cases{
        {"text", 200, Json{{"text", "```markdown\n**Physiotherapiebericht**\nKnie deutlich besser.\n```"}},
         u"Knie deutlich besser."_qs, u"info: Bericht mit KI verbessert."_qs},
        {"blank", 200, Json{{"text", "  \n "}}, input, u"error: KI konnte keinen Bericht erzeugen."_qs},
        {"failure", 500, Json{{"error", "quota"}}, input, u"error: KI-Verbesserung fehlgeschlagen."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts are cleared for each case because exactly one is expected per run.
        d.toasts.shown.clear();
        // The blanks around the input let the logged request further down prove that it is trimmed
        // before sending.
        vm->reportController.setText(u"  "_qs + input + u" "_qs);
        scriptFunction("gemini_text", Json{{"operation", "improve_report"}}, c.status, c.body);
        // The task is started but not yet awaited. A QCoro task runs at once up to its first
        // suspension, so the running flag is already set on the next line.
        auto running = vm->improveReportWithAi(&d.screen);
        EXPECT_TRUE(vm->isAiRunning());
        await(vm->improveReportWithAi(&d.screen));  // ignored while running
        await(std::move(running));
        EXPECT_FALSE(vm->isAiRunning());
        EXPECT_EQ(vm->reportController.text().trimmed(), c.text);
        ASSERT_EQ(d.toasts.shown.size(), 1u);
        EXPECT_EQ(d.toasts.shown[0].kind + u": "_qs + d.toasts.shown[0].message, c.toast);
    }
    // Six presses over three cases make three requests, as the second press of each case sends
    // nothing.
    EXPECT_EQ(calls(), before + 3);
    // The input goes trimmed; a finding of blanks is left out.
    const QString last = StandIn::instance()
                             .psql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'gemini_text' "
                                   u"ORDER BY id DESC LIMIT 1"_qs)
                             .trimmed();
    const Json request = Json::parse(last.toStdString());
    EXPECT_EQ(request["input"], input.toStdString());
    EXPECT_FALSE(request.contains("finding"));
    // One event per started improvement, even when the answer is blank or fails; the refused blank
    // text and the ignored presses add none.
    ASSERT_EQ(d.tracking.events.size(), 3u);
    EXPECT_EQ(d.tracking.events[0].first, u"scanner_used"_qs);
    EXPECT_EQ(d.tracking.events[0].second, Json({{"type", "ki"}}));
}

// Each case stores an appointment, opens it with the opener's status, saves a text and checks row,
// toast, close result and draft together.
TEST(ReportViewModelITest, SavingWritesTheReportAndCompletesOnlyAStillPlannedAppointment) {
    Device d;
    struct Case {
        const char* name;
        const char* storedStatus;  // at the backend and in the cache when saving
        const char* openedStatus;  // as the opener read it
        QString text;
        const char* statusAfter;
        int days = -1;  // the appointment's day from today
    };
    const std::vector<Case> cases{
        {"planned", "planned", "planned", u"  Gut mobilisiert. \n"_qs, "completed"},
        {"completed", "completed", "completed", u"Nachtrag"_qs, "completed"},
        {"empty text", "planned", "planned", u"   "_qs, "planned"},
        {"canceled meanwhile", "canceledByPatient", "planned", u"Text"_qs, "canceledByPatient"},
        // Written ahead: a report does not make tomorrow's appointment one that took place.
        {"planned for tomorrow", "planned", "planned", u"Vorab notiert."_qs, "planned", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = d.addAppointment(c.storedStatus, nullptr, c.days);
        // Saving judges the status by the cached row, so the test waits until the row is there.
        // The outer optional is the stream's first value, the inner one the row itself.
        ASSERT_TRUE(spinUntil([&] {
            const auto cached = await(d.appointments.observeAppointment(id).first());
            return cached && *cached;
        }, 5000));
        auto vm = d.open(id, QString::fromUtf8(c.openedStatus));
        const auto closed = Device::closes(*vm);
        d.toasts.shown.clear();
        vm->reportController.setText(c.text);
        // Lets the draft of a non-blank text be stored first, so that its absence at the end shows
        // the save removed it.
        d.timers.advance(400ms);
        // Two seconds of leeway, in microseconds, so that a small clock difference or rounding of
        // the stored time does not fail the comparison below.
        const Timestamp before = Clock::nowUtc().addMicros(-2'000'000);
        // Started without awaiting, so the saving flag can be seen and a second press made while
        // the first save is under way.
        auto first = vm->saveReport(&d.screen);
        EXPECT_TRUE(vm->state().isSaving);
        await(vm->saveReport(&d.screen));  // a second press while saving does nothing
        await(std::move(first));
        EXPECT_FALSE(vm->state().isSaving);
        const Appointment a = d.stored(id);
        EXPECT_EQ(a.report.value_or(u"<none>"_qs), c.text.trimmed());
        ASSERT_TRUE(a.reportUpdatedAt);
        EXPECT_FALSE(*a.reportUpdatedAt < before);
        // In the cancelled case the opener still says planned, yet the cancellation stays: the
        // cached status wins over the one passed in.
        EXPECT_EQ(a.status, QString::fromUtf8(c.statusAfter));
        EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Bericht gespeichert."_qs});
        ASSERT_TRUE(closed->has_value());
        EXPECT_EQ(**closed, QVariant(c.text.trimmed()));
        EXPECT_EQ(d.draft(id), std::nullopt);
        EXPECT_FALSE(vm->state().draftRestored);
    }
}

TEST(ReportViewModelITest, AFailedSaveKeepsThePageAndItsDraft) {
    Device d;
    const qint64 id = d.addAppointment("planned");
    auto vm = d.open(id + 100000, u"planned"_qs);  // no such row: the backend changes nothing
    const auto closed = Device::closes(*vm);
    vm->reportController.setText(u"Bleibt als Entwurf"_qs);
    // Stores the draft before the save, so the last check shows that a failed save leaves it in
    // place.
    d.timers.advance(400ms);
    await(vm->saveReport(&d.screen));
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Bericht konnte nicht gespeichert werden."_qs});
    EXPECT_FALSE(closed->has_value());
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(d.draft(id + 100000), u"Bleibt als Entwurf"_qs);
}


// The appointment was deleted at another desk while its report was written: the save says so, reports
// no error, and the text stays as a draft.
TEST(ReportViewModelITest, SavingTheReportOfAnAppointmentDeletedElsewhereSaysSo) {
    Device d;
    const qint64 id = d.addAppointment("planned");
    auto vm = d.open(id, u"planned"_qs);
    const auto closed = Device::closes(*vm);
    vm->reportController.setText(u"Bleibt als Entwurf"_qs);
    d.timers.advance(400ms);
    // Marks the row deleted directly in the database, past the device's own services, as another
    // desk's deletion would come about.
    StandIn::instance().psql(u"UPDATE public.appointment SET deleted = true WHERE id = %1"_qs.arg(id));
    await(vm->saveReport(&d.screen));
    // Comparing the whole list also rules out a second toast, such as the general save error.
    EXPECT_EQ(d.toasts.shown, (std::vector<RecordedToast>{{u"blocked"_qs, u"Der Termin wurde inzwischen gelöscht."_qs}}));
    EXPECT_TRUE(d.toasts.reported.isEmpty());
    EXPECT_FALSE(closed->has_value());
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(d.draft(id), u"Bleibt als Entwurf"_qs);
}

}  // namespace
}  // namespace halvex
