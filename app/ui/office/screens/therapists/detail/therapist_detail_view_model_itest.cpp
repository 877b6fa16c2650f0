// The therapist detail against the stand-in, each device with its encrypted cache: what the page writes
// reaches the backend and comes back through the cache; what the account may not do the backend refuses
// and the page names; absences go in directly after the conflict step, or as requests that are approved,
// withdrawn or rejected.
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "core/clock.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/app_lock/app_lock_service_impl.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "stand_in.h"
#include "test_support/png_images.h"
#include "test_support/recording_conflicts_flow.h"
#include "core/confirmed_writes.h"
#include "data/services/toast/toast_service_impl.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/recording_toasts.h"
#include "test_support/told_where.h"
#include "test_support/signed_in_device.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Starts from the signed-in administrator and replaces the role, the access type and the active
// therapist, so the other fields keep the administrator's values. Adding the result to a device's
// lock states changes what that device believes about its user, while its client goes on sending
// requests with the account it was created for.
AppLockState therapistAccess(qint64 therapistId) {
    AppLockState s = adminSignedIn();
    s.effectiveRole = UserRole::therapist;
    s.activeAccessType = ActiveAccessType::therapist;
    s.activeTherapistId = therapistId;
    return s;
}

// A full hour in local time; the absences here use hour 0 for whole dates and 23 for an end late
// in the day. Hours run from 0 to 23, as QTime(24, 0) would be invalid.
Timestamp at(const QDate& d, int hour) { return Timestamp::localFromParts(d, QTime(hour, 0)); }

// One desk: a signed-in client, its cache and the services a page needs. Members are initialised
// in the order they stand, and later ones take references to earlier ones: `therapists` needs
// `images`, and `reassignment` needs `therapists`. Moving a declaration up would hand a service an
// object that is not built yet.
struct Device : SignedInDevice {
    std::optional<PickedImage> nextPick;
    // The picker lambda reads nextPick when a picture is asked for, not when the device is built,
    // so a test can set or leave out the file at any time before the call. An empty nextPick plays
    // a dialog that was closed without a choice.
    OfficeImageUploader images{
        *client, localOfficeId(*local.db, *client),
        [this]() -> QCoro::Task<std::optional<PickedImage>> { co_return std::optional<PickedImage>(nextPick); }};
    TherapistServiceImpl therapists{sync.entities, sync.children, sync.links, details, &images};
    TherapistReassignmentServiceImpl reassignment{appointments, therapists, sync.office, sync.entities};
    HolidayServiceImpl holidays;
    RecordingConflictsFlow flow;
    // Stays null unless a test sets it, which has to happen before open(), because the pointer is
    // copied into the page's dependencies there.
    AppLockService* appLock = nullptr;
    // What the PIN prompt answers, read when the prompt runs; nullopt plays a prompt closed
    // without input.
    std::optional<QString> nextPin;
    // The object each page gets as its context in open(). Tests that let the page go attach a view
    // of their own afterwards, since this one lives as long as the device.
    QObject screen;
    // The therapist service the page reads from, when not `therapists`.
    TherapistService* feed = nullptr;

    // The cache is filled before the constructor returns, so rows meant to be there from the start
    // must be in the backend before the device is created.
    explicit Device(const QString& email) : SignedInDevice(email, TimerSource::system()) { load(); }

    // Fetches the tables the page reads, each through the service that handles its kind: entities,
    // children of an entity, and links. Tests call it again to bring what another device wrote
    // into this cache, and open pages then follow through their streams.
    void load() {
        await(sync.office.initialLoadFromRemote());
        for (const QString& table :
             {u"therapist"_qs, u"treatment"_qs, u"heilpraktiker_service_block"_qs, u"patient"_qs, u"appointment"_qs})
            await(sync.entities.loadTable(table));
        for (const QString& table : {u"therapist_absence"_qs, u"therapist_working_hours"_qs, u"therapist_shifts"_qs})
            await(sync.children.loadTable(table));
        await(sync.links.loadTable(u"therapist_treatment"_qs));
    }

    // Builds a page as the app would, with nullopt for the page that creates a therapist. For an
    // existing one it hands over the bare cached row; absences and treatments are not in it and
    // come through the therapist service's stream, which is why tests wait with shows() before
    // they use them. The page holds pointers into this device, so it has to be destroyed first.
    std::unique_ptr<TherapistDetailViewModel> open(std::optional<qint64> therapistId,
                                                   std::vector<TherapistWithDetails> existing = {}) {
        std::optional<TherapistWithDetails> shown;
        if (therapistId)
            shown = TherapistWithDetails{.therapist = *await(local.db->therapistDao().getById(*therapistId))};
        TherapistDetailViewModel::Dependencies d;
        // These point at members of this device, so its pages share one cache and one set of
        // services.
        d.entities = &sync.entities, d.links = &sync.links, d.children = &sync.children, d.office = &sync.office;
        // `feed` replaces the source for the page alone; `reassignment` stays bound to
        // `therapists`. It has to be set before this call.
        d.therapists = feed ? feed : &therapists, d.reassignment = &reassignment, d.conflicts = &flow, d.holidays = &holidays;
        d.appLock = appLock, d.lockStates = lock, d.permissions = &permissions;
        d.backendUrl = StandIn::instance().url();
        d.promptNewPin = [this](QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(nextPin);
        };
        d.pickImage = [this]() { return images.pickImage(); };
        auto vm = std::make_unique<TherapistDetailViewModel>(std::move(shown), std::move(existing), 0, d);
        vm->attachContext(&screen);
        return vm;
    }

    // The backend's row, deciphered.
    static Therapist remote(qint64 id) { return Therapist::fromJson(readRow("therapist", id)); }
};

// Until the view model shows a stored record that passes the test.
bool shows(TherapistDetailViewModel& vm, const std::function<bool(const TherapistWithDetails&)>& test) {
    // Updates arrive through the event loop, so this spins it for up to ten seconds instead of
    // checking once. The test function runs only when a record is there, so it may use it without
    // a check. A timeout gives false, which callers turn into a failure with ASSERT_TRUE or
    // EXPECT_TRUE.
    return spinUntil([&] { return vm.state().therapist && test(*vm.state().therapist); }, 10000);
}

// Takes one page through both kinds of save: the first inserts a therapist and turns the page into
// that therapist's page, the second updates the same row. After each, the backend's row is read
// directly and then the page is awaited, so a value that got stuck on either leg shows up.
TEST(TherapistDetailITest, CreateAndUpdateReachTheBackendAndComeBack) {
    const Practice practice = createPractice(u"Praxis Anlage"_qs);
    Device d(practice.adminEmail);
    RecordingToasts toasts;
    std::vector<TherapistWithDetails> existing(2);
    // Colours 0 and 3 are taken. The row below is expected to get 4, one past the highest in use,
    // and not 1 or 2, which no therapist in this list has.
    existing[0].therapist.color = 0, existing[1].therapist.color = 3;
    auto vm = d.open(std::nullopt, existing);

    // The blanks around the first name and the e-mail are deliberate: the row read back must hold
    // both texts without them.
    vm->firstNameController.setText(u" Anna "_qs);
    vm->lastNameController.setText(u"Berg"_qs);
    vm->emailController.setText(u" anna@example.de"_qs);
    vm->vacationDaysController.setText(u"25"_qs);
    // There is no row yet, so these ticks are kept on the page and go out with the insert. They
    // raise no toast of their own, as the list checked after the save has exactly one entry.
    await(vm->toggleRole(TherapistRole::physiotherapist, true));
    await(vm->toggleRole(TherapistRole::heilpraktiker, true));
    vm->updateGender(GenderType::female);
    await(vm->saveTherapist());
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Therapeut gespeichert: Anna Berg"_qs}}));
    ASSERT_TRUE(vm->state().therapistId());
    const qint64 id = *vm->state().therapistId();
    EXPECT_FALSE(vm->state().editMode);
    EXPECT_EQ(vm->tabs().size(), 5u) << "the page of the created therapist";
    Therapist row = Device::remote(id);
    EXPECT_EQ(row.firstName, u"Anna"_qs);
    EXPECT_EQ(row.email, u"anna@example.de"_qs);
    EXPECT_EQ(row.phoneNumber, u""_qs) << "an empty field is an empty text";
    EXPECT_EQ(row.vacationDays, 25);
    // Roles are stored in the order they were ticked, unlike service blocks, which the next test
    // finds sorted.
    EXPECT_EQ(row.roles, u"physiotherapist,heilpraktiker"_qs);
    EXPECT_EQ(row.gender, u"female"_qs);
    EXPECT_EQ(row.color, 4) << "the first free colour";
    EXPECT_TRUE(row.active);
    EXPECT_EQ(row.officeId, practice.officeId);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.lastName == u"Berg"; }));
    EXPECT_EQ(vm->subscriptionCount(), 6u) << "the created therapist is followed";

    // Updated: trimmed texts, an emptied vacation field clears the column; a second save meanwhile does
    // nothing.
    vm->editTherapist();
    vm->lastNameController.setText(u"Brandt "_qs);
    vm->phoneController.setText(u"030 1234"_qs);
    vm->vacationDaysController.setText(u""_qs);
    EXPECT_TRUE(vm->hasUnsavedChanges());
    // The task runs up to its first suspension before the call returns, so isSaving() is already
    // true on the next line. The second save is made in that window and must return without
    // writing; the count of exactly one update toast shows that it did.
    auto saving = vm->saveTherapist();
    EXPECT_TRUE(vm->isSaving());
    await(vm->saveTherapist());
    await(std::move(saving));
    EXPECT_FALSE(vm->isSaving());
    EXPECT_EQ(toasts.of(u"info"_qs).count(u"Therapeut aktualisiert: Anna Brandt"_qs), 1);
    EXPECT_FALSE(vm->state().editMode);
    row = Device::remote(id);
    EXPECT_EQ(row.lastName, u"Brandt"_qs);
    EXPECT_EQ(row.phoneNumber, u"030 1234"_qs);
    // An emptied number becomes null, whereas an empty text field such as the phone number above
    // is stored as an empty text.
    EXPECT_EQ(row.vacationDays, std::nullopt);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.lastName == u"Brandt"; }));
    EXPECT_FALSE(vm->hasUnsavedChanges());
    // Read straight from this device's database, to show that the saved values, the cleared one
    // included, are in the cache and not just in the page's state.
    const Therapist cached = *await(d.local.db->therapistDao().getById(id));
    EXPECT_EQ(cached.lastName, u"Brandt"_qs);
    EXPECT_EQ(cached.vacationDays, std::nullopt);
}

