#include "data/services/invoice_pdf/invoice_pdf_renderer.h"
#include "data/services/pdf/pdf_fonts.h"
#include "data/services/pdf/pdf_raster.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <qcoro/qcorotask.h>

using namespace halvex;

namespace {

constexpr int kLines = 200;

InvoicePdfData invoiceWithLines(int n) {
    Office office;
    office.name = u"Physio am Markt"_qs;
    office.street = u"Marktplatz"_qs;
    office.houseNumber = u"3"_qs;
    office.zip = u"79098"_qs;
    office.city = u"Freiburg"_qs;
    office.phoneNumber = u"0761 123456"_qs;
    office.email = u"info@physio-markt.de"_qs;
    office.invoiceBankName = u"Sparkasse Freiburg"_qs;
    office.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs;
    office.invoiceBic = u"COBADEFFXXX"_qs;
    office.brandColor = u"#088177"_qs;
    Patient patient;
    patient.firstName = u"Erika"_qs;
    patient.lastName = u"Mustermann"_qs;
    patient.street = u"Hauptstraße"_qs;
    patient.houseNumber = u"5"_qs;
    patient.zip = u"79100"_qs;
    patient.city = u"Freiburg"_qs;
    InvoicePdfData data{.invoice = Invoice{.id = 42,
                                           .officeId = 7,
                                           .patientId = 5,
                                           .createdAt = Timestamp::localFromParts(QDate(2024, 3, 12), QTime(10, 0)),
                                           .status = u"issued"_qs,
                                           .totalCents = 0},
                        .office = office,
                        .patient = patient};
    for (int i = 0; i < n; ++i)
        data.items.push_back(InvoiceItem{.id = i + 1,
                                         .invoiceId = 42,
                                         .officeId = 7,
                                         .description = u"KG – Krankengymnastik, Termin %1"_qs.arg(i + 1),
                                         .quantity = 1,
                                         .unitPriceCents = 3000,
                                         .totalCents = 3000});
    return data;
}

// The same lines' texts drawn at fixed positions with the same fonts on the given number of pages,
// without any layout.
QByteArray plainDrawing(const InvoicePdfData& data, int pages) {
    const InvoicePdfFonts fonts = invoice_pdf::loadFonts();
    auto font = [](const pdf::FontFace& face, qreal size) { return pdf::TextStyle{.face = face, .size = size}.font(); };
    const QFont regular = font(fonts.regular, 10);
    const QFont bold = font(fonts.bold, 10);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const int perPage = (int(data.items.size()) + pages - 1) / pages;
    int index = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.setFont(font(fonts.heading, 20));
        painter.drawText(QPointF(50, 80), u"Rechnung"_qs);
        for (int row = 0; row < perPage && index < int(data.items.size()); ++row, ++index) {
            const InvoiceItem& item = data.items[std::size_t(index)];
            const qreal y = 120 + row * 16;
            painter.setFont(regular);
            painter.drawText(QPointF(50, y), item.description);
            painter.drawText(QPointF(300, y), QString::number(item.quantity));
            painter.drawText(QPointF(380, y), invoice_pdf::amount(item.unitPriceCents));
            painter.setFont(bold);
            painter.drawText(QPointF(480, y), invoice_pdf::amount(item.totalCents));
        }
        painter.setFont(font(fonts.regular, 8.5));
        painter.drawText(QPointF(50, 800), u"Physio am Markt · Marktplatz 3, 79098 Freiburg"_qs);
    }
    painter.end();
    return bytes;
}

int pdfPageCount(const QByteArray& pdf) { return QCoro::waitFor(LoadedPdf::open(pdf))->pageCount(); }

// The invoice renderer for 200 lines (several pages, footers, payment block, no scan) against plain
// QPdfWriter drawing of the same texts on as many pages.
void BM_InvoicePdfRenderVsPlainDrawing(benchmark::State& state) {
    // Fonts and text layout need the GUI application; the benchmark program starts a core one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QGuiApplication");
        for (auto _ : state) {
        }
        return;
    }
    // The allocator keeps what either side frees: otherwise the memory one side returns to the system
    // at its end is paid for by the other side's first page faults.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const InvoicePdfData data = invoiceWithLines(kLines);
    const InvoicePdfRenderer renderer;
    const QByteArray sample = renderer.buildPdf(data);
    const int pages = std::max(1, pdfPageCount(sample));
    double rendererNs = 0;
    double plainNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(renderer.buildPdf(data));
        rendererNs += double(t.nsecsElapsed());
        t.restart();
        benchmark::DoNotOptimize(plainDrawing(data, pages));
        plainNs += double(t.nsecsElapsed());
    }
    const double n = double(state.iterations());
    state.counters["renderer_ms"] = rendererNs / n / 1e6;
    state.counters["plain_ms"] = plainNs / n / 1e6;
    state.counters["ratio"] = plainNs > 0 ? rendererNs / plainNs : 0;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_InvoicePdfRenderVsPlainDrawing)->Name("PdfRender/InvoiceRendererVsPlainDrawing")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
