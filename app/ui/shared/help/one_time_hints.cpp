/*
 * Coordinates the one-time hints: one at a time holds the screen, and the others learn from a
 * rising revision when to try again. A hint takes its place with claim and gives it back with
 * unclaim, while blockers nest through block and release; unclaiming and the last release raise
 * the revision. Lock and sync state come from registry services, which connectSources may be
 * called repeatedly to find. Whether a hint was seen is answered asynchronously by a memory that
 * is set by hand, registered or a fallback, in that order.
 */
#include "ui/shared/help/one_time_hints.h"

#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/preferences/preferences.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/views/dialog_host.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

namespace halvex {

namespace {
// Bubble width 280 + pointer 10 + gap 4 + margin 12.
constexpr qreal kSideRoom = 306;

std::shared_ptr<OneTimeHintMemory>& sharedMemory() {
    static std::shared_ptr<OneTimeHintMemory> memory;
    return memory;
}

// Starts at the item itself, so a dialog counts as inside itself.
bool isInside(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p == ancestor) return true;
    return false;
}
}  // namespace

HintBubbleSide resolveHintSide(HintBubbleSide side, const QRectF& target, qreal windowWidth) {
    if (target.isEmpty()) return side;
    // Flips only if this side is too narrow and the other has room. An exact fit stays: in a
    // window 1000 wide, a target ending at 694 needs 694 + 306 = 1000.
    if (side == HintBubbleSide::rightOfTarget && target.right() + kSideRoom > windowWidth && target.left() - kSideRoom > 0)
        return HintBubbleSide::leftOfTarget;
    if (side == HintBubbleSide::leftOfTarget && target.left() - kSideRoom < 0 && target.right() + kSideRoom < windowWidth)
        return HintBubbleSide::rightOfTarget;
    return side;
}

OneTimeHints& OneTimeHints::instance() {
    // Never deleted, so it stays valid for code that runs during shutdown.
    static auto* hints = new OneTimeHints();
    return *hints;
}

OneTimeHints* OneTimeHints::create(QQmlEngine*, QJSEngine*) {
    OneTimeHints* hints = &instance();
    // Each engine gets this same object; one that owned it would delete it on teardown, under C++
    // code and later engines.
    QQmlEngine::setObjectOwnership(hints, QQmlEngine::CppOwnership);
    hints->connectSources();
    return hints;
}

OneTimeHints::OneTimeHints(QObject* parent) : QObject(parent) {}

// Null ends the override, and memory() goes back to the registry or the fallback.
void OneTimeHints::setMemory(std::shared_ptr<OneTimeHintMemory> memory) { sharedMemory() = std::move(memory); }

OneTimeHintMemory& OneTimeHints::memory() {
    if (sharedMemory()) return *sharedMemory();
    auto& registry = ServiceRegistry::instance();
    if (registry.isReady<OneTimeHintMemory>()) return registry.get<OneTimeHintMemory>();
    // Tools and tests without a registry: the device scope, kept in memory.
    static InMemoryPreferences preferences;
    // Built after the preferences and therefore destroyed before them.
    static OneTimeHintMemory fallback(preferences, [] { return OneTimeHintMemory::registryScope(); });
    return fallback;
}

bool OneTimeHints::syncActive() const {
    auto& registry = ServiceRegistry::instance();
    return registry.isReady<SyncProgressService>() && registry.get<SyncProgressService>().state().isActive;
}

void OneTimeHints::connectSources() {
    auto& registry = ServiceRegistry::instance();
    // The flag keeps repeated calls from connecting twice.
    if (!m_syncConnected && registry.isReady<SyncProgressService>()) {
        m_syncConnected = true;
        auto& progress = registry.get<SyncProgressService>();
        connect(&progress, &SyncProgressService::stateChanged, this, &OneTimeHints::syncActiveChanged);
        // Lets a later call follow a successor, and has QML read the property again.
        connect(&progress, &QObject::destroyed, this, [this] {
            m_syncConnected = false;
            Q_EMIT syncActiveChanged();
        });
        // QML may have read false before the service was ready.
        Q_EMIT syncActiveChanged();
    }
    // Hints wait while the device is locked (a hint shown then would point at something hidden and,
    // marked when shown, never come back). A registry filled anew (after a reset) has another lock
    // service: follow that one.
    if (!m_lockInjected && registry.isReady<AppLockService>()) {
        const Stream<AppLockState> states = registry.get<AppLockService>().observeState();
        // Keeping the followed state alive means that a new one cannot reuse its address and pass
        // for it.
        if (states.state().get() != m_lockStates.get()) {
            m_lockStates = states.state();
            m_lockSubscription = states.listen(
                this, [this](const AppLockState& state) { setLocked(state.locked); });
        }
    }
}

