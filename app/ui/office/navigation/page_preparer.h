#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

#include <memory>

class QQmlComponent;

namespace halvex {

class PreparedPage;

// Makes the pages of the routes that opt in (prepared_routes.h) ahead of their push: one fresh page
// per route, incubated asynchronously in the engine's idle slices, one page at a time, held hidden
// inside this item at its size. take() hands a page over to the stack; when the stack gives it back
// (it was popped or removed) the page is destroyed, so a page is shown for one route entry only.
class PagePreparer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Every route that opts in has its page ready, with everything inside it built.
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
};

}  // namespace halvex