// Goes through the actions that write at once, without edit mode or saveTherapist(). Each step
// checks the backend first and then mostly waits for the page, because the next step starts from
// what the page shows. The toasts gather over the whole test and are compared once at the end, in
// order.
TEST(TherapistDetailITest, SingleColumnsPicturesAndTheFeed) {
    const Practice practice = createPractice(u"Praxis Spalten"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    Device d(practice.adminEmail);
    // Added through this device's own sync, so the treatment is in the backend and the cache
    // before the page opens.
    const qint64 kg =
        *await(d.sync.entities.add(Treatment{.name = u"KG"_qs, .duration = 25, .officeId = practice.officeId}))->id;
    RecordingToasts toasts;
    auto vm = d.open(id);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails&) { return true; }));
    // The treatments on offer are a list of their own in the state and may arrive later than the
    // therapist; treatments[0] further down needs it filled.
    ASSERT_TRUE(spinUntil([&] { return vm->state().treatments.size() == 1; }));

    // Roles (the column alone), blocks, treatment links (an existing link counts as added).
    await(vm->toggleRole(TherapistRole::sportTherapist, true));
    EXPECT_EQ(Device::remote(id).roles, u"sport_therapist"_qs);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.roles == u"sport_therapist"; }));
    EXPECT_EQ(vm->tabs().size(), 4u);
    await(vm->toggleRole(TherapistRole::sportTherapist, false));
    // Taking away the last role leaves null in the column, not an empty text. The service blocks
    // below behave the same way.
    EXPECT_EQ(Device::remote(id).roles, std::nullopt);
    // Ticked as 9 and then 5, stored as "5,9": the numbers are written in ascending order whatever
    // the order of the ticks.
    await(vm->toggleServiceBlock(9, true));
    await(vm->toggleServiceBlock(5, true));
    EXPECT_EQ(Device::remote(id).serviceBlockIds, u"5,9"_qs);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.serviceBlockIds == u"5,9"; }));
    await(vm->toggleServiceBlock(9, false));
    await(vm->toggleServiceBlock(5, false));
    EXPECT_EQ(Device::remote(id).serviceBlockIds, std::nullopt);
    // A copy, because the state's list can be replaced while the toggles below run.
    const Treatment treatment = vm->state().treatments[0];
    await(vm->onTreatmentToggle(treatment, true));
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.treatments.size() == 1; }));
    // Ticking a treatment that is already linked succeeds and is announced again, hence the
    // doubled entry in the list at the end. One untick afterwards has to leave no row for this
    // treatment, so the second tick must not leave a link behind.
    await(vm->onTreatmentToggle(treatment, true));
    await(vm->onTreatmentToggle(treatment, false));
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.treatments.empty(); }));
    EXPECT_TRUE(await(d.client->from(u"therapist_treatment"_qs).select().eq(u"treatment_id"_qs, kg).rows()).empty());

    // Colour, activation, feed link.
    await(vm->updateColor(QColor::fromRgba(kTherapistPalette[8])));
    EXPECT_EQ(Device::remote(id).color, 8);
    await(vm->toggleActive());
    EXPECT_FALSE(Device::remote(id).active);
    ASSERT_TRUE(
        shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.color == 8 && !t.therapist.active; }));
    await(vm->generateCalendarFeedToken());
    const std::optional<QString> token = Device::remote(id).calendarFeedToken;
    // The length is checked before the token is used, as the address below dereferences it.
    ASSERT_TRUE(token && token->size() == 68);
    ASSERT_TRUE(shows(*vm, [&](const TherapistWithDetails& t) { return t.therapist.calendarFeedToken == token; }));
    EXPECT_EQ(vm->calendarFeedUrl(),
              StandIn::instance().url() + u"/functions/v1/calendar_feed/HalVex-Termine.ics?token="_qs + *token);
    // Creating a link again replaces the stored token, so an address built from the earlier one no
    // longer matches the row.
    await(vm->generateCalendarFeedToken());
    EXPECT_NE(Device::remote(id).calendarFeedToken, token);
    await(vm->disableCalendarFeed());
    EXPECT_EQ(Device::remote(id).calendarFeedToken, std::nullopt);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return !t.therapist.calendarFeedToken; }));
    EXPECT_EQ(vm->calendarFeedUrl(), std::nullopt);

    // Pictures: bytes, a picked file, a dialog closed without a file (nothing said), removal.
    await(vm->uploadImageFromBytes(solidPng(QSize(40, 40), Qt::darkGreen)));
    const std::optional<QString> first = Device::remote(id).imageUrl;
    ASSERT_TRUE(first);
    // nextPick is still empty here, so this is the closed dialog: the stored address must stay the
    // one from the upload before.
    await(vm->pickAndUploadImage());
    EXPECT_EQ(Device::remote(id).imageUrl, first);
    d.nextPick = PickedImage{solidPng(QSize(30, 20), Qt::darkBlue), u"png"_qs};
    await(vm->pickAndUploadImage());
    EXPECT_NE(Device::remote(id).imageUrl, first);
    ASSERT_TRUE(shows(
        *vm, [&](const TherapistWithDetails& t) { return t.therapist.imageUrl && t.therapist.imageUrl != first; }));
    await(vm->removeImage());
    EXPECT_EQ(Device::remote(id).imageUrl, std::nullopt);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return !t.therapist.imageUrl; }));

    // Deleting marks the row and keeps it, which is why it can still be read here with its flag
    // set.
    EXPECT_TRUE(await(vm->deleteTherapist()));
    EXPECT_TRUE(readRow("therapist", id)["deleted"].get<bool>());
    // The exact list also proves what is silent: the service block ticks, the change of activation
    // and the closed picture dialog have no entry, and no error slipped in between.
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{
                                {u"info"_qs, u"Rolle zugewiesen: Sporttherapeut"_qs},
                                {u"info"_qs, u"Rollen-Zuweisung aufgehoben: Sporttherapeut"_qs},
                                {u"info"_qs, u"Behandlung zugewiesen: KG"_qs},
                                {u"info"_qs, u"Behandlung zugewiesen: KG"_qs},
                                {u"info"_qs, u"Behandlungs-Zuweisung aufgehoben: KG"_qs},
                                {u"info"_qs, u"Farbe geändert."_qs},
                                {u"info"_qs, u"Kalender-Feed-Link erstellt."_qs},
                                {u"info"_qs, u"Kalender-Feed-Link erstellt."_qs},
                                {u"info"_qs, u"Kalender-Feed deaktiviert."_qs},
                                {u"info"_qs, u"Bild hochgeladen."_qs},
                                {u"info"_qs, u"Bild hochgeladen."_qs},
                                {u"info"_qs, u"Bild gelöscht."_qs},
                                {u"info"_qs, u"Therapeut gelöscht."_qs},
                            }));
}

