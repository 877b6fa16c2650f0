/*
 * Keeps one fixed table of tabs and answers three questions from it: which keys are shown, what a
 * key's title is, and what the full entries for the tabbed layout look like. The key list and the
 * entries walk the same table through the same filter, so they agree in choice and order.
 */
#include "ui/office/screens/office/office_tabs.h"

#include "ui/shared/views/main_nav_badge.h"

#include <QVariantMap>

#include <array>

namespace halvex {

namespace {

struct TabEntry {
    QStringView key;
    QStringView title;
    int icon;
};

constexpr std::array<TabEntry, 8> kTabs{{
    {u"stammdaten", u"Stammdaten", 0xE7EE},
    {u"raeume", u"Räume", 0xEB4F},
    {u"berufsgenossenschaften", u"Berufsgenossenschaften", 0xE1D5},
    {u"benutzer", u"Benutzer und Geräte", 0xE7EF},
    {u"dokumente", u"Dokumente", 0xE873},
    {u"leistungen", u"Leistungen", 0xF109},
    {u"historie", u"Historie", 0xE889},
    {u"einstellungen", u"Einstellungen", 0xE8B8},
}};

// A key without a condition here is shown to everyone, so a new table row is visible until it gets
// one.
bool shown(QStringView key, const OfficeTabAccess& a) {
    if (key == u"raeume") return a.roomManagement;
    if (key == u"berufsgenossenschaften" || key == u"einstellungen") return a.settingsRight;
    if (key == u"benutzer") return a.admin;
    if (key == u"historie") return a.historyRight;
    return true;
}

// A count of 0 or less gives an invalid QVariant; 3 gives the error tone with count 3.
QVariant badge(int count) {
    if (count < 1) return {};
    return QVariantMap{{u"tone"_qs, int(MainNavBadgeTone::error)}, {u"count"_qs, count}};
}

}  // namespace

QStringList officeTabKeys(const OfficeTabAccess& access) {
    QStringList out;
    for (const TabEntry& t : kTabs)
        if (shown(t.key, access)) out << t.key.toString();
    return out;
}

// Ignores access, so hidden tabs have titles too; an unknown key gives a null string.
QString officeTabTitle(const QString& key) {
    for (const TabEntry& t : kTabs)
        if (t.key == key) return t.title.toString();
    return {};
}

QVariantList officeTabs(const OfficeTabAccess& access, int setupIssueCount, int emptyCategoryCount) {
    QVariantList out;
    for (const TabEntry& t : kTabs) {
        if (!shown(t.key, access)) continue;
        QVariantMap tab{{u"key"_qs, t.key.toString()}, {u"label"_qs, t.title.toString()}, {u"icon"_qs, t.icon}};
        if (t.key == u"stammdaten") tab[u"badge"_qs] = badge(setupIssueCount);
        if (t.key == u"leistungen") tab[u"badge"_qs] = badge(emptyCategoryCount);
        out << tab;
    }
    return out;
}

}  // namespace halvex
