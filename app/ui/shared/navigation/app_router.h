#pragma once

#include "ui/shared/navigation/route_guards.h"
#include "ui/shared/navigation/routes.h"

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace halvex {

// Told about every page added to the root stack (also the new page of a replacement); pops and
// removals are not reported.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didAdd(const QString& routeName) = 0;
};

// The application's router: one root stack of pages whose first page is normally the main shell with
// its nine tab routes; every other page is pushed above it. Guards run before a route is added; a
// redirect shows its route as a new page and holds the navigation that was asked for until that page
// leaves the stack, when it is dropped (nothing resumes it). The QML RouterView shows the stack.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)
    Q_PROPERTY(QString topRouteName READ topRouteName NOTIFY stackChanged)
    Q_PROPERTY(QStringList stackRouteNames READ stackRouteNames NOTIFY stackChanged)
    Q_PROPERTY(QString selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QStringList tabRouteNames READ tabRouteNames CONSTANT)
    Q_PROPERTY(QQuickItem* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)

public:
    struct Entry {
        int id = 0;
        RouteValue route;
        std::optional<PendingNavigation> held;
        std::function<void(const QVariant&)> onClosed;
    };

    // QML's form: the guards read the session of the registered backend client (or the source set
    // for tests); the tracking observer is installed. The router publishes itself as the one
    // process-wide handle.
    explicit AppRouter(QObject* parent = nullptr);
    AppRouter(AuthGuard auth, OfficeGuard office, QObject* parent = nullptr);
    ~AppRouter() override;

    // The one process-wide router handle (the current root view's router), or none.
    static AppRouter* shared();
    // The session source of routers created from QML; the registered backend client's when empty.
    static void setDefaultSessionSource(SessionSource source);

    void addObserver(std::shared_ptr<NavigatorObserver> observer) { m_observers.push_back(std::move(observer)); }

    // Starts at the initial location "/": the shell with its calendar tab, unless a guard redirects.
    Q_INVOKABLE void start();
    // Goes back to a page of the route already on the stack or adds one; a tab route brings the stack
    // back to the shell and selects the tab.
    void navigate(const RouteValue& route);
    // Pushes a new page (also when one of the route is on the stack); completes with the value the page
    // is closed with, or none (also when a guard redirected).
    QCoro::Task<QVariant> push(RouteValue route);
    // Replaces the whole stack with the route.
    void replaceAll(const RouteValue& route);
    // Whether the route's guards would let a page of it be added now (a shell shown before the session
    // lost its practice is no longer admitted).
    bool admits(const QString& routeName);
    // Replaces the top page by a new page of the route (the top page closes with none); with only one
    // page left the route is added above it.
    void replace(const RouteValue& route);
    // A path with optional query ("/invite-accepted?email=…"); the route carries no argument record.
    Q_INVOKABLE void navigateToPath(const QString& pathAndQuery);

    // Pops the top page once with a result; nothing when only one page is left.
    Q_INVOKABLE void pop(const QVariant& result = {});
    bool canPop() const { return m_entries.size() > 1; }

    // QML: by route name (routes without arguments, or whose arguments all have defaults).
    Q_INVOKABLE void navigateTo(const QString& routeName);
    Q_INVOKABLE void pushNamed(const QString& routeName, const QJSValue& onClosed = QJSValue());
    Q_INVOKABLE void replaceAllWith(const QString& routeName);
    Q_INVOKABLE QString argsTextAt(int index) const;
    Q_INVOKABLE bool hasHeldNavigationAt(int index) const;
    // The screen of a main tab's route; empty while that screen is not built.
    Q_INVOKABLE QUrl tabPageUrl(const QString& tabRouteName) const;

    int depth() const { return int(m_entries.size()); }
    QString topRouteName() const { return m_entries.empty() ? QString() : m_entries.back().route.name; }
    QStringList stackRouteNames() const;
    QString selectedTab() const { return m_selectedTab; }
    QStringList tabRouteNames() const;
    const std::vector<Entry>& entries() const { return m_entries; }
    // The argument record of the page with this entry id (what its page is built from), or none.
    std::shared_ptr<const RouteArgs> argsFor(int entryId) const;

    QQuickItem* navigator() const { return m_navigator; }
    void setNavigator(QQuickItem* item);

Q_SIGNALS:
    // For the view: a page to show on top, the stack cut to a depth, the stack emptied.
    void pagePushed(int entryId, const QString& routeName, const QUrl& page, const QVariantMap& properties);
    void poppedTo(int depth);
    void cleared();
    void stackChanged();
    void selectedTabChanged();
    void navigatorChanged();

private:
    int addPage(PendingNavigation pending, const RouteDefinition& definition, std::optional<PendingNavigation> held,
                bool allowDuplicateOnTop);
    void redirect(const RouteValue& target, const PendingNavigation& held);
    GuardDecision runGuard(RouteGuardKind kind, const PendingNavigation& pending);
    void navigateRoot(const PendingNavigation& pending, const RouteDefinition& definition);
    void showTab(const QString& tab, const PendingNavigation& pending);
    void cutTo(std::size_t depth, const QVariant& result = {});
    void selectTab(const QString& tab);
    int indexOfRoute(const QString& name) const;

    AuthGuard m_auth;
    OfficeGuard m_office;
    RequiredArgsGuard m_requiredArgs;
    std::vector<Entry> m_entries;
    std::vector<std::shared_ptr<NavigatorObserver>> m_observers;
    QString m_selectedTab;
    QPointer<QQuickItem> m_navigator;
    int m_nextId = 1;
};

}  // namespace halvex
