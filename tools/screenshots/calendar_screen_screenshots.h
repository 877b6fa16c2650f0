#pragma once

#include "calendar_samples.h"
#include "screenshot_views.h"
#include "ui/shared/help/one_time_hints.h"
#include "data/services/hints/one_time_hint_memory.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <qcoro/qcorotask.h>

namespace halvex::screenshots {

namespace calendar_screen_detail {

inline QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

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

// Tuesday, 2 June 2026, 12:30, three therapists (the first with all three roles), a demo week with
// day notes. `kind`: day, week, weeks, drag_abort, drag_cancel, mini_open, hint.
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
    if (kind == u"weeks") vm->setCalendarViewMode(CalendarViewMode::weeks);
    if (kind == u"day") vm->setCalendarViewMode(CalendarViewMode::day);
    // The portrait layout also on the wide picture.
    if (kind == u"mini_open" && root->width() >= 1250) root->setProperty("screenWidth", 1000);
    root->setProperty("kind", kind);
    root->setProperty("ready", true);
    settle(400);
    if (kind == u"mini_open") {
        vm->expand();
        settle(400);
    }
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

// The calendar screen in the week and nine-week modes (the day view is left out until it opens without
// hanging), with a tile held over each drop zone, the portrait layout with
// the mini calendar open and the quick-view intro hint.
inline std::vector<ScreenshotView> calendarScreenScreenshotViews() {
    tools::registerCalendarSamples();
    const QUrl page(u"qrc:/screenshots/pages/CalendarScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char16_t* kind : {u"day", u"week", u"weeks", u"drag_abort", u"drag_cancel", u"mini_open", u"hint"}) {
        const QString k = QString::fromUtf16(kind);
        out.push_back({u"calendar_screen_"_qs + k, page,
                       [k](QQuickItem* r) { calendar_screen_detail::setUpCalendarScreen(r, k); }});
    }
    return out;
}

}  // namespace halvex::screenshots
