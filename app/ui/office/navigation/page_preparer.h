#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

#include <atomic>
#include <memory>

class QQmlComponent;

namespace halvex {

class PreparedPage;

// Makes the pages of the routes that opt in (prepared_routes.h) ahead of their push: one fresh page
// per route, incubated asynchronously in the engine's idle slices, one page at a time, held hidden
// inside this item at its size. take() hands a page over to the stack; when the stack gives it back
// (it was popped or removed) the page is destroyed, so a page is shown for one route entry only.
// Once made, the pages are drawn once where the window draws them (not under the software renderer),
// beneath the stack's page while that page covers them wholly, so that the pipelines, shader variants
// and glyphs their first shown frame needs exist before it: one frame as they stand and one translucent,
// as the push transition draws them. Their items stay hidden throughout; the router view keeps their
// nodes in the window's scene for this (without that the two frames draw nothing of them).
class PagePreparer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Every route that opts in has its page ready, with everything inside it built (and drawn once
    // where that can be done).
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // The router the pages will be pushed by; a page that declares `routerAhead` receives it when made
    // (the shell needs it to build its tab).
    Q_PROPERTY(QObject* router READ router WRITE setRouter NOTIFY routerChanged)
public:
    explicit PagePreparer(QQuickItem* parent = nullptr);
    ~PagePreparer() override;

    bool ready() const { return m_ready; }
    QObject* router() const { return m_router; }
    void setRouter(QObject* router) {
        if (m_router == router) return;
        m_router = router;
        Q_EMIT routerChanged();
    }
    // The stack is idle: makes the missing pages one after the other, until the next take().
    Q_INVOKABLE void prepare();
    // The route's ready page, handed over (a page still being made is finished at once); null when the
    // route does not opt in or its page has not been started.
    Q_INVOKABLE QQuickItem* take(const QString& routeName);
    // Calls the handed-over page's openRoute() once the push that showed it has returned to the event
    // loop, so the stack's transition is already running while the page takes its values, and in any
    // case before the window's next frame: no frame shows the page without them. A page given back
    // leaving the stack before that (see leaving()) is not opened.
    Q_INVOKABLE void open(QQuickItem* page);
    // The stack lets go of the page (popped or cleared); it may still be shown while it leaves.
    Q_INVOKABLE void leaving(QQuickItem* page);

Q_SIGNALS:
    void readyChanged();
    void routerChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    friend class PreparedPage;
    void pageMade(const QString& routeName);
    void settle();
    void prepareNext();
    int nestedIncubations() const;
    void fit(QQuickItem* page) const;
    QQmlComponent* componentFor(const QString& routeName);
    // Every page made, the loaders inside them too.
    bool allMade() const;
    // The opted-in routes whose page can be made.
    QStringList routes() const;
    // Drawing the pages once: whether the window draws with a graphics API, and whether the stack's
    // current page is at rest and hides everything of this item (an opaque, square rectangle over it).
    bool drawsAhead() const;
    bool stackPageCovers() const;
    void startDrawing();
    void drawingStepRendered(int step);
    void endDrawing(bool giveUp = false);

    // The steps of drawing the pages once: the opacity the next synchronisation gives their subtree.
    enum DrawStep { NotDrawing = 0, DrawOpaque = 1, DrawTranslucent = 2, HideAgain = 3 };

    QHash<QString, QQmlComponent*> m_components;
    QHash<QString, std::shared_ptr<PreparedPage>> m_pages;
    QSet<QQuickItem*> m_handedOver;
    // Handed over and waiting for open() to call their openRoute().
    QSet<QQuickItem*> m_opening;
    QSet<QString> m_failed;
    QPointer<QObject> m_router;
    bool m_ready = false;
    bool m_taking = false;
    bool m_idle = false;
    // The pages held now have been drawn once.
    bool m_drawn = false;
    // Written on the GUI thread, read while it waits for the synchronisation (the scene graph's rule).
    int m_drawStep = NotDrawing;
    // The step the last synchronisation applied, and the last one rendered (render thread).
    std::atomic<int> m_syncedStep{NotDrawing};
    int m_framesWithoutStep = 0;
    // Both drawing steps were rendered; which drawing the time-out belongs to.
    bool m_drawnBoth = false;
    int m_drawing = 0;
    QMetaObject::Connection m_rendered;
    QMetaObject::Connection m_animating;
};

}  // namespace halvex
