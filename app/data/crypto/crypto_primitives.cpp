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

// The cipher is fetched once; each thread reuses one context (reset between uses).
const EVP_CIPHER* aes256gcm() {
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher) throw std::runtime_error("AES-256-GCM unavailable");
    return cipher;
}

// A context per thread and direction with its key schedule set up for the key last used there: a
// message under the same key only sets its nonce.
struct PreparedCtx {
    Ctx ctx;
    QByteArray key;
    bool ready = false;
};

const unsigned char* u8(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
unsigned char* u8(char* p) { return reinterpret_cast<unsigned char*>(p); }

EVP_CIPHER_CTX* preparedCtx(bool encrypt, const QByteArray& key, const char* nonce) {
    thread_local PreparedCtx contexts[2];
    PreparedCtx& p = contexts[encrypt ? 1 : 0];
    if (!p.ctx) p.ctx.reset(EVP_CIPHER_CTX_new());
    if (!p.ctx) throw std::runtime_error("cipher context unavailable");
    EVP_CIPHER_CTX* ctx = p.ctx.get();
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    if (!p.ready || p.key != key) {
        p.ready = false;
        EVP_CIPHER_CTX_reset(ctx);
        if (init(ctx, aes256gcm(), nullptr, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
            init(ctx, nullptr, nullptr, u8(key.constData()), nullptr) != 1)
            throw std::runtime_error("cipher initialisation failed");
        p.key = key;
        p.ready = true;
    }
    // A new nonce starts a new message and keeps the key schedule.
    if (init(ctx, nullptr, nullptr, nullptr, u8(nonce)) != 1) {
        p.ready = false;
        throw std::runtime_error("cipher initialisation failed");
    }
    return ctx;
}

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
    EVP_CIPHER_CTX* ctx = preparedCtx(true, key, nonce);
    QByteArray out(plainSize + kTagBytes, Qt::Uninitialized);
    int len = 0;
    if (plainSize > 0 && EVP_EncryptUpdate(ctx, u8(out.data()), &len, u8(plain), int(plainSize)) != 1)
        throw std::runtime_error("enciphering failed");
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx, u8(out.data()) + len, &tail) != 1) throw std::runtime_error("enciphering failed");
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, out.data() + plainSize) != 1)
        throw std::runtime_error("enciphering failed");
    return out;
}

void aesGcmOpenInto(const QByteArray& key, const char* nonce, const char* body, qsizetype bodySize, char* out) {
    if (bodySize < kTagBytes) throw std::runtime_error("cipher text shorter than its tag");
    const qsizetype n = bodySize - kTagBytes;
    EVP_CIPHER_CTX* ctx = preparedCtx(false, key, nonce);
    int len = 0;
    if (n > 0 && EVP_DecryptUpdate(ctx, u8(out), &len, u8(body), int(n)) != 1)
        throw std::runtime_error("deciphering failed");
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, const_cast<char*>(body + n)) != 1)
        throw std::runtime_error("deciphering failed");
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx, u8(out) + len, &tail) != 1) throw std::runtime_error("message authentication failed");
}

QByteArray aesGcmOpen(const QByteArray& key, const char* nonce, const char* body, qsizetype bodySize) {
    if (bodySize < kTagBytes) throw std::runtime_error("cipher text shorter than its tag");
    QByteArray out(bodySize - kTagBytes, Qt::Uninitialized);
    aesGcmOpenInto(key, nonce, body, bodySize, out.data());
    return out;
}

QByteArray secureRandomBytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(u8(out.data()), count) != 1) throw std::runtime_error("secure random source unavailable");
    return out;
}

}  // namespace halvex::crypto
