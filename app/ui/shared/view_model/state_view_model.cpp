/*
 * Implements the life of a view model from attaching its view to disposal. Feed errors and the
 * discard guard are held until a context is attached, then shown and registered; dispose() reports
 * what is still waiting, ends the subscriptions and withdraws the guard.
 */
#include "ui/shared/view_model/state_view_model.h"

#include "core/debug_log.h"

#include <QTimer>

namespace halvex {

StateViewModelBase::StateViewModelBase(ToastService* toast, QObject* parent)
    : QObject(parent), m_toast(toast ? toast : &ToastService::shared()) {}

StateViewModelBase::~StateViewModelBase() {
    // The derived part is already gone here, so an override of dispose() can't run; the base
    // version is named outright.
    if (!m_disposed) StateViewModelBase::dispose();
}

void StateViewModelBase::attachContext(QObject* context) {
    m_context = context;
    if (m_context && m_discardGuard && !m_disposed) UnsavedChangesGuard::setCurrentDiscardGuard(m_discardGuard);
    if (m_context && !m_disposed)
        for (const QString& message : std::exchange(m_feedErrorsWaiting, {})) toast().logError(m_context, message);
}

void StateViewModelBase::setDiscardGuard(DiscardGuard guard) {
    // Must come before the handle is replaced, since the slot is cleared by comparing it with the
    // old one.
    if (m_discardGuard) UnsavedChangesGuard::clearCurrentDiscardGuardIf(m_discardGuard);
    m_discardGuard = std::make_shared<const DiscardGuard>(std::move(guard));
    if (m_context && !m_disposed) UnsavedChangesGuard::setCurrentDiscardGuard(m_discardGuard);
}

void StateViewModelBase::showFeedError(const QString& message) {
    if (m_feedErrorsNow.contains(message) || m_feedErrorsWaiting.contains(message)) return;
    if (!m_context) {
        m_feedErrorsWaiting << message;
        return;
    }
    // Armed by the first message alone. Two feeds failing in one event show one toast; after the
    // timer has cleared the list, the same text can show again.
    if (m_feedErrorsNow.isEmpty()) QTimer::singleShot(0, this, [this] { m_feedErrorsNow.clear(); });
    m_feedErrorsNow << message;
    toast().logError(m_context, message);
}

void StateViewModelBase::feedValueFailed(const std::optional<QString>& errorText, const QString& what) {
    debugLog(u"❌ "_qs + QString::fromUtf8(metaObject()->className()) + u": a feed's value failed"_qs +
             (what.isEmpty() ? QString() : u": "_qs + what));
    if (errorText) toast().logError(context(), *errorText);
}

ConfirmedJob* StateViewModelBase::startConfirmed(QString name, ConfirmedJob::Body body) {
    return ConfirmedWrites::shared().start(std::move(name), std::move(body), OwnerGuard<QObject>(this, m_following));
}

ConfirmedJob* StateViewModelBase::startConfirmedAlone(QString name, ConfirmedJob::Body body) {
    return ConfirmedWrites::shared().startAlone(std::move(name), std::move(body), OwnerGuard<QObject>(this, m_following));
}

void StateViewModelBase::dispose() {
    // Makes a second call harmless, such as the destructor's after an explicit dispose().
    if (m_disposed) return;
    // Never shown: still written to the debug log and reported.
    for (const QString& message : std::exchange(m_feedErrorsWaiting, {})) toast().logErrorNotShown(message);
    for (auto& s : m_subscriptions) s.cancel();
    m_subscriptions.clear();
    if (m_discardGuard) UnsavedChangesGuard::clearCurrentDiscardGuardIf(m_discardGuard);
    m_disposed = true;
    *m_following = false;  // a confirmed job offers nothing more on a disposed page
    // Emitted last, so a binding that rereads the property already gets true.
    Q_EMIT disposedChanged();
}

}  // namespace halvex
