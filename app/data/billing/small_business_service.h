#pragma once

#include "data/billing/small_business.h"
#include "data/entities/db/appointment_with_details.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace halvex {

class UniversalEntityService;
namespace db {
class InvoiceItemDao;
}

// The small-business revenue of the current year from the local cache.
class SmallBusinessService {
public:
    // The first list of the shared appointments-with-details stream (deleted appointments included).
    using AppointmentsSource = std::function<QCoro::Task<std::vector<AppointmentWithDetails>>()>;

    SmallBusinessService(AppointmentsSource appointments, UniversalEntityService& entities,
                         db::InvoiceItemDao& invoiceItems)
        : m_appointments(std::move(appointments)), m_entities(entities), m_invoiceItems(invoiceItems) {}

    // The usage of the device's current local year. A failing read reaches the caller.
    QCoro::Task<SmallBusinessUsage> usageForYear();

private:
    AppointmentsSource m_appointments;
    UniversalEntityService& m_entities;
    db::InvoiceItemDao& m_invoiceItems;
};

}  // namespace halvex
