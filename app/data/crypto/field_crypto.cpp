#include "data/crypto/field_crypto.h"

#include "build_settings.h"
#include "data/crypto/crypto_primitives.h"
#include "data/database/database_key.h"
#include "data/entities/row/json_row.h"


#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <utility>

namespace halvex {

namespace {

using crypto::kNonceBytes;
using crypto::kTagBytes;

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<FieldCrypto>& instanceSlot() {
    static std::unique_ptr<FieldCrypto> s;
    return s;
}
std::optional<QString>& rootKeyOverride() {
    static std::optional<QString> s;
    return s;
}

// Standard base64 into `out` (room for 3/4 of the text): padding optional, but when present the text is a
// multiple of four long and ends in one or two '='; any other character fails. Returns the byte count.
std::size_t decodeBase64Into(std::string_view text, unsigned char* out) {
    // The value of each alphabet character; 64 for every other byte.
    static constexpr auto kValue = [] {
        std::array<unsigned char, 256> t{};
        t.fill(64);
        for (int i = 0; i < 26; ++i) t[std::size_t('A' + i)] = static_cast<unsigned char>(i), t[std::size_t('a' + i)] = static_cast<unsigned char>(26 + i);
        for (int i = 0; i < 10; ++i) t[std::size_t('0' + i)] = static_cast<unsigned char>(52 + i);
        t[std::size_t('+')] = 62;
        t[std::size_t('/')] = 63;
        return t;
    }();
    unsigned buf = 0;
    int bits = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned d = kValue[static_cast<unsigned char>(text[i])];
        if (d == 64) {
            const std::size_t left = text.size() - i;
            if (text[i] != '=' || text.size() % 4 != 0 || !(left == 1 || (left == 2 && text[i + 1] == '=')))
                throw FormatError(u"encrypted field: invalid base64"_qs);
            break;
        }
        buf = (buf << 6) | d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[n++] = static_cast<unsigned char>(buf >> bits);
            buf &= (1u << bits) - 1;
        }
    }
    return n;
}

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// no cut-off sequence.
bool isValidUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {  // plain ASCII, the usual case
            ++i;
            continue;
        }
        std::size_t extra;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else
            return false;
        if (n - i <= extra) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

QString keyName(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

Json decodeJsonColumn(const std::string& plain, std::string_view column) {
    try {
        return Json::parse(plain);
    } catch (const Json::exception& e) {
        throw FormatError(u"encrypted field: invalid JSON in "_qs + keyName(column) + u": "_qs + QString::fromUtf8(e.what()));
    }
}

const std::vector<std::pair<QStringView, EncryptedColumns>>& columnTable() {
    static const std::vector<std::pair<QStringView, EncryptedColumns>> t = {
        {u"patient",
         {{"first_name", "last_name", "birth_date", "street", "house_number", "city", "zip", "location", "phone_number",
           "email", "insurance_company", "insurance_number", "insured_person", "doctor", "notes", "availability"},
          {"previous_names"}}},
        {u"prescription",
         {{"first_name", "last_name", "birth_date", "patient_street", "patient_house_number", "patient_zip_code",
           "patient_city", "insurance_company", "doctor", "additional_doctor", "doctor_bsnr", "doctor_lanr", "diagnosis",
           "icd10_code", "accident_date", "case_number", "abort_reason"},
          {}}},
        {u"pain_areas", {{"description"}, {"pain_character", "data"}}},
        {u"appointment", {{"notes", "note", "report", "status_reason"}, {}}},
        {u"patient_images", {{"title", "note"}, {}}},
        {u"patient_signature", {{}, {"proposed_data"}}},
        {u"patient_referral", {{"name", "phone", "email"}, {}}},
        {u"patient_review_feedback", {{"message"}, {}}},
        {u"waitlist_entries", {{"note", "availability_text"}, {"availability_slots"}}},
        {u"sent_email", {{"recipient_email", "subject", "body", "error_message"}, {"metadata"}}},
        {u"invoice", {{"notes"}, {}}},
        {u"invoice_item", {{"description"}, {}}},
        {u"letter_dispatch", {{"recipient_name"}, {}}},
        {u"pending_booking", {{"first_name", "last_name", "email", "phone", "birth_date"}, {"prescription"}}},
        {u"calendar_day_note", {{"note"}, {}}},
        {u"therapist_absence", {{"reason"}, {}}},
        {u"therapist", {{"last_name", "email", "phone_number"}, {}}},
        {u"office",
         {{"street", "house_number", "zip", "city", "phone_number", "fax", "email", "invoice_owner_name",
           "invoice_tax_number", "invoice_vat_id", "invoice_bank_name", "invoice_iban", "invoice_bic"},
          {}}},
        {u"office_signup_request", {{"first_name", "last_name", "email", "phone_number"}, {}}},
    };
    return t;
}

QString dumpCompact(const Json& v) { return QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace)); }

}  // namespace

