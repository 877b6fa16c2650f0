// The appointment page in the signed-in application: the calendar's tile opens it for the device's own
// appointment, with the tabs, title and overview its feeds bring, and Escape closes it again.
#include "data/services/universal/universal_entity_service.h"
#include "test_support/signed_in_app_fixture.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "utils/date_time_formatting.h"

#include <QJSValue>

namespace halvex {
namespace {

using namespace halvex::test;

class AppointmentDetailScreenITest : public SignedInAppTest {};

QStringList tabLabels(QQuickItem* content) {
    QStringList out;
    for (const QVariant& t : content->property("tabItems").toList()) out << t.toMap().value(u"label"_qs).toString();
    return out;
}

TEST_F(AppointmentDetailScreenITest, TheCalendarsTileOpensThePageAndEscapeClosesIt) {
    Practice practice = createPractice(u"Praxis am Kalender"_qs);
    finishOnboarding(practice.officeId);
    const qint64 therapist = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    signIn(practice.adminEmail);
    if (HasFatalFailure()) return;
    setUpPin(u"285931"_qs);
    if (HasFatalFailure()) return;
    dismissHelpHint();
    if (HasFatalFailure()) return;

    UniversalEntityService& entities = registry().get<UniversalEntityService>();
    Patient ida;
    ida.officeId = practice.officeId, ida.firstName = u"Ida"_qs, ida.lastName = u"Brandt"_qs;
    const auto patient = await(entities.add(ida));
    ASSERT_TRUE(patient && patient->id);
    Prescription rx;
    rx.officeId = practice.officeId, rx.patientId = patient->id, rx.numberOfAppointments = 6;
    rx.diagnosis = u"LWS-Syndrom"_qs;
    const auto prescription = await(entities.add(rx));
    ASSERT_TRUE(prescription && prescription->id);
    // The day the calendar opens on (a weekend's coming Monday), within the practice's hours, so that its
    // first page draws it.
    const QDateTime hour(CalendarViewModel::today(false).toLocal().toQDateTime().date(), QTime(10, 0));
    Appointment a;
    a.officeId = practice.officeId, a.patientId = *patient->id, a.therapistId = therapist;
    a.prescriptionId = prescription->id;
    a.start = Timestamp::fromQDateTime(hour);
    a.end = a.start.addMicros(qint64(30) * 60'000'000);
    const auto appointment = await(entities.add(a));
    ASSERT_TRUE(appointment && appointment->id);

    // The tile's own open action: the calendar's view model routes to the page.
    QQuickItem* tile = waitFor(u"appointment_"_qs + QString::number(*appointment->id), nullptr, 15000);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->parentItem());
    QJSValue open = tile->parentItem()->property("openAction").value<QJSValue>();
    ASSERT_TRUE(open.isCallable());
    open.call();
    ASSERT_TRUE(spinUntil([] { return router().topRouteName() == u"AppointmentDetailRoute"_qs; }));
    QQuickItem* content = waitFor(u"appointmentDetailContent"_qs, nullptr, 10000);
    ASSERT_TRUE(content);
    auto* detail = content->property("detailItem").value<QQuickItem*>();
    ASSERT_TRUE(detail);
    // A page made ahead takes its appointment once the push has returned.
    const QString title = u"Termin "_qs + DateTimeFormatting::formattedDateTime(hour);
    EXPECT_TRUE(spinUntil([&] { return detail->property("title").toString() == title; }))
        << detail->property("title").toString().toStdString();
    // The prescription and the patient arrive from the device's cache: "Rezept" and "Berichte" join.
    EXPECT_TRUE(spinUntil([&] {
        return tabLabels(content) ==
               QStringList{u"Übersicht"_qs, u"Rezept"_qs, u"Berichte"_qs, u"Beschwerden"_qs, u"Bilder / Videos"_qs};
    }, 15000)) << tabLabels(content).join(u", "_qs).toStdString();
    EXPECT_TRUE(waitFor(u"prescriptionCard"_qs, content));
    // The bar's first action follows the time of day: a planned appointment that lies behind offers to
    // record it as held.
    EXPECT_EQ(detail->property("primaryActionLabel").toString(),
              appointment->isPastPlanned() ? u"Als stattgefunden"_qs : u"Status ändern"_qs);

    // The page has the keyboard at once: Escape closes it, back to the calendar.
    ASSERT_TRUE(spinUntil([&] { return content->hasActiveFocus() || content->isAncestorOf(window->activeFocusItem()); }));
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([] { return router().topRouteName() == u"MainScaffold"_qs; }));
}

}  // namespace
}  // namespace halvex