// Writes of one therapist row that take their time at the backend while the object lives.
struct SlowTherapistWrites {
    // Installs a trigger that sleeps 0.6 seconds before an update of this one row goes through,
    // which leaves a write visibly under way while the test acts. The trigger's name is fixed, so
    // two of these objects cannot live at once: the second CREATE TRIGGER would fail. Other
    // therapists' rows are not slowed, thanks to the WHEN clause.
    explicit SlowTherapistWrites(qint64 id) {
        StandIn::instance().psql(
            uR"(CREATE OR REPLACE FUNCTION public.itest_slow() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN PERFORM pg_sleep(0.6); RETURN NEW; END $$;)"_qs);
        StandIn::instance().psql(
            u"CREATE TRIGGER itest_slow BEFORE UPDATE ON public.therapist FOR EACH ROW "
            u"WHEN (NEW.id = %1) EXECUTE FUNCTION public.itest_slow();"_qs.arg(id));
    }
    // Drops the trigger and leaves the function, which the next object simply replaces. Dropping
    // takes an exclusive lock on the table, so it waits for an update that is still sleeping in
    // the trigger.
    ~SlowTherapistWrites() { StandIn::instance().psql(u"DROP TRIGGER IF EXISTS itest_slow ON public.therapist;"_qs); }
};

// The ticks are shown before they are stored. A record that arrives in between carries the old
// columns, and taking it over as it stands would clear both ticks on the page; the next tick would
// then write a list without them.
TEST(TherapistDetailITest, ATickWhoseWriteRunsSurvivesAStoredChange) {
    const Practice practice = createPractice(u"Praxis Haken"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    Device d(practice.adminEmail);
    RecordingToasts toasts;
    auto vm = d.open(id);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails&) { return true; }));

    // While the two writes wait at the backend, a colleague's absence reaches the cache and the therapist
    // stream answers with the record as stored so far.
    std::optional<SlowTherapistWrites> slow(id);
    // Both tasks are started and not awaited, so two columns of the same row are being written at
    // the same time.
    auto block = vm->toggleServiceBlock(9, true);
    auto role = vm->toggleRole(TherapistRole::heilpraktiker, true);
    TherapistAbsence absence;
    // The id is made up, because this row goes into the local database alone and the backend never
    // sees it. That is enough to make the page's therapist stream emit again.
    absence.id = 999999, absence.therapistId = id, absence.officeId = practice.officeId, absence.reason = u"Urlaub"_qs;
    absence.startDate = at(QDate(2030, 3, 4), 0), absence.endDate = at(QDate(2030, 3, 4), 0);
    await(d.local.db->therapistAbsenceDao().insertOrUpdate(absence));
    // Seeing the absence proves that the page has processed a record that came from the cache
    // after the ticks. Without this wait the two expectations below could pass before that record
    // arrived.
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return !t.absences.empty(); }));
    EXPECT_EQ(vm->state().assignedServiceBlockIds, std::vector<qint64>{9});
    EXPECT_EQ(vm->state().roles, std::vector<TherapistRole>{TherapistRole::heilpraktiker});
    // Takes the delay away before the next tick, so that only the two writes above are slowed.
    slow.reset();

    // The next tick builds on what is ticked, and nothing is lost.
    await(vm->toggleServiceBlock(5, true));
    // Both tasks have been running since they were created; awaiting them after the third tick
    // collects their results and does not decide the order of the writes.
    await(std::move(block));
    await(std::move(role));
    EXPECT_EQ(Device::remote(id).serviceBlockIds, u"5,9"_qs);
    EXPECT_EQ(Device::remote(id).roles, u"heilpraktiker"_qs);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.serviceBlockIds == u"5,9"; }));
    EXPECT_TRUE(sameSet(vm->state().assignedServiceBlockIds, {5, 9}));
    // The role is the sole toast: service block ticks say nothing, and an error from any of the
    // three writes would show here.
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Rolle zugewiesen: Heilpraktiker"_qs}}));
}

// The therapist service whose record feed the test holds: while held, what the cache emits waits, and
// the test hands the page any record it kept, an older one too, as a late emission would.
class HeldTherapistFeed : public TherapistServiceImpl {
public:
    using TherapistServiceImpl::TherapistServiceImpl;

    // Listens to the real stream, notes every record and passes it on unless the feed is held. The
    // page gets m_out instead of the real stream, so deliver() and release() can add to what it
    // sees. A second call would replace m_real and end the first subscription. The listener uses
    // this object, so it has to outlive the page.
    Stream<std::optional<TherapistWithDetails>> observeTherapistWithDetailsById(qint64 id) override {
        m_real = TherapistServiceImpl::observeTherapistWithDetailsById(id).listen(
            nullptr, [this](const std::optional<TherapistWithDetails>& value) {
                // An emission without a record is dropped, so seen() holds real records and its
                // last entry can be used once it is not empty.
                if (!value) return;
                m_seen.push_back(*value);
                if (!m_held) m_out.add(value);
            });
        return m_out;
    }
    // Records that come in from now on are still noted, they just do not reach the page.
    void hold() { m_held = true; }
    // Lets the feed run again, emitting the last record the cache gave.
    void release() {
        // Sends the latest noted record once more even if the page had it already. That way the
        // page ends on the cache's newest state, whatever deliver() put in front of it.
        m_held = false;
        if (!m_seen.empty()) m_out.add(std::optional<TherapistWithDetails>(m_seen.back()));
    }
    // Goes past the hold and is not added to m_seen, so an old record handed over here cannot
    // become the one release() ends with.
    void deliver(const TherapistWithDetails& record) { m_out.add(std::optional<TherapistWithDetails>(record)); }
    const std::vector<TherapistWithDetails>& seen() const { return m_seen; }

private:
    Stream<std::optional<TherapistWithDetails>> m_out = Stream<std::optional<TherapistWithDetails>>::replaying();
    Subscription m_real;
    std::vector<TherapistWithDetails> m_seen;
    bool m_held = false;
};

