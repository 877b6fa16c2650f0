// The DATEV export of the closed invoices: one booking batch per calendar year through the save dialog,
// the invoices of a saved file marked with the run's export instant in one request. One run at a time.
#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "core/owner_guard.h"
#include "data/billing/datev_export_service.h"
#include "data/billing/money/invoice_fees.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "utils/document_output.h"

#include <QPointer>

#include <exception>
#include <map>

namespace halvex {

namespace {

const QString kDatevExportJob = u"DATEV-Export"_qs;

// One export run as the runner holds it: the rows (patient names taken from the page), the services it
// writes through and the page's toast context.
struct DatevExportRun {
    std::vector<DatevExportRow> rows;
    db::InvoiceItemDao* invoiceItems = nullptr;
    UniversalEntityService* entities = nullptr;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    QPointer<QObject> where;
};

// The dunning fees of the run's invoices, by invoice id; an invoice whose lines cannot be read has none.
QCoro::Task<QHash<qint64, qint64>> dunningFeeCentsForInvoices(db::InvoiceItemDao* invoiceItems, std::vector<qint64> ids) {
    QHash<qint64, qint64> fees;
    if (ids.empty()) co_return fees;
    std::exception_ptr error;
    std::vector<InvoiceItem> lines;
    try {
        if (!invoiceItems) throw std::logic_error("no invoice lines");
        // One query for all invoices of the run.
        lines = co_await invoiceItems->getAllForInvoices(ids);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Each invoice is exported without a dunning-fee booking of its own.
        const QString why = exceptionText(error);
        for (qint64 id : ids)
            debugLog(u"⚠️ Mahngebühr für Rechnung "_qs + QString::number(id) + u" nicht ermittelbar: "_qs + why);
        co_return fees;
    }
    std::map<qint64, std::vector<InvoiceItem>> byInvoice;
    for (InvoiceItem& line : lines) byInvoice[line.invoiceId].push_back(std::move(line));
    for (const auto& [invoiceId, invoiceLines] : byInvoice) fees.insert(invoiceId, bookedDunningFeeCents(invoiceLines));
    co_return fees;
}

// The invoices of one saved file marked with the run's instant in one request; how many were marked (none
// when the request failed).
QCoro::Task<int> markExported(UniversalEntityService* entities, std::vector<DatevExportRow> rows, QString exportedAt) {
    Json ids = Json::array();
    for (const DatevExportRow& row : rows)
        if (row.invoice.id) ids.push_back(*row.invoice.id);
    if (!entities || ids.empty()) co_return 0;
    Json marked;
    std::exception_ptr error;
    try {
        marked = co_await entities->client().rpc(u"mark_invoices_datev_exported"_qs,
                                                 Json{{"p_invoice_ids", ids}, {"p_exported_at", exportedAt.toStdString()}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ DATEV-Markierung fehlgeschlagen: "_qs + exceptionText(error));
        co_return 0;
    }
    if (!marked.is_array()) co_return 0;
    QString failure;
    try {
        co_await entities->storeRows<Invoice>(marked);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The marks stand at the backend; the cache follows them by the invoices' channel.
    if (!failure.isEmpty()) debugLog(u"⚠️ DATEV-Markierung nicht im Cache: "_qs + failure);
    co_return int(marked.size());
}

// The run, held by the confirmed writes: a saved file's invoices are all marked, also when the page went
// meanwhile; a further year's dialog is offered only while the page follows the run. The outcome is told
// in the page's context (in the shell when a failure finds the page gone).
QCoro::Task<void> runDatevExport(DatevExportRun run, ConfirmedJob* job) {
    const ToastRef toasts = run.toasts;
    const std::size_t selected = run.rows.size();
    std::exception_ptr error;
    try {
        std::vector<qint64> ids;
        for (const DatevExportRow& row : run.rows)
            if (row.invoice.id) ids.push_back(*row.invoice.id);
        const QHash<qint64, qint64> fees = co_await dunningFeeCentsForInvoices(run.invoiceItems, ids);
        for (DatevExportRow& row : run.rows) row.dunningFeeCents = row.invoice.id ? fees.value(*row.invoice.id, 0) : 0;
        const DatevExportService datev;
        const std::vector<DatevYearGroup> groups = datev.groupRowsByYear(run.rows);
        const bool severalYears = groups.size() > 1;
        const Timestamp now = Clock::now();
        const QString exportedAt = now.toIsoUtc();
        std::size_t exported = 0;
        int failures = 0;
        int done = 0;
        for (const DatevYearGroup& group : groups) {
            // No dialog of a page that went: the later years wait for the next run.
            if (!job->followed()) break;
            const QByteArray bytes = datev.buildBookingBatchBytes(group.rows);
            const QString year = QString::number(group.year);
            const QString title = severalYears ? u"DATEV-Export "_qs + year + u" speichern"_qs : u"DATEV-Export speichern"_qs;
            const QString fileName = datev.fileName(now, severalYears ? std::optional(year) : std::nullopt);
            const std::shared_ptr<DocumentOutput> output = DocumentOutput::shared();
            if (!output) throw std::runtime_error("no document output");
            const bool saved = co_await output->save(title, fileName, u"csv"_qs, bytes);
            // Cancelled: the later years are not offered.
            if (!saved) break;
            // The file is saved: its invoices are marked together, in one request, so that no end of the
            // program or of the connection leaves part of them unmarked.
            const int marked = co_await markExported(run.entities, group.rows, exportedAt);
            failures += int(group.rows.size()) - marked;
            done += int(group.rows.size());
            job->setProgress(done, int(selected));
            exported += group.rows.size();
        }
        const QString exportedText = QString::number(exported);
        if (exported == 0) {
            // The first dialog was cancelled.
        } else if (failures > 0) {
            toasts->logError(run.where, u"Export gespeichert, aber "_qs + QString::number(failures) + u" von "_qs + exportedText +
                                            u" Rechnungen konnten nicht als \"Exportiert\" markiert werden."_qs);
        } else if (exported != selected) {
            toasts->logInfo(run.where, exportedText + u" von "_qs + QString::number(selected) +
                                           u" Rechnungen exportiert (Export abgebrochen)."_qs);
        } else {
            toasts->logInfo(run.where, exportedText + u" Rechnungen als DATEV-Buchungsstapel exportiert."_qs);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // What was saved and marked so far stays.
        debugLog(u"❌ DATEV-Export fehlgeschlagen: "_qs + exceptionText(error));
        toasts->logError(run.where, u"DATEV-Export fehlgeschlagen."_qs);
    }
}

}  // namespace

QCoro::Task<void> InvoiceViewModel::exportDatev() {
    if (state().isExportingDatev) co_return;
    if (refusedWithoutRight(m_canWorkInvoices)) co_return;
    // Taken once: invoices that close during the run wait for the next one.
    DatevExportRun run{.invoiceItems = m_deps.invoiceItems, .entities = m_deps.entities, .toasts = ToastRef(toast()), .where = context()};
    for (const Invoice& i : state().paidInvoices)
        if (!i.deleted && !i.datevExportedAt) run.rows.push_back({.dunningFeeCents = 0, .invoice = i, .patientName = patientNameForInvoice(i)});
    if (run.rows.empty()) {
        toast().logInfo(context(), u"Alle abgeschlossenen Rechnungen sind bereits exportiert."_qs);
        co_return;
    }
    // The run belongs to the confirmed writes from here on; the page shows it while it exists. A run started
    // from a page that went (the tab rebuilt meanwhile) still counts: its invoices would be repeated.
    ConfirmedJob* job = startConfirmedAlone(
        kDatevExportJob, [run = std::move(run)](ConfirmedJob* j) { return runDatevExport(run, j); });
    if (!job) {
        toast().logBlocked(context(), u"Ein DATEV-Export läuft bereits."_qs);
        co_return;
    }
    setExportingDatev(true);
    OwnerGuard<InvoiceViewModel> self(this);
    co_await job->untilEnded();
    if (!self) co_return;
    setExportingDatev(false);
}

void InvoiceViewModel::setExportingDatev(bool exporting) {
    InvoiceState next = state();
    next.isExportingDatev = exporting;
    setState(std::move(next));
}

}  // namespace halvex
