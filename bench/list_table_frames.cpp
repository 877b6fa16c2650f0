// The helper of the ListTableFrame benchmark: renders a list table card offscreen with the given number of
// rows while scrolling it through, and prints the median frame time in milliseconds ("frame_ms N").
// Usage: list_table_frames ROWS FRAMES [STEP (pixels scrolled per frame, 40)]
// LIST_TABLE_TRACE=1 prints the medians of each frame's parts: its events (the scroll), polish, sync,
// render and the rest of the grab (reading the picture back), and how many renders a frame had.
#include <QStringList>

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

const char* kTable = R"(
import QtQuick
import Halvex

SystemUiOverlayThemed {
    id: page
    property int rows: 0
    readonly property var rowModel: {
        const out = []
        for (let i = 0; i < rows; ++i)
            out.push({ name: "Patientin " + i, date: "0" + (1 + i % 9) + ".03.2026", amount: (i * 7 % 500) + ",00 €",
                       status: i % 3 === 0 ? "Offen" : "Bezahlt", cancelled: i % 11 === 0 })
        return out
    }
    readonly property Item list: card.tableItem ? card.tableItem.list : null
    // Toggled before every frame, so that each frame repaints the whole window, rows or not.
    property bool tick: false
    Rectangle { z: 10; anchors.fill: parent; color: page.tick ? "#01000000" : "#02000000" }
    ShrinkableTableSection {
        id: card
        anchors.fill: parent
        anchors.topMargin: 24
        table: Component {
            Item {
                readonly property alias list: list
                implicitHeight: 66 + list.contentHeight + 8
                ListView {
                    id: list
                    anchors.fill: parent
                    topMargin: 66
                    bottomMargin: 8
                    clip: true
                    reuseItems: true
                    model: page.rowModel
                    delegate: Column {
                        required property var modelData
                        width: ListView.view.width
                        TableBodyRow {
                            cells: [
                                { text: modelData.name, avatar: true, weight: 2 },
                                { text: modelData.date },
                                { text: modelData.amount, strikeThrough: modelData.cancelled, minScreenWidth: 950 },
                                { text: modelData.status, badge: { tone: modelData.cancelled ? 0 : 1 }, minScreenWidth: 1150 },
                                { editAction: true, onAction: function() {} },
                                { deleteAction: true, onAction: function() {} }
                            ]
                            tapAction: function() {}
                            textColor: ThemeHelpers.onPrimary
                        }
                        TableRowDivider {}
                    }
                }
                TableHeader {
                    columns: [
                        { title: "Patient", weight: 2, sortable: true }, { title: "Datum", sortable: true },
                        { title: "Betrag", minScreenWidth: 950 }, { title: "Status", minScreenWidth: 1150 },
                        { title: "", width: 40 }, { title: "", width: 40 }
                    ]
                }
            }
        }
        action: Component { ButtonPrimary { label: "Rechnung erstellen"; icon: Icons.Plus; pressAction: function() {} } }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A frame is the grab's render. The window's update request also renders, from the platform's timer
    // 5 ms after the request: inside the next frame's events whenever a frame takes that long, so that a
    // slower side counted two renders in more of its frames. The timer is put off past the run.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "3600000");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const int rows = std::atoi(argv[1]);
    const int frames = std::atoi(argv[2]);
    const double step = argc > 3 ? std::atof(argv[3]) : 40.0;
    halvex::loadAppFonts();
    QQuickView view;
    QQuickItem* root = halvex::bench::showPage(view, kTable, "list_table_frames.qml", QSize(1280, 800),
                                               {{QStringLiteral("rows"), rows}});
    if (!root) return 1;
    auto* list = root->property("list").value<QQuickItem*>();
    std::vector<double> times;
    // The parts of a frame, from the window's signals (all on this thread with the basic render loop).
    const bool trace = qEnvironmentVariableIsSet("LIST_TABLE_TRACE");
    QElapsedTimer clock;
    clock.start();
    double mark = 0, polished = 0, synced = 0, rendered = 0;
    int renders = 0;
    std::vector<double> eventsMs, polishMs, syncMs, renderMs, grabMs;
    if (trace) {
        const auto now = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
        QObject::connect(&view, &QQuickWindow::beforeSynchronizing, [&, now] { polished = now(); });
        QObject::connect(&view, &QQuickWindow::afterSynchronizing, [&, now] { synced = now(); });
        QObject::connect(&view, &QQuickWindow::afterRendering, [&, now] {
            rendered = now();
            ++renders;
        });
    }
    renders = 0;
    for (int i = 0; i < frames; ++i) {
        if (list) {
            const double maxY = list->property("contentHeight").toDouble() - list->height();
            // Steps of 40 pixels down to the end and back: new rows come into view in most frames.
            const double y = maxY > 0 ? std::fmod(i * step, 2 * maxY) : 0;
            list->setProperty("contentY", (y > maxY ? 2 * maxY - y : y) - list->property("topMargin").toDouble());
        }
        root->setProperty("tick", i % 2 == 0);
        if (trace) {
            mark = double(clock.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents();
            const double events = double(clock.nsecsElapsed()) / 1e6;
            if (view.grabWindow().isNull()) return 1;
            const double end = double(clock.nsecsElapsed()) / 1e6;
            eventsMs.push_back(events - mark), polishMs.push_back(polished - events);
            syncMs.push_back(synced - polished), renderMs.push_back(rendered - synced), grabMs.push_back(end - rendered);
            times.push_back(end - mark);
            continue;
        }
        const double ms = halvex::bench::timedFrame(view);
        if (ms < 0) return 1;
        times.push_back(ms);
    }
    if (trace)
        std::fprintf(stderr, "trace events %.3f polish %.3f sync %.3f render %.3f grab %.3f renders/frame %.2f\n",
                     halvex::bench::median(eventsMs), halvex::bench::median(polishMs), halvex::bench::median(syncMs),
                     halvex::bench::median(renderMs), halvex::bench::median(grabMs), double(renders) / std::max(1, frames));
    std::printf("frame_ms %.4f\n", halvex::bench::median(times));
    std::printf("rows_shown %d\n", list ? list->property("count").toInt() : -1);
    return 0;
}
