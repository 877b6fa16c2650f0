/*
 * Builds the configuration from the build constants, cutting every trailing slash: "host//"
 * becomes "host".
 */
#include "data/services/backend/backend_config.h"

#include "build_settings.h"

namespace halvex {

BackendConfig BackendConfig::fromBuildSettings() {
    QString url = QString::fromUtf8(build::kBackendUrl);
    while (url.endsWith(u'/')) url.chop(1);
    return {url, QString::fromUtf8(build::kPublishableKey)};
}

}  // namespace halvex
