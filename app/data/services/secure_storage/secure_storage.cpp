/*
 * Serves the storage interface from a public hash, which a caller can fill or inspect directly,
 * without ever suspending.
 */
#include "data/services/secure_storage/secure_storage.h"

namespace halvex {

QCoro::Task<std::optional<QString>> InMemorySecureStorage::read(QString key) {
    if (failReads) throw SecureStorageError(failReads->toStdString());
    auto it = entries.constFind(key);
    if (it == entries.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> InMemorySecureStorage::write(QString key, QString value) {
    entries.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemorySecureStorage::remove(QString key) {
    // Thrown before the hash is touched, so the entry outlives a failed remove.
    if (failRemoves) throw SecureStorageError(failRemoves->toStdString());
    entries.remove(key);
    co_return;
}

}  // namespace halvex
