// The calendar's actions against the stand-in, with two signed-in devices of one practice: what device
// A changes reaches the backend and, through realtime, device B's cache and week; what the backend
// refuses changes nothing anywhere.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/services/app_context/app_context.h"
#include "data/services/backend/functions_client.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/therapist/appointment_conflicts_flow.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/calendar/change_mail_flush.h"
#include "ui/shared/main/app_values.h"

#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Keeps the first callback of each info toast that offers an action, so a test can press "undo" by
// calling it. The second callback goes to the base class but is not kept in the list.
struct ActionToasts : RecordingToasts {
    std::vector<std::function<void()>> actions;
    void logInfoWithAction(QObject* c, const QString& m, const QString& l, std::function<void()> a,
                           std::optional<QString> l2, std::function<void()> a2) override {
        // The base class gets its copy of the callback before the next line moves it away; in the
        // reverse order it would be handed an empty function.
        RecordingToasts::logInfoWithAction(c, m, l, a, l2, a2);
        actions.push_back(std::move(a));
    }
};

// Takes the place of the conflict dialog. With answer false the change is never started, so the
// write behind it does not happen; with answer true the result is whatever the change itself
// returns. The ids in seen are noted in both cases and never cleared, so a further call adds to
// them.
struct ScriptedConflicts : AppointmentConflictsFlow {
    bool answer = false;
    std::vector<qint64> seen;
    QCoro::Task<bool> resolve(QObject*, std::vector<AppointmentWithDetails> conflicts, Therapist,
                              WorkingTimeChange change, WorkingTimeChangeKind) override {
        for (const auto& c : conflicts) seen.push_back(*c.appointment.id);
        if (!answer) co_return false;
        co_return co_await change();
    }
};

// One device: its encrypted cache, the sync services, the calendar's services and, on demand, a view model.
struct Device : SignedInDevice {
    // Members are built in the order they stand here and destroyed in reverse. The reassignment
    // service takes therapists and the calendar preferences take preferences, so both pairs have
    // to keep their order.
    TherapistServiceImpl therapists{sync.entities, sync.children, sync.links, details};
    TherapistReassignmentServiceImpl reassignment{appointments, therapists, sync.office, sync.entities};
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences{preferences};
    // Goes to the view model only. The timers that drive the sync stack are the ones handed to the
    // constructor, and the tests pass the system's there.
    ManualTimerSource timers;
    ScriptedConflicts conflicts;
    QObject screen;

    using SignedInDevice::SignedInDevice;

    // Fills the cache once, table after table, with therapists and patients ahead of the
    // appointments that refer to them by id. The absences are loaded through the entity service
    // and again through the child service. A test that wants realtime changes afterwards starts
    // the subscription itself.
    QCoro::Task<void> load() {
        co_await sync.office.initialLoadFromRemote();
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"appointment"_qs, u"calendar_day_note"_qs,
                                     u"therapist_absence"_qs, u"prescription"_qs})
            co_await sync.entities.loadTable(table);
        co_await sync.children.loadTable(u"therapist_absence"_qs);
    }

    // The view model is handed references to and addresses of this device's members and of the
    // toasts. Both therefore have to outlive it, which the tests ensure by declaring the device
    // and the toasts before the view model.
    std::unique_ptr<CalendarViewModel> open(ToastService& toasts) {
        auto vm = std::make_unique<CalendarViewModel>(
            CalendarViewModel::Dependencies{
                .appointments = appointments,
                .holidays = holidays,
                .preferences = calendarPreferences,
                .lockState = lock,
                .therapists = therapists.observeTherapistsWithDetails(),
                .office = sync.office.observeOffice(),
                .dayNotes = sync.entities.observe<CalendarDayNote>(),
                .invoices = sync.entities.observe<Invoice>(),
                .store = &store,
                .timers = &timers,
                .actions = {.entities = &sync.entities,
                            .children = &sync.children,
                            .appointmentDao = &local.db->appointmentDao(),
                            .dayNoteDao = &local.db->calendarDayNoteDao(),
                            .office = &sync.office,
                            .permissions = &permissions,
                            .reassignment = &reassignment,
                            .conflicts = &conflicts}},
            &toasts);
        vm->attachContext(&screen);
        return vm;
    }

    // Looks in the store the calendar draws from, not in the database, so it tells what this
    // device shows at the moment. The result is a copy that stays valid when the store changes. It
    // is empty while the appointment has not arrived, so tests wait for a value before they
    // dereference it.
    std::optional<AppointmentWithDetails> shown(qint64 id) const {
        for (const auto& e : store.events())
            if (e.payload && e.payload->appointment.id == id) return *e.payload;
        return std::nullopt;
    }
};