FieldCrypto::Labels FieldCrypto::Labels::fromBuild() {
    return {QByteArray(build::kFieldKeyLabel), QByteArray(build::kNonceKeyLabel), QByteArray(build::kIndexKeyLabel)};
}

FieldCrypto::FieldCrypto(const QByteArray& rootKey, const Labels& labels)
    : m_encryptionKey(crypto::hmacSha256(rootKey, labels.encryption)),
      m_nonceKey(crypto::hmacSha256(rootKey, labels.nonce)),
      m_indexKey(crypto::hmacSha256(rootKey, labels.index)) {}

FieldCrypto FieldCrypto::fromHex(QStringView hex) { return FieldCrypto(crypto::bytesFromHex(hex)); }

const FieldCrypto& FieldCrypto::instance() {
    std::lock_guard lock(instanceMutex());
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<FieldCrypto>(fromHex(rootKeyOverride().value_or(DatabaseKeyService::key())));
    return *slot;
}

void FieldCrypto::resetInstance(std::optional<QString> rootKeyHex) {
    std::lock_guard lock(instanceMutex());
    instanceSlot().reset();
    rootKeyOverride() = std::move(rootKeyHex);
}

bool FieldCrypto::isEncrypted(const Json& value) {
    if (!value.is_string()) return false;
    const auto& s = value.get_ref<const std::string&>();
    return s.rfind("enc1:", 0) == 0;
}

QString FieldCrypto::encrypt(const QString& plain) const {
    if (plain.isEmpty() || isEncrypted(plain)) return plain;
    const QByteArray bytes = plain.toUtf8();
    const QByteArray nonce = crypto::hmacSha256(m_nonceKey, bytes).left(kNonceBytes);
    const QByteArray body = crypto::aesGcmSeal(m_encryptionKey, nonce.constData(), bytes.constData(), bytes.size());
    return kPrefix.toString() + QString::fromLatin1(nonce.toBase64()) + u'.' + QString::fromLatin1(body.toBase64());
}

QString FieldCrypto::decrypt(const QString& text) const {
    if (!isEncrypted(text)) return text;
    const QByteArray utf8 = text.toUtf8();
    const std::string plain = decryptUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return QString::fromUtf8(plain.data(), qsizetype(plain.size()));
}

std::string FieldCrypto::decryptUtf8(std::string_view text) const {
    constexpr std::string_view prefix = "enc1:";
    if (text.substr(0, prefix.size()) != prefix) return std::string(text);
    const std::string_view rest = text.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot < 1) throw FormatError(u"malformed encrypted field"_qs);
    const std::string_view nonceText = rest.substr(0, dot), bodyText = rest.substr(dot + 1);
    auto decoded = [](std::string_view text) {
        std::string out(text.size() * 3 / 4 + 3, '\0');
        out.resize(decodeBase64Into(text, reinterpret_cast<unsigned char*>(out.data())));
        return out;
    };
    const std::string nonce = decoded(nonceText);
    const std::string body = decoded(bodyText);
    if (nonce.size() != std::size_t(kNonceBytes) || body.size() < std::size_t(kTagBytes))
        throw FormatError(u"encrypted field: truncated"_qs);
    std::string plain(body.size() - kTagBytes, '\0');
    try {
        crypto::aesGcmOpenInto(m_encryptionKey, nonce.data(), body.data(), qsizetype(body.size()),
                               plain.data());
    } catch (const FormatError&) {
        throw;
    } catch (const std::exception& e) {
        throw FormatError(u"encrypted field: "_qs + QString::fromUtf8(e.what()));
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(plain.data());
    if (!isValidUtf8(bytes, plain.size())) throw FormatError(u"encrypted field: invalid UTF-8"_qs);
    // A byte order mark at the start is not part of the text.
    if (plain.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) plain.erase(0, 3);
    return plain;
}

std::optional<QString> FieldCrypto::emailHash(const std::optional<QString>& address) const {
    const QString normal = address.value_or(QString()).trimmed().toLower();
    if (normal.isEmpty()) return std::nullopt;
    return QString::fromLatin1(crypto::hmacSha256(m_indexKey, normal.toUtf8()).toHex());
}

