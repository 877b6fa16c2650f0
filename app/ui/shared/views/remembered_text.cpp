#include "ui/shared/views/remembered_text.h"

#include "data/di/service_registry.h"
#include "data/services/preferences/preferences.h"

#include <QHash>

namespace halvex {

namespace {

QHash<QString, QString>& inMemory() {
    static QHash<QString, QString> values;
    return values;
}

Preferences* registryPreferences() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Preferences>()) return nullptr;
    try {
        return &registry.get<Preferences>();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

QString RememberedText::value() const {
    if (Preferences* p = registryPreferences()) {
        try {
            return p->getString(m_key).value_or(QString());
        } catch (...) {
            return {};
        }
    }
    return inMemory().value(m_key);
}

void RememberedText::remember(const QString& value) const {
    if (Preferences* p = registryPreferences()) {
        try {
            p->setString(m_key, value);
        } catch (...) {
        }
        return;
    }
    inMemory().insert(m_key, value);
}

}  // namespace halvex
