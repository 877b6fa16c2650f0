/*
 * Keeps the ordered trail of open detail pages and builds page header breadcrumbs from it. Pages
 * enter through registerOrDedup and leave through unregister; breadcrumbsFor only reads the trail
 * and the root title.
 */
#include "ui/shared/navigation/detail_navigation_manager.h"

#include "data/di/service_registry.h"

namespace halvex {

std::optional<DetailNavEntry> DetailNavigationManager::registerOrDedup(DetailNavEntry entry) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id != entry.id) continue;
        // Going back to a known page cuts the trail behind it: with a, b, c, registering b leaves
        // a, b and returns the stored b; the new entry is dropped. If it is already last, no
        // signal is sent.
        if (i + 1 < m_entries.size()) {
            m_entries.resize(i + 1);
            Q_EMIT changed();
        }
        return m_entries[i];
    }
    m_entries.push_back(std::move(entry));
    Q_EMIT changed();
    return std::nullopt;
}

void DetailNavigationManager::unregister(const QString& id) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->id != id) continue;
        // Only this entry goes; later ones stay. The loop must end here because erase invalidates
        // the iterator.
        m_entries.erase(it);
        Q_EMIT changed();
        return;
    }
}

std::optional<DetailNavEntry> DetailNavigationManager::entryById(const QString& id) const {
    for (const auto& e : m_entries)
        if (e.id == id) return e;
    return std::nullopt;
}

void DetailNavigationManager::setRootMenuTitle(const QString& title) {
    if (m_rootMenuTitle == title) return;
    m_rootMenuTitle = title;
    Q_EMIT changed();
}

std::vector<BreadcrumbItem> DetailNavigationManager::breadcrumbsFor(const std::optional<QString>& breadcrumbId,
                                                                    const QString& pageTitle,
                                                                    std::function<void()> popToFirst) const {
    std::vector<BreadcrumbItem> out;
    if (m_rootMenuTitle && !m_rootMenuTitle->isEmpty()) out.push_back({*m_rootMenuTitle, std::move(popToFirst)});
    bool earlier = false;
    if (breadcrumbId) {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].id != *breadcrumbId) continue;
            // With trail a, b, c and the id of c, the crumbs a and b are added. An unknown id adds
            // none.
            for (std::size_t j = 0; i > 0 && j < i; ++j) {
                out.push_back({m_entries[j].title, m_entries[j].onTap});
                earlier = true;
            }
            break;
        }
    }
    // Without a root title or earlier pages there are no crumbs at all, not even the page's own;
    // this also keeps out.back() below from an empty list.
    if (out.empty() && !earlier) return {};
    // A page named like the crumb before it ("Praxis" on the practice tab) is not named twice.
    if (!pageTitle.isEmpty() && out.back().label != pageTitle) out.push_back({pageTitle, {}});
    return out;
}

void provideDetailNavigation(ServiceRegistry& registry) {
    registry.registerSingleton(std::make_unique<DetailNavigationManager>());
}

}  // namespace halvex
