#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace halvex {

// The device's plain preferences (small settings of the shell). Never health data or secrets: those
// belong in the encrypted database or in secure storage.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Every stored key; none for a store that cannot list them.
    virtual QStringList keys() const { return {}; }
    // Throws when the last write (set or remove) did not reach permanent storage.
    virtual void checkLastWrite() const {}
};

// Preferences in an INI file through QSettings.
class SettingsPreferences : public Preferences {
public:
    explicit SettingsPreferences(const QString& filePath);
    std::optional<QString> getString(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override { return m_settings->allKeys(); }
    void checkLastWrite() const override;

private:
    void write(const QString& key, const std::optional<QString>& value);

    std::unique_ptr<QSettings> m_settings;
    bool m_lastWriteFailed = false;
};

// The registry's view of a store owned elsewhere: every call goes to that store.
class ForwardingPreferences : public Preferences {
public:
    explicit ForwardingPreferences(Preferences& target) : m_target(target) {}
    std::optional<QString> getString(const QString& key) const override { return m_target.getString(key); }
    void setString(const QString& key, const QString& value) override { m_target.setString(key, value); }
    void remove(const QString& key) override { m_target.remove(key); }
    QStringList keys() const override { return m_target.keys(); }
    void checkLastWrite() const override { m_target.checkLastWrite(); }

private:
    Preferences& m_target;
};

// Preferences held in memory (tests).
class InMemoryPreferences : public Preferences {
public:
    std::optional<QString> getString(const QString& key) const override;
    void setString(const QString& key, const QString& value) override { m_values[key] = value; }
    void remove(const QString& key) override { m_values.erase(key); }
    QStringList keys() const override {
        QStringList all;
        for (const auto& [key, value] : m_values) all << key;
        return all;
    }

private:
    std::map<QString, QString> m_values;
};

}  // namespace halvex
