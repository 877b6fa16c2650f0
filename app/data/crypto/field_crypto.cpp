#include "data/crypto/field_crypto.h"

#include "build_settings.h"
#include "core/utf8.h"
#include "data/crypto/crypto_primitives.h"
#include "data/database/database_key.h"
#include "data/entities/row/json_row.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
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
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0, n = 0;
    // Whole groups of four alphabet characters; padding, a short tail and faults go to the loop below.
    for (; i + 4 <= text.size(); i += 4) {
        const unsigned a = kValue[p[i]], b = kValue[p[i + 1]], c = kValue[p[i + 2]], d = kValue[p[i + 3]];
        if ((a | b | c | d) & 64) break;
        const unsigned v = (a << 18) | (b << 12) | (c << 6) | d;
        out[n] = static_cast<unsigned char>(v >> 16);
        out[n + 1] = static_cast<unsigned char>(v >> 8);
        out[n + 2] = static_cast<unsigned char>(v);
        n += 3;
    }
    unsigned buf = 0;
    int bits = 0;
    for (; i < text.size(); ++i) {
        const unsigned d = kValue[p[i]];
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

// Room for the bytes of a base64 text.
constexpr std::size_t decodedCapacity(std::size_t textSize) { return textSize * 3 / 4 + 3; }

QString keyName(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

Json decodeJsonColumn(const std::string& plain, std::string_view column) {
    try {
        return Json::parse(plain);
    } catch (const Json::exception& e) {
        throw FormatError(u"encrypted field: invalid JSON in "_qs + keyName(column) + u": "_qs + QString::fromUtf8(e.what()));
    }
}

// The ranks of the columns by name length (at most 64 columns a table).
void indexByLength(EncryptedColumns& cols) {
    const std::size_t count = cols.textColumns.size() + cols.jsonColumns.size();
    Q_ASSERT(count <= 64);
    for (std::size_t rank = 0; rank < count && rank < 64; ++rank) {
        const std::size_t length = cols.nameAt(rank).size();
        if (cols.ranksByLength.size() <= length) cols.ranksByLength.resize(length + 1, 0);
        cols.ranksByLength[length] |= std::uint64_t(1) << rank;
    }
}

const std::vector<std::pair<QStringView, EncryptedColumns>>& columnTable() {
    static const std::vector<std::pair<QStringView, EncryptedColumns>> t = [] {
        std::vector<std::pair<QStringView, EncryptedColumns>> t = {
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
        for (auto& entry : t) indexByLength(entry.second);
        return t;
    }();
    return t;
}

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

QString dumpCompact(const Json& v) { return QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace)); }

}  // namespace

FieldCrypto::Labels FieldCrypto::Labels::fromBuild() {
    return {QByteArray(build::kFieldKeyLabel), QByteArray(build::kNonceKeyLabel), QByteArray(build::kIndexKeyLabel)};
}

