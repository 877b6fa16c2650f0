// The cases of the owner rule: each line marked "refused" fails it, every other one passes.
#include "core/owner_guard.h"
#include "coroutine_owner_check_services.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace {

using halvex::OwnerGuard;

QCoro::Task<int> answer(int);
QCoro::Task<void> show(QObject*);

using Call = std::function<QCoro::Task<int>(int)>;
using OfficeId = std::function<QCoro::Task<qint64>()>;
using Invoke = std::function<QCoro::Task<int>(QString, qint64)>;

struct Page : QObject {
    Call m_call;
    int m_value = 0;
    std::vector<int> m_rows;
    Page* m_child = nullptr;
    PatientService* m_patients = nullptr;
    Registry& m_registry;
    void setBusy(bool);
    bool isDisposed() const;
    ToastService& toast() const;

    // ---- Accepted

    QCoro::Task<void> takenBeforeTheWait() {
        const Call call = m_call;
        m_value = 1;
        co_await call(m_value);
    }
    QCoro::Task<void> checked() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        if (!self) co_return;
        m_value = v;
    }
    QCoro::Task<void> checkedWithMore() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        if (v != 1 || !self || isDisposed()) co_return;
        m_value = v;
    }
    QCoro::Task<void> checkedInABlock() {
        const OwnerGuard self(this);
        co_await answer(1);
        if (!self) {
            (void)m_rows.size();  // refused
            co_return;
        }
        setBusy(false);
    }
    QCoro::Task<void> checkedWhereUsed() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        if (self && !isDisposed()) setBusy(false);
        if (self) {
            m_value = v;
        } else {
            m_rows.clear();  // refused
        }
        const int shown = self ? m_value : 0;
        (void)shown;
    }
    QCoro::Task<void> checkedInALoop() {
        const OwnerGuard self(this);
        for (int i = 0; i < 3; ++i) {
            if (!self) co_return;
            m_value = i;
            const int v = co_await answer(i);
            if (!self) co_return;
            m_rows.push_back(v);
        }
        setBusy(false);
    }
    QCoro::Task<void> checkedByALambda() {
        const OwnerGuard self(this);
        const auto alive = [&] { return self && !self->isDisposed(); };
        co_await answer(1);
        if (!alive()) co_return;
        setBusy(false);
    }
    QCoro::Task<int> returnsTheWait() { co_return co_await m_call(m_value); }
    QCoro::Task<void> throughTheGuard() {
        const OwnerGuard self(this);
        const auto done = qScopeGuard([self] {
            if (self) self->setBusy(false);
        });
        setBusy(true);
        co_await answer(1);
    }
    QCoro::Task<void> guardedCoroutineLambda() {
        const int got = co_await [](OwnerGuard<Page> self, Call call) -> QCoro::Task<int> {
            const int v = co_await call(1);
            if (!self) co_return 0;
            self->setBusy(false);
            co_return v;
        }(this, m_call);
        (void)got;
    }
    QCoro::Task<void> plainLambdaBeforeTheWait() {
        const auto rows = [this] { return m_rows; }();
        co_await answer(int(rows.size()));
    }
    QCoro::Task<void> byValue() {
        int local = 1;
        co_await [local, copy = m_value]() -> QCoro::Task<void> { co_await answer(local + copy); }();
        co_await [=]() -> QCoro::Task<void> { co_await answer(local); }();
    }
    QCoro::Task<void> handlerBeforeAnyWait() {
        const OwnerGuard self(this);
        try {
            co_await answer(1);
        } catch (...) {
            if (!self) co_return;
            m_value = 0;
        }
    }
    QCoro::Task<void> aCopyOfThisChecked() {
        const OwnerGuard self(this);
        Page* me = this;
        co_await answer(1);
        if (!self) co_return;
        me->m_value = 1;
    }
    QCoro::Task<void> aReferenceToAMemberBeforeTheWait() {
        std::vector<int>& rows = m_rows;
        rows.push_back(1);
        co_await answer(int(rows.size()));
    }
    QCoro::Task<void> aLambdaOfThisCalledBehindTheCheck() {
        const OwnerGuard self(this);
        const auto refresh = [this] { setBusy(false); };
        refresh();
        co_await answer(1);
        if (!self) co_return;
        refresh();
    }
    QCoro::Task<void> aLambdaOfThisThatChecks() {
        const OwnerGuard self(this);
        const auto finish = [&] {
            if (!self) return;
            setBusy(false);
        };
        co_await answer(1);
        finish();
        const auto gone = [&] { return !self || isDisposed(); };
        if (gone()) co_return;
        setBusy(true);
    }
    QCoro::Task<void> aCheckKeptInABool() {
        const OwnerGuard self(this);
        co_await answer(1);
        const bool shown = self && !self->isDisposed();
        if (shown) self->setBusy(false);
        (void)(shown ? self->m_value : 0);
    }
    QCoro::Task<void> aReferenceParameterBeforeTheWait(const QString& name) { co_await answer(int(name.size())); }
    QCoro::Task<void> aParameterByValue(QString name) {
        const OwnerGuard self(this);
        co_await answer(1);
        if (!self) co_return;
        m_value = int(name.size());
    }
    QCoro::Task<void> continueAfterTheCheck() {
        const OwnerGuard self(this);
        for (int i = 0; i < 3; ++i) {
            m_value = i;
            const int v = co_await answer(i);
            if (!self) co_return;
            if (v == 0) continue;
            m_rows.push_back(v);
        }
        setBusy(false);
    }
    QCoro::Task<void> breakAfterTheCheck() {
        const OwnerGuard self(this);
        while (true) {
            const int v = co_await answer(1);
            if (!self) co_return;
            if (v == 0) break;
        }
        setBusy(false);
    }
    QCoro::Task<void> eachCaseChecked() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        switch (v) {
            case 0:
                co_return;
            default:
                if (!self) co_return;
                break;
        }
        setBusy(false);
    }
    QCoro::Task<void> theElementsOfALocal() {
        std::vector<int> rows = m_rows;
        for (int& row : rows) row = co_await answer(row);
    }
    // What must happen also when the page goes, handed to a job that outlives it: the registry's services by
    // pointer (one of the owner's reference members, or one it returns), the page's context by QPointer.
    QCoro::Task<void> handsTheWriteToAJob() {
        const QPointer<QObject> where(this);
        PatientService* patients = m_patients;
        auto job = [patients, kept = &m_registry.patients, toasts = &toast(), where]() -> QCoro::Task<void> {
            const int saved = co_await patients->save(1);
            co_await kept->save(saved);
            toasts->logInfo(where, QString::number(saved));
        };
        co_await job();
    }
    QCoro::Task<void> capturesAPointerToAService() {
        co_await [lock = &m_registry.lock]() -> QCoro::Task<void> { co_await answer(lock->ownPinLength()); }();
    }

    // ---- Refused

    QCoro::Task<void> unchecked() {
        const int v = co_await answer(1);
        m_value = v;  // refused
    }
    QCoro::Task<void> explicitThis() {
        co_await answer(1);
        this->setBusy(false);  // refused
    }
    QCoro::Task<void> checkedTooLate() {
        const OwnerGuard self(this);
        co_await answer(1);
        setBusy(false);  // refused
        if (!self) co_return;
    }
    QCoro::Task<void> secondWaitUnchecked() {
        const OwnerGuard self(this);
        co_await answer(1);
        if (!self) co_return;
        co_await answer(2);
        setBusy(false);  // refused
    }
    QCoro::Task<void> assignedAfterTheWait() {
        m_value += co_await answer(1);  // refused
    }
    QCoro::Task<void> nextRoundOfALoop() {
        for (int i = 0; i < 3; ++i) {
            m_value = i;  // refused
            co_await answer(i);
        }
    }
    QCoro::Task<void> aPointerIsNoGuard() {
        QPointer<Page> self(this);
        co_await answer(1);
        if (!self) co_return;
        setBusy(false);  // refused
    }
    QCoro::Task<void> checkedOtherwise() {
        const OwnerGuard self(this);
        co_await answer(1);
        if (self) co_return;
        setBusy(false);  // refused
    }
    QCoro::Task<void> inTheHandler() {
        try {
            co_await answer(1);
        } catch (...) {
            m_value = 0;  // refused
        }
    }
    QCoro::Task<void> scopeGuardOfThis() {
        const auto done = qScopeGuard([this] { setBusy(false); });  // refused
        co_await answer(1);
    }
    QCoro::Task<void> coroutineLambdaOfThis() {
        co_await [this]() -> QCoro::Task<void> {
            co_await answer(1);
            m_value = 1;  // refused
        }();
    }
    QCoro::Task<void> byReference() {
        int local = 1;
        co_await [&local]() -> QCoro::Task<void> { co_await answer(local); }();  // refused
        co_await [&]() -> QCoro::Task<void> { co_await answer(local); }();       // refused
    }
    QCoro::Task<void> aCopyOfThis() {
        Page* me = this;
        Page& page = *this;
        co_await answer(1);
        me->m_value = 1;      // refused
        page.setBusy(false);  // refused
    }
    QCoro::Task<void> aCopyOfThisAssigned() {
        Page* me = nullptr;
        me = this;
        co_await answer(1);
        me->setBusy(false);  // refused
    }
    QCoro::Task<void> throughTheGuardUnchecked() {
        const OwnerGuard self(this);
        co_await answer(1);
        self->setBusy(false);        // refused
        (*self).setBusy(false);      // refused
        self.get()->setBusy(false);  // refused
    }
    QCoro::Task<void> aReferenceParameter(const QString& name) {
        const OwnerGuard self(this);
        const int v = co_await answer(int(name.size()));
        if (!self) co_return;
        m_value = v + int(name.size());  // refused
    }
    QCoro::Task<void> aReferenceToAMember() {
        std::vector<int>& rows = m_rows;
        int& first = m_rows.front();
        int* value = &m_value;
        co_await answer(1);
        rows.push_back(1);  // refused
        first = 2;          // refused
        *value = 3;         // refused
    }
    QCoro::Task<void> theElementsOfAMember() {
        for (int& row : m_rows) row = co_await answer(row);  // refused
    }
    QCoro::Task<void> capturesACopyOfThis() {
        co_await [me = this]() -> QCoro::Task<void> {  // refused
            co_await answer(1);
            me->m_value = 1;
        }();
    }
    QCoro::Task<void> checksAnotherObject() {
        const OwnerGuard self(this);
        const OwnerGuard child(m_child);
        co_await answer(1);
        if (!child) co_return;
        setBusy(false);  // refused
    }
    QCoro::Task<void> continueSkipsTheCheck() {
        const OwnerGuard self(this);
        for (int i = 0; i < 3; ++i) {
            m_value = i;  // refused
            const int v = co_await answer(i);
            if (v == 0) continue;
            if (!self) co_return;
            m_rows.push_back(v);
        }
    }
    QCoro::Task<void> breakSkipsTheCheck() {
        const OwnerGuard self(this);
        while (true) {
            const int v = co_await answer(1);
            if (v == 0) break;
            if (!self) co_return;
        }
        setBusy(false);  // refused
    }
    QCoro::Task<void> aCaseSkipsTheCheck() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        switch (v) {
            case 0:
                if (!self) co_return;
                break;
            default:
                setBusy(false);  // refused
        }
    }
    QCoro::Task<void> aHandlerAfterTheCheck() {
        const OwnerGuard self(this);
        try {
            co_await answer(1);
            if (!self) co_return;
            setBusy(false);
        } catch (...) {
            m_value = 0;  // refused
        }
    }
    QCoro::Task<void> capturesAPointerIntoItsOwner() {
        co_await [rows = &m_rows]() -> QCoro::Task<void> {  // refused
            rows->push_back(co_await answer(1));
        }();
    }
    QCoro::Task<void> capturesAPointerIntoItsOwnerThroughThis() {
        co_await [rows = &this->m_rows]() -> QCoro::Task<void> { co_await answer(int(rows->size())); }();  // refused
    }
    QCoro::Task<void> aCheckKeptInABoolOverAWait() {
        const OwnerGuard self(this);
        co_await answer(1);
        const bool shown = self && !self->isDisposed();
        co_await answer(2);
        if (shown) self->setBusy(false);  // refused
    }
    QCoro::Task<void> aLambdaOfThisCalledLater() {
        const auto refresh = [this] { setBusy(false); };
        const std::function<void()> kept = [&] { m_value = 1; };
        co_await answer(1);
        refresh();  // refused
        kept();     // refused
    }
};

