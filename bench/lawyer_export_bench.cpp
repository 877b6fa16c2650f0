#include "data/services/lawyer_export/lawyer_export_service.h"
#include "data/services/pdf/pdf_fonts.h"
#include "data/services/pdf/pdf_layout.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>

using namespace halvex;

namespace {

constexpr int kPages = 40;

// A document of text pages, like a long invoice or practice document.
QByteArray textPages(int pages) {
    pdf::Document document;
    for (int i = 1; i <= pages; ++i)
        document.addPage(pdf::PageSetup{.margins = QMarginsF(40, 40, 40, 40)}, [i](const pdf::PageContext&) {
            std::vector<pdf::NodePtr> lines{pdf::text(u"Seite %1"_qs.arg(i), pdf::TextStyle{.face = pdf::robotoBold(), .size = 24})};
            for (int l = 0; l < 40; ++l)
                lines.push_back(pdf::text(u"KG – Krankengymnastik, Termin %1 am 12.03.2025, 30,00 EUR"_qs.arg(l + 1),
                                          pdf::TextStyle{.face = pdf::robotoRegular(), .size = 11}));
            return pdf::column(std::move(lines));
        });
    return document.render();
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Embeds a 40-page PDF as pictures at 144 dpi and writes the file. One A4 page image at 144 dpi is
// about 8 MB; the peak growth shows whether the page images are released one by one.
void BM_LawyerFileEmbedsALongPdf(benchmark::State& state) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QGuiApplication");
        for (auto _ : state) {
        }
        return;
    }
    const QByteArray source = textPages(kPages);
    // A short run first, so that fonts, poppler and the allocator are set up before the peak is read.
    {
        pdf::Document warm;
        QCoro::waitFor(appendRasterizedPdf(warm, textPages(2), u"Rechnung"_qs));
        benchmark::DoNotOptimize(warm.render());
    }
    const long before = peakRssKb();
    double embedNs = 0;
    double renderNs = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        pdf::Document document;
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(appendRasterizedPdf(document, source, u"Rechnung"_qs));
        embedNs += double(t.nsecsElapsed());
        t.restart();
        const QByteArray file = document.render();
        renderNs += double(t.nsecsElapsed());
        bytes = file.size();
    }
    const double n = double(state.iterations());
    state.counters["embed_ms"] = embedNs / n / 1e6;
    state.counters["render_ms"] = renderNs / n / 1e6;
    state.counters["file_kb_per_page"] = double(bytes) / 1024.0 / kPages;
    state.counters["peak_rss_growth_mb"] = double(peakRssKb() - before) / 1024.0;
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_LawyerFileEmbedsALongPdf)->Name("PdfRender/LawyerFileEmbedsALongPdf")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
