#pragma once

#include "ui/shared/navigation/detail_navigation_manager.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// The breadcrumb trail of open detail pages, as a page sees it: the page's place in the trail of the
// process-wide DetailNavigationManager and the crumbs of its toolbar. The page activates it after its
// first frame and deactivates it when it closes. The stack it pops back through is `navigator` when
// set (anything with a depth and pop()), else the router of `context`.
class DetailTrail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString breadcrumbId READ breadcrumbId WRITE setBreadcrumbId NOTIFY breadcrumbIdChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QObject* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QObject* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // Each crumb: {label, tappable}.
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY crumbsChanged)
    Q_PROPERTY(bool registered READ registered NOTIFY registeredChanged)
    // The ids of the whole trail, in order.
    Q_PROPERTY(QStringList entryIds READ entryIds NOTIFY crumbsChanged)
    Q_PROPERTY(QString rootMenuTitle READ rootMenuTitle WRITE setRootMenuTitle NOTIFY crumbsChanged)
    // A detail page whose id is already in the trail returns to that page (an anchor does not).
    Q_PROPERTY(bool returnToExisting MEMBER m_returnToExisting NOTIFY returnToExistingChanged)

public:
    explicit DetailTrail(QObject* parent = nullptr);
    ~DetailTrail() override;

    // The registry's manager, or one of this process when none is registered.
    static DetailNavigationManager& manager();

    QString breadcrumbId() const { return m_breadcrumbId; }
    void setBreadcrumbId(const QString& id);
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QObject* context() const { return m_context; }
    void setContext(QObject* context);
    QObject* navigator() const { return m_navigator; }
    void setNavigator(QObject* navigator);
    QVariantList crumbs() const;
    bool registered() const { return m_registeredId.has_value(); }
    QStringList entryIds() const;
    QString rootMenuTitle() const { return manager().rootMenuTitle().value_or(QString()); }
    void setRootMenuTitle(const QString& title) { manager().setRootMenuTitle(title); }

    // After the page's first frame: registers it; a page already in the trail returns to it instead.
    Q_INVOKABLE void activate();
    // The page closes: its entry leaves the trail.
    Q_INVOKABLE void deactivate();
    Q_INVOKABLE void tapCrumb(int index);

Q_SIGNALS:
    void breadcrumbIdChanged();
    void labelChanged();
    void contextChanged();
    void navigatorChanged();
    void crumbsChanged();
    void registeredChanged();
    void returnToExistingChanged();

private:
    void registerEntry();
    void unregisterEntry();
    void refresh();
    QObject* stack() const;
    int depth() const;
    void popTo(std::optional<int> count);

    QString m_breadcrumbId;
    QString m_label;
    QPointer<QObject> m_context;
    QPointer<QObject> m_navigator;
    bool m_active = false;
    bool m_returnToExisting = true;
    std::optional<QString> m_registeredId;
    std::optional<int> m_pageCount;
    std::vector<BreadcrumbItem> m_items;
};

}  // namespace halvex