// The base fixture supplies the window and the engine that draw the week view, and topView(),
// which finds the dialog an action has opened.
class CalendarActionsITest : public DialogWindowTest {};

// The item of a tile in a view, found by its object name anywhere below it.
QQuickItem* tileIn(QQuickItem* item, qint64 appointmentId) {
    // The name carries the row id, so appointment 42 is looked for as "appointment_42".
    const QString name = u"appointment_"_qs + QString::number(appointmentId);
    for (QQuickItem* c : item->childItems()) {
        // Depth first: a child is checked, then everything below it, before its next sibling. An
        // invisible item with the right name does not count, though the search still goes on
        // beneath it. Null means no such tile is visible, which callers use as a polling
        // condition.
        if (c->objectName() == name && c->isVisible()) return c;
        if (QQuickItem* found = tileIn(c, appointmentId)) return found;
    }
    return nullptr;
}

// Hours are local wall-clock time, so at(monday, 14, 45) is 14:45 in the time zone of the machine
// running the test.
Timestamp at(const QDate& d, int hour, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }

TEST_F(CalendarActionsITest, ChangesOfOneDeviceReachTheOtherDevicesWeek) {
    const QDate today = QDate::currentDate();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday. On a Wednesday 8 - 3 adds five days, on
    // a Monday 8 - 1 adds seven and on a Sunday 8 - 7 adds one, so the result lies after today
    // whatever day the test runs.
    const QDate monday = today.addDays(8 - today.dayOfWeek());  // next week's Monday
    Practice practice = createPractice(u"Praxis Lindenhof"_qs);
    const qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 daniel = addTherapist(practice, u"Daniel"_qs, u"Brückner"_qs);
    TimerSource& realtime = TimerSource::system();
    // Both devices sign in with the same admin account but have separate caches, so B learns of
    // A's work only by way of the backend.
    Device a(practice.adminEmail, realtime), b(practice.adminEmail, realtime);

    Patient anna;
    anna.officeId = practice.officeId, anna.firstName = u"Anna"_qs, anna.lastName = u"Müller"_qs;
    anna.email = u"anna.mueller@example.de"_qs;
    const auto patient = await(a.sync.entities.add(anna));
    ASSERT_TRUE(patient && patient->id);
    // Writes through A's sync service and not through the view model, so no toast of an action is
    // recorded for it.
    auto booked = [&](qint64 therapist, Timestamp start, qint64 patientId) {
        Appointment x;
        x.officeId = practice.officeId, x.patientId = patientId, x.therapistId = therapist, x.start = start;
        // 30 minutes are 1,800,000,000 microseconds. The cast makes the product 64 bits wide; a
        // plain int would overflow from 36 minutes on.
        x.end = start.addMicros(qint64(30) * 60'000'000);
        return *await(a.sync.entities.add(x));
    };
    const Appointment first = booked(katrin, at(monday, 9), *patient->id);
    const Appointment second = booked(katrin, at(monday, 11), *patient->id);
    // The two bookings exist before either device loads, so both start out with them. What A
    // writes later has to come to B through the subscription started below.
    await(a.load());
    await(b.load());
    b.sync.entities.startSubscription<Appointment>();
    // Waits for the channel to be joined before A changes anything, so that the changes fall into
    // the time B is listening.
    ASSERT_TRUE(spinUntil([&] {
        auto* ch = b.sync.entities.channelSupervisor().channel(u"appointment"_qs);
        return ch && ch->isJoined();
    }, 10000));

    ActionToasts toasts;
    BackendClient* backend = a.client.client.get();
    // The hook belongs to the class and not to one view model, so it stays set beyond this test
    // unless it is cleared. It holds a bare pointer to A's client and must not be called once
    // device A is gone.
    CalendarViewModel::changeMailFunction() = [backend]() -> QCoro::Task<void> {
        co_await invokeFunction(*backend, u"send_appointment_change_emails"_qs);
    };
    // Clears the hook on each way out, also when a failed ASSERT returns early. It is declared
    // after the devices and so runs before A's client is destroyed.
    struct Reset {
        ~Reset() { CalendarViewModel::changeMailFunction() = {}; }
    } reset;
    auto vm = a.open(toasts);
    ASSERT_TRUE(spinUntil([&] { return vm->state().therapists.size() == 2 && a.shown(*second.id); }, 10000));
    // The search result is dereferenced without a check; that holds because the wait above has
    // already seen both therapists in the state. The copy stays usable when the state changes
    // later.
    Therapist danielT = *std::find_if(vm->state().therapists.begin(), vm->state().therapists.end(),
                                      [&](const Therapist& t) { return t.id == daniel; });

    // B's calendar on that week, drawn offscreen by the real week view.
    RecordingToasts bToasts;
    auto bvm = b.open(bToasts);
    // The position checks further down compare the columns of both therapists, so both have to be
    // selected in B's view before the week is drawn.
    ASSERT_TRUE(spinUntil([&] { return bvm->state().selectedTherapists.size() == 2; }, 10000));
    bvm->jumpToDate(at(monday, 0));
    window->resize(1400, 800);
    QQmlComponent weekComponent(engine.get());
    weekComponent.setData("import QtQuick\nimport Halvex\nMovariWeekView { width: 1400; height: 760 }", QUrl());
    std::unique_ptr<QQuickItem> week(qobject_cast<QQuickItem*>(
        weekComponent.createWithInitialProperties({{u"viewModel"_qs, QVariant::fromValue<QObject*>(bvm.get())}})));
    ASSERT_TRUE(week) << weekComponent.errorString().toStdString();
    // An item belongs to a scene only once it has a visual parent. That parent does not own it;
    // the unique_ptr does, and being declared after B's view model it destroys the week first.
    week->setParentItem(window->contentItem());
    ASSERT_TRUE(spinUntil([&] { return tileIn(week.get(), *first.id) && tileIn(week.get(), *second.id); }, 10000));
    // Gives the tile's top left corner in the week's coordinates. It dereferences tileIn()
    // directly, so each use needs an earlier check that the tile is there.
    const auto placeOf = [&](qint64 id) { return tileIn(week.get(), id)->mapToItem(week.get(), QPointF(0, 0)); };
    // Position of the 9:00 tile before the move, kept to show later that the tile went down.
    const QPointF firstBefore = placeOf(*first.id);

    // A blocker in a slot: an appointment row without patient.
    auto creating = vm->createBlockerForSlot(at(monday, 14), vm->state().therapists[0], 45);
    // The coroutine has started but is not awaited yet: it stands still at its dialog. The test
    // must close the dialog first and await afterwards, as awaiting here would block on an answer
    // nobody gives.
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"blockerLabelDialog");
    // The end shown is worked out from the length given above: 14:00 plus 45 minutes is 14:45.
    EXPECT_EQ(QQmlProperty::read(dialog, u"slotLine"_qs).toString(),
              u"Katrin Engel · "_qs + monday.toString(u"dd.MM.yyyy"_qs) + u", 14:00 – 14:45 Uhr"_qs);
    DialogHost::shared().closeDialogOf(dialog, QVariantMap{{u"label"_qs, u" Teamrunde "_qs}}, true);
    await(std::move(creating));
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Freier Termin erstellt."_qs));

    // A move to another time and therapist, and a status change.
    AppValues::instance().setHeldMailTriggeredByUser(false);
    await(vm->rescheduleAppointment(*a.shown(*first.id), at(monday, 15), danielT));
    // The flag was set to false just before the move, so true here comes from the move.
    EXPECT_TRUE(AppValues::instance().heldMailTriggeredByUser());
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Termin verschoben. E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs));
    // A's own store follows the write with a delay, so the test waits until the new therapist
    // shows before it goes on.
    ASSERT_TRUE(spinUntil([&] { return a.shown(*first.id) && a.shown(*first.id)->appointment.therapistId == daniel; }, 10000));
    await(vm->cancelAppointment(*a.shown(*second.id)));
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Termin abgesagt. E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs));

    // B's week shows the moved tile in Daniel's column at 15:00, the blocker, and the cancelled status.
    ASSERT_TRUE(spinUntil([&] {
        const auto day = appointmentsOnDay(monday, b.store);
        bool moved = false, blocker = false, cancelled = false;
        // The flags are collected over the whole day because the order of the rows is not fixed.
        // The blocker is recognised by its end at 14:45, since the test never learns its id here.
        for (const auto& d : day) {
            moved |= d.appointment.id == first.id && d.appointment.therapistId == daniel && d.appointment.start == at(monday, 15);
            blocker |= d.appointment.blocker && d.appointment.end == at(monday, 14, 45);
        }
        // A cancelled tile leaves the week; B's cache holds the new status.
        const auto row = await(b.local.db->appointmentDao().getById(*second.id));
        cancelled = row && row->status == u"canceledByPatient";
        return moved && blocker && cancelled;
    }, 15000)) << [&] {
        // The text after the assertion is built only when it fails, so this lambda lists what B's
        // store holds at that moment and not before the wait.
        std::string out;
        for (const auto& d : appointmentsOnDay(monday, b.store))
            out += std::to_string(*d.appointment.id) + " " + d.appointment.status.toStdString() + " t" +
                   std::to_string(d.appointment.therapistId) + " " + d.appointment.start.toIsoString().toStdString() +
                   (d.appointment.blocker ? " blocker" : "") + "; ";
        return out;
    }();

    // There the moved tile stands right of the blocker (Daniel's column after Katrin's) and below it
    // (15:00 after 14:00); the cancelled one is gone.
    ASSERT_TRUE(spinUntil([&] {
        // Each condition is polled anew from the start, since the tiles follow the store with a
        // delay. The null checks come before placeOf(), which would otherwise dereference a
        // missing tile.
        if (tileIn(week.get(), *second.id)) return false;
        QQuickItem* blockerTile = nullptr;
        for (const auto& d : appointmentsOnDay(monday, b.store))
            if (d.appointment.blocker) blockerTile = tileIn(week.get(), *d.appointment.id);
        if (!blockerTile || !tileIn(week.get(), *first.id)) return false;
        const QPointF moved = placeOf(*first.id), blocker = blockerTile->mapToItem(week.get(), QPointF(0, 0));
        // Compares positions only with each other, so the check does not depend on column widths
        // or on the height of an hour.
        return moved.x() > blocker.x() && moved.y() > blocker.y() && moved.y() > firstBefore.y();
    }, 15000));

    // A move onto Daniel's 15:00 tile is refused: nothing changes at A or at B.
    const Appointment third = booked(katrin, at(monday, 16), *patient->id);
    ASSERT_TRUE(spinUntil([&] { return a.shown(*third.id).has_value(); }, 10000));
    // The third appointment stands at 16:00 with Katrin; the target overlaps the first one, which
    // now runs from 15:00 to 15:30 with Daniel.
    await(vm->rescheduleAppointment(*a.shown(*third.id), at(monday, 15), danielT));
    EXPECT_EQ(toasts.of(u"error"_qs).last(),
              u"Der Zielzeitpunkt überschneidet sich mit einem anderen Termin dieses Therapeuten."_qs);
    EXPECT_EQ(await(a.local.db->appointmentDao().getById(*third.id))->start, at(monday, 16));
    // B first has to receive the booking at all. Only then does its unchanged start and therapist
    // say something about the refused move.
    ASSERT_TRUE(spinUntil([&] { return b.shown(*third.id).has_value(); }, 10000));
    EXPECT_EQ(b.shown(*third.id)->appointment.start, at(monday, 16));
    EXPECT_EQ(b.shown(*third.id)->appointment.therapistId, katrin);
    ASSERT_TRUE(spinUntil([&] { return tileIn(week.get(), *third.id) != nullptr; }, 10000));
    EXPECT_LT(placeOf(*third.id).x(), placeOf(*first.id).x());

    // Undo of the first move puts it back at A; the prepared mail was flushed to the held queue.
    toasts.actions.front()();
    EXPECT_TRUE(spinUntil([&] { return a.shown(*first.id) && a.shown(*first.id)->appointment.start == at(monday, 9); }, 10000));
    EXPECT_TRUE(spinUntil([&] {
        return toasts.has(u"info"_qs, u"Verschieben rückgängig gemacht. Die vorbereitete E-Mail wartet weiter unter "
                                      u"Nachrichten › Freigabe — dort bitte prüfen oder verwerfen."_qs);
    }));
    // Asks the backend itself for a mail to this patient. The undo does not take the mail back, so
    // a row has to turn up although the move is undone.
    EXPECT_TRUE(spinUntil([&] {
        return !await(a.client->from(u"sent_email"_qs).select().eq(u"patient_id"_qs, *patient->id).rows()).empty();
    }, 10000));
}

