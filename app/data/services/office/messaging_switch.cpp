#include "data/services/office/messaging_switch.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/office/office_service.h"

namespace halvex {

namespace {

bool& value() {
    static bool enabled = true;
    return enabled;
}

}  // namespace

bool MessagingSwitch::enabled() { return value(); }

void MessagingSwitch::set(bool enabled) { value() = enabled; }

QCoro::Task<bool> MessagingSwitch::refresh(BackendClient& backend, OfficeService& office) {
    bool enabled = true;
    try {
        const qint64 officeId = co_await office.getOfficeId();
        const Json row =
            co_await backend.from(u"office"_qs).select(u"messaging_enabled"_qs).eq(u"id"_qs, officeId).maybeSingle().rows();
        if (row.is_object() && row.contains("messaging_enabled") && row["messaging_enabled"].is_boolean())
            enabled = row["messaging_enabled"].get<bool>();
    } catch (const BackendException& e) {
        debugLog(u"⚠️ messaging_enabled read failed: status "_qs + QString::number(e.status));
    } catch (const std::exception&) {
        debugLog(u"⚠️ messaging_enabled read failed: no practice"_qs);
    }
    set(enabled);
    co_return enabled;
}

}  // namespace halvex
