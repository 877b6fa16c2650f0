// The practice screen's settings and meetings against the stand-in over a real encrypted cache: every
// choice is shown at once, written (also when chosen again) with its toast and taken back when the
// backend refuses it; the planning mode asks first, the grid changes once stored, and a meeting is
// deleted only after the question.
#include "ui/office/screens/office/office_view_model.h"

#include "data/database/daos/office_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/services/office/office_meeting_writer.h"
#include "data/services/office/office_settings_writer.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One desk signed in to a practice, with its own client, encrypted cache, sync stack and view
// model, so that a test can run two of them side by side. Members are built in the order they
// stand and destroyed in reverse: the view model comes after the toasts, the settings writer and
// the sync stack it works with, and so is gone before them.
struct OfficeDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    std::shared_ptr<OfficeSettingsWriter> settings;
    QStringList salutations;
    // What the question gets as its answer. It is read when the question is asked, so a test sets
    // it before the action; the default confirms.
    std::optional<bool> answer = true;
    std::vector<DialogAlertArgs> asked;
    // Counts the PATCH requests to the office table alone; a meeting's write does not raise it.
    int patches = 0;
    std::unique_ptr<OfficeViewModel> vm;
    QObject screen;

    // The sync stack needs the client and the local database, and the settings writer needs the
    // sync stack, which is why the members stand in this order.
    explicit OfficeDevice(const QString& email)
        : client(signedIn(email)),
          sync(*client, *local.db, TimerSource::system()),
          settings(std::make_shared<OfficeSettingsWriter>(sync.entities, local.db->officeDao(), sync.office)) {
        // The record has to be in the cache before the view model watches it, or the wait at the
        // end of this constructor would have nothing to find.
        await(sync.office.initialLoadFromRemote());
        // The count looks at method and path, not at the answer, so it says how often a write was
        // tried rather than how often it succeeded.
        client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == "PATCH" && r.path == u"/rest/v1/office") ++patches;
            co_return;
        });
        vm = std::make_unique<OfficeViewModel>(
            OfficeViewModel::Dependencies{.office = sync.office.observeOffice(),
                                          .meetings = sync.children.observe<TherapistMeeting>(),
                                          .settings = settings,
                                          .meetingWriter = std::make_shared<OfficeMeetingWriter>(
                                              sync.children, local.db->therapistMeetingDao(), sync.office, toasts),
                                          .applySalutation = [this](const QString& p) { salutations << p; },
                                          .alert = [this](DialogAlertArgs a) -> QCoro::Task<std::optional<bool>> {
                                              // The question is recorded before it is answered, so
                                              // a declined one can be checked as well.
                                              asked.push_back(a);
                                              co_return std::optional<bool>(answer);
                                          },
                                          .toast = &toasts});
        vm->attachContext(&screen);
        // An EXPECT, since the fatal ASSERT macros return from the function and cannot stand in a
        // constructor. If the record is missing, the test goes on and fails further down too.
        EXPECT_TRUE(spinUntil([this] { return vm->state().hasOffice(); }));
    }
    // The body runs before any member is destroyed: work still queued in the event loop gets 200
    // ms to end while the view model, the sync stack and the cache are there.
    ~OfficeDevice() { spinFor(200); }

    // Reads the same map the screen gets. A key missing from it gives an invalid QVariant, so a
    // misspelt key fails against any expected text.
    QVariant shown(const char* key) const { return vm->state().settings().value(QString::fromUtf8(key)); }
    // Without an info toast the index is -1, for which value() gives an empty string instead of
    // failing; the meeting test relies on this while it waits for its first toast.
    QString lastInfo() const { return toasts.of(u"info"_qs).value(toasts.of(u"info"_qs).size() - 1); }
};

