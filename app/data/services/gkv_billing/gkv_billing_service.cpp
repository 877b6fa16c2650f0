/*
 * Works out which prescriptions can be billed, stores them as billing runs and produces the CSV
 * text of a run. Both ways into compute() load the same records and differ in their filter:
 * computeBillable() excludes ids held by runs, computeForPrescriptionIds() admits only those of
 * one run. createRun() takes prescriptions already computed and stores the run before it builds
 * the file; rebuildCsv() computes them anew. After a wait, the longer coroutines check m_alive
 * before they use a member again.
 */
#include "data/services/gkv_billing/gkv_billing_service.h"

#include "core/clock.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QRegularExpression>

#include <algorithm>

namespace halvex {

// Entries that are no number or do not fit into qint64 are skipped: "12", "x7", "15" gives 12 and
// 15. Order and duplicates are kept.
std::vector<qint64> gkvRunPrescriptionIds(const GkvBillingRun& run) {
    std::vector<qint64> ids;
    for (const QString& text : run.prescriptionIds) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        if (ok) ids.push_back(id);
    }
    return ids;
}

QString GkvBillingService::fileName(const GkvBillingRun& run) {
    static const QRegularExpression unsafe(u"[^A-Za-z0-9_.-]"_qs);
    // Cleaned before the test for empty, so an IK made up only of removed characters also becomes
    // "ohne-ik". A run number "12/7" turns into "127".
    QString ik = run.insurerIk.value_or(QString());
    ik.remove(unsafe);
    QString number = run.runNumber();
    number.remove(unsafe);
    return u"gkv_abrechnung_"_qs + number + u'_' + (ik.isEmpty() ? u"ohne-ik"_qs : ik) + u'_' +
           run.createdAt.toLocal().toQDateTime().toString(u"yyyyMMdd"_qs) + u".csv"_qs;
}

namespace {

// Throws when the service has gone while its coroutine waited; touches nothing of the service.
void checkAlive(const std::weak_ptr<bool>& alive) {
    // The exception ends the waiting coroutine and reaches whoever awaits it.
    if (alive.expired()) throw std::runtime_error("GKV billing service closed");
}

}  // namespace

QCoro::Task<std::vector<GkvBillablePrescription>> GkvBillingServiceImpl::compute(
    std::unordered_set<qint64> excluded, std::optional<std::unordered_set<qint64>> only) {
    // Taken before the first wait, while the service surely exists; the local copy stays valid in
    // the coroutine after the service is gone.
    const std::weak_ptr<bool> alive = m_alive;
    std::vector<Prescription> prescriptions = co_await m_entities.getAll<Prescription>();
    checkAlive(alive);
    const std::vector<Appointment> appointments = co_await m_entities.getAll<Appointment>();
    checkAlive(alive);
    const std::vector<AppointmentTreatment> links = co_await m_links.getAll();
    checkAlive(alive);
    const std::vector<Treatment> treatments = co_await m_entities.getAll<Treatment>();
    checkAlive(alive);
    const std::vector<GkvTariff> tariffs = co_await m_entities.getAll<GkvTariff>();
    checkAlive(alive);
    const std::vector<Patient> patients = co_await m_entities.getAll<Patient>();
    checkAlive(alive);
    // No check follows this last read, since the rest works on locals only.
    const std::vector<HealthInsurer> insurers = co_await m_entities.getAll<HealthInsurer>();
    // An empty set is not the same as nullopt: it drops every prescription, while nullopt keeps
    // them all. Prescriptions without an id cannot be matched and are dropped too.
    if (only)
        std::erase_if(prescriptions, [&](const Prescription& p) { return !p.id || !only->count(*p.id); });
    co_return GkvBilling::computeBillable(excluded, links, appointments, insurers, patients, prescriptions, tariffs,
                                          treatments);
}

QCoro::Task<std::vector<GkvBillablePrescription>> GkvBillingServiceImpl::computeBillable() {
    // The runs are read after the records they exclude, as one more read of the cache.
    const std::weak_ptr<bool> alive = m_alive;
    // Ids held by a rejected run are not collected, so those prescriptions can be billed again.
    std::unordered_set<qint64> excluded;
    for (const GkvBillingRun& run : co_await m_entities.getAll<GkvBillingRun>())
        if (run.status != u"rejected")
            for (qint64 id : gkvRunPrescriptionIds(run)) excluded.insert(id);
    // The loop above touches only locals, so the check is needed just before compute(), which uses
    // the members.
    checkAlive(alive);
    co_return co_await compute(std::move(excluded), std::nullopt);
}

