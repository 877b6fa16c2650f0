// The helper of the WeekViewFrame and CalendarPaging benchmarks: shows the calendar's week view over a
// real calendar view model offscreen, with ten therapists and the given number of appointments put
// through the main event store, and prints what it measured.
// Usage: calendar_frames frame APPOINTMENTS FRAMES   → "frame_ms N" (median, scrolled and paged)
//        calendar_frames paging APPOINTMENTS ROUNDS  → "paging_ms N" (median, request to complete page)
#include "calendar_samples.h"
#include "calendar_week_page.h"
#include "offscreen_frames.h"
#include "ui/shared/theme/app_fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const char* kPage = R"(
import QtQuick
import Halvex
import HalvexSamples

Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property var viewModel: null
    readonly property Item timeline: week.timeline
    // Toggled before every frame, so that each frame repaints the whole window.
    property bool tick: false
    Rectangle { z: 10; anchors.fill: parent; color: page.tick ? "#01000000" : "#02000000" }
    MovariWeekView {
        id: week
        anchors.fill: parent
        viewModel: page.viewModel
    }
    // The shown page is the one of the date, with `tiles` tiles built in its day columns.
    function pageComplete(date, tiles) {
        const pages = findByName(week, "timelinePages")
        const item = pages ? pages.currentItem : null
        if (!item || item.pageDate.getTime() !== date.getTime()) return false
        return countTiles(item) >= tiles
    }
)";

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc < 4) return 2;
    const QByteArray mode = argv[1];
    const int appointments = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    halvex::loadAppFonts();
    halvex::tools::registerCalendarSamples();

    // Wednesday, 3 June 2026, 7:30; the shown week starts on Monday 1 June.
    const QDate monday(2026, 6, 1);
    const QDate nextMonday = monday.addDays(7);
    halvex::tools::SampleCalendar calendar;
    calendar.fixClock(QDateTime(QDate(2026, 6, 3), QTime(7, 30)));
    calendar.setPractice(10, 30, QStringLiteral("always_half_hour"), false);
    // The frames: the shown week is full. The paging: the week paged to is.
    calendar.fillBusyWeek(QDateTime(mode == "paging" ? nextMonday : monday, QTime(0, 0)), appointments);
    calendar.open();
    QCoreApplication::processEvents();

    QQuickView view;
    const QByteArray page = QByteArray(kPage) + halvex::bench::kWeekPageFunctions;
    QQuickItem* root = halvex::bench::showPage(view, page.constData(), "calendar_frames.qml", QSize(1600, 1000),
                                               {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(calendar.viewModel())}});
    if (!root) return 1;
    auto* timeline = root->property("timeline").value<QQuickItem*>();
    if (!timeline) return 1;
    const auto pageTo = [&](const QDate& d, int duration) {
        timeline->setProperty("animationDuration", duration);
        QMetaObject::invokeMethod(timeline, "animateToDate", Q_ARG(QVariant, QVariant(QDateTime(d, QTime(0, 0)))));
    };

    std::vector<double> times;
    if (mode == "frame") {
        // Scrolled in steps of 40 pixels down and back; every 60 frames paged to the next week and back.
        for (int i = 0; i < count; ++i) {
            if (i % 60 == 20) pageTo(nextMonday, 300);
            if (i % 60 == 40) pageTo(monday, 300);
            const double maxY = timeline->property("maxScrollOffset").toDouble();
            const double y = maxY > 0 ? std::fmod(i * 40.0, 2 * maxY) : 0;
            QMetaObject::invokeMethod(timeline, "jumpScrollTo", Q_ARG(QVariant, QVariant(y > maxY ? 2 * maxY - y : y)));
            root->setProperty("tick", i % 2 == 0);
            const double ms = halvex::bench::timedFrame(view);
            if (ms < 0) return 1;
            times.push_back(ms);
        }
        std::printf("frame_ms %.4f\n", halvex::bench::median(times));
    } else {
        // The tiles of the week paged to: the store's events of its days under the calendar's filter.
        int tiles = 0;
        for (int d = 0; d < 5; ++d) tiles += int(halvex::mainEventStore().eventsOnDay(nextMonday.addDays(d)).size());
        for (int round = 0; round < count; ++round) {
            QElapsedTimer t;
            t.start();
            pageTo(nextMonday, 0);
            bool complete = false;
            for (int frame = 0; frame < 500 && !complete; ++frame) {
                QCoreApplication::processEvents();
                (void)view.grabWindow();
                QVariant done;
                QMetaObject::invokeMethod(root, "pageComplete", Q_RETURN_ARG(QVariant, done),
                                          Q_ARG(QVariant, QVariant(QDateTime(nextMonday, QTime(0, 0)))),
                                          Q_ARG(QVariant, tiles));
                complete = done.toBool();
            }
            if (!complete) return 1;
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            pageTo(monday, 0);
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                (void)view.grabWindow();
            }
        }
        std::printf("paging_ms %.4f\n", halvex::bench::median(times));
        std::printf("tiles %d\n", tiles);
    }
    return 0;
}