TEST(OfficeViewModelItest, EachChoiceShowsFirstIsWrittenWithItsToastAlsoWhenChosenAgain) {
    const Practice practice = createPractice(u"Praxis Auswahl"_qs);
    OfficeDevice d(practice.adminEmail);
    struct Case {
        const char* setting;
        const char* value;
        const char* column;
        // What the backend's column holds afterwards. Null stands for a mode that was switched
        // off, and it also skips the check before the answer in the loop below.
        Json stored;
        const char* toast;
    };
    // The rows build on each other, as one device runs through them in order: "disabled" follows
    // "enabled", and "off" ends the online booking. That last row reads another column than the
    // two before it. The weekends stand there twice on purpose: the second choice equals the
    // stored value and still has to give a PATCH and a toast.
    const Case cases[] = {
        {"salutationPolicy", "formal", "patient_salutation", "formal", "Patienten-Anrede wurde aktualisiert."},
        {"homeVisits", "enabled", "home_visits_enabled", true, "Hausbesuche aktiviert."},
        {"homeVisits", "disabled", "home_visits_enabled", false, "Hausbesuche deaktiviert."},
        {"noShowFee", "fixed", "no_show_fee_mode", "fixed", "Ausfallhonorar gespeichert."},
        {"noShowFee", "off", "no_show_fee_mode", nullptr, "Ausfallhonorar deaktiviert."},
        {"onlineBooking", "instant", "online_booking_auto_confirm", true, "Online-Buchung: Sofortbuchung."},
        {"onlineBooking", "confirm", "online_booking_auto_confirm", false, "Online-Buchung: Mit Bestätigung."},
        {"onlineBooking", "off", "online_booking_enabled", false, "Online-Buchung: Online-Buchung aus."},
        {"insuranceScope", "private_only", "gkv_enabled", false, "Abrechnung: Nur privat."},
        {"insuranceScope", "statutory_only", "gkv_enabled", true, "Abrechnung: Nur gesetzlich."},
        {"letterStationery", "ownStationery", "uses_own_letter_stationery", true,
         "Briefe werden ohne Briefkopf und Fußzeile erstellt (eigenes Briefpapier)."},
        {"letterStationery", "generated", "uses_own_letter_stationery", false,
         "Briefe werden wieder mit Briefkopf und Fußzeile erstellt."},
        {"scanEngine", "ocr", "scan_engine", "ocr", "Rezept-Scan: Texterkennung (OCR)."},
        {"weekends", "allowed", "show_weekends", true, "Wochenenden-Einstellung wurde aktualisiert."},
        {"weekends", "allowed", "show_weekends", true, "Wochenenden-Einstellung wurde aktualisiert."},
        {"roomManagement", "enabled", "room_management_enabled", true, "Raumverwaltung aktiviert."},
        {"durationPreset", "always_half_hour", "appointment_duration_preset", "always_half_hour",
         "Terminlängen-Voreinstellung wurde aktualisiert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
        // Counting from here makes each row ask for exactly one PATCH, whatever the rows before it
        // have sent.
        const int before = d.patches;
        // A QCoro task starts at once and runs to its first real wait. When select returns, the
        // choice is therefore on screen while the answer is still to come, and the task is kept to
        // be awaited after that check.
        auto running = d.vm->select(QString::fromUtf8(c.setting), QString::fromUtf8(c.value));
        // Shown before the backend answered (a mode switched off shows once the stored record is back).
        if (!c.stored.is_null()) EXPECT_EQ(d.shown(c.setting), QString::fromUtf8(c.value));
        await(std::move(running));
        EXPECT_EQ(d.patches, before + 1);
        EXPECT_EQ(d.lastInfo(), QString::fromUtf8(c.toast));
        // Read from the backend's table and not from the cache, so a value that was only shown on
        // this desk would not pass.
        EXPECT_EQ(readRow("office", practice.officeId)[c.column], c.stored);
        // Shown again after the write, now with the stored record coming back through the cache,
        // which can take a few turns of the event loop. A failure ends the test, because the next
        // row starts from this one.
        ASSERT_TRUE(spinUntil([&] { return d.shown(c.setting) == QString::fromUtf8(c.value); }));
    }
    // One row of the table chose a salutation, so exactly one was applied: no other setting may
    // reach applySalutation.
    EXPECT_EQ(d.salutations, QStringList{u"formal"_qs});
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty());
}

