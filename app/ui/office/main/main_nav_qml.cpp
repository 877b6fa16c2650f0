/*
 * Hands QML calls on to the plain C++ navigation rules and turns their results into variants. A
 * split leaves as a map, and selectedDestination takes such a map back, so QML passes in what
 * railSplit or barSplit gave it. Nothing is kept between calls.
 */
#include "ui/office/main/main_nav_qml.h"

#include "ui/office/main/main_nav.h"

namespace halvex {

namespace {
QVariantMap splitToVariant(const NavDestinationSplit& s) {
    return {{u"own"_qs, s.ownDestinations}, {u"overflow"_qs, s.overflow}, {u"count"_qs, s.destinationCount()}};
}
}  // namespace

int MainNavLayout::railFits(double height, double topInset, double bottomInset) const {
    return navigationRailFits(height, topInset, bottomInset);
}
QVariantMap MainNavLayout::railSplit(int itemCount, int fits) const {
    return splitToVariant(navigationRailSplit(itemCount, fits));
}
QVariantMap MainNavLayout::barSplit(int itemCount, double width) const {
    return splitToVariant(bottomBarSplit(itemCount, width));
}

int MainNavLayout::selectedDestination(const QVariantMap& split, int activeIndex) const {
    // The count entry is not read, as it follows from the other two. A missing key converts to 0
    // or false.
    NavDestinationSplit s{split.value(u"own"_qs).toInt(), split.value(u"overflow"_qs).toBool()};
    return s.selectedDestination(activeIndex);
}

int MainNavLayout::tapDestination(double x, double width, int destinations) const {
    return bottomBarTapDestination(x, width, destinations);
}

QVariant MainNavLayout::overflowBadge(const QStringList& overflowTypes, const QVariantMap& badges) const {
    std::vector<MainNavItemType> types;
    MainNavBadges map;
    // A name that matches no item type is skipped. A type without a readable badge still joins the
    // list, but not the map.
    for (const QString& name : overflowTypes)
        if (auto t = mainNavItemTypeFromName(name)) {
            types.push_back(*t);
            if (auto b = navBadgeFromVariant(badges.value(name))) map[*t] = *b;
        }
    const auto badge = resolveOverflowBadge(types, map);
    if (!badge) return {};
    return navBadgeToVariant(*badge);
}

QString MainNavLayout::countText(int count) const { return navBadgeCountText(count); }

}  // namespace halvex
