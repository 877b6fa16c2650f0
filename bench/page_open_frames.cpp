// The helper of the PageOpen benchmark: the registry filled as at start-up over an encrypted cache
// seeded with a practice, the router's view in a window (offscreen unless QT_QPA_PLATFORM says
// otherwise). Each round presses and releases a list row that opens one page through the router with
// the records the lists hand over (the patient list's row, the patient's prescription, an appointment
// tile), then times the first frame that shows the page's header and the frame after which nothing in
// the window changes for 300 ms; then the page is popped again. The floor is an empty detail page of
// this helper's own (a background and its header's text), added to the route table here and pushed
// through the same router with the same transition; the first page below is this helper's too.
// Usage: page_open_frames ROUNDS [PAGE] → per page "<name>_first_ms N" and "<name>_settled_ms N"
// (medians); PAGE: only that page, for profiling.
// PAGE_OPEN_TRACE=1 prints the last round's passes: when each began, its events and its frame in ms.
// PAGE_OPEN_PERF_CTL=FIFO turns a "perf record -D -1 --control=fifo:FIFO" on from each counted click to
// the page's first frame ("to_settled" in PAGE_OPEN_PERF_SPAN: to the settled frame).
// PAGE_OPEN_CENSUS=1 prints the objects the last round made from its click to its first frame and that
// were still alive then, by class and QML file ("to_settled": then also from there to the settled frame).
// PAGE_OPEN_WINDOW_FRAMES=1 times the first frame the window's own render loop draws with the page's header
// (no grabs; the grabs above render frames of their own and skip the loop's animation step), and the
// last round's frames; no settled time.
// PAGE_OPEN_QML_PROFILE=1 lets the QML profiler attach (qmlprofiler -i -o trace.qtd page_open_frames …).
#include "exit_after_run.h"
#include "offscreen_frames.h"
#include "seeded_practice.h"

#include "data/services/appointments/appointment_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "ui/office/navigation/added_routes.h"
#include "ui/shared/navigation/route_args.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQmlDebuggingEnabler>
#include <QTemporaryDir>

#include <QMutex>
#include <QQmlContext>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

extern "C" Q_DECL_IMPORT quintptr qtHookData[];

using namespace halvex;
using namespace halvex::bench;

namespace {

constexpr int kPrescriptions = 400;
constexpr qint64 kQuietMs = 300;

const char* kHost = R"(
import QtQuick
import Halvex

Rectangle {
    id: host
    color: ThemeHelpers.canvasColor
    property AppRouter router: null
    property QtObject opener: null
    RouterView {
        id: stack
        anchors.fill: parent
        router: host.router
    }
    // The row that is clicked, below the pages' content.
    Rectangle {
        objectName: "row"
        x: 0; y: parent.height - 40; width: 240; height: 40; z: 10
        color: ThemeHelpers.primaryColor
        MouseArea { anchors.fill: parent; onClicked: host.opener.open() }
    }
    DialogLayer { anchors.fill: parent }

    function showsText(item, marker) {
        if (!item.visible || item.opacity <= 0) return false
        if (item.text !== undefined && typeof item.text === "string" && item.text.indexOf(marker) >= 0
                && item.width > 0 && item.height > 0)
            return true
        for (let i = 0; i < item.children.length; ++i)
            if (showsText(item.children[i], marker)) return true
        return false
    }
    // The page on top, with its header's text laid out.
    function shows(name, marker) {
        const page = stack.currentItem
        return !!page && page.objectName === name && showsText(page, marker)
    }
    // The first page alone, the stack still and the pages made ahead ready (the program idle).
    function onlyFirstPage() { return stack.depth === 1 && !stack.busy && stack.pagesPrepared }
}
)";

// The floor: an empty detail page with its header's text, and the light page that lies below.
const char* kEmptyPage = R"(
import QtQuick
import Halvex

Rectangle {
    objectName: "pageOpenEmptyPage"
    color: ThemeHelpers.canvasColor
    property string routeName
    property string argsText
    property int entryId
    property var router
    Text {
        x: 24; y: 24
        text: "Leere Seite"
        font.pixelSize: 22
        color: ThemeHelpers.onSurface
    }
}
)";

const char* kFirstPage = R"(
import QtQuick
import Halvex

