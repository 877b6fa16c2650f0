// The helper of the PageCycleMemory, DayWalk and IdleCalendar benchmarks: the program's own start
// (appMain in a window as the host makes it, a fresh installation in the folders the environment names)
// against the backend stand-in; it signs in with the password as the login page does and waits for the
// first load and the calendar to settle. Then, by mode:
//   pages N  opens and closes each detail page (patient, prescription, appointment, invoice, therapist,
//            bank receipt) N times through the router as a click does → "rss_after_20_kb", "rss_end_kb",
//            "objects_after_20", "objects_end"
//   walk     opens every tab of the shell and every tab inside it once, and comes back to the calendar
//            → "rss_signed_in_kb", "rss_end_kb" (each step's resident memory on stderr)
//   idle S   leaves the calendar alone for S seconds → "frames N", "cpu_s N", "wall_s N"
// SHELL_DAY_SHOTS=FOLDER (walk): a picture of the window after each step.
// Resident memory is read after the engine's garbage collection and the deferred deletions, so that what
// is counted is what is still referenced. SHELL_DAY_CENSUS=1 (pages): the classes of the objects made
// after cycle 20 and still alive at the end, on stderr.
// Usage: shell_day MODE [ARG] URL KEY EMAIL PASSWORD
#include "app_main.h"
#include "channel_frame.h"
#include "core/local_time_zone.h"
#include "host_window.h"

#include "data/database/app_database.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/session/session_handler.h"
#include "data/services/therapist/therapist_service.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/help/one_time_hints.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

extern "C" Q_DECL_IMPORT quintptr qtHookData[];

using namespace halvex;

namespace {

std::atomic<int> g_frames{0};

// The objects alive in the process, through Qt's object hooks.
struct Census {
    static constexpr int kAddObjectHook = 3, kRemoveObjectHook = 4;
    QMutex mutex;
    std::unordered_set<QObject*> alive;
    static Census& get() {
        static Census c;
        return c;
    }
    static void added(QObject* o) {
        Census& c = get();
        QMutexLocker lock(&c.mutex);
        c.alive.insert(o);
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
    int count() {
        QMutexLocker lock(&mutex);
        return int(alive.size());
    }
    std::unordered_set<QObject*> snapshot() {
        QMutexLocker lock(&mutex);
        return alive;
    }
};

QString describe(QObject* o) {
    const QQmlContext* context = qmlContext(o);
    return QString::fromLatin1(o->metaObject()->className()) + u' ' + (context ? context->baseUrl().fileName() : QString());
}

// Runs the event loop for `ms` without spinning.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds (checked every 10 ms) or `maxMs` passed.
bool spinUntil(const std::function<bool()>& done, int maxMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= maxMs) return false;
        spin(10);
    }
    return true;
}

// Until no frame has been drawn for `quietMs` (at most `maxMs`).
bool settle(int quietMs, int maxMs) {
    QElapsedTimer t;
    t.start();
    int seen = g_frames;
    qint64 last = 0;
    while (t.elapsed() < maxMs) {
        spin(10);
        if (g_frames != seen) seen = g_frames, last = t.elapsed();
        else if (t.elapsed() - last >= quietMs) return true;
    }
    return false;
}