TEST_F(CalendarActionsITest, DayNotesAbsencesBlockersAndTheBulkCompletion) {
    const QDate today = QDate::currentDate();
    Practice practice = createPractice(u"Praxis Talblick"_qs);
    const qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    TimerSource& realtime = TimerSource::system();
    Device a(practice.adminEmail, realtime);
    Patient ben;
    ben.officeId = practice.officeId, ben.firstName = u"Ben"_qs, ben.lastName = u"Schmid"_qs;
    const auto patient = await(a.sync.entities.add(ben));
    ASSERT_TRUE(patient && patient->id);
    // Yesterday's three past planned appointments, and one of tomorrow.
    const QDate yesterday = today.addDays(-1), tomorrow = today.addDays(1);
    // The ids are kept so that the bulk completion at the end can be checked row by row.
    std::vector<qint64> past;
    for (int h : {8, 9, 10}) {
        Appointment x;
        x.officeId = practice.officeId, x.patientId = *patient->id, x.therapistId = katrin, x.start = at(yesterday, h);
        x.end = x.start.addMicros(qint64(30) * 60'000'000);
        past.push_back(*await(a.sync.entities.add(x))->id);
    }
    Appointment ahead;
    ahead.officeId = practice.officeId, ahead.patientId = *patient->id, ahead.therapistId = katrin;
    ahead.start = at(tomorrow, 10), ahead.end = at(tomorrow, 11);
    const qint64 aheadId = *await(a.sync.entities.add(ahead))->id;
    await(a.load());
    ActionToasts toasts;
    auto vm = a.open(toasts);
    // The view model fills its state asynchronously. The actions below need the therapist and the
    // office id, and the tile of tomorrow's appointment shows that the store is filled as well.
    ASSERT_TRUE(spinUntil([&] { return vm->state().therapists.size() == 1 && vm->officeId() && a.shown(aheadId); }, 10000));
    Therapist katrinT = vm->state().therapists[0];

    // Day notes: added, changed, emptied; the row's date is the local day.
    await(vm->saveDayNote(tomorrow, u" Praxis ab 12 Uhr geschlossen "_qs));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Tagesnotiz gespeichert."_qs}));
    Json rows = await(a.client->from(u"calendar_day_note"_qs).select().rows());
    ASSERT_EQ(rows.size(), 1u);
    // Only the first ten characters, the yyyy-MM-dd part, are compared. Had local midnight been
    // turned into UTC on the way, the day would slip: at UTC+2 it is 22:00 of the day before.
    EXPECT_EQ(rows[0]["date"].get<std::string>().substr(0, 10), tomorrow.toString(Qt::ISODate).toStdString());
    ASSERT_TRUE(spinUntil([&] { return !await(a.local.db->calendarDayNoteDao().getAll()).empty(); }));
    // The blanks around the entered text are gone in the stored note.
    EXPECT_EQ(await(a.local.db->calendarDayNoteDao().getAll())[0].note, u"Praxis ab 12 Uhr geschlossen");
    ASSERT_TRUE(spinUntil([&] { return !await(a.local.db->calendarDayNoteDao().getAll()).empty(); }));
    vm->jumpToDate(at(tomorrow, 8));
    await(vm->saveDayNote(tomorrow, u"Praxis ab 13 Uhr geschlossen"_qs));
    rows = await(a.client->from(u"calendar_day_note"_qs).select().rows());
    EXPECT_EQ(await(a.local.db->calendarDayNoteDao().getAll())[0].note, u"Praxis ab 13 Uhr geschlossen");
    // A note of blanks alone counts as emptied and deletes the day's note instead of storing
    // blanks.
    await(vm->saveDayNote(tomorrow, u"  "_qs));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Tagesnotiz gelöscht."_qs}));
    rows = await(a.client->from(u"calendar_day_note"_qs).select().rows());
    // Deletion sets a flag: the row is still returned by the backend, with deleted true.
    EXPECT_EQ(rows[0]["deleted"], true);

    // An absence over tomorrow's appointment: the conflict flow first; aborted, nothing is written.
    a.conflicts.answer = false;
    // Start and end are the same midnight, which stands for one whole day. The absence therefore
    // meets the appointment from 10:00 to 11:00 although the two timestamps span no time.
    await(vm->saveAbsenceForSlot(katrinT, {at(tomorrow, 0), at(tomorrow, 0)}, u"Urlaub"_qs));
    EXPECT_EQ(a.conflicts.seen, (std::vector<qint64>{aheadId}));
    // The flow returned without running the change it was given, and so no row came into being.
    EXPECT_TRUE(await(a.client->from(u"therapist_absence"_qs).select().rows()).empty());
    a.conflicts.answer = true;
    await(vm->saveAbsenceForSlot(katrinT, {at(tomorrow, 0), at(tomorrow, 0)}, QString()));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Abwesenheit erstellt."_qs}));
    rows = await(a.client->from(u"therapist_absence"_qs).select().rows());
    ASSERT_EQ(rows.size(), 1u);
    // The empty text arrives as null at the backend and not as an empty string.
    EXPECT_TRUE(rows[0]["status"].is_null());

    // A blocker deleted: at once locally, then at the backend.
    Appointment free;
    // No patient is set, as a blocker is an appointment without one.
    free.officeId = practice.officeId, free.therapistId = katrin, free.blocker = true, free.nonBillable = true;
    free.start = at(tomorrow, 14), free.end = at(tomorrow, 15);
    const qint64 blockerId = *await(a.sync.entities.add(free))->id;
    ASSERT_TRUE(spinUntil([&] { return a.shown(blockerId).has_value(); }, 10000));
    auto opened = vm->openAppointment(*a.shown(blockerId));
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    // Confirms by calling the dialog's function by name. As with the blocker dialog of the first
    // test, the started action can only be awaited after that.
    QMetaObject::invokeMethod(dialog, "confirm");
    await(std::move(opened));
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Freier Termin gelöscht."_qs));
    // Polls the backend for the deleted flag, since the row itself remains there.
    EXPECT_TRUE(spinUntil([&] {
        const Json r = await(a.client->from(u"appointment"_qs).select().eq(u"id"_qs, blockerId).rows());
        return !r.empty() && r[0]["deleted"] == true;
    }));

    // Bulk completion of yesterday: one row the backend no longer has fails alone and comes back.
    ASSERT_TRUE(spinUntil([&] { return !appointmentsOnDay(yesterday, a.store).empty(); }, 10000));
    // A copy of a real planned appointment under an id that is put only into A's cache. Yesterday
    // then holds four rows locally, of which the backend knows three; hence the messages for 3 and
    // for 1 below.
    Appointment ghost = *await(a.local.db->appointmentDao().getById(past[0]));
    ghost.id = 999999;
    await(a.local.db->appointmentDao().insertOrUpdate(ghost));
    await(vm->markAllAppointmentsCompletedForDay(yesterday));
    EXPECT_TRUE(toasts.has(u"info"_qs, u"3 Termine als stattgefunden markiert."_qs));
    EXPECT_TRUE(toasts.has(u"error"_qs, u"1 Termin konnte nicht aktualisiert werden."_qs));
    // The failed row is back at planned while the three others stay completed, so one failure does
    // not undo the rest.
    EXPECT_EQ(await(a.local.db->appointmentDao().getById(999999))->status, u"planned");
    for (qint64 id : past) {
        const Json r = await(a.client->from(u"appointment"_qs).select().eq(u"id"_qs, id).rows());
        EXPECT_EQ(r[0]["status"], "completed");
        EXPECT_EQ(await(a.local.db->appointmentDao().getById(id))->status, u"completed");
    }
}

