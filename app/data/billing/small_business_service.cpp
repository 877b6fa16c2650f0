/*
 * Takes the current local year from the clock, loads the four lists one after another and leaves
 * the counting to smallBusinessUsageForYear.
 */
#include "data/billing/small_business_service.h"

#include "core/clock.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

QCoro::Task<SmallBusinessUsage> SmallBusinessService::usageForYear() {
    // Read before the first co_await, so the year stays the same even if it changes while a read
    // is pending.
    const int year = Clock::now().toLocal().date().year();
    const std::vector<AppointmentWithDetails> appointments = co_await m_appointments();
    const std::vector<Prescription> prescriptions = co_await m_entities.getAll<Prescription>();
    const std::vector<Invoice> invoices = co_await m_entities.getAll<Invoice>();
    const std::vector<InvoiceItem> items = co_await m_invoiceItems.getAll();
    co_return smallBusinessUsageForYear(appointments, items, invoices, prescriptions, year);
}

}  // namespace halvex
