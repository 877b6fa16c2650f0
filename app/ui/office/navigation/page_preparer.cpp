#include "ui/office/navigation/page_preparer.h"

#include "core/debug_log.h"
#include "ui/office/navigation/prepared_routes.h"
#include "ui/shared/navigation/routes.h"

#include <QColor>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQmlListReference>
#include <QSGNode>
#include <QSGRendererInterface>
#include <QTimer>
#include <QQuickWindow>

namespace halvex {

// One page being made, or made and waiting in the preparer.
class PreparedPage : public QQmlIncubator {
public:
    PreparedPage(PagePreparer* owner, QString routeName)
        : QQmlIncubator(Asynchronous), m_owner(owner), m_routeName(std::move(routeName)) {}

    QQuickItem* item() const { return qobject_cast<QQuickItem*>(object()); }

protected:
    void setInitialState(QObject* o) override {
        if (!m_owner) return;
        if (m_owner->router() && o->metaObject()->indexOfProperty("routerAhead") >= 0)
            o->setProperty("routerAhead", QVariant::fromValue(m_owner->router()));
        o->setParent(m_owner);
        if (auto* item = qobject_cast<QQuickItem*>(o)) {
            item->setParentItem(m_owner);
            m_owner->fit(item);
        }
    }
    void statusChanged(Status status) override {
        if (status == Error) debugLog(u"⚠️ Seite nicht vorbereitet: "_qs + m_routeName);
        if (m_owner && (status == Ready || status == Error)) m_owner->pageMade(m_routeName);
    }

private:
    QPointer<PagePreparer> m_owner;
    QString m_routeName;
};

namespace {
// A drawing step's frame that never comes (a window that stopped drawing) does not hold the pages back.
constexpr int kDrawingTimeoutMs = 10000;
// Frames rendered without the preparer's synchronisation before the drawing is given up.
constexpr int kFramesWithoutStep = 10;
}  // namespace

PagePreparer::PagePreparer(QQuickItem* parent) : QQuickItem(parent) {
    // For updatePaintNode(), which draws the held pages once; the preparer has no content of its own.
    setFlag(ItemHasContents, true);
}

PagePreparer::~PagePreparer() {
    disconnect(m_rendered);
    disconnect(m_animating);
    // Pages still being made are dropped before the items they would be parented to go.
    for (auto& page : m_pages) page->clear();
}

QStringList PagePreparer::routes() const {
    QStringList out;
    for (const QString& name : preparedRoutes()) {
        const RouteDefinition* route = findRoute(name);
        if (route && !route->page.isEmpty() && !m_failed.contains(name)) out << name;
    }
    return out;
}

bool PagePreparer::allMade() const {
    for (const QString& name : routes()) {
        const auto it = m_pages.find(name);
        if (it == m_pages.end() || !(*it)->isReady()) return false;
    }
    return true;
}

QQmlComponent* PagePreparer::componentFor(const QString& routeName) {
    if (auto it = m_components.find(routeName); it != m_components.end()) return *it;
    const RouteDefinition* route = findRoute(routeName);
    QQmlEngine* engine = qmlEngine(this);
    if (!route || route->page.isEmpty() || !engine) return nullptr;
    auto* component = new QQmlComponent(engine, route->page, QQmlComponent::PreferSynchronous, this);
    m_components.insert(routeName, component);
    return component;
}

void PagePreparer::prepare() {
    m_idle = true;
    // Pages made while the stack was busy are drawn now that it is still.
    if (!m_drawn && m_drawStep == NotDrawing && !m_pages.isEmpty()) {
        settle();
        return;
    }
    prepareNext();
}

void PagePreparer::prepareNext() {
    if (!m_idle) return;
    for (const auto& page : std::as_const(m_pages))
        if (page->isLoading()) return;
    // Something else is being incubated: after it.
    if (nestedIncubations() > 0) {
        QTimer::singleShot(10, this, &PagePreparer::prepareNext);
        return;
    }
    for (const QString& name : routes()) {
        if (m_pages.contains(name)) continue;
        QQmlComponent* component = componentFor(name);
        if (!component || !component->isReady()) {
            if (component && component->isError()) {
                debugLog(u"⚠️ "_qs + component->errorString());
                m_failed.insert(name);
            }
            continue;
        }
        QQmlContext* context = qmlContext(this);
        if (!context) return;
        // The window drives the incubation between its frames, as a QQuickView's engine does; without
        // a controller nothing would ever finish in the background.
        QQmlEngine* engine = context->engine();
        if (!engine->incubationController() && window()) engine->setIncubationController(window()->incubationController());
        if (!engine->incubationController()) return;
        auto page = std::make_shared<PreparedPage>(this, name);
        page->setInitialProperties({{u"readyAhead"_qs, true}});
        m_pages.insert(name, page);
        component->create(*page, context);
        return;
    }
}

void PagePreparer::pageMade(const QString& routeName) {
    const auto it = m_pages.find(routeName);
    if (it != m_pages.end() && (*it)->isError()) {
        m_failed.insert(routeName);
        m_pages.erase(it);
    } else {
        m_drawn = false;
    }
    if (m_taking) return;
    settle();
}

int PagePreparer::nestedIncubations() const {
    QQmlEngine* engine = qmlEngine(this);
    QQmlIncubationController* controller = engine ? engine->incubationController() : nullptr;
    return controller ? controller->incubatingObjectCount() : 0;
}

void PagePreparer::settle() {
    // A page is Ready before the loaders inside it have made their items (they are incubated
    // asynchronously too): it counts once nothing is being incubated any more.
    if (nestedIncubations() > 0) {
        QTimer::singleShot(10, this, &PagePreparer::settle);
        return;
    }
    if (m_drawStep != NotDrawing) return;
    // The pages made so far are drawn once before the next one is made (they are ready after it).
    if (m_idle && !m_drawn && !m_pages.isEmpty() && drawsAhead() && stackPageCovers()) {
        startDrawing();
        return;
    }
    if (allMade() != m_ready) {
        m_ready = !m_ready;
        Q_EMIT readyChanged();
    }
    // The next page, in a slice of its own, while the stack is still idle.
    if (m_idle) QMetaObject::invokeMethod(this, &PagePreparer::prepareNext, Qt::QueuedConnection);
}

bool PagePreparer::drawsAhead() const {
    QQuickWindow* w = window();
    if (!w || !w->isExposed() || isVisible()) return false;
    const QSGRendererInterface* renderer = w->rendererInterface();
    return renderer && renderer->graphicsApi() != QSGRendererInterface::Software;
}

bool PagePreparer::stackPageCovers() const {
    QQuickItem* stack = parentItem();
    if (!stack || stack->property("busy").toBool()) return false;
    auto* top = stack->property("currentItem").value<QQuickItem*>();
    if (!top || top == this || !top->isVisible() || !top->inherits("QQuickRectangle")) return false;
    for (QQuickItem* p = top; p && p != stack; p = p->parentItem())
        if (p->opacity() < 1) return false;
    if (top->property("radius").toReal() > 0) return false;
    // Its fill: the gradient's stops where it has one, else the colour; every one opaque.
    const QJSValue gradient = top->property("gradient").value<QJSValue>();
    if (gradient.isQObject() && gradient.toQObject()) {
        QQmlListReference stops(gradient.toQObject(), "stops");
        if (!stops.isValid() || stops.count() == 0) return false;
        for (qsizetype i = 0; i < stops.count(); ++i) {
            QObject* stop = stops.at(i);
            if (!stop || stop->property("color").value<QColor>().alpha() < 255) return false;
        }
    } else if (!gradient.isUndefined() && !gradient.isNull()) {
        return false;  // a preset: not looked into
    } else if (top->property("color").value<QColor>().alpha() < 255) {
        return false;
    }
    // This item wholly inside it.
    const QRectF mine = mapRectToItem(top, QRectF(0, 0, width(), height()));
    return QRectF(0, 0, top->width(), top->height()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(mine);
}

void PagePreparer::startDrawing() {
    QQuickWindow* w = window();
    m_drawStep = DrawOpaque;
    m_drawnBoth = false;
    m_framesWithoutStep = 0;
    m_syncedStep = NotDrawing;
    m_rendered = connect(w, &QQuickWindow::afterRendering, this, [this] { drawingStepRendered(m_syncedStep); },
                         Qt::QueuedConnection);
    // Right before each synchronisation: the pages are hidden again as soon as the stack's page no
    // longer covers them (a push or pop starts).
    m_animating = connect(w, &QQuickWindow::afterAnimating, this, [this] {
        if ((m_drawStep == DrawOpaque || m_drawStep == DrawTranslucent) && !stackPageCovers()) {
            m_drawStep = HideAgain;
            update();
        }
    });
    QTimer::singleShot(kDrawingTimeoutMs, this, [this, drawing = ++m_drawing] {
        if (m_drawStep != NotDrawing && m_drawing == drawing) endDrawing(true);
    });
    update();
}

void PagePreparer::drawingStepRendered(int step) {
    if (m_drawStep == NotDrawing) return;
    // A frame without the step's synchronisation (one drawn before it, or updatePaintNode not called).
    if (step != m_drawStep) {
        if (++m_framesWithoutStep > kFramesWithoutStep) endDrawing(true);
        return;
    }
    m_framesWithoutStep = 0;
    if (m_drawStep == HideAgain) {
        endDrawing();
        return;
    }
    if (m_drawStep == DrawTranslucent) m_drawnBoth = true;
    m_drawStep = m_drawStep == DrawOpaque ? DrawTranslucent : HideAgain;
    update();
}

void PagePreparer::endDrawing(bool giveUp) {
    disconnect(m_rendered);
    disconnect(m_animating);
    // Drawn through both steps, unless the stack took over meanwhile (then again at the next still);
    // a window whose frames do not come is not asked again for these pages.
    m_drawn = m_drawnBoth || giveUp;
    m_drawStep = NotDrawing;
    m_syncedStep = NotDrawing;
    settle();
}

QSGNode* PagePreparer::updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) {
    const int step = m_drawStep;
    if (step != NotDrawing && data && data->transformNode) {
        // The hidden item's opacity node, right below its transform node, blocks the subtree; drawing
        // the pages once lifts it for the step's frame. Nothing changes for the items themselves.
        for (QSGNode* child = data->transformNode->firstChild(); child; child = child->nextSibling()) {
            if (child->type() != QSGNode::OpacityNodeType) continue;
            const qreal shown = isVisible() ? opacity() : 0;
            static_cast<QSGOpacityNode*>(child)->setOpacity(step == DrawOpaque ? 1 : step == DrawTranslucent ? 0.5 : shown);
            break;
        }
    }
    m_syncedStep = step;
    return node;
}

QQuickItem* PagePreparer::take(const QString& routeName) {
    const auto it = m_pages.find(routeName);
    if (it == m_pages.end()) return nullptr;
    const std::shared_ptr<PreparedPage> page = *it;
    // The stack is busy again: the next pages wait for the next prepare(); pages being drawn are hidden
    // in the next synchronisation.
    m_idle = false;
    if (m_drawStep == DrawOpaque || m_drawStep == DrawTranslucent) {
        m_drawStep = HideAgain;
        update();
    }
    m_taking = true;
    if (page->isLoading()) page->forceCompletion();
    // The loaders inside it finish now too (with every other incubation still running).
    if (page->isReady() && nestedIncubations() > 0) qmlEngine(this)->incubationController()->incubateFor(10000);
    m_taking = false;
    QQuickItem* item = page->isReady() ? page->item() : nullptr;
    m_pages.remove(routeName);
    if (m_ready) {
        m_ready = false;
        Q_EMIT readyChanged();
    }
    if (!item) return nullptr;
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    m_handedOver.insert(item);
    return item;
}

void PagePreparer::open(QQuickItem* page) {
    if (!page || !m_handedOver.contains(page)) return;
    m_opening.insert(page);
    auto pending = std::make_shared<QPointer<QQuickItem>>(page);
    auto frame = std::make_shared<QMetaObject::Connection>();
    const auto run = [this, pending, frame] {
        QObject::disconnect(*frame);
        QQuickItem* item = pending->data();
        *pending = nullptr;
        if (item && m_opening.remove(item)) QMetaObject::invokeMethod(item, "openRoute");
    };
    // The transition's animations start in two queued steps from the push (they join the animation
    // timer, which then starts its clock); two hops keep this call behind both.
    QMetaObject::invokeMethod(
        this, [this, run] { QMetaObject::invokeMethod(this, run, Qt::QueuedConnection); }, Qt::QueuedConnection);
    // On the GUI thread after the animations advanced, before the frame is polished and synchronised,
    // with every render loop: a frame that would show some of the page opens it first.
    if (QQuickWindow* w = window())
        *frame = connect(w, &QQuickWindow::afterAnimating, this, [pending, run] {
            qreal opacity = 1;
            for (QQuickItem* p = pending->data(); p && opacity > 0; p = p->parentItem()) opacity *= p->opacity();
            if (pending->data() && opacity > 0) run();
        });
}

void PagePreparer::leaving(QQuickItem* page) {
    m_opening.remove(page);
}

void PagePreparer::fit(QQuickItem* page) const {
    // As the implicit size the stack replaces it with its own on the push, without a new layout.
    page->setImplicitWidth(width());
    page->setImplicitHeight(height());
}

void PagePreparer::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    for (const auto& page : std::as_const(m_pages))
        if (QQuickItem* item = page->item()) fit(item);
}

void PagePreparer::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // A handed-over page comes back when the stack lets go of it; it is not shown again.
    // Deleted on the next pass (a queued call, so also where no event loop runs, unlike deleteLater()).
    if (change == ItemChildAddedChange && m_handedOver.remove(value.item)) {
        m_opening.remove(value.item);
        QMetaObject::invokeMethod(this, [page = QPointer<QQuickItem>(value.item)] { delete page.data(); },
                                  Qt::QueuedConnection);
    }
}

}  // namespace halvex
