#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace halvex {

class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system's secure credential storage. Operations throw SecureStorageError.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Keeps entries in memory; errors can be injected (tests, and machines without a keyring).
class InMemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> entries;
    std::optional<QString> failReads;    // error text thrown by read
    std::optional<QString> failRemoves;  // error text thrown by remove
};

}  // namespace halvex
