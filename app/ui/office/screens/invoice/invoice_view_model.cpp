#include "ui/office/screens/invoice/invoice_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/office/office_service.h"

#include <QPointer>

namespace halvex {

InvoiceViewModel::InvoiceViewModel(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<GkvBillingService>()) m_billing = &registry.get<GkvBillingService>();
    if (registry.isRegistered<OfficeService>()) m_office = &registry.get<OfficeService>();
    m_timer.setSingleShot(true);
    m_timer.setInterval(kRefreshDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)recomputeGkvCounters(); });
}

void InvoiceViewModel::setServices(GkvBillingService* billing, OfficeService* office) {
    m_billing = billing;
    m_office = office;
}

void InvoiceViewModel::refreshGkvBillable() {
    if (!m_timer.isActive()) m_timer.start();
}

QCoro::Task<void> InvoiceViewModel::recomputeGkvCounters() {
    QPointer<InvoiceViewModel> self(this);
    int ready = 0, notReady = 0;
    qint64 total = 0;
    try {
        if (!m_billing || !m_office) co_return;
        const std::optional<Office> office = co_await m_office->getOffice();
        if (!self) co_return;
        // A practice without the flag bills statutory insurance.
        if (!office || office->gkvEnabled.value_or(true)) {
            for (const GkvBillablePrescription& b : co_await m_billing->computeBillable()) {
                if (b.isReady()) ++ready, total += b.totalCents();
                else ++notReady;
            }
        }
    } catch (const std::exception& e) {
        debugLog(u"⚠️ GKV-Zähler: "_qs + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self) co_return;
    m_ready = ready;
    m_readyTotal = total;
    m_notReady = notReady;
    Q_EMIT gkvCountersChanged();
}

}  // namespace halvex