QCoro::Task<std::vector<GkvBillablePrescription>> GkvBillingServiceImpl::computeForPrescriptionIds(GkvBillingRun run) {
    const std::vector<qint64> ids = gkvRunPrescriptionIds(run);
    // Nothing is excluded here: the run's own prescriptions are the ones wanted, although the run
    // holds them.
    co_return co_await compute({}, std::unordered_set<qint64>(ids.begin(), ids.end()));
}

QCoro::Task<std::optional<GkvCreatedRun>> GkvBillingServiceImpl::createRun(
    std::vector<GkvBillablePrescription> prescriptions) {
    // Filters before anything is read or stored. The same reduced list later gives the ids, the
    // sums and the CSV, so run and file agree.
    std::erase_if(prescriptions, [](const GkvBillablePrescription& b) { return !b.isReady() || !b.prescription.id; });
    if (prescriptions.empty()) co_return std::nullopt;
    const std::weak_ptr<bool> alive = m_alive;
    const qint64 officeId = co_await m_office.getOfficeId();
    checkAlive(alive);
    const std::optional<Office> office = co_await m_office.getOffice();
    checkAlive(alive);

    // Insurer name and IK are read from the first ready prescription alone, so the list should
    // belong to one insurer.
    GkvBillingRun run{.officeId = officeId,
                      .createdAt = Clock::now(),
                      .insurerName = prescriptions.front().insurerName,
                      .insurerIk = prescriptions.front().insurerIk,
                      .status = u"created"_qs};
    for (const GkvBillablePrescription& b : prescriptions) {
        run.prescriptionIds << QString::number(*b.prescription.id);
        // Sums are kept in whole cents: 1250 and 830 add up to 2080, with no rounding.
        run.totalCents += b.totalCents();
        run.coPaymentCents += b.coPaymentCents;
    }
    std::optional<GkvBillingRun> stored = co_await m_entities.add(std::move(run));
    // Without a stored run no file is handed out.
    if (!stored) co_return std::nullopt;
    // This is the practice's own IK, not the insurer's; it is empty when the office or its IK is
    // unknown.
    const QString ik = office ? office->ik.value_or(QString()) : QString();
    co_return GkvCreatedRun{.csv = GkvBilling::buildExportCsv(prescriptions, ik), .run = std::move(*stored)};
}

QCoro::Task<std::vector<GkvBillingRun>> GkvBillingServiceImpl::loadRuns() {
    std::vector<GkvBillingRun> runs = co_await m_entities.getAll<GkvBillingRun>();
    std::erase_if(runs, [](const GkvBillingRun& r) { return r.deleted; });
    // The comparison is reversed to put the newest run first.
    std::sort(runs.begin(), runs.end(), [](const GkvBillingRun& a, const GkvBillingRun& b) { return a.createdAt > b.createdAt; });
    co_return runs;
}

QCoro::Task<bool> GkvBillingServiceImpl::updateRunStatus(GkvBillingRun run, QString status) {
    if (!run.id) throw std::logic_error("A billing run needs an id to change its status.");
    // Only the status is sent, so other values in the caller's copy of the run, even outdated
    // ones, are not written.
    co_return co_await m_entities.updateFields<GkvBillingRun>(*run.id, Json{{"status", status.toStdString()}});
}

QCoro::Task<QString> GkvBillingServiceImpl::rebuildCsv(GkvBillingRun run) {
    const std::weak_ptr<bool> alive = m_alive;
    const std::optional<Office> office = co_await m_office.getOffice();
    checkAlive(alive);
    // Uses the current records, so the text can differ from the first file if prescriptions,
    // tariffs or patients have changed since.
    const std::vector<GkvBillablePrescription> prescriptions = co_await computeForPrescriptionIds(std::move(run));
    co_return GkvBilling::buildExportCsv(prescriptions, office ? office->ik.value_or(QString()) : QString());
}

}  // namespace halvex
