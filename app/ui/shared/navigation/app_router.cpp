/*
 * Keeps the root stack of pages and tells the view about it through signals. Navigation by route,
 * path or QML name ends in two places: addPage, the only one that adds an entry, after the route's
 * guards have agreed, and cutTo, the only one that removes entries and completes the pushes
 * waiting on them. Tab routes do not become entries of their own through showTab; it brings the
 * shell to the top and changes the selected tab. A QPointer shared by the process names the router
 * created last.
 */
#include "ui/shared/navigation/app_router.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "ui/shared/navigation/tracking_navigator_observer.h"

#include <QJSEngine>
#include <QUrlQuery>

namespace halvex {

namespace {

QPointer<AppRouter>& sharedRouter() {
    static QPointer<AppRouter> router;
    return router;
}

SessionSource& defaultSessionSource() {
    static SessionSource source;
    return source;
}

SessionSource registrySession() {
    return []() -> std::optional<Session> {
        // Looked up on each call, not when the guard is built, so a source set or a client
        // registered after the router was created still counts.
        if (defaultSessionSource()) return defaultSessionSource()();
        ServiceRegistry& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<BackendClient>()) return std::nullopt;
        return registry.get<BackendClient>().auth().currentSession();
    };
}

}  // namespace

// Only this form installs the tracking observer; a router built with explicit guards starts with
// no observers.
AppRouter::AppRouter(QObject* parent)
    : AppRouter(AuthGuard(registrySession()), OfficeGuard(registrySession()), parent) {
    addObserver(std::make_shared<TrackingNavigatorObserver>());
}

AppRouter::AppRouter(AuthGuard auth, OfficeGuard office, QObject* parent)
    : QObject(parent), m_auth(std::move(auth)), m_office(std::move(office)) {
    sharedRouter() = this;
}

AppRouter::~AppRouter() {
    // Waiting pushes complete with none; the view goes with the router.
    blockSignals(true);
    cutTo(0);
    // A newer router may already have taken the handle; it must not be cleared then.
    if (sharedRouter() == this) sharedRouter() = nullptr;
}

AppRouter* AppRouter::shared() { return sharedRouter(); }

void AppRouter::setDefaultSessionSource(SessionSource source) { defaultSessionSource() = std::move(source); }

void AppRouter::setNavigator(QQuickItem* item) {
    if (m_navigator == item) return;
    m_navigator = item;
    Q_EMIT navigatorChanged();
}

QStringList AppRouter::stackRouteNames() const {
    QStringList out;
    for (const auto& e : m_entries) out << e.route.name;
    return out;
}

QStringList AppRouter::tabRouteNames() const {
    QStringList out;
    for (const auto& r : mainScaffoldRoute().children) out << r.name;
    return out;
}

QString AppRouter::argsTextAt(int index) const {
    if (index < 0 || index >= depth()) return {};
    const auto& args = m_entries[std::size_t(index)].route.args;
    return args ? args->toString() : QString();
}

QUrl AppRouter::tabPageUrl(const QString& tabRouteName) const {
    const RouteDefinition* d = findTabRoute(tabRouteName);
    return d ? d->page : QUrl();
}

// Searches by entry id because an index can pass to another page after a cut, while ids come from
// a rising counter.
std::shared_ptr<const RouteArgs> AppRouter::argsFor(int entryId) const {
    for (const auto& e : m_entries)
        if (e.id == entryId) return e.route.args;
    return nullptr;
}

bool AppRouter::hasHeldNavigationAt(int index) const {
    return index >= 0 && index < depth() && m_entries[std::size_t(index)].held.has_value();
}

int AppRouter::indexOfRoute(const QString& name) const {
    // Searches from the top, so with several pages of one route the uppermost is found.
    for (int i = depth() - 1; i >= 0; --i)
        if (m_entries[std::size_t(i)].route.name == name) return i;
    return -1;
}

