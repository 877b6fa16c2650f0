#pragma once

#include "data/entities/enums/staff_enums.h"

#include <QString>

#include <functional>
#include <optional>

namespace halvex {

class AppRouter;

// An answer of the help assistant split at its jump links "[[GOTO:key|label]]": the text without
// any link, and the first link's key (lower case) and label (trimmed).
struct HelpAnswer {
    QString text;
    std::optional<QString> key;
    std::optional<QString> label;
    friend bool operator==(const HelpAnswer&, const HelpAnswer&) = default;
};
HelpAnswer parseGoto(const QString& answer);

// The text as rich text: the pieces between "**" markers alternate plain and bold (the 2nd, 4th …
// piece bold); everything else is escaped.
QString boldMarkupToRichText(const QString& text);

// The main route that the first segment of a link key selects ("abrechnung" → "InvoiceRoute").
std::optional<QString> routeForHelpNavKey(const QString& key);

// Follows a link key: sets or clears the pending tab request and navigates to the main route with
// `navigate`; false (and nothing else) for a key whose screen is unknown.
bool followHelpLink(const QString& key, const std::function<void(const QString& routeName)>& navigate);

// The German label of a screen, by route name, for the help assistant and feedback.
QString screenLabelForRoute(const QString& routeName);

// The route of the current screen: the root stack's last page, or the shell's active tab.
QString currentRouteName(const AppRouter& router);

// "admin", "therapist" or "receptionist"; without a role "admin" (the signed-in account's default).
QString helpRoleWord(std::optional<UserRole> role);

}  // namespace halvex
