#include "data/crypto/field_crypto.h"

#include "build_settings.h"
#include "data/crypto/crypto_primitives.h"
#include "data/database/database_key.h"
#include "data/entities/row/json_row.h"

#include <QStringDecoder>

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

QByteArray decodeBase64(QStringView text) {
    auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) throw FormatError(u"encrypted field: invalid base64"_qs);
    return std::move(r.decoded);
}

QString decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw FormatError(u"encrypted field: invalid UTF-8"_qs);
    return text;
}

QString keyName(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

Json decodeJsonColumn(const QString& plain, std::string_view column) {
    try {
        return Json::parse(plain.toStdString());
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
    const QStringView rest = QStringView(text).mid(kPrefix.size());
    const qsizetype dot = rest.indexOf(u'.');
    if (dot < 1) throw FormatError(u"malformed encrypted field"_qs);
    const QByteArray nonce = decodeBase64(rest.left(dot));
    const QByteArray body = decodeBase64(rest.mid(dot + 1));
    if (nonce.size() != kNonceBytes || body.size() < kTagBytes) throw FormatError(u"encrypted field: truncated"_qs);
    QByteArray plain;
    try {
        plain = crypto::aesGcmOpen(m_encryptionKey, nonce.constData(), body.constData(), body.size());
    } catch (const FormatError&) {
        throw;
    } catch (const std::exception& e) {
        throw FormatError(u"encrypted field: "_qs + QString::fromUtf8(e.what()));
    }
    return decodeUtf8(plain);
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

// Deciphers the cipher texts of the table's columns of `row`; `target(column)` gives the value to
// replace. False when nothing was replaced.
template <typename Target>
bool decryptColumns(const FieldCrypto& fc, QStringView table, const Json& row, Target&& target) {
    const EncryptedColumns& cols = FieldCrypto::encryptedColumnsFor(table);
    if (cols.isEmpty() || !row.is_object()) return false;
    bool changed = false;
    for (const auto col : cols.textColumns) {
        const auto it = row.find(col);
        if (it == row.end() || !FieldCrypto::isEncrypted(*it)) continue;
        std::string plain = fc.decrypt(jsonText(*it)).toStdString();
        target(col) = std::move(plain);
        changed = true;
    }
    for (const auto col : cols.jsonColumns) {
        const auto it = row.find(col);
        if (it == row.end() || !FieldCrypto::isEncrypted(*it)) continue;
        Json value = decodeJsonColumn(fc.decrypt(jsonText(*it)), col);
        target(col) = std::move(value);
        changed = true;
    }
    return changed;
}

}  // namespace

bool FieldCrypto::decryptInto(QStringView table, const Json& row, std::optional<Json>& out) const {
    return decryptColumns(*this, table, row, [&](std::string_view col) -> Json& {
        if (!out) out.emplace(row);
        return (*out)[col];
    });
}

Json FieldCrypto::decryptEntityJson(QStringView table, Json row) const {
    // `row` is this call's own value: replaced in place.
    decryptColumns(*this, table, row, [&](std::string_view col) -> Json& { return row[col]; });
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
