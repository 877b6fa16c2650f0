#pragma once

#include "data/billing/gkv/gkv_billing.h"
#include "data/entities/db/gkv_billing_run.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class OfficeService;
class UniversalEntityService;
namespace db {
class AppointmentTreatmentDao;
}

// A stored billing run and the text of its file.
struct GkvCreatedRun {
    QString csv;
    GkvBillingRun run;
};

// The statutory billing over the practice's local records: the billable list, the runs and their files.
class GkvBillingService {
public:
    virtual ~GkvBillingService() = default;

    // Every statutory prescription due for billing that no live run (other than a rejected one) holds.
    virtual QCoro::Task<std::vector<GkvBillablePrescription>> computeBillable() = 0;
    // A run of the ready prescriptions (one insert at the backend, which refuses prescriptions that a
    // live run already holds); none when nothing is ready or the insert failed.
    virtual QCoro::Task<std::optional<GkvCreatedRun>> createRun(std::vector<GkvBillablePrescription> prescriptions) = 0;
    // The live runs, newest first.
    virtual QCoro::Task<std::vector<GkvBillingRun>> loadRuns() = 0;
    // True when the backend stored the status.
    virtual QCoro::Task<bool> updateRunStatus(GkvBillingRun run, QString status) = 0;
    // The run's file from today's data.
    virtual QCoro::Task<QString> rebuildCsv(GkvBillingRun run) = 0;

    // "gkv_abrechnung_<run number>_<IK or ohne-ik>_<local creation day yyyyMMdd>.csv"; only
    // [A-Za-z0-9_.-] are kept of the run number and the IK.
    static QString fileName(const GkvBillingRun& run);
};

class GkvBillingServiceImpl final : public GkvBillingService {
public:
    GkvBillingServiceImpl(UniversalEntityService& entities, OfficeService& office, db::AppointmentTreatmentDao& links)
        : m_entities(entities), m_office(office), m_links(links) {}

    QCoro::Task<std::vector<GkvBillablePrescription>> computeBillable() override;
    QCoro::Task<std::optional<GkvCreatedRun>> createRun(std::vector<GkvBillablePrescription> prescriptions) override;
    QCoro::Task<std::vector<GkvBillingRun>> loadRuns() override;
    QCoro::Task<bool> updateRunStatus(GkvBillingRun run, QString status) override;
    QCoro::Task<QString> rebuildCsv(GkvBillingRun run) override;

    // The billing data of the run's own prescriptions from the current records.
    QCoro::Task<std::vector<GkvBillablePrescription>> computeForPrescriptionIds(GkvBillingRun run);

private:
    // Reads the inputs (all prescriptions unless `only` is given) and computes.
    QCoro::Task<std::vector<GkvBillablePrescription>> compute(std::unordered_set<qint64> excluded,
                                                              std::optional<std::unordered_set<qint64>> only);

    UniversalEntityService& m_entities;
    OfficeService& m_office;
    db::AppointmentTreatmentDao& m_links;
    // Expires with the service: a coroutine resumed after a sign-out's reset ends instead of using it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The ids of the run's prescriptions that parse as decimal integers.
std::vector<qint64> gkvRunPrescriptionIds(const GkvBillingRun& run);

}  // namespace halvex
