/*
 * Holds the fixed table of main navigation items, filters it by permission or role, and works out
 * how many items the rail or the bottom bar shows directly before the rest go behind an overflow
 * entry. Badges of items in the overflow are merged into one, and badges are converted to and from
 * variant maps. Apart from the table, which is built once, the functions keep no state and depend
 * only on their arguments.
 */
#include "ui/office/main/main_nav.h"

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

// The enum value is used as the index, so the order here must follow MainNavItemType.
constexpr std::array<const char*, 9> kTypeNames{"calendar",   "patients",   "therapists", "invoice", "communication",
                                                "statistics", "leistungen", "office",     "profile"};

}  // namespace

QString mainNavItemTypeName(MainNavItemType type) { return QString::fromLatin1(kTypeNames[std::size_t(type)]); }

std::optional<MainNavItemType> mainNavItemTypeFromName(const QString& name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (name == QLatin1String(kTypeNames[i])) return MainNavItemType(i);
    return std::nullopt;
}

// The table order is kept by the role filter. The type leistungen has a name but no entry here.
const std::vector<MainNavItem>& mainNavItems() {
    using T = MainNavItemType;
    static const std::vector<MainNavItem> items{
        {T::calendar, u"Termine"_qs, 0xEBCC, true, false, u"CalendarRoute"_qs},
        {T::patients, u"Patienten"_qs, 0xE6DA, true, false, u"PatientsRoute"_qs},
        {T::therapists, u"Therapeuten"_qs, 0xE11E, true, false, u"TherapistsRoute"_qs},
        {T::invoice, u"Abrechnung"_qs, 0xEF6E, false, true, u"InvoiceRoute"_qs},
        {T::communication, u"Nachrichten"_qs, 0xE159, true, false, u"CommunicationRoute"_qs},
        {T::statistics, u"Statistik"_qs, 0xE26B, false, false, u"StatisticsRoute"_qs},
        {T::office, u"Praxis"_qs, 0xE4B9, true, false, u"OfficeRoute"_qs},
        {T::profile, u"Profil"_qs, 0xF0D3, true, false, u"ProfileRoute"_qs},
    };
    return items;
}

// Permissions, when given, decide alone; the role counts only without them. A therapist without
// permissions keeps four items: calendar, patients, therapists and profile.
std::vector<MainNavItem> mainNavItemsForRole(UserRole role, const std::optional<OfficePermissions>& permissions) {
    const bool backOffice =
        permissions ? permissions->can(OfficePermission::backofficeTabs) : role != UserRole::therapist;
    const bool messages = permissions ? permissions->can(OfficePermission::messagesTab) : role != UserRole::therapist;
    std::vector<MainNavItem> out;
    for (const MainNavItem& item : mainNavItems()) {
        switch (item.type) {
            case MainNavItemType::invoice:
            case MainNavItemType::statistics:
            case MainNavItemType::office:
                if (!backOffice) continue;
                break;
            case MainNavItemType::communication:
                if (!messages) continue;
                break;
            default:
                break;
        }
        out.push_back(item);
    }
    return out;
}

std::optional<QString> navHintPart(int count, const QString& singular, const QString& plural) {
    if (count < 1) return std::nullopt;
    if (count == 1) return u"1 "_qs + singular;
    return QString::number(count) + u' ' + plural;
}

std::optional<QString> joinNavHints(const std::vector<std::optional<QString>>& parts) {
    QStringList present;
    for (const auto& p : parts)
        if (p) present << *p;
    if (present.isEmpty()) return std::nullopt;
    return present.join(u" · "_qs);
}

std::optional<MainNavBadge> resolveOverflowBadge(const std::vector<MainNavItemType>& overflow,
                                                 const MainNavBadges& badges) {
    bool any = false;
    int sum = 0;
    for (MainNavItemType type : overflow) {
        const auto it = badges.find(type);
        if (it == badges.end()) continue;
        any = true;
        // A badge without a number counts as one, so badges with 3 and no count add up to 4.
        sum += it->second.count.value_or(1);
    }
    if (!any) return std::nullopt;
    return MainNavBadge{.tone = MainNavBadgeTone::error, .count = sum, .hint = std::nullopt};
}

QString navBadgeCountText(int count) { return count >= 100 ? u"99+"_qs : QString::number(count); }

// Height 900 without insets gives (900 - 165 - 32) / 90 = 7.8, so 7 items. A very low height gives
// a negative result, which navigationRailSplit copes with.
int navigationRailFits(double height, double topInset, double bottomInset) {
    return int(std::floor((height - 165 - (topInset + bottomInset + 32)) / 90));
}

// Items inside the overflow all select the overflow entry, whose index follows the last own one:
// with 4 own destinations, active index 6 gives 4.
int NavDestinationSplit::selectedDestination(int activeIndex) const {
    if (!overflow || activeIndex < ownDestinations) return activeIndex;
    return ownDestinations;
}

NavDestinationSplit navigationRailSplit(int itemCount, int fits) {
    if (itemCount <= fits) return {itemCount, false};
    // The overflow entry takes one place itself: 8 items where 7 fit give 6 own ones plus the
    // overflow. At least one own destination stays, even when fits is zero or negative.
    return {std::clamp(fits - 1, 1, std::max(1, itemCount)), true};
}

NavDestinationSplit bottomBarSplit(int itemCount, double width) {
    // Below a width of 800, five items still fit; from six on, four stay and the overflow becomes
    // the fifth.
    if (width < 800 && itemCount > 5) return {4, true};
    return {itemCount, false};
}

int bottomBarTapDestination(double x, double width, int destinations) {
    if (width <= 0 || destinations <= 0) return -1;
    // A tap at 250 of 400 with 5 destinations gives 3. The clamp keeps a tap on the right edge,
    // where x equals the width, on the last one.
    return std::clamp(int(std::floor(x / width * destinations)), 0, destinations - 1);
}

// A missing count becomes -1 and a missing hint an empty string; navBadgeFromVariant turns both
// back into absent values.
QVariantMap navBadgeToVariant(const MainNavBadge& badge) {
    return {{u"tone"_qs, int(badge.tone)},
            {u"count"_qs, badge.count.value_or(-1)},
            {u"hint"_qs, badge.hint.value_or(QString())}};
}

QVariantMap navBadgesToVariant(const MainNavBadges& badges) {
    QVariantMap out;
    for (const auto& [type, badge] : badges) out.insert(mainNavItemTypeName(type), navBadgeToVariant(badge));
    return out;
}

std::optional<MainNavBadge> navBadgeFromVariant(const QVariant& value) {
    const QVariantMap m = value.toMap();
    if (m.isEmpty()) return std::nullopt;
    MainNavBadge b;
    // The clamp keeps the cast within tones 0 to 2; a missing tone reads as 0.
    b.tone = MainNavBadgeTone(std::clamp(m.value(u"tone"_qs).toInt(), 0, 2));
    const int count = m.value(u"count"_qs, -1).toInt();
    if (count >= 0) b.count = count;
    const QString hint = m.value(u"hint"_qs).toString();
    if (!hint.isEmpty()) b.hint = hint;
    return b;
}

}  // namespace halvex