// A record older than a finished tick (held back by the test and handed over after it) does not take the
// tick back, so the next tick writes both; a quick tick and untick of one member end as the last one.
TEST(TherapistDetailITest, TicksSurviveOlderRecords) {
    const Practice practice = createPractice(u"Praxis Listen"_qs);
    // Describes one list column, so that roles and service blocks run through the same steps. The
    // member numbers 0 to 2 index both the array inside `tick` and `members`, so the two must keep
    // the same order.
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(TherapistDetailViewModel&, int member, bool on)> tick;
        QString members[3];  // stored texts of three members
        std::function<std::optional<QString>(const Therapist&)> stored;
    };
    const std::vector<Case> cases = {
        {"roles",
         [](TherapistDetailViewModel& vm, int m, bool on) {
             // Roles are stored in the order of ticking and the steps tick 0 before 1, so the
             // expected text is members 0 and 1 joined in that order. For the blocks the same
             // holds because their numbers ascend.
             const TherapistRole roles[] = {TherapistRole::heilpraktiker, TherapistRole::sportTherapist,
                                            TherapistRole::physiotherapist};
             return vm.toggleRole(roles[m], on);
         },
         {u"heilpraktiker"_qs, u"sport_therapist"_qs, u"physiotherapist"_qs},
         [](const Therapist& t) { return t.roles; }},
        {"service blocks",
         [](TherapistDetailViewModel& vm, int m, bool on) {
             const qint64 blocks[] = {5, 9, 12};  // stored ascending
             return vm.toggleServiceBlock(blocks[m], on);
         },
         {u"5"_qs, u"9"_qs, u"12"_qs},
         [](const Therapist& t) { return t.serviceBlockIds; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
        Device d(practice.adminEmail);
        // Built on the same sync services as the device's own therapist service, so it sees the
        // same cache. It is declared before the page and therefore destroyed after it.
        HeldTherapistFeed feed{d.sync.entities, d.sync.children, d.sync.links, d.details};
        d.feed = &feed;
        RecordingToasts toasts;
        auto vm = d.open(id);
        ASSERT_TRUE(spinUntil([&] { return !feed.seen().empty(); }, 10000));
        // A copy of the record from before any tick; it plays the late emission below.
        const TherapistWithDetails before = feed.seen().back();

        // The first tick is stored; the record from before it arrives only afterwards.
        feed.hold();
        await(c.tick(*vm, 0, true));
        EXPECT_EQ(c.stored(Device::remote(id)), c.members[0]);
        // The page now gets a record in which the first tick is missing, although that tick is
        // already stored. If the page believed it, the next tick would write "sport_therapist"
        // instead of "heilpraktiker,sport_therapist", or "9" instead of "5,9".
        feed.deliver(before);
        await(c.tick(*vm, 1, true));
        EXPECT_EQ(c.stored(Device::remote(id)), c.members[0] + u',' + c.members[1]);

        // Ticked and unticked at once: the writes go in order, the last one wins.
        auto on = c.tick(*vm, 2, true);
        // Started while the tick before it may still be running. Were the two writes to overtake
        // each other, the third member would stay stored.
        auto off = c.tick(*vm, 2, false);
        await(std::move(on));
        await(std::move(off));
        EXPECT_EQ(c.stored(Device::remote(id)), c.members[0] + u',' + c.members[1]);
        // Unticking the first is written with the second kept.
        await(c.tick(*vm, 0, false));
        // Leaves "sport_therapist" or "9": the untick takes out its own member and keeps the one
        // ticked after the old record came.
        EXPECT_EQ(c.stored(Device::remote(id)), c.members[1]);

        // Until here the page has lived on its own ticks and one outdated record. Now it gets the
        // cache's newest record, and both must agree.
        feed.release();
        ASSERT_TRUE(shows(*vm, [&](const TherapistWithDetails& t) {
            return c.stored(t.therapist) == c.members[1];
        }));
        EXPECT_EQ(toasts.of(u"error"_qs).size(), 0u);
    }
}

// Uses the real app lock service in place of the lock states the other tests feed by hand, since
// setting a PIN goes through it. The rounds share one therapist and differ in the practice's test
// flag and in what the prompt returns.
TEST(TherapistDetailITest, ThePinGoesThroughTheAppLock) {
    const Practice practice = createPractice(u"Praxis PIN"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    struct Case {
        const char* name;
        bool testPractice;
        std::optional<QString> pin;
        std::optional<RecordedToast> toast;
        bool stored;
    };
    // The round that stores a PIN has to stay last: the rounds use the same row, and once a hash
    // is in it the rounds that expect none would fail.
    const std::vector<Case> cases = {
        {"closed without a PIN", false, std::nullopt, std::nullopt, false},
        {"a weak PIN", false, u"1234"_qs, RecordedToast{u"error"_qs, u"PIN konnte nicht gespeichert werden."_qs},
         false},
        {"in a test practice", true, u"4821"_qs, RecordedToast{u"error"_qs, u"PIN konnte nicht gespeichert werden."_qs},
         false},
        {"stored", false, u"4821"_qs, RecordedToast{u"info"_qs, u"PIN für Anna Berg gespeichert."_qs}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the device is created, so that its first load already brings this round's
        // flag.
        StandIn::instance().psql(u"UPDATE office SET is_test_practice = %1 WHERE id = %2"_qs.arg(
            c.testPractice ? u"true"_qs : u"false"_qs, QString::number(practice.officeId)));
        Device d(practice.adminEmail);
        // The lock service is given a function returning this object's address, so it is declared
        // first and outlives the lock.
        UnlockPinService copies{*d.client};
        auto lock = createAppLockService(
            *d.client, d.sync.entities, *d.local.db, [&] { return &copies; }, TimerSource::system(), {},
            TestPracticePins{u"390752"_qs, u"6831"_qs});
        await(d.sync.entities.initialLoadFromRemote<UserProfile>());
        await(d.sync.entities.initialLoadFromRemote<Office>());
        // The lock works out its state after the two loads. Without this wait, the PIN could be
        // set before the lock knows the administrator's role or whether this is a test practice,
        // and the outcome would depend on timing.
        ASSERT_TRUE(spinUntil([&] {
            return lock->currentState().effectiveRole == UserRole::admin &&
                   lock->currentState().isTestPractice == c.testPractice;
        }));
        d.appLock = lock.get();
        d.nextPin = c.pin;
        RecordingToasts toasts;
        auto vm = d.open(id);
        await(vm->setTherapistPin());
        // A prompt closed without a PIN must leave the list empty, so not even an error may be
        // shown.
        EXPECT_EQ(toasts.shown, c.toast ? std::vector<RecordedToast>{*c.toast} : std::vector<RecordedToast>{});
        // Asks just whether a hash is present. The refused rounds must leave the column without
        // one, whatever the toast said.
        EXPECT_EQ(readRow("therapist", id)["unlock_pin_hash"].is_string(), c.stored);
    }
}

// Checks that the limits hold at the backend and not just on the page. The therapist row is read
// before and after all rounds and compared as a whole, so a change that got through unnoticed
// would show even where the page reported a refusal.
TEST(TherapistDetailITest, AccountsWithoutTheRightAreRefusedByTheBackend) {
    const Practice practice = createPractice(u"Praxis Rechte"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    {
        // The admin gives Anna a feed link and an absence request first.
        Device admin(practice.adminEmail);
        auto vm = admin.open(id);
        // Gives the row a token to lose. Without it, an accepted request to disable the feed would
        // change nothing and the comparison at the end could not tell.
        await(vm->generateCalendarFeedToken());
    }
    TherapistAbsence request;
    request.therapistId = id, request.officeId = practice.officeId, request.reason = u"Urlaub"_qs;
    request.status = u"requested"_qs, request.createdAt = Timestamp::localMidnight(QDate(2030, 1, 1));
    request.startDate = at(QDate(2030, 1, 7), 0), request.endDate = at(QDate(2030, 1, 8), 0);
    qint64 requestId = 0;
    {
        Device admin(practice.adminEmail);
        const std::optional<TherapistAbsence> added = await(admin.sync.children.add(request));
        ASSERT_TRUE(added && added->id);
        requestId = *added->id;
    }

    // Each account on a device that believes an administrator acts (an administrator's local user, say):
    // the page lets everything through, the backend decides by the account's role.
    struct Case {
        // The expected toasts stand in the order of the calls in the loop below, one for each
        // refused action; adding or moving a call means changing these lists too. The first two
        // are the same text: one for creating Ben, one for updating Anna.
        const char* role;
        std::vector<RecordedToast> expected;
    };
    const std::vector<Case> cases = {
        {"receptionist",
         {{u"error"_qs, u"Therapeut konnte nicht gespeichert werden."_qs},
          {u"error"_qs, u"Therapeut konnte nicht gespeichert werden."_qs},
          {u"error"_qs, u"Feed-Link konnte nicht erstellt werden."_qs},
          {u"error"_qs, u"Kalender-Feed konnte nicht deaktiviert werden."_qs},
          {u"error"_qs, u"Therapeut konnte nicht gelöscht werden."_qs}}},
        {"therapist",
         {{u"error"_qs, u"Therapeut konnte nicht gespeichert werden."_qs},
          {u"error"_qs, u"Therapeut konnte nicht gespeichert werden."_qs},
          {u"error"_qs, u"Feed-Link konnte nicht erstellt werden."_qs},
          {u"error"_qs, u"Kalender-Feed konnte nicht deaktiviert werden."_qs},
          {u"error"_qs, u"Therapeut konnte nicht gelöscht werden."_qs},
          {u"error"_qs, u"Rolle konnte nicht gespeichert werden."_qs},
          {u"error"_qs, u"Leistung konnte nicht gespeichert werden."_qs},
          {u"error"_qs, u"Behandlung konnte nicht gespeichert werden."_qs},
          {u"error"_qs, u"Farbe konnte nicht geändert werden."_qs},
          {u"error"_qs, u"Bild konnte nicht hochgeladen werden."_qs},
          {u"error"_qs, u"Abwesenheit konnte nicht erstellt werden."_qs},
          {u"error"_qs, u"Antrag konnte nicht übernommen werden."_qs}}},
    };
    // Therapists may not change pictures in this practice.
    updateEnciphered("office", practice.officeId,
                     {{"role_permissions", {{"therapist", {{"edit_therapist_image", false}}}}}});
    // Read after the feed link was made and before the first refused attempt, so it includes the
    // token.
    const Therapist before = Device::remote(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        Device d(addPracticeUser(practice.officeId, QString::fromLatin1(c.role)));
        // The administrator's device exists just for this statement: it lives until the treatment
        // is added and is then gone. The tested device was loaded before that, so the treatment is
        // passed to the page as a value and not looked up in its cache.
        const std::optional<Treatment> kg =
            await(Device(practice.adminEmail)
                      .sync.entities.add(Treatment{.name = u"KG"_qs, .duration = 25, .officeId = practice.officeId}));
        RecordingToasts toasts;
        auto created = d.open(std::nullopt);
        created->firstNameController.setText(u"Ben"_qs);
        await(created->saveTherapist());

        auto vm = d.open(id);
        // The approval at the end takes the first absence in the list, so the request must have
        // arrived by then.
        ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return !t.absences.empty(); }));
        vm->editTherapist();
        // One round types a number and the other leaves the field empty, so the refusal is checked
        // with both. Comparing with a std::string compares the text; two char pointers would
        // compare addresses.
        vm->vacationDaysController.setText(c.role == std::string("receptionist") ? u"30"_qs : u""_qs);
        vm->lastNameController.setText(u"Brandt"_qs);
        await(vm->saveTherapist());
        await(vm->generateCalendarFeedToken());
        await(vm->disableCalendarFeed());
        EXPECT_FALSE(await(vm->deleteTherapist()));
        // The steps from here on are tried for the therapist alone, which is why that list of
        // toasts is longer than the receptionist's five.
        if (c.role == std::string("therapist")) {
            await(vm->toggleRole(TherapistRole::heilpraktiker, true));
            await(vm->toggleServiceBlock(5, true));
            await(vm->onTreatmentToggle(*kg, true));
            await(vm->updateColor(QColor::fromRgba(kTherapistPalette[5])));
            await(vm->uploadImageFromBytes(solidPng(QSize(20, 20), Qt::red)));
            // The device believes in the right to manage absences; the account has none.
            await(vm->onAddAbsence({at(QDate(2030, 2, 4), 0), at(QDate(2030, 2, 5), 0)}, u"Urlaub"_qs));
            await(vm->onApproveAbsence(vm->state().therapist->absences.front()));
        }
        EXPECT_EQ(toasts.shown, c.expected);
    }
    const Therapist after = Device::remote(id);
    EXPECT_EQ(after, before) << "nothing of the therapist changed";
    EXPECT_EQ(readRow("therapist_absence", requestId)["status"], "requested");
    // One row is the request the administrator made. The absence tried in the therapist's round
    // must not have left a second.
    EXPECT_EQ(await(serviceClient()->from(u"therapist_absence"_qs).select().eq(u"therapist_id"_qs, id).rows()).size(),
              1u);
}

// Follows absences through two devices: the administrator's, whose entries take effect at once
// after the conflict step, and Anna's, whose entries are requests. The parts build on each other:
// the effective absence made first is what Anna may not delete later, and her second request is
// the one that gets approved.
TEST(TherapistDetailITest, AbsencesRequestsAndApproval) {
    const Practice practice = createPractice(u"Praxis Abwesenheit"_qs);
    const qint64 anna = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    const QDate today = QDate::currentDate();
    // The Monday after today, at least one day ahead: on a Wednesday (3) it adds 5 days, on a
    // Sunday (7) it adds 1, and on a Monday (1) it adds 7, so today is not chosen.
    const QDate nextMonday = today.addDays(8 - today.dayOfWeek());
    Device admin(practice.adminEmail);
    Patient patient;
    patient.officeId = practice.officeId, patient.firstName = u"Paul"_qs, patient.lastName = u"Kern"_qs;
    const qint64 patientId = *await(admin.sync.entities.add(patient))->id;
    Appointment booked;
    booked.officeId = practice.officeId, booked.patientId = patientId, booked.therapistId = anna;
    booked.start = at(nextMonday, 9), booked.end = at(nextMonday, 10);
    const qint64 appointmentId = *await(admin.sync.entities.add(booked))->id;
    // A second appointment three weeks later. It lies outside the direct absence on the first
    // Monday and inside Anna's request for week 3, so the two conflict steps must name different
    // appointments.
    booked.start = at(nextMonday.addDays(21), 9), booked.end = at(nextMonday.addDays(21), 10);
    const qint64 laterId = *await(admin.sync.entities.add(booked))->id;
    admin.load();
    RecordingToasts toasts;
    auto vm = admin.open(anna);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails&) { return true; }));
    // The conflict step has to find the booking, so the test waits until the reassignment service
    // reports it. Otherwise an absence entered too early would meet no conflict and be written
    // straight away.
    ASSERT_TRUE(spinUntil(
        [&] {
            return !await(admin.reassignment.conflictsForAbsence(anna, {at(nextMonday, 0), at(nextMonday, 23)}))
                        .empty();
        },
        10000));
    // Asks the backend for the absences that are not deleted, ordered by id. New rows therefore
    // come after older ones, and rows[1] below is Anna's first request.
    auto remoteAbsences = [&] {
        return await(
            admin.client->from(u"therapist_absence"_qs).select().eq(u"deleted"_qs, false).order(u"id"_qs).rows());
    };

    // A direct entry over the appointment: the conflict step first, the insert as its write.
    admin.flow.answer = false;
    // The flow answers no, which stands for a user who backs out. The recorded call shows that it
    // was offered the first appointment and not the one three weeks later.
    await(vm->onAddAbsence({at(nextMonday, 0), at(nextMonday, 23)}, u"Urlaub"_qs));
    EXPECT_EQ(admin.flow.calls, (std::vector<std::vector<qint64>>{{appointmentId}}));
    EXPECT_TRUE(remoteAbsences().empty()) << "aborted: nothing written";
    EXPECT_TRUE(toasts.shown.empty());
    admin.flow.answer = true;
    // Entered without a reason, and stored with "Sonstiges" as the check on the row shows.
    await(vm->onAddAbsence({at(nextMonday, 0), at(nextMonday, 23)}, QString()));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Abwesenheit erstellt."_qs}));
    Json rows = remoteAbsences();
    ASSERT_EQ(rows.size(), 1u);
    // Null in the status column means that the absence is in effect; a request has "requested"
    // there.
    EXPECT_TRUE(rows[0]["status"].is_null());
    const qint64 effectiveId = rows[0]["id"].get<qint64>();
    EXPECT_EQ(TherapistAbsence::fromJson(rows[0]).reason, u"Sonstiges"_qs);

    // Anna on her own page, with her own account: requests only, without the conflict step.
    Device own(addPracticeUser(practice.officeId, u"therapist"_qs));
    // Set before the page opens. Here the account and the device's belief agree, unlike in the
    // test of refused accounts.
    own.lock.add(therapistAccess(anna));
    auto mine = own.open(anna);
    ASSERT_TRUE(shows(*mine, [](const TherapistWithDetails& t) { return t.absences.size() == 1; }));
    ASSERT_TRUE(mine->absencesAreRequestOnly());
    // Two requests of two days, 14 and 21 days after the first Monday. The later one covers the
    // second appointment, and still the conflict step must not run: that is left to the approval.
    for (int week : {2, 3})
        await(mine->onAddAbsence({at(nextMonday.addDays(7 * week), 0), at(nextMonday.addDays(7 * week + 1), 0)},
                                 u"Urlaub"_qs));
    EXPECT_EQ(own.flow.calls.size(), 0u);
    EXPECT_EQ(toasts.of(u"info"_qs).count(u"Abwesenheit beantragt — Admin oder Empfang übernimmt den Antrag."_qs), 2);
    rows = remoteAbsences();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["status"], "requested");
    ASSERT_TRUE(shows(*mine, [](const TherapistWithDetails& t) { return t.absences.size() == 3; }));
    EXPECT_EQ(mine->openAbsenceRequestCount(), 0) << "counted only for those who can approve";

    // Her requests she may change and withdraw; her effective absence not.
    const TherapistAbsence first =
        *std::find_if(mine->state().therapist->absences.begin(), mine->state().therapist->absences.end(),
                      [&](const TherapistAbsence& a) { return a.id == rows[1]["id"].get<qint64>(); });
    // The edit takes the changed absence and the one it started from. The status must still be
    // "requested" afterwards, so changing a request does not put it into effect.
    await(mine->onEditAbsence(first.copyWith({.reason = u"Fortbildung bezahlt"_qs}), first));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Abwesenheit aktualisiert."_qs}));
    EXPECT_EQ(TherapistAbsence::fromJson(readRow("therapist_absence", *first.id)).status, u"requested"_qs);
    const TherapistAbsence effective =
        *std::find_if(mine->state().therapist->absences.begin(), mine->state().therapist->absences.end(),
                      [&](const TherapistAbsence& a) { return a.id == effectiveId; });
    // Deleting an absence that is in effect does nothing on her page and says nothing either, so
    // the number of toasts must not change. The row is needed again at the end, where the
    // administrator deletes it.
    const std::size_t said = toasts.shown.size();
    await(mine->onDeleteAbsence(effective));
    EXPECT_EQ(toasts.shown.size(), said);
    await(mine->onDeleteAbsence(first));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Antrag zurückgezogen."_qs}));

    // Reception's side: the open request, approved over its own dates with the status write as the step.
    admin.load();
    // Withdrawn requests may remain in the list with their deleted flag, so they are filtered out
    // here. The two left are the effective absence and the request for week 3.
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) {
        return std::count_if(t.absences.begin(), t.absences.end(),
                             [](const TherapistAbsence& a) { return !a.deleted; }) == 2;
    }));
    EXPECT_EQ(vm->openAbsenceRequestCount(), 1);
    const TherapistAbsence open =
        *std::find_if(vm->state().therapist->absences.begin(), vm->state().therapist->absences.end(),
                      [](const TherapistAbsence& a) { return !a.deleted && a.isRequested(); });
    // Forgets the calls from the direct entries, so the next comparison sees the approval's call
    // alone.
    admin.flow.calls.clear();
    admin.flow.answer = false;
    await(vm->onApproveAbsence(open));
    EXPECT_EQ(admin.flow.calls, (std::vector<std::vector<qint64>>{{laterId}})) << "over the request's own dates";
    // Backing out of the conflict step must leave the request open, because the status is written
    // as that step's final write.
    EXPECT_EQ(TherapistAbsence::fromJson(readRow("therapist_absence", *open.id)).status, u"requested"_qs);
    admin.flow.answer = true;
    await(vm->onApproveAbsence(open));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Abwesenheit übernommen."_qs}));
    const TherapistAbsence approved = TherapistAbsence::fromJson(readRow("therapist_absence", *open.id));
    // Approving clears the status and keeps the dates; the row turns from a request into an
    // absence in effect without a new one being made.
    EXPECT_EQ(approved.status, std::nullopt);
    EXPECT_TRUE(approved.startDate.isSameInstant(open.startDate));
    ASSERT_TRUE(shows(*vm, [&](const TherapistWithDetails& t) {
        return std::any_of(t.absences.begin(), t.absences.end(),
                           [&](const TherapistAbsence& a) { return a.id == open.id && !a.status; });
    }));
    EXPECT_EQ(vm->openAbsenceRequestCount(), 0);

    // Rejected by reception, or withdrawn when the device changed hands while the write ran; an
    // effective absence is deleted.
    for (const bool handOver : {false, true}) {
        // Five weeks ahead, where no appointment was booked. Both rounds can use the same day,
        // because the request of the first is deleted before the second starts.
        await(mine->onAddAbsence({at(nextMonday.addDays(35), 0), at(nextMonday.addDays(35), 0)}, u"Urlaub"_qs));
        admin.load();
        ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) {
            return std::any_of(t.absences.begin(), t.absences.end(),
                               [](const TherapistAbsence& a) { return !a.deleted && a.isRequested(); });
        }));
        const TherapistAbsence pending =
            *std::find_if(vm->state().therapist->absences.begin(), vm->state().therapist->absences.end(),
                          [](const TherapistAbsence& a) { return !a.deleted && a.isRequested(); });
        // The timer fires when the event loop next runs, which happens inside the await below,
        // after the deletion has started. So the write begins as reception and ends on a device in
        // Anna's hands, and the toast has to use her words.
        if (handOver) QTimer::singleShot(0, [&] { admin.lock.add(therapistAccess(anna)); });
        await(vm->onDeleteAbsence(pending));
        EXPECT_EQ(toasts.shown.back(),
                  (RecordedToast{u"info"_qs, handOver ? u"Antrag zurückgezogen."_qs : u"Antrag abgelehnt."_qs}));
        EXPECT_TRUE(readRow("therapist_absence", *pending.id)["deleted"].get<bool>());
        // Hands the device back, so the next round and the final deletion start as the
        // administrator.
        admin.lock.add(adminSignedIn());
    }
    const TherapistAbsence stored =
        *std::find_if(vm->state().therapist->absences.begin(), vm->state().therapist->absences.end(),
                      [&](const TherapistAbsence& a) { return a.id == effectiveId; });
    await(vm->onDeleteAbsence(stored));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Abwesenheit gelöscht."_qs}));
}

