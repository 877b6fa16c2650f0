#pragma once

#include <QString>

namespace halvex {

// The German genitive of a name: "Teams", "Praxis'", "Kreuz'"; an empty name stays empty.
QString possessiveName(const QString& name);

}  // namespace halvex
