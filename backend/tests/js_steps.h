#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>
#include <QStringList>

namespace halvex::test {

// Runs a script of backend/tests/js with node: the steps go to its standard input as JSON, the answers
// (one per step, in order) come from its standard output. A test failure, and no answers, when node is
// missing or the script fails.
Json runJsSteps(const QString& script, const QStringList& arguments, const Json& steps);

}  // namespace halvex::test
