/*
 * Keeps one detail page's entry in the shared trail and turns a tap on a crumb into pops of the
 * page stack. The entry carries a callback with the stack depth of its page, taken when it is
 * registered. Each refresh copies the manager's crumbs into m_items, which crumbs and tapCrumb
 * then work from. Callbacks can outlive the page, so they hold a guard and check it before use.
 */
#include "ui/shared/layout/detail_trail.h"

#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "ui/shared/navigation/navigation_helpers.h"

#include <QTimer>

namespace halvex {

// The connection stays with the manager found here, so a shared one has to be in the registry
// before the first trail is made.
DetailTrail::DetailTrail(QObject* parent) : QObject(parent) {
    connect(&manager(), &DetailNavigationManager::changed, this, &DetailTrail::refresh);
    refresh();
}

DetailTrail::~DetailTrail() { unregisterEntry(); }

DetailNavigationManager& DetailTrail::manager() {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<DetailNavigationManager>()) return registry.get<DetailNavigationManager>();
    static DetailNavigationManager own;
    return own;
}

void DetailTrail::setBreadcrumbId(const QString& id) {
    if (id == m_breadcrumbId) return;
    m_breadcrumbId = id;
    Q_EMIT breadcrumbIdChanged();
    // The old entry can still be removed, since m_registeredId keeps the id it was registered
    // under.
    if (m_active) {
        unregisterEntry();
        registerEntry();
    }
    refresh();
}

void DetailTrail::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    Q_EMIT labelChanged();
    // An active page has no entry when its id was already in the trail; registering it again for a
    // new label could send it back a second time.
    if (m_active && m_registeredId) {
        unregisterEntry();
        registerEntry();
    }
    refresh();
}

void DetailTrail::setContext(QObject* context) {
    if (context == m_context) return;
    m_context = context;
    Q_EMIT contextChanged();
}

void DetailTrail::setNavigator(QObject* navigator) {
    if (navigator == m_navigator) return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

QVariantList DetailTrail::crumbs() const {
    QVariantList out;
    for (const auto& item : m_items)
        out.push_back(QVariantMap{{u"label"_qs, item.label}, {u"tappable"_qs, bool(item.onTap)}});
    return out;
}

QStringList DetailTrail::entryIds() const {
    QStringList ids;
    for (const auto& e : manager().entries()) ids << e.id;
    return ids;
}

void DetailTrail::activate() {
    if (m_active) return;
    m_active = true;
    registerEntry();
}

void DetailTrail::deactivate() {
    // With the flag cleared, the entry's callback and a pending return do nothing.
    m_active = false;
    unregisterEntry();
}

void DetailTrail::tapCrumb(int index) {
    if (index < 0 || index >= int(m_items.size()) || !m_items[std::size_t(index)].onTap) return;
    // The action may close this page and with it this object.
    const auto action = m_items[std::size_t(index)].onTap;
    action();
}

void DetailTrail::registerEntry() {
    if (m_breadcrumbId.isEmpty()) return;
    // A page registered at depth 3 with two more opened above it is reached by popping from 5 to
    // 3.
    m_pageCount = depth();
    OwnerGuard<DetailTrail> self(this);
    const std::optional<int> count = m_pageCount;
    DetailNavEntry entry{m_breadcrumbId, m_label, [self, count] {
                             if (self && self->m_active) self->popTo(count);
                         }};
    const auto existing = manager().registerOrDedup(std::move(entry));
    if (!existing) {
        m_registeredId = m_breadcrumbId;
        Q_EMIT registeredChanged();
        return;
    }
    if (!m_returnToExisting) return;
    // Already in the trail: go back to that page once this frame is done.
    QTimer::singleShot(0, this, [self, back = existing->onTap] {
        if (self && self->m_active && back) back();
    });
}

void DetailTrail::unregisterEntry() {
    if (!m_registeredId) return;
    // The id is cleared before the manager is called, so a nested call finds nothing left to
    // remove.
    const QString id = *std::exchange(m_registeredId, std::nullopt);
    manager().unregister(id);
    Q_EMIT registeredChanged();
}

void DetailTrail::refresh() {
    OwnerGuard<DetailTrail> self(this);
    m_items = manager().breadcrumbsFor(m_breadcrumbId.isEmpty() ? std::nullopt : std::optional<QString>(m_breadcrumbId),
                                       m_label, [self] {
                                           // The root crumb leaves just the bottom page on the
                                           // stack.
                                           if (self) self->popTo(1);
                                       });
    Q_EMIT crumbsChanged();
}

QObject* DetailTrail::stack() const {
    if (m_navigator) return m_navigator;
    return routerFor(m_context ? m_context.data() : parent());
}

int DetailTrail::depth() const {
    QObject* s = stack();
    return s ? s->property("depth").toInt() : 0;
}

void DetailTrail::popTo(std::optional<int> count) {
    // Popping may close the page that owns this object: only the stack is used from here on.
    QPointer<QObject> s = stack();
    if (!s) return;
    auto depthOf = [&s] { return s ? s->property("depth").toInt() : 0; };
    // Without a count the target is the present depth, so nothing is popped.
    const int target = count.value_or(depthOf());
    while (s && depthOf() > target) {
        const int before = depthOf();
        QMetaObject::invokeMethod(s, "pop");
        // A pop that does not lower the depth was refused; without this stop the loop would never
        // end.
        if (depthOf() >= before) break;
    }
}

}  // namespace halvex
