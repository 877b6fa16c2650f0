#pragma once

#include "core/errors.h"
#include "core/timestamp.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex {

using Json = nlohmann::ordered_json;

// The enciphered columns of one backend table, in processing order.
struct EncryptedColumns {
    std::vector<std::string_view> textColumns;
    std::vector<std::string_view> jsonColumns;
    bool isEmpty() const { return textColumns.empty() && jsonColumns.empty(); }
};

// The field cipher of the sensitive columns of backend rows: "enc1:" + base64 nonce + "." + base64
// of AES-256-GCM cipher text and tag, with the nonce derived from the plain text by HMAC-SHA256 (equal
// texts give equal cipher texts), and the keyed lookup hash of e-mail addresses. Failures are
// FormatError.
class FieldCrypto {
public:
    static constexpr QStringView kPrefix = u"enc1:";

    // The key derivation labels; the build's settings by default.
    struct Labels {
        QByteArray encryption, nonce, index;
        static Labels fromBuild();
    };

    // Derives the three keys from the root key.
    explicit FieldCrypto(const QByteArray& rootKey, const Labels& labels = Labels::fromBuild());
    static FieldCrypto fromHex(QStringView hex);

    // The process's cipher over the build's database key, created on first use; a failed creation
    // is tried again on the next call.
    static const FieldCrypto& instance();
    // Drops the process's cipher; the next instance() uses `rootKeyHex` (tests) or the build's key.
    // References to the previous instance become invalid.
    static void resetInstance(std::optional<QString> rootKeyHex = std::nullopt);

    static bool isEncrypted(QStringView text) { return text.startsWith(kPrefix); }
    static bool isEncrypted(const Json& value);

    // The empty text and cipher texts come back unchanged.
    QString encrypt(const QString& plain) const;
    // Texts without the prefix come back unchanged.
    QString decrypt(const QString& text) const;
    // The same on UTF-8 bytes.
    std::string decryptUtf8(std::string_view text) const;

    // HMAC-SHA256 of the trimmed, lower-cased address as 64 hexadecimal digits; none when blank.
    std::optional<QString> emailHash(const std::optional<QString>& address) const;

    // The table's enciphered columns; empty for unlisted names (compared exactly).
    static const EncryptedColumns& encryptedColumnsFor(QStringView table);

    // The row with the table's columns enciphered (and, for "patient", "email_hash" set when the
    // row has "email"). A table without enciphered columns gets its row back untouched.
    Json encryptEntityJson(QStringView table, Json row) const;
    // The changed columns of a partial update, enciphered as a row.
    Json encryptFieldUpdate(QStringView table, Json changes) const { return encryptEntityJson(table, std::move(changes)); }
    // The row with the table's cipher texts deciphered (JSON columns decoded again).
    Json decryptEntityJson(QStringView table, Json row) const;
    // Deciphers the space-separated words of a text that are cipher texts; damaged ones stay.
    QString decryptEmbedded(const QString& text) const;

    // "Y-MM-DD" of the value's own calendar date.
    static std::optional<QString> formatDateOnly(const std::optional<Timestamp>& t);

    // Deciphers the cipher texts of `row` into `out` (a copy made at the first replacement);
    // false when there was nothing to decipher and `out` is untouched.
    bool decryptInto(QStringView table, const Json& row, std::optional<Json>& out) const;

private:
    QByteArray m_encryptionKey;
    QByteArray m_nonceKey;
    QByteArray m_indexKey;
};

// A backend row as the readers see it: the given row itself when it holds no cipher text of its
// table's columns, otherwise a deciphered copy. Keeps a reference to the given row.
class DecryptedRow {
public:
    DecryptedRow(QStringView table, const Json& row, const FieldCrypto& crypto = FieldCrypto::instance()) : m_row(&row) {
        crypto.decryptInto(table, row, m_copy);
    }
    DecryptedRow(const DecryptedRow&) = delete;
    DecryptedRow& operator=(const DecryptedRow&) = delete;

    const Json& json() const { return m_copy ? *m_copy : *m_row; }
    operator const Json&() const { return json(); }

private:
    const Json* m_row;
    std::optional<Json> m_copy;
};

}  // namespace halvex
