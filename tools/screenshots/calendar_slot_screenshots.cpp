/*
 * Builds the list of slot pictures: the week view with two and with four therapists, and four
 * dialogs over a backdrop page. The week pictures run through setUpWeek, which fills the page's
 * sample calendar, marks the page ready and then calls the slot layers' models by method name to
 * raise the ghosts. That order matters, since the layers are looked up in the finished visual
 * tree. The dialog pictures leave their page root alone and go through the shared dialog host with
 * ready-made texts.
 */
#include "calendar_slot_screenshots.h"

#include "calendar_samples.h"
#include "ui/shared/views/dialog_host.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace halvex::screenshots {

namespace {

const QString kViews = u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/views/"_qs;
const QUrl kBackdrop(u"qrc:/screenshots/pages/DialogBackdropPage.qml"_qs);

// Dates are days of June 2026, so at(3, 12, 30) is Wednesday the 3rd, 12:30. The whole sample week
// hangs on this month, and layerOn compares against it too.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 6, day), QTime(hour, minute)); }

QVariantMap hours(int weekday, int from, int to) {
    return {{u"weekday"_qs, weekday}, {u"from"_qs, from}, {u"to"_qs, to}};
}

// Walks the visual children depth first and appends the visible matches in that order; the start
// item itself is not tested. A match does not end the descent, so nested items of the same name
// are collected as well.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    for (QQuickItem* c : item->childItems()) {
        if (c->objectName() == name && c->isVisible()) out << c;
        collect(c, name, out);
    }
}

// Several day layers share one object name, so the date property tells them apart. Without a
// visible layer for the day the result is null, and the caller then leaves out that ghost.
QQuickItem* layerOn(QQuickItem* root, int day) {
    QList<QQuickItem*> layers;
    collect(root, u"ghostCalendarDetector"_qs, layers);
    for (QQuickItem* l : layers)
        if (l->property("date").toDateTime().date() == QDate(2026, 6, day)) return l;
    return nullptr;
}

// Tuesday, 2 June 2026 in the sample practice (Freiburg; Thursday is Corpus Christi).
void setUpWeek(QQuickItem* root, int therapists) {
    auto* calendar = qobject_cast<tools::SampleCalendar*>(root->property("calendar").value<QObject*>());
    if (!calendar) return;
    // A fixed clock keeps the picture the same whatever day the tool runs on.
    calendar->fixClock(at(2, 7, 30));
    calendar->setPractice(therapists, 30, u"always_half_hour"_qs, false);
    QVariantList daniel;
    // Two entries per day leave a gap from 13:00 to 14:00, so the column shows working time in two
    // blocks.
    for (int d = 0; d < 5; ++d) daniel << hours(d, 9, 13) << hours(d, 14, 17);
    calendar->setWorkingHours(2, daniel);
    // The practice has therapists 3 and 4 only in the four-column picture. The fourth gets hours
    // on three weekdays, which leaves whole days without working time in that column.
    if (therapists >= 4) {
        QVariantList third, fourth;
        for (int d = 0; d < 5; ++d) third << hours(d, 8, 16);
        fourth << hours(1, 10, 18) << hours(3, 10, 18) << hours(4, 7, 12);
        calendar->setWorkingHours(3, third);
        calendar->setWorkingHours(4, fourth);
    }
    calendar->addAbsence(1, at(3, 10), at(3, 12, 30), u"Fortbildung"_qs);
    calendar->addMeeting(1, 13, 14, u"Teambesprechung"_qs, at(1, 9));
    // Two of these entries are needed again below: 11 is the tile that gets dragged, and 13 on
    // Friday from 11:00 to 12:00 is the one it is dragged onto. Changing their ids or times
    // changes the last ghost.
    calendar->setAppointments({
        QVariantMap{{u"id"_qs, 11}, {u"therapistId"_qs, 1}, {u"start"_qs, at(1, 9)}, {u"minutes"_qs, 60},
                    {u"firstName"_qs, u"Sabine"_qs}, {u"lastName"_qs, u"Hoffmann"_qs}},
        QVariantMap{{u"id"_qs, 12}, {u"therapistId"_qs, 2}, {u"start"_qs, at(2, 10)}, {u"minutes"_qs, 30},
                    {u"firstName"_qs, u"Lukas"_qs}, {u"lastName"_qs, u"Schmitt"_qs}},
        QVariantMap{{u"id"_qs, 13}, {u"therapistId"_qs, 1}, {u"start"_qs, at(5, 11)}, {u"minutes"_qs, 60},
                    {u"firstName"_qs, u"Marie"_qs}, {u"lastName"_qs, u"Wagner"_qs}},
        QVariantMap{{u"id"_qs, 14}, {u"therapistId"_qs, 2}, {u"start"_qs, at(3, 15)}, {u"minutes"_qs, 30},
                    {u"firstName"_qs, u"Jonas"_qs}, {u"lastName"_qs, u"Becker"_qs}},
    });
    calendar->open();
    settle(100);
    root->setProperty("ready", true);
    settle(300);
    // Sent before the ghosts are raised, so that this move cannot disturb a hover or a press made
    // by the calls below.
    if (QQuickWindow* w = root->window()) {
        QMouseEvent away(QEvent::MouseMove, QPointF(-50, -50), QPointF(-50, -50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &away);
    }
    settle(50);
    // The ghosts: hovering Monday's first column at 14:00, a create press on Wednesday's second
    // column from 15:30 dragged to 16:30, Monday's appointment dragged onto Friday's.
    const auto model = [](QQuickItem* layer) { return layer ? layer->property("model").value<QObject*>() : nullptr; };
    // Turns a time into a height within the layer, counting from 07:00 at the top: 15:30 is (15 -
    // 7) * 60 + 30 = 510 minutes, times the height per minute. The extra pixel puts the point just
    // inside the slot instead of on its line. It reads the layer without a null check, so the
    // calls stay inside the conditions that have found a model.
    const auto yAt = [](QQuickItem* layer, int hour, int minute) {
        const double hpm = layer->property("heightPerMinute").toDouble();
        return ((hour - 7) * 60 + minute) * hpm + 1;
    };
    QQuickItem* monday = layerOn(root, 1);
    QQuickItem* wednesday = layerOn(root, 3);
    QQuickItem* friday = layerOn(root, 5);
    if (QObject* m = model(monday))
        QMetaObject::invokeMethod(m, "hover", Q_ARG(double, 4), Q_ARG(double, yAt(monday, 14, 0)), Q_ARG(int, 0));
    if (QObject* m = model(wednesday)) {
        // The left edge of the second column plus four pixels: a layer 400 wide gives 204 with two
        // therapists and 104 with four.
        const double x = wednesday->width() / therapists * 1 + 4;
        QMetaObject::invokeMethod(m, "pointerDown", Q_ARG(double, x), Q_ARG(double, yAt(wednesday, 15, 30)),
                                  Q_ARG(int, int(Qt::LeftButton)), Q_ARG(int, 0));
        // The pointer stops at 16:15, inside the half hour that ends at 16:30. No release follows,
        // so the press is still held when the picture is taken.
        QMetaObject::invokeMethod(m, "pointerMove", Q_ARG(double, x), Q_ARG(double, yAt(wednesday, 16, 15)), Q_ARG(int, 0));
    }
    QList<QQuickItem*> tiles;
    collect(root, u"appointment_11"_qs, tiles);
    // The appointment is read from the tile's parent, which carries it as a property. If the tile
    // or its parent is not there, the drag ghost is left out and the rest of the picture stays.
    // 11:30 is the middle of Friday's appointment.
    if (QObject* m = model(friday); m && !tiles.isEmpty() && tiles.front()->parentItem()) {
        const QVariant a = tiles.front()->parentItem()->property("appointment");
        QMetaObject::invokeMethod(m, "dragMove", Q_ARG(QVariant, a), Q_ARG(double, 4),
                                  Q_ARG(double, yAt(friday, 11, 30)), Q_ARG(double, 0));
    }
    settle(100);
}

// Takes a file name relative to the calendar's views folder; the properties are handed to the
// dialog by name.
void open(const QString& file, const QVariantMap& properties) { DialogHost::shared().open(kViews + file, properties); }

}  // namespace

