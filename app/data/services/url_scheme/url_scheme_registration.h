#pragma once

#include <QString>

#include <optional>

namespace halvex {

inline constexpr const char* kUrlScheme = "de.halvex.praxis";
inline constexpr const char* kDesktopFileName = "de.halvex.praxis.desktop";

// One argument of a desktop entry's Exec key: quoted when it holds a reserved character (inside the quotes
// `"`, "`", "$" and "\" escaped), "%" doubled, and then escaped as a string value ("\" doubled). None for
// a text with control characters, which an Exec key cannot carry.
std::optional<QString> desktopExecArgument(const QString& argument);

// The desktop entry that opens the program for links of the scheme.
std::optional<QString> urlSchemeDesktopEntry(const QString& executablePath);

struct UrlSchemeRegistration {
    QString applicationsFolder;  // the user's applications folder
    QString executablePath;      // the running program
    QString xdgMimePath;         // absolute path of xdg-mime; empty: only the entry is written
    QString mimeAppsList;        // the user's mimeapps.list, read to see whether the handler is set already
    bool wait = true;            // wait for xdg-mime (at most timeoutMs); false: it runs on by itself
    int timeoutMs = 5000;
};

enum class UrlSchemeResult { Failed, Current, Registered, Registering };

// Writes the desktop entry for the user and makes it the scheme's handler with xdg-mime (a process with an
// argument list, no shell). When the entry is unchanged and mimeapps.list names it already, nothing runs.
// Never fails: problems are written as debug lines.
UrlSchemeResult registerPraxisUrlScheme(const UrlSchemeRegistration& registration);
// The same for the running program in the user's standard folders, not waiting for xdg-mime.
UrlSchemeResult registerPraxisUrlScheme();

}  // namespace halvex