GuardDecision AppRouter::runGuard(RouteGuardKind kind, const PendingNavigation& pending) {
    switch (kind) {
        case RouteGuardKind::Auth:
            return m_auth.onNavigation(pending, *this);
        case RouteGuardKind::Office:
            return m_office.onNavigation(pending, *this);
        case RouteGuardKind::RequiredArgs:
            return m_requiredArgs.onNavigation(pending, *this);
    }
    return GuardDecision::proceed();
}

// A dry run: the guards see a navigation without arguments, query or path, and the stack stays as
// it is. An unknown route is not admitted.
bool AppRouter::admits(const QString& routeName) {
    const RouteDefinition* definition = findRoute(routeName);
    if (!definition) return false;
    const PendingNavigation pending{RouteValue{routeName, {}, {}}, std::nullopt};
    for (RouteGuardKind kind : definition->guards)
        if (runGuard(kind, pending).redirect) return false;
    return true;
}

// Returns the id of the page now on top for this route, or 0 when it was not added; ids start at
// 1, so 0 is free. After a redirect the result is 0 even though the redirect's own page may have
// been added.
int AppRouter::addPage(PendingNavigation pending, const RouteDefinition& definition,
                       std::optional<PendingNavigation> held, bool allowDuplicateOnTop) {
    for (RouteGuardKind kind : definition.guards) {
        const GuardDecision decision = runGuard(kind, pending);
        if (decision.redirect) {
            // Through a chain of redirects the first request is kept: if A is sent to B and B's
            // guard sends on to C, the entry of C holds A, not B.
            redirect(*decision.redirect, held ? *held : pending);
            return 0;
        }
    }
    RouteValue route = pending.route;
    if (!route.args && definition.takesArgs()) {
        if (!definition.fallback) {
            // Without its record the page cannot be built (a route without the guard of its arguments).
            debugLog(u"⚠️ Route ohne Argumente nicht geoeffnet: "_qs + definition.name);
            redirect(routeNamed(route_names::kMainScaffold), held ? *held : pending);
            return 0;
        }
        // Filled in before the duplicate test below, so that test compares the arguments the page
        // would really get.
        route.args = definition.fallback(route.queryParameters);
    }
    if (!allowDuplicateOnTop && !m_entries.empty() && m_entries.back().route == route) return m_entries.back().id;

    Entry entry{.id = m_nextId++, .route = route, .held = std::move(held)};
    const int id = entry.id;
    // The entry is on the stack before any signal goes out, so a listener that reads depth or
    // topRouteName sees the new page. The id was copied first because the entry is moved from
    // here.
    m_entries.push_back(std::move(entry));
    QVariantMap properties{{u"routeName"_qs, definition.name},
                           {u"argsText"_qs, route.args ? route.args->toString() : QString()},
                           {u"entryId"_qs, id},
                           {u"router"_qs, QVariant::fromValue(this)}};
    Q_EMIT pagePushed(id, definition.name, definition.page, properties);
    Q_EMIT stackChanged();
    for (const auto& o : m_observers) o->didAdd(definition.name);
    return id;
}

void AppRouter::redirect(const RouteValue& target, const PendingNavigation& held) {
    const RouteDefinition* definition = findRoute(target.name);
    if (!definition) return;
    // The redirect page is a new page on the root stack; the same redirect twice in a row shows one.
    addPage(PendingNavigation{target, std::nullopt}, *definition, held, false);
}

