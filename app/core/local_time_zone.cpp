/*
 * Sets TZ only when it is absent; an empty TZ counts as set.
 */
#include "core/local_time_zone.h"

#include <QtGlobal>

#include <ctime>

namespace halvex {

void readLocalTimeZoneOnce() {
    if (qEnvironmentVariableIsSet("TZ")) return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

}  // namespace halvex