long rssKb() {
    QFile f(u"/proc/self/status"_qs);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What is still referenced: the engine's garbage collected, deferred deletions done, freed heap returned.
long referencedRssKb(QQuickView& window) {
    for (int i = 0; i < 2; ++i) {
        window.engine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin(50);
    }
    malloc_trim(0);
    return rssKb();
}

QQuickItem* routerView(QQuickView& window) {
    QQuickItem* root = window.rootObject();
    return root ? root->findChild<QQuickItem*>(u"routerView"_qs) : nullptr;
}

// The router's view shows `depth` pages and no transition runs.
bool stackAt(QQuickView& window, int depth) {
    QQuickItem* view = routerView(window);
    return view && view->property("depth").toInt() == depth && !view->property("busy").toBool();
}

struct Records {
    std::optional<PatientWithDetails> patient;
    std::optional<PrescriptionWithDetails> prescription;
    std::optional<AppointmentWithDetails> appointment;
    std::optional<TherapistWithDetails> therapist;
    std::vector<TherapistWithDetails> therapists;
    std::optional<Invoice> invoice;
    std::optional<BankTransaction> receipt;
};

template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

// The records the lists hand over, from the same read models.
bool readRecords(Records& r) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    std::vector<PatientWithDetails> patients;
    std::vector<PrescriptionWithDetails> prescriptions;
    std::vector<AppointmentWithDetails> appointments;
    {
        bool p = false, q = false, a = false, t = false;
        const Subscription s1 = registry.get<PatientService>().observePatientsWithDetails().listen(
            nullptr, [&](const std::vector<PatientWithDetails>& v) { patients = v, p = true; });
        const Subscription s2 = registry.get<PrescriptionService>().observePrescriptionsWithDetails().listen(
            nullptr, [&](const std::vector<PrescriptionWithDetails>& v) { prescriptions = v, q = true; });
        const Subscription s3 = registry.get<AppointmentService>().observeAppointmentsWithDetails().listen(
            nullptr, [&](const std::vector<AppointmentWithDetails>& v) { appointments = v, a = true; });
        const Subscription s4 = registry.get<TherapistService>().observeTherapistsWithDetails().listen(
            nullptr, [&](const std::vector<TherapistWithDetails>& v) { r.therapists = v, t = true; });
        if (!spinUntil([&] { return p && q && a && t; }, 60000)) return false;
    }
    for (const auto& x : prescriptions) {
        for (const auto& p : patients)
            if (p.patient.id == x.prescription.patientId) r.patient = p;
        if (r.patient) {
            r.prescription = x;
            break;
        }
    }
    for (const auto& x : appointments)
        if (x.appointment.prescriptionId) {
            r.appointment = x;
            break;
        }
    if (!r.therapists.empty()) r.therapist = r.therapists.front();
    db::AppDatabase& d = registry.get<db::AppDatabase>();
    const std::vector<Invoice> invoices = await(d.invoiceDao().getAll());
    if (!invoices.empty()) r.invoice = invoices.front();
    const std::vector<BankTransaction> receipts = await(d.bankTransactionDao().getAll());
    if (!receipts.empty()) r.receipt = receipts.front();
    std::fprintf(stderr, "records: patient %d prescription %d appointment %d therapist %d invoice %d receipt %d\n",
                 bool(r.patient), bool(r.prescription), bool(r.appointment), bool(r.therapist), bool(r.invoice),
                 bool(r.receipt));
    return r.patient && r.prescription && r.appointment && r.therapist && r.invoice && r.receipt;
}

int cyclePages(QQuickView& window, int cycles) {
    Records r;
    if (!readRecords(r)) return 1;
    const std::vector<std::pair<const char*, RouteValue>> pages{
        {"patient", routeTo(PatientDetailRouteArgs{.patientWithDetails = r.patient})},
        {"prescription", routeTo(PrescriptionDetailRouteArgs{.patient = *r.patient, .prescriptionWithDetails = r.prescription})},
        {"appointment", routeTo(AppointmentDetailRouteArgs{.appointment = *r.appointment})},
        {"invoice", routeTo(InvoiceDetailRouteArgs{.invoiceId = *r.invoice->id, .initialInvoice = r.invoice})},
        {"therapist", routeTo(TherapistDetailRouteArgs{.therapist = r.therapist, .existingTherapists = r.therapists})},
        {"receipt", routeTo(BankTransactionDetailRouteArgs{.bankTransactionId = *r.receipt->id, .initialTransaction = r.receipt})},
    };
    r = {};
    AppRouter* router = AppRouter::shared();
    const bool census = qEnvironmentVariableIntValue("SHELL_DAY_CENSUS") == 1;
    long after20 = 0;
    int objects20 = 0;
    std::unordered_set<QObject*> before;
    QElapsedTimer t;
    t.start();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        for (const auto& [name, route] : pages) {
            router->navigate(route);
            if (!spinUntil([&] { return stackAt(window, 2); }, 20000)) {
                std::fprintf(stderr, "the %s page did not open (cycle %d)\n", name, cycle);
                return 1;
            }
            settle(100, 3000);
            router->pop();
            if (!spinUntil([&] { return stackAt(window, 1); }, 20000)) {
                std::fprintf(stderr, "the %s page did not close (cycle %d)\n", name, cycle);
                return 1;
            }
            settle(50, 2000);
        }
        if (cycle == 20 || cycle == cycles) {
            const long rss = referencedRssKb(window);
            const int objects = Census::get().count();
            std::fprintf(stderr, "cycle %d: rss %ld kB, %d objects, %.1f s\n", cycle, rss, objects, t.elapsed() / 1000.0);
            if (cycle == 20) {
                after20 = rss, objects20 = objects;
                if (census) before = Census::get().snapshot();
            } else {
                std::printf("rss_after_20_kb %ld\nrss_end_kb %ld\nobjects_after_20 %d\nobjects_end %d\n", after20, rss,
                            objects20, objects);
            }
        } else if (cycle % 20 == 0) {
            std::fprintf(stderr, "cycle %d: rss %ld kB, %d objects, %.1f s\n", cycle, rssKb(), Census::get().count(),
                         t.elapsed() / 1000.0);
        }
    }
    if (census) {
        std::map<QString, int> by;
        for (QObject* o : Census::get().snapshot())
            if (!before.contains(o)) by[describe(o)] += 1;
        std::vector<std::pair<int, QString>> sorted;
        for (const auto& [k, v] : by) sorted.emplace_back(v, k);
        std::sort(sorted.rbegin(), sorted.rend());
        for (std::size_t i = 0; i < sorted.size() && i < 60; ++i)
            std::fprintf(stderr, "census %5d %s\n", sorted[i].first, qPrintable(sorted[i].second));
    }
    return 0;
}

