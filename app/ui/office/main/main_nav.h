#pragma once

#include "data/entities/enums/staff_enums.h"
#include "data/entities/office_permissions.h"
#include "ui/shared/views/main_nav_badge.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// The areas of the main tab shell, in this order.
enum class MainNavItemType {
    calendar,
    patients,
    therapists,
    invoice,
    communication,
    statistics,
    leistungen,
    office,
    profile
};

// "calendar", "patients" … (the member's name).
QString mainNavItemTypeName(MainNavItemType type);
std::optional<MainNavItemType> mainNavItemTypeFromName(const QString& name);

// One navigation item of the shell.
struct MainNavItem {
    MainNavItemType type;
    QString label;
    // A Material Symbols code point.
    int icon = 0;
    bool rounded = true;
    // Mirrored in right-to-left layouts.
    bool mirrored = false;
    // The tab route's name.
    QString route;
    friend bool operator==(const MainNavItem&, const MainNavItem&) = default;
};

// The eight navigation items in display order (the services catalogue has a tab but no item).
const std::vector<MainNavItem>& mainNavItems();
// The items the person may see: the back-office and messages rights from the permissions when they are
// known, else every role but the therapist holds them.
std::vector<MainNavItem> mainNavItemsForRole(UserRole role, const std::optional<OfficePermissions>& permissions);

using MainNavBadges = std::map<MainNavItemType, MainNavBadge>;

// "1 <singular>", "<n> <plural>", or none below 1.
std::optional<QString> navHintPart(int count, const QString& singular, const QString& plural);
// The present parts joined by " · "; none when no part is present.
std::optional<QString> joinNavHints(const std::vector<std::optional<QString>>& parts);

// The badge of the "Mehr" entry: the error-toned sum of the overflow items' counts (a dot counts 1);
// none when no overflow item has a badge.
std::optional<MainNavBadge> resolveOverflowBadge(const std::vector<MainNavItemType>& overflow,
                                                 const MainNavBadges& badges);

// The pill text of a count: the number, or "99+" from 100 on.
QString navBadgeCountText(int count);

// How many destinations of the rail fit into the height (top and bottom system insets apart).
int navigationRailFits(double height, double topInset, double bottomInset);

// Which items get a destination of their own; with overflow a "Mehr" destination follows them.
struct NavDestinationSplit {
    int ownDestinations = 0;
    bool overflow = false;
    // All destinations, "Mehr" included.
    int destinationCount() const { return ownDestinations + (overflow ? 1 : 0); }
    // The selected destination for the active tab: "Mehr" when the tab is one of the overflow items.
    int selectedDestination(int activeIndex) const;
    friend bool operator==(const NavDestinationSplit&, const NavDestinationSplit&) = default;
};
NavDestinationSplit navigationRailSplit(int itemCount, int fits);
// Below 800 wide and with more than five items: four items and "Mehr".
NavDestinationSplit bottomBarSplit(int itemCount, double width);
// The destination under a tap at x on a bar of width `width` split into `destinations` equal cells; -1
// when the bar has no width or no destination.
int bottomBarTapDestination(double x, double width, int destinations);

// QML's view of a badge map: type name → {tone, count (−1 without), hint ("" without)}.
QVariantMap navBadgesToVariant(const MainNavBadges& badges);
QVariantMap navBadgeToVariant(const MainNavBadge& badge);
std::optional<MainNavBadge> navBadgeFromVariant(const QVariant& value);

}  // namespace halvex
