// The cases of the owner rule: each line marked "refused" fails it, every other one passes.
#include "core/owner_guard.h"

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

struct Feed {
    QCoro::Task<std::vector<int>> first() const;
};
struct Lock {
    int ownPinLength() const;
    bool check(int pin) const;
};
struct Registry {
    Lock lock;
    Feed devices;
};

struct Page : QObject {
    Call m_call;
    int m_value = 0;
    std::vector<int> m_rows;
    void setBusy(bool);
    bool isDisposed() const;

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
};

// A service's implementation, made once by the registry, outlives its coroutines.
struct FeedServiceImpl : QObject {
    int m_value = 0;
    QCoro::Task<void> refresh() {
        co_await answer(1);
        m_value = 1;
        co_await [this]() -> QCoro::Task<void> {
            co_await answer(2);
            m_value = 2;
        }();
    }
};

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
        co_await show(context);
        co_return false;
    };
    d.devices = [&devices]() -> QCoro::Task<std::vector<int>> {  // refused
        co_return co_await devices.first();
    };
    return d;
}

}  // namespace
