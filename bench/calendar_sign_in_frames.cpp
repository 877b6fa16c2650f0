// The helper of the CalendarAfterSignIn benchmark, one installation per run: the registry filled as at
// start-up over an empty encrypted cache, against the backend stand-in. As the program makes the shell
// behind the login page, it builds the calendar's week view over a real calendar view model hidden
// before the sign-in and draws a frame without it; then (timed from here) it signs in with the
// password, shows the week view as the sign-in shows the shell, and the program's session handling
// does what follows a sign-in (its one-time work and the first load); every frame's count of tiles on the shown week is kept until the load has ended and nothing
// changed for three seconds. The frames are the ones the window's render loop draws when something
// changed, as in the program, and the tiles are counted as each is shown; with --grab, the window is
// instead grabbed after every pass of the event loop (which then waits for those renders and copies).
// With --floor it times the floor in an installation of its own, as empty: after the sign-in, loading
// this week's appointments alone through the same client (the appointment rows' own load ahead: the
// requests, their decoding and the rows written to the cache), as the first requests after the sign-in.
// Usage: calendar_sign_in_frames [--grab] URL KEY EMAIL PASSWORD → "sign_in_ms N", "tiles N"
//        calendar_sign_in_frames --floor URL KEY EMAIL PASSWORD → "floor_ms N", "floor_sign_in_ms N", "floor_rows N"
#include "calendar_week_page.h"
#include "exit_after_run.h"
#include "offscreen_frames.h"
#include "seeded_practice.h"

#include "core/clock.h"
#include "data/services/backend/auth_client.h"
#include "data/services/session/session_handler.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/calendar/calendar_view_model.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

using namespace halvex;
using namespace halvex::bench;

namespace {

// CALENDAR_SIGN_IN_TRACE=1: the steps of a run and every frame whose count of tiles changed, through the
// message handler (QT_MESSAGE_PATTERN="%{time process} %{message}" lines them up with the debug log).
const bool kTrace = qEnvironmentVariableIntValue("CALENDAR_SIGN_IN_TRACE") == 1;

void trace(const QElapsedTimer& t, const char* step, int tiles = -1) {
    if (!kTrace) return;
    auto line = qDebug().noquote();
    line << "[calendar_sign_in]" << QString::number(double(t.nsecsElapsed()) / 1e6, 'f', 1) << "ms" << step;
    if (tiles >= 0) line << tiles << "tiles";
}

const char* kPage = R"(
import QtQuick
import Halvex

Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property var viewModel: null
    // False while the login page stands before it.
    property bool shown: true
    MovariWeekView {
        id: week
        anchors.fill: parent
        visible: page.shown
        viewModel: page.viewModel
    }
    // The tiles built on the shown week's page.
    function shownTiles() {
        const pages = findByName(week, "timelinePages")
        const item = pages ? pages.currentItem : null
        return item ? countTiles(item) : 0
    }
)";

// The tiles built on the shown week's page, as the page's shownTiles() counts them, without the list
// wrappers a script walk allocates on every frame.
QQuickItem* findByName(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findByName(child, name)) return found;
    return nullptr;
}
int countTiles(QQuickItem* item) {
    int n = 0;
    for (QQuickItem* child : item->childItems()) {
        const QString name = child->objectName();
        if (name == u"timelineHeaderBar") continue;
        if (name == u"timelineEvents") {
            for (QQuickItem* c : child->childItems())
                if (c->metaObject()->indexOfMethod("itemAt(int)") >= 0) n += c->property("count").toInt();
            continue;
        }
        n += countTiles(child);
    }
    return n;
}
int shownTiles(QQuickItem* root) {
    QQuickItem* pages = findByName(root, u"timelinePages"_qs);
    auto* item = pages ? pages->property("currentItem").value<QQuickItem*>() : nullptr;
    return item ? countTiles(item) : 0;
}

bool signIn(BackendClient& backend, const QString& email, const QString& password) {
    try {
        await(backend.auth().signInWithPassword(email, password));
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sign-in: %s\n", e.what());
        return false;
    }
}

