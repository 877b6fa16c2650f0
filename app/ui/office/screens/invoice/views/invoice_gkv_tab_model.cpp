/*
 * Loads the practice's office record, the billable prescriptions and the billing runs, and turns
 * them into plain maps that the view shows. load() fills the three members that groups(), runs()
 * and ikMissing() read, and changed() tells the view to read them again. The view's group and row
 * indices mean positions in groupsOf(m_billable), so each action forms the groups anew and checks
 * the index before use. Actions outlive their first co_await only by way of a guard on the model
 * and the gone() test on the view. Creating a run goes through a job that does not depend on the
 * tab, and the tab then reloads.
 */
#include "ui/office/screens/invoice/views/invoice_gkv_tab_model.h"

#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/billing/gkv/gkv_co_payment.h"
#include "data/billing/money/money_format.h"
#include "data/di/service_registry.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/office/office_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/document_output.h"

#include <QColor>
#include <QVariantMap>

#include <unordered_map>

namespace halvex {

namespace {

// A free function, so that a billing job can save a file without touching the model, which may be
// destroyed by then. The strings are taken by value because a coroutine must own what it reads
// after a suspension.
QCoro::Task<bool> saveGkvFile(QString csv, QString fileName) {
    co_return co_await DocumentOutput::shared()->save(u"GKV-Abrechnung speichern"_qs, fileName, u"csv"_qs,
                                                      GkvBilling::exportCsvBytes(csv));
}

// What the tab takes over from a billing run once it has ended.
struct GkvRunOutcome {
    // Both flags false means the service answered without a run: a refusal, after which
    // createRun() reloads. After a failed request it keeps the lists as they are.
    bool created = false;
    bool failed = false;  // the request failed (not refused as billed elsewhere)
};

// A billing run held by the confirmed writes: the run created, its file offered while the tab is there
// (else it waits in the list of runs), the outcome told in the tab's context.
QCoro::Task<void> runGkvBilling(GkvBillingService* billing, std::vector<GkvBillablePrescription> ready,
                                QPointer<QObject> where, std::shared_ptr<GkvRunOutcome> outcome, ConfirmedJob* job) {
    // Works on its parameters only, never on the model: the tab may be closed while createRun() is
    // pending. The QPointer then turns null, and the message is given without a context.
    const ToastRef toasts(ToastService::shared());
    std::optional<GkvCreatedRun> created;
    try {
        created = co_await billing->createRun(std::move(ready));
    } catch (const std::exception& e) {
        debugLog(u"❌ Abrechnungslauf erstellen: "_qs + QString::fromUtf8(e.what()));
        outcome->failed = true;
    }
    // A thrown error and a refusal meet here with the same message; only outcome->failed keeps
    // them apart for the tab. Returning now leaves the job without its success mark.
    if (!created) {
        toasts->logError(where.data(), u"Abrechnungslauf konnte nicht erstellt werden."_qs);
        co_return;
    }
    outcome->created = true;
    // The error is kept in a flag so that the user first reads that the run exists and then that
    // its file was not written. A cancelled save returns false without throwing and gives no error
    // message.
    bool saveFailed = false;
    if (job->followed() && where) {
        try {
            co_await saveGkvFile(created->csv, GkvBillingService::fileName(created->run));
        } catch (const std::exception& e) {
            debugLog(u"❌ Exportdatei speichern: "_qs + QString::fromUtf8(e.what()));
            saveFailed = true;
        }
    }
    toasts->logInfo(where.data(), u"Abrechnungslauf "_qs + created->run.runNumber() + u" erstellt."_qs);
    if (saveFailed) toasts->logError(where.data(), u"Exportdatei konnte nicht gespeichert werden."_qs);
    // A failed save does not undo this: the run is stored, and its file can be built again through
    // downloadRun().
    job->setSucceeded(true);
}

// The values are alpha, red, green, blue; fromRgba() keeps the alpha byte.
const QColor kGreen = QColor::fromRgba(0xFF318843);
const QColor kRed = QColor::fromRgba(0xFFC34A36);
const QColor kTeal = QColor::fromRgba(0xFF008EA8);

QString quoted(const QString& s) { return u'"' + s + u'"'; }

// The first treatment of the prescription that lacks its position number; 0 for none.
qint64 unnumberedTreatmentId(const GkvBillablePrescription& b) {
    // A position without a number but also without a treatment id is passed over, as there would
    // be no editor to open. With positions {X0501}, {no number, treatment 12} the result is 12.
    for (const GkvBillingPosition& p : b.positions)
        if (p.positionNumber.isEmpty() && p.treatmentId) return *p.treatmentId;
    return 0;
}

// Readiness is tested before the issue list, since a prescription with mere warnings is still
// ready. That gives three cases: not ready is red with every message, ready without issues is
// green with no tooltip, ready with issues is teal with the messages, one per line.
QVariantMap statusOf(const GkvBillablePrescription& b) {
    QStringList messages;
    for (const GkvValidationIssue& i : b.issues) messages << i.message;
    if (!b.isReady()) return {{u"label"_qs, u"Angaben fehlen"_qs}, {u"color"_qs, kRed}, {u"tooltip"_qs, messages.join(u'\n')}};
    if (b.issues.empty()) return {{u"label"_qs, u"Bereit"_qs}, {u"color"_qs, kGreen}, {u"tooltip"_qs, QString()}};
    return {{u"label"_qs, u"Bereit"_qs}, {u"color"_qs, kTeal}, {u"tooltip"_qs, messages.join(u'\n')}};
}

// A status other than the three named ones, "created" included, ends in the last line.
std::pair<QString, QColor> runStatusOf(const QString& status) {
    if (status == u"submitted") return {u"Eingereicht"_qs, kTeal};
    if (status == u"paid") return {u"Bezahlt"_qs, kGreen};
    if (status == u"rejected") return {u"Abgesetzt"_qs, kRed};
    return {u"Erstellt"_qs, kTeal};
}

}  // namespace

// Services that are not registered leave their pointers null; load() then reports an error instead
// of calling them. The treatment lookup is set only when the entity service is ready, and
// openTreatment() does nothing without it. The lookup searches the full list of treatments by id
// and gives nullopt when none matches.
InvoiceGkvTabModel::InvoiceGkvTabModel(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<GkvBillingService>()) m_billing = &registry.get<GkvBillingService>();
    if (registry.isRegistered<OfficeService>()) m_office = &registry.get<OfficeService>();
    if (registry.isReady<UniversalEntityService>()) {
        UniversalEntityService* entities = &registry.get<UniversalEntityService>();
        m_treatmentById = [entities](qint64 id) -> QCoro::Task<std::optional<Treatment>> {
            for (const Treatment& t : co_await entities->getAll<Treatment>())
                if (t.id == id) co_return t;
            co_return std::nullopt;
        };
    }
}

