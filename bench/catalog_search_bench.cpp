// One keystroke in the position dialog's search over the built-in fee catalogue: the dialog's filter
// over type, code, name and short name in display order, with its change notification to a listener,
// against a plain scan that lower-cases each name and tests it for the query (the least any search
// does). Both as means over the ten prefixes of one ten-letter query. Counters: keystroke and scan
// time per key, ratio = keystroke ÷ scan, positions shown per key.
#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_catalog_model.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace halvex;

namespace {

void BM_CatalogSearchKeystroke(benchmark::State& state) {
    const auto& catalog = HeilpraktikerCatalogLoader::builtIn();
    ServiceBlockCatalogModel model(catalog, {});
    ServiceBlockCatalogFilter filter;
    filter.setSourceModel(&model);
    std::size_t notified = 0;
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(&filter, signal, &filter, [&notified](const QModelIndex&, int first, int last) {
            notified += std::size_t(last - first + 1);
        });
    QObject::connect(&filter, &QAbstractItemModel::layoutChanged, &filter, [&notified] { ++notified; });
    std::vector<QString> names;
    for (const auto& e : catalog) names.push_back(e.name);
    const QString query = u"akupunktur"_qs;
    using Clock = std::chrono::steady_clock;
    Clock::duration keystrokeTime{}, scanTime{};
    std::size_t keys = 0, shown = 0;
    for (auto _ : state) {
        for (qsizetype n = 1; n <= query.size(); ++n) {
            const QString typed = query.left(n);
            const auto a = Clock::now();
            filter.setQuery(typed);
            shown += std::size_t(filter.rowCount());
            const auto b = Clock::now();
            std::size_t plain = 0;
            for (const QString& name : names) plain += name.toLower().contains(typed);
            const auto c = Clock::now();
            benchmark::DoNotOptimize(plain);
            keystrokeTime += b - a;
            scanTime += c - b;
            ++keys;
        }
    }
    benchmark::DoNotOptimize(notified);
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["keystroke_ms"] = ms(keystrokeTime) / double(keys);
    state.counters["scan_ms"] = ms(scanTime) / double(keys);
    state.counters["ratio"] = ms(keystrokeTime) / ms(scanTime);
    state.counters["shown_per_key"] = double(shown) / double(keys);
}
BENCHMARK(BM_CatalogSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
