/*
 * Picks key and label at compile time from Qt's platform macros; a system without a key stops the
 * build, so the label can end in a plain else.
 */
#include "utils/platform_name.h"

#include <QtGlobal>

namespace halvex {

const char* platformKey() {
#if defined(Q_OS_WIN)
    return "windows";
#elif defined(Q_OS_MACOS)
    return "macos";
#elif defined(Q_OS_LINUX)
    return "linux";
#else
#error "no platform key for this operating system"
#endif
}

QString platformLabel() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

}  // namespace halvex
