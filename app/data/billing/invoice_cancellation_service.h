#pragma once

#include "data/entities/db/invoice.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class UniversalEntityService;
class UniversalOneToManyService;

// The outcome of one cancellation: exactly one of the two is set.
struct InvoiceCancellationResult {
    std::optional<Invoice> stornoInvoice;  // the storno invoice, with its public number
    std::optional<QString> error;          // the reason shown to the user
};

// Takes an issued invoice back by a storno invoice. The backend procedure `cancel_invoice` creates the
// storno invoice with its negated lines and its number and marks the target cancelled in one
// transaction, and refuses an invoice that a storno invoice already cancels; afterwards the no-show
// appointments that the target billed are released.
class InvoiceCancellationService {
public:
    InvoiceCancellationService(UniversalEntityService& entities, UniversalOneToManyService& children)
        : m_entities(entities), m_children(children) {}

    // Why the invoice cannot be cancelled; none for an issued or paid invoice.
    static std::optional<QString> blockedReason(const Invoice& invoice);

    // Never throws.
    QCoro::Task<InvoiceCancellationResult> cancel(Invoice invoice);

private:
    QCoro::Task<void> releaseAppointments(std::vector<qint64> appointmentIds);

    UniversalEntityService& m_entities;
    UniversalOneToManyService& m_children;
};

}  // namespace halvex
