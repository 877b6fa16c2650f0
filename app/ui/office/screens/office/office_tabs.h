#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace halvex {

// What decides the practice screen's tabs: the acting person's role and rights and the practice's room
// management.
struct OfficeTabAccess {
    bool admin = false;
    bool settingsRight = false;
    bool historyRight = false;
    bool roomManagement = false;
};

// The keys of the shown tabs in their order: "stammdaten", "raeume" (room management),
// "berufsgenossenschaften" (settings right), "benutzer" (admin), "dokumente", "leistungen", "historie"
// (history right), "einstellungen" (settings right). Titles and contents follow these keys.
QStringList officeTabKeys(const OfficeTabAccess& access);
QString officeTabTitle(const QString& key);

// The tabs for the tabbed layout: {key, label, icon, badge}; "stammdaten" carries the setup issue
// count and "leistungen" the empty-category count as an error badge when it is at least 1.
QVariantList officeTabs(const OfficeTabAccess& access, int setupIssueCount, int emptyCategoryCount);

}  // namespace halvex
