/*
 * Enciphers, deciphers and hashes single text values with three keys that the constructor derives
 * once from the root key. The methods use those keys only while m_enabled is true, and convert
 * std::string to QByteArray for the crypto primitives and back.
 */
#include "field_cipher.h"

#include "build_settings.h"
#include "data/crypto/crypto_primitives.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <exception>

namespace halvex::backend {

namespace {

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string text(const QByteArray& b) { return std::string(b.constData(), std::size_t(b.size())); }

bool decodeBase64(const std::string& in, QByteArray& out) {
    auto r = QByteArray::fromBase64Encoding(bytes(in), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return false;
    out = *r;
    return true;
}

}  // namespace

FieldCipher::FieldCipher(const std::string& rootKeyHex) {
    if (rootKeyHex.empty()) return;
    try {
        const QByteArray root = crypto::bytesFromHex(QString::fromStdString(rootKeyHex));
        m_encryptionKey = text(crypto::hmacSha256(root, QByteArray(build::kFieldKeyLabel)));
        m_nonceKey = text(crypto::hmacSha256(root, QByteArray(build::kNonceKeyLabel)));
        m_indexKey = text(crypto::hmacSha256(root, QByteArray(build::kIndexKeyLabel)));
        // Set last, so a root key that makes bytesFromHex throw leaves the cipher disabled.
        m_enabled = true;
    } catch (const std::exception&) {
        std::fprintf(stderr, "field_cipher_key is not hexadecimal; functions read values as stored\n");
    }
}

std::string FieldCipher::decrypt(const std::string& value) const {
    if (!m_enabled || value.rfind("enc1:", 0) != 0) return value;
    const std::string rest = value.substr(5);
    // "." is not in the Base64 alphabet, so the first one ends the nonce. A check that fails gives
    // the value back as it came.
    const std::size_t dot = rest.find('.');
    QByteArray nonce, body;
    if (dot == std::string::npos || dot == 0 || !decodeBase64(rest.substr(0, dot), nonce) ||
        !decodeBase64(rest.substr(dot + 1), body) || nonce.size() != crypto::kNonceBytes || body.size() < crypto::kTagBytes)
        return value;
    try {
        return text(crypto::aesGcmOpen(bytes(m_encryptionKey), nonce.constData(), body.constData(), body.size()));
    } catch (const std::exception&) {
        return value;
    }
}

std::string FieldCipher::encrypt(const std::string& plain) const {
    if (!m_enabled || plain.empty() || plain.rfind("enc1:", 0) == 0) return plain;
    const QByteArray p = bytes(plain);
    // The nonce is an HMAC of the text, not a random value, so equal texts give equal cipher
    // texts. The prefix test above keeps an enciphered text from being enciphered twice.
    const QByteArray nonce = crypto::hmacSha256(bytes(m_nonceKey), p).left(crypto::kNonceBytes);
    const QByteArray body = crypto::aesGcmSeal(bytes(m_encryptionKey), nonce.constData(), p.constData(), p.size());
    return "enc1:" + text(nonce.toBase64()) + "." + text(body.toBase64());
}

std::optional<std::string> FieldCipher::emailHash(const std::string& address) const {
    if (!m_enabled) return std::nullopt;
    // Trimming and lower-casing come before the HMAC, so spellings that differ only there share
    // one lookup hash.
    const QString normal = QString::fromStdString(address).trimmed().toLower();
    if (normal.isEmpty()) return std::nullopt;
    return text(crypto::hmacSha256(bytes(m_indexKey), normal.toUtf8()).toHex());
}

}  // namespace halvex::backend
