// The waitlist entry editor: the load order and what each step fills in, the length options and the
// fixed length, unsaved changes, saving a new and an existing entry (only the edited columns), the
// refusals, deleting, and a failed write told after its page went.
#include "ui/office/screens/waitlist/entry/waitlist_entry_view_model.h"

#include "core/clock.h"
#include "test_support/held_waits.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;
using test::spinUntil;

// The fixture freezes the clock at 09:15 on this day, so creation times can be compared exactly;
// the stored entry is dated three days before it.
const QDate kToday(2026, 3, 11);

TEST(WaitlistEntryRules, FixedLengthsAndOptions) {
    EXPECT_EQ(fixedMinutesForPreset(u"always_15_minutes"_qs), 15);
    EXPECT_EQ(fixedMinutesForPreset(u"always_20_minutes"_qs), 20);
    EXPECT_EQ(fixedMinutesForPreset(u"always_half_hour"_qs), 30);
    EXPECT_EQ(fixedMinutesForPreset(u"always_hour"_qs), 60);
    // A setting without a fixed length and an absent setting both give none. The editor then keeps
    // its length drop-down, as showsDuration() is true only without fixed minutes.
    EXPECT_EQ(fixedMinutesForPreset(u"by_treatments"_qs), std::nullopt);
    EXPECT_EQ(fixedMinutesForPreset(std::nullopt), std::nullopt);

    // A slot of 25 adds 25, 50, 75 and 100 to the six standard lengths; the current 60 is already
    // among them and appears once.
    EXPECT_EQ(waitlistDurationOptions(25, 60), (std::vector<int>{15, 20, 25, 30, 50, 60, 75, 90, 100, 120}));
    // 45 is neither a standard length nor a multiple of 25. It is listed only because it is the
    // current value, which the drop-down could not show otherwise.
    EXPECT_EQ(waitlistDurationOptions(25, 45), (std::vector<int>{15, 20, 25, 30, 45, 50, 60, 75, 90, 100, 120}));
    // Here the multiples 30, 60, 90 and 120 all coincide with standard lengths, so nothing is
    // added.
    EXPECT_EQ(waitlistDurationOptions(30, 60), (std::vector<int>{15, 20, 30, 60, 90, 120}));

    WaitlistEntryState s;
    // The state computes its items from its own fields, so no view model is needed. Slot 45
    // contributes 45, 90, 135 and 180; 90 is a duplicate, which leaves nine labels, with 135 shown
    // as "2 Std. 15 Min.".
    s.slotLength = 45, s.appointmentMinutes = 45;
    QStringList labels;
    for (const QVariant& v : s.durationItems()) labels << v.toMap()[u"label"_qs].toString();
    EXPECT_EQ(labels, (QStringList{u"15 Min."_qs, u"20 Min."_qs, u"30 Min."_qs, u"45 Min."_qs, u"1 Std."_qs,
                                   u"1 Std. 30 Min."_qs, u"2 Std."_qs, u"2 Std. 15 Min."_qs, u"3 Std."_qs}));
    // The validity runs from 1 to 14 days; 14 is also the value a longer stored validity is
    // brought down to on loading. Only the first label is singular.
    const QVariantList days = s.validityItems();
    ASSERT_EQ(days.size(), 14);
    EXPECT_EQ(days[0].toMap()[u"label"_qs], u"1 Tag"_qs);
    EXPECT_EQ(days[1].toMap()[u"label"_qs], u"2 Tage"_qs);
}

// The last name is the same for everyone, so the tests tell therapists apart by id and first name.
Therapist therapist(qint64 id, const char16_t* first, bool active = true) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = u"Kraus"_qs, t.active = active;
    return t;
}

