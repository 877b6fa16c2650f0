/*
 * Pins down the rules the main navigation is built from: which items a role with given rights
 * sees, how hints are joined, how many destinations fit, and how badges fold together and cross to
 * QML. The table tests stream the case into the failure message, so that a broken row can be
 * found. Many of the numbers sit right where a result flips, such as 799 and 800 for the bar's
 * width.
 */
#include "ui/office/main/main_nav.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

QStringList labels(const std::vector<MainNavItem>& items) {
    QStringList out;
    for (const auto& i : items) out << i.label;
    return out;
}

TEST(MainNavItemsTest, TheItemsFollowTheRoleAndTheRights) {
    const QStringList all{u"Termine"_qs,     u"Patienten"_qs, u"Therapeuten"_qs, u"Abrechnung"_qs,
                          u"Nachrichten"_qs, u"Statistik"_qs, u"Praxis"_qs,      u"Profil"_qs};
    const QStringList four{u"Termine"_qs, u"Patienten"_qs, u"Therapeuten"_qs, u"Profil"_qs};
    struct Case {
        const char* name;
        UserRole role;
        // With nullopt the role alone decides: eight items for admin and receptionist, four for a
        // therapist.
        std::optional<OfficePermissions> permissions;
        QStringList expected;
    };
    // The outer key is the role's name, the inner one the right. Taking the back office away drops
    // Abrechnung, Statistik and Praxis but leaves Nachrichten, which hangs on a right of its own.
    const Json noBackOffice = {{"receptionist", {{"backoffice_tabs", false}}}};
    const Json therapistMessages = {{"therapist", {{"messages_tab", true}}}};
    const std::vector<Case> cases{
        {"admin without rights", UserRole::admin, std::nullopt, all},
        {"receptionist without rights", UserRole::receptionist, std::nullopt, all},
        {"therapist without rights", UserRole::therapist, std::nullopt, four},
        {"therapist with default rights", UserRole::therapist,
         OfficePermissions::resolve(UserRole::therapist, std::nullopt), four},
        {"receptionist with default rights", UserRole::receptionist,
         OfficePermissions::resolve(UserRole::receptionist, std::nullopt), all},
        {"back office taken away, messages kept",
         UserRole::receptionist,
         OfficePermissions::resolve(UserRole::receptionist, noBackOffice),
         {u"Termine"_qs, u"Patienten"_qs, u"Therapeuten"_qs, u"Nachrichten"_qs, u"Profil"_qs}},
        {"therapist granted messages",
         UserRole::therapist,
         OfficePermissions::resolve(UserRole::therapist, therapistMessages),
         {u"Termine"_qs, u"Patienten"_qs, u"Therapeuten"_qs, u"Nachrichten"_qs, u"Profil"_qs}},
        // The rights decide, not the role.
        {"admin role with a therapist's rights", UserRole::admin,
         OfficePermissions::resolve(UserRole::therapist, std::nullopt), four},
    };
    for (const Case& c : cases) EXPECT_EQ(labels(mainNavItemsForRole(c.role, c.permissions)), c.expected) << c.name;
}

TEST(MainNavItemsTest, TheConstantItemsCarryTheirIconsAndRoutes) {
    const auto& items = mainNavItems();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].icon, 0xEBCC);
    EXPECT_EQ(items[0].route, u"CalendarRoute"_qs);
    EXPECT_EQ(items[3].icon, 0xEF6E);
    EXPECT_TRUE(items[3].mirrored);
    EXPECT_FALSE(items[3].rounded);
    EXPECT_EQ(items[7].route, u"ProfileRoute"_qs);
    // This type exists, but it is no main item; the view model adds its page's route after the
    // visible items.
    for (const auto& i : items) EXPECT_NE(i.type, MainNavItemType::leistungen);
}

TEST(MainNavHintsTest, PartsUseSingularOrPluralAndJoinWithAMiddleDot) {
    // Zero and negative counts give no part at all, so a hint never reads "0 ...".
    EXPECT_EQ(navHintPart(0, u"a"_qs, u"b"_qs), std::nullopt);
    EXPECT_EQ(navHintPart(-3, u"a"_qs, u"b"_qs), std::nullopt);
    EXPECT_EQ(navHintPart(1, u"überfällige Rechnung"_qs, u"überfällige Rechnungen"_qs), u"1 überfällige Rechnung"_qs);
    EXPECT_EQ(navHintPart(2, u"überfällige Rechnung"_qs, u"überfällige Rechnungen"_qs), u"2 überfällige Rechnungen"_qs);
    EXPECT_EQ(joinNavHints({std::nullopt, std::nullopt}), std::nullopt);
    // A missing part is left out together with its separator, so no dot stands at an end or twice
    // in a row.
    EXPECT_EQ(joinNavHints({u"2 überfällige Rechnungen"_qs, std::nullopt, u"1 Kontoeingang ohne Zuordnung"_qs}),
              u"2 überfällige Rechnungen · 1 Kontoeingang ohne Zuordnung"_qs);
}

