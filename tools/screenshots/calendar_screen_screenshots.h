#pragma once

#include "calendar_samples.h"
#include "screenshot_views.h"
#include "ui/shared/help/one_time_hints.h"
#include "ui/shared/views/event/appointment_tile_values.h"
#include "data/services/hints/one_time_hint_memory.h"

#include <QCoreApplication>
#include <set>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <qcoro/qcorotask.h>

namespace halvex::screenshots {

namespace calendar_screen_detail {

inline void sendMouse(QQuickWindow* window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, window->mapToGlobal(at.toPoint()), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &e);
}

// Presses on the tile and moves the pointer to `to` (window coordinates) without letting go.
inline void holdTileOver(QQuickItem* root, const QString& tileName, QPointF to) {
    QQuickItem* tile = findItem(root, tileName);
    if (!tile || !tile->window()) return;
    QQuickWindow* window = tile->window();
    QPointF from = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
    sendMouse(window, QEvent::MouseMove, from, Qt::NoButton);
    sendMouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Sideways first, so that the tile's drag starts before the timeline would scroll.
    for (int i = 1; i <= 4; ++i) {
        sendMouse(window, QEvent::MouseMove, from + QPointF(3 * i, 0), Qt::LeftButton);
        settle(8);
    }
    from += QPointF(12, 0);
    for (int i = 1; i <= 24; ++i) {
        sendMouse(window, QEvent::MouseMove, from + (to - from) * (i / 24.0), Qt::LeftButton);
        settle(8);
    }
}

// Anna Koch's prescription: Katrin's first appointment of each weekday, Monday's cancelled by the
// patient. The one shown in the quick view carries hints: Tuesday's (today) a held mail and unsigned
// documents (red), Thursday's a missing questionnaire and a note (teal and green). Opens the quick view
// on it: the panel (with the tap on the side away from it) or, in the portrait layout, the dialog.
inline void openSampleQuickView(tools::SampleCalendar* calendar, QQuickItem* root, const QString& kind) {
    std::vector<AppointmentWithDetails> list = calendar->appointments();
    std::set<QDate> days;
    std::optional<AppointmentWithDetails> shown;
    const QDate shownDay(2026, 6, kind == u"quick_right" ? 4 : 2);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.appointment.start < b.appointment.start; });
    for (AppointmentWithDetails& d : list) {
        const QDate day = d.appointment.start.toLocal().date();
        if (d.appointment.blocker || d.appointment.therapistId != 1 || days.contains(day)) continue;
        days.insert(day);
        d.appointment.patientId = 7, d.patient.id = 7;
        d.patient.firstName = u"Anna"_qs, d.patient.lastName = u"Koch"_qs;
        d.appointment.prescriptionId = 40;
        if (day == QDate(2026, 6, 1)) d.appointment.status = u"canceledByPatient"_qs;
        if (day != shownDay) continue;
        if (kind == u"quick_right") {
            d.anamnesisMissing = true;
            d.appointment.note = u"Bitte Röntgenbild mitbringen"_qs;
        } else {
            d.hasHeldMail = d.patientHasUnsignedDocuments = true;
        }
        shown = d;
    }
    calendar->putAppointments(std::move(list));
    settle(200);
    if (!shown) return;
    lastAppointmentTapX().set(kind == u"quick_left" ? root->width() - 200 : 200.0);
    calendar->viewModel()->openAppointmentQuickView(*shown, kind != u"quick_dialog");
    settle(500);
}

// Tuesday, 2 June 2026, 12:30, three therapists (the first with all three roles), a demo week with
// day notes. `kind`: day, week, weeks, drag_abort, drag_cancel, mini_open, hint, quick_left,
// quick_right, quick_dialog.
inline void setUpCalendarScreen(QQuickItem* root, const QString& kind) {
    auto* calendar = qobject_cast<tools::SampleCalendar*>(root->property("calendar").value<QObject*>());
    if (!calendar) return;
    if (kind != u"hint") QCoro::waitFor(OneTimeHints::memory().markSeen(u"quick_view_intro"_qs));
    calendar->fixClock(QDateTime(QDate(2026, 6, 2), QTime(12, 30)));
    calendar->setPractice(3, 30, u"always_half_hour"_qs, false);
    calendar->setTherapistProfile(1, u"physiotherapist,sport_therapist,heilpraktiker"_qs, u"female"_qs);
    calendar->setTherapistProfile(2, u"physiotherapist"_qs, u"male"_qs);
    calendar->fillDemoWeek(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    calendar->setDayNote(QDateTime(QDate(2026, 6, 2), QTime(0, 0)), u"Teambesprechung um 13 Uhr"_qs);
    calendar->open();
    settle(100);
    CalendarViewModel* vm = calendar->viewModel();
    // Set for every view: the mode is kept in the preferences, which outlive one view of a run.
    vm->setCalendarViewMode(kind == u"weeks" ? CalendarViewMode::weeks
                            : kind == u"day" ? CalendarViewMode::day
                                             : CalendarViewMode::week);
    // The portrait layout also on the wide picture.
    if ((kind == u"mini_open" || kind == u"quick_dialog") && root->width() >= 1250) root->setProperty("screenWidth", 1000);
    root->setProperty("kind", kind);
    root->setProperty("ready", true);
    settle(400);
    if (kind == u"mini_open") {
        vm->expand();
        settle(400);
    }
    if (kind.startsWith(u"quick_"_qs)) openSampleQuickView(calendar, root, kind);
    if (kind == u"drag_abort" || kind == u"drag_cancel") {
        const auto appointments = calendar->appointments();
        // A planned appointment later in the week.
        QString tileName;
        for (const auto& a : appointments) {
            const QDateTime start = a.appointment.start.toLocal().toQDateTime();
            if (start.date() == QDate(2026, 6, 3) && start.time().hour() >= 13 && a.appointment.id) {
                tileName = u"appointment_"_qs + QString::number(*a.appointment.id);
                break;
            }
        }
        const qreal x = kind == u"drag_abort" ? root->width() / 4 : root->width() * 3 / 4;
        holdTileOver(root, tileName, QPointF(x, 32));
        settle(300);
    }
}

}  // namespace calendar_screen_detail

// The calendar screen in each mode, with a tile held over each drop zone, the portrait layout with
// the mini calendar open, the quick-view intro hint, and the quick view on either side and as a dialog.
inline std::vector<ScreenshotView> calendarScreenScreenshotViews() {
    tools::registerCalendarSamples();
    const QUrl page(u"qrc:/screenshots/pages/CalendarScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char16_t* kind : {u"day", u"week", u"weeks", u"drag_abort", u"drag_cancel", u"mini_open", u"hint",
                                 u"quick_left", u"quick_right", u"quick_dialog"}) {
        const QString k = QString::fromUtf16(kind);
        out.push_back({u"calendar_screen_"_qs + k, page,
                       [k](QQuickItem* r) { calendar_screen_detail::setUpCalendarScreen(r, k); }});
    }
    return out;
}

}  // namespace halvex::screenshots
