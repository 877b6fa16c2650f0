/*
 * Turns a root key into a file key by HMAC and uses it to seal and open whole files held in
 * memory. Both encrypt() and decrypt() ask isEncrypted() first, so either may be handed plain or
 * sealed bytes. One lazily built cipher is shared by the process, with its slot and key override
 * guarded by a single mutex.
 */
#include "data/crypto/file_crypto.h"

#include "build_settings.h"
#include "data/crypto/crypto_primitives.h"
#include "data/database/database_key.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace halvex {

namespace {

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<FileCrypto>& instanceSlot() {
    static std::unique_ptr<FileCrypto> s;
    return s;
}
std::optional<QString>& rootKeyOverride() {
    static std::optional<QString> s;
    return s;
}

constexpr int kHeader = 4 + crypto::kNonceBytes;

}  // namespace

QByteArray FileCrypto::buildLabel() { return QByteArray(build::kFileKeyLabel); }

FileCrypto::FileCrypto(const QByteArray& rootKey, const QByteArray& label) : m_fileKey(crypto::hmacSha256(rootKey, label)) {}

FileCrypto FileCrypto::fromHex(QStringView hex) { return FileCrypto(crypto::bytesFromHex(hex)); }

const FileCrypto& FileCrypto::instance() {
    std::lock_guard lock(instanceMutex());
    auto& slot = instanceSlot();
    // If reading or parsing the key throws, the slot stays empty, which is what makes the next
    // call try again.
    if (!slot) slot = std::make_unique<FileCrypto>(fromHex(rootKeyOverride().value_or(DatabaseKeyService::key())));
    return *slot;
}

// References obtained from instance() earlier are no longer valid after this call.
void FileCrypto::resetInstance(std::optional<QString> rootKeyHex) {
    std::lock_guard lock(instanceMutex());
    instanceSlot().reset();
    rootKeyOverride() = std::move(rootKeyHex);
}

bool FileCrypto::isEncrypted(const QByteArray& bytes) {
    return bytes.size() >= kOverhead && std::memcmp(bytes.constData(), kMagic, 4) == 0;
}

QByteArray FileCrypto::encrypt(const QByteArray& plain) const {
    if (isEncrypted(plain)) return plain;
    return seal(plain);
}

QByteArray FileCrypto::seal(const QByteArray& plain) const {
    const QByteArray nonce = crypto::secureRandomBytes(crypto::kNonceBytes);
    const QByteArray body = crypto::aesGcmSeal(m_fileKey, nonce.constData(), plain.constData(), plain.size());
    QByteArray out;
    out.reserve(plain.size() + kOverhead);
    out.append(kMagic, 4).append(nonce).append(body);
    return out;
}

QByteArray FileCrypto::decrypt(const QByteArray& bytes) const {
    if (!isEncrypted(bytes)) return bytes;
    try {
        // isEncrypted() has ensured 32 bytes, so at least 16 remain after the 16-byte header:
        // enough for the tag even when the plain file was empty.
        return crypto::aesGcmOpen(m_fileKey, bytes.constData() + 4, bytes.constData() + kHeader, bytes.size() - kHeader);
    } catch (const std::exception& e) {
        throw FormatError(u"encrypted file: "_qs + QString::fromUtf8(e.what()));
    }
}

bool FileCrypto::shouldEncryptStoragePath(QStringView bucket, QStringView path) {
    // Without this, "/7/invoices/R-1.pdf" would split into "", "7", "invoices", … and segment 1
    // would be "7".
    if (path.startsWith(u'/')) path = path.mid(1);
    if (bucket == u"signatures") return true;
    if (bucket == u"images") {
        if (!path.startsWith(u"patients/")) return false;
        const qsizetype dot = path.lastIndexOf(u'.');
        // A name without a dot gives an empty extension, which is no video, so "patients/12/scan"
        // is enciphered.
        const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toString().toLower();
        static const QStringList videos = {u"mp4"_qs, u"mov"_qs, u"webm"_qs, u"avi"_qs, u"m4v"_qs};
        return !videos.contains(ext);
    }
    if (bucket == u"documents") {
        const auto segments = path.split(u'/');
        return segments.size() >= 3 && segments[1] == u"invoices";
    }
    return false;
}

}  // namespace halvex
