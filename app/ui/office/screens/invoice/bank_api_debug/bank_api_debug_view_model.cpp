/*
 * Runs an editor for a JSON answer: the constructor starts init(), which fetches the practice id
 * and the newest stored answer, and save() and fetch() later call the service with that id. Both
 * refuse while the id is unknown, and each has its own flag in the state, so they may overlap with
 * each other but not with themselves. The coroutines can outlive the page, so they check a guard
 * after waiting before they touch members. State changes pass through update().
 */
#include "ui/office/screens/invoice/bank_api_debug/bank_api_debug_view_model.h"

#include "core/exception_text.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_service.h"
#include "utils/date_time_formatting.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>


namespace halvex {

namespace {

// The error text of a failure that is no std::exception.
const QString kUnknownFailure = u"unbekannter Fehler"_qs;

}  // namespace

QString BankApiDebugState::lastSavedText() const {
    return lastSavedAt ? u"Zuletzt gespeichert: "_qs + DateTimeFormatting::formattedDateTime(*lastSavedAt) : QString();
}

QString bankApiSampleAnswer() {
    Json sample = Json::array();
    sample.push_back(Json{{"id", "00000000-0000-0000-0000-000000000001"},
                          {"betrag", 50.0},
                          {"waehrung", "EUR"},
                          {"verwendungszweck", "Rechnung RG-0001"},
                          {"buchungstext", "Gutschrift"},
                          {"buchungsdatum", "2026-03-11 00:00:00"},
                          {"wertstellungsdatum", "2026-03-12 00:00:00"},
                          {"hash", "00000000-0000-0000-0000-0000000000aa"}});
    return QString::fromStdString(sample.dump(2));
}

BankApiDebugViewModel::Dependencies BankApiDebugViewModel::registryDependencies() {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    // A service that is not ready leaves its functions empty. init() then fails before m_officeId
    // is set, and save() and fetch() stop at their check of the id, so no empty function is
    // called.
    if (registry.isReady<OfficeService>()) {
        OfficeService* office = &registry.get<OfficeService>();
        deps.officeId = [office] { return office->getOfficeId(); };
    }
    if (registry.isReady<BankApiDebugService>()) {
        BankApiDebugService* debug = &registry.get<BankApiDebugService>();
        deps.loadLatestDummy = [debug](qint64 id) { return debug->loadLatestDummy(id); };
        deps.saveDummy = [debug](qint64 id, Json list) { return debug->saveDummy(id, std::move(list)); };
        deps.triggerFetch = [debug](qint64 id) { return debug->triggerFetch(id); };
    }
    return deps;
}

BankApiDebugViewModel::BankApiDebugViewModel(QObject* parent) : BankApiDebugViewModel(registryDependencies(), parent) {}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// from.
BankApiDebugViewModel::BankApiDebugViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<BankApiDebugState>(BankApiDebugState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // The task is not awaited: it runs to its first suspension inside the constructor and goes on
    // later by itself. Callers that need its result wait with loaded().
    init();
}

// Works on a copy, so that fields changed together reach setState() as one change.
void BankApiDebugViewModel::update(const std::function<void(BankApiDebugState&)>& change) {
    BankApiDebugState next = state();
    change(next);
    setState(std::move(next));
}

QCoro::Task<void> BankApiDebugViewModel::init() {
    OwnerGuard<BankApiDebugViewModel> self(this);
    std::optional<BankApiDummy> latest;
    try {
        if (!m_deps.officeId || !m_deps.loadLatestDummy) throw std::runtime_error("no bank test service");
        const qint64 id = co_await m_deps.officeId();
        if (!self) co_return;
        // Kept before the second request: if only loading the stored answer fails, saving and
        // fetching still work.
        m_officeId = id;
        latest = co_await m_deps.loadLatestDummy(id);
    } catch (...) {
        // The page stays as it is; nothing is shown.
        if (self) {
            // A failed load ends the wait too, otherwise a caller suspended in loaded() would not
            // resume.
            m_initDone = true;
            Q_EMIT initFinished();
        }
        co_return;
    }
    if (!self || isDisposed()) co_return;
    // A stored answer replaces whatever the editor holds. The sample goes only into a blank
    // editor, so text typed during the load stays when nothing is stored.
    if (latest) {
        m_payload.setText(QString::fromStdString(latest->payload.dump(2)));
        const QDateTime savedAt = latest->savedAt.toLocal().toQDateTime();
        update([&](BankApiDebugState& s) { s.lastSavedAt = savedAt; });
    } else if (m_payload.text().trimmed().isEmpty()) {
        m_payload.setText(bankApiSampleAnswer());
    }
    // Set before the signal, so that a loaded() called from one of its handlers returns at once.
    m_initDone = true;
    Q_EMIT initFinished();
}

QCoro::Task<void> BankApiDebugViewModel::loaded() {
    if (!m_initDone) co_await qCoro(this, &BankApiDebugViewModel::initFinished);
}

QCoro::Task<void> BankApiDebugViewModel::save() {
    // Nothing suspends between this check and setting the flag, so a second call cannot slip in
    // between.
    if (state().isSaving) co_return;
    if (!m_officeId) {
        toast().logError(context(), u"Praxis noch nicht geladen."_qs);
        co_return;
    }
    Json list;
    try {
        list = Json::parse(m_payload.text().toStdString());
    } catch (const Json::exception&) {
        // Broken text such as "{kaputt" and the valid JSON null both arrive at the next check as
        // null and share its message.
        list = Json();
    }
    if (list.is_null()) {
        toast().logErrorUnreported(context(), u"Ungültiges JSON."_qs);
        co_return;
    }
    // An empty list passes and is stored like any other.
    if (!list.is_array()) {
        toast().logErrorUnreported(context(), u"JSON muss eine Liste von Transaktionen sein."_qs);
        co_return;
    }
    OwnerGuard<BankApiDebugViewModel> self(this);
    // Taken before the wait, because toast() and context() may not be reached once the view model
    // is gone.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    update([](BankApiDebugState& s) { s.isSaving = true; });
    std::optional<QString> failure;
    try {
        co_await m_deps.saveDummy(*m_officeId, std::move(list));
    } catch (...) {
        failure = exceptionText(std::current_exception(), kUnknownFailure);
    }
    // Stands before the guard: a failed store is reported even if the page has closed meanwhile.
    if (failure)
        toasts->logErrorWithLogText(where, u"Speichern fehlgeschlagen: "_qs + *failure,
                                    u"Bank-API-Debug: Speichern fehlgeschlagen"_qs);
    if (!self || isDisposed()) co_return;
    if (failure) {
        update([](BankApiDebugState& s) { s.isSaving = false; });
    } else {
        // This device's time at the end of the store; a page opened later shows the time stored
        // with the answer instead.
        const QDateTime now = QDateTime::currentDateTime();
        update([&](BankApiDebugState& s) { s.isSaving = false, s.lastSavedAt = now; });
        toast().logInfo(context(), u"Dummy-Response gespeichert."_qs);
    }
}

// Sends the practice id alone: text in the editor that was not saved plays no part in the import.
QCoro::Task<void> BankApiDebugViewModel::fetch() {
    if (state().isTriggering) co_return;
    if (!m_officeId) {
        toast().logError(context(), u"Praxis noch nicht geladen."_qs);
        co_return;
    }
    OwnerGuard<BankApiDebugViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    update([](BankApiDebugState& s) { s.isTriggering = true; });
    std::optional<BankFetchSummary> summary;
    QString failure;
    try {
        summary = co_await m_deps.triggerFetch(*m_officeId);
    } catch (...) {
        failure = exceptionText(std::current_exception(), kUnknownFailure);
    }
    // Both outcomes are told before the guard, as the import has run whether or not the page is
    // still open. Counts of 2, 1 and 3 read "Import: 2 neu, 1 übersprungen (gesamt 3)."
    if (summary)
        toasts->logInfo(where, u"Import: %1 neu, %2 übersprungen (gesamt %3)."_qs.arg(summary->inserted)
                                   .arg(summary->skipped)
                                   .arg(summary->total));
    else
        toasts->logErrorWithLogText(where, u"Abruf fehlgeschlagen: "_qs + failure,
                                    u"Bank-API-Debug: Abruf fehlgeschlagen"_qs);
    if (!self || isDisposed()) co_return;
    update([](BankApiDebugState& s) { s.isTriggering = false; });
}

// The lambda takes the guard as a parameter and captures nothing: parameters are moved into the
// coroutine's frame, while captures would vanish with the temporary lambda at the first
// suspension.
QCoro::QmlTask BankApiDebugViewModel::saveDummy() {
    return [](OwnerGuard<BankApiDebugViewModel> vm) -> QCoro::Task<QVariant> {
        if (vm) co_await vm->save();
        co_return QVariant();
    }(this);
}

// QML gets an empty value on success and on failure alike; the outcome is told by the toast and
// the state.
QCoro::QmlTask BankApiDebugViewModel::triggerFetch() {
    return [](OwnerGuard<BankApiDebugViewModel> vm) -> QCoro::Task<QVariant> {
        if (vm) co_await vm->fetch();
        co_return QVariant();
    }(this);
}

}  // namespace halvex
