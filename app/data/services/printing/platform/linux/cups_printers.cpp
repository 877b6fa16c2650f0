/*
 * Lists printers and submits PDF jobs through CUPS functions that are looked up at run time rather
 * than linked. Both coroutines run the blocking CUPS calls on a QtConcurrent pool thread and
 * resume with the outcome. Without the library, listing yields an empty vector, while printing
 * throws. A print job goes through create, start document, write and finish, in that order.
 */
#include "data/services/printing/printers.h"

#include "core/debug_log.h"
#include "core/on_demand_library.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cups/cups.h>

#include <algorithm>
#include <stdexcept>

namespace halvex {

namespace {

// The CUPS client library, opened by the first printer query or print job.
struct Cups {
    // Each pointer takes its type from the declaration in cups.h, so the signatures follow the
    // header without a link-time reference.
    decltype(&cupsGetDests2) getDests2;
    decltype(&cupsGetOption) getOption;
    decltype(&cupsFreeDests) freeDests;
    decltype(&cupsAddOption) addOption;
    decltype(&cupsFreeOptions) freeOptions;
    decltype(&cupsCreateJob) createJob;
    decltype(&cupsStartDocument) startDocument;
    decltype(&cupsWriteRequestData) writeRequestData;
    decltype(&cupsFinishDocument) finishDocument;
    decltype(&cupsCancelJob2) cancelJob2;
    decltype(&cupsLastErrorString) lastErrorString;
};

// The static is initialised once, even when two pool threads arrive together; later calls reuse
// the bound table.
const OnDemandFunctions<Cups>& cupsLibrary() {
    static const auto c = bindOnDemand<Cups>(QStringLiteral("cups"), 2, [](OnDemandLibrary& library, Cups& f) {
        library.bind(f.getDests2, "cupsGetDests2");
        library.bind(f.getOption, "cupsGetOption");
        library.bind(f.freeDests, "cupsFreeDests");
        library.bind(f.addOption, "cupsAddOption");
        library.bind(f.freeOptions, "cupsFreeOptions");
        library.bind(f.createJob, "cupsCreateJob");
        library.bind(f.startDocument, "cupsStartDocument");
        library.bind(f.writeRequestData, "cupsWriteRequestData");
        library.bind(f.finishDocument, "cupsFinishDocument");
        library.bind(f.cancelJob2, "cupsCancelJob2");
        library.bind(f.lastErrorString, "cupsLastErrorString");
    });
    return c;
}

std::vector<PrinterInfo> readDestinations() {
    // Without the client library there is no printer to offer, as without a running print service.
    const Cups* loaded = cupsLibrary().get();
    if (!loaded) {
        debugLog(QStringLiteral("CUPS: ") + cupsLibrary().failure);
        return {};
    }
    const Cups& cups = *loaded;
    cups_dest_t* dests = nullptr;
    // CUPS allocates the array, and freeDests needs this same count to release it.
    const int count = cups.getDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrinterInfo> out;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& d = dests[i];
        // An instance is a saved option set of a queue and carries the queue's name, so listing it
        // would show that queue twice.
        if (d.instance) continue;
        const char* info = cups.getOption("printer-info", d.num_options, d.options);
        const QString name = QString::fromUtf8(d.name);
        out.push_back({name, info && *info ? QString::fromUtf8(info) : name, d.is_default != 0});
    }
    // The names were copied into QStrings above, so nothing in the result points into the freed
    // array.
    cups.freeDests(count, dests);
    // True sorts before false and the sort is stable: A, B (default), C becomes B, A, C.
    std::stable_sort(out.begin(), out.end(), [](const PrinterInfo& a, const PrinterInfo& b) { return a.isDefault > b.isDefault; });
    return out;
}

// Blocks until the server has answered. CUPS keeps its default connection and last error per
// thread, so the whole sequence must stay on one thread.
void submit(const QString& printer, const QString& documentName, const QByteArray& pdf, int copies) {
    const Cups* loaded = cupsLibrary().get();
    if (!loaded) throw std::runtime_error("CUPS: " + cupsLibrary().failure.toStdString());
    const Cups& cups = *loaded;
    const QByteArray queue = printer.toUtf8();
    const QByteArray title = documentName.toUtf8();
    int numOptions = 0;
    cups_option_t* options = nullptr;
    // addOption copies the text, so the temporary may go afterwards. Zero or negative copies
    // become 1.
    numOptions = cups.addOption("copies", QByteArray::number(std::max(1, copies)).constData(), numOptions, &options);
    const int job = cups.createJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), numOptions, options);
    // Freed before the result is checked, so the failure path releases the options too.
    cups.freeOptions(numOptions, options);
    if (job <= 0) throw std::runtime_error(std::string("cupsCreateJob: ") + cups.lastErrorString());
    if (cups.startDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The job already exists on the server here; without the cancel it would stay there with
        // no document.
        cups.cancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw std::runtime_error(std::string("cupsStartDocument: ") + cups.lastErrorString());
    }
    if (cups.writeRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE) {
        // The document request is still open on this connection and has to be ended before the
        // cancel can be sent.
        cups.finishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        cups.cancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw std::runtime_error(std::string("cupsWriteRequestData: ") + cups.lastErrorString());
    }
    // The server's verdict on the document arrives only here, after the bytes were accepted.
    if (cups.finishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK)
        throw std::runtime_error(std::string("cupsFinishDocument: ") + cups.lastErrorString());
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
    // Empty text stands for success; submit's own messages begin with a fixed prefix, so they are
    // never empty.
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

}  // namespace halvex