// Supplies the view model's dependencies from memory: replaying streams feed the load, and the
// write functions record their arguments in the vectors below, so a test can check what was sent
// as well as what was shown.
struct EditorFixture : ::testing::Test {
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(9, 15))};
    test::RecordingToasts toasts;
    QObject page;
    Office office;
    bool officeFails = false;
    // The order in which the load reads its sources. The office is noted when it is requested, a
    // stream when a value passes through its map; therapistsWithDetails is handed over unmapped
    // and leaves no step.
    QStringList steps;
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    Stream<std::vector<TherapistWithDetails>> withDetails = Stream<std::vector<TherapistWithDetails>>::replaying();
    Stream<std::vector<WaitlistEntry>> entries = Stream<std::vector<WaitlistEntry>>::replaying();
    Stream<std::vector<Patient>> patients = Stream<std::vector<Patient>>::replaying();
    std::vector<WaitlistEntry> added;
    std::vector<std::pair<qint64, Json>> updates;
    std::vector<WaitlistEntry> storedLocally;
    std::vector<qint64> softDeleted, removedLocally;
    QStringList logged;
    // Read at the moment of each write, so a test may flip it after opening the editor. When
    // false, add returns none, softDelete returns false and updateFields answers Failed unless
    // updateAnswer is set.
    bool writesSucceed = true;
    std::optional<UpdateResult> updateAnswer;  // instead of Updated/Failed by writesSucceed
    test::HeldWaits* held = nullptr;           // every write passes it first
    // Holds add alone until the stream delivers its first value; updating and deleting do not look
    // at it.
    std::optional<Stream<bool>> saveGate;

    EditorFixture() {
        office.id = 1, office.slotLength = 30;
        // Ute is inactive: she is in the stream but must not turn up in the drop-down.
        therapists.add({therapist(7, u"Eva"), therapist(8, u"Jan"), therapist(9, u"Ute", false)});
        TherapistWithDetails eva{.therapist = therapist(7, u"Eva")};
        TherapistWorkingHour w;
        // The half hour and quarter hour are deliberate input for the preview's rounding to whole
        // hours. Jan gets no working hours, so this row alone sets the window.
        w.weekday = 0, w.startTime = {7, 30}, w.endTime = {18, 15};
        eva.workingHours = {w};
        withDetails.add({eva, TherapistWithDetails{.therapist = therapist(8, u"Jan")}});
        Patient lena;
        lena.id = 1, lena.officeId = 1, lena.firstName = u"Lena"_qs, lena.lastName = u"Wagner"_qs;
        // The text a new entry for Lena starts with. Entry 40 belongs to Jonas and carries its own
        // text.
        lena.availability = u"Mo ab 17 Uhr"_qs;
        Patient jonas;
        jonas.id = 2, jonas.officeId = 1, jonas.firstName = u"Jonas"_qs, jonas.lastName = u"Berg"_qs;
        patients.add({lena, jonas});
        WaitlistEntry e;
        e.id = 40, e.officeId = 1, e.patientId = 2, e.preferredTherapistId = 8, e.urgency = u"high"_qs;
        // 30 days lies above the longest validity on offer, so loading this entry has to change a
        // value without the user's doing.
        e.durationDays = 30, e.appointmentMinutes = 45, e.note = u"Knie"_qs, e.availabilityText = u"Di vormittags"_qs;
        e.createdAt = Timestamp::localFromParts(kToday.addDays(-3), QTime(8, 0));
        entries.add({e});
    }
    // Loads completely before returning, so whatever the load reads (office, officeFails, the
    // streams) must be set beforehand. The switches for writes can still be changed afterwards.
    std::unique_ptr<WaitlistEntryViewModel> open(std::optional<qint64> entryId, std::optional<qint64> patientId) {
        WaitlistEntryViewModel::Dependencies d;
        d.getOffice = [this]() -> QCoro::Task<std::optional<Office>> {
            steps << u"office"_qs;
            // Thrown after the step is noted; the load has to catch it and turn it into
            // loadFailed.
            if (officeFails) throw std::runtime_error("offline");
            co_return Office(office);
        };
        d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
        d.therapists = therapists.map([this](const std::vector<Therapist>& v) {
            steps << u"therapists"_qs;
            return v;
        });
        d.therapistsWithDetails = withDetails;
        d.entries = entries.map([this](const std::vector<WaitlistEntry>& v) {
            steps << u"entries"_qs;
            return v;
        });
        d.patients = patients.map([this](const std::vector<Patient>& v) {
            steps << u"patients"_qs;
            return v;
        });
        d.add = [this](WaitlistEntry e) -> QCoro::Task<std::optional<WaitlistEntry>> {
            if (saveGate) co_await saveGate->first();
            if (held) co_await held->pass();
            // Recorded before the outcome is decided, so this counts attempted inserts, failed
            // ones included.
            added.push_back(e);
            if (!writesSucceed) co_return std::nullopt;
            // Only the returned entry gets the new id; the copy in added keeps what the view model
            // sent.
            e.id = 41;
            co_return e;
        };
        d.updateFields = [this](qint64 id, Json fields) -> QCoro::Task<UpdateResult> {
            if (held) co_await held->pass();
            updates.emplace_back(id, fields);
            co_return updateAnswer.value_or(writesSucceed ? UpdateResult::Updated : UpdateResult::Failed);
        };
        d.storeLocal = [this](WaitlistEntry e) -> QCoro::Task<void> {
            storedLocally.push_back(e);
            co_return;
        };
        d.softDelete = [this](qint64 id) -> QCoro::Task<bool> {
            if (held) co_await held->pass();
            softDeleted.push_back(id);
            co_return bool(writesSucceed);
        };
        d.removeLocal = [this](qint64 id) -> QCoro::Task<void> {
            removedLocally.push_back(id);
            co_return;
        };
        d.logAiInput = [this](QString source, QString text) -> QCoro::Task<void> {
            logged << source + u':' + text;
            co_return;
        };
        d.toast = &toasts;
        auto vm = std::make_unique<WaitlistEntryViewModel>(entryId, patientId, std::move(d));
        vm->attachContext(&page);
        vm->start();
        // Completes after a failed load too, which lets the tests open an editor whose office
        // request throws.
        await(vm->loaded());
        return vm;
    }
};