std::vector<ScreenshotView> calendarSlotScreenshotViews() {
    // The static's initializer runs once per process, so asking for the list again does not
    // register the sample types a second time.
    static const bool registered = [] {
        tools::registerCalendarSamples();
        return true;
    }();
    (void)registered;
    const QUrl page(u"qrc:/screenshots/pages/CalendarSlotPage.qml"_qs);
    return {
        {u"calendar_slots_two"_qs, page, [](QQuickItem* r) { setUpWeek(r, 2); }},
        {u"calendar_slots_four"_qs, page, [](QQuickItem* r) { setUpWeek(r, 4); }},
        {u"calendar_slot_chooser"_qs, kBackdrop,
         [](QQuickItem*) {
             open(u"SlotActionDialogContent.qml"_qs,
                  {{u"slotLine"_qs, u"Katrin Engel · 02.06.2026, 14:00 – 14:45 Uhr"_qs}});
         }},
        {u"calendar_slot_outside_hours"_qs, kBackdrop,
         [](QQuickItem*) {
             open(u"SlotConfirmDialog.qml"_qs,
                  {{u"title"_qs, u"Keine Arbeitszeit"_qs},
                   {u"message"_qs, u"Daniel Brückner ist zu dieser Zeit nicht verfügbar (Feiertag). Möchtest du "
                                   u"trotzdem einen Termin erstellen?"_qs},
                   {u"confirmLabel"_qs, u"Trotzdem erstellen"_qs}});
         }},
        {u"calendar_slot_meeting"_qs, kBackdrop,
         [](QQuickItem*) {
             open(u"SlotMeetingDialog.qml"_qs,
                  {{u"message"_qs, u"Katrin Engel ist zu dieser Zeit nicht verfügbar (Teambesprechung)."_qs},
                   {u"therapistColor"_qs, QColor(0x57, 0x7D, 0xBA)}});
         }},
        {u"calendar_slot_no_hours"_qs, kBackdrop,
         [](QQuickItem*) {
             // The same confirmation dialog as for the time outside working hours, here with a
             // plain "OK" as its button text.
             open(u"SlotConfirmDialog.qml"_qs,
                  {{u"title"_qs, u"Noch keine Arbeitszeiten"_qs},
                   {u"message"_qs, u"Für Daniel Brückner müssen erst Arbeitszeiten angelegt werden, bevor Termine "
                                   u"geplant werden können."_qs},
                   {u"confirmLabel"_qs, u"OK"_qs}});
         }},
    };
}

}  // namespace halvex::screenshots