Rectangle {
    objectName: "pageOpenFirstPage"
    color: ThemeHelpers.canvasColor
    property string routeName
    property string argsText
    property int entryId
    property var router
}
)";

// Writes a page of this helper's own and adds its route to the router's table.
bool addPage(const QTemporaryDir& dir, const QString& route, const char* qml) {
    QFile file(dir.filePath(route + u".qml"_qs));
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) < 0) return false;
    addRoute(RouteDefinition{.name = route,
                             .guards = {RouteGuardKind::Auth, RouteGuardKind::Office},
                             .page = QUrl::fromLocalFile(file.fileName())});
    return true;
}

// What the row opens when it is clicked.
class Opener : public QObject {
    Q_OBJECT
public:
    std::function<void()> route;
    Q_INVOKABLE void open() {
        if (route) route();
    }
};

// The GUI thread's objects made while it is on, through Qt's object hooks (PAGE_OPEN_CENSUS).
struct Census {
    // Qt's hook table: the callbacks for each object made and destroyed.
    static constexpr int kAddObjectHook = 3, kRemoveObjectHook = 4;
    QMutex mutex;
    std::unordered_set<QObject*> alive;
    int made = 0;
    bool on = false;
    static Census& get() {
        static Census c;
        return c;
    }
    static void added(QObject* o) {
        Census& c = get();
        QMutexLocker lock(&c.mutex);
        if (c.on && QThread::currentThread() == QCoreApplication::instance()->thread()) c.alive.insert(o), ++c.made;
    }
    static void removed(QObject* o) {
        Census& c = get();
        QMutexLocker lock(&c.mutex);
        c.alive.erase(o);
    }
    void install() {
        qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&Census::added);
        qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&Census::removed);
    }
    void print(const char* page) {
        std::unordered_set<QObject*> made;
        {
            QMutexLocker lock(&mutex);
            on = false;
            made.swap(alive);
        }
        std::map<QString, int> by;
        for (QObject* o : made) {
            const QQmlContext* context = qmlContext(o);
            by[QString::fromLatin1(o->metaObject()->className()) + u' ' +
               (context ? context->baseUrl().fileName() : QString())] += 1;
        }
        std::vector<std::pair<int, QString>> sorted;
        for (const auto& [k, v] : by) sorted.emplace_back(v, k);
        std::sort(sorted.rbegin(), sorted.rend());
        std::fprintf(stderr, "census %s: %d made, %d alive\n", page, this->made, int(made.size()));
        for (std::size_t i = 0; i < sorted.size() && i < 40; ++i)
            std::fprintf(stderr, "census %s %5d %s\n", page, sorted[i].first, qPrintable(sorted[i].second));
        this->made = 0;
    }
};

