// The therapist page against the stand-in, with the real conflict dialogs: a therapist is created with two
// roles and turns into the full page, offers a treatment, takes a colour and a picture, and an absence over
// a booked appointment hands that appointment to the colleague picked in the question; each step is read
// back from the backend and from what the page shows.
#include "ui/office/screens/therapists/detail/therapist_detail_page.h"

#include "data/services/holiday/holiday_service.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/png_images.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "ui/office/screens/therapists/views/appointment_conflicts_flow_impl.h"

#include <QJSValue>
#include <QQmlProperty>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Drives one page through a single scenario whose steps build on each other: the therapist created
// first is the one that gets the treatment, colour, picture and absence. The services are wired by
// hand around a signed-in device and given to the view model as its dependencies. Actions go
// through the page or straight to the view model's operations, and dialogs are answered by calling
// their buttons' actions. Results are read from the backend rows and from the page's map, mostly
// by waiting, because the map follows the streams and not the call itself.
class TherapistDetailPageITest : public DialogWindowTest {};

// Waits up to ten seconds for the topmost dialog to carry the name; a dialog lying under another
// one does not count. On timeout the result is null, which the caller asserts on.
QQuickItem* openDialog(const QString& name) {
    QQuickItem* top = nullptr;
    spinUntil([&] {
        const auto views = DialogHost::shared().openViews();
        top = views.isEmpty() ? nullptr : views.last();
        return top && top->objectName() == name;
    }, 10000);
    // Checked once more because the wait may have ended by timeout with a different dialog on top.
    return top && top->objectName() == name ? top : nullptr;
}

// Looks for the button first as a property of the dialog, then by object name through its visual
// children. The press action is called directly, so layout and mouse delivery play no part in the
// test.
void pressButton(QQuickItem* dialog, const QString& name) {
    auto* button = qvariant_cast<QQuickItem*>(QQmlProperty::read(dialog, name));
    // A std::function, because the search calls itself by name; it goes depth first and returns
    // the first match.
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* in) -> QQuickItem* {
        for (QQuickItem* c : in->childItems()) {
            if (c->objectName() == name) return c;
            if (QQuickItem* found = find(c)) return found;
        }
        return nullptr;
    };
    if (!button) button = find(dialog);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the
    // test that called it.
    ASSERT_TRUE(button) << name.toStdString();
    QJSValue action = QQmlProperty::read(button, u"pressAction"_qs).value<QJSValue>();
    ASSERT_TRUE(action.isCallable()) << name.toStdString();
    action.call();
}

// Reads the labels from the published map, so it sees what the frame would draw and not the view
// model's own list.
QStringList tabLabels(const TherapistDetailPage& page) {
    QStringList out;
    for (const QVariant& t : page.page()[u"tabs"_qs].toList()) out << t.toMap()[u"label"_qs].toString();
    return out;
}

