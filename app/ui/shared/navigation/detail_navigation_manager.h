#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class ServiceRegistry;

// One step of the breadcrumb trail: a detail page (id unique within the trail), its title and the
// action that brings the user back to it.
struct DetailNavEntry {
    QString id;
    QString title;
    std::function<void()> onTap;
};

// One breadcrumb of a page header; no action for the page's own last crumb.
struct BreadcrumbItem {
    QString label;
    std::function<void()> onTap;
};

// The one process-wide trail of open detail pages and the title of the main tab they start from.
// Listeners (changed()) are told after each change.
class DetailNavigationManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None when the entry was added; else the entry already in the trail under its id, with every
    // entry after it removed.
    std::optional<DetailNavEntry> registerOrDedup(DetailNavEntry entry);
    void unregister(const QString& id);
    std::optional<DetailNavEntry> entryById(const QString& id) const;
    const std::vector<DetailNavEntry>& entries() const { return m_entries; }
    void setRootMenuTitle(const QString& title);
    std::optional<QString> rootMenuTitle() const { return m_rootMenuTitle; }

    // The breadcrumbs of a page header: the root title (back to the first page), the trail entries
    // before the page's own entry when it lies after the first, and the page's own title.
    std::vector<BreadcrumbItem> breadcrumbsFor(const std::optional<QString>& breadcrumbId, const QString& pageTitle,
                                               std::function<void()> popToFirst) const;

Q_SIGNALS:
    void changed();

private:
    std::vector<DetailNavEntry> m_entries;
    std::optional<QString> m_rootMenuTitle;
};

// Registers the process-wide trail (at once, as the registry's last service); start-up hands it to the
// registry fill.
void provideDetailNavigation(ServiceRegistry& registry);

}  // namespace halvex
