#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace halvex::host {

// The arguments after the program name, each decoded as strict UTF-8: an argument that is not valid
// UTF-8 becomes the empty text, never replacement characters.
QStringList argumentsFromArgv(int argc, const char* const* argv);

// The link to hand to a running instance: exactly one argument that begins with "de.halvex.praxis://"
// (case-sensitive). None for every other shape.
std::optional<QString> handOffLink(const QStringList& arguments);

}  // namespace halvex::host