// The tab selections shown now below `item` (the tabbed layouts' TabSelection objects).
void shownSelections(QQuickItem* item, std::vector<QObject*>& out) {
    if (!item->isVisible()) return;
    for (QObject* child : item->children())
        if (!qobject_cast<QQuickItem*>(child) && child->property("isTabSelection").toBool()) out.push_back(child);
    for (QQuickItem* child : item->childItems()) shownSelections(child, out);
}

// A picture of the window in SHELL_DAY_SHOTS, when set.
void shot(QQuickView& window, QString name) {
    static const QString folder = qEnvironmentVariable("SHELL_DAY_SHOTS");
    static int n = 0;
    if (folder.isEmpty()) return;
    name.replace(u'/', u'-');
    window.grabWindow().save(folder + u'/' + QString::number(++n).rightJustified(2, u'0') + u'-' + name + u".png"_qs);
}

void walkSelections(QQuickView& window, std::set<QObject*>& walked, const QString& where) {
    std::vector<QObject*> shown;
    shownSelections(routerView(window), shown);
    for (QObject* selection : shown) {
        if (walked.contains(selection)) continue;
        walked.insert(selection);
        const int count = selection->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, i));
            settle(300, 8000);
            std::fprintf(stderr, "walk %s tab %d: rss %ld kB\n", qPrintable(where), i, rssKb());
            shot(window, where + u"-tab"_qs + QString::number(i));
            walkSelections(window, walked, where + u'/' + QString::number(i));
        }
    }
}

int walk(QQuickView& window, long signedIn) {
    AppRouter* router = AppRouter::shared();
    std::set<QObject*> walked;
    for (const QString& tab : router->tabRouteNames()) {
        router->navigate(routeNamed(tab));
        spinUntil([&] { return stackAt(window, 1) && router->selectedTab() == tab; }, 10000);
        settle(300, 8000);
        std::fprintf(stderr, "walk %s: rss %ld kB\n", qPrintable(tab), rssKb());
        shot(window, tab);
        walkSelections(window, walked, tab);
    }
    // The pages of the profile's menu.
    for (const char* route : {"PrivacyRoute", "TermsRoute", "LicensesRoute", "WaitlistRoute", "AppointmentRequestsRoute"}) {
        router->navigate(routeNamed(QString::fromLatin1(route)));
        spinUntil([&] { return stackAt(window, 2); }, 10000);
        settle(300, 8000);
        std::fprintf(stderr, "walk %s: rss %ld kB\n", route, rssKb());
        shot(window, QString::fromLatin1(route));
        router->pop();
        spinUntil([&] { return stackAt(window, 1); }, 10000);
    }
    router->navigate(routeNamed(u"CalendarRoute"_qs));
    spinUntil([&] { return stackAt(window, 1) && router->selectedTab() == u"CalendarRoute"; }, 10000);
    settle(1000, 10000);
    std::printf("rss_signed_in_kb %ld\nrss_end_kb %ld\n", signedIn, referencedRssKb(window));
    return 0;
}

