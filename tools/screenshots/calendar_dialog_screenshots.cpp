/*
 * Builds the views of the calendar dialogs. They share one backdrop page and ignore its root item,
 * because the dialogs are opened through the shared DialogHost. Texts for titles and messages come
 * from CalendarViewModel's static functions where it has them, so the pictures show the wording
 * the view model produces. Sample times lie in March 2026, and one sample therapist supplies names
 * and colours.
 */
#include "calendar_dialog_screenshots.h"

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/therapist.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/shared/views/dialog_host.h"

#include <QColor>
#include <QDate>
#include <QTime>

namespace halvex::screenshots {

namespace {

const QUrl kBackdrop(u"qrc:/screenshots/pages/DialogBackdropPage.qml"_qs);
const QString kDialogs = u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/"_qs;

Therapist daniel() {
    Therapist t;
    t.id = 2, t.firstName = u"Daniel"_qs, t.lastName = u"Brückner"_qs, t.color = 3;
    return t;
}

// Only the day varies, the month is fixed: at(25, 16, 30) is 25 March 2026, 16:30 local time.
Timestamp at(int day, int hour, int minute = 0) {
    return Timestamp::localFromParts(QDate(2026, 3, day), QTime(hour, minute));
}

// Takes the file name relative to kDialogs and returns the opened view, which callers test for
// null before using it.
QQuickItem* open(const QString& file, const QVariantMap& properties) {
    return DialogHost::shared().open(kDialogs + file, properties).view;
}

// Shared by both absence views, so the second starts from the same absence as the first: 25 March,
// 14:00 to 16:30. The two colours are different shades derived from the same therapist.
QVariantMap absenceProperties() {
    return {{u"title"_qs, u"Abwesenheit für Daniel Brückner"_qs},
            {u"initialStart"_qs, at(25, 14).toQDateTime()},
            {u"initialEnd"_qs, at(25, 16, 30).toQDateTime()},
            {u"surfaceColor"_qs, QColor::fromRgba(daniel().accentColor())},
            {u"accentColor"_qs, QColor::fromRgba(daniel().getColor())}};
}

// The absence dialog's end picker after a typed end before the start: its message names the start.
void absenceEndBeforeStart() {
    QQuickItem* dialog = open(u"AbsenceDialog.qml"_qs, absenceProperties());
    QQuickItem* form = dialog ? findItem(dialog, u"addOrUpdateAbsence"_qs) : nullptr;
    if (!form) return;
    settle(100);
    // Opens the date picker as a second dialog on top of the absence dialog. The settle gives it
    // time to appear in the host's list of open views.
    QMetaObject::invokeMethod(form, "pickEndDate");
    settle(300);
    const auto views = DialogHost::shared().openViews();
    QQuickItem* picker = views.isEmpty() ? nullptr : views.last();
    // The last open view is taken as the picker, and its object name is checked: if the picker did
    // not open, the last view would be the absence dialog itself.
    if (!picker || picker->objectName() != u"themedDatePicker") return;
    // Switches the picker to typed input, so that the field set below is there. The typed 20 March
    // lies five days before the start on 25 March, so confirming it brings up the message.
    QMetaObject::invokeMethod(picker, "toggleMode");
    settle(50);
    if (auto* input = picker->property("input").value<QObject*>()) input->setProperty("text", u"20.03.2026"_qs);
    QMetaObject::invokeMethod(picker, "confirm");
    settle(100);
}

}  // namespace

// The dialogs open when a view's setup runs, not while this list is built.
std::vector<ScreenshotView> calendarDialogScreenshotViews() {
    return {
        {u"calendar_blocker_label"_qs, kBackdrop,
         [](QQuickItem*) {
             open(u"BlockerLabelDialogContent.qml"_qs,
                  {{u"slotLine"_qs, CalendarViewModel::blockerSlotLine(daniel(), at(25, 10), at(25, 10, 45))},
                   {u"accentColor"_qs, QColor::fromRgba(daniel().getColor())}});
         }},
        {u"calendar_blocker"_qs, kBackdrop,
         [](QQuickItem*) {
             AppointmentWithDetails b;
             b.therapist = daniel();
             b.appointment.start = at(25, 10), b.appointment.end = at(25, 10, 45);
             b.appointment.blocker = true, b.appointment.note = u"Teamrunde Rückenschule"_qs;
             open(u"BlockerDialog.qml"_qs, {{u"message"_qs, CalendarViewModel::blockerDialogText(b)}});
         }},
        {u"calendar_day_note"_qs, kBackdrop,
         [](QQuickItem*) {
             // The holiday label is given by hand and not worked out from the date, so the two
             // must be changed together: 6 April 2026 is Easter Monday.
             open(u"DayNoteDialogContent.qml"_qs,
                  {{u"title"_qs, CalendarViewModel::dayNoteDialogTitle(QDate(2026, 4, 6))},
                   {u"initialNote"_qs, u"Praxis ab 13 Uhr geschlossen – Fortbildung im Team."_qs},
                   {u"holidayLabel"_qs, u"Ostermontag"_qs}});
         }},
        {u"calendar_other_therapist"_qs, kBackdrop,
         [](QQuickItem*) {
             open(u"OtherTherapistDialog.qml"_qs, {{u"message"_qs, CalendarViewModel::otherTherapistQuestion(daniel())}});
         }},
        {u"calendar_absence"_qs, kBackdrop, [](QQuickItem*) { open(u"AbsenceDialog.qml"_qs, absenceProperties()); }},
        {u"calendar_absence_end_before_start"_qs, kBackdrop, [](QQuickItem*) { absenceEndBeforeStart(); }},
    };
}

}  // namespace halvex::screenshots
