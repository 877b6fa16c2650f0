// The editor's draft save: the invoice row, its lines (with a dunning fee booked meanwhile), the moved
// service dates and the invoiced no-show appointments, each step's failure with its own toast.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_draft.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_reads.h"

#include <QPointer>
#include <QScopeGuard>

#include <stdexcept>

namespace halvex {

using namespace invoice_editor;

namespace {

// The invoice as the backend holds it now; none when it cannot be read.
QCoro::Task<std::optional<Invoice>> backendInvoice(BackendClient* backend, qint64 id) {
    if (!backend) co_return std::nullopt;
    try {
        const Json rows = co_await backend->from(u"invoice"_qs).select().eq(u"id"_qs, id).rows();
        if (rows.is_array() && !rows.empty()) co_return Invoice::fromJson(rows[0]);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ invoice "_qs + QString::number(id) + u" not read: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

}  // namespace

void InvoiceEditorViewModel::setSaving(bool saving) {
    if (state().isSaving == saving) return;
    setState(state().copyWith({.isSaving = saving}));
}

std::function<void()> InvoiceEditorViewModel::clearSavingLater() {
    return [self = QPointer<InvoiceEditorViewModel>(this)] {
        if (self) self->setSaving(false);
    };
}

void InvoiceEditorViewModel::setServiceDate(int index, const Timestamp& date) {
    std::vector<Timestamp> dates = serviceDates();
    if (index < 0 || std::size_t(index) >= dates.size()) return;
    dates[std::size_t(index)] = localDay(date);
    setState(state().copyWith({.serviceDates = std::move(dates)}));
}

bool InvoiceEditorViewModel::draftIsComplete() {
    const std::vector<InvoiceLineDraft>& items = state().items;
    if (items.empty()) {
        toast().logErrorUnreported(context(), u"Bitte mindestens einen Posten anlegen."_qs);
        return false;
    }
    for (const InvoiceLineDraft& line : items) {
        if (line.description.trimmed().isEmpty()) {
            toast().logErrorUnreported(context(), u"Jeder Posten braucht eine Beschreibung."_qs);
            return false;
        }
    }
    return true;
}

QCoro::Task<bool> InvoiceEditorViewModel::saveInvoiceDraft() {
    if (state().isSaving || !draftIsComplete()) co_return false;
    setSaving(true);
    const auto clearSaving = savingScope();
    co_return co_await storeDraft();
}

QCoro::Task<bool> InvoiceEditorViewModel::storeDraft() {
    OwnerGuard<InvoiceEditorViewModel> self(this);
    std::exception_ptr error;
    try {
        if (!m_deps.entities || !m_deps.children || !m_deps.office)
            throw std::logic_error("invoice editor services missing");
        const InvoiceEditorState start = state();
        const PrescriptionWithDetails* prescription = start.prescription ? &*start.prescription : nullptr;

        std::optional<qint64> officeId = prescription ? prescription->prescription.officeId : std::nullopt;
        if (!officeId && start.office) officeId = start.office->id;
        if (!officeId && !start.billableAppointments.empty())
            officeId = start.billableAppointments.front().appointment.officeId;
        if (!officeId) {
            officeId = co_await m_deps.office->getOfficeId();
            if (!self) co_return false;
        }

        std::optional<qint64> patientId = prescription ? prescription->prescription.patientId : std::nullopt;
        if (!patientId && start.patient) patientId = start.patient->id;
        if (!patientId) {
            toast().logError(context(), u"Patient konnte nicht ermittelt werden."_qs);
            co_return false;
        }

        const std::vector<InvoiceLineDraft> lines = co_await mergeServerBookedItems(start.invoice, start.items);
        if (!self) co_return false;
        const qint64 total = invoice_editor::subtotalCents(lines);
        const std::optional<QString> metadata = prescription
                                                    ? std::nullopt
                                                    : std::optional(encodeInvoiceMetadata(invoicedAppointmentIds(
                                                          m_noShowAppointmentId, start.billableAppointments)));
        const std::optional<QString> serviceDates =
            serviceDatesForInvoice(appointmentStarts(start), start.serviceDates);

        Invoice saved;
        if (!start.invoice) {
            const bool noShow = m_noShowAppointmentId.has_value();
            Invoice draft{.officeId = *officeId,
                          .patientId = *patientId,
                          .prescriptionId = prescription ? prescription->prescription.id : std::nullopt,
                          .createdAt = Clock::now(),
                          .payerType = noShow ? u"self_pay"_qs
                                              : normalizePayerType(prescription ? prescription->prescription.insuredType
                                                                                : std::nullopt),
                          .type = noShow         ? u"no_show"_qs
                                  : prescription ? u"prescription"_qs
                                                 : u"without_prescription"_qs,
                          .status = u"draft"_qs,
                          .currency = u"EUR"_qs,
                          .totalCents = total,
                          .notes = metadata,
                          .serviceDates = serviceDates,
                          .deleted = false};
            std::optional<Invoice> created = co_await m_deps.entities->add(std::move(draft));
            if (!self) co_return false;
            if (!created || !created->id) {
                toast().logError(context(), u"Rechnung konnte nicht angelegt werden."_qs);
                co_return false;
            }
            saved = std::move(*created);
            // Kept at once, so that a later failure leaves no second invoice to the next save.
            setState(state().copyWith({.invoice = saved}));
        } else {
            saved = *start.invoice;
            if (!prescription) saved.notes = metadata;
            if (saved.totalCents != total) saved.datevExportedAt = std::nullopt;
            saved.totalCents = total;
            saved.serviceDates = serviceDates;
        }
        // What the backend holds before this save: a refused replacement of the lines puts the invoice's
        // columns back to it, not to what this editor opened with (another desk may have saved since).
        std::optional<Invoice> held;
        if (start.invoice) {
            held = co_await backendInvoice(m_deps.backend, *saved.id);
            if (!self) co_return false;
        }
        if (start.invoice) {
            const UpdateResult updated = co_await updateChecked(*m_deps.entities, saved, *start.invoice);
            if (!self) co_return false;
            if (updated == UpdateResult::Gone) {
                toast().logBlocked(context(), u"Die Rechnung wurde inzwischen gelöscht."_qs);
                co_return false;
            }
            if (updated != UpdateResult::Updated) {
                toast().logError(context(), u"Rechnung konnte nicht gespeichert werden."_qs);
                co_return false;
            }
        }
        // The lines replace the ones this editor shows: lines another desk changed meanwhile are not
        // overwritten.
        std::vector<InvoiceItem> loadedItems;
        for (qint64 id : m_storedItemIds) loadedItems.push_back(InvoiceItem{.id = id});
        // A line the backend booked meanwhile (a dunning fee) is taken over above, so it is replaced too.
        for (const InvoiceLineDraft& l : lines)
            if (l.isServerBooked() && l.itemId &&
                std::find(m_storedItemIds.begin(), m_storedItemIds.end(), *l.itemId) == m_storedItemIds.end())
                loadedItems.push_back(InvoiceItem{.id = l.itemId});
        const std::vector<InvoiceItem> items = invoiceItemsToStore(lines, *saved.id, *officeId, Clock::now());
        const UpdateResult replaced = co_await m_deps.children->replaceAllForParent(items, *saved.id, loadedItems);
        if (!self) co_return false;
        if (replaced == UpdateResult::Changed) {
            // The invoice's columns go back to what they were, so that its total stays with its lines.
            if (start.invoice) (void)co_await m_deps.entities->update(held.value_or(*start.invoice), saved);
            if (!self) co_return false;
            toast().logBlocked(context(), u"Die Rechnung wurde inzwischen geändert. Bitte neu öffnen."_qs);
            co_return false;
        }
        if (replaced != UpdateResult::Updated) {
            toast().logError(context(), u"Rechnungsposten konnten nicht gespeichert werden."_qs);
            co_return false;
        }
        // The stored lines' ids at once: a later failure leaves the next save starting from them.
        {
            std::vector<qint64> now;
            for (const InvoiceItem& item : co_await m_deps.children->getAllForParent<InvoiceItem>(*saved.id))
                if (!item.deleted && item.id) now.push_back(*item.id);
            if (!self) co_return false;
            m_storedItemIds = std::move(now);
        }
        setState(state().copyWith({.invoice = saved}));

        co_await markNoShowAppointmentNonBillable();
        if (!self) co_return false;
        if (const std::optional<QString> reason = invoiceTotalMismatchReason(total, qint64(items.size()), total))
            toast().logBlocked(context(), u"Rechnungsentwurf gespeichert. "_qs + *reason);
        else
            toast().logInfo(context(), u"Rechnungsentwurf gespeichert."_qs);

        // The lines as stored, with their new ids: the next save starts from them.
        std::vector<InvoiceItem> storedItems;
        for (const InvoiceItem& item : co_await m_deps.children->getAllForParent<InvoiceItem>(*saved.id))
            if (!item.deleted) storedItems.push_back(item);
        if (!self) co_return false;
        const std::vector<InvoiceLineDraft> stored = linesOfItems(storedItems.size() == items.size() ? storedItems : items);
        setState(state().copyWith({.invoice = saved, .items = stored}));
        markItemsSaved(stored);
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return false;
    debugLog(u"❌ saveInvoiceDraft failed: "_qs + failureLogText(error));
    toast().logError(context(), u"Rechnung konnte nicht gespeichert werden."_qs);
    co_return false;
}

QCoro::Task<std::vector<InvoiceLineDraft>> InvoiceEditorViewModel::mergeServerBookedItems(
    std::optional<Invoice> invoice, std::vector<InvoiceLineDraft> lines) {
    if (!invoice || !invoice->id) co_return lines;
    std::vector<InvoiceItem> stored;
    std::exception_ptr error;
    try {
        stored = co_await m_deps.children->getAllForParent<InvoiceItem>(*invoice->id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"⚠️ Gebuchte Positionen nicht nachladbar: "_qs + failureLogText(error));
        co_return lines;
    }
    co_return withServerBookedItems(lines, stored);
}

namespace {

// The invoiced no-show appointments marked non-billable, one after the other; held by the confirmed writes,
// so that all of them are marked when the editor goes meanwhile.
QCoro::Task<void> markNonBillable(UniversalEntityService* entities, std::vector<qint64> ids) {
    for (qint64 id : ids) {
        std::exception_ptr error;
        try {
            std::optional<Appointment> appointment = co_await firstRow(entities->observeById<Appointment>(id));
            if (!appointment || appointment->deleted || appointment->nonBillable) continue;
            if (!co_await entities->updateFields<Appointment>(id, Json{{"non_billable", true}}))
                throw std::runtime_error("appointment not updated");
        } catch (...) {
            error = std::current_exception();
        }
        if (error) debugLog(u"❌ markNoShowAppointmentNonBillable failed: "_qs + failureLogText(error));
    }
}

}  // namespace

QCoro::Task<void> InvoiceEditorViewModel::markNoShowAppointmentNonBillable() {
    UniversalEntityService* entities = m_deps.entities;
    std::vector<qint64> ids = appointmentsToMarkNonBillable(m_noShowAppointmentId, state().billableAppointments, state().items);
    if (ids.empty() || !entities) co_return;
    ConfirmedJob* job = startConfirmed(
        u"Ausfalltermine nicht abrechenbar"_qs,
        [entities, ids = std::move(ids)](ConfirmedJob*) { return markNonBillable(entities, ids); });
    co_await job->untilEnded();
}

}  // namespace halvex
