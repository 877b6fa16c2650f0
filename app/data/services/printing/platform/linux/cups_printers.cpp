#include "data/services/printing/printers.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cups/cups.h>

#include <algorithm>
#include <stdexcept>

namespace halvex {

namespace {

std::vector<PrinterInfo> readDestinations() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrinterInfo> out;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& d = dests[i];
        if (d.instance) continue;
        const char* info = cupsGetOption("printer-info", d.num_options, d.options);
        const QString name = QString::fromUtf8(d.name);
        out.push_back({name, info && *info ? QString::fromUtf8(info) : name, d.is_default != 0});
    }
    cupsFreeDests(count, dests);
    std::stable_sort(out.begin(), out.end(), [](const PrinterInfo& a, const PrinterInfo& b) { return a.isDefault > b.isDefault; });
    return out;
}

void submit(const QString& printer, const QString& documentName, const QByteArray& pdf, int copies) {
    const QByteArray queue = printer.toUtf8();
    const QByteArray title = documentName.toUtf8();
    int numOptions = 0;
    cups_option_t* options = nullptr;
    numOptions = cupsAddOption("copies", QByteArray::number(std::max(1, copies)).constData(), numOptions, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), numOptions, options);
    cupsFreeOptions(numOptions, options);
    if (job <= 0) throw std::runtime_error(std::string("cupsCreateJob: ") + cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw std::runtime_error(std::string("cupsStartDocument: ") + cupsLastErrorString());
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw std::runtime_error(std::string("cupsWriteRequestData: ") + cupsLastErrorString());
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK)
        throw std::runtime_error(std::string("cupsFinishDocument: ") + cupsLastErrorString());
}

}  // namespace

QCoro::Task<std::vector<PrinterInfo>> listPrinters() {
    co_return co_await QtConcurrent::run(readDestinations);
}

QCoro::Task<void> printPdfBytes(QString printer, QString documentName, QByteArray pdf, int copies) {
    // The worker hands its failure back as text: exceptions do not cross QFuture unchanged.
    const QString error = co_await QtConcurrent::run([=] {
        try {
            submit(printer, documentName, pdf, copies);
            return QString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

}  // namespace halvex