TEST(OfficeViewModelItest, AChoiceTheBackendRefusesIsTakenBackWithItsErrorToast) {
    const Practice practice = createPractice(u"Praxis Empfang"_qs);
    // A receptionist may not change the practice's settings: the backend refuses.
    OfficeDevice d(addPracticeUser(practice.officeId, u"receptionist"_qs));
    auto running = d.vm->select(u"roomManagement"_qs, u"enabled"_qs);
    // The refused choice is shown first like an accepted one; the setting's text and the flag
    // behind the rooms have to change together, here and when it is taken back.
    EXPECT_EQ(d.shown("roomManagement"), u"enabled"_qs);
    EXPECT_TRUE(d.vm->state().roomManagementEnabled());
    await(std::move(running));
    EXPECT_EQ(d.shown("roomManagement"), u"disabled"_qs);
    EXPECT_FALSE(d.vm->state().roomManagementEnabled());
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Raumverwaltung konnte nicht gespeichert werden."_qs});
    EXPECT_TRUE(d.toasts.of(u"info"_qs).isEmpty());
    // Compared as "not true", so a column that is false and one that was left null both pass.
    EXPECT_NE(readRow("office", practice.officeId)["room_management_enabled"], true);

    // From here on only the end is looked at: the value before the choice is back, and the toast
    // names the setting that was refused.
    await(d.vm->select(u"scanEngine"_qs, u"ocr"_qs));
    EXPECT_EQ(d.shown("scanEngine"), u"ai"_qs);
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Rezept-Scan-Einstellung konnte nicht gespeichert werden."_qs);
    await(d.vm->select(u"slotLength"_qs, 30));
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Terminraster konnte nicht gespeichert werden."_qs);
    // The question has to be confirmed, or the mode would stay "fixed" without the backend having
    // been asked, and the error toast would not come.
    d.answer = true;
    await(d.vm->select(u"schedulingMode"_qs, u"roster"_qs));
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Planungsart konnte nicht geändert werden."_qs);
    EXPECT_EQ(d.shown("schedulingMode"), u"fixed"_qs);
}

