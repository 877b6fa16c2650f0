/*
 * Chooses the credential store with one trial read: the keyring if that read ends without an
 * error, otherwise the enciphered file.
 */
#include "data/services/secure_storage/platform/linux/platform_secure_storage.h"

#include "core/debug_log.h"
#include "data/services/secure_storage/platform/linux/file_secure_storage.h"
#include "data/services/secure_storage/platform/linux/keychain_secure_storage.h"

namespace halvex {

QCoro::Task<std::unique_ptr<SecureStorage>> createPlatformSecureStorage(QString appDataDir, QString hexKey) {
    auto keychain = std::make_unique<KeychainSecureStorage>();
    try {
        // The value is ignored. An absent entry gives none without throwing, so a keyring that has
        // never held this key still passes.
        co_await keychain->read(u"halvex.probe"_qs);
        co_return keychain;
    } catch (const SecureStorageError& e) {
        debugLog(u"🔐 Kein Schlüsselbund erreichbar ("_qs + QString::fromUtf8(e.what()) +
                 u") – Anmeldedaten werden verschlüsselt in einer Datei gespeichert."_qs);
    }
    co_return std::make_unique<FileSecureStorage>(appDataDir + u"/secure_storage.bin"_qs, hexKey);
}

}  // namespace halvex
