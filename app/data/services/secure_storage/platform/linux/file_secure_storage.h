#pragma once

#include "data/services/secure_storage/secure_storage.h"

#include <QByteArray>
#include <QString>

namespace halvex {

// Secure storage in one file (mode 0600) for machines without a keyring: the entries as one JSON object,
// enciphered with AES-256-GCM under a key derived from the installation's database key.
// File format: "HVS1", a 12-byte IV, the cipher text, a 16-byte tag.
class FileSecureStorage : public SecureStorage {
public:
    // hexKey: 64 hexadecimal digits (DatabaseKeyService::key()).
    FileSecureStorage(QString path, const QString& hexKey);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QString& path() const { return m_path; }

private:
    QHash<QString, QString> load() const;
    void save(const QHash<QString, QString>& entries) const;

    QString m_path;
    QByteArray m_key;  // 32 bytes
};

}  // namespace halvex