TEST(OfficeViewModelItest, ThePlanningModeAsksFirstAndTheGridFollowsTheStoredRecord) {
    const Practice practice = createPractice(u"Praxis Planung"_qs);
    OfficeDevice d(practice.adminEmail);

    // The current mode asks nothing and writes nothing.
    await(d.vm->select(u"schedulingMode"_qs, u"fixed"_qs));
    EXPECT_TRUE(d.asked.empty());
    EXPECT_EQ(d.patches, 0);

    // Declining has to leave no trace but the question itself: no PATCH and the old mode on
    // screen.
    d.answer = false;
    await(d.vm->select(u"schedulingMode"_qs, u"roster"_qs));
    // Has to end the test when it fails, since the lines below read the first entry.
    ASSERT_EQ(d.asked.size(), 1u);
    EXPECT_EQ(d.asked[0].title, u"Planungsart umstellen?"_qs);
    EXPECT_EQ(d.asked[0].message,
              u"Die Planungsart gilt für alle Therapeuten. Im Dienstplan-Modus sind Therapeuten nur "
              u"an eingetragenen Schichten verfügbar."_qs);
    EXPECT_EQ(d.asked[0].confirmLabel, u"Umstellen"_qs);
    EXPECT_EQ(d.asked[0].cancelLabel, u"Abbrechen"_qs);
    // Changing the mode can be undone by choosing the other one, as this test does further down;
    // the question for deleting a meeting is marked destructive instead.
    EXPECT_FALSE(d.asked[0].destructive);
    EXPECT_EQ(d.patches, 0);
    EXPECT_EQ(d.shown("schedulingMode"), u"fixed"_qs);

    d.answer = true;
    // The question is answered without a wait, so the task is already past it when select returns.
    // What the next line sees is the time in which the write is open.
    auto running = d.vm->select(u"schedulingMode"_qs, u"roster"_qs);
    EXPECT_EQ(d.shown("schedulingMode"), u"fixed"_qs);  // not before it is stored
    await(std::move(running));
    // Read without spinning: once the task has ended, the stored mode must already be on screen.
    EXPECT_EQ(d.shown("schedulingMode"), u"roster"_qs);
    EXPECT_EQ(d.lastInfo(), u"Praxis auf Dienstplan umgestellt."_qs);
    EXPECT_EQ(readRow("office", practice.officeId)["scheduling_mode"], "roster");
    // The way back asks as well, and the second sentence of the question depends on the mode that
    // is about to begin. This is why the last question is compared and not the first.
    await(d.vm->select(u"schedulingMode"_qs, u"fixed"_qs));
    EXPECT_EQ(
        d.asked.back().message,
        u"Die Planungsart gilt für alle Therapeuten. Es gelten wieder die festen wöchentlichen Arbeitszeiten."_qs);
    EXPECT_EQ(d.lastInfo(), u"Praxis auf feste Arbeitszeiten umgestellt."_qs);

    // The grid: nothing changes on screen before the stored record comes back.
    const QVariant grid = d.shown("slotLength");
    // The grid is compared with what was shown before, not with a fixed number, so the test does
    // not depend on the slot length a new practice starts with.
    running = d.vm->select(u"slotLength"_qs, 60);
    EXPECT_EQ(d.shown("slotLength"), grid);
    await(std::move(running));
    EXPECT_EQ(d.lastInfo(), u"Terminraster wurde aktualisiert."_qs);
    ASSERT_TRUE(spinUntil([&] { return d.shown("slotLength") == QVariant(60); }));
    // The plain number in the state, beside the value in the settings map, which stays empty for a
    // length that is no choice.
    EXPECT_EQ(d.vm->state().slotLength, 60);
}

