#pragma once

// Clicks on the items of a Qt Quick scene as a user makes them: on an item shown where the click lands, at
// rest. An item can be visible and still out of reach — on a tab page beside the one in view, in a list row
// scrolled away, on a page still sliding in — and a click there lands elsewhere (or outside the window).
#include "test_support/test_util.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace halvex::test {

inline QString describeItem(const QQuickItem* item) {
    const QString name = item->objectName();
    return name.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : name;
}

// Why a click at the item's centre would not reach it now; empty when it would. The centre must lie in the
// window and in every view around the item that clips its children (a tab's pages, a list, a scroll area),
// none of which may still be moving.
inline QString whyNotClickable(const QQuickItem* item) {
    if (!item->window()) return u"in no window"_qs;
    if (!item->isVisible()) return u"hidden"_qs;
    if (item->width() <= 0 || item->height() <= 0) return u"without size"_qs;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    if (!window.contains(centre))
        return u"outside the window at (%1, %2)"_qs.arg(centre.x()).arg(centre.y());
    for (const QQuickItem* a = item->parentItem(); a; a = a->parentItem()) {
        if (a->clip() && !a->mapRectToScene(QRectF(0, 0, a->width(), a->height())).contains(centre))
            return u"outside the part of %1 in view"_qs.arg(describeItem(a));
        // Flickable views (lists, tab pages) and the tab pages' own settling.
        if (a->property("moving").toBool() || a->property("flicking").toBool())
            return describeItem(a) + u" still moving"_qs;
        if (const QVariant settled = a->property("settled"); settled.isValid() && !settled.toBool())
            return describeItem(a) + u" still moving"_qs;
    }
    return {};
}

// True when the item's position is the same after the window drew a frame or two (a moving item moves
// from frame to frame), or after a while without one (nothing in the scene changes).
inline bool standsStill(QQuickWindow* window, QQuickItem* item) {
    const QPointF before = item->mapToScene(QPointF());
    QObject context;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, &context, [&frames] { ++frames; }, Qt::QueuedConnection);
    spinUntil([&] { return frames >= 2; }, 100);
    return item->mapToScene(QPointF()) == before;
}

// The tab bar's mark of the selected tab among the item's own items, when the item is a tab.
inline QQuickItem* tabIndicatorOf(QQuickItem* item) {
    for (QQuickItem* child : item->childItems())
        if (child->objectName() == u"tabIndicator") return child;
    return nullptr;
}

// Waits until a click would reach the item and it stands still, then clicks its centre. A tab is clicked
// until it is the selected one (its mark shown). Fails the test when that does not come about in time.
inline bool clickWhenShown(QQuickWindow* window, QQuickItem* item, int timeoutMs = 30000) {
    if (!item) {
        ADD_FAILURE() << "no item to click";
        return false;
    }
    const QPointer<QQuickItem> alive(item);
    QString why;
    const auto ready = [&] {
        if (!alive) return false;
        why = whyNotClickable(item);
        return why.isEmpty() && standsStill(window, item) && (why = whyNotClickable(item)).isEmpty();
    };
    QElapsedTimer elapsed;
    elapsed.start();
    for (int attempt = 1;; ++attempt) {
        if (!spinUntil(ready, int(std::max<qint64>(0, timeoutMs - elapsed.elapsed())))) {
            ADD_FAILURE() << "cannot click " << (alive ? describeItem(item) : u"an item that went"_qs).toStdString() << ": "
                          << why.toStdString();
            return false;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QQuickItem* mark = alive ? tabIndicatorOf(item) : nullptr;
        if (!mark) return true;
        // The tab's click took once its mark shows; a click the tab bar lost is made again.
        if (spinUntil([&] { return !alive || mark->isVisible(); }, 3000)) return true;
        if (elapsed.elapsed() >= timeoutMs) {
            ADD_FAILURE() << "the tab " << describeItem(item).toStdString() << " was not selected after " << attempt
                          << " clicks";
            return false;
        }
    }
}

}  // namespace halvex::test
