#pragma once

#include <QString>

namespace halvex {

// The address the bank's web form returns to, as both the practice screen and the set-up wizard hand it to
// the backend: the practice's web application (scheme and host), followed by "/".
QString bankCallbackAddress(const QString& webAppUrl);

// The same for the build's web application address (HALVEX_WEB_APP_URL).
QString bankCallbackAddress();

}  // namespace halvex