// The floor: the sign-in, then this week's appointments alone loaded through the same client into the
// empty cache, timed from the end of the sign-in.
int timeFloor(ServiceRegistry& registry, BackendClient& backend, const QString& email, const QString& password) {
    QElapsedTimer t;
    t.start();
    if (!signIn(backend, email, password)) return 1;
    const double signIn = double(t.nsecsElapsed()) / 1e6;
    BaseUniversalService* rows = nullptr;
    for (BaseUniversalService* s : std::initializer_list<BaseUniversalService*>{
             &registry.get<UniversalEntityService>(), &registry.get<UniversalAssociationService>(),
             &registry.get<UniversalOneToManyService>()})
        if (s->hasLoader(u"appointment"_qs)) rows = s;
    if (!rows) return 1;
    const QDate today = Clock::now().toLocal().date();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const std::string from = Timestamp::localMidnight(monday).toIsoUtc().toStdString();
    const std::string to = Timestamp::localMidnight(monday.addDays(7)).toIsoUtc().toStdString();
    QElapsedTimer f;
    f.start();
    const Json week = await(rows->loadRowsAhead(
        u"appointment"_qs, [from, to](QueryBuilder& q) { q.gte(u"start"_qs, from).lt(u"start"_qs, to); }));
    const double load = double(f.nsecsElapsed()) / 1e6;
    if (week.empty()) return 1;
    std::printf("floor_ms %.4f\nfloor_sign_in_ms %.4f\nfloor_rows %d\n", load, signIn, int(week.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    const bool floorOnly = argc > 1 && QByteArray(argv[1]) == "--floor";
    if (floorOnly) --argc, ++argv;
    const bool grab = argc > 1 && QByteArray(argv[1]) == "--grab";
    if (grab) --argc, ++argv;
    if (argc < 5) return 2;
    const BackendConfig config{QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2])};
    const QString email = QString::fromUtf8(argv[3]), password = QString::fromUtf8(argv[4]);
    QTemporaryDir dir;
    InMemorySecureStorage storage;
    BackendClient backend(config, storage);
    DisabledCrashReporter crash;
    SettingsPreferences preferences(dir.path() + u"/preferences.ini"_qs);
    halvex::loadAppFonts();
    if (!fillRegistry(dir.path(), storage, backend, crash, &preferences)) return 1;
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (floorOnly) {
        if (const int failed = timeFloor(registry, backend, email, password)) return failed;
        // The registry's services outlive main's locals; the process ends without tearing them down.
        halvex::bench::exitRemoving(0, {&dir});
    }

    // The calendar made behind the login page, as the program makes the shell while nobody is signed in,
    // and one frame of the window without it.
    CalendarViewModel calendar;
    QQuickView view;
    const QByteArray page = QByteArray(kPage) + kWeekPageFunctions;
    QQuickItem* root = showPage(view, page.constData(), "calendar_sign_in_frames.qml", QSize(1600, 1000),
                                {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(&calendar)},
                                 {QStringLiteral("shown"), false}},
                                1);
    if (!root) return 1;

    // The program's session handling follows the sign-in: the invitation call, the refresh where one is
    // needed, and the first load.
    SessionHandler session(backend, preferences, registry);
    await(session.init());
    QElapsedTimer t;
    bool loaded = false;
    const auto tracedLoaded = [&] {
        if (!loaded && session.firstLoadDone()) {
            loaded = true;
            trace(t, "load ended");
        }
        return loaded;
    };

    // Sign-in, then the calendar shown as the sign-in shows the shell.
    t.start();
    if (!signIn(backend, email, password)) return 1;
    trace(t, "signed in");
    root->setProperty("shown", true);
    trace(t, "week view shown");

    std::vector<std::pair<double, int>> frames;
    double lastChange = 0;
    const auto record = [&](int tiles) {
        const double now = double(t.nsecsElapsed()) / 1e6;
        if (frames.empty() || frames.back().second != tiles) {
            lastChange = now;
            trace(t, "frame", tiles);
        }
        frames.emplace_back(now, tiles);
    };
    // Longer than the widest combine window of the read models.
    const auto settled = [&] { return tracedLoaded() && double(t.nsecsElapsed()) / 1e6 - lastChange >= 3000; };
    if (grab) {
        while (t.elapsed() < 120000) {
            QCoreApplication::processEvents();
            if (view.grabWindow().isNull()) return 1;
            QVariant tiles;
            QMetaObject::invokeMethod(root, "shownTiles", Q_RETURN_ARG(QVariant, tiles));
            record(tiles.toInt());
            if (settled()) break;
        }
    } else {
        QEventLoop loop;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] { record(shownTiles(root)); });
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (settled() || t.elapsed() >= 120000) loop.quit();
        });
        check.start(50);
        view.update();
        loop.exec();
    }
    if (!tracedLoaded()) {
        std::fprintf(stderr, "the load did not end\n");
        return 1;
    }
    if (frames.empty()) {
        std::fprintf(stderr, "no frame was drawn\n");
        return 1;
    }
    const int tiles = frames.back().second;
    double first = -1;
    for (const auto& [ms, n] : frames)
        if (n >= tiles) {
            first = ms;
            break;
        }
    if (tiles <= 0 || first < 0) {
        std::fprintf(stderr, "no tiles on the shown week\n");
        return 1;
    }

    std::printf("sign_in_ms %.4f\ntiles %d\n", first, tiles);
    std::fflush(stdout);
    // The registry's services outlive main's locals; the process ends without tearing them down.
    halvex::bench::exitRemoving(0, {&dir});
}
