/*
 * Works out what an invoice draft puts into storage: the payer type, moved service dates,
 * appointment ids and item rows, and which appointments are to be marked non-billable. The
 * functions share no state and write nothing themselves; each returns a new value from its
 * arguments. Lines become rows through invoiceItemsToStore and return through linesOfItems. A
 * dunning fee booked in the meantime is among the rows only if withServerBookedItems has run on
 * the lines first.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_draft.h"

#include "data/services/backend/backend_exception.h"

#include <algorithm>

namespace halvex::invoice_editor {

// The text is trimmed and lowercased first, so the literals compared with it must be lowercase.
// Exact names go before the substring test; "privatpatient" contains neither "self" nor "selbst"
// and is caught only by the list. Unknown text such as "private" ends as insurance, while missing
// or blank text means self-pay.
QString normalizePayerType(const std::optional<QString>& text) {
    const QString t = text.value_or(QString()).trimmed().toLower();
    if (t.isEmpty()) return u"self_pay"_qs;
    if (t == u"professionalassociation" || t == u"bg") return u"accident_insurer"_qs;
    for (const char16_t* selfPay : {u"selfpayer", u"self_pay", u"self_payer", u"selbstzahler", u"privatpatient"})
        if (t == QStringView(selfPay)) return u"self_pay"_qs;
    if (t.contains(u"self") || t.contains(u"selbst")) return u"self_pay"_qs;
    return u"insurance"_qs;
}

Timestamp localDay(const Timestamp& instant) { return Timestamp::localMidnight(instant.toLocal().date()); }

std::optional<QString> serviceDatesForInvoice(const std::vector<Timestamp>& starts,
                                              const std::optional<std::vector<Timestamp>>& chosen) {
    // Dates and starts are paired by index, so the equal size also keeps the loop below within
    // bounds.
    if (!chosen || chosen->size() != starts.size()) return std::nullopt;
    bool moved = false;
    // Compares local days, not instants: a chosen midnight and a start at 08:30 on the same day
    // count as unmoved.
    for (std::size_t i = 0; i < starts.size(); ++i)
        if ((*chosen)[i].toLocal().date() != starts[i].toLocal().date()) moved = true;
    if (!moved) return std::nullopt;
    std::vector<Timestamp> days;
    // One moved date stores the whole list, which keeps each position tied to its appointment.
    for (const Timestamp& d : *chosen) days.push_back(localDay(d));
    return Invoice::encodeServiceDates(days);
}

std::vector<qint64> invoicedAppointmentIds(std::optional<qint64> noShowAppointmentId,
                                           const std::vector<AppointmentWithDetails>& billable) {
    if (noShowAppointmentId) return {*noShowAppointmentId};
    std::vector<qint64> ids;
    // Appointments without an id are skipped, so the result can be shorter than the input.
    for (const AppointmentWithDetails& a : billable)
        if (a.appointment.id) ids.push_back(*a.appointment.id);
    return ids;
}

std::vector<InvoiceLineDraft> withServerBookedItems(const std::vector<InvoiceLineDraft>& lines,
                                                    const std::vector<InvoiceItem>& stored) {
    // A fee already among the lines wins over the stored one; appending it as well would charge it
    // twice.
    if (std::any_of(lines.begin(), lines.end(), [](const InvoiceLineDraft& l) { return l.isServerBooked(); }))
        return lines;
    std::vector<InvoiceLineDraft> out = lines;
    for (const InvoiceItem& item : stored)
        if (!item.deleted && isDunningFeeDescription(item.description)) out.push_back(InvoiceLineDraft::fromItem(item));
    return out;
}

std::vector<InvoiceItem> invoiceItemsToStore(const std::vector<InvoiceLineDraft>& lines, qint64 invoiceId,
                                             qint64 officeId, const Timestamp& createdAt) {
    std::vector<InvoiceItem> items;
    items.reserve(lines.size());
    // A new line's empty id is passed on as it is. The total is computed here from the line, for
    // example 3 x 2500 = 7500 cents.
    for (const InvoiceLineDraft& l : lines)
        items.push_back({.id = l.itemId,
                         .invoiceId = invoiceId,
                         .officeId = officeId,
                         .appointmentId = l.appointmentId,
                         .description = l.description,
                         .quantity = l.quantity,
                         .unitPriceCents = l.unitPriceCents,
                         .totalCents = l.amountCents(),
                         .createdAt = createdAt,
                         .deleted = false});
    return items;
}

// Leaves no row out, not even a deleted one.
std::vector<InvoiceLineDraft> linesOfItems(const std::vector<InvoiceItem>& items) {
    std::vector<InvoiceLineDraft> lines;
    lines.reserve(items.size());
    for (const InvoiceItem& item : items) lines.push_back(InvoiceLineDraft::fromItem(item));
    return lines;
}

std::vector<qint64> appointmentsToMarkNonBillable(std::optional<qint64> noShowAppointmentId,
                                                  const std::vector<AppointmentWithDetails>& billable,
                                                  const std::vector<InvoiceLineDraft>& lines) {
    std::vector<qint64> ids;
    // Keeps the first occurrence, so a no-show appointment that is also billed stays in front.
    auto add = [&ids](qint64 id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    };
    if (noShowAppointmentId) add(*noShowAppointmentId);
    for (const AppointmentWithDetails& a : billable) {
        const QString& status = a.appointment.status;
        if (!a.appointment.id || (status != u"didNotShowUp" && status != u"canceledLate")) continue;
        const qint64 id = *a.appointment.id;
        // A line without an appointment never equals an id, so free lines mark nothing.
        if (std::any_of(lines.begin(), lines.end(), [id](const InvoiceLineDraft& l) { return l.appointmentId == id; }))
            add(id);
    }
    return ids;
}

QString failureLogText(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to learn the exception's type. A null pointer throws nothing and
        // falls through to the last return.
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        // Indexed by the numeric value of kind, so the names must keep the order of the enum, and
        // a new kind needs an entry here.
        static const char16_t* const kinds[] = {u"network", u"auth", u"rest", u"function"};
        return u"backend "_qs + QString::fromUtf16(kinds[int(e.kind)]) + u" status "_qs + QString::number(e.status) +
               (e.code ? u" code "_qs + *e.code : QString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return u"unknown failure"_qs;
}

}  // namespace halvex::invoice_editor
