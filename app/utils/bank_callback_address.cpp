/*
 * Trims the address and reduces any run of trailing slashes to exactly one; an empty address gives
 * "/" alone.
 */
#include "utils/bank_callback_address.h"

#include "build_settings.h"

namespace halvex {

QString bankCallbackAddress(const QString& webAppUrl) {
    QString base = webAppUrl.trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    return base + u'/';
}

QString bankCallbackAddress() { return bankCallbackAddress(QString::fromUtf8(build::kWebAppUrl)); }

}  // namespace halvex