// Each device changes the appointment from the tile it shows: a status change on one, a move on the
// other, at the same moment. Both stay, at the backend and in both caches.
TEST_F(CalendarActionsITest, AStatusChangeAndAMoveOnTwoDevicesAtOnceBothStay) {
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(8 - today.dayOfWeek());
    Practice practice = createPractice(u"Praxis Zwei Kalender"_qs);
    const qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    TimerSource& realtime = TimerSource::system();
    Device a(practice.adminEmail, realtime), b(practice.adminEmail, realtime);
    Patient lena;
    lena.officeId = practice.officeId, lena.firstName = u"Lena"_qs, lena.lastName = u"Vogt"_qs;
    const auto patient = await(a.sync.entities.add(lena));
    ASSERT_TRUE(patient && patient->id);
    Appointment x;
    x.officeId = practice.officeId, x.patientId = *patient->id, x.therapistId = katrin, x.start = at(monday, 9);
    x.end = at(monday, 9, 30);
    const qint64 id = *await(a.sync.entities.add(x))->id;
    // Both devices load and listen before either acts, so each starts from the same record and can
    // receive the other's change.
    for (Device* d : {&a, &b}) {
        await(d->load());
        d->sync.entities.startSubscription<Appointment>();
        ASSERT_TRUE(spinUntil([&] {
            auto* ch = d->sync.entities.channelSupervisor().channel(u"appointment"_qs);
            return ch && ch->isJoined();
        }, 10000));
    }
    ActionToasts aToasts, bToasts;
    auto va = a.open(aToasts);
    auto vb = b.open(bToasts);
    ASSERT_TRUE(spinUntil([&] { return va->state().therapists.size() == 1 && a.shown(id) && b.shown(id); }, 10000));
    const Therapist katrinT = va->state().therapists[0];

    // Both actions are started before either is awaited, each with the record its own device
    // shows. Awaiting the move first could let B receive the new time before its status change,
    // and the two would no longer meet.
    auto move = va->rescheduleAppointment(*a.shown(id), at(monday, 14), katrinT);
    auto status = vb->cycleAppointmentStatus(*b.shown(id));
    await(std::move(move));
    await(std::move(status));

    // Requires both changes in one row. The move keeps the length, so 9:00 to 9:30 becomes 14:00
    // to 14:30. A write of the whole stale record would fail here, bringing back either the old
    // status or the old time.
    const auto bothKept = [&](const std::optional<Appointment>& row) {
        return row && row->status == u"completed"_qs && row->start.isSameInstant(at(monday, 14)) &&
               row->end.isSameInstant(at(monday, 14, 30));
    };
    // The backend is checked before the caches, so that a failure shows whether the change was
    // lost there or only did not reach a device.
    ASSERT_TRUE(spinUntil([&] {
        const Json rows = await(a.client->from(u"appointment"_qs).select().eq(u"id"_qs, id).rows());
        return rows.size() == 1 && bothKept(Appointment::fromJson(rows[0]));
    }, 10000)) << "the backend lost one of the changes";
    for (Device* d : {&a, &b})
        EXPECT_TRUE(spinUntil([&] { return bothKept(await(d->local.db->appointmentDao().getById(id))); }, 10000))
            << (d == &a ? "device A" : "device B");
}

