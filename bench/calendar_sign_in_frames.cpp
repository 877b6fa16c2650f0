// The helper of the CalendarAfterSignIn benchmark, one installation per run: the registry filled as at
// start-up over an empty encrypted cache, against the backend stand-in. It signs in with the password,
// builds the calendar's week view over a real calendar view model as the shell does after a sign-in,
// and starts the load that follows a sign-in; every frame's count of tiles on the shown week is kept
// until the load has ended and nothing changed for three seconds. Then it times loading this week's
// appointments alone through the same client (the floor).
// Usage: calendar_sign_in_frames URL KEY EMAIL PASSWORD → "sign_in_ms N", "floor_ms N", "tiles N"
#include "calendar_week_page.h"
#include "offscreen_frames.h"
#include "seeded_practice.h"

#include "core/clock.h"
#include "data/services/backend/auth_client.h"
#include "data/services/universal/subscription_service.h"
#include "ui/office/screens/calendar/calendar_view_model.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

using namespace halvex;
using namespace halvex::bench;

namespace {

const char* kPage = R"(
import QtQuick
import Halvex

Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property var viewModel: null
    MovariWeekView {
        id: week
        anchors.fill: parent
        viewModel: page.viewModel
    }
    // The tiles built on the shown week's page.
    function shownTiles() {
        const pages = findByName(week, "timelinePages")
        const item = pages ? pages.currentItem : null
        return item ? countTiles(item) : 0
    }
)";

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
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

    // Sign-in, then the calendar as the shell shows it and the load that follows a sign-in.
    QElapsedTimer t;
    t.start();
    try {
        await(backend.auth().signInWithPassword(email, password));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sign-in: %s\n", e.what());
        return 1;
    }
    CalendarViewModel calendar;
    QQuickView view;
    const QByteArray page = QByteArray(kPage) + kWeekPageFunctions;
    QQuickItem* root = showPage(view, page.constData(), "calendar_sign_in_frames.qml", QSize(1600, 1000),
                                {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(&calendar)}});
    if (!root) return 1;
    SubscriptionService& orchestrator = registry.get<SubscriptionService>();
    bool loaded = false;
    const auto load = [&]() -> QCoro::Task<void> {
        co_await orchestrator.initializeServices();
        co_await orchestrator.initialLoad();
        loaded = true;
    };
    auto running = load();

    std::vector<std::pair<double, int>> frames;
    double lastChange = 0;
    while (t.elapsed() < 120000) {
        QCoreApplication::processEvents();
        if (view.grabWindow().isNull()) return 1;
        QVariant tiles;
        QMetaObject::invokeMethod(root, "shownTiles", Q_RETURN_ARG(QVariant, tiles));
        const double now = double(t.nsecsElapsed()) / 1e6;
        if (frames.empty() || frames.back().second != tiles.toInt()) lastChange = now;
        frames.emplace_back(now, tiles.toInt());
        // Longer than the widest combine window of the read models.
        if (loaded && now - lastChange >= 3000) break;
    }
    if (!loaded) {
        std::fprintf(stderr, "the load did not end\n");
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

    // The floor: this week's appointments alone through the same client.
    const QDate today = Clock::now().toLocal().date();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const std::string from = Timestamp::localMidnight(monday).toIsoUtc().toStdString();
    const std::string to = Timestamp::localMidnight(monday.addDays(7)).toIsoUtc().toStdString();
    std::vector<double> floors;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer f;
        f.start();
        const Json rows = await(backend.from(u"appointment"_qs).select().gte(u"start"_qs, from).lt(u"start"_qs, to).rows());
        floors.push_back(double(f.nsecsElapsed()) / 1e6);
        if (rows.empty()) return 1;
    }
    std::printf("sign_in_ms %.4f\nfloor_ms %.4f\ntiles %d\n", first, median(floors), tiles);
    std::fflush(stdout);
    // The registry's services outlive main's locals; the process ends without tearing them down.
    std::_Exit(0);
}