int idle(int seconds) {
    const int frames = g_frames;
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(seconds * 1000);
    std::printf("frames %d\ncpu_s %.4f\nwall_s %.4f\n", g_frames - frames, cpuSeconds() - cpu, wall.elapsed() / 1000.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen (also as the benchmarks' process passes it on) draws with the software renderer.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (argc < 2) return 2;
    const QByteArray mode = argv[1];
    const bool takesArg = mode == "pages" || mode == "idle";
    if (argc < (takesArg ? 7 : 6)) return 2;
    const int arg = takesArg ? std::atoi(argv[2]) : 0;
    char** login = argv + (takesArg ? 3 : 2);
    qputenv("HALVEX_BACKEND_URL", login[0]);
    qputenv("HALVEX_PUBLISHABLE_KEY", login[1]);
    const QString email = QString::fromUtf8(login[2]), password = QString::fromUtf8(login[3]);
    if (mode == "pages") Census::get().install();

    halvex::readLocalTimeZoneOnce();
    QGuiApplication app(argc, argv);
    const auto plugins = halvex::openStartPlugins();
    host::setApplicationIdentity();
    host::ChannelRegistry channels;
    QQuickView window;
    host::prepareTopLevelWindow(window, QStringLiteral("halvex"));
    host::registerNativeChannels(channels);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] { ++g_frames; }, Qt::DirectConnection);
    std::unique_ptr<Application> application = appMain({}, &channels, window);
    if (!application) return 1;
    window.show();

    if (!spinUntil([] { return AppRouter::shared() && AppRouter::shared()->topRouteName() == u"LoginRoute"; }, 60000)) {
        std::fprintf(stderr, "the login page did not show\n");
        return 1;
    }
    settle(300, 5000);
    // The device's consent was given long ago.
    if (ServiceRegistry::instance().isRegistered<PrivacyConsentService>())
        await(ServiceRegistry::instance().get<PrivacyConsentService>().markAccepted());
    bool signedIn = false;
    const auto signIn = [&]() -> QCoro::Task<void> {
        try {
            co_await ServiceRegistry::instance().get<BackendClient>().auth().signInWithPassword(email, password);
            signedIn = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sign-in: %s\n", e.what());
        }
    };
    auto running = signIn();
    const auto home = [&] {
        AppRouter* router = AppRouter::shared();
        SessionHandler* session = SessionHandler::shared();
        return signedIn && session && session->firstLoadDone() && router && router->depth() == 1 &&
               router->topRouteName() == u"MainScaffold" && router->selectedTab() == u"CalendarRoute" &&
               stackAt(window, 1);
    };
    if (!spinUntil(home, 180000)) {
        std::fprintf(stderr, "the calendar did not show after the first load\n");
        return 1;
    }
    // The one-time hints that come up are tapped away, as on a desk that has seen them all.
    QElapsedTimer hints;
    hints.start();
    while (hints.elapsed() < 4000) {
        if (QObject* hint = OneTimeHints::instance().shownHint()) {
            std::fprintf(stderr, "hint dismissed: %s\n", qPrintable(hint->objectName()));
            QMetaObject::invokeMethod(hint, "dismiss");
            hints.restart();
        }
        spin(100);
    }
    settle(2000, 20000);
    const long afterSignIn = referencedRssKb(window);
    std::fprintf(stderr, "signed in: rss %ld kB\n", afterSignIn);

    int code = 2;
    if (mode == "pages") code = cyclePages(window, std::max(21, arg));
    else if (mode == "walk") code = walk(window, afterSignIn);
    else if (mode == "idle") code = idle(std::max(1, arg));
    std::fflush(stdout);
    // The application keeps its services to the end of the process; its files (data, settings, temporary
    // files) are in the home the benchmark made for it, which the benchmark removes.
    std::_Exit(code);
}
