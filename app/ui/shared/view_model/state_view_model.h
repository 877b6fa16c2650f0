#pragma once

#include "core/confirmed_writes.h"
#include "core/owner_guard.h"
#include "core/stream.h"
#include "core/subscription.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/view_model/unsaved_changes_guard.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// The QObject part of every screen view model: change notification to the view, the toast
// service, the stream subscriptions that end with the view model, the attached view context and
// the optional unsaved-changes guard. Screens derive from StateViewModel<State>.
class StateViewModelBase : public QObject {
    Q_OBJECT
    // The current state record (a Q_GADGET value) for bindings: vm.state.someField.
    Q_PROPERTY(QVariant state READ stateVariant NOTIFY stateChanged)
    Q_PROPERTY(bool disposed READ isDisposed NOTIFY disposedChanged)
public:
    ~StateViewModelBase() override;

    ToastService& toast() const { return *m_toast; }

    using ErrorHandler = std::function<void(const StreamError&)>;

    // Subscribes to the stream until dispose(); callbacks run on this object's thread. The stream's
    // errors reach onError when one is given; the subscription goes on after them.
    template <typename T, typename F>
    void listenTo(const Stream<T>& stream, F onData, ErrorHandler onError = {}) {
        ErrorHandler guarded;
        if (onError)
            guarded = [this, onError = std::move(onError)](const StreamError& e) {
                if (m_disposed) return;
                const FeedScope scope(m_feedDepth);
                onError(e);
            };
        m_subscriptions.push_back(stream.listen(
            this,
            [this, onData = std::move(onData)](const T& value) {
                if (m_disposed) return;
                const FeedScope scope(m_feedDepth);
                onData(value);
            },
            {}, std::move(guarded)));
    }
    // True while one of the listenTo callbacks runs: a change made now comes from a feed, not from the user.
    bool inFeed() const { return m_feedDepth > 0; }

    // An error handler for listenTo that shows the message as an error toast in this view model's context
    // (a failing feed: "Laden der … fehlgeschlagen."). Feeds over one source fail together: the same
    // message is shown once for them. An error that comes before the view attached itself (a failure the
    // stream replays on listening) waits for it.
    ErrorHandler errorToast(QString message) {
        return [this, message = std::move(message)](const StreamError&) { showFeedError(message); };
    }

    // listenTo with one message for both ways a feed fails: a stream error shows it as errorToast does, and
    // a value whose callback throws is logged and shows it as an error toast (only logged without one).
    template <typename T, typename F>
    void feed(const Stream<T>& stream, std::optional<QString> errorText, F onValue) {
        listenTo(
            stream,
            [this, errorText, onValue = std::move(onValue)](const T& value) {
                try {
                    onValue(value);
                } catch (const std::exception& e) {
                    feedValueFailed(errorText, QString::fromUtf8(e.what()));
                } catch (...) {
                    feedValueFailed(errorText, {});
                }
            },
            errorText ? errorToast(*errorText) : ErrorHandler());
    }

    // The view attaches itself once it is shown; toasts of this view model use it as their context.
    // A pending discard guard is registered now.
    Q_INVOKABLE void attachContext(QObject* context);
    QObject* context() const { return m_context.data(); }

    // Registers the screen's discard guard in the unsaved-changes slot when the context is
    // attached (at once if it already is); dispose() empties the slot if it still holds it.
    void setDiscardGuard(DiscardGuard guard);
    const DiscardGuardHandle& discardGuard() const { return m_discardGuard; }

    // Hands a confirmed job to the confirmed writes (ConfirmedWrites::shared()), followed by this page until
    // it is disposed or goes: the job's body asks that before it offers anything more on the page.
    ConfirmedJob* startConfirmed(QString name, ConfirmedJob::Body body);
    // As startConfirmed for a job that must not run twice at once: none while a job of that name runs
    // (started by this page or another one); the page tells the refusal.
    ConfirmedJob* startConfirmedAlone(QString name, ConfirmedJob::Body body);

    // Cancels every subscription (in order), empties the list and ends change notification. A view
    // model with further resources releases them and then calls this.
    Q_INVOKABLE virtual void dispose();
    bool isDisposed() const { return m_disposed; }
    std::size_t subscriptionCount() const { return m_subscriptions.size(); }

Q_SIGNALS:
    void stateChanged();
    void disposedChanged();

protected:
    explicit StateViewModelBase(ToastService* toast, QObject* parent);
    virtual QVariant stateVariant() const = 0;
    void notifyStateChanged() {
        if (!m_disposed) Q_EMIT stateChanged();
    }

private:
    // Counts one callback in (callbacks nest when a feed writes to a stream that another one reads).
    struct FeedScope {
        explicit FeedScope(int& depth) : depth(depth) { ++depth; }
        ~FeedScope() { --depth; }
        FeedScope(const FeedScope&) = delete;
        FeedScope& operator=(const FeedScope&) = delete;
        int& depth;
    };
    void showFeedError(const QString& message);
    void feedValueFailed(const std::optional<QString>& errorText, const QString& what);

    ToastService* m_toast;
    std::vector<Subscription> m_subscriptions;
    // The feed errors shown while the current event is handled, and those waiting for the view.
    QStringList m_feedErrorsNow;
    QStringList m_feedErrorsWaiting;
    QPointer<QObject> m_context;
    DiscardGuardHandle m_discardGuard;
    int m_feedDepth = 0;
    std::shared_ptr<bool> m_following = std::make_shared<bool>(true);  // false once disposed
    bool m_disposed = false;
};

// The base of all screen view models over the screen's immutable state record S (a Q_GADGET
// compared by value). Every write of state notifies the view; states() skips equal records.
template <typename S>
class StateViewModel : public StateViewModelBase {
public:
    using State = S;

    const S& state() const { return m_state; }
    void setState(S next) {
        const bool changed = !(next == m_state);
        m_state = std::move(next);
        if (changed) m_states.add(m_state);
        notifyStateChanged();
    }
    // The state holder's change stream: replays the current record, skips equal ones.
    Stream<S> states() const { return m_states; }

protected:
    // The toast service comes from the registry unless one is given.
    explicit StateViewModel(S initial, ToastService* toast = nullptr, QObject* parent = nullptr)
        : StateViewModelBase(toast, parent), m_states(Stream<S>::replaying()), m_state(std::move(initial)) {
        m_states.add(m_state);
    }
    QVariant stateVariant() const override { return QVariant::fromValue(m_state); }

private:
    Stream<S> m_states;
    S m_state;
};

}  // namespace halvex
