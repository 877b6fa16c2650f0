#include "data/crypto/crypto_primitives.h"

#include "core/errors.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace halvex::crypto {

namespace {

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

Ctx newCtx() {
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("cipher context unavailable");
    return ctx;
}

const unsigned char* u8(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
unsigned char* u8(char* p) { return reinterpret_cast<unsigned char*>(p); }

}  // namespace

QByteArray bytesFromHex(QStringView hex) {
    if (hex.size() % 2 != 0) throw FormatError(u"odd hex length"_qs);
    QByteArray out(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = hexValue(hex[2 * i]);
        const int lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw FormatError(u"invalid hexadecimal number \""_qs + hex.mid(2 * i, 2).toString() + u'"');
        out[i] = char(hi * 16 + lo);
    }
    return out;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), u8(data.constData()), std::size_t(data.size()),
              u8(out.data()), &len) ||
        len != 32)
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

QByteArray aesGcmSeal(const QByteArray& key, const char* nonce, const char* plain, qsizetype plainSize) {
    Ctx ctx = newCtx();
    QByteArray out(plainSize + kTagBytes, Qt::Uninitialized);
    int len = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u8(key.constData()), u8(nonce)) != 1)
        throw std::runtime_error("cipher initialisation failed");
    if (plainSize > 0 && EVP_EncryptUpdate(ctx.get(), u8(out.data()), &len, u8(plain), int(plainSize)) != 1)
        throw std::runtime_error("enciphering failed");
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), u8(out.data()) + len, &tail) != 1) throw std::runtime_error("enciphering failed");
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out.data() + plainSize) != 1)
        throw std::runtime_error("enciphering failed");
    return out;
}

QByteArray aesGcmOpen(const QByteArray& key, const char* nonce, const char* body, qsizetype bodySize) {
    if (bodySize < kTagBytes) throw std::runtime_error("cipher text shorter than its tag");
    const qsizetype n = bodySize - kTagBytes;
    Ctx ctx = newCtx();
    QByteArray out(n, Qt::Uninitialized);
    int len = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u8(key.constData()), u8(nonce)) != 1)
        throw std::runtime_error("cipher initialisation failed");
    if (n > 0 && EVP_DecryptUpdate(ctx.get(), u8(out.data()), &len, u8(body), int(n)) != 1)
        throw std::runtime_error("deciphering failed");
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, const_cast<char*>(body + n)) != 1)
        throw std::runtime_error("deciphering failed");
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), u8(out.data()) + len, &tail) != 1)
        throw std::runtime_error("message authentication failed");
    return out;
}

QByteArray secureRandomBytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(u8(out.data()), count) != 1) throw std::runtime_error("secure random source unavailable");
    return out;
}

}  // namespace halvex::crypto