// The calendar's undo and a refused status write put back what the backend holds: a change another
// device made meanwhile, which this device's cache has not seen, stays in the backend and comes into the
// cache, instead of the record this page had.
TEST_F(CalendarActionsITest, UndoAndARefusedStatusWriteKeepAnotherDevicesChange) {
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(8 - today.dayOfWeek());
    Practice practice = createPractice(u"Praxis Rückgängig"_qs);
    const qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    Device a(practice.adminEmail, TimerSource::system()), b(practice.adminEmail, TimerSource::system());
    Patient lena;
    lena.officeId = practice.officeId, lena.firstName = u"Lena"_qs, lena.lastName = u"Vogt"_qs;
    const auto patient = await(a.sync.entities.add(lena));
    ASSERT_TRUE(patient && patient->id);
    const auto book = [&](int hour) {
        Appointment x;
        x.officeId = practice.officeId, x.patientId = *patient->id, x.therapistId = katrin, x.start = at(monday, hour);
        x.end = at(monday, hour, 30);
        return *await(a.sync.entities.add(x))->id;
    };
    const qint64 moved = book(9), refused = book(11);
    // Neither device subscribes to appointments in this test, so B's later changes are not
    // delivered to A's cache by a subscription the test has started.
    for (Device* d : {&a, &b}) await(d->load());
    ActionToasts toasts;
    auto vm = a.open(toasts);
    ASSERT_TRUE(spinUntil([&] { return vm->state().therapists.size() == 1 && a.shown(moved) && a.shown(refused); }, 10000));

    // A moves the appointment to 14:00; B then completes it; A undoes its move.
    await(vm->rescheduleAppointment(*a.shown(moved), at(monday, 14), vm->state().therapists[0]));
    // Exactly one action must be there, the undo of this move. It is an ASSERT because front() on
    // an empty vector is undefined.
    ASSERT_EQ(toasts.actions.size(), 1u);
    // Without a subscription B has to reload to see the 14:00 start, so that its completion builds
    // on the moved appointment.
    await(b.sync.entities.loadTable(u"appointment"_qs));
    const Appointment atB = *await(b.local.db->appointmentDao().getById(moved));
    Appointment completed = atB;
    completed.status = u"completed"_qs;
    // The update gets the new record together with the one it was based on; here they differ in
    // the status only.
    ASSERT_TRUE(await(b.sync.entities.update(completed, atB)));
    toasts.actions.front()();
    // 9:00 can only come from A's undo and completed only from B. Putting back the record A had
    // before the move would give 9:00 with the old status.
    const auto undone = [&](const std::optional<Appointment>& row) {
        return row && row->start.isSameInstant(at(monday, 9)) && row->status == u"completed"_qs;
    };
    EXPECT_TRUE(spinUntil([&] { return undone(Appointment::fromJson(readRow("appointment", moved))); }, 10000))
        << "the backend lost the other device's status or the undo";
    EXPECT_TRUE(spinUntil([&] { return undone(await(a.local.db->appointmentDao().getById(moved))); }, 10000))
        << "the undo wrote the page's record into the cache";

    // B adds a note to the other appointment; A's status change of it is refused by the backend.
    const Appointment other = *await(b.local.db->appointmentDao().getById(refused));
    Appointment noted = other;
    noted.note = u"Bitte Handtuch mitbringen"_qs;
    ASSERT_TRUE(await(b.sync.entities.update(noted, other)));
    // The trigger function raises an error whenever it runs, which makes the backend refuse the
    // write. CREATE OR REPLACE lets the test run again on a database that already has the
    // function.
    StandIn::instance().psql(
        uR"(CREATE OR REPLACE FUNCTION public.itest_fail() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'injected failure' USING ERRCODE = 'XX001'; END $$;)"_qs);
    // The condition confines the refusal to this one row and to updates that change its status;
    // other writes to the table pass. IS DISTINCT FROM also compares correctly when one side is
    // null.
    StandIn::instance().psql(
        u"CREATE TRIGGER itest_refused_status BEFORE UPDATE ON public.appointment FOR EACH ROW "
        u"WHEN (NEW.id = %1 AND NEW.status IS DISTINCT FROM OLD.status) EXECUTE FUNCTION public.itest_fail();"_qs.arg(refused));
    // Removes the trigger at the end of the test, also after an early return, since it would
    // otherwise stay in the database for later tests.
    struct DropTrigger {
        ~DropTrigger() { StandIn::instance().psql(u"DROP TRIGGER IF EXISTS itest_refused_status ON public.appointment;"_qs); }
    } drop;
    // A still shows the appointment without B's note, so the record passed in is older than the
    // one at the backend.
    await(vm->cycleAppointmentStatus(*a.shown(refused)));
    EXPECT_TRUE(spinUntil([&] { return toasts.of(u"error"_qs).size() == 1; }, 10000));
    EXPECT_TRUE(spinUntil([&] {
        const auto row = await(a.local.db->appointmentDao().getById(refused));
        // The status alone would not tell the two records apart, as A's old one has the same. The
        // note decides: it can only be in the cache if the row was taken from the backend after
        // the refusal.
        return row && row->status == other.status && row->note == noted.note;
    }, 10000)) << "the refused write put the page's record back instead of the backend's";
}

}  // namespace
}  // namespace halvex
