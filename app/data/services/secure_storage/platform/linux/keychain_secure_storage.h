#pragma once

#include "data/services/secure_storage/secure_storage.h"

namespace halvex {

// Secure storage over the desktop keyring (Secret Service) through QtKeychain.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("de.halvex.praxis"))
        : m_service(std::move(service)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

}  // namespace halvex
