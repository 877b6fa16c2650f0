// The DATEV export of the closed invoices: one booking batch per calendar year through the save dialog,
// each invoice of a saved file marked with the run's export instant.
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "core/owner_guard.h"
#include "data/billing/datev_export_service.h"
#include "data/billing/money/invoice_fees.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "utils/document_output.h"

#include <exception>
#include <map>

namespace halvex {

QCoro::Task<QHash<qint64, qint64>> InvoiceViewModel::dunningFeeCentsForInvoices(std::vector<Invoice> invoices) {
    std::vector<qint64> ids;
    for (const Invoice& i : invoices)
        if (i.id) ids.push_back(*i.id);
    QHash<qint64, qint64> fees;
    if (ids.empty()) co_return fees;
    std::exception_ptr error;
    std::vector<InvoiceItem> lines;
    try {
        if (!m_deps.invoiceItems) throw std::logic_error("no invoice lines");
        // One query for all invoices of the run.
        lines = co_await m_deps.invoiceItems->getAllForInvoices(ids);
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

QCoro::Task<void> InvoiceViewModel::exportDatev() {
    if (state().isExportingDatev) co_return;
    if (refusedWithoutRight(m_canWorkInvoices)) co_return;
    // Taken once: invoices that close during the run wait for the next one.
    std::vector<Invoice> selected;
    for (const Invoice& i : state().paidInvoices)
        if (!i.deleted && !i.datevExportedAt) selected.push_back(i);
    if (selected.empty()) {
        toast().logInfo(context(), u"Alle abgeschlossenen Rechnungen sind bereits exportiert."_qs);
        co_return;
    }
    const auto setExporting = [this](bool exporting) {
        InvoiceState next = state();
        next.isExportingDatev = exporting;
        setState(std::move(next));
    };
    setExporting(true);
    OwnerGuard<InvoiceViewModel> self(this);
    std::exception_ptr error;
    try {
        const QHash<qint64, qint64> fees = co_await dunningFeeCentsForInvoices(selected);
        if (!self) co_return;
        std::vector<DatevExportRow> rows;
        rows.reserve(selected.size());
        for (const Invoice& i : selected)
            rows.push_back({.dunningFeeCents = i.id ? fees.value(*i.id, 0) : 0, .invoice = i, .patientName = patientNameForInvoice(i)});
        const DatevExportService datev;
        const std::vector<DatevYearGroup> groups = datev.groupRowsByYear(rows);
        const bool severalYears = groups.size() > 1;
        const Timestamp now = Clock::now();
        const QString exportedAt = now.toIsoUtc();
        std::size_t exported = 0;
        int failures = 0;
        for (const DatevYearGroup& group : groups) {
            const QByteArray bytes = datev.buildBookingBatchBytes(group.rows);
            const QString year = QString::number(group.year);
            const QString title = severalYears ? u"DATEV-Export "_qs + year + u" speichern"_qs : u"DATEV-Export speichern"_qs;
            const QString fileName = datev.fileName(now, severalYears ? std::optional(year) : std::nullopt);
            const std::shared_ptr<DocumentOutput> output = DocumentOutput::shared();
            if (!output) throw std::runtime_error("no document output");
            const bool saved = co_await output->save(title, fileName, u"csv"_qs, bytes);
            if (!self) co_return;
            // Cancelled: the later years are not offered.
            if (!saved) break;
            // One after the other, in the file's order.
            for (const DatevExportRow& row : group.rows) {
                bool marked = false;
                if (row.invoice.id && m_deps.entities)
                    marked = co_await m_deps.entities->updateFields<Invoice>(*row.invoice.id,
                                                                             Json{{"datev_exported_at", exportedAt.toStdString()}});
                if (!self) co_return;
                if (!marked) ++failures;
            }
            exported += group.rows.size();
        }
        const QString exportedText = QString::number(exported);
        if (exported == 0) {
            // The first dialog was cancelled.
        } else if (failures > 0) {
            toast().logError(context(), u"Export gespeichert, aber "_qs + QString::number(failures) + u" von "_qs + exportedText +
                                            u" Rechnungen konnten nicht als \"Exportiert\" markiert werden."_qs);
        } else if (exported != selected.size()) {
            toast().logInfo(context(), exportedText + u" von "_qs + QString::number(selected.size()) +
                                           u" Rechnungen exportiert (Export abgebrochen)."_qs);
        } else {
            toast().logInfo(context(), exportedText + u" Rechnungen als DATEV-Buchungsstapel exportiert."_qs);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) {
        // What was saved and marked so far stays.
        debugLog(u"❌ DATEV-Export fehlgeschlagen: "_qs + exceptionText(error));
        toast().logError(context(), u"DATEV-Export fehlgeschlagen."_qs);
    }
    setExporting(false);
}

}  // namespace halvex
