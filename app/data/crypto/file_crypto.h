#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvex {

// The file cipher of stored files: "HVE1", a random 12-byte nonce, the AES-256-GCM cipher text and
// its 16-byte tag (32 bytes more than the plain file).
class FileCrypto {
public:
    static constexpr char kMagic[4] = {'H', 'V', 'E', '1'};
    static constexpr int kOverhead = 32;

    // Derives the file key from the root key with the given label (the build's setting by default).
    explicit FileCrypto(const QByteArray& rootKey, const QByteArray& label = buildLabel());
    static FileCrypto fromHex(QStringView hex);
    static QByteArray buildLabel();

    // The process's cipher over the build's database key, created on first use; a failed creation
    // is tried again on the next call.
    static const FileCrypto& instance();
    // Drops the process's cipher; the next instance() uses `rootKeyHex` (tests) or the build's key.
    static void resetInstance(std::optional<QString> rootKeyHex = std::nullopt);

    // At least 32 bytes beginning with the magic.
    static bool isEncrypted(const QByteArray& bytes);

    // Enciphered bytes come back unchanged.
    QByteArray encrypt(const QByteArray& plain) const;
    // Enciphers whatever the bytes look like (also bytes that begin with the magic).
    QByteArray seal(const QByteArray& plain) const;
    // Bytes without the magic come back unchanged; a damaged blob fails with FormatError
    // "encrypted file: …".
    QByteArray decrypt(const QByteArray& bytes) const;

    // Whether an upload to the bucket and path is enciphered.
    static bool shouldEncryptStoragePath(QStringView bucket, QStringView path);

private:
    QByteArray m_fileKey;
};

}  // namespace halvex