// A service's implementation, made once by the registry, outlives its coroutines: marked so, with the reason.
struct HALVEX_OUTLIVES_ITS_COROUTINES FeedServiceImpl : QObject {
    int m_value = 0;
    std::vector<int> m_rows;
    QCoro::Task<void> refresh() {
        co_await answer(1);
        m_value = 1;
        co_await [this, rows = &m_rows]() -> QCoro::Task<void> {
            co_await answer(2);
            m_value = 2;
            rows->push_back(2);
        }();
    }
};

// A name is no mark.
struct AgendaServiceImpl : QObject {
    int m_value = 0;
    QCoro::Task<void> refresh() {
        co_await answer(1);
        m_value = 1;                              // refused
        co_await [this]() -> QCoro::Task<void> {  // refused
            co_await answer(2);
            m_value = 2;  // refused
        }();
    }
};

// A tab of the page: its reference to the page is no part of it.
struct Tab : QObject {
    Page& m_page;
    Registry& m_registry;
    explicit Tab(Page& page, Registry& registry) : m_page(page), m_registry(registry) {}
    QCoro::Task<void> close() {
        const OwnerGuard self(this);
        co_await answer(1);
        if (!self) co_return;
        m_page.setBusy(false);  // refused
    }
    QCoro::Task<void> closeBehindAGuardOfThePage() {
        const OwnerGuard self(this);
        const OwnerGuard page(&m_page);
        co_await m_registry.patients.save(1);
        if (!self || !page) co_return;
        page->setBusy(false);
        m_page.setBusy(false);
    }
    QCoro::Task<void> closeBehindAGuardOfThePageOnly() {
        const OwnerGuard page(&m_page);
        co_await answer(1);
        if (!page) co_return;
        m_page.setBusy(false);  // refused
    }
    QCoro::Task<void> aServiceByReference() {
        PatientService& patients = m_registry.patients;
        co_await answer(1);
        co_await patients.save(1);
    }
};

