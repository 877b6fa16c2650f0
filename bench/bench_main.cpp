/*
 * Runs the registered benchmarks inside one GUI application, then the actions they queued through
 * atEnd, while that application still exists.
 */
#include "bench_support.h"

#include "core/local_time_zone.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <vector>

namespace halvex::bench {

namespace {
// The function-local static is built on first use, so registration doesn't depend on the
// initialization order across source files.
std::vector<std::function<void()>>& endActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}
}  // namespace

void atEnd(std::function<void()> f) { endActions().push_back(std::move(f)); }

}  // namespace halvex::bench

int main(int argc, char** argv) {
    // As the program does at its start.
    halvex::readLocalTimeZoneOnce();
    // A GUI application without a display: document rendering needs fonts and text layout.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("halvex-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("halvex_bench"));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    auto& actions = halvex::bench::endActions();
    // Each action leaves the list before it runs, so it may itself call atEnd: with A and B
    // queued, B runs first, and a C queued by B runs before A.
    while (!actions.empty()) {
        auto f = std::move(actions.back());
        actions.pop_back();
        f();
    }
    benchmark::Shutdown();
    return 0;
}