// One desk's absence dialog saves after another desk changed the absence's reason, which this desk's
// cache has received meanwhile: the dialog sends only the dates it changed from what it opened with,
// and both desks end with both changes.
TEST(TherapistDetailITest, AnAbsenceDialogSendsOnlyWhatItChangedFromWhatItOpenedWith) {
    const Practice practice = createPractice(u"Praxis Zwei Empfänge"_qs);
    const qint64 anna = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    // A Monday four weeks after the coming one: from a Wednesday that is 5 + 28 = 33 days ahead.
    const QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek() + 28);
    Device front(practice.adminEmail);
    Device back(practice.adminEmail);
    TherapistAbsence absence;
    absence.officeId = practice.officeId, absence.therapistId = anna, absence.reason = u"Urlaub"_qs;
    absence.createdAt = Clock::now();
    absence.startDate = at(monday, 0), absence.endDate = at(monday.addDays(2), 0);
    const qint64 id = *await(front.sync.children.add(absence))->id;
    front.load(), back.load();
    auto mine = front.open(anna);
    auto theirs = back.open(anna);
    // Wraps a check on this absence into one that shows() accepts. The id and the check are
    // captured by value, as the returned function is used after this lambda has ended.
    auto holds = [id](const std::function<bool(const TherapistAbsence&)>& test) {
        return [id, test](const TherapistWithDetails& t) {
            return std::any_of(t.absences.begin(), t.absences.end(),
                               [&](const TherapistAbsence& a) { return a.id == id && test(a); });
        };
    };
    ASSERT_TRUE(shows(*mine, holds([](const TherapistAbsence&) { return true; })));
    ASSERT_TRUE(shows(*theirs, holds([](const TherapistAbsence&) { return true; })));
    // Returns a copy, so the result survives the next record replacing the list. The absence must
    // be in the list, since the search result is dereferenced unchecked; the two waits above see
    // to that.
    auto shownOn = [id](TherapistDetailViewModel& vm) {
        const auto& all = vm.state().therapist->absences;
        return *std::find_if(all.begin(), all.end(), [id](const TherapistAbsence& a) { return a.id == id; });
    };
    // The front desk's dialog opens with the row's values (to the millisecond, as the screen has them).
    const TherapistAbsence shown = shownOn(*mine);
    // Serves twice below: as the state the dialog opened with, and as the source of the values its
    // user did not touch.
    const TherapistDetailViewModel::AbsenceFields opened{Timestamp::fromQDateTime(shown.startDate.toQDateTime()),
                                                        Timestamp::fromQDateTime(shown.endDate.toQDateTime()),
                                                        shown.reason};

    const TherapistAbsence before = shownOn(*theirs);
    await(theirs->onEditAbsence(before.copyWith({.reason = u"Fortbildung"_qs}), before));
    front.load();
    // This wait makes the case what it is: the page already has "Fortbildung" while the dialog
    // still holds "Urlaub". Compared with the page's current record, the dialog's old reason would
    // look like a change and overwrite the new one.
    ASSERT_TRUE(shows(*mine, holds([](const TherapistAbsence& a) { return a.reason == u"Fortbildung"; })))
        << "the front desk's cache has the other desk's reason";

    // Start and reason equal what the dialog opened with, so the end is the one difference: it
    // moves from two to four days after the Monday.
    await(mine->onEditAbsenceFrom(id, {opened.start, at(monday.addDays(4), 0), opened.reason}, opened));
    const TherapistAbsence stored = TherapistAbsence::fromJson(readRow("therapist_absence", id));
    EXPECT_EQ(stored.reason, u"Fortbildung"_qs) << "the other desk's reason was lost";
    EXPECT_TRUE(stored.endDate.isSameInstant(at(monday.addDays(4), 0)));
    // Compared with the absence as first added, so a start that shifted on its way through the
    // dialog's values would be noticed.
    EXPECT_TRUE(stored.startDate.isSameInstant(absence.startDate));
    back.load();
    for (TherapistDetailViewModel* vm : {mine.get(), theirs.get()})
        EXPECT_TRUE(shows(*vm, holds([&](const TherapistAbsence& a) {
            return a.reason == u"Fortbildung" && a.endDate.isSameInstant(stored.endDate);
        })));
}