void AppRouter::selectTab(const QString& tab) {
    if (m_selectedTab == tab) return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

void AppRouter::showTab(const QString& tab, const PendingNavigation& pending) {
    const int shell = [&] {
        for (int i = 0; i < depth(); ++i)
            if (m_entries[std::size_t(i)].route.name == route_names::kMainScaffold) return i;
        return -1;
    }();
    if (shell >= 0) {
        // A shell already on the stack is reused without running its guards again; all pages above
        // it are closed.
        cutTo(std::size_t(shell) + 1);
        selectTab(tab);
        return;
    }
    // The shell is added (its guards decide) with the tab selected.
    PendingNavigation shellNavigation{RouteValue{route_names::kMainScaffold, {}, {}}, pending.path};
    const QString previous = m_selectedTab;
    // Selected before the shell is added, so a view built on pagePushed finds the right tab. If
    // addPage returns 0, the earlier tab is restored; with no earlier tab the new one stays.
    selectTab(tab);
    if (!addPage(shellNavigation, mainScaffoldRoute(), std::nullopt, true))
        selectTab(previous.isEmpty() ? tab : previous);
}

void AppRouter::navigateRoot(const PendingNavigation& pending, const RouteDefinition& definition) {
    const int existing = indexOfRoute(definition.name);
    if (existing >= 0) {
        const Entry& e = m_entries[std::size_t(existing)];
        // A request without arguments accepts the existing page whatever its record. With other
        // arguments that page is replaced: from shell, A(1), B a request for A(2) cuts to the
        // shell and then adds A(2).
        if (!pending.route.args || e.route.sameArgs(pending.route)) {
            cutTo(std::size_t(existing) + 1);
            return;
        }
        cutTo(std::size_t(existing));
    }
    if (definition.name == route_names::kMainScaffold) {
        showTab(m_selectedTab.isEmpty() ? mainScaffoldRoute().children.front().name : m_selectedTab, pending);
        return;
    }
    addPage(pending, definition, std::nullopt, true);
}

void AppRouter::navigate(const RouteValue& route) {
    if (findTabRoute(route.name)) {
        const bool shellOnTop = !m_entries.empty() && m_entries.back().route.name == route_names::kMainScaffold;
        // Statistics is also a full page: from above the shell it opens on the root stack.
        if (route.name != route_names::kStatistics || shellOnTop || m_entries.empty()) {
            showTab(route.name, PendingNavigation{route, std::nullopt});
            return;
        }
    }
    const RouteDefinition* definition = findRoute(route.name);
    if (!definition) throw std::logic_error("Unknown route: " + route.name.toStdString());
    navigateRoot(PendingNavigation{route, std::nullopt}, *definition);
}

void AppRouter::start() {
    // The tab is chosen first because navigateRoot opens the shell with the tab already selected.
    selectTab(mainScaffoldRoute().children.front().name);
    navigateToPath(u"/"_qs);
}

void AppRouter::navigateToPath(const QString& pathAndQuery) {
    const QUrl url(pathAndQuery);
    QString path = url.path();
    if (path.isEmpty()) path = u"/"_qs;
    QMap<QString, QString> query;
    // A repeated key keeps its last value: "?a=1&a=2" gives a = 2.
    for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) query.insert(k, v);
    // Root routes are tried before tabs, so a path that both know opens the full page. A path that
    // neither knows is logged and the stack stays unchanged.
    for (const RouteDefinition& d : routeTable()) {
        if (d.path(true) != path) continue;
        navigateRoot(PendingNavigation{RouteValue{d.name, {}, query}, path}, d);
        return;
    }
    for (const RouteDefinition& tab : mainScaffoldRoute().children) {
        if (u'/' + tab.path(false) != path) continue;
        showTab(tab.name, PendingNavigation{RouteValue{tab.name, {}, query}, path});
        return;
    }
    debugLog(u"⚠️ Unbekannter Pfad: "_qs + path);
}

// The task starts at once, so the page is on the stack before the caller awaits it. An unknown
// route throws inside the coroutine and reaches the caller when the task is awaited.
QCoro::Task<QVariant> AppRouter::push(RouteValue route) {
    const RouteDefinition* definition = findRoute(route.name);
    if (!definition) throw std::logic_error("Unknown route: " + route.name.toStdString());
    const int id = addPage(PendingNavigation{route, std::nullopt}, *definition, std::nullopt, true);
    // No page of its own to wait for: a guard redirected, or a listener changed the stack during
    // the signals of addPage.
    if (id == 0 || m_entries.empty() || m_entries.back().id != id) co_return QVariant();
    // Shared between the entry's callback and this coroutine, because the entry is destroyed by
    // the cut and the router itself may go while a caller waits. Nothing after the await touches
    // the router.
    auto result = std::make_shared<std::optional<QVariant>>();
    auto waiter = std::make_shared<std::coroutine_handle<>>();
    m_entries.back().onClosed = [result, waiter](const QVariant& v) {
        *result = v;
        // The handle is cleared before resuming, so the coroutine cannot be resumed twice through
        // it.
        if (*waiter) std::exchange(*waiter, nullptr).resume();
    };
    struct Awaiter {
        std::shared_ptr<std::optional<QVariant>> result;
        std::shared_ptr<std::coroutine_handle<>> waiter;
        bool await_ready() const { return result->has_value(); }
        void await_suspend(std::coroutine_handle<> h) { *waiter = h; }
        QVariant await_resume() const { return result->value_or(QVariant()); }
    };
    co_return co_await Awaiter{result, waiter};
}

