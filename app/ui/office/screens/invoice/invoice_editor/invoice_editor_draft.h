#pragma once

#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace halvex::invoice_editor {

// The rules of storing the editor's draft: what the invoice row and its lines hold.

// "self_pay", "accident_insurer" or "insurance" for a stored insured type or payer text.
QString normalizePayerType(const std::optional<QString>& text);

// The calendar day of an instant, as local midnight.
Timestamp localDay(const Timestamp& instant);
// The chosen dates as stored text ("yyyy-MM-dd" of their local days) when there are as many as
// starts and one lies on another day than its appointment; none otherwise: the appointments' own
// days are never stored.
std::optional<QString> serviceDatesForInvoice(const std::vector<Timestamp>& starts,
                                              const std::optional<std::vector<Timestamp>>& chosen);

// The appointments an invoice without prescription names in its metadata: the missed appointment
// alone for a no-show fee, else the billed appointments.
std::vector<qint64> invoicedAppointmentIds(std::optional<qint64> noShowAppointmentId,
                                           const std::vector<AppointmentWithDetails>& billable);

// The lines followed by the live dunning fees among the stored items, unless a line is one itself.
std::vector<InvoiceLineDraft> withServerBookedItems(const std::vector<InvoiceLineDraft>& lines,
                                                    const std::vector<InvoiceItem>& stored);

// One stored row per line, in order, all with the same creation time; the text as typed.
std::vector<InvoiceItem> invoiceItemsToStore(const std::vector<InvoiceLineDraft>& lines, qint64 invoiceId,
                                             qint64 officeId, const Timestamp& createdAt);
// The rows turned back into lines (new lines stay without id).
std::vector<InvoiceLineDraft> linesOfItems(const std::vector<InvoiceItem>& items);

// The appointments whose missed or late-cancelled fee is invoiced, without duplicates: the no-show
// appointment first, then each such billed appointment a line names.
std::vector<qint64> appointmentsToMarkNonBillable(std::optional<qint64> noShowAppointmentId,
                                                  const std::vector<AppointmentWithDetails>& billable,
                                                  const std::vector<InvoiceLineDraft>& lines);

// What a debug line or crash report may say of a failure: a backend failure's kind, status and
// code, never its message; a local failure's text.
QString failureLogText(const std::exception_ptr& error);

}  // namespace halvex::invoice_editor