TEST(MainNavLayoutTest, TheRailFitsItsHeightAndFoldsTheRestIntoMehr) {
    // fits = ⌊(H − 165 − (T + B + 32)) / 90⌋
    EXPECT_EQ(navigationRailFits(647, 0, 0), 5);
    // One pixel decides: 647 − 165 − 32 = 450 gives exactly 5 places, while 646 leaves 449 and so
    // only 4.
    EXPECT_EQ(navigationRailFits(646, 0, 0), 4);
    EXPECT_EQ(navigationRailFits(647, 20, 0), 4);
    // 100 − 165 − 32 = −97, and −97 / 90 is about −1.08. Rounding goes down to −2, where cutting
    // off the fraction would give −1. The split below has to cope with such negative values.
    EXPECT_EQ(navigationRailFits(100, 0, 0), -2);
    struct Case {
        int items, fits, own;
        bool overflow;
    };
    // When the items do not fit, "Mehr" takes one of the places, so own is fits − 1 but at least
    // 1. With 4 items and 3 places, two items stay and two move into "Mehr".
    const std::vector<Case> cases{
        {8, 5, 4, true},                    // four items and "Mehr"
        {8, 8, 8, false},                   // fits equals the items: no "Mehr"
        {8, 9, 8, false}, {8, 1, 1, true},  // too short: one item and "Mehr"
        {8, -2, 1, true}, {4, 3, 2, true},
    };
    for (const Case& c : cases) {
        const auto s = navigationRailSplit(c.items, c.fits);
        EXPECT_EQ(s.ownDestinations, c.own) << c.items << "/" << c.fits;
        EXPECT_EQ(s.overflow, c.overflow) << c.items << "/" << c.fits;
    }
}

TEST(MainNavLayoutTest, TheSelectedDestinationIsMehrForAnOverflowTab) {
    // Destinations 0 to 3 are the items' own and 4 is "Mehr". Items 4 to 7 therefore all select 4,
    // while without overflow the index passes through unchanged.
    const NavDestinationSplit s{4, true};
    EXPECT_EQ(s.selectedDestination(2), 2);
    EXPECT_EQ(s.selectedDestination(4), 4);
    EXPECT_EQ(s.selectedDestination(7), 4);
    EXPECT_EQ((NavDestinationSplit{8, false}).selectedDestination(7), 7);
}

TEST(MainNavLayoutTest, TheBottomBarOverflowsBelow800WithMoreThanFiveItems) {
    EXPECT_EQ(bottomBarSplit(8, 799), (NavDestinationSplit{4, true}));
    EXPECT_EQ(bottomBarSplit(8, 800), (NavDestinationSplit{8, false}));
    EXPECT_EQ(bottomBarSplit(5, 400), (NavDestinationSplit{5, false}));
    // Six items on a narrow bar become four and "Mehr", five cells in all, which is as many as
    // five items fill without it.
    EXPECT_EQ(bottomBarSplit(6, 400), (NavDestinationSplit{4, true}));
    EXPECT_EQ(bottomBarSplit(6, 400).destinationCount(), 5);
}

TEST(MainNavLayoutTest, BarTapsSelectEqualCells) {
    struct Case {
        double x, width;
        int n, expected;
    };
    // The cell is x divided by the cell width, held inside the bar: 150 / 100 = 1.5 gives cell 1,
    // and 500 / 100 = 5 is pulled back to 4. With no width or no cells there is nothing to hit,
    // and the result is −1.
    const std::vector<Case> cases{
        {500, 500, 5, 4},                      // the far right edge: the last cell
        {499.9, 500, 5, 4}, {150, 500, 5, 1},  // the second of five cells, between two icons
        {0, 500, 5, 0},     {-10, 500, 5, 0}, {600, 500, 5, 4}, {100, 0, 5, -1}, {100, 500, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bottomBarTapDestination(c.x, c.width, c.n), c.expected) << c.x << "/" << c.width;
}

TEST(MainNavLayoutTest, TheOverflowBadgeSumsCountsAndDotsAsError) {
    using T = MainNavItemType;
    MainNavBadges badges{{T::communication, {MainNavBadgeTone::error, 2, u"x"_qs}},
                         {T::patients, {MainNavBadgeTone::warning, std::nullopt, std::nullopt}},
                         {T::office, {MainNavBadgeTone::warning, std::nullopt, std::nullopt}}};
    // Communication brings 2 and the office dot counts as 1, which makes 3. The patients badge
    // stays out because its type is not in the list. The result is an error although office is
    // only a warning, and the single hints are dropped.
    const auto badge = resolveOverflowBadge({T::communication, T::statistics, T::office}, badges);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->tone, MainNavBadgeTone::error);
    EXPECT_EQ(badge->count, 3);
    EXPECT_EQ(badge->hint, std::nullopt);
    EXPECT_EQ(resolveOverflowBadge({T::statistics, T::profile}, badges), std::nullopt);
    EXPECT_EQ(navBadgeCountText(99), u"99"_qs);
    EXPECT_EQ(navBadgeCountText(100), u"99+"_qs);
}

TEST(MainNavLayoutTest, BadgesRoundTripThroughTheirQmlForm) {
    const MainNavBadge withAll{MainNavBadgeTone::success, 4, u"Hinweis"_qs};
    const MainNavBadge dot{MainNavBadgeTone::warning, std::nullopt, std::nullopt};
    EXPECT_EQ(navBadgeFromVariant(navBadgeToVariant(withAll)), withAll);
    // A dot has neither count nor hint, and both must come back as nullopt and not as 0 or an
    // empty text, or it would no longer equal the original.
    EXPECT_EQ(navBadgeFromVariant(navBadgeToVariant(dot)), dot);
    EXPECT_EQ(navBadgeFromVariant(QVariant()), std::nullopt);
    EXPECT_EQ(navBadgesToVariant({{MainNavItemType::office, dot}}).keys(), QStringList{u"office"_qs});
}

}  // namespace
}  // namespace halvex
