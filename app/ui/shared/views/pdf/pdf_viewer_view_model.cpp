/*
 * Loads a stored PDF, keeps it open for rendering pages, and runs saving, printing, renaming and
 * deleting for the viewer page. setDocument only stores the address and callbacks and drops the
 * old pages; load has to follow before pages appear. Saving and printing download the bytes again
 * instead of using the opened document. QML calls the plain methods, which run a "Now" coroutine
 * and drop its task, while a direct caller of those coroutines can await them and receives the
 * exceptions they let through.
 */
#include "ui/shared/views/pdf/pdf_viewer_view_model.h"

#include "core/debug_log.h"
#include "core/errors.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/pdf/pdf_raster.h"
#include "data/services/pdf/stored_pdf.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "utils/document_file_name.h"
#include "utils/document_output.h"
#include "utils/pdf_print_utils.h"

namespace halvex {

namespace {

// Failures the page does not handle go to the error reporting.
void reportUnhandled(std::exception_ptr error, const QString& action) {
    // Rethrown only to reach what(). The same pointer then goes on to the crash reporter, if one
    // is registered.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        debugLog(u"❌ PDF-Ansicht, "_qs + action + u": "_qs + QString::fromUtf8(e.what()));
    } catch (...) {
        debugLog(u"❌ PDF-Ansicht, "_qs + action);
    }
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<CrashReporter>()) reportExceptionDetached(registry.get<CrashReporter>(), error);
}

// Nobody awaits these tasks, so an exception must end here. run is taken by value and lives in the
// coroutine frame, which keeps the lambda's captures valid across each suspension.
template <typename F>
QCoro::Task<void> guarded(F run, QString action) {
    try {
        co_await run();
    } catch (...) {
        reportUnhandled(std::current_exception(), action);
    }
}

}  // namespace

PdfViewerViewModel::PdfViewerViewModel(QObject* parent) : QObject(parent) {}

// Coroutines still waiting share this flag and learn from it that the object is gone.
PdfViewerViewModel::~PdfViewerViewModel() { *m_alive = false; }

int PdfViewerViewModel::pageCount() const { return m_pdf ? m_pdf->pageCount() : 0; }

QString PdfViewerViewModel::fileNameFor(const QString& title) { return documentFileName(title, u"pdf"_qs); }

void PdfViewerViewModel::openRoute(QObject* router, int entryId) {
    const auto viewer = routeArgsOf<PdfViewerRouteArgs>(router, entryId);
    if (!viewer) return;
    setDocument(viewer->imageUrl, viewer->title, viewer->onRename, viewer->onDelete);
    load();
}

void PdfViewerViewModel::setDocument(QString url, QString title, route_values::Action onRename,
                                     route_values::AsyncAnswer onDelete) {
    m_url = std::move(url);
    m_title = std::move(title);
    m_onRename = std::move(onRename);
    m_onDelete = std::move(onDelete);
    // pageCount is 0 from here until a load succeeds.
    m_pdf.reset();
    m_error.clear();
    Q_EMIT changed();
}

void PdfViewerViewModel::load() { loadNow(); }

QCoro::Task<void> PdfViewerViewModel::loadNow() {
    const OwnerGuard alive(this, m_alive);
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    std::shared_ptr<LoadedPdf> pdf;
    QString error;
    try {
        const QByteArray bytes = co_await fetchStoredPdfBytes(m_url, m_download);
        pdf = co_await LoadedPdf::open(bytes);
    } catch (const FormatError& e) {
        // Messages that start with "Das Dokument" are shown as they are; other format errors give
        // a general sentence and keep their detail in the log.
        error = e.message().startsWith(u"Das Dokument"_qs) ? e.message() : u"Das Dokument kann nicht angezeigt werden."_qs;
        debugLog(u"❌ PDF nicht angezeigt: "_qs + e.message());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        debugLog(u"❌ PDF nicht geladen: "_qs + error);
    }
    // The object may have been destroyed during the awaits, so results stay in locals until this
    // check. After a failure pdf is null, which also clears earlier pages.
    if (!alive) co_return;
    m_pdf = std::move(pdf);
    m_error = error;
    m_loading = false;
    Q_EMIT changed();
}

qreal PdfViewerViewModel::pageAspect(int page) const {
    // Falls back to the A4 ratio, so a page can be laid out before its size is known.
    if (!m_pdf || page < 0 || page >= m_pdf->pageCount()) return 1.4142;
    const QSizeF s = m_pdf->pagePointSize(page);
    return s.width() > 0 ? s.height() / s.width() : 1.4142;
}

QImage PdfViewerViewModel::pageImage(int page, int widthPixels) const {
    if (!m_pdf || widthPixels <= 0) return {};
    try {
        return m_pdf->renderToWidth(page, widthPixels);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ PDF-Seite nicht gerendert: "_qs + QString::fromUtf8(e.what()));
        return {};
    }
}

void PdfViewerViewModel::download() {
    guarded([this]() -> QCoro::Task<void> { co_await downloadNow(); }, u"Herunterladen"_qs);
}

QCoro::Task<bool> PdfViewerViewModel::downloadNow() {
    // The name is fixed before the download, so a title change while waiting does not affect it.
    const QString name = fileNameFor(m_title);
    const QByteArray bytes = co_await fetchStoredPdfBytes(m_url, m_download);
    co_return co_await DocumentOutput::shared()->save(u"Dokument speichern"_qs, name, u"pdf"_qs, bytes);
}

void PdfViewerViewModel::print(QQuickItem* context) {
    // The item can disappear while the dialog is open; the QPointer is then null and the toast is
    // skipped.
    guarded([this, ctx = QPointer<QQuickItem>(context)]() -> QCoro::Task<void> { co_await printNow(ctx); },
            u"Drucken"_qs);
}

QCoro::Task<void> PdfViewerViewModel::printNow(QPointer<QQuickItem> context) {
    const QString name = fileNameFor(m_title);
    bool printed = false;
    try {
        const QByteArray bytes = co_await fetchStoredPdfBytes(m_url, m_download);
        printed = co_await printOrSharePdf(bytes, name);
    } catch (const FormatError& e) {
        // An invalid PDF continues with printed still false and ends in the toast below. Other
        // format errors go on to the caller.
        if (!e.message().startsWith(u"Das Dokument ist kein gültiges PDF"_qs)) throw;
    }
    if (!printed && context)
        ToastService::shared().logError(context, u"Das Dokument ist kein gültiges PDF und kann nicht gedruckt werden."_qs);
}

void PdfViewerViewModel::rename() {
    if (m_onRename) m_onRename.run();
}

void PdfViewerViewModel::remove() {
    guarded([this]() -> QCoro::Task<void> { co_await removeNow(); }, u"Löschen"_qs);
}

QCoro::Task<void> PdfViewerViewModel::removeNow() {
    if (!m_onDelete) co_return;
    const OwnerGuard alive(this, m_alive);
    // This copy keeps the callback alive while it runs, even if setDocument replaces the member or
    // the view model is destroyed.
    const auto onDelete = m_onDelete;
    const bool deleted = co_await onDelete.run();
    if (deleted && alive) Q_EMIT closeRequested();
}

}  // namespace halvex
