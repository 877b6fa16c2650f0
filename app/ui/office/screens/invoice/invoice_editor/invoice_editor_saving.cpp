// The editor's draft save: the invoice row, its lines (with a dunning fee booked meanwhile), the moved
// service dates and the invoiced no-show appointments, each step's failure with its own toast.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_draft.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_draft_save.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_reads.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace halvex {

using namespace invoice_editor;

namespace {

// The lines as this editor loaded them: the values shown, on the cached row of each line where the
// cache still has it.
std::vector<InvoiceItem> loadedItems(const std::vector<InvoiceItem>& cached, const std::vector<InvoiceLineDraft>& shown,
                                     qint64 invoiceId, qint64 officeId) {
    std::vector<InvoiceItem> base;
    for (const InvoiceLineDraft& line : shown) {
        if (!line.itemId) continue;
        const auto item = std::find_if(cached.begin(), cached.end(), [&](const InvoiceItem& i) { return i.id == line.itemId; });
        InvoiceItem loaded = item != cached.end() ? *item
                                                  : InvoiceItem{.id = line.itemId,
                                                                .invoiceId = invoiceId,
                                                                .officeId = officeId,
                                                                .totalCents = line.amountCents(),
                                                                .deleted = false};
        if (loaded.quantity != line.quantity || loaded.unitPriceCents != line.unitPriceCents)
            loaded.totalCents = line.amountCents();
        loaded.description = line.description, loaded.quantity = line.quantity;
        loaded.unitPriceCents = line.unitPriceCents, loaded.appointmentId = line.appointmentId;
        loaded.deleted = false;
        base.push_back(std::move(loaded));
    }
    return base;
}

// The stored lines in their stored order (by id, as a reopened editor and the PDF read them): this
// editor's lines keep the order it showed, lines another desk added stand where their ids put them.
std::vector<InvoiceLineDraft> inStoredOrder(std::vector<InvoiceItem> stored) {
    std::stable_sort(stored.begin(), stored.end(),
                     [](const InvoiceItem& a, const InvoiceItem& b) { return a.id.value_or(0) < b.id.value_or(0); });
    std::vector<InvoiceLineDraft> out;
    for (const InvoiceItem& item : stored) out.push_back(InvoiceLineDraft::fromItem(item));
    return out;
}

qint64 totalOf(const std::vector<InvoiceItem>& items) {
    qint64 total = 0;
    for (const InvoiceItem& item : items)
        if (!item.deleted) total += item.totalCents;
    return total;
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

namespace {

QCoro::Task<void> storeDraftJob(DraftSave save, ConfirmedJob* job) { job->setSucceeded(co_await storeDraft(std::move(save))); }

}  // namespace

QCoro::Task<bool> InvoiceEditorViewModel::saveInvoiceDraft() {
    if (state().isSaving || !draftIsComplete()) co_return false;
    OwnerGuard<InvoiceEditorViewModel> self(this);
    setSaving(true);
    const auto clearSaving = savingScope();
    DraftSave save = draftSave();
    const std::shared_ptr<const DraftSaveOutcome> outcome = save.outcome;
    // Once begun the save runs to its end also when the editor goes: no invoice is left without its lines.
    ConfirmedJob* job = startConfirmed(u"Rechnungsentwurf speichern"_qs, [save = std::move(save)](ConfirmedJob* j) {
        return storeDraftJob(save, j);
    });
    co_await job->untilEnded();
    if (!self) co_return false;
    takeDraftSave(*outcome);
    co_return outcome->saved;
}

invoice_editor::DraftSave InvoiceEditorViewModel::draftSave() {
    return DraftSave{.start = state(),
                     .storedLines = m_storedLines,
                     .noShowAppointmentId = m_noShowAppointmentId,
                     .entities = m_deps.entities,
                     .children = m_deps.children,
                     .office = m_deps.office,
                     .toasts = ToastRef(toast()),
                     .where = context()};
}

void InvoiceEditorViewModel::takeDraftSave(const DraftSaveOutcome& outcome) {
    if (outcome.lines) m_storedLines = *outcome.lines;
    InvoiceEditorStateChanges changes;
    if (outcome.invoice) changes.invoice = *outcome.invoice;
    // What was typed stays in the editor when the lines were not replaced.
    if (outcome.lines) changes.items = *outcome.lines;
    setState(state().copyWith(std::move(changes)));
    if (outcome.saved && outcome.lines) markItemsSaved(*outcome.lines);
}

namespace {

// The edited lines followed by a dunning fee the server booked onto the stored lines meanwhile.
QCoro::Task<std::vector<InvoiceLineDraft>> mergeServerBookedItems(UniversalOneToManyService* children,
                                                                  std::optional<Invoice> invoice,
                                                                  std::vector<InvoiceLineDraft> lines) {
    if (!invoice || !invoice->id) co_return lines;
    std::vector<InvoiceItem> stored;
    std::exception_ptr error;
    try {
        stored = co_await children->getAllForParent<InvoiceItem>(*invoice->id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"⚠️ Gebuchte Positionen nicht nachladbar: "_qs + failureLogText(error));
        co_return lines;
    }
    co_return withServerBookedItems(lines, stored);
}

// The invoiced no-show appointments marked non-billable, one after the other; failures are logged.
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

QCoro::Task<bool> invoice_editor::storeDraft(DraftSave save) {
    const ToastRef toasts = save.toasts;
    const QPointer<QObject> where = save.where;
    DraftSaveOutcome& outcome = *save.outcome;
    const InvoiceEditorState& start = save.start;
    std::exception_ptr error;
    try {
        if (!save.entities || !save.children || !save.office) throw std::logic_error("invoice editor services missing");
        const PrescriptionWithDetails* prescription = start.prescription ? &*start.prescription : nullptr;

        std::optional<qint64> patientId = prescription ? prescription->prescription.patientId : std::nullopt;
        if (!patientId && start.patient) patientId = start.patient->id;
        if (!patientId) {
            toasts->logError(where, u"Patient konnte nicht ermittelt werden."_qs);
            co_return false;
        }

        std::optional<qint64> officeId = prescription ? prescription->prescription.officeId : std::nullopt;
        if (!officeId && start.office) officeId = start.office->id;
        if (!officeId && !start.billableAppointments.empty())
            officeId = start.billableAppointments.front().appointment.officeId;
        if (!officeId) officeId = co_await save.office->getOfficeId();

        const std::vector<InvoiceLineDraft> lines = co_await mergeServerBookedItems(save.children, start.invoice, start.items);
        const qint64 total = invoice_editor::subtotalCents(lines);
        const std::optional<QString> metadata =
            prescription ? std::nullopt
                         : std::optional(encodeInvoiceMetadata(
                               invoicedAppointmentIds(save.noShowAppointmentId, start.billableAppointments)));
        const std::optional<QString> serviceDates = serviceDatesForInvoice(appointmentStarts(start), start.serviceDates);

        Invoice saved;
        if (!start.invoice) {
            const bool noShow = save.noShowAppointmentId.has_value();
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
            std::optional<Invoice> created = co_await save.entities->add(std::move(draft));
            if (!created || !created->id) {
                toasts->logError(where, u"Rechnung konnte nicht angelegt werden."_qs);
                co_return false;
            }
            saved = std::move(*created);
            // Kept at once, so that a later failure leaves no second invoice to the next save.
            outcome.invoice = saved;
        } else {
            saved = *start.invoice;
            if (!prescription) saved.notes = metadata;
            if (saved.totalCents != total) saved.datevExportedAt = std::nullopt;
            saved.totalCents = total;
            saved.serviceDates = serviceDates;
        }
        // The invoice's own columns are a change of their own: only what differs from what this editor
        // opened with (the dates, the recipient, the total of its lines) is sent.
        if (start.invoice) {
            const UpdateResult updated = co_await updateChecked(*save.entities, saved, *start.invoice);
            if (updated == UpdateResult::Gone) {
                toasts->logBlocked(where, u"Die Rechnung wurde inzwischen gelöscht."_qs);
                co_return false;
            }
            if (updated != UpdateResult::Updated) {
                toasts->logError(where, u"Rechnung konnte nicht gespeichert werden."_qs);
                co_return false;
            }
        }
        // Then the lines, as a change of the lines this editor loaded: lines it left alone keep what
        // another desk did to them. A refusal (a line changed here was changed or removed elsewhere)
        // leaves the backend's lines in the cache. The lines' order is their ids' order, so a new line
        // never takes the id of a removed one.
        const std::vector<InvoiceItem> cachedBefore = co_await save.children->getAllForParent<InvoiceItem>(*saved.id);
        const std::vector<InvoiceItem> items = invoiceItemsToStore(lines, *saved.id, *officeId, Clock::now());
        const UpdateResult replaced = co_await save.children->replaceAllForParent(
            items, *saved.id, loadedItems(cachedBefore, save.storedLines, *saved.id, *officeId), LineMatching::byIdOnly);
        if (replaced == UpdateResult::Gone) {
            toasts->logBlocked(where, u"Die Rechnung wurde inzwischen gelöscht."_qs);
            co_return false;
        }
        if (replaced != UpdateResult::Updated && replaced != UpdateResult::Changed) {
            toasts->logError(where, u"Rechnungsposten konnten nicht gespeichert werden."_qs);
            co_return false;
        }
        // What was typed stays in the editor until it is left or reopened.
        if (replaced == UpdateResult::Changed)
            toasts->logBlocked(where,
                               u"Die Rechnung wurde inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs);
        std::vector<InvoiceItem> storedItems;
        for (const InvoiceItem& item : co_await save.children->getAllForParent<InvoiceItem>(*saved.id))
            if (!item.deleted) storedItems.push_back(item);
        // The stored lines with their ids at once: a later failure leaves the next save starting from them.
        if (replaced == UpdateResult::Updated) outcome.lines = inStoredOrder(storedItems);
        // The total goes with the lines the backend holds now (another desk's lines among them, or only
        // theirs when these were refused).
        if (const qint64 storedTotal = totalOf(storedItems); storedTotal != saved.totalCents) {
            Invoice totalled = saved;
            totalled.totalCents = storedTotal;
            if (!start.invoice || start.invoice->totalCents != storedTotal) totalled.datevExportedAt = std::nullopt;
            if (co_await save.entities->update(totalled, saved)) saved = totalled;
        }
        outcome.invoice = saved;
        if (replaced == UpdateResult::Changed) co_return false;

        co_await markNonBillable(save.entities, appointmentsToMarkNonBillable(save.noShowAppointmentId,
                                                                              start.billableAppointments, *outcome.lines));
        if (const std::optional<QString> reason = invoiceTotalMismatchReason(total, qint64(items.size()), total))
            toasts->logBlocked(where, u"Rechnungsentwurf gespeichert. "_qs + *reason);
        else
            toasts->logInfo(where, u"Rechnungsentwurf gespeichert."_qs);
        outcome.saved = true;
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    debugLog(u"❌ saveInvoiceDraft failed: "_qs + failureLogText(error));
    toasts->logError(where, u"Rechnung konnte nicht gespeichert werden."_qs);
    co_return false;
}

}  // namespace halvex