// One desk's absence dialog saves (or approves) an absence the other desk deleted meanwhile, before and
// after this desk's page has the deletion: the desk is told, and no error is reported.
TEST(TherapistDetailITest, SavingAnAbsenceTheOtherDeskDeletedSaysSo) {
    // Runs the two actions, edit and approve, each against a page that has not yet heard of the
    // deletion and one that has. In the first situation the save itself meets the deleted row, in
    // the second the absence has already left the page's list; both must end in the same single
    // message.
    const Practice practice = createPractice(u"Praxis Zwei Empfänge Abwesenheit"_qs);
    const qint64 anna = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    const QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek() + 28);
    Device front(practice.adminEmail);
    Device back(practice.adminEmail);
    RecordingToasts toasts;
    struct Case {
        const char* name;
        bool pageHasTheDeletion;
        bool approve;
    };
    // Gives every round its own week, so the absences of earlier rounds do not overlap the new
    // one: days 0 to 2, then 7 to 9, and so on.
    int week = 0;
    for (const Case c : {Case{"edited, not yet shown deleted", false, false}, Case{"edited, shown deleted", true, false},
                         Case{"approved, not yet shown deleted", false, true}, Case{"approved, shown deleted", true, true}}) {
        SCOPED_TRACE(c.name);
        TherapistAbsence absence;
        absence.officeId = practice.officeId, absence.therapistId = anna, absence.reason = u"Urlaub"_qs;
        absence.createdAt = Clock::now();
        absence.startDate = at(monday.addDays(7 * week), 0), absence.endDate = at(monday.addDays(7 * week + 2), 0);
        ++week;
        // Approving applies to requests, so those rounds add the absence with that status.
        if (c.approve) absence.status = TherapistAbsence::kRequested.toString();
        const qint64 id = *await(front.sync.children.add(absence))->id;
        front.load(), back.load();
        auto mine = front.open(anna);
        auto theirs = back.open(anna);
        const auto listed = [id](const TherapistWithDetails& t) {
            return std::any_of(t.absences.begin(), t.absences.end(),
                               [id](const TherapistAbsence& a) { return a.id == id && !a.deleted; });
        };
        ASSERT_TRUE(shows(*mine, listed));
        ASSERT_TRUE(shows(*theirs, listed));
        const auto& all = mine->state().therapist->absences;
        // Copied now, because `all` refers to the page's current list, which a later record can
        // replace.
        const TherapistAbsence shown = *std::find_if(all.begin(), all.end(), [id](const TherapistAbsence& a) { return a.id == id; });
        const TherapistDetailViewModel::AbsenceFields opened{shown.startDate, shown.endDate, shown.reason};

        const auto& theirList = theirs->state().therapist->absences;
        await(theirs->onDeleteAbsence(
            *std::find_if(theirList.begin(), theirList.end(), [id](const TherapistAbsence& a) { return a.id == id; })));
        ASSERT_TRUE(readRow("therapist_absence", id)["deleted"].get<bool>());
        if (c.pageHasTheDeletion) {
            front.load();
            ASSERT_TRUE(shows(*mine, [&](const TherapistWithDetails& t) { return !listed(t); }));
        }
        // Both desks share one recorder, so the other desk's message about its deletion has to go
        // before the saving desk is checked.
        toasts.shown.clear();
        toasts.reported.clear();
        // The counter has already moved on, so this end lies in the following week: in the first
        // round day 11, with the absence starting on day 0. It differs from the opened end, which
        // makes the edit a real change.
        const Timestamp newEnd = at(monday.addDays(7 * week + 4), 0);
        if (c.pageHasTheDeletion) {
            // As the dialog calls it: the absence is no longer in the page's list.
            const std::unique_ptr<QmlAnswer> answer(
                c.approve ? mine->approveAbsence(id)
                          : mine->editAbsence(id, opened.start.toQDateTime(), newEnd.toQDateTime(), opened.reason,
                                              QVariantMap{{u"reason"_qs, opened.reason}}));
            // These calls return an answer object and not a task that could be awaited, so the
            // test spins until something is said. The object is kept alive meanwhile.
            EXPECT_TRUE(spinUntil([&] { return !toasts.shown.empty(); }, 5000)) << "the dialog closed without a word";
        } else if (c.approve) {
            await(mine->onApproveAbsence(shown));
        } else {
            await(mine->onEditAbsenceFrom(id, {opened.start, newEnd, opened.reason}, opened));
        }
        EXPECT_EQ(toasts.shown,
                  (std::vector<RecordedToast>{{u"blocked"_qs, u"Die Abwesenheit wurde inzwischen gelöscht."_qs}}));
        // A deletion by a colleague is an ordinary outcome: the user is told, and nothing may be
        // reported as an error.
        EXPECT_TRUE(toasts.reported.isEmpty()) << toasts.reported.join(u"; "_qs).toStdString();
        EXPECT_TRUE(readRow("therapist_absence", id)["deleted"].get<bool>()) << "brought back";
    }
}

