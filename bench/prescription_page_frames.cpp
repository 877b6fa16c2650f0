// The helper of the PrescriptionList page-open benchmark: the registry filled as at start-up over an
// encrypted cache seeded with a practice of the given number of prescriptions (appointments, treatment
// links, invoices, receipts and mails in proportion), one patient's own data always the same; the
// router's view in an offscreen window. Each round pushes that patient's current prescription and
// waits for the first frame in which every section of the overview is laid out, "Weitere Rezepte"
// lists the patient's other prescriptions and "Fristen" its warnings; then the page is popped again.
// Usage: prescription_page_frames PRESCRIPTIONS ROUNDS → "open_ms N" (median), "first_open_ms N"
#include "exit_after_run.h"
#include "offscreen_frames.h"

#include "seeded_practice.h"

#include "data/services/prescriptions/prescription_service.h"
#include "data/utils/gkv_prescription_deadlines.h"
#include "ui/shared/navigation/route_args.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <vector>

using namespace halvex;
using namespace halvex::bench;

namespace {

const char* kPage = R"(
import QtQuick
import Halvex

Rectangle {
    id: host
    color: ThemeHelpers.canvasColor
    property AppRouter router: null
    RouterView {
        id: stack
        anchors.fill: parent
        router: host.router
    }
    DialogLayer { anchors.fill: parent }

    function findByName(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const f = findByName(item.children[i], name)
            if (f) return f
        }
        return null
    }
    function countVisible(item, name) {
        if (!item.visible) return 0
        let n = item.objectName === name ? 1 : 0
        for (let i = 0; i < item.children.length; ++i) n += countVisible(item.children[i], name)
        return n
    }
    // The prescription page on top with every section of its grid placed, the history, the warnings
    // and the appointments filled.
    function complete(historyRows, warnings, appointments) {
        const screen = stack.currentItem
        if (!screen || screen.objectName !== "prescriptionDetailScreen") return false
        const grid = findByName(screen, "sectionGrid")
        if (!grid || !grid.visible || grid.width <= 0) return false
        let shown = 0
        for (let i = 0; i < grid.children.length; ++i) {
            const c = grid.children[i]
            if (!c.visible) continue
            ++shown
            if (c.width <= 0 || c.height <= 0) return false
        }
        if (shown === 0 || grid.placements.length !== shown) return false
        const history = findByName(grid, "gridHistory")
        if (!history || !history.visible || countVisible(history, "historyRow") !== historyRows) return false
        const deadlines = findByName(screen, "deadlineSection")
        if (!deadlines || !deadlines.visible || countVisible(deadlines, "deadlineWarning") !== warnings) return false
        const section = findByName(grid, "gridAppointments")
        return !!section && countVisible(section, "appointmentRow") === appointments
    }
    function onlyFirstPage() { return stack.depth === 1 && !stack.busy }
}
)";

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const int total = std::max(kOwnPrescriptions, std::atoi(argv[1]));
    const int rounds = std::max(1, std::atoi(argv[2]));

    SeededRegistry seeded;
    if (!seeded.start()) return 1;
    ServiceRegistry& registry = ServiceRegistry::instance();
    const QDate today = Clock::now().toLocal().date();
    const Tables tables = practice(total, today);
    seed(registry.get<db::AppDatabase>(), tables);

    // What the patient's page hands over: the patient and the prescription from the shared read model.
    const auto all = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    std::optional<PrescriptionWithDetails> opened;
    std::size_t joined = 0;
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto list = all.lastValue();
            if (!list || int(list->size()) < total) continue;
            joined = list->size();
            for (const auto& p : *list)
                if (p.prescription.id == kOpened) opened = p;
            break;
        }
    }
    if (!opened) {
        std::fprintf(stderr, "the read model did not deliver the prescriptions\n");
        return 1;
    }
    std::vector<Timestamp> starts;
    int ownAppointments = 0;
    for (const Appointment& a : opened->appointments)
        if (!a.deleted) starts.push_back(a.start), ++ownAppointments;
    const int warnings = int(deadlineWarningsFor(opened->prescription, starts, std::nullopt, true, Clock::now()).size());
    if (warnings < 1) {
        std::fprintf(stderr, "the opened prescription has no deadline warning\n");
        return 1;
    }
    PatientWithDetails patient{.patient = tables.patients.front()};

    AppRouter router{AuthGuard(seeded.sessionSource()), OfficeGuard(seeded.sessionSource())};

    QQuickView view;
    QQuickItem* root = showPage(view, kPage, "prescription_page_frames.qml", QSize(1400, 1000),
                                               {{QStringLiteral("router"), QVariant::fromValue<QObject*>(&router)}});
    if (!root) return 1;
    // A light first page below, as the shell lies below the page in the program.
    router.navigate(RouteValue{u"AiScannerRoute"_qs});
    const auto settle = [&](const char* check) {
        for (int frame = 0; frame < 2000; ++frame) {
            QCoreApplication::processEvents();
            (void)view.grabWindow();
            QVariant done;
            QMetaObject::invokeMethod(root, check, Q_RETURN_ARG(QVariant, done));
            if (done.toBool()) return true;
        }
        return false;
    };
    if (!settle("onlyFirstPage")) return 1;

    // The first opening also builds the shared streams the page listens to.
    const auto times = timeRounds(
        view, rounds, "the page never showed every section",
        [&](int) {
            router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patient, .prescriptionWithDetails = opened}));
        },
        [&](int) {
            QVariant done;
            QMetaObject::invokeMethod(root, "complete", Q_RETURN_ARG(QVariant, done),
                                      Q_ARG(QVariant, kOwnPrescriptions - 1), Q_ARG(QVariant, warnings),
                                      Q_ARG(QVariant, ownAppointments));
            return done.toBool();
        },
        [&](int) {
            router.pop();
            return settle("onlyFirstPage");
        });
    if (!times) return 1;
    std::printf("open_ms %.4f\n", median(times->laterMs));
    std::printf("first_open_ms %.4f\n", times->firstMs);
    std::printf("prescriptions %zu\n", joined);
    std::printf("appointments %zu\n", tables.appointments.size());
    std::fflush(stdout);
    // The registry's services outlive main's locals; the process ends without tearing them down.
    halvex::bench::exitRemoving(0, {&seeded.dir});
}