const EncryptedColumns& FieldCrypto::encryptedColumnsFor(QStringView table) {
    static const EncryptedColumns none;
    for (const auto& [name, cols] : columnTable())
        if (name == table) return cols;
    return none;
}

Json FieldCrypto::encryptEntityJson(QStringView table, Json row) const {
    const EncryptedColumns& cols = encryptedColumnsFor(table);
    if (cols.isEmpty() || !row.is_object()) return row;
    // `row` is this call's own copy; the caller's row is never changed.
    std::optional<Json> originalEmail;
    if (table == u"patient") {
        const auto it = row.find("email");
        if (it != row.end()) originalEmail = *it;
    }
    for (const auto col : cols.textColumns) {
        const auto it = row.find(col);
        if (it == row.end() || it->is_null()) continue;
        const QString plain = textForm(*it);
        *it = encrypt(plain).toStdString();
    }
    for (const auto col : cols.jsonColumns) {
        const auto it = row.find(col);
        if (it == row.end() || it->is_null() || isEncrypted(*it)) continue;
        *it = encrypt(dumpCompact(*it)).toStdString();
    }
    if (originalEmail) {
        std::optional<QString> address;
        if (isEncrypted(*originalEmail))
            address = decrypt(jsonText(*originalEmail));
        else if (!originalEmail->is_null())
            address = textForm(*originalEmail);
        const auto hash = emailHash(address);
        row["email_hash"] = hash ? Json(hash->toStdString()) : Json(nullptr);
    }
    return row;
}

namespace {

// Deciphers the cipher texts of the table's columns of `row`; `target(column, cipher text)` gives the value to
// replace. False when nothing was replaced.
template <typename Target>
bool decryptColumns(const FieldCrypto& fc, QStringView table, const Json& row, Target&& target) {
    const EncryptedColumns& cols = FieldCrypto::encryptedColumnsFor(table);
    if (cols.isEmpty() || !row.is_object()) return false;
    bool changed = false;
    for (const auto col : cols.textColumns) {
        const auto it = row.find(col);
        if (it == row.end() || !FieldCrypto::isEncrypted(*it)) continue;
        std::string plain = fc.decryptUtf8(it->template get_ref<const std::string&>());
        target(col, *it) = std::move(plain);
        changed = true;
    }
    for (const auto col : cols.jsonColumns) {
        const auto it = row.find(col);
        if (it == row.end() || !FieldCrypto::isEncrypted(*it)) continue;
        Json value = decodeJsonColumn(fc.decryptUtf8(it->template get_ref<const std::string&>()), col);
        target(col, *it) = std::move(value);
        changed = true;
    }
    return changed;
}

}  // namespace

bool FieldCrypto::decryptInto(QStringView table, const Json& row, std::optional<Json>& out) const {
    // The plain values by their place in the row; the copy takes them instead of the cipher texts.
    std::vector<std::pair<const Json*, Json>> plain;
    const bool any = decryptColumns(*this, table, row, [&](std::string_view, const Json& cipher) -> Json& {
        plain.emplace_back(&cipher, Json());
        return plain.back().second;
    });
    if (!any) return false;
    const auto& source = row.get_ref<const Json::object_t&>();
    out.emplace(Json::object());
    auto& target = out->get_ref<Json::object_t&>();
    target.reserve(source.size());
    for (const auto& item : source) {
        const Json* value = &item.second;
        auto replaced = std::find_if(plain.begin(), plain.end(), [value](const auto& p) { return p.first == value; });
        // The row's keys are distinct already: appended without a search.
        if (replaced != plain.end())
            target.std::vector<Json::object_t::value_type>::emplace_back(item.first, std::move(replaced->second));
        else
            target.std::vector<Json::object_t::value_type>::emplace_back(item.first, item.second);
    }
    return true;
}

Json FieldCrypto::decryptEntityJson(QStringView table, Json row) const {
    // `row` is this call's own value: replaced in place.
    decryptColumns(*this, table, row, [&](std::string_view col, const Json&) -> Json& { return row[col]; });
    return row;
}

QString FieldCrypto::decryptEmbedded(const QString& text) const {
    if (!text.contains(kPrefix)) return text;
    QStringList words = text.split(u' ');
    for (QString& w : words) {
        if (!isEncrypted(w)) continue;
        try {
            w = decrypt(w);
        } catch (const FormatError&) {
        }
    }
    return words.join(u' ');
}

std::optional<QString> FieldCrypto::formatDateOnly(const std::optional<Timestamp>& t) { return halvex::formatDateOnly(t); }

}  // namespace halvex