TEST_F(EditorFixture, ANewEntryStartsFromThePatientsOwnAvailability) {
    auto vm = open(std::nullopt, 1);
    // Without an entry id the entries stream is not read at all; the patient comes from the
    // route's id.
    EXPECT_EQ(steps, (QStringList{u"office"_qs, u"therapists"_qs, u"patients"_qs}));
    const auto& s = vm->state();
    EXPECT_FALSE(s.loading);
    EXPECT_EQ(s.title(), u"Neuer Warteeintrag"_qs);
    EXPECT_EQ(s.patientTitle(), u"Lena Wagner"_qs);
    EXPECT_EQ(vm->availability()->text(), u"Mo ab 17 Uhr"_qs);
    EXPECT_EQ(s.validityDays, 7);
    EXPECT_EQ(s.appointmentMinutes, 60);
    EXPECT_EQ(s.urgency, u"normal"_qs);
    EXPECT_FALSE(vm->hasUnsavedChanges());
    // Blanks around the texts are no change; a value is.
    vm->availability()->setText(u" Mo ab 17 Uhr  "_qs);
    vm->note()->setText(u"  "_qs);
    EXPECT_FALSE(vm->hasUnsavedChanges());
    vm->setUrgency(u"high"_qs);
    EXPECT_TRUE(vm->hasUnsavedChanges());
    // Changes are found by comparing with the loaded values, so going back to the old urgency
    // cancels that change. What remains below is the validity alone, 14 against the initial 7.
    vm->setUrgency(u"normal"_qs);
    vm->setDuration(0);  // an empty choice counts as 14
    EXPECT_EQ(vm->state().validityDays, 14);
    EXPECT_TRUE(vm->hasUnsavedChanges());

    // The preview follows the active therapists; the colour only a preferred one.
    EXPECT_EQ(s.previewStartHour(), 7);
    // The window widens to whole hours: 7:30 goes down to 7 and 18:15 up to 19.
    EXPECT_EQ(s.previewEndHour(), 19);
    EXPECT_FALSE(s.selectedTherapistColor().has_value());

    vm->setTherapist(7);
    // The availability text still has its surrounding blanks from above, so this save shows both
    // texts being trimmed before they are stored.
    vm->note()->setText(u" Rücken "_qs);
    EXPECT_TRUE(await(vm->save()));
    ASSERT_EQ(added.size(), 1u);
    const WaitlistEntry& e = added[0];
    EXPECT_EQ(e.patientId, 1);
    EXPECT_EQ(e.officeId, 1);
    EXPECT_EQ(e.preferredTherapistId, 7);
    EXPECT_EQ(e.durationDays, 14);
    EXPECT_EQ(e.appointmentMinutes, 60);
    EXPECT_EQ(e.note, u"Rücken"_qs);
    EXPECT_EQ(e.availabilityText, u"Mo ab 17 Uhr"_qs);
    EXPECT_EQ(e.createdAt, Clock::now().toLocal());
    EXPECT_FALSE(e.createdAt.isUtc());
    EXPECT_EQ(storedLocally.size(), 1u);
    // The log receives the text as typed, with its blanks, while the entry stores it trimmed. The
    // space after the colon belongs to the text.
    EXPECT_EQ(logged, QStringList{u"waitlist: Mo ab 17 Uhr  "_qs});
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Warteeintrag erstellt."_qs});
    EXPECT_FALSE(vm->state().saving);
}