TEST_F(TherapistDetailPageITest, ATherapistIsCreatedEquippedAndHandsAnAppointmentOverForAnAbsence) {
    const Practice practice = createPractice(u"Praxis Neuanlage"_qs);
    const qint64 daniel = addTherapist(practice, u"Daniel"_qs, u"Brückner"_qs);
    SignedInDevice d(practice.adminEmail, TimerSource::system());
    const qint64 patient = addPatientRow(*d.client, practice.officeId, "Anna", "Müller");
    // Daniel works 8 to 18 on all seven weekdays, so he is available for tomorrow's 10:00
    // appointment on whatever day the test runs.
    for (int weekday = 0; weekday < 7; ++weekday) {
        TherapistWorkingHour h;
        h.officeId = practice.officeId, h.therapistId = daniel, h.weekday = weekday;
        h.startTime = {8, 0}, h.endTime = {18, 0};
        ASSERT_TRUE(await(d.sync.children.add(h)));
    }
    // The therapy type matters: it places the treatment in the physiotherapy rows, which are
    // expected to hold exactly this one entry later on.
    const std::optional<Treatment> kg = await(d.sync.entities.add(Treatment{
        .name = u"Krankengymnastik"_qs, .duration = 20, .officeId = practice.officeId, .therapyType = u"physiotherapie"_qs}));
    ASSERT_TRUE(kg && kg->id);
    // Office, tables and child tables are loaded before the page is built, so its view model
    // starts with the practice's data in place.
    await(d.sync.office.initialLoadFromRemote());
    for (const QString& table : {u"therapist"_qs, u"treatment"_qs, u"patient"_qs, u"appointment"_qs})
        await(d.sync.entities.loadTable(table));
    for (const QString& table : {u"therapist_absence"_qs, u"therapist_working_hours"_qs})
        await(d.sync.children.loadTable(table));

    // The picker returns nothing because no file is chosen here; the picture is handed over as
    // bytes further down.
    OfficeImageUploader images{*d.client, localOfficeId(*d.local.db, *d.client),
                               []() -> QCoro::Task<std::optional<PickedImage>> { co_return std::nullopt; }};
    TherapistServiceImpl therapists{d.sync.entities, d.sync.children, d.sync.links, d.details, &images};
    TherapistReassignmentServiceImpl reassignment{d.appointments, therapists, d.sync.office, d.sync.entities};
    RecordingToasts toasts;
    AppointmentConflictsFlowImpl flow{{.reassignment = reassignment, .therapists = therapists, .toast = &toasts}};
    HolidayServiceImpl holidays;
    // The dependencies are plain pointers to locals. The services are declared before the page, so
    // they are destroyed after it and outlive its view model.
    TherapistDetailViewModel::Dependencies deps;
    deps.entities = &d.sync.entities, deps.links = &d.sync.links, deps.children = &d.sync.children;
    deps.office = &d.sync.office, deps.therapists = &therapists, deps.reassignment = &reassignment;
    deps.conflicts = &flow, deps.holidays = &holidays, deps.lockStates = d.lock, deps.permissions = &d.permissions;
    deps.toast = &toasts;

    QObject screen;
    TherapistDetailPage page;
    // Attached before open(), so open() is the one that passes the context on.
    page.attach(&screen);
    page.open(std::make_unique<TherapistDetailViewModel>(std::nullopt, std::vector<TherapistWithDetails>{}, 0, deps));
    TherapistDetailViewModel& vm = *page.viewModel();

    // Created with two roles: the form turns into the full page of the new therapist.
    EXPECT_EQ(page.page()[u"title"_qs].toString(), u"Neuen Therapeuten erstellen"_qs);
    // A therapist not yet stored has no tabs, just the form.
    EXPECT_TRUE(tabLabels(page).isEmpty());
    vm.firstNameController.setText(u"Lena"_qs);
    vm.lastNameController.setText(u"Sommer"_qs);
    // The roles are ticked while there is no record to write them to; the row read after the save
    // must contain both.
    await(vm.toggleRole(TherapistRole::physiotherapist, true));
    await(vm.toggleRole(TherapistRole::sportTherapist, true));
    page.trigger(u"save"_qs);
    // trigger() does not wait for the save, so the new id in the state is the sign that the record
    // was stored and came back.
    ASSERT_TRUE(spinUntil([&] { return vm.state().therapistId().has_value(); }, 10000));
    const qint64 lena = *vm.state().therapistId();
    EXPECT_EQ(readRow("therapist", lena)["roles"], "physiotherapist,sport_therapist");
    EXPECT_EQ(page.page()[u"title"_qs].toString(), u"Lena Sommer"_qs);
    EXPECT_EQ(page.page()[u"heroTag"_qs].toString(), u"therapist_"_qs + QString::number(lena));
    // Four tabs, as the Heilpraktiker role was not ticked. The indexes used below follow from this
    // order: 2 is absences, 3 is treatments.
    EXPECT_EQ(tabLabels(page),
              (QStringList{u"Stammdaten"_qs, u"Arbeitszeiten"_qs, u"Abwesenheiten"_qs, u"Behandlungen"_qs}));
    // The first tab is shown and edit mode has ended with the save, so the bar offers editing.
    EXPECT_EQ(page.page()[u"primary"_qs].toMap()[u"label"_qs].toString(), u"Bearbeiten"_qs);

    // A treatment ticked on the treatments tab.
    page.setActiveTab(3);
    page.trigger(u"assignments"_qs);
    EXPECT_EQ(page.page()[u"primary"_qs].toMap()[u"label"_qs].toString(), u"Fertig"_qs);
    await(vm.onTreatmentToggle(*kg, true));
    // The link row is checked right after the awaited call, whereas the page's row is waited for,
    // since it changes when the record is delivered again.
    EXPECT_EQ(await(d.client->from(u"therapist_treatment"_qs).select().eq(u"therapist_id"_qs, lena).rows()).size(), 1u);
    ASSERT_TRUE(spinUntil([&] {
        const QVariantList rows = page.page()[u"physio"_qs].toMap()[u"rows"_qs].toList();
        return rows.size() == 1 && rows[0].toMap()[u"offered"_qs].toBool();
    }, 10000));

    // A colour picked: Amber.
    await(vm.updateColor(QColor::fromRgba(kTherapistPalette[6])));
    // The row stores the position in the palette, not the colour: entry 6, whose name is Amber.
    EXPECT_EQ(readRow("therapist", lena)["color"], 6);
    ASSERT_TRUE(spinUntil([&] { return page.page()[u"color"_qs].toMap()[u"name"_qs] == u"Amber"_qs; }, 10000));

    // A picture: the header shows it once it is stored.
    await(vm.uploadImageFromBytes(solidPng(QSize(64, 64), Qt::darkCyan)));
    // Waits for any address first and then compares it with the stored one, so a late delivery is
    // not mistaken for a wrong address.
    ASSERT_TRUE(spinUntil([&] {
        return !page.page()[u"header"_qs].toMap()[u"imageUrl"_qs].toString().isEmpty();
    }, 10000));
    EXPECT_EQ(page.page()[u"header"_qs].toMap()[u"imageUrl"_qs].toString(),
              QString::fromStdString(readRow("therapist", lena)["image_url"].get<std::string>()));

    // An absence over a booked appointment: the appointment goes to Daniel, who works that day.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    Appointment booked;
    booked.officeId = practice.officeId, booked.patientId = patient, booked.therapistId = lena;
    booked.start = Timestamp::localFromParts(tomorrow, QTime(10, 0));
    // 45 minutes are 2,700,000,000 microseconds, more than a 32-bit int can hold, hence the qint64
    // factor. The appointment ends at 10:45.
    booked.end = booked.start.addMicros(qint64(45) * 60'000'000);
    const qint64 appointment = *await(d.sync.entities.add(booked))->id;
    const DateTimeRange day{Timestamp::localMidnight(tomorrow), Timestamp::localFromParts(tomorrow, QTime(23, 59))};
    // The absence must not be entered before the reassignment service sees the booked appointment,
    // otherwise there would be no conflict and no dialog to answer.
    ASSERT_TRUE(spinUntil([&] { return !await(reassignment.conflictsForAbsence(lena, day)).empty(); },
                          10000));
    page.setActiveTab(2);
    EXPECT_EQ(page.page()[u"primary"_qs].toMap()[u"label"_qs].toString(), u"Abwesenheit erstellen"_qs);
    // Kept as a running task and not awaited yet: it finishes after the dialogs are answered, and
    // awaiting it here would keep the code below from pressing their buttons.
    auto entering = vm.onAddAbsence(day, u"Urlaub"_qs);
    QQuickItem* question = openDialog(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(question);
    pressButton(question, u"transferButton"_qs);
    // Daniel has no role in common with Lena, so the page asks who takes the appointment.
    QQuickItem* target = openDialog(u"transferTargetDialog"_qs);
    ASSERT_TRUE(target);
    const QVariantList offered = QQmlProperty::read(target, u"therapists"_qs).toList();
    // Daniel is the only one offered; Lena, whose absence is being entered, is not in the list.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].toMap()[u"name"_qs].toString(), u"Daniel Brückner"_qs);
    pressButton(target, u"confirmButton"_qs);
    // Awaited once both dialogs are answered, so the absence has been processed before the results
    // are checked.
    await(std::move(entering));
    ASSERT_TRUE(spinUntil([&] { return readRow("appointment", appointment)["therapist_id"] == daniel; }, 10000));
    EXPECT_EQ(await(d.client->from(u"therapist_absence"_qs).select().eq(u"therapist_id"_qs, lena).rows()).size(), 1u);
    ASSERT_TRUE(spinUntil([&] {
        // The year is taken from tomorrow and not from today, so the check also holds on 31
        // December, when the absence lies in the next year.
        return page.absenceSection(tomorrow.year())[u"rows"_qs].toList().size() == 1;
    }, 10000));
    const QVariantMap row = page.absenceSection(tomorrow.year())[u"rows"_qs].toList()[0].toMap();
    EXPECT_EQ(row[u"reasonLabel"_qs].toString(), u"Urlaub"_qs);
    EXPECT_EQ(row[u"duration"_qs].toString(), u"1 Tag"_qs);
    // The absence starts tomorrow, so it is shown as planned.
    EXPECT_EQ(row[u"pill"_qs].toMap()[u"label"_qs].toString(), u"Geplant"_qs);
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Abwesenheit erstellt."_qs));
    // Disposes the view model while the services it points to are still alive.
    page.dispose();
}

}  // namespace
}  // namespace halvex