void InvoiceGkvTabModel::setServices(GkvBillingService* billing, OfficeService* office) {
    m_billing = billing;
    m_office = office;
}

// m_attached remembers that there once was a view. With it gone() can tell a destroyed view
// (pointer null, flag set) from a model that never had one, which goes on working with itself as
// the toast context.
void InvoiceGkvTabModel::attach(QObject* view) {
    m_view = view;
    m_attached = true;
}

QString InvoiceGkvTabModel::prescriptionCount(qint64 n) {
    return n == 1 ? u"1 Rezept"_qs : QString::number(n) + u" Rezepte"_qs;
}

// The prefixes keep an IK and an insurer name that happen to read the same in separate groups. An
// empty IK counts as none. The order must stay stable for a given list, because the view hands
// back indices into this result.
std::vector<std::vector<GkvBillablePrescription>> InvoiceGkvTabModel::groupsOf(
    const std::vector<GkvBillablePrescription>& list) {
    std::vector<std::vector<GkvBillablePrescription>> groups;
    std::unordered_map<QString, std::size_t> index;
    for (const GkvBillablePrescription& b : list) {
        const QString key = b.insurerIk && !b.insurerIk->isEmpty() ? u"ik:"_qs + *b.insurerIk
                                                                  : u"name:"_qs + b.insurerName.toLower();
        // The map holds an index and not a pointer, since emplace_back() may move the groups.
        // groups.size() is read before the new group is added, so it is that group's own index:
        // the first insurer gets 0, the second 1, and a repeated key leaves the stored index
        // alone.
        auto [it, fresh] = index.emplace(key, groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(b);
    }
    return groups;
}

// While loading the answer is false, so the hint does not show before the office record has been
// read. An IK of blanks only counts as missing.
bool InvoiceGkvTabModel::ikMissing() const {
    return !m_loading && (!m_officeRecord || m_officeRecord->ik.value_or(QString()).trimmed().isEmpty());
}

// Built anew on each read from m_billable and m_busy, so a change to either needs changed() to
// reach the view.
QVariantList InvoiceGkvTabModel::groups() const {
    QVariantList out;
    for (const auto& group : groupsOf(m_billable)) {
        // front() is valid because groupsOf() opens a group only together with its first member.
        // Title and IK come from that member; in a group formed by name the others may differ in
        // letter case.
        const GkvBillablePrescription& first = group.front();
        const QString count = prescriptionCount(qint64(group.size()));
        qint64 ready = 0, readyTotal = 0;
        QVariantList rows;
        for (const GkvBillablePrescription& b : group) {
            // The comma puts both the count and the sum under the condition. Prescriptions of
            // 50,00 € (ready), 60,00 € (not ready) and 20,00 € (ready) give "2 abrechnen (70,00
            // €)", while the subtitle still counts three.
            if (b.isReady()) ++ready, readyTotal += b.totalCents();
            const QVariantMap status = statusOf(b);
            rows << QVariantMap{{u"patient"_qs, b.patientName()},
                                {u"date"_qs, b.prescription.date ? gkvFormatDate(b.prescription.date->toLocal()) : u"—"_qs},
                                {u"treatments"_qs, QString::number(b.treatmentCount())},
                                {u"coPayment"_qs, formatPriceListCents(b.coPaymentCents)},
                                {u"amount"_qs, formatPriceListCents(b.totalCents())},
                                {u"statusLabel"_qs, status[u"label"_qs]},
                                {u"statusColor"_qs, status[u"color"_qs]},
                                {u"statusTooltip"_qs, status[u"tooltip"_qs]},
                                {u"unnumberedTreatmentId"_qs, unnumberedTreatmentId(b)}};
        }
        const bool withIk = first.insurerIk && !first.insurerIk->isEmpty();
        out << QVariantMap{
            {u"title"_qs, first.insurerName},
            {u"subtitle"_qs, withIk ? u"IK "_qs + *first.insurerIk + u" · "_qs + count : count + u" · Kostenträger-IK unbekannt"_qs},
            {u"readyCount"_qs, ready},
            {u"insurerUnknown"_qs, !withIk},
            {u"buttonLabel"_qs, m_busy ? u"Bitte warten…"_qs
                                       : QString::number(ready) + u" abrechnen ("_qs + formatPriceListCents(readyTotal) + u')'},
            {u"rows"_qs, rows},
        };
    }
    return out;
}

// The two flags decide which steps a run offers: "created" can be submitted, "submitted" can be
// settled, and any other status allows neither.
QVariantList InvoiceGkvTabModel::runs() const {
    QVariantList out;
    for (const GkvBillingRun& r : m_runs) {
        const auto [label, color] = runStatusOf(r.status);
        out << QVariantMap{{u"number"_qs, r.runNumber()},
                           {u"date"_qs, gkvFormatDate(r.createdAt.toLocal())},
                           {u"insurer"_qs, r.insurerName},
                           {u"count"_qs, QString::number(r.prescriptionIds.size())},
                           {u"claimed"_qs, formatPriceListCents(r.claimedCents())},
                           {u"statusLabel"_qs, label},
                           {u"statusColor"_qs, color},
                           {u"canSubmit"_qs, r.status == u"created"},
                           {u"canSettle"_qs, r.status == u"submitted"}};
    }
    return out;
}

QString InvoiceGkvTabModel::runsSubtitle() const {
    if (m_runs.empty()) return u"Noch keine Abrechnung erstellt"_qs;
    return QString::number(m_runs.size()) + (m_runs.size() == 1 ? u" Lauf"_qs : u" Läufe"_qs);
}

// The results are gathered in locals and moved into the members together at the end, so a failure
// halfway leaves the previous lists whole and never mixes old and new ones. The model may be
// destroyed during each co_await, hence the test of self before the next member is read.
QCoro::Task<void> InvoiceGkvTabModel::load() {
    OwnerGuard<InvoiceGkvTabModel> self(this);
    const ToastRef toasts(ToastService::shared());
    const QPointer<QObject> where = m_view ? m_view.data() : this;
    m_loading = true;
    Q_EMIT changed();
    bool failed = false;
    try {
        // Thrown inside the try block, so that missing services take the same way as a failed
        // request: logged, told to the user, and the loading state ended.
        if (!m_billing || !m_office) throw std::runtime_error("GKV billing services are not registered");
        std::optional<Office> office = co_await m_office->getOffice();
        if (!self) co_return;
        std::vector<GkvBillablePrescription> billable = co_await m_billing->computeBillable();
        if (!self) co_return;
        std::vector<GkvBillingRun> runs = co_await m_billing->loadRuns();
        if (!self || gone()) co_return;
        m_officeRecord = std::move(office);
        m_billable = std::move(billable);
        m_runs = std::move(runs);
    } catch (const std::exception& e) {
        debugLog(u"❌ GKV-Abrechnung laden: "_qs + QString::fromUtf8(e.what()));
        failed = true;
    }
    // Told before the guard is tested: a failure is reported even if the tab has been closed. Up
    // to here the failure path reads locals only.
    if (failed) toasts->logError(where, u"GKV-Abrechnung konnte nicht geladen werden."_qs);
    if (!self || gone()) co_return;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<bool> InvoiceGkvTabModel::saveCsv(QString csv, QString fileName) {
    co_return co_await saveGkvFile(std::move(csv), std::move(fileName));
}

// The ready prescriptions are copied before the dialog opens. What gets billed is therefore
// exactly the number and sum the user confirms, even if a reload replaces m_billable in the
// meantime.
QCoro::Task<void> InvoiceGkvTabModel::createRun(int groupIndex) {
    const auto all = groupsOf(m_billable);
    if (groupIndex < 0 || groupIndex >= int(all.size()) || m_busy || !m_billing) co_return;
    std::vector<GkvBillablePrescription> ready;
    qint64 readyTotal = 0;
    for (const GkvBillablePrescription& b : all[std::size_t(groupIndex)])
        if (b.isReady()) ready.push_back(b), readyTotal += b.totalCents();
    if (ready.empty()) co_return;

    OwnerGuard<InvoiceGkvTabModel> self(this);
    const QPointer<QObject> where = m_view ? m_view.data() : this;
    const std::optional<bool> confirmed = co_await showDialogAlert(DialogAlertArgs{
        .title = u"Abrechnung erstellen?"_qs,
        .message = prescriptionCount(qint64(ready.size())) + u" für "_qs + quoted(ready.front().insurerName) +
                   (ready.size() == 1 ? u" wird"_qs : u" werden"_qs) + u" zu einer Sammelabrechnung über "_qs + formatPriceListCents(readyTotal) +
                   u" zusammengefasst. Die Exportdatei wird anschließend gespeichert und beim Rechenzentrum eingereicht."_qs,
        .maximumWidth = 380,
        .confirmLabel = u"Erstellen"_qs});
    // An empty optional also differs from true, so a dialog closed without an answer stops here.
    // m_busy is tested a second time because another createRun() may have been confirmed while
    // this dialog was open.
    if (!self || gone() || confirmed != true || m_busy) co_return;
    m_busy = true;
    Q_EMIT changed();

    // From here the run, its file and its message are a confirmed job; the tab shows it while it is there.
    auto outcome = std::make_shared<GkvRunOutcome>();
    // The lambda is no coroutine itself; it passes copies to runGkvBilling(), whose frame then
    // owns them. The services pointer is copied for the same reason, so the job never reads
    // m_billing through the model.
    ConfirmedJob* job = ConfirmedWrites::shared().start(
        u"GKV-Abrechnungslauf"_qs,
        [billing = m_billing, ready = std::move(ready), where,
         outcome](ConfirmedJob* j) { return runGkvBilling(billing, ready, where, outcome, j); },
        OwnerGuard<QObject>(this));
    co_await job->untilEnded();
    // If the model is gone there is nothing left to update; the job has given its message itself.
    if (!self) co_return;
    m_busy = false;
    Q_EMIT changed();
    // Another device may have billed these prescriptions meanwhile.
    if (!outcome->created && outcome->failed) co_return;
    if (!gone()) co_await load();
    // load() suspends, so self has to be tested again before the callback is reached.
    if (self && outcome->created) runsChanged();
}

QCoro::Task<void> InvoiceGkvTabModel::setRunStatus(int runIndex, QString status) {
    if (runIndex < 0 || runIndex >= int(m_runs.size()) || !m_billing) co_return;
    // A copy, because a reload can replace m_runs while the dialog is open and a reference into it
    // would dangle.
    const GkvBillingRun run = m_runs[std::size_t(runIndex)];
    QString question;
    int icon = 0;
    // Only these three targets are accepted; any other text, "created" among them, returns before
    // a dialog is shown.
    if (status == u"submitted") question = u"Beim Rechenzentrum eingereicht?"_qs;
    else if (status == u"paid") question = u"Zahlung eingegangen?"_qs;
    else if (status == u"rejected") question = u"Abrechnung wurde abgesetzt/zurückgewiesen?"_qs, icon = 0xE14B;
    else co_return;
    OwnerGuard<InvoiceGkvTabModel> self(this);
    const ToastRef toasts(ToastService::shared());
    const QPointer<QObject> where = m_view ? m_view.data() : this;
    const std::optional<bool> confirmed = co_await showDialogAlert(DialogAlertArgs{
        .title = question,
        .message = u"Abrechnungslauf "_qs + run.runNumber() + u" ("_qs + quoted(run.insurerName) + u", "_qs +
                   formatPriceListCents(run.totalCents) + u")."_qs,
        .maximumWidth = 380,
        .confirmLabel = u"Ja"_qs,
        .confirmIcon = icon,
        .destructive = status == u"rejected"});
    if (!self || gone() || confirmed != true) co_return;
    // Stays false both when the service answers false and when it throws, so one message covers
    // the two.
    bool stored = false;
    try {
        stored = co_await m_billing->updateRunStatus(run, status);
    } catch (const std::exception& e) {
        debugLog(u"❌ Status des Abrechnungslaufs: "_qs + QString::fromUtf8(e.what()));
    }
    if (!stored) toasts->logError(where, u"Status konnte nicht geändert werden."_qs);
    if (!self) co_return;
    // Reloads after a failure too, so that the list shows the status the service holds.
    if (!gone()) co_await load();
    if (self) runsChanged();
}

// Builds the file again from the run and needs no confirmation, as nothing is changed. The result
// of the save is ignored on purpose of the flow: giving up in the dialog is silent, and only an
// exception leads to a message.
QCoro::Task<void> InvoiceGkvTabModel::downloadRun(int runIndex) {
    if (runIndex < 0 || runIndex >= int(m_runs.size()) || !m_billing) co_return;
    const GkvBillingRun run = m_runs[std::size_t(runIndex)];
    OwnerGuard<InvoiceGkvTabModel> self(this);
    const ToastRef toasts(ToastService::shared());
    const QPointer<QObject> where = m_view ? m_view.data() : this;
    try {
        const QString csv = co_await m_billing->rebuildCsv(run);
        if (!self) co_return;
        co_await saveCsv(csv, GkvBillingService::fileName(run));
    } catch (const std::exception& e) {
        debugLog(u"❌ Exportdatei speichern: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, u"Exportdatei konnte nicht gespeichert werden."_qs);
    }
}

// The indices are checked against freshly formed groups, since the lists may have changed after
// the view drew the row. A row with all its numbers yields 0 and opens nothing.
QCoro::Task<void> InvoiceGkvTabModel::openTreatment(int group, int row) {
    const auto groups = groupsOf(m_billable);
    if (group < 0 || group >= int(groups.size()) || row < 0 || row >= int(groups[std::size_t(group)].size())) co_return;
    const qint64 id = unnumberedTreatmentId(groups[std::size_t(group)][std::size_t(row)]);
    if (id == 0 || !m_treatmentById) co_return;
    OwnerGuard<InvoiceGkvTabModel> self(this);
    std::optional<Treatment> treatment;
    try {
        treatment = co_await m_treatmentById(id);
    } catch (const std::exception& e) {
        debugLog(u"❌ GKV tab: treatment "_qs + QString::number(id) + u" not read: "_qs + QString::fromUtf8(e.what()));
    }
    // A treatment that could not be read or no longer exists ends here without a message; a read
    // error is only logged.
    if (!self || gone() || !treatment) co_return;
    (void)pushRoute(m_view ? m_view.data() : this, routeTo(AddOrUpdateTreatmentRouteArgs{.treatment = std::move(treatment)}));
}

}  // namespace halvex