FieldCrypto::FieldCrypto(const QByteArray& rootKey, const Labels& labels)
    : m_serial(nextSerial()),
      m_encryptionKey(crypto::hmacSha256(rootKey, labels.encryption)),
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
    // Field texts are short: nonce and body are decoded on the stack unless they are long.
    QVarLengthArray<unsigned char, 64> nonce(qsizetype(decodedCapacity(nonceText.size())));
    nonce.resize(qsizetype(decodeBase64Into(nonceText, nonce.data())));
    QVarLengthArray<unsigned char, 512> body(qsizetype(decodedCapacity(bodyText.size())));
    body.resize(qsizetype(decodeBase64Into(bodyText, body.data())));
    if (nonce.size() != kNonceBytes || body.size() < kTagBytes) throw FormatError(u"encrypted field: truncated"_qs);
    std::string plain(std::size_t(body.size() - kTagBytes), '\0');
    try {
        crypto::aesGcmOpenInto(m_encryptionKey, reinterpret_cast<const char*>(nonce.constData()),
                               reinterpret_cast<const char*>(body.constData()), body.size(), plain.data());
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

// The values of the cipher texts this thread deciphered last, by cipher text. The cipher is
// deterministic and authenticated, so a cipher text of one key always stands for the same value, and
// backend rows repeat many (towns, insurers, doctors). Direct-mapped: a new text takes its slot.
class RecentlyDeciphered {
public:
    // The nonce after the prefix is a keyed hash of the plain text: its first characters serve as the
    // slot's hash.
    std::size_t slotOf(const std::string& text) const {
        if (text.size() > kLongest || text.size() < 13) return kSlots;
        std::uint64_t nonce;
        std::memcpy(&nonce, text.data() + 5, sizeof nonce);
        return std::size_t((nonce * 0x9E3779B97F4A7C15ull) >> 54) & (kSlots - 1);
    }
    const Json* find(std::size_t slot, std::uint64_t key, bool isJson, const std::string& text) const {
        if (slot >= kSlots) return nullptr;
        const Slot& s = m_slots[slot];
        return s.key == key && s.isJson == isJson && s.text == text ? &s.value : nullptr;
    }
    void store(std::size_t slot, std::uint64_t key, bool isJson, const std::string& text, const Json& value) {
        if (slot >= kSlots) return;
        Slot& s = m_slots[slot];
        s.key = key;
        s.isJson = isJson;
        s.text = text;
        s.value = value;
    }

private:
    // Field texts are short; longer ones (notes, reports) rarely repeat and are not kept.
    static constexpr std::size_t kLongest = 192;
    static constexpr std::size_t kSlots = 1024;
    struct Slot {
        std::uint64_t key = 0;
        bool isJson = false;
        std::string text;
        Json value;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
};

RecentlyDeciphered& recentlyDeciphered() {
    thread_local RecentlyDeciphered cache;
    return cache;
}

// Deciphers the cipher texts of the table's columns in `row`; `target(item index, cipher text)` gives the value
// to replace. False when nothing was replaced.
template <typename Target>
bool decryptColumns(const FieldCrypto& fc, QStringView table, const Json& row, Target&& target) {
    const EncryptedColumns& cols = FieldCrypto::encryptedColumnsFor(table);
    if (cols.isEmpty() || !row.is_object()) return false;
    // One pass over the row finds its cipher texts of listed columns. They are deciphered in the columns'
    // order (text columns, then JSON columns), which decides the failure reported for a row with several
    // damaged fields.
    struct Found {
        std::size_t item;
        std::size_t rank;  // the place in the columns' order
    };
    QVarLengthArray<Found, 32> found;
    const auto& items = static_cast<const Json::object_t::Container&>(row.get_ref<const Json::object_t&>());
    const std::size_t textCount = cols.textColumns.size();
    // The keys lie in the row's own array, the values' texts apart from it, each behind two loads: the
    // listed columns are found by key first and the loads of their texts started together, so that
    // their waits overlap instead of adding up.
    QVarLengthArray<Found, 32> listed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t rank = cols.rankOf(items[i].first);
        if (rank == EncryptedColumns::npos || !items[i].second.is_string()) continue;
        listed.append(Found{i, rank});
        __builtin_prefetch(&items[i].second.template get_ref<const std::string&>());
    }
    for (const Found& f : listed) __builtin_prefetch(items[f.item].second.template get_ref<const std::string&>().data());
    for (const Found& f : listed) {
        if (!FieldCrypto::isEncrypted(items[f.item].second)) continue;
        qsizetype at = found.size();
        found.append(f);
        for (; at > 0 && found[at - 1].rank > f.rank; --at) found[at] = found[at - 1];
        found[at] = f;
    }
    RecentlyDeciphered& recent = recentlyDeciphered();
    for (const Found& f : found) {
        const auto& [key, cipher] = items[f.item];
        // The target may be the cipher text itself: it is replaced last.
        const std::string& text = cipher.template get_ref<const std::string&>();
        const bool isJson = f.rank >= textCount;
        const std::size_t slot = recent.slotOf(text);
        if (const Json* known = recent.find(slot, fc.serial(), isJson, text)) {
            target(f.item, cipher) = *known;
            continue;
        }
        Json value = isJson ? decodeJsonColumn(fc.decryptUtf8(text), key) : Json(fc.decryptUtf8(text));
        recent.store(slot, fc.serial(), isJson, text, value);
        target(f.item, cipher) = std::move(value);
    }
    return !found.isEmpty();
}

}  // namespace

bool FieldCrypto::decryptValues(QStringView table, const Json& row, std::vector<std::pair<std::size_t, Json>>& out) const {
    out.clear();
    const bool any = decryptColumns(*this, table, row, [&](std::size_t item, const Json&) -> Json& {
        out.emplace_back(item, Json());
        return out.back().second;
    });
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return any;
}

bool FieldCrypto::decryptInto(QStringView table, const Json& row, std::optional<Json>& out) const {
    std::vector<std::pair<std::size_t, Json>> plain;
    if (!decryptValues(table, row, plain)) return false;
    out.emplace(withValues(row, std::move(plain)));
    return true;
}

Json FieldCrypto::withValues(const Json& row, std::vector<std::pair<std::size_t, Json>> values) {
    const auto& source = static_cast<const Json::object_t::Container&>(row.get_ref<const Json::object_t&>());
    Json out = Json::object();
    auto& target = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
    target.reserve(source.size());
    auto next = values.begin();
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The row's keys are distinct already: appended without a search.
        if (next != values.end() && next->first == i)
            target.emplace_back(source[i].first, std::move((next++)->second));
        else
            target.emplace_back(source[i].first, source[i].second);
    }
    return out;
}

Json FieldCrypto::decryptEntityJson(QStringView table, Json row) const {
    // `row` is this call's own value: replaced in place.
    decryptColumns(*this, table, row, [&](std::size_t item, const Json&) -> Json& {
        return static_cast<Json::object_t::Container&>(row.get_ref<Json::object_t&>())[item].second;
    });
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
