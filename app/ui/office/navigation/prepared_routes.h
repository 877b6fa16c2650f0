#pragma once

#include <QString>
#include <QStringList>

namespace halvex {

// The routes whose page is made ahead: the router view keeps one fresh page of each, built at idle,
// and shows it when the route is pushed. Such a page is created with `readyAhead: true` and without
// route properties; once pushed it receives routeName, argsText, entryId and router and is opened by
// its openRoute(). A used page is never shown again: the next one is made fresh. Every other route's
// page is created from its file when pushed.
bool preparedAhead(const QString& routeName);
// The routes that opt in, in the order their pages are made.
QStringList preparedRoutes();
// Replaces the routes that opt in (a program's or test's own). GUI thread only.
void setPreparedRoutes(const QStringList& routeNames);

}  // namespace halvex
