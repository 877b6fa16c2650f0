#include "ui/shared/views/capture/capture_source_memory.h"

#include "data/di/service_registry.h"
#include "data/services/preferences/preferences.h"

namespace halvex {

namespace {
const QString kKey = u"capture_tabs_last_source"_qs;
QString& inMemory() {
    static QString value;
    return value;
}
Preferences* preferences() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Preferences>()) return nullptr;
    try {
        return &registry.get<Preferences>();
    } catch (...) {
        return nullptr;
    }
}
}  // namespace

QString CaptureSourceMemory::last() const {
    if (Preferences* p = preferences()) {
        try {
            return p->getString(kKey).value_or(QString());
        } catch (...) {
            return {};
        }
    }
    return inMemory();
}

void CaptureSourceMemory::remember(const QString& source) {
    if (Preferences* p = preferences()) {
        try {
            p->setString(kKey, source);
        } catch (...) {
        }
        return;
    }
    inMemory() = source;
}

}  // namespace halvex