void AppRouter::replaceAll(const RouteValue& route) {
    cutTo(0);
    navigate(route);
}

void AppRouter::replace(const RouteValue& route) {
    const RouteDefinition* definition = findRoute(route.name);
    if (!definition) throw std::logic_error("Unknown route: " + route.name.toStdString());
    // The route was looked up first, so an unknown name throws with the old page still in place.
    if (canPop()) cutTo(m_entries.size() - 1);
    addPage(PendingNavigation{route, std::nullopt}, *definition, std::nullopt, true);
}

void AppRouter::pop(const QVariant& result) {
    if (!canPop()) return;
    cutTo(m_entries.size() - 1, result);
}

void AppRouter::cutTo(std::size_t newDepth, const QVariant& result) {
    // A cut never lengthens the stack; an equal or greater depth does nothing and emits nothing.
    if (newDepth >= m_entries.size()) return;
    // The removed entries move to a local list and the stack is shortened before signals and
    // callbacks, which may navigate again and must find the new stack. Example: cutting a, b, c, d
    // to depth 2 with result r closes d with r, then c with none.
    std::vector<Entry> removed(std::make_move_iterator(m_entries.begin() + qsizetype(newDepth)),
                               std::make_move_iterator(m_entries.end()));
    m_entries.resize(newDepth);
    if (newDepth == 0)
        Q_EMIT cleared();
    else
        Q_EMIT poppedTo(int(newDepth));
    Q_EMIT stackChanged();
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        if (it->held && !signalsBlocked()) debugLog(u"🧭 Gehaltene Navigation verworfen: "_qs + it->held->route.name);
        // Only the top page is closed with the result; pages removed below it close with none.
        if (it->onClosed) it->onClosed(it == removed.rbegin() ? result : QVariant());
    }
}

namespace {

// QML names routes by text: an unknown name or a route that needs its record is written, not thrown.
std::optional<RouteValue> routeFromQml(const QString& routeName) {
    try {
        return routeNamed(routeName);
    } catch (const std::logic_error& e) {
        debugLog(u"⚠️ "_qs + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

}  // namespace

void AppRouter::navigateTo(const QString& routeName) {
    if (const auto route = routeFromQml(routeName)) navigate(*route);
}

void AppRouter::replaceAllWith(const QString& routeName) {
    if (const auto route = routeFromQml(routeName)) replaceAll(*route);
}

void AppRouter::pushNamed(const QString& routeName, const QJSValue& onClosed) {
    // A lambda without captures: what it needs is passed as parameters, which live in the
    // coroutine frame, while captures would die with the lambda at the end of pushNamed.
    auto task = [](OwnerGuard<AppRouter> self, RouteValue route, QJSValue callback) -> QCoro::Task<void> {
        const QVariant result = co_await self->push(std::move(route));
        if (!callback.isCallable()) co_return;
        // The router may be gone when the page closes; the callback then gets undefined, as it
        // does when no engine is found.
        QJSEngine* engine = self ? qjsEngine(self.data()) : nullptr;
        callback.call({engine ? engine->toScriptValue(result) : QJSValue()});
    };
    const auto route = routeFromQml(routeName);
    if (!route) return;
    auto t = task(this, *route, onClosed);
}

}  // namespace halvex