TEST_F(EditorFixture, AnExistingEntryIsLoadedBroughtIntoRangeAndUpdatedByItsColumns) {
    auto vm = open(40, std::nullopt);
    // The entry is read before the patients because the route gave no patient id: it is the entry
    // that names patient 2.
    EXPECT_EQ(steps, (QStringList{u"office"_qs, u"therapists"_qs, u"entries"_qs, u"patients"_qs}));
    const auto& s = vm->state();
    EXPECT_EQ(s.title(), u"Warteeintrag bearbeiten"_qs);
    EXPECT_EQ(s.patientTitle(), u"Jonas Berg"_qs);
    EXPECT_EQ(vm->availability()->text(), u"Di vormittags"_qs);  // not the patient's own
    EXPECT_EQ(s.validityDays, 14);                                // 30 brought to 14
    EXPECT_EQ(s.appointmentMinutes, 45);
    EXPECT_EQ(s.therapistValue(), 8);
    EXPECT_EQ(s.deleteMessage(), u"Der Warteeintrag von Jonas Berg wird gelöscht."_qs);
    // The initial values are taken after the correction from 30 to 14, so opening such an entry
    // does not count as an edit.
    EXPECT_FALSE(vm->hasUnsavedChanges());
    // The therapist drop-down: "Egal", then the active ones (and the preferred one).
    QStringList labels;
    for (const QVariant& v : s.therapistItems()) labels << v.toMap()[u"label"_qs].toString();
    EXPECT_EQ(labels, (QStringList{u"Egal"_qs, u"Eva Kraus"_qs, u"Jan Kraus"_qs}));

    vm->setTherapist(-1);  // "Egal"
    EXPECT_TRUE(await(vm->save()));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].first, 40);
    // A reference into updates: a further save may append to that vector and move its elements, so
    // f must not be read after the next save.
    const Json& f = updates[0].second;
    // Only the columns that differ from the loaded entry: what another desk changed in the others stays.
    EXPECT_TRUE(f["preferred_therapist_id"].is_null());
    // The user never touched the validity, yet it is sent: the save compares with the loaded
    // entry's 30, not with the initial value of 14 that hasUnsavedChanges() uses.
    EXPECT_EQ(f["duration_days"], 14);
    EXPECT_FALSE(f.contains("appointment_minutes"));
    EXPECT_FALSE(f.contains("urgency"));
    EXPECT_FALSE(f.contains("availability_text"));
    EXPECT_FALSE(f.contains("created_at"));
    EXPECT_FALSE(f.contains("deleted"));
    EXPECT_FALSE(f.contains("availability_slots"));
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Gespeichert."_qs});

    writesSucceed = false;
    EXPECT_FALSE(await(vm->save()));
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Speichern fehlgeschlagen."_qs});
}

TEST_F(EditorFixture, APracticeLengthIsAlwaysStored) {
    office.appointmentDurationPreset = u"always_half_hour"_qs;
    auto vm = open(40, std::nullopt);
    EXPECT_FALSE(vm->state().showsDuration());
    // The practice's 30 minutes replace the entry's stored 45 during loading.
    EXPECT_EQ(vm->state().appointmentMinutes, 30);
    EXPECT_TRUE(await(vm->save()));
    EXPECT_EQ(updates[0].second["appointment_minutes"], 30);
}

TEST_F(EditorFixture, OneTherapistHidesTheChoiceAndKeepsTheStoredPreference) {
    // The stream replays its latest value, so the load sees a single therapist. The detailed list
    // still holds both Eva and Jan.
    therapists.add({therapist(8, u"Jan")});
    auto vm = open(40, std::nullopt);
    EXPECT_FALSE(vm->state().showsTherapist());
    EXPECT_TRUE(await(vm->save()));
    ASSERT_EQ(updates.size(), 1u);  // the validity brought into range
    // Therapist 8 is still the preference, so hiding the choice neither clears nor rewrites the
    // column.
    EXPECT_FALSE(updates[0].second.contains("preferred_therapist_id"));
    // The colour of the preferred one.
    EXPECT_EQ(vm->state().selectedTherapistColor(), QColor::fromRgba(therapist(8, u"Jan").getColor()));
}

