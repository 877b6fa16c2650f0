#pragma once

#include "core/errors.h"
#include "core/timestamp.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex {

using Json = nlohmann::ordered_json;

// The enciphered columns of one backend table, in processing order.
struct EncryptedColumns {
    std::vector<std::string_view> textColumns;
    std::vector<std::string_view> jsonColumns;
    // The ranks of the columns of each name length as bits, for rankOf; the tables of
    // encryptedColumnsFor have it, other values may leave it empty.
    std::vector<std::uint64_t> ranksByLength = {};

    bool isEmpty() const { return textColumns.empty() && jsonColumns.empty(); }

    static constexpr std::size_t npos = std::size_t(-1);
    std::string_view nameAt(std::size_t rank) const {
        return rank < textColumns.size() ? textColumns[rank] : jsonColumns[rank - textColumns.size()];
    }
    // The place of a column in processing order (text columns first, then JSON columns); npos for others.
    std::size_t rankOf(std::string_view column) const {
        const std::size_t count = textColumns.size() + jsonColumns.size();
        if (ranksByLength.empty()) {
            for (std::size_t rank = 0; rank < count; ++rank)
                if (nameAt(rank) == column) return rank;
            return npos;
        }
        if (column.size() >= ranksByLength.size()) return npos;
        for (std::uint64_t ranks = ranksByLength[column.size()]; ranks; ranks &= ranks - 1) {
            const auto rank = std::size_t(std::countr_zero(ranks));
            if (nameAt(rank) == column) return rank;
        }
        return npos;
    }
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
    // The deciphered values of the cipher texts of `row` by item index, ascending; false when there
    // was nothing to decipher.
    bool decryptValues(QStringView table, const Json& row, std::vector<std::pair<std::size_t, Json>>& out) const;
    // A copy of the object `row` with the given values (by item index, ascending) in place of its own.
    static Json withValues(const Json& row, std::vector<std::pair<std::size_t, Json>> values);

    // Distinct for every cipher made in the process (copies share it: same keys).
    std::uint64_t serial() const { return m_serial; }

private:
    std::uint64_t m_serial;
    QByteArray m_encryptionKey;
    QByteArray m_nonceKey;
    QByteArray m_indexKey;
};

// A backend row as the readers see it: the given row itself when it holds no cipher text of its
// table's columns, otherwise the row with its deciphered values. Keeps a reference to the given row.
// A JsonRow over it reads the deciphered values in place; json() copies the row only when asked.
class DecryptedRow {
public:
    DecryptedRow(QStringView table, const Json& row, const FieldCrypto& crypto = FieldCrypto::instance()) : m_row(&row) {
        crypto.decryptValues(table, row, m_plain);
    }
    DecryptedRow(const DecryptedRow&) = delete;
    DecryptedRow& operator=(const DecryptedRow&) = delete;

    const Json& json() const {
        if (m_plain.empty()) return *m_row;
        if (!m_copy) m_copy = FieldCrypto::withValues(*m_row, m_plain);
        return *m_copy;
    }
    operator const Json&() const { return json(); }

    // The row as given, and the deciphered value of its item at `index` (nullptr when that item holds
    // no cipher text).
    const Json& source() const { return *m_row; }
    const Json* plainAt(std::size_t index) const {
        const auto it = std::lower_bound(m_plain.begin(), m_plain.end(), index,
                                         [](const auto& p, std::size_t i) { return p.first < i; });
        return it != m_plain.end() && it->first == index ? &it->second : nullptr;
    }

private:
    const Json* m_row;
    std::vector<std::pair<std::size_t, Json>> m_plain;
    mutable std::optional<Json> m_copy;
};

}  // namespace halvex
