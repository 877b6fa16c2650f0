#pragma once

#include "data/services/secure_storage/secure_storage.h"

#include <memory>

namespace halvex {

// The keyring when one answers; otherwise the enciphered file "secure_storage.bin" in appDataDir, keyed
// from hexKey (DatabaseKeyService::key()).
QCoro::Task<std::unique_ptr<SecureStorage>> createPlatformSecureStorage(QString appDataDir, QString hexKey);

}  // namespace halvex