// A coroutine that is not a member, handed the owner.
QCoro::Task<void> markDone(Page* page) {
    co_await answer(1);
    page->setBusy(false);  // refused
}
QCoro::Task<void> markDoneBehindAGuard(OwnerGuard<Page> page, ToastService* toasts) {
    co_await answer(1);
    toasts->logInfo(page.get(), QString());
    if (!page) co_return;
    page->setBusy(false);
}
QCoro::Task<void> markDoneGuardedFromTheStart(Page* page) {
    const OwnerGuard alive(page);
    co_await answer(1);
    if (alive) page->setBusy(false);
}
QCoro::Task<void> markDoneTooLate(Page* page) {
    const OwnerGuard alive(page);
    co_await answer(1);
    page->setBusy(false);  // refused
    if (!alive) co_return;
}
QCoro::Task<void> readTheName(const QString& name, Registry& registry) {
    co_await answer(int(name.size()));
    co_await answer(int(name.size()));  // refused
    co_await registry.devices.first();  // refused
}
void startMarking(Page* page) {
    [page]() -> QCoro::Task<void> {  // refused
        co_await answer(1);
        page->setBusy(false);
    }();
    [](OwnerGuard<Page> self) -> QCoro::Task<void> {
        co_await answer(1);
        if (self) self->setBusy(false);
    }(page);
}

