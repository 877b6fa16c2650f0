#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace halvex {

class GkvBillingService;
class OfficeService;

// The invoice area's counters of statutory billing: ready prescriptions, their sum and the ones that
// still lack data.
class InvoiceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int gkvReadyCount READ gkvReadyCount NOTIFY gkvCountersChanged)
    Q_PROPERTY(qint64 gkvReadyTotalCents READ gkvReadyTotalCents NOTIFY gkvCountersChanged)
    Q_PROPERTY(int gkvNotReadyCount READ gkvNotReadyCount NOTIFY gkvCountersChanged)
public:
    static constexpr int kRefreshDelayMs = 400;

    explicit InvoiceViewModel(QObject* parent = nullptr);
    void setServices(GkvBillingService* billing, OfficeService* office);

    int gkvReadyCount() const { return m_ready; }
    qint64 gkvReadyTotalCents() const { return m_readyTotal; }
    int gkvNotReadyCount() const { return m_notReady; }

    // One recomputation 400 ms later unless one is pending; a failure is only logged.
    Q_INVOKABLE void refreshGkvBillable();
    QCoro::Task<void> recomputeGkvCounters();

Q_SIGNALS:
    void gkvCountersChanged();

private:
    GkvBillingService* m_billing = nullptr;
    OfficeService* m_office = nullptr;
    QTimer m_timer;
    int m_ready = 0;
    qint64 m_readyTotal = 0;
    int m_notReady = 0;
};

}  // namespace halvex
