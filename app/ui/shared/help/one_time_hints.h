#pragma once

#include "core/stream.h"
#include "ui/shared/view_model/qml_answer.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace halvex {

class OneTimeHintMemory;
class Preferences;

// The preferred side of a hint's bubble, in this order.
enum class HintBubbleSide { rightOfTarget, leftOfTarget, belowTarget, aboveTarget, centerOfTarget };

// A side beside the target flips when the bubble (280 wide plus pointer and gap) does not fit there
// but fits on the other side. Other sides, and a target without a size, keep the given side.
HintBubbleSide resolveHintSide(HintBubbleSide side, const QRectF& targetInWindow, qreal windowWidth);

// What all one-time hints share: the one hint on screen, the revision that makes waiting hints try
// again, the gate that blockers (the what's-new dialog, the blocking overlays) hold, whether the device
// is locked or a load runs, and the seen-memory. In QML the singleton OneTimeHints.
class OneTimeHints : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* shownHint READ shownHint NOTIFY shownHintChanged)
    Q_PROPERTY(int dismissRevision READ dismissRevision NOTIFY dismissRevisionChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY blockCountChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(bool syncActive READ syncActive NOTIFY syncActiveChanged)

public:
    static OneTimeHints& instance();
    static OneTimeHints* create(QQmlEngine*, QJSEngine*);

    // The memory of seen hints; the registered one, else one in memory for the device scope.
    static void setMemory(std::shared_ptr<OneTimeHintMemory> memory);
    static OneTimeHintMemory& memory();

    QObject* shownHint() const { return m_shown.data(); }
    int dismissRevision() const { return m_revision; }
    int blockCount() const { return m_blocks; }
    bool locked() const { return m_locked; }
    bool syncActive() const;

    // The gate: a block takes the shown hint off the screen; the last release lets hints try again.
    Q_INVOKABLE void block();
    Q_INVOKABLE void release();

    // Makes the hint the shown one; false when another is shown.
    Q_INVOKABLE bool claim(QObject* hint);
    // The hint's bubble went away: clears the shown hint (and counts the revision) when it was this one.
    Q_INVOKABLE void unclaim(QObject* hint);

    // A dialog or another page lies over the item: a dialog is open that does not hold it, or its
    // page is not the top page of the router.
    Q_INVOKABLE bool isCovered(QQuickItem* item) const;
    // The point of `layer` lies over the shell's navigation (the rail or the bottom bar): a tap there
    // dismisses the shown hint and goes on to the navigation.
    Q_INVOKABLE bool isOverNavigation(QQuickItem* layer, qreal x, qreal y) const;
    // resolveHintSide for QML (sides as their numbers).
    Q_INVOKABLE int resolveSide(int side, QQuickItem* target) const;

    Q_INVOKABLE QmlAnswer* hasSeen(const QString& hintId);
    Q_INVOKABLE QmlAnswer* markSeen(const QString& hintId);
    Q_INVOKABLE QmlAnswer* resetAll();

    // Looks for the lock and sync services in the registry (they may be registered after the first hint).
    Q_INVOKABLE void connectSources();
    // The lock state from a stream of our own (tests); replaces the registry's.
    void setLockedSource(Stream<bool> locked);

Q_SIGNALS:
    void shownHintChanged();
    void dismissRevisionChanged();
    void blockCountChanged();
    void lockedChanged();
    void syncActiveChanged();
    // The shown hint must take its bubble off the screen (the gate was blocked).
    void removeShownRequested();

private:
    explicit OneTimeHints(QObject* parent = nullptr);
    void setLocked(bool locked);
    void bumpRevision();

    QPointer<QObject> m_shown;
    int m_revision = 0;
    int m_blocks = 0;
    bool m_locked = false;
    // Set when a test hands in its own lock source; else the registered lock service's states are followed.
    bool m_lockInjected = false;
    bool m_syncConnected = false;
    std::shared_ptr<void> m_lockStates;  // the followed lock service's stream, by identity
    Subscription m_lockSubscription;
};

}  // namespace halvex
