#include "data/billing/invoice_cancellation_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/billing/invoice_rules.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/invoice_item.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <algorithm>

namespace halvex {

namespace {

QString normalized(const QString& s) { return s.trimmed().toLower(); }

std::optional<QString> textOf(const Json& row, const char* key) {
    if (!row.is_object() || !row.contains(key) || !row[key].is_string()) return std::nullopt;
    return QString::fromStdString(row[key].get<std::string>());
}

// The backend's refusal of a second cancellation.
bool isAlreadyCancelled(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        return e.hint.value_or(QString()) == u"already_cancelled"_qs;
    } catch (...) {
    }
    return false;
}

}  // namespace

std::optional<QString> InvoiceCancellationService::blockedReason(const Invoice& invoice) {
    const QString status = normalized(invoice.status);
    if (invoice.deleted) return u"Die Rechnung wurde gelöscht."_qs;
    if (normalized(invoice.type) == u"storno"_qs) return u"Eine Stornorechnung lässt sich nicht noch einmal stornieren."_qs;
    if (status == u"cancelled"_qs) return u"Die Rechnung wurde bereits storniert."_qs;
    if (status != u"issued"_qs && status != u"paid"_qs)
        return u"Nur eine gestellte Rechnung wird storniert — ein Entwurf wird einfach weiter bearbeitet."_qs;
    return std::nullopt;
}

QCoro::Task<InvoiceCancellationResult> InvoiceCancellationService::cancel(Invoice invoice) {
    if (auto reason = blockedReason(invoice)) co_return InvoiceCancellationResult{.error = reason};
    if (!invoice.id) co_return InvoiceCancellationResult{.error = u"Die Rechnung konnte nicht zugeordnet werden."_qs};
    const qint64 targetId = *invoice.id;
    std::exception_ptr error;
    std::optional<Invoice> storno;
    std::vector<qint64> released;
    try {
        std::vector<InvoiceItem> lines;
        for (InvoiceItem& line : co_await m_children.getAllForParent<InvoiceItem>(targetId))
            if (!line.deleted) lines.push_back(std::move(line));
        std::vector<qint64> appointmentIds;
        for (const InvoiceItem& line : lines)
            if (line.appointmentId) appointmentIds.push_back(*line.appointmentId);

        BackendClient& backend = m_entities.client();
        const Json reserved = co_await backend.rpc(u"reserve_storno_invoice_id"_qs);
        if (!reserved.is_number_integer())
            co_return InvoiceCancellationResult{.error = u"Die Stornorechnung konnte nicht angelegt werden."_qs};
        const qint64 stornoId = reserved.get<qint64>();

        // The enciphered texts travel as the records' own backend rows write them.
        const Timestamp now = Clock::now();
        const Invoice draft{.officeId = invoice.officeId,
                            .patientId = invoice.patientId,
                            .prescriptionId = invoice.prescriptionId,
                            .createdAt = now,
                            .payerType = invoice.payerType,
                            .type = u"storno"_qs,
                            .status = u"issued"_qs,
                            .currency = invoice.currency,
                            .totalCents = -invoice.totalCents,
                            .notes = encodeInvoiceMetadata(appointmentIds, targetId),
                            .issuedAt = now};
        Invoice cancelled = invoice;
        cancelled.status = u"cancelled"_qs;
        cancelled.notes =
            encodeInvoiceMetadata(decodeInvoiceMetadata(invoice.notes).appointmentIds, std::nullopt, stornoId);
        Json descriptions = Json::object();
        for (const InvoiceItem& line : lines) {
            if (!line.id) continue;
            const InvoiceItem negated{.invoiceId = stornoId,
                                      .officeId = line.officeId,
                                      .appointmentId = line.appointmentId,
                                      .description = u"Storno: "_qs + line.description,
                                      .quantity = line.quantity,
                                      .unitPriceCents = -line.unitPriceCents,
                                      .totalCents = -line.totalCents,
                                      .createdAt = now};
            descriptions[std::to_string(*line.id)] = negated.toJson()["description"];
        }
        const Json answer = co_await backend.rpc(u"cancel_invoice"_qs,
                                                 Json{{"p_invoice_id", targetId},
                                                      {"p_storno_id", stornoId},
                                                      {"p_storno_notes", draft.toJson()["notes"]},
                                                      {"p_target_notes", cancelled.toJson()["notes"]},
                                                      {"p_descriptions", descriptions}});
        if (!answer.is_object() || !answer.contains("storno") || !answer["storno"].is_object() ||
            !answer["storno"].contains("id"))
            co_return InvoiceCancellationResult{.error = u"Die Stornorechnung konnte nicht angelegt werden."_qs};
        if (textOf(answer.value("target", Json()), "status").value_or(QString()) != u"cancelled"_qs)
            co_return InvoiceCancellationResult{.error = u"Die Rechnung konnte nicht als storniert markiert werden."_qs};

        // The stored rows into the cache, as the sync engine's own writes.
        auto& invoices = m_entities.getConfig<Invoice>();
        storno = invoices.fromJson(answer["storno"]);
        const Invoice target = invoices.fromJson(answer["target"]);
        co_await invoices.dao->insertAll({*storno, target});
        m_entities.rememberOwnWrite(invoices.tableName, answer["storno"]);
        m_entities.rememberOwnWrite(invoices.tableName, answer["target"]);
        m_entities.noteLocalWrites(invoices.tableName, {stornoId, targetId});
        auto& items = m_children.getOneToManyConfig<InvoiceItem>();
        const Json& stored = answer.value("items", Json::array());
        if (stored.is_array() && !stored.empty()) {
            std::vector<InvoiceItem> records;
            std::vector<qint64> ids;
            for (const Json& row : stored) {
                records.push_back(items.fromJson(row));
                if (records.back().id) ids.push_back(*records.back().id);
                m_children.rememberOwnWrite(items.tableName, row);
            }
            co_await items.dao->insertAll(std::move(records));
            m_children.noteLocalWrites(items.tableName, ids);
        }
        for (qint64 id : appointmentIds)
            if (std::find(released.begin(), released.end(), id) == released.end()) released.push_back(id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (isAlreadyCancelled(error)) co_return InvoiceCancellationResult{.error = u"Die Rechnung wurde bereits storniert."_qs};
        debugLog(u"❌ Storno fehlgeschlagen: "_qs + failureMessage(error));
        co_return InvoiceCancellationResult{.error = u"Die Rechnung konnte nicht storniert werden."_qs};
    }
    co_await releaseAppointments(std::move(released));
    co_return InvoiceCancellationResult{.stornoInvoice = storno};
}

QCoro::Task<void> InvoiceCancellationService::releaseAppointments(std::vector<qint64> appointmentIds) {
    for (const qint64 id : appointmentIds) {
        QString failure;
        try {
            const auto first = co_await m_entities.observeById<Appointment>(id).first();
            const std::optional<Appointment> appointment = first ? *first : std::nullopt;
            if (!appointment || !appointment->nonBillable) continue;
            Appointment freed = *appointment;
            freed.nonBillable = false;
            if (!co_await m_entities.update(freed, *appointment)) failure = u"nicht gespeichert"_qs;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            debugLog(u"❌ Termin "_qs + QString::number(id) + u" freigeben fehlgeschlagen: "_qs + failure);
    }
}

}  // namespace halvex
