#pragma once

#include <QString>

namespace halvex {

// Writes a report file into `folder` when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT), then lets the signal end the process as it would have. The file holds the signal and
// the raw stack frames, nothing of the process's data. Installing again moves the handler to another
// folder.
bool installNativeCrashHandler(const QString& folder);

// Text of a report file as the handler writes it (tests).
QByteArray nativeCrashReportText(int signal, const char* const* frames, int frameCount);

// File names of report files in a folder.
inline constexpr const char* kNativeCrashFilePrefix = "native-crash-";

}  // namespace halvex