// A coroutine's own state, held by the frame that awaits it.
struct HALVEX_OUTLIVES_ITS_COROUTINES Batch {
    std::vector<int> m_rows;
    QCoro::Task<void> run() {
        m_rows.push_back(co_await answer(1));
        m_rows.push_back(co_await answer(2));
    }
};

// ---- The wizard, the scanner, the practice screen and the team tab as they read before their fixes

struct Deps {
    OfficeId getOfficeId;
    Invoke invokeFunction;
    std::function<QCoro::Task<std::vector<int>>()> loadPatients;
    std::function<QCoro::Task<std::vector<int>>()> loadTherapists;
    Feed prescriptions;
    Feed invoices;
    std::function<QCoro::Task<bool>(QObject*)> confirmOwnPin;
    std::function<QCoro::Task<std::vector<int>>()> devices;
};

struct OnboardingConnectModel : QObject {
    Deps m_deps;
    QCoro::Task<void> startDomainConnectTask(QString domain) {
        const qint64 officeId = co_await m_deps.getOfficeId();
        const int answer = co_await m_deps.invokeFunction(domain, officeId);  // refused
        (void)answer;
    }
};

struct OnboardingCalendarModel : QObject {
    Deps m_deps;
    QCoro::Task<void> loadFile() {
        std::vector<int> patients = co_await m_deps.loadPatients();
        std::vector<int> all = co_await m_deps.loadTherapists();  // refused
    }
};

