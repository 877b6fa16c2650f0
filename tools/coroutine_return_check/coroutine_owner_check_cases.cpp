// The cases of the owner rule: each line marked "refused" fails it, every other one passes.
#include "core/owner_guard.h"
#include "coroutine_owner_check_services.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

// Sets small coroutines before a check that reads source text, to pin down which uses of an owner
// pass. The idea under them is that a co_await may suspend for so long that the owner is
// destroyed, so a use behind it needs a test of an OwnerGuard made earlier and not followed by
// another wait. Accepted and refused forms often differ in one step, such as the place of the
// test, so moving a line can change its expected verdict. Page carries the basic cases; later
// types add marked services, failure toasts, references into state and the closures of coroutine
// lambdas.
struct QQuickItem : QObject {};

namespace {

using halvex::OwnerGuard;

// The usual wait of the cases. Its int result lets a case carry a value over the suspension in a
// local and store it in the owner afterwards.
QCoro::Task<int> answer(int);
QCoro::Task<void> show(QObject*);

using Call = std::function<QCoro::Task<int>(int)>;
using OfficeId = std::function<QCoro::Task<qint64>()>;
using Invoke = std::function<QCoro::Task<int>(QString, qint64)>;

// The members differ in whose lifetime they share: m_value and m_rows lie inside the page and go
// with it, while m_child, m_patients and m_registry lead to objects outside it.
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
        // Copies the callable into the coroutine frame, so what runs during the wait does not sit
        // in the page. m_value is read as an argument before the suspension, hence no guard.
        const Call call = m_call;
        m_value = 1;
        co_await call(m_value);
    }
    QCoro::Task<void> checked() {
        const OwnerGuard self(this);
        // The result goes into a local first. Assigning the wait straight to m_value would store
        // into the page before the test could run, as in assignedAfterTheWait.
        const int v = co_await answer(1);
        if (!self) co_return;
        m_value = v;
    }
    QCoro::Task<void> checkedWithMore() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        // The order matters: v is a local, and !self must precede isDisposed(), which is a call on
        // the page. With the guard false, || stops before that call.
        if (v != 1 || !self || isDisposed()) co_return;
        m_value = v;
    }
    QCoro::Task<void> checkedInABlock() {
        const OwnerGuard self(this);
        co_await answer(1);
        // This branch is entered when the guard is false, so even reading the size of m_rows in it
        // is refused. The line behind the block is reached only past the test.
        if (!self) {
            (void)m_rows.size();  // refused
            co_return;
        }
        setBusy(false);
    }
    QCoro::Task<void> checkedWhereUsed() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        // A test may also stand at the use itself. It covers the right side of &&, the then-branch
        // of an if or the first arm of ?:, but not the else-branch.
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
            // Each round tests ahead of the write and again behind the wait. After i = 2 the loop
            // ends with its last wait already tested, so setBusy(false) below needs no test of its
            // own.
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
        // Reads the guard anew at each call, so the answer belongs to the moment of calling.
        // Capturing by reference works because alive() runs while this frame, which holds self,
        // exists.
        const auto alive = [&] { return self && !self->isDisposed(); };
        co_await answer(1);
        if (!alive()) co_return;
        setBusy(false);
    }
    // Both members are read before the suspension; behind it only the awaited int is returned.
    QCoro::Task<int> returnsTheWait() { co_return co_await m_call(m_value); }
    QCoro::Task<void> throughTheGuard() {
        const OwnerGuard self(this);
        // The lambda runs when the frame is torn down, behind the wait and also when an exception
        // leaves. It therefore holds its own copy of the guard and tests it at that moment.
        const auto done = qScopeGuard([self] {
            if (self) self->setBusy(false);
        });
        setBusy(true);
        co_await answer(1);
    }
    QCoro::Task<void> guardedCoroutineLambda() {
        // State comes in as parameters, which a coroutine copies into its frame, and not as
        // captures, which stay in the closure. The guard is built from this at the call, before
        // the wait.
        const int got = co_await [](OwnerGuard<Page> self, Call call) -> QCoro::Task<int> {
            const int v = co_await call(1);
            if (!self) co_return 0;
            self->setBusy(false);
            co_return v;
        }(this, m_call);
        (void)got;
    }
    QCoro::Task<void> plainLambdaBeforeTheWait() {
        // Called on the spot, the lambda ends before any wait and returns a copy of m_rows, so
        // neither this nor a reference into the page is held during the suspension.
        const auto rows = [this] { return m_rows; }();
        co_await answer(int(rows.size()));
    }
    QCoro::Task<void> byValue() {
        int local = 1;
        // Both captures are copies, and the temporary closure lasts until the awaiting statement
        // ends. The [=] below takes local alone, since its body names no member and so does not
        // capture this.
        co_await [local, copy = m_value]() -> QCoro::Task<void> { co_await answer(local + copy); }();
        co_await [=]() -> QCoro::Task<void> { co_await answer(local); }();
    }
    QCoro::Task<void> handlerBeforeAnyWait() {
        const OwnerGuard self(this);
        try {
            co_await answer(1);
        } catch (...) {
            // A throwing wait lands here directly, so the handler needs a test of its own before
            // it touches the page.
            if (!self) co_return;
            m_value = 0;
        }
    }
    QCoro::Task<void> aCopyOfThisChecked() {
        const OwnerGuard self(this);
        // Merely a second name for the page: me cannot tell whether the page still exists, but the
        // test of self covers uses through it.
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
        // What counts is where refresh() is called, not where it is written: once before any wait
        // and once behind the test.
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
        // Negated form: getting past the co_return means the guard held. This second test is
        // needed because finish() may have returned early without telling its caller.
        const auto gone = [&] { return !self || isDisposed(); };
        if (gone()) co_return;
        setBusy(true);
    }
    QCoro::Task<void> aCheckKeptInABool() {
        const OwnerGuard self(this);
        co_await answer(1);
        // The bool keeps the outcome of the test at this moment. It can replace the guard below
        // because no further wait comes between.
        const bool shown = self && !self->isDisposed();
        if (shown) self->setBusy(false);
        (void)(shown ? self->m_value : 0);
    }
    QCoro::Task<void> aReferenceParameterBeforeTheWait(const QString& name) { co_await answer(int(name.size())); }
    // A by-value parameter lives in the coroutine frame, so name can be read behind the wait
    // whatever became of the caller's string.
    QCoro::Task<void> aParameterByValue(QString name) {
        const OwnerGuard self(this);
        co_await answer(1);
        if (!self) co_return;
        m_value = int(name.size());
    }
    QCoro::Task<void> continueAfterTheCheck() {
        const OwnerGuard self(this);
        for (int i = 0; i < 3; ++i) {
            // From round i = 1 on, this write follows a wait. Both ways back here, through
            // continue and past push_back, lie behind the test, so it passes.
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
        // Case 0 leaves without touching the page and default tests first, so each path that
        // reaches the line behind the switch has been tested.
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
        // The copy lives in the frame, so the loop's iterators and row do not depend on the page
        // during a wait. The results change the copy, not m_rows.
        std::vector<int> rows = m_rows;
        for (int& row : rows) row = co_await answer(row);
    }
    // What must happen also when the page goes, handed to a job that outlives it: the registry's services by
    // pointer (one of the owner's reference members, or one it returns), the page's context by QPointer.
    QCoro::Task<void> handsTheWriteToAJob() {
        const QPointer<QObject> where(this);
        PatientService* patients = m_patients;
        // The job captures no this. The address in kept lies in the registry and not in the page,
        // and where becomes null once the page is destroyed. The job is a local awaited below, so
        // its captures last as long as it runs.
        auto job = [patients, kept = &m_registry.patients, toasts = &toast(), where]() -> QCoro::Task<void> {
            const int saved = co_await patients->save(1);
            co_await kept->save(saved);
            toasts->logInfo(where, QString::number(saved));
        };
        co_await job();
    }
    QCoro::Task<void> capturesAPointerToAService() {
        // m_registry is a reference, so this address points into the registry. Compare &m_rows in
        // capturesAPointerIntoItsOwner, which points into the page.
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
        // A test counts up to the next wait. The page may go during this one, after self was found
        // good.
        co_await answer(2);
        setBusy(false);  // refused
    }
    QCoro::Task<void> assignedAfterTheWait() {
        // The addition is stored once the wait is over, so this is a use behind it although
        // m_value stands to the left.
        m_value += co_await answer(1);  // refused
    }
    QCoro::Task<void> nextRoundOfALoop() {
        for (int i = 0; i < 3; ++i) {
            // Round i = 0 writes before any wait; round i = 1 comes here from the wait below with
            // no test between, and that way decides.
            m_value = i;  // refused
            co_await answer(i);
        }
    }
    QCoro::Task<void> aPointerIsNoGuard() {
        // The shape of checked() with a QPointer as self. The rule does not count its test, so the
        // use below stays refused.
        QPointer<Page> self(this);
        co_await answer(1);
        if (!self) co_return;
        setBusy(false);  // refused
    }
    QCoro::Task<void> checkedOtherwise() {
        const OwnerGuard self(this);
        co_await answer(1);
        // Turned round: a live page leaves here, so the next line is reached when the guard is
        // false.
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
        // Refused where the scope guard is made, because its lambda runs as the frame ends, which
        // is behind the wait.
        const auto done = qScopeGuard([this] { setBusy(false); });  // refused
        co_await answer(1);
    }
    QCoro::Task<void> coroutineLambdaOfThis() {
        // Taking this before any wait carries no mark; the use behind the lambda's own wait does.
        co_await [this]() -> QCoro::Task<void> {
            co_await answer(1);
            m_value = 1;  // refused
        }();
    }
    QCoro::Task<void> byReference() {
        int local = 1;
        // Reference captures of a coroutine lambda are refused even when it is awaited in the same
        // statement. byValue() shows the copying form.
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
        // Going through the guard is no test of it: ->, * and get() all lead to the page without
        // asking whether it still exists.
        self->setBusy(false);        // refused
        (*self).setBusy(false);      // refused
        self.get()->setBusy(false);  // refused
    }
    QCoro::Task<void> aReferenceParameter(const QString& name) {
        const OwnerGuard self(this);
        // The first size() is an argument, read before the suspension. The test of self below
        // speaks for the page and not for the string that name refers to.
        const int v = co_await answer(int(name.size()));
        if (!self) co_return;
        m_value = v + int(name.size());  // refused
    }
    QCoro::Task<void> aReferenceToAMember() {
        std::vector<int>& rows = m_rows;
        // front() needs a non-empty vector. All three names lead into storage that goes with the
        // page, so each use behind the wait is one of the page.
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
        // The init capture gives this another name, and the rule marks the capture itself.
        co_await [me = this]() -> QCoro::Task<void> {  // refused
            co_await answer(1);
            me->m_value = 1;
        }();
    }
    QCoro::Task<void> checksAnotherObject() {
        const OwnerGuard self(this);
        const OwnerGuard child(m_child);
        co_await answer(1);
        // Shows that m_child still exists, which says nothing about the page that holds the
        // pointer.
        if (!child) co_return;
        setBusy(false);  // refused
    }
    QCoro::Task<void> continueSkipsTheCheck() {
        const OwnerGuard self(this);
        for (int i = 0; i < 3; ++i) {
            m_value = i;  // refused
            const int v = co_await answer(i);
            // With v == 0 the loop returns to m_value = i past the test below. The mark stands on
            // that write, where the untested path ends.
            if (v == 0) continue;
            if (!self) co_return;
            m_rows.push_back(v);
        }
    }
    QCoro::Task<void> breakSkipsTheCheck() {
        const OwnerGuard self(this);
        while (true) {
            const int v = co_await answer(1);
            // With v == 0 the loop is left ahead of the test, so setBusy(false) can directly
            // follow a wait.
            if (v == 0) break;
            if (!self) co_return;
        }
        setBusy(false);  // refused
    }
    QCoro::Task<void> aCaseSkipsTheCheck() {
        const OwnerGuard self(this);
        const int v = co_await answer(1);
        // A test inside one case does not carry over to another: for v = 1 control goes from the
        // wait straight to default.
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
            // When answer(1) throws, the test in the try block is skipped, so it does not count
            // here.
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
        // If the page goes during this wait, shown still holds the true it was given before.
        co_await answer(2);
        if (shown) self->setBusy(false);  // refused
    }
    QCoro::Task<void> aLambdaOfThisCalledLater() {
        // Both callables are made before the wait, which is not marked. Their calls behind it are,
        // and wrapping one in std::function makes no difference.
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
        // The mark on the type stands in place of a guard: uses behind either wait pass, and so do
        // capturing this and a pointer into m_rows.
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
        // Here the capture is marked as well, unlike in coroutineLambdaOfThis, since this is taken
        // behind a wait that was not tested.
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
        // The test of self covers reading the reference m_page, which lies in the tab, but not the
        // page it refers to.
        m_page.setBusy(false);  // refused
    }
    QCoro::Task<void> closeBehindAGuardOfThePage() {
        const OwnerGuard self(this);
        // Two lifetimes need two guards: self for reading m_page, page for the call on what it
        // names. Both are made before the wait and tested together behind it.
        const OwnerGuard page(&m_page);
        co_await m_registry.patients.save(1);
        if (!self || !page) co_return;
        page->setBusy(false);
        m_page.setBusy(false);
    }
    QCoro::Task<void> closeBehindAGuardOfThePageOnly() {
        const OwnerGuard page(&m_page);
        co_await answer(1);
        // The other half is missing here: the page is known to exist, but m_page is read out of a
        // tab that has no guard.
        if (!page) co_return;
        m_page.setBusy(false);  // refused
    }
    QCoro::Task<void> aServiceByReference() {
        // Taken before the wait, the reference names a service in the registry and no part of the
        // tab, so it may be used afterwards without a test.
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
    // Passes the pointer on without a call on the page, so no test is asked for, and the toast is
    // told whether or not the page remains.
    toasts->logInfo(page.get(), QString());
    if (!page) co_return;
    page->setBusy(false);
}
QCoro::Task<void> markDoneGuardedFromTheStart(Page* page) {
    // Built from the raw pointer before the first wait, when the caller's page is still there to
    // be watched. Its test then covers uses through page.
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
// Reference parameters may be read up to the first wait. Behind it both name and registry are
// refused, although the Registry* parameters further down pass.
QCoro::Task<void> readTheName(const QString& name, Registry& registry) {
    co_await answer(int(name.size()));
    co_await answer(int(name.size()));  // refused
    co_await registry.devices.first();  // refused
}
void startMarking(Page* page) {
    // The task is not awaited, so the closure holding page ends with this statement. The capture
    // is marked, and so is the use behind the wait.
    [page]() -> QCoro::Task<void> {  // refused
        co_await answer(1);
        page->setBusy(false);  // refused
    }();
    // Without captures nothing depends on the closure: the guard is a parameter, kept in the
    // coroutine's frame and tested behind the wait.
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

// ---- A failure is told also when the page has gone

// Tells that a row was deleted elsewhere: a helper of the toast service.
inline void tellGone(ToastService& toasts, QObject* where) { toasts.logBlocked(where, QString()); }

// Owner for a second rule: telling a failure must not depend on the page still being there.
// logError, logErrorUnreported, logWarning and logBlocked count as failures behind a test of the
// guard; logInfo does not.
struct SavingPage : QObject {
    int m_value = 0;
    void setBusy(bool);
    bool isDisposed() const;
    ToastService& toast() const;
    QObject* context() const;
    void showSaveFailed() { toast().logError(context(), QString()); }
    void showSaved() { toast().logInfo(context(), QString()); }
    void showFailedWhileShown() {
        // Tells nothing without a context, yet a call behind a test of the guard is still refused
        // as the telling of a failure.
        if (context()) toast().logWarning(context(), QString());
    }
    // An edit of the page that refuses some input on one branch: no helper of the toast service.
    void addRow(int row) {
        // A negative row is told as blocked and leaves m_value alone; 0 and above are stored. As
        // this edits the page, addRow(1) behind a test passes.
        if (row < 0) {
            toast().logBlocked(context(), QString());
            return;
        }
        m_value = row;
    }

    // The README's form: the toast service and its context taken before the first wait, the failure told on
    // every way.
    QCoro::Task<void> toldOnEveryWay() {
        const OwnerGuard self(this);
        // toast() and context() are calls on the page, so they come before the wait. The service
        // pointer and the QPointer can then be used without the page.
        ToastService* toasts = &toast();
        const QPointer<QObject> where = context();
        const int saved = co_await answer(1);
        if (self && !isDisposed()) setBusy(false);
        // Stands outside the test of self, so saved = 0 reaches logError and then tellGone whether
        // or not the page remains.
        if (saved)
            toasts->logInfo(where, QString());
        else
            toasts->logError(where, QString());
        if (!saved) tellGone(*toasts, where);
    }
    QCoro::Task<void> aSuccessBehindTheCheck() {
        const OwnerGuard self(this);
        if (m_value == 0) toast().logErrorUnreported(context(), QString());
        co_await answer(1);
        if (!self) co_return;
        toast().logInfo(context(), QString());
        showSaved();
        addRow(1);
    }
    QCoro::Task<void> aFailureOfALaterWait() {
        const OwnerGuard self(this);
        ToastService* toasts = &toast();
        const QPointer<QObject> where = context();
        co_await answer(1);
        if (!self) co_return;
        setBusy(true);
        const int saved = co_await answer(2);
        // The test above lies between the two waits, so it cannot swallow this result: a 0 from
        // answer(2) is told even if the page went during that wait.
        if (!saved) toasts->logError(where, QString());
    }

    QCoro::Task<void> aFailureOnlyBehindTheCheck() {
        const OwnerGuard self(this);
        const int saved = co_await answer(1);
        // With the page gone and saved = 0, the coroutine ends here and the failure stays untold.
        // The next line is refused for that, though its use of the page is covered.
        if (!self) co_return;
        if (!saved) toast().logError(context(), QString());  // refused
        setBusy(false);
    }
    QCoro::Task<void> theTakenServiceBehindTheCheck() {
        const OwnerGuard self(this);
        ToastService* toasts = &toast();
        const QPointer<QObject> where = context();
        const int saved = co_await answer(1);
        // Taking the service early is not enough: the warning below is still told only if the page
        // remains.
        if (self) {
            setBusy(false);
            if (!saved) toasts->logWarning(where, QString());  // refused
        }
        // The same dependence by other routes: a kept bool, then an early return ahead of a free
        // helper and two member helpers. For saved = 4, for instance, showSaveFailed() is reached
        // only past the co_return.
        const bool shown = self && !isDisposed();
        if (shown && saved == 2) toasts->logBlocked(where, QString());  // refused
        if (!self) co_return;
        if (saved == 3) tellGone(*toasts, where);  // refused
        if (saved == 4) showSaveFailed();          // refused
        if (saved == 5) showFailedWhileShown();    // refused
    }
    QCoro::Task<void> aFailureInTheHandlerBehindTheCheck() {
        const OwnerGuard self(this);
        try {
            co_await answer(1);
        } catch (...) {
            if (!self) co_return;
            toast().logErrorUnreported(context(), QString());  // refused
        }
    }
};

// ---- Ranges, aggregates and binds of the owner, getters' references, marks and closures

struct PageState {
    int value = 0;
    std::vector<int> rows;
    std::optional<int> entry;
};

struct StateViewModelBase : QObject {
    ToastService& toast() const;
    QObject* context() const;
};

template <typename S>
struct StateViewModel : StateViewModelBase {
    // Returns a reference into the object itself. It goes with the page, and setState() assigns
    // over what it refers to, so a reference kept over a wait can fail in either way.
    const S& state() const { return m_state; }
    void setState(S next) { m_state = std::move(next); }

private:
    S m_state;
};

struct ListPage : StateViewModel<PageState> {
    int m_value = 0;
    std::vector<int> m_rows;
    ListPage* m_child = nullptr;
    PatientService* m_patients = nullptr;
    void setBusy(bool);

    QCoro::Task<void> aRangeOfACopy() {
        const OwnerGuard self(this);
        // The loop walks a copy, so push_back on m_rows inside it does not disturb the iteration.
        const std::vector<int> rows = m_rows;
        for (const int row : rows) {
            co_await answer(row);
            if (!self) co_return;
            m_rows.push_back(row);
        }
        // Reached from a tested last round or, with rows empty, without any wait. The loop has no
        // wait of its own.
        for (const int row : m_rows) m_value += row;
        co_await answer(m_value);
    }
    QCoro::Task<void> anAggregateChecked() {
        const OwnerGuard self(this);
        // The pair is followed by its parts: kept.second is a plain int that may be read at once
        // behind the wait, kept.first is the page and needs the test.
        const std::pair<ListPage*, int> kept{this, 1};
        struct Row {
            int value;
            std::vector<int> rows;
        };
        const Row row{m_value, m_rows};
        const QPointer<ListPage> page(this);
        co_await answer(kept.second);
        co_await answer(row.value + int(row.rows.size()));
        if (page) co_await answer(1);
        if (!self) co_return;
        kept.first->setBusy(false);
    }
    QCoro::Task<void> aBindChecked() {
        const OwnerGuard self(this);
        // Calling refresh() uses the page through the bound this, so it waits for the test. save
        // holds the value m_patients has now, a service, and may be called before it.
        const auto refresh = std::bind(&ListPage::setBusy, this, false);
        const auto save = std::bind(&PatientService::save, m_patients, 1);
        co_await answer(1);
        co_await save();
        if (!self) co_return;
        refresh();
    }
    QCoro::Task<void> theStateCopiedOrReadAgain() {
        const OwnerGuard self(this);
        // before is read only ahead of the wait, while value and copy are copies in the frame.
        // Behind the test the state is fetched anew as now.
        const auto& before = state();
        const int value = before.value;
        const PageState copy = state();
        co_await answer(value + copy.value);
        (void)copy.rows.size();
        if (!self) co_return;
        const auto& now = state();
        m_value = now.value + state().value;
    }

    QCoro::Task<void> aRangeOfAMemberByValue() {
        // Copying each row does not help: after every wait the loop advances an iterator into
        // m_rows.
        for (const int row : m_rows) co_await answer(row);  // refused
    }
    QCoro::Task<void> aRangeOfAMemberReassignedDuringTheWait() {
        const OwnerGuard self(this);
        // The test shows that the page exists, not that its vector is unchanged. Here the body
        // itself replaces m_rows while the loop still holds iterators into it.
        for (const int row : m_rows) {  // refused
            co_await answer(row);
            if (!self) co_return;
            m_rows = {};
        }
        for (const int row : state().rows) {  // refused
            co_await answer(row);
            if (!self) co_return;
        }
    }
    QCoro::Task<void> thisKeptInAnAggregate() {
        // A pair, a struct, a tuple, an array and a structured binding each keep a copy of this,
        // and the rule follows it into them. In pages, index 1 is this and index 0 is m_child.
        const std::pair<ListPage*, int> kept{this, 1};
        struct Target {
            ListPage* page;
            int row;
        };
        const Target target{.page = this, .row = 1};
        const auto tuple = std::make_tuple(1, this);
        const std::array<ListPage*, 2> pages{m_child, this};
        auto [page, row] = std::pair{this, 1};
        co_await answer(kept.second);  // before the wait: no use of the owner
        kept.first->setBusy(false);          // refused
        target.page->setBusy(false);         // refused
        std::get<1>(tuple)->setBusy(false);  // refused
        pages[1]->setBusy(false);            // refused
        page->setBusy(row == 1);             // refused
    }
    QCoro::Task<void> thisKeptInAnInitializerList() {
        // In the first round each is this, so the use behind the wait is one of the page, although
        // the second round would reach m_child.
        for (ListPage* each : {this, m_child}) {
            co_await answer(1);
            each->setBusy(false);  // refused
        }
    }
    QCoro::Task<void> aBindOfThis() {
        const auto refresh = std::bind(&ListPage::setBusy, this, false);
        const std::function<void()> kept = std::bind_front(&ListPage::setBusy, this, true);
        co_await answer(1);
        refresh();  // refused
        kept();     // refused
    }
    QCoro::Task<void> aStateReferenceBeforeTheWait() {
        const OwnerGuard self(this);
        const auto& s = state();
        const auto& rows = state().rows;
        // Dereferencing the optional needs an entry to be present. Like the other references here,
        // it points into the page's state, and the test of self does not make it usable behind the
        // wait.
        const int& entry = *state().entry;
        const auto& viaTheGuard = self->state();
        co_await answer(s.value);
        (void)s.value;  // refused
        if (!self) co_return;
        m_value = s.value;                // refused
        m_value = int(rows.size());       // refused
        m_value = entry;                  // refused
        m_value = viaTheGuard.value;      // refused
    }
};

// A page that outlives its coroutines is no page.
struct HALVEX_OUTLIVES_ITS_COROUTINES MarkedViewModel : StateViewModel<PageState> {};  // refused
struct HALVEX_OUTLIVES_ITS_COROUTINES MarkedItem : QQuickItem {};                      // refused
struct HALVEX_OUTLIVES_ITS_COROUTINES MarkedScreen : QObject {                         // refused
    QML_ELEMENT
};
// Accepted where MarkedScreen is not: QML_SINGLETON gives the engine one shared instance, while a
// plain QML_ELEMENT can be created and destroyed with the screen that uses it.
struct HALVEX_OUTLIVES_ITS_COROUTINES SharedHost : QObject {
    QML_ELEMENT
    QML_SINGLETON
};
// A coroutine's own state that holds its page raw, or a struct that does.
struct PageRows {
    ListPage* page = nullptr;
    std::vector<int> rows;
};
// The mark speaks for this struct's lifetime, not for that of the page its raw pointer names.
struct HALVEX_OUTLIVES_ITS_COROUTINES RowsOfAPage {  // refused
    ListPage* page = nullptr;
};
// The raw pointer lies one level down, in PageRows::page, and is still found.
struct HALVEX_OUTLIVES_ITS_COROUTINES RowsHeldInAStruct {  // refused
    PageRows rows;
};
struct HALVEX_OUTLIVES_ITS_COROUTINES ContextOfARun {  // refused
    QObject& context;
};
// Passes because the page is held by an OwnerGuard and the context by a QPointer; the one raw
// pointer names a service.
struct HALVEX_OUTLIVES_ITS_COROUTINES GuardedRows {
    OwnerGuard<ListPage> page;
    QPointer<QObject> where;
    PatientService* patients = nullptr;
    std::vector<int> rows;
};

QCoro::Task<void> saveWith(Registry* registry, int value);

// A coroutine lambda's captures live in its closure, which a call whose task is dropped (or QTimer, a
// connection, a std::function) may destroy at its first wait.
void startFireAndForget(Registry* registry, int value) {
    // Pointer and value are parameters, so the frame has its own copies when the save runs behind
    // the wait, after the closure has gone.
    [](Registry* r, int v) -> QCoro::Task<void> {
        co_await answer(1);
        co_await r->patients.save(v);
    }(registry, value);
    // An ordinary lambda reads its captures while it runs. saveWith takes them over as parameters,
    // so nothing depends on the closure afterwards.
    QTimer::singleShot(0, [registry, value] { saveWith(registry, value); });
    // The first save reads both captures before suspending, so only the later read of value is
    // marked.
    [registry, value]() -> QCoro::Task<void> {
        co_await registry->patients.save(value);
        co_await answer(value);  // refused
    }();
    QTimer::singleShot(0, [registry]() -> QCoro::Task<void> {
        co_await answer(1);
        co_await registry->patients.save(1);  // refused
    });
    const auto later = [value]() -> QCoro::Task<void> {
        co_await answer(1);
        co_await answer(value);  // refused
    };
    // The returned task is dropped, so this function can end while the coroutine is suspended, and
    // later, which holds value, ends with it.
    later();
    std::function<QCoro::Task<int>(int)> kept = [registry](int row) -> QCoro::Task<int> {
        co_await answer(row);
        co_return co_await registry->patients.save(row);  // refused
    };
    // The assignment destroys the closure held so far. The new lambda is no coroutine and reads
    // registry before save() hands back its task.
    kept = [registry](int row) { return registry->patients.save(row); };
}

QCoro::Task<void> runWith(std::function<QCoro::Task<bool>()> store);

QCoro::Task<void> awaitTheirClosures(int value) {
    co_await [value]() -> QCoro::Task<void> {
        co_await answer(1);
        co_await answer(value);
    }();
    const auto later = [value]() -> QCoro::Task<void> {
        co_await answer(1);
        co_await answer(value);
    };
    // Awaiting keeps this frame, and with it the closure in later, until the task is done. So
    // value may be read behind the inner wait.
    co_await later();
    const std::function<QCoro::Task<bool>()> store = [value]() -> QCoro::Task<bool> {
        co_await answer(1);
        co_return value == 1;
    };
    co_await runWith(store);
}

struct TimedPage : QObject {
    int m_value = 0;
    void start() {
        // The context argument stops the timer from calling the lambda once the page is destroyed.
        // It does nothing for the time after the lambda's own wait.
        QTimer::singleShot(0, this, [this]() -> QCoro::Task<void> {
            co_await answer(1);
            m_value = 1;  // refused
        });
        const OwnerGuard self(this);
        // The guard itself is a capture here, so even testing it behind the wait reads a closure
        // that may be gone.
        QTimer::singleShot(0, this, [self]() -> QCoro::Task<void> {
            co_await answer(1);
            if (!self) co_return;  // refused
        });
        // The outer lambda holds the guard until the timer fires, then passes it as a parameter,
        // so the test behind the wait reads the frame's own copy.
        QTimer::singleShot(0, this, [self] {
            [](OwnerGuard<TimedPage> page) -> QCoro::Task<void> {
                co_await answer(1);
                if (page) page->m_value = 1;
            }(self);
        });
    }
};

// ---- The wizard, the scanner, the practice screen and the team tab as they read before their fixes

struct Deps {
    // These callables live inside whatever object holds the Deps, so calling one through m_deps is
    // itself a use of that owner.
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
        // domain and officeId live in the frame; it is m_deps, read again behind the first wait,
        // that gets the line refused.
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
        // The range expression reads m_deps after the wait of the loop above. The first loop reads
        // it before any wait and passes.
        for (int i : co_await m_deps.invoices.first()) all.push_back(i);  // refused
        co_return int(all.size());
    }
};

struct OfficeViewModel : QObject {
    Deps m_deps;
    QString m_bankCallbackUrl;
    QCoro::Task<void> connectBankAccount() {
        const qint64 officeId = co_await m_deps.getOfficeId();
        // Reads two members behind the wait, the callable and the address passed to it. In
        // connectEmailDomain the text is a by-value parameter and m_deps alone remains.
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
    // The lambda leaves this function inside d, so it runs later than the names it captured by
    // reference. Behind its wait, the capture lock and the raw context are refused too.
    d.confirmOwnPin = [&lock](QObject* context) -> QCoro::Task<bool> {  // refused
        const int entered = co_await answer(lock.ownPinLength());
        if (lock.check(entered)) co_return true;  // refused
        co_await show(context);                   // refused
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
    // If the context was destroyed during the wait, the QPointer yields null here and not a
    // dangling address.
    co_await show(context);
    co_return false;
}

Deps teamDependenciesNow(Registry& registry) {
    Deps d;
    auto& lock = registry.lock;
    auto& devices = registry.devices;
    // Captures the address of the registry's lock by value and is no coroutine itself. The call
    // turns the raw context into a QPointer that lives in the frame of confirmOwnPinWith.
    d.confirmOwnPin = [lock = &lock](QObject* context) { return confirmOwnPinWith(lock, context); };
    // This one is a coroutine, but it reads its capture once, ahead of its single wait.
    d.devices = [devices = &devices]() -> QCoro::Task<std::vector<int>> { co_return co_await devices->first(); };
    return d;
}

}  // namespace
