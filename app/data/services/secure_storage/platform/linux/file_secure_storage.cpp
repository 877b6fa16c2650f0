/*
 * Keeps string pairs in one enciphered file that is read and rewritten whole. Every operation
 * starts with load, which checks and deciphers the file into a hash; write and remove change that
 * hash and pass it to save, which enciphers it and replaces the file. Only the path and the
 * derived key stay in memory, so another object with the same path and key sees each change. The
 * coroutines await nothing, so no other task of the same thread runs between a load and its save.
 */
#include "data/services/secure_storage/platform/linux/file_secure_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace halvex {

namespace {

constexpr char kMagic[] = "HVS1";
constexpr int kMagicSize = 4;
constexpr int kIvSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// HMAC-SHA-256 over a fixed label turns the decoded key into 32 bytes, the size AES-256 needs, and
// keeps the file's key different from the one passed in.
QByteArray deriveKey(const QString& hexKey) {
    const QByteArray root = QByteArray::fromHex(hexKey.toLatin1());
    // Part of the file format in effect: another label gives another key, and existing files no
    // longer decipher.
    static const QByteArray label = "halvex secure storage v1";
    unsigned char out[32];
    unsigned int len = 0;
    HMAC(EVP_sha256(), root.constData(), root.size(), reinterpret_cast<const unsigned char*>(label.constData()),
         size_t(label.size()), out, &len);
    return QByteArray(reinterpret_cast<const char*>(out), int(len));
}

}  // namespace

FileSecureStorage::FileSecureStorage(QString path, const QString& hexKey)
    : m_path(std::move(path)), m_key(deriveKey(hexKey)) {
    // Tests the decoded length, after the key is already derived; the throw keeps the object from
    // coming into being. "abc" decodes to 2 bytes and is refused.
    if (QByteArray::fromHex(hexKey.toLatin1()).size() != 32)
        throw SecureStorageError("secure storage key must have 64 hex digits");
}

QHash<QString, QString> FileSecureStorage::load() const {
    QHash<QString, QString> entries;
    QFile f(m_path);
    // A missing file is an empty store, as before the first save; one that exists but cannot be
    // opened throws.
    if (!f.exists()) return entries;
    if (!f.open(QIODevice::ReadOnly)) throw SecureStorageError(QString(u"cannot read "_qs + m_path).toStdString());
    const QByteArray data = f.readAll();
    // The shortest accepted file has 4 + 12 + 16 = 32 bytes, with no cipher text. Checking this
    // first keeps the lengths computed below from going negative.
    if (data.size() < kMagicSize + kIvSize + kTagSize || !data.startsWith(kMagic))
        throw SecureStorageError("secure storage file is damaged");
    const QByteArray iv = data.mid(kMagicSize, kIvSize);
    const QByteArray tag = data.right(kTagSize);
    // In a file of 50 bytes the cipher text starts at offset 16 and is 50 - 4 - 12 - 16 = 18 bytes
    // long.
    const QByteArray cipher = data.mid(kMagicSize + kIvSize, data.size() - kMagicSize - kIvSize - kTagSize);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int len = 0, total = 0;
    // The cipher is chosen without key and IV first, because the IV length must be set before the
    // IV is passed in. The chain stops at the first call that fails.
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                                reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size()) == 1;
    total = len;
    // The tag must be set before the final call, which compares it with the one computed from the
    // cipher text. Another key or a single changed byte fails here, so the plain text is not used
    // before this check.
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<char*>(tag.constData())) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) == 1;
    if (!ok) throw SecureStorageError("secure storage file cannot be deciphered");
    plain.truncate(total + len);
    const QJsonObject o = QJsonDocument::fromJson(plain).object();
    for (auto it = o.begin(); it != o.end(); ++it) entries.insert(it.key(), it.value().toString());
    return entries;
}

void FileSecureStorage::save(const QHash<QString, QString>& entries) const {
    QJsonObject o;
    for (auto it = entries.begin(); it != entries.end(); ++it) o.insert(it.key(), it.value());
    const QByteArray plain = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // Each save needs a new IV: using one twice under the same key breaks GCM's secrecy and its
    // tag. It is stored in the file because load needs it again.
    QByteArray iv(kIvSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kIvSize) != 1)
        throw SecureStorageError("no random source");
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    int len = 0, total = 0;
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                                reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) == 1;
    total += len;
    // The tag can be fetched only after the final call has completed it.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    if (!ok) throw SecureStorageError("secure storage cannot be enciphered");
    cipher.truncate(total);

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a failure on the way
    // leaves the previous file intact. A failed write also makes commit fail, which is why the
    // single writes are not checked.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) throw SecureStorageError(QString(u"cannot write "_qs + m_path).toStdString());
    // Set before the first byte is written, so the content does not pass through a file with wider
    // permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(kMagic, kMagicSize);
    f.write(iv);
    f.write(cipher);
    f.write(tag);
    if (!f.commit()) throw SecureStorageError(QString(u"cannot write "_qs + m_path).toStdString());
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QCoro::Task<std::optional<QString>> FileSecureStorage::read(QString key) {
    const auto entries = load();
    auto it = entries.constFind(key);
    if (it == entries.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> FileSecureStorage::write(QString key, QString value) {
    // Stays empty when load throws, so the new file then holds this one pair. read and remove let
    // the same error through instead.
    QHash<QString, QString> entries;
    try {
        entries = load();
    } catch (const SecureStorageError&) {
        // An unreadable file (another key, damage) is replaced.
    }
    entries.insert(key, value);
    save(entries);
    co_return;
}

QCoro::Task<void> FileSecureStorage::remove(QString key) {
    auto entries = load();
    // An absent key leaves the file as it is and creates none.
    if (entries.remove(key)) save(entries);
    co_return;
}

}  // namespace halvex