// Two desks tick a member each (roles, service blocks), the second before its page has the first's tick:
// both members are stored, and both desks' caches end with both.
TEST(TherapistDetailITest, TwoDesksTickingMembersKeepBoth) {
    const Practice practice = createPractice(u"Praxis Zwei Haken"_qs);
    // The first desk ticks member 0 and the second member 1. For the blocks these are 12 and then
    // 5, so the expected "5,12" also shows that the merged list is sorted.
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(TherapistDetailViewModel&, int member)> tick;
        QString both;
        std::function<std::optional<QString>(const Therapist&)> stored;
    };
    const std::vector<Case> cases = {
        {"roles",
         [](TherapistDetailViewModel& vm, int m) {
             return vm.toggleRole(m == 0 ? TherapistRole::heilpraktiker : TherapistRole::physiotherapist, true);
         },
         u"heilpraktiker,physiotherapist"_qs, [](const Therapist& t) { return t.roles; }},
        {"service blocks",
         [](TherapistDetailViewModel& vm, int m) { return vm.toggleServiceBlock(m == 0 ? 12 : 5, true); },
         u"5,12"_qs, [](const Therapist& t) { return t.serviceBlockIds; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
        RecordingToasts toasts;
        Device front(practice.adminEmail), back(practice.adminEmail);
        auto mine = front.open(id), theirs = back.open(id);
        ASSERT_TRUE(shows(*mine, [](const TherapistWithDetails&) { return true; }));
        ASSERT_TRUE(shows(*theirs, [](const TherapistWithDetails&) { return true; }));
        await(c.tick(*mine, 0));
        // This desk has not loaded since the first one's tick and its page still shows no member.
        // Writing the list as its page knows it would store "physiotherapist" or "5" alone, so the
        // write has to take the backend's current list into account.
        await(c.tick(*theirs, 1));
        EXPECT_EQ(c.stored(Device::remote(id)), c.both) << "one desk's tick was lost";
        front.load(), back.load();
        for (TherapistDetailViewModel* vm : {mine.get(), theirs.get()})
            EXPECT_TRUE(shows(*vm, [&](const TherapistWithDetails& t) { return c.stored(t.therapist) == c.both; }));
        EXPECT_EQ(toasts.of(u"error"_qs).size(), 0u);
    }
}

// A plain function with its arguments passed in, so that they are kept in the coroutine's frame
// while it is suspended; the request is taken by value for that reason. `waits` and `writes` are
// pointers to the caller's variables, which must live until the interceptor is removed.
QCoro::Task<void> passIfTherapistWrite(HeldWaits* waits, int* writes, HttpRequest r) {
    // Lets everything else through at once, so just updates of the therapist table are held and
    // counted.
    if (r.method != "PATCH" || r.path != u"/rest/v1/therapist"_qs) co_return;
    co_await waits->pass();
    // Counted after the wait, so the number is that of writes that were let go and not of those
    // that merely arrived.
    ++*writes;
}

// Three role ticks, the last two queued behind the first one's running write; the page goes (view model
// deleted, memory reused, view gone) at each write in turn. Every tick is written once and the column holds
// all three; each write that ended while the page was there is told on it, the later ones not at all.
TEST(TherapistDetailITest, TicksQueuedBehindARunningWriteAreAllWrittenWhenThePageGoes) {
    const Practice practice = createPractice(u"Praxis Warteschlange"_qs);
    Device d(practice.adminEmail);
    const std::vector<TherapistRole> ticked{TherapistRole::physiotherapist, TherapistRole::heilpraktiker,
                                            TherapistRole::sportTherapist};
    int waitCount = 0;
    // Round n holds the nth write and lets the page go there. The loop ends with the first round
    // in which nothing was held, so it covers every write without knowing their number beforehand;
    // the check after the loop then confirms there were three.
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        // A fresh therapist without roles in each round. It must be loaded into the cache at once,
        // because open() dereferences the cached row.
        const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs + QString::number(holdAt));
        await(d.sync.entities.loadTable(u"therapist"_qs));
        HeldWaits waits(holdAt);
        int writes = 0;
        d.client->setSendInterceptor([&waits, &writes](const HttpRequest& r) { return passIfTherapistWrite(&waits, &writes, r); });
        ToldWhere overlay;
        // The real toast service on a recording overlay, so that the context of each message can
        // be checked. It is a local object set as the shared one and has to be taken out again
        // before the round ends.
        ToastServiceImpl toasts(&overlay, nullptr);
        ToastService::setShared(&toasts);
        auto vm = d.open(id);
        auto view = std::make_unique<QObject>();
        // Kept for comparing addresses after the view is gone; it must not be dereferenced then.
        QObject* const page = view.get();
        vm->attachContext(page);
        ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails&) { return true; }));

        // All three are started before any is awaited, so the second and third queue up behind the
        // first one's write.
        QCoro::Task<void> first = vm->toggleRole(ticked[0], true);
        QCoro::Task<void> second = vm->toggleRole(ticked[1], true);
        QCoro::Task<void> third = vm->toggleRole(ticked[2], true);
        // If the chosen write was reached, the page and its view are destroyed in here, so neither
        // may be used below this line. The result says whether that happened.
        const bool held = waits.closeAtHeldWait(first, vm, view);
        await(std::move(first));
        await(std::move(second));
        await(std::move(third));
        // Waits for confirmed writes that may still be running although their page is gone. The
        // interceptor refers to this round's local variables, so it may be removed only when no
        // write needs it any more.
        await(ConfirmedWrites::shared().idle());
        d.client->setSendInterceptor({});
        ToastService::setShared(nullptr);

        EXPECT_EQ(writes, 3);
        const std::vector<TherapistRole> stored = therapistRoleSet(Device::remote(id).roles);
        EXPECT_EQ(std::set<TherapistRole>(stored.begin(), stored.end()), std::set<TherapistRole>(ticked.begin(), ticked.end()));
        // With the page gone at write 2, the first tick was told on it and the other two were not,
        // which gives 1. In the round without a hold, all three are told.
        const int toldOnPage = held ? holdAt - 1 : 3;
        ASSERT_EQ(int(overlay.told.size()), toldOnPage);
        for (const ToldToast& t : overlay.told) {
            EXPECT_EQ(t.context, page);
            EXPECT_EQ(t.role, ToastRole::Info);
            EXPECT_TRUE(t.title.startsWith(u"Rolle zugewiesen: "_qs)) << t.title.toStdString();
        }
        if (!held) {
            waitCount = waits.passed();
            break;
        }
    }
    EXPECT_EQ(waitCount, 3);
}