struct Page {
    const char* name;
    QString objectName;
    QString marker;
    RouteValue route;
    std::vector<double> first, settled;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("PAGE_OPEN_QML_PROFILE")) QQmlDebuggingEnabler::enableDebugging(false);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const int rounds = std::max(1, std::atoi(argv[1]));

    SeededRegistry seeded;
    if (!seeded.start()) return 1;
    ServiceRegistry& registry = ServiceRegistry::instance();
    const QDate today = Clock::now().toLocal().date();
    const Tables tables = practice(kPrescriptions, today);
    seed(registry.get<db::AppDatabase>(), tables);

    // The records the lists hand over, from their read models.
    const auto patients = registry.get<PatientService>().observePatientsWithDetails();
    const auto prescriptions = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    const auto appointments = registry.get<AppointmentService>().observeAppointmentsWithDetails();
    std::optional<PatientWithDetails> patient;
    std::optional<PrescriptionWithDetails> opened;
    std::optional<AppointmentWithDetails> appointment;
    const Subscription a = patients.listen(nullptr, [&](const std::vector<PatientWithDetails>& list) {
        for (const auto& p : list)
            if (p.patient.id == kPatient) patient = p;
    });
    const Subscription b = prescriptions.listen(nullptr, [&](const std::vector<PrescriptionWithDetails>& list) {
        if (int(list.size()) < kPrescriptions) return;
        for (const auto& p : list)
            if (p.prescription.id == kOpened) opened = p;
    });
    const Subscription c = appointments.listen(nullptr, [&](const std::vector<AppointmentWithDetails>& list) {
        for (const auto& x : list)
            if (x.appointment.prescriptionId == kOpened && x.appointment.status == u"planned") appointment = x;
    });
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 120000 && !(patient && opened && appointment))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!patient || !opened || !appointment) {
        std::fprintf(stderr, "the read models did not deliver the records (patient %d, prescription %d, appointment %d)\n",
                     bool(patient), bool(opened), bool(appointment));
        return 1;
    }

    QTemporaryDir pagesDir;
    if (!pagesDir.isValid() || !addPage(pagesDir, u"PageOpenEmptyRoute"_qs, kEmptyPage) ||
        !addPage(pagesDir, u"PageOpenFirstRoute"_qs, kFirstPage))
        return 1;
    AppRouter router{AuthGuard(seeded.sessionSource()), OfficeGuard(seeded.sessionSource())};
    Opener opener;
    QQuickView view;
    QQuickItem* root = showPage(view, kHost, "page_open_frames.qml", QSize(1400, 1000),
                                {{QStringLiteral("router"), QVariant::fromValue<QObject*>(&router)},
                                 {QStringLiteral("opener"), QVariant::fromValue<QObject*>(&opener)}});
    if (!root) return 1;
    // A light first page below, as the shell lies below the page in the program.
    router.navigate(routeNamed(u"PageOpenFirstRoute"_qs));
    const auto call = [&](const char* function, const QVariant& a = {}, const QVariant& b = {}) {
        QVariant result;
        if (a.isValid()) QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a), Q_ARG(QVariant, b));
        else QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result));
        return result.toBool();
    };
    const auto settleFirstPage = [&] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            QCoreApplication::processEvents();
            (void)view.grabWindow();
            if (call("onlyFirstPage")) return true;
        }
        std::fprintf(stderr, "the first page was not alone and idle after 20 s\n");
        return false;
    };
    if (!settleFirstPage()) return 1;

    std::vector<Page> pages{
        {"empty", u"pageOpenEmptyPage"_qs, u"Leere Seite"_qs, routeNamed(u"PageOpenEmptyRoute"_qs)},
        {"patient", u"patientDetailScreen"_qs, patient->patient.lastName,
         routeTo(PatientDetailRouteArgs{.patientWithDetails = patient})},
        {"prescription", u"prescriptionDetailScreen"_qs, patient->patient.lastName,
         routeTo(PrescriptionDetailRouteArgs{.patient = *patient, .prescriptionWithDetails = opened})},
        {"appointment", u"appointmentDetailScreen"_qs, patient->patient.lastName,
         routeTo(AppointmentDetailRouteArgs{.appointment = *appointment})},
    };
    if (argc > 2)
        std::erase_if(pages, [&](const Page& p) { return QByteArray(p.name) != argv[2]; });
    QQuickItem* row = root->findChild<QQuickItem*>(u"row"_qs);
    const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    const auto click = [&] {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, at, view.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
            QCoreApplication::sendEvent(&view, &e);
        }
    };

    QFile perfControl(qEnvironmentVariable("PAGE_OPEN_PERF_CTL"));
    if (!perfControl.fileName().isEmpty() && !perfControl.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return 1;
    const bool perfToSettled = qgetenv("PAGE_OPEN_PERF_SPAN") == "to_settled";
    const auto perf = [&](bool on, int round) {
        if (perfControl.isOpen() && round > 0) perfControl.write(on ? "enable\n" : "disable\n");
    };
    // Round 0 of each page compiles its QML and builds the shared streams; it is not counted.
    for (int round = 0; round <= rounds; ++round) {
        for (Page& page : pages) {
            opener.route = [&router, route = page.route] { router.navigate(route); };
            QElapsedTimer t;
            perf(true, round);
            if (qEnvironmentVariableIsSet("PAGE_OPEN_CENSUS") && round == rounds) {
                Census::get().install();
                QMutexLocker lock(&Census::get().mutex);
                Census::get().on = true;
            }
            if (qEnvironmentVariableIsSet("PAGE_OPEN_WINDOW_FRAMES")) {
                // The render thread stamps its swaps; the frame whose synchronisation followed the page
                // showing at the animation step is the first one that shows it.
                std::atomic<bool> opened{false}, carries{false};
                std::atomic<double> shownAt{-1};
                QMutex swapsMutex;
                std::vector<double> swaps;
                const QMetaObject::Connection synchronising = QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] {
                    if (opened && shownAt < 0) carries = true;
                }, Qt::DirectConnection);
                const QMetaObject::Connection swapped = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
                    const double now = double(t.nsecsElapsed()) / 1e6;
                    QMutexLocker lock(&swapsMutex);
                    swaps.push_back(now);
                    if (carries && shownAt < 0) shownAt = now;
                }, Qt::DirectConnection);
                t.start();
                click();
                // After the animations advanced and the pages opened on this frame (connected after the
                // click, so behind the page preparer's own step), before the frame is synchronised.
                const QMetaObject::Connection animated = QObject::connect(&view, &QQuickWindow::afterAnimating, &view, [&] {
                    if (!opened && call("shows", page.objectName, page.marker)) opened = true;
                });
                while (t.elapsed() < 3000 && shownAt < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                perf(false, round);
                QObject::disconnect(synchronising);
                QObject::disconnect(swapped);
                QObject::disconnect(animated);
                const double shown = shownAt;
                if (shown < 0) {
                    std::fprintf(stderr, "the %s page did not show (round %d)\n", page.name, round);
                    return 1;
                }
                if (round > 0) page.first.push_back(shown);
                if (round == rounds) {
                    std::fprintf(stderr, "window frames %s:", page.name);
                    QMutexLocker lock(&swapsMutex);
                    for (double x : swaps) std::fprintf(stderr, " %.1f", x);
                    std::fprintf(stderr, " shown %.1f\n", shown);
                }
                router.pop();
                if (!settleFirstPage()) return 1;
                continue;
            }
            t.start();
            click();
            double first = -1, lastChange = 0;
            QImage previous;
            const bool trace = qEnvironmentVariableIsSet("PAGE_OPEN_TRACE") && round == rounds;
            const bool census = qEnvironmentVariableIsSet("PAGE_OPEN_CENSUS") && round == rounds;
            const bool censusToSettled = qgetenv("PAGE_OPEN_CENSUS") == "to_settled";
            while (t.elapsed() < 20000) {
                const double before = double(t.nsecsElapsed()) / 1e6;
                QCoreApplication::processEvents();
                const double events = double(t.nsecsElapsed()) / 1e6;
                QImage frame = view.grabWindow();
                const double now = double(t.nsecsElapsed()) / 1e6;
                const bool shows = first < 0 && call("shows", page.objectName, page.marker);
                if (trace)
                    std::fprintf(stderr, "trace %s %.1f events %.1f frame %.1f%s%s\n", page.name, before, events - before,
                                 now - events, frame != previous ? " changed" : "", shows ? " shows" : "");
                if (frame.isNull()) return 1;
                if (shows) {
                    first = now, lastChange = now;
                    if (census) {
                        Census::get().print(page.name);
                        if (censusToSettled) {
                            QMutexLocker lock(&Census::get().mutex);
                            Census::get().on = true;
                        }
                    }
                    if (!perfToSettled) perf(false, round);
                }
                if (first >= 0) {
                    if (frame != previous) lastChange = now;
                    else if (now - lastChange >= kQuietMs) break;
                }
                previous = std::move(frame);
            }
            if (first < 0 || t.elapsed() >= 20000) {
                std::fprintf(stderr, "the %s page did not show or settle (round %d)\n", page.name, round);
                return 1;
            }
            if (perfToSettled) perf(false, round);
            if (census && censusToSettled) Census::get().print((page.name + std::string(" (first frame to settled)")).c_str());
            if (round > 0) page.first.push_back(first), page.settled.push_back(lastChange);
            router.pop();
            if (!settleFirstPage()) return 1;
        }
    }
    for (const Page& page : pages) {
        std::printf("%s_first_ms %.4f\n", page.name, median(page.first));
        if (!page.settled.empty()) std::printf("%s_settled_ms %.4f\n", page.name, median(page.settled));
    }
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("PAGE_OPEN_QML_PROFILE")) {
        // Alive for a minute more, for the profiler to stop its recording (qmlprofiler -i: "s", then "q").
        std::fprintf(stderr, "rounds done\n");
        QElapsedTimer alive;
        alive.start();
        while (alive.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The registry's services outlive main's locals; the process ends without tearing them down.
    halvex::bench::exitRemoving(0, {&pagesDir, &seeded.dir});
}

#include "page_open_frames.moc"