TEST(OfficeViewModelItest, TheFeesTakeWhatReadsAsAFeeAndKeepTheOtherValue) {
    const Practice practice = createPractice(u"Praxis Honorar"_qs);
    OfficeDevice d(practice.adminEmail);
    // The result only says whether the entry was accepted. The write it starts goes on after the
    // call, which is why accepted entries are followed by answered().
    auto fee = [&](const char* field, const char16_t* text) {
        return d.vm->submitFee(QString::fromUtf8(field), QString::fromUtf16(text));
    };
    // The n-th write has been answered, and the record it stored has come back to the screen.
    auto answered = [&](int writes) {
        // Counts the info toasts since the device was made, so the numbers below run on from 1 to
        // 7 and the mode changes count along with the fees. A refused entry gives an error toast
        // and takes no number.
        const bool done = spinUntil([&] { return d.toasts.of(u"info"_qs).size() == writes; });
        // The toast can come before the stored record has reached the screen, so the event loop
        // gets another 200 ms.
        spinFor(200);
        return done;
    };
    auto storedRow = [&] { return readRow("office", practice.officeId); };

    // The comma is the decimal sign: 12,5 euros are stored as 1250 cents.
    EXPECT_TRUE(fee("homeVisitFee", u"12,5"));
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(d.lastInfo(), u"Hausbesuch-Pauschale gespeichert."_qs);
    EXPECT_EQ(storedRow()["home_visit_fee_cents"], 1250);
    EXPECT_FALSE(fee("homeVisitFee", u"-5"));
    EXPECT_FALSE(fee("homeVisitFee", u"zwölf"));
    // Both refused entries stopped before the backend; the one PATCH is that of 12,5.
    EXPECT_EQ(d.patches, 1);
    EXPECT_TRUE(fee("homeVisitFee", u""));
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(d.lastInfo(), u"Hausbesuch-Pauschale entfernt."_qs);
    // Removing stores null and not 0, so a fee that was removed can be told from an amount.
    EXPECT_TRUE(storedRow()["home_visit_fee_cents"].is_null());

    // Amount, then percent: switching the mode keeps both numbers.
    await(d.vm->select(u"noShowFee"_qs, u"fixed"_qs));
    ASSERT_TRUE(answered(3));
    // The same field is read by the mode in force: here 25 becomes 2500 cents, while after the
    // change to percent "15 %" becomes 15.
    EXPECT_TRUE(fee("noShowValue", u"25"));
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(d.shown("noShowValueText"), u"25,00 €"_qs);
    await(d.vm->select(u"noShowFee"_qs, u"percent"_qs));
    ASSERT_TRUE(answered(5));
    EXPECT_EQ(d.shown("noShowValueTitle"), u"Ausfallhonorar in Prozent"_qs);
    // "12,5" was a good amount above but is no whole percentage, and 150 is over the limit of 100.
    // The count stays at 5: two writes for the home visits, two modes and one amount.
    EXPECT_FALSE(fee("noShowValue", u"12,5"));
    EXPECT_FALSE(fee("noShowValue", u"150"));
    EXPECT_EQ(d.patches, 5);
    EXPECT_TRUE(fee("noShowValue", u"15 %"));
    ASSERT_TRUE(answered(6));
    EXPECT_EQ(d.shown("noShowValueText"), u"15"_qs);
    Json row = storedRow();
    EXPECT_EQ(row["no_show_fee_mode"], "percent");
    EXPECT_EQ(row["no_show_fee_percent"], 15);
    // The amount of the other mode is still there, untouched by the percentage, so going back to
    // "fixed" below shows 25,00 € without a new entry.
    EXPECT_EQ(row["no_show_fee_cents"], 2500);
    await(d.vm->select(u"noShowFee"_qs, u"fixed"_qs));
    ASSERT_TRUE(answered(7));
    EXPECT_EQ(d.shown("noShowValueText"), u"25,00 €"_qs);
    EXPECT_EQ(storedRow()["no_show_fee_percent"], 15);
    // In the order of the entries: "-5" and "zwölf" were refused as amounts, "12,5" and "150" as
    // percentages.
    EXPECT_EQ(d.toasts.of(u"error"_qs),
              (QStringList{u"Bitte einen gültigen Betrag eingeben."_qs, u"Bitte einen gültigen Betrag eingeben."_qs,
                           u"Bitte einen ganzen Prozentwert von 1 bis 100 eingeben."_qs,
                           u"Bitte einen ganzen Prozentwert von 1 bis 100 eingeben."_qs}));
}

TEST(OfficeViewModelItest, AMeetingIsDeletedOnlyOnceTheQuestionIsConfirmed) {
    const Practice practice = createPractice(u"Praxis Teamrunde"_qs);
    OfficeDevice d(practice.adminEmail);
    // Weekdays count from 0 for Monday, so 1 is the Tuesday in the toast below. The times are
    // minutes since midnight: 720 to 780 is 12:00 to 13:00.
    d.vm->saveMeeting(u"Teamrunde"_qs, 1, 12 * 60, 13 * 60);
    // saveMeeting gives no task to await, so the test waits for both of its outcomes, the meeting
    // in the list and the toast.
    ASSERT_TRUE(spinUntil([&] { return d.vm->meetings().size() == 1 && !d.lastInfo().isEmpty(); }));
    // A copy, because the list changes under the test; its id is needed to read the row after the
    // meeting has left the list.
    const TherapistMeeting meeting = d.vm->meetings().front();
    // Only the beginning is compared, as the date that follows depends on the day the test runs.
    EXPECT_TRUE(d.lastInfo().startsWith(u"Meeting erstellt — im Kalender ab Dienstag, "_qs))
        << d.lastInfo().toStdString();

    d.answer = false;
    await(d.vm->onDeleteMeeting(meeting));
    ASSERT_EQ(d.asked.size(), 1u);
    EXPECT_EQ(d.asked[0].message, u"Möchtest du das Meeting „Teamrunde“ wirklich löschen?"_qs);
    EXPECT_EQ(readRow("therapist_meetings", *meeting.id)["deleted"], false);
    EXPECT_EQ(d.vm->meetings().size(), 1u);

    d.answer = true;
    await(d.vm->onDeleteMeeting(meeting));
    // A deleted meeting keeps its row and is only marked. Leaving it out is up to the list, which
    // the last check waits for.
    EXPECT_EQ(readRow("therapist_meetings", *meeting.id)["deleted"], true);
    EXPECT_EQ(d.lastInfo(), u"Meeting gelöscht."_qs);
    ASSERT_TRUE(spinUntil([&] { return d.vm->meetings().empty(); }));
}