void OneTimeHints::setLockedSource(Stream<bool> locked) {
    // Stays set, so connectSources no longer looks at the registry's lock service.
    m_lockInjected = true;
    m_lockSubscription = locked.listen(this, [this](const bool& value) { setLocked(value); });
}

void OneTimeHints::setLocked(bool locked) {
    if (locked == m_locked) return;
    m_locked = locked;
    Q_EMIT lockedChanged();
}

void OneTimeHints::bumpRevision() {
    ++m_revision;
    Q_EMIT dismissRevisionChanged();
}

void OneTimeHints::block() {
    // Counted before the signals, so a hint reacting to them sees the gate closed. The hint stays
    // claimed until it calls unclaim.
    ++m_blocks;
    Q_EMIT blockCountChanged();
    if (m_shown) Q_EMIT removeShownRequested();
}

void OneTimeHints::release() {
    if (m_blocks <= 0) return;
    --m_blocks;
    Q_EMIT blockCountChanged();
    if (m_blocks == 0) bumpRevision();
}

bool OneTimeHints::claim(QObject* hint) {
    // A hint destroyed without unclaiming reads as null here and frees the place. Blocks and the
    // lock are not consulted: callers check those themselves.
    if (m_shown && m_shown != hint) return false;
    if (m_shown == hint) return true;
    m_shown = hint;
    Q_EMIT shownHintChanged();
    return true;
}

void OneTimeHints::unclaim(QObject* hint) {
    if (!m_shown || m_shown != hint) return;
    // Cleared before the revision rises, so a hint that claims in response finds the place free.
    m_shown = nullptr;
    Q_EMIT shownHintChanged();
    bumpRevision();
}

bool OneTimeHints::isCovered(QQuickItem* item) const {
    if (!item) return true;
    const QList<QQuickItem*> dialogs = DialogHost::shared().openViews();
    // Only the last opened dialog counts: an item in one beneath it is covered too.
    if (!dialogs.isEmpty() && !isInside(item, dialogs.last())) return true;
    AppRouter* router = AppRouter::shared();
    if (!router || router->entries().empty()) return false;
    const int top = router->entries().back().id;
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        const QVariant entry = p->property("entryId");
        // The nearest ancestor with a positive entryId and a router is the item's page, and it
        // alone decides. An item outside such pages counts as uncovered.
        if (entry.isValid() && entry.toInt() > 0 && p->property("router").isValid()) return entry.toInt() != top;
    }
    return false;
}

bool OneTimeHints::isOverNavigation(QQuickItem* layer, qreal x, qreal y) const {
    if (!layer || !layer->window()) return false;
    const QPointF point = layer->mapToScene(QPointF(x, y));
    std::vector<QQuickItem*> pending{layer->window()->contentItem()};
    while (!pending.empty()) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        // The layer's own subtree is skipped, and so is anything under a hidden item.
        if (!item || !item->isVisible() || item == layer) continue;
        const QString name = item->objectName();
        if (name == u"navigationRail"_qs || name == u"bottomNavigationBar"_qs) {
            if (item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).contains(point)) return true;
            continue;
        }
        const QList<QQuickItem*> children = item->childItems();
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return false;
}

int OneTimeHints::resolveSide(int side, QQuickItem* target) const {
    // Unknown numbers go back unchanged and are never cast to the enum.
    if (!target || !target->window() || side < 0 || side > int(HintBubbleSide::centerOfTarget)) return side;
    const QRectF rect = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    return int(resolveHintSide(HintBubbleSide(side), rect, target->window()->width()));
}

QmlAnswer* OneTimeHints::hasSeen(const QString& hintId) {
    // The id is a parameter, not a capture: the coroutine's frame keeps its own copy, while
    // captures would die with the temporary lambda.
    return QmlAnswer::of([](QString id) -> QCoro::Task<bool> { co_return co_await memory().hasSeen(id); }(hintId));
}

QmlAnswer* OneTimeHints::markSeen(const QString& hintId) {
    // Here true means only that the memory's task has finished.
    return QmlAnswer::of([](QString id) -> QCoro::Task<bool> {
        co_await memory().markSeen(id);
        co_return true;
    }(hintId));
}

QmlAnswer* OneTimeHints::resetAll() {
    return QmlAnswer::of([]() -> QCoro::Task<bool> {
        co_await memory().resetAll();
        co_return true;
    }());
}

}  // namespace halvex
