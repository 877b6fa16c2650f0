/*
 * Supplies the database key and brings an existing file under it. The app key is computed from
 * build constants, while an older key may come from secure storage. prepareDatabaseFile() uses the
 * helpers in database_file to find out how a file opens now, and re-keys it where that is
 * possible.
 */
#include "data/database/database_key.h"

#include "build_settings.h"
#include "core/debug_log.h"
#include "data/database/sqlite_connection.h"
#include "data/services/secure_storage/secure_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace halvex {

const QString& DatabaseKeyService::key() {
    static const QString k = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        // Each byte is the XOR of two build arrays: 0x5a with 0x0f gives 0x55, written as "55". So
        // 32 bytes make 64 digits.
        for (int i = 0; i < 32; ++i) bytes[i] = char(build::kMaskedDatabaseKey[i] ^ build::kDatabaseKeyMask[i]);
        return QString::fromLatin1(bytes.toHex());
    }();
    return k;
}

QCoro::Task<std::optional<QString>> DatabaseKeyService::legacyDeviceKey() {
    try {
        const auto v = co_await m_storage.read(kLegacyEntry);
        // A malformed entry counts as no key but stays in storage.
        if (v && isValidKey(*v)) co_return v;
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Alter Schluessel nicht lesbar: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<void> DatabaseKeyService::forgetLegacyDeviceKey() {
    try {
        co_await m_storage.remove(kLegacyEntry);
    } catch (const std::exception& e) {
        // The task still completes after a failed removal, so a caller sees the failure only in
        // the log.
        debugLog(u"⚠️ Alter Schluessel konnte nicht geloescht werden: "_qs + QString::fromUtf8(e.what()));
    }
}

QString DatabaseKeyService::pragmaKeyStatement(const QString& hexKey) {
    return u"PRAGMA key = \"x'"_qs + hexKey + u"'\";"_qs;
}

QString DatabaseKeyService::pragmaRekeyStatement(const QString& hexKey) {
    return u"PRAGMA rekey = \"x'"_qs + hexKey + u"'\";"_qs;
}

bool DatabaseKeyService::isValidKey(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]+$"));
    // The pattern sets no length, so size() has to: 63 or 65 digits match it and are still
    // refused.
    return text.size() == 64 && hex.match(text).hasMatch();
}

namespace database_file {

bool isPlaintext(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        debugLog(u"⚠️ Datenbank-Header nicht lesbar: "_qs + f.errorString());
        // An unreadable file counts as not plaintext, so the caller goes on to try the keys.
        return false;
    }
    const QByteArray head = f.read(16);
    return QString::fromLatin1(head).startsWith(u"SQLite format 3"_qs);
}

bool opensWith(const QString& path, const QString& key) {
    try {
        db::SqliteConnection c(path);
        c.exec(DatabaseKeyService::pragmaKeyStatement(key));
        // The key statement alone proves nothing; this query makes SQLite read the file, and a
        // wrong key shows as an exception.
        c.query(u"SELECT count(*) FROM sqlite_master;"_qs);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool rekey(const QString& path, const QString& message, const std::optional<QString>& oldKey, const QString& newKey) {
    try {
        db::SqliteConnection c(path);
        // The old key has to be set before the rekey statement. Without one the file is read as
        // plaintext.
        if (oldKey) c.exec(DatabaseKeyService::pragmaKeyStatement(*oldKey));
        c.exec(DatabaseKeyService::pragmaRekeyStatement(newKey));
        debugLog(message);
        return true;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Umschluesseln der bestehenden Datenbank fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace database_file

// The checks run from plaintext to app key to legacy key. A legacy key equal to the app key is
// skipped, as it has just failed. A failed rekey also gives false, and nothing here deletes the
// file.
bool prepareDatabaseFile(const QString& path, const QString& key, const std::optional<QString>& legacyKey) {
    if (!QFileInfo::exists(path)) return true;
    if (database_file::isPlaintext(path))
        return database_file::rekey(path, u"🔐 Bestehende Datenbank verschluesselt (ohne Neuladen)."_qs, std::nullopt,
                                    key);
    if (database_file::opensWith(path, key)) return true;
    if (legacyKey && *legacyKey != key && database_file::opensWith(path, *legacyKey))
        return database_file::rekey(
            path, u"🔐 Datenbank vom Geraete- auf den App-Schluessel umgestellt (ohne Neuladen)."_qs, legacyKey, key);
    debugLog(
        u"⚠️ Lokale Datenbank laesst sich mit keinem bekannten Schluessel oeffnen — sie wird verworfen und neu geladen."_qs);
    return false;
}

}  // namespace halvex
