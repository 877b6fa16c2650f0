#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class SecureStorage;

// The database key of the build (page key and root of the field and file ciphers) and the older
// per-device key that earlier installations kept in secure storage.
class DatabaseKeyService {
public:
    explicit DatabaseKeyService(SecureStorage& storage) : m_storage(storage) {}

    static inline const QString kLegacyEntry = QStringLiteral("local_database_key");

    // The build's key as 64 lower-case hexadecimal digits, unmasked once per process.
    static const QString& key();

    QCoro::Task<std::optional<QString>> legacyDeviceKey();
    QCoro::Task<void> forgetLegacyDeviceKey();

    static QString pragmaKeyStatement(const QString& hexKey);
    static QString pragmaRekeyStatement(const QString& hexKey);
    static bool isValidKey(const QString& text);

private:
    SecureStorage& m_storage;
};

// Makes an existing file open with the key: encrypts a plaintext file in place, re-keys a file
// under the legacy key. True when the file is absent or now opens with the key.
bool prepareDatabaseFile(const QString& path, const QString& key, const std::optional<QString>& legacyKey);

namespace database_file {
bool isPlaintext(const QString& path);
bool opensWith(const QString& path, const QString& key);
bool rekey(const QString& path, const QString& message, const std::optional<QString>& oldKey, const QString& newKey);
}  // namespace database_file

}  // namespace halvex
