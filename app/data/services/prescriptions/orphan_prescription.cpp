/*
 * Looks through all prescriptions for a holder that can be reused and stores a new one only when
 * none is found. The first match in the order delivered by the entity service wins.
 */
#include "data/services/prescriptions/orphan_prescription.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"
#include "data/entities/db/invoice.h"
#include "data/services/universal/universal_entity_service.h"

#include <algorithm>

namespace halvex {

QCoro::Task<std::optional<Prescription>> findOrCreateOrphanPrescription(UniversalEntityService& entities,
                                                                        qint64 officeId, qint64 patientId) {
    const std::vector<Prescription> prescriptions = co_await entities.getAll<Prescription>();
    const std::vector<Invoice> invoices = co_await entities.getAll<Invoice>();
    for (const Prescription& p : prescriptions) {
        // The office is not compared: officeId only goes into a newly created holder.
        if (p.deleted || !p.isOrphan() || p.patientId != patientId || !p.id) continue;
        // An invoice that is deleted or does not count as billed leaves the holder usable.
        const bool billed = std::any_of(invoices.begin(), invoices.end(), [&](const Invoice& i) {
            return !i.deleted && i.prescriptionId == p.id && invoiceCountsAsBilled(i);
        });
        if (!billed) co_return p;
    }
    Prescription holder;
    // This type is what marks the prescription as an orphan, so that later calls can find it
    // again.
    holder.type = u"orphan"_qs;
    holder.createdAt = Clock::now();
    holder.patientId = patientId;
    holder.officeId = officeId;
    co_return co_await entities.add(holder);
}

}  // namespace halvex
