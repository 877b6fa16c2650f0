#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace halvex::crypto {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// Two hexadecimal digits per byte. FormatError "odd hex length" for an odd count, and a
// FormatError naming the pair for a pair that is not hexadecimal.
QByteArray bytesFromHex(QStringView hex);

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

// AES-256-GCM with a 128-bit tag and no associated data: cipher text followed by the tag.
QByteArray aesGcmSeal(const QByteArray& key, const char* nonce, const char* plain, qsizetype plainSize);
// Deciphers and authenticates cipher text followed by the tag; throws std::runtime_error
// ("message authentication failed", or the library's failure) when that is not possible.
QByteArray aesGcmOpen(const QByteArray& key, const char* nonce, const char* body, qsizetype bodySize);
// The same into `out`, which holds bodySize - 16 bytes.
void aesGcmOpenInto(const QByteArray& key, const char* nonce, const char* body, qsizetype bodySize, char* out);

// Bytes from the platform's secure random source.
QByteArray secureRandomBytes(int count);

}  // namespace halvex::crypto
