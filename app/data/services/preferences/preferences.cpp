#include "data/services/preferences/preferences.h"

#include <stdexcept>

namespace halvex {

SettingsPreferences::SettingsPreferences(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

std::optional<QString> SettingsPreferences::getString(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

void SettingsPreferences::setString(const QString& key, const QString& value) { write(key, value); }

void SettingsPreferences::remove(const QString& key) { write(key, std::nullopt); }

// A failed write leaves the values as they were. QSettings keeps its first error for good: a write after
// one starts on a fresh QSettings, so that it is judged alone.
void SettingsPreferences::write(const QString& key, const std::optional<QString>& value) {
    if (m_settings->status() != QSettings::NoError)
        m_settings = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
    const QVariant before = m_settings->value(key);
    if (value)
        m_settings->setValue(key, *value);
    else
        m_settings->remove(key);
    m_settings->sync();
    m_lastWriteFailed = m_settings->status() == QSettings::AccessError;
    if (!m_lastWriteFailed) return;
    if (before.isValid())
        m_settings->setValue(key, before);
    else
        m_settings->remove(key);
}

void SettingsPreferences::checkLastWrite() const {
    if (m_lastWriteFailed) throw std::runtime_error("the preferences file could not be written");
}

std::optional<QString> InMemoryPreferences::getString(const QString& key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

}  // namespace halvex