// The meeting editor of one desk saves after another desk changed the meeting's title, which this
// desk's cache has received meanwhile: the editor sends only the weekday it changed from what it
// opened with, and both desks end with both changes.
TEST(OfficeViewModelItest, AMeetingEditorSendsOnlyWhatItChangedFromWhatItOpenedWith) {
    const Practice practice = createPractice(u"Praxis Zwei Meetings"_qs);
    // Both desks are signed in as the same admin, but each has its own cache: what one of them
    // stores reaches the other's list here through loadTable.
    OfficeDevice front(practice.adminEmail);
    OfficeDevice back(practice.adminEmail);
    front.vm->saveMeeting(u"Teamrunde"_qs, 1, 12 * 60, 13 * 60);
    ASSERT_TRUE(spinUntil([&] { return front.vm->meetings().size() == 1; }));
    await(back.sync.children.loadTable(u"therapist_meetings"_qs));
    ASSERT_TRUE(spinUntil([&] { return back.vm->meetings().size() == 1; }));
    const qint64 id = *front.vm->meetings().front().id;
    // Front opens the editor with the meeting as its row shows it.
    const QVariantMap opened = front.vm->meetingRows()[0].toMap();

    QVariantMap renamed = back.vm->meetingRows()[0].toMap();
    renamed[u"title"_qs] = u"Fallbesprechung"_qs;
    // The second argument is what the editor opened with. This desk opened it just now, so the
    // title is its only change.
    ASSERT_TRUE(await(back.vm->onUpdateMeeting(renamed, back.vm->meetingRows()[0].toMap())));
    await(front.sync.children.loadTable(u"therapist_meetings"_qs));
    // The new title has to be in this cache before the save below. Only then does the test tell
    // the two ways of comparing apart: against the cached row the old title "Teamrunde" would look
    // like a change and be sent, against the opened one it does not.
    ASSERT_TRUE(spinUntil([&] { return front.vm->meetings().front().title == u"Fallbesprechung"; }))
        << "the front desk's cache has the new title";

    // Still carries the old title; only the weekday differs from what was opened, so only that may
    // be sent.
    QVariantMap moved = opened;
    moved[u"weekday"_qs] = 3;
    ASSERT_TRUE(await(front.vm->onUpdateMeeting(moved, opened)));
    const Json row = readRow("therapist_meetings", id);
    EXPECT_EQ(row["title"], "Fallbesprechung") << "the other desk's title was lost";
    EXPECT_EQ(row["weekday"], 3);
    await(back.sync.children.loadTable(u"therapist_meetings"_qs));
    // The back desk learns of the weekday by loading, the front desk by its own save, and both
    // have to end with the same meeting.
    for (OfficeDevice* d : {&front, &back}) {
        ASSERT_TRUE(spinUntil([&] { return d->vm->meetings().front().weekday == 3; }));
        EXPECT_EQ(d->vm->meetings().front().title, u"Fallbesprechung"_qs);
    }
}

}  // namespace
}  // namespace halvex
