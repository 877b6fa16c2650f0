#pragma once

#include "data/billing/gkv/gkv_billing.h"
#include "data/entities/db/gkv_billing_run.h"
#include "data/entities/db/office.h"
#include "data/entities/db/treatment.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class GkvBillingService;
class OfficeService;

// The GKV billing tab of the invoice area: the billable statutory prescriptions by insurer, the runs and
// their actions. It shows the data of its last load and does not observe the cache.
class InvoiceGkvTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool ikMissing READ ikMissing NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(QVariantList runs READ runs NOTIFY changed)
    Q_PROPERTY(QString runsSubtitle READ runsSubtitle NOTIFY changed)
public:
    explicit InvoiceGkvTabModel(QObject* parent = nullptr);

    // The services of the registry unless given (tests, pictures).
    void setServices(GkvBillingService* billing, OfficeService* office);
    // Called after a run was created or its status set (the invoice area's counters).
    void setRunsChangedCallback(std::function<void()> callback) { m_runsChanged = std::move(callback); }
    // The practice's treatment of an id (the registry's cache unless given).
    void setTreatmentLookup(std::function<QCoro::Task<std::optional<Treatment>>(qint64)> lookup) {
        m_treatmentById = std::move(lookup);
    }

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool ikMissing() const;
    QVariantList groups() const;
    QVariantList runs() const;
    QString runsSubtitle() const;

    // The item the toasts belong to; the tab counts as gone once it is destroyed.
    Q_INVOKABLE void attach(QObject* view);
    Q_INVOKABLE void reload() { (void)load(); }
    Q_INVOKABLE void createRunForGroup(int group) { (void)createRun(group); }
    Q_INVOKABLE void setRunStatusAt(int run, const QString& status) { (void)setRunStatus(run, status); }
    Q_INVOKABLE void downloadRunAt(int run) { (void)downloadRun(run); }
    // The editor of the row's first treatment without a position number.
    Q_INVOKABLE void openUnnumberedTreatment(int group, int row) { (void)openTreatment(group, row); }

    QCoro::Task<void> load();
    QCoro::Task<void> createRun(int group);
    QCoro::Task<void> setRunStatus(int run, QString status);
    QCoro::Task<void> downloadRun(int run);
    QCoro::Task<void> openTreatment(int group, int row);

    // The billable list grouped by IK, else by the lower-cased insurer name, in order of first occurrence.
    static std::vector<std::vector<GkvBillablePrescription>> groupsOf(const std::vector<GkvBillablePrescription>& list);
    static QString prescriptionCount(qint64 n);
    // EF BB BF and the UTF-8 text through the save dialog; false when the user gave up.
    static QCoro::Task<bool> saveCsv(QString csv, QString fileName);

Q_SIGNALS:
    void changed();
    // A run was created or its status set.
    void runsEdited();

private:
    bool gone() const { return m_attached && !m_view; }
    void runsChanged() {
        if (m_runsChanged) m_runsChanged();
        Q_EMIT runsEdited();
    }

    GkvBillingService* m_billing = nullptr;
    OfficeService* m_office = nullptr;
    std::function<void()> m_runsChanged;
    std::function<QCoro::Task<std::optional<Treatment>>(qint64)> m_treatmentById;
    QPointer<QObject> m_view;
    bool m_attached = false;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<Office> m_officeRecord;
    std::vector<GkvBillablePrescription> m_billable;
    std::vector<GkvBillingRun> m_runs;
};

}  // namespace halvex