TEST_F(EditorFixture, RefusalsAndAMissingEntry) {
    // An id that names no entry: a new entry without patient; saving does nothing.
    auto missing = open(99, std::nullopt);
    EXPECT_EQ(missing->state().title(), u"Neuer Warteeintrag"_qs);
    EXPECT_EQ(missing->state().patientTitle(), u"Patient"_qs);
    // There is neither an entry to update nor a patient to create one for, so no write is started.
    EXPECT_FALSE(await(missing->save()));
    EXPECT_TRUE(added.empty() && updates.empty());
    EXPECT_FALSE(await(missing->deleteEntry()));

    // A failed load: the toast, and saving is refused.
    officeFails = true;
    auto failed = open(40, std::nullopt);
    EXPECT_TRUE(failed->state().loadFailed);
    EXPECT_FALSE(failed->state().loading);
    // Exactly one error is listed, so the refused save and delete above raised none of their own.
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Laden fehlgeschlagen."_qs});
    EXPECT_FALSE(await(failed->save()));
    EXPECT_EQ(toasts.of(u"error"_qs).back(), u"Speichern nicht möglich, das Laden ist fehlgeschlagen."_qs);
    EXPECT_TRUE(updates.empty());
}

TEST_F(EditorFixture, ASecondSaveWhileOneRunsDoesNothing) {
    auto vm = open(std::nullopt, 1);
    saveGate = Stream<bool>();
    auto first = vm->save();
    // The second save must start only once the first has marked itself as saving, otherwise there
    // would be nothing to refuse it.
    ASSERT_TRUE(spinUntil([&] { return vm->state().saving; }));
    // Returns while the first save is still held. Had it reached add, it would be waiting at the
    // same gate and this await could not finish.
    EXPECT_FALSE(await(vm->save()));
    saveGate->add(true);
    ASSERT_TRUE(spinUntil([&] { return !vm->state().saving; }));
    EXPECT_EQ(added.size(), 1u);
}

TEST_F(EditorFixture, DeletingRemovesTheLocalRow) {
    auto vm = open(40, std::nullopt);
    EXPECT_TRUE(await(vm->deleteEntry()));
    EXPECT_EQ(softDeleted, std::vector<qint64>{40});
    EXPECT_EQ(removedLocally, std::vector<qint64>{40});
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Warteeintrag gelöscht."_qs});
    writesSucceed = false;
    EXPECT_FALSE(await(vm->deleteEntry()));
    // Still the one removal from the successful delete: when the backend refuses, the local row
    // stays.
    EXPECT_EQ(removedLocally.size(), 1u);
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Warteeintrag konnte nicht gelöscht werden."_qs});
}

// The page goes (view model deleted, its memory reused) while the write runs, and the write fails: the
// failure is told all the same; the toast service shows it in the shell, as its page is gone.
TEST_F(EditorFixture, AWriteThatFailsAfterItsPageWentIsTold) {
    struct Case {
        const char* name;
        std::optional<qint64> entry, patient;
        // None leaves the answer to writesSucceed, which is false in every case here.
        std::optional<UpdateResult> answer;
        bool deleting;
        test::RecordedToast told;
    };
    // Covers the three kinds of write. Gone is told apart from Failed: it has its own text and is
    // shown as blocked, not as an error.
    const Case cases[] = {
        {"delete", 40, std::nullopt, std::nullopt, true, {u"error"_qs, u"Warteeintrag konnte nicht gelöscht werden."_qs}},
        {"new entry", std::nullopt, 1, std::nullopt, false, {u"error"_qs, u"Speichern fehlgeschlagen."_qs}},
        {"changed entry", 40, std::nullopt, UpdateResult::Failed, false, {u"error"_qs, u"Speichern fehlgeschlagen."_qs}},
        {"entry deleted elsewhere", 40, std::nullopt, UpdateResult::Gone, false,
         {u"blocked"_qs, u"Der Warteeintrag wurde inzwischen gelöscht."_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writesSucceed = false;
        updateAnswer = c.answer;
        auto vm = open(c.entry, c.patient);
        // The cases share the fixture's toasts. Clearing after the load leaves just what this
        // write reports.
        toasts.shown.clear();
        test::HeldWaits waits(1);
        held = &waits;
        QCoro::Task<bool> writing = c.deleting ? vm->deleteEntry() : vm->save();
        // The view model is handed over along with the running task, because it has to be deleted
        // while the write is held.
        ASSERT_TRUE(waits.closeAtHeldWait(writing, vm));
        EXPECT_FALSE(await(std::move(writing)));
        // waits lives only for this round of the loop, so the fixture must not keep pointing to
        // it.
        held = nullptr;
        // Compares the whole list, so a missing, second or different toast fails the case.
        EXPECT_EQ(toasts.shown, std::vector<test::RecordedToast>{c.told});
    }
}

}  // namespace
}  // namespace halvex