// The deletion's write is held, the page goes there (view model deleted, memory reused, view gone), and the
// backend is not reached: the failure is told in the shell, with no page, and the therapist stays.
TEST(TherapistDetailITest, ADeletionThatFailsAfterItsPageWentIsToldInTheShell) {
    const Practice practice = createPractice(u"Praxis Gescheitert"_qs);
    Device d(practice.adminEmail);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    await(d.sync.entities.loadTable(u"therapist"_qs));
    HeldWaits waits(1);
    // The request is examined before the wait and not touched after it. Throwing here, once the
    // page is gone, means that the update is not sent, so the backend's row cannot change.
    d.client->setSendInterceptor([&waits](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.method != "PATCH" || r.path != u"/rest/v1/therapist"_qs) co_return;
        co_await waits.pass();
        throw BackendException::network(u"offline"_qs);
    });
    ToldWhere overlay;
    ToastServiceImpl toasts(&overlay, nullptr);
    ToastService::setShared(&toasts);
    auto vm = d.open(id);
    auto view = std::make_unique<QObject>();
    vm->attachContext(view.get());
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails&) { return true; }));

    QCoro::Task<bool> deleting = vm->deleteTherapist();
    // Asserted, because without the held write the page would still be there and the checks on the
    // missing context would test something else.
    ASSERT_TRUE(waits.closeAtHeldWait(deleting, vm, view));
    // The task outlives the page that started it and still returns its result, false for a failed
    // deletion.
    EXPECT_FALSE(await(std::move(deleting)));
    d.client->setSendInterceptor({});
    ToastService::setShared(nullptr);

    EXPECT_FALSE(readRow("therapist", id)["deleted"].get<bool>());
    ASSERT_EQ(overlay.told.size(), 1u);
    // A null context marks a message without a page. The page had one attached, so this shows that
    // the destroyed view was not used.
    EXPECT_EQ(overlay.told[0].context, nullptr);
    EXPECT_EQ(overlay.told[0].role, ToastRole::Error);
    EXPECT_EQ(overlay.told[0].title, u"Therapeut konnte nicht gelöscht werden."_qs);
}

// Phone and e-mail both empty at the start: each desk fills one, the other's field stays untouched (an
// empty text over none). Both values are kept, whichever desk saves second.
TEST(TherapistDetailITest, TwoDesksFillingDifferentEmptyFieldsKeepBoth) {
    const Practice practice = createPractice(u"Praxis Zwei Felder"_qs);
    for (const bool phoneFirst : {true, false}) {
        SCOPED_TRACE(phoneFirst ? "phone saved first" : "e-mail saved first");
        const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
        // The case depends on both columns being null at the start, so that is checked before
        // anything is built on it.
        ASSERT_TRUE(readRow("therapist", id)["phone_number"].is_null());
        ASSERT_TRUE(readRow("therapist", id)["email"].is_null());
        RecordingToasts toasts;
        Device front(practice.adminEmail), back(practice.adminEmail);
        auto a = front.open(id), b = back.open(id);
        ASSERT_TRUE(shows(*a, [](const TherapistWithDetails&) { return true; }));
        ASSERT_TRUE(shows(*b, [](const TherapistWithDetails&) { return true; }));
        // Both desks enter edit mode before either saves, so the second to save starts from a
        // record without the first one's value.
        a->editTherapist(), b->editTherapist();
        a->phoneController.setText(u"0761 4711"_qs);
        b->emailController.setText(u"anna@praxis.de"_qs);
        // The desk that saves second has an empty text in the field the other filled, over a
        // stored value that was null when it began. Taken for a change, that empty text would wipe
        // out "0761 4711" or the e-mail address.
        for (TherapistDetailViewModel* vm : phoneFirst ? std::vector{a.get(), b.get()} : std::vector{b.get(), a.get()})
            await(vm->saveTherapist());
        // Both saves must report success: the second is neither refused nor swallowed because the
        // row changed in between.
        EXPECT_EQ(toasts.of(u"info"_qs).count(u"Therapeut aktualisiert: Anna Berg"_qs), 2);
        const Therapist row = Device::remote(id);
        EXPECT_EQ(row.phoneNumber, u"0761 4711"_qs) << "desk A's phone was overwritten";
        EXPECT_EQ(row.email, u"anna@praxis.de"_qs) << "desk B's e-mail was overwritten";
        front.load(), back.load();
        for (Device* d : {&front, &back}) {
            // Read from each desk's own database after loading, so both caches are shown to agree
            // with the backend and not just the desk that saved last.
            const Therapist cached = *await(d->local.db->therapistDao().getById(id));
            EXPECT_EQ(cached.phoneNumber, row.phoneNumber) << (d == &front ? "desk A" : "desk B");
            EXPECT_EQ(cached.email, row.email) << (d == &front ? "desk A" : "desk B");
        }
        EXPECT_EQ(toasts.of(u"error"_qs).size(), 0u);
    }
}

// A field cleared at one desk is a change: the stored value goes, the other desk's field stays.
TEST(TherapistDetailITest, AClearedFieldIsSentAndAnotherDesksFieldStays) {
    const Practice practice = createPractice(u"Praxis Geleert"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    {
        // A device of its own stores the phone number first and is gone again before the two desks
        // load, so both start with it in their caches.
        Device setup(practice.adminEmail);
        auto vm = setup.open(id);
        ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails&) { return true; }));
        vm->editTherapist();
        vm->phoneController.setText(u"0761 4711"_qs);
        await(vm->saveTherapist());
        ASSERT_EQ(Device::remote(id).phoneNumber, u"0761 4711"_qs);
    }
    RecordingToasts toasts;
    Device front(practice.adminEmail), back(practice.adminEmail);
    auto a = front.open(id), b = back.open(id);
    // Desk A must show the number before it edits: clearing a field counts as a change only
    // against a value it began with.
    ASSERT_TRUE(shows(*a, [](const TherapistWithDetails& t) { return t.therapist.phoneNumber == u"0761 4711"_qs; }));
    ASSERT_TRUE(shows(*b, [](const TherapistWithDetails&) { return true; }));
    a->editTherapist(), b->editTherapist();
    b->emailController.setText(u"anna@praxis.de"_qs);
    await(b->saveTherapist());
    a->phoneController.setText(QString());
    // Desk A saves second and its e-mail field is still empty. The cleared phone has to be sent,
    // while the untouched e-mail must not overwrite what desk B has just stored.
    await(a->saveTherapist());
    const Therapist row = Device::remote(id);
    // The fallback text tells null from empty: a cleared phone is stored as an empty text, and a
    // null column would give "(none)" and fail.
    EXPECT_EQ(row.phoneNumber.value_or(u"(none)"_qs), QString()) << "the cleared phone was not sent";
    EXPECT_EQ(row.email, u"anna@praxis.de"_qs);
    EXPECT_EQ(toasts.of(u"error"_qs).size(), 0u);
}

}  // namespace
}  // namespace halvex