struct AiScannerViewModel : QObject {
    Deps m_deps;
    QCoro::Task<int> routeForExistingPrescription() {
        std::vector<int> all;
        for (int p : co_await m_deps.prescriptions.first()) all.push_back(p);
        for (int i : co_await m_deps.invoices.first()) all.push_back(i);  // refused
        co_return int(all.size());
    }
};

struct OfficeViewModel : QObject {
    Deps m_deps;
    QString m_bankCallbackUrl;
    QCoro::Task<void> connectBankAccount() {
        const qint64 officeId = co_await m_deps.getOfficeId();
        co_await m_deps.invokeFunction(m_bankCallbackUrl, officeId);  // refused
    }
    QCoro::Task<void> connectEmailDomain(QString domain) {
        const qint64 officeId = co_await m_deps.getOfficeId();
        co_await m_deps.invokeFunction(domain, officeId);  // refused
    }
};

Deps teamDependencies(Registry& registry) {
    Deps d;
    auto& lock = registry.lock;
    auto& devices = registry.devices;
    d.confirmOwnPin = [&lock](QObject* context) -> QCoro::Task<bool> {  // refused
        const int entered = co_await answer(lock.ownPinLength());
        if (lock.check(entered)) co_return true;
        co_await show(context);  // refused
        co_return false;
    };
    d.devices = [&devices]() -> QCoro::Task<std::vector<int>> {  // refused
        co_return co_await devices.first();
    };
    return d;
}

// The team tab's lambdas as they read now: the registry's services by pointer, the context by QPointer.
QCoro::Task<bool> confirmOwnPinWith(Lock* lock, QPointer<QObject> context) {
    const int entered = co_await answer(lock->ownPinLength());
    if (lock->check(entered)) co_return true;
    co_await show(context);
    co_return false;
}

Deps teamDependenciesNow(Registry& registry) {
    Deps d;
    auto& lock = registry.lock;
    auto& devices = registry.devices;
    d.confirmOwnPin = [lock = &lock](QObject* context) { return confirmOwnPinWith(lock, context); };
    d.devices = [devices = &devices]() -> QCoro::Task<std::vector<int>> { co_return co_await devices->first(); };
    return d;
}

}  // namespace
