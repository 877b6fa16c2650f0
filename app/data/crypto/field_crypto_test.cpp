/*
 * Checks the field cipher from outside: text and row encryption, the reading of cipher texts, the
 * error messages, the e-mail hash and the lazy row view. Most cases share one cipher with a fixed
 * root key and fixed labels, so expected values can be derived again independently with Qt's HMAC
 * and the AES-GCM primitive. Failure cases compare the exact FormatError text or its beginning,
 * which makes those messages part of the contract. The process-wide instance is shared state: the
 * one case that replaces it also puts the build's key back before it ends.
 */
#include "data/crypto/field_crypto.h"

#include "data/crypto/crypto_primitives.h"
#include "data/entities/row/json_row.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

using namespace halvex;

namespace {

QByteArray rootKey() { return QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"); }
// Passing the labels explicitly keeps the derived keys independent of the build's settings. The
// same strings are repeated wherever a case derives a key by hand, so a change here has to be made
// there too.
FieldCrypto::Labels labels() { return {"test-field-key-v1", "test-nonce-key-v1", "test-index-key-v1"}; }
// Built on first use and then shared by reference. Sharing matters for the cases about repeated
// reads, because both passes then go through the same cipher object.
const FieldCrypto& fc() {
    static const FieldCrypto c(rootKey(), labels());
    return c;
}

// Turns a throwing call into a comparable string. When nothing is thrown the marker text below
// comes back, so an expectation on a message fails visibly instead of passing; exceptions of other
// types go through to the test framework.
QString expectMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.message();
    }
    return u"<no FormatError>"_qs;
}

// The address of the object's storage serves as its identity. Moving a Json hands this storage
// over, while copying allocates a new one, so equal addresses before and after a call show that
// the row was passed through without a copy.
const Json::object_t* objectOf(const Json& j) { return &j.get_ref<const Json::object_t&>(); }

TEST(FieldCryptoTest, CipherTextFormatAndDeterminism) {
    EXPECT_EQ(fc().encrypt(QString()), QString());
    // The prefix alone decides that a text counts as enciphered. Even this text, which has no dot
    // and could not be deciphered, comes back as it is.
    EXPECT_EQ(fc().encrypt(u"enc1:whatever"_qs), u"enc1:whatever"_qs);

    const QString a = fc().encrypt(u"Müller"_qs);
    EXPECT_TRUE(a.startsWith(u"enc1:"));
    EXPECT_EQ(fc().encrypt(u"Müller"_qs), a);
    const QString b = fc().encrypt(u"Mueller"_qs);
    EXPECT_NE(a, b);
    // mid(5) skips the five characters of "enc1:". What remains splits into exactly two parts
    // because the base64 alphabet has no dot.
    const auto parts = QStringView(a).mid(5).split(u'.');
    ASSERT_EQ(parts.size(), 2);
    // A 12-byte nonce gives 12 / 3 * 4 = 16 base64 characters, without padding.
    EXPECT_EQ(parts[0].size(), 16);
    // The nonce depends on the plain text, so two different texts must differ in the nonce part
    // already, not just in the body.
    EXPECT_NE(QStringView(b).mid(5).split(u'.')[0], parts[0]);

    // One plain byte gives a 17-byte body: 24 base64 characters.
    const QString one = fc().encrypt(u"x"_qs);
    EXPECT_EQ(QStringView(one).mid(5).split(u'.')[1].size(), 24);
}

TEST(FieldCryptoTest, KnownVectorFromTheDerivation) {
    // The nonce is HMAC-SHA256(nonceKey, plain)[0..12) with nonceKey = HMAC-SHA256(root, label),
    // and the body is AES-256-GCM under HMAC-SHA256(root, encryption label).
    const QByteArray nonceKey = QMessageAuthenticationCode::hash("test-nonce-key-v1", rootKey(), QCryptographicHash::Sha256);
    const QByteArray encKey = QMessageAuthenticationCode::hash("test-field-key-v1", rootKey(), QCryptographicHash::Sha256);
    const QByteArray plain = "Hauptstraße 5";
    // The HMAC yields 32 bytes and only the first 12 are kept. aesGcmSeal receives the nonce as a
    // bare pointer without a length, so the array has to hold all the bytes it reads.
    const QByteArray nonce = QMessageAuthenticationCode::hash(plain, nonceKey, QCryptographicHash::Sha256).left(12);
    const QByteArray body = crypto::aesGcmSeal(encKey, nonce.constData(), plain.constData(), plain.size());
    const QString expected = u"enc1:"_qs + QString::fromLatin1(nonce.toBase64()) + u'.' + QString::fromLatin1(body.toBase64());
    EXPECT_EQ(fc().encrypt(QString::fromUtf8(plain)), expected);

    // AES-256-GCM itself against the published test case (zero key and nonce, 16 zero bytes).
    const QByteArray zeroKey(32, 0), zeroNonce(12, 0), zeroPlain(16, 0);
    // 16 plain bytes give 16 bytes of cipher text followed by a 16-byte tag, hence 32 bytes or 64
    // hexadecimal digits. This pins the primitive itself, since the comparison above uses it on
    // the expected side and could not notice a mistake in it.
    EXPECT_EQ(crypto::aesGcmSeal(zeroKey, zeroNonce.constData(), zeroPlain.constData(), 16).toHex(),
              QByteArray("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"));
}

TEST(FieldCryptoTest, RoundTripsUnicode) {
    // The samples cover characters outside the Basic Multilingual Plane, a lone space (not treated
    // as empty), dots in the plain text, which must not be confused with the separator, and a text
    // of 5000 characters.
    for (const QString& s : {u"Jörg Ößwald"_qs, u"🦷 Zahnarzt"_qs, u" "_qs, u"a.b.c"_qs, QString(5000, u'x')})
        EXPECT_EQ(fc().decrypt(fc().encrypt(s)), s);
    EXPECT_EQ(fc().decrypt(u"plain"_qs), u"plain"_qs);
}

TEST(FieldCryptoTest, DecryptErrorTexts) {
    const QString good = fc().encrypt(u"geheim"_qs);
    const QString body = good.mid(good.indexOf(u'.') + 1);
    QByteArray tampered = QByteArray::fromBase64(body.toLatin1());
    // Flipping one bit of the first body byte keeps the length and the base64 valid, so only the
    // authentication of the message can reject it.
    tampered[0] = char(tampered[0] ^ 1);
    // Eight bytes are valid base64 but shorter than the 12-byte nonce, which has to be reported as
    // truncated rather than as malformed.
    const QString nonce8 = QString::fromLatin1(QByteArray(8, 'n').toBase64());

    // The "malformed" message belongs to the outer shape: here the dot is missing, in the next
    // call the nonce is empty, and after that there is nothing behind the prefix.
    EXPECT_EQ(expectMessage([&] { fc().decrypt(u"enc1:abcdef"_qs); }), u"malformed encrypted field"_qs);
    EXPECT_EQ(expectMessage([&] { fc().decrypt(u"enc1:.abcd"_qs); }), u"malformed encrypted field"_qs);
    EXPECT_EQ(expectMessage([&] { fc().decrypt(u"enc1:"_qs); }), u"malformed encrypted field"_qs);
    EXPECT_EQ(expectMessage([&] { fc().decrypt(u"enc1:"_qs + nonce8 + u'.' + body); }), u"encrypted field: truncated"_qs);
    // "AAAA" decodes to 3 bytes, fewer than the 16 of the tag, so the body is too short before any
    // deciphering can start.
    EXPECT_EQ(expectMessage([&] { fc().decrypt(good.left(good.indexOf(u'.') + 1) + u"AAAA"_qs); }),
              u"encrypted field: truncated"_qs);
    EXPECT_TRUE(expectMessage([&] {
                    fc().decrypt(good.left(good.indexOf(u'.') + 1) + QString::fromLatin1(tampered.toBase64()));
                }).startsWith(u"encrypted field: "_qs));
    EXPECT_TRUE(expectMessage([&] { fc().decrypt(u"enc1:%%%%.%%%%"_qs); }).startsWith(u"encrypted field: "_qs));
    // Another root key cannot read it.
    const FieldCrypto other(QByteArray(32, 'k'), labels());
    EXPECT_EQ(expectMessage([&] { other.decrypt(good); }), u"encrypted field: message authentication failed"_qs);
}

// Cipher texts of given plain bytes under the test key, as another client could have written them.
TEST(FieldCryptoTest, PlainBytesMustBeUtf8) {
    const QByteArray encKey = QMessageAuthenticationCode::hash("test-field-key-v1", rootKey(), QCryptographicHash::Sha256);
    // This nonce is not derived from the plain text. Reading must accept that: the nonce is taken
    // from the cipher text and is not compared with the one encrypt would have chosen.
    const QByteArray nonce(12, '\x07');
    auto sealed = [&](const QByteArray& plain) {
        const QByteArray body = crypto::aesGcmSeal(encKey, nonce.constData(), plain.constData(), plain.size());
        return u"enc1:"_qs + QString::fromLatin1(nonce.toBase64()) + u'.' + QString::fromLatin1(body.toBase64());
    };
    // Each case pairs raw plain bytes with the text they must read as, or with none when they must
    // be refused. Sealing them directly is needed because encrypt takes a QString and could not
    // produce the invalid sequences.
    const struct {
        QByteArray plain;
        std::optional<QString> text;  // none: "invalid UTF-8"
    } cases[] = {
        {"\xF0\x9F\xA6\xB7 Zahn", u"🦷 Zahn"_qs},
        {"a\xEF\xBF\xBF", u"a\uFFFF"_qs},               // a noncharacter is still text
        {"\xEF\xBB\xBF" "Anna", u"Anna"_qs},             // a leading byte order mark is dropped
        {"An\xEF\xBB\xBFna", u"An\uFEFFna"_qs},         // one inside stays
        {QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        {"\xC0\x80", std::nullopt},                       // overlong
        {"\xED\xA0\x80", std::nullopt},                   // surrogate
        {"\xF4\x90\x80\x80", std::nullopt},              // above U+10FFFF
        {"Stra\xC3", std::nullopt},                        // cut off
        {"\xFF", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString cipher = sealed(c.plain);
        if (c.text) {
            EXPECT_EQ(fc().decrypt(cipher), *c.text) << c.plain.toHex().constData();
            // The row path has to agree with decrypt on the same bytes, including the dropped byte
            // order mark and the embedded zero character.
            const Json row = fc().decryptEntityJson(u"therapist", Json{{"last_name", cipher.toStdString()}});
            EXPECT_EQ(jsonText(row["last_name"]), *c.text) << c.plain.toHex().constData();
        } else {
            EXPECT_EQ(expectMessage([&] { fc().decrypt(cipher); }), u"encrypted field: invalid UTF-8"_qs)
                << c.plain.toHex().constData();
        }
    }
}

TEST(FieldCryptoTest, Base64OfCipherTexts) {
    // 13 plain bytes and the 16-byte tag make 29 bytes; 29 mod 3 is 2, so the last base64 group
    // has three characters and one "=".
    const QString good = fc().encrypt(u"Lindenallee 1"_qs);  // a 29-byte body: one "=" of padding
    ASSERT_TRUE(good.endsWith(u'='));
    EXPECT_EQ(fc().decrypt(good.chopped(1)), u"Lindenallee 1"_qs);  // padding may be left out
    const qsizetype dot = good.indexOf(u'.');
    // The refused forms are a "=" in place of the third body character, one and two surplus "=", a
    // "=" after a last group that is already full (39 characters plus "A" make 40), and a space at
    // the end of the nonce.
    for (const QString& bad : {good.left(dot + 3) + u'=' + good.mid(dot + 4), good + u'=', good + u"=="_qs,
                               good.chopped(1) + u"A="_qs, good.left(dot) + u' ' + good.mid(dot)})
        EXPECT_EQ(expectMessage([&] { fc().decrypt(bad); }), u"encrypted field: invalid base64"_qs) << bad.toStdString();
}

TEST(FieldCryptoTest, CiphersOfSeveralKeysTakeTurns) {
    const FieldCrypto other(QByteArray(32, 'k'), labels());
    const QString mine = fc().encrypt(u"Erste Praxis"_qs), theirs = other.encrypt(u"Zweite Praxis"_qs);
    // Switching between the two ciphers on each pass shows that whatever one of them keeps between
    // calls does not leak into the other. The refused read in the middle must not disturb the
    // calls that follow it either.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fc().decrypt(mine), u"Erste Praxis"_qs);
        EXPECT_EQ(other.decrypt(theirs), u"Zweite Praxis"_qs);
        EXPECT_EQ(expectMessage([&] { other.decrypt(mine); }), u"encrypted field: message authentication failed"_qs);
        EXPECT_EQ(fc().encrypt(u"Erste Praxis"_qs), mine);
    }
}

TEST(FieldCryptoTest, HexRootKey) {
    EXPECT_EQ(expectMessage([] { FieldCrypto::fromHex(u"abc"); }), u"odd hex length"_qs);
    // The message names the offending pair of digits, not the whole input.
    EXPECT_EQ(expectMessage([] { FieldCrypto::fromHex(u"zz00"); }), u"invalid hexadecimal number \"zz\""_qs);
    EXPECT_EQ(crypto::bytesFromHex(u"00fF10"), QByteArray::fromHex("00ff10"));

    // A failed creation of the process's cipher is tried again on the next call.
    FieldCrypto::resetInstance(u"abc"_qs);
    EXPECT_THROW(FieldCrypto::instance(), FormatError);
    EXPECT_THROW(FieldCrypto::instance(), FormatError);
    // 64 digits stand for a 32-byte root key.
    FieldCrypto::resetInstance(QString(64, u'1'));
    // The result is kept as a string, not as a reference to the cipher, because the later reset
    // makes references to this instance invalid.
    const QString viaInstance = FieldCrypto::instance().encrypt(u"x"_qs);
    EXPECT_EQ(FieldCrypto::fromHex(QString(64, u'1')).encrypt(u"x"_qs), viaInstance);
    // Goes back to the build's key so that cases running later in the same process do not work
    // with the key set here.
    FieldCrypto::resetInstance();
    EXPECT_NE(FieldCrypto::instance().encrypt(u"x"_qs), viaInstance);  // the build's key
}

TEST(FieldCryptoTest, EmailHash) {
    const auto h = fc().emailHash(u"  Anna.Muster@Example.DE "_qs);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->size(), 64);
    EXPECT_EQ(*h, h->toLower());
    // Blanks around the address and upper-case letters do not count, so a lookup finds the address
    // however it was typed.
    EXPECT_EQ(h, fc().emailHash(u"anna.muster@example.de"_qs));
    const QByteArray indexKey = QMessageAuthenticationCode::hash("test-index-key-v1", rootKey(), QCryptographicHash::Sha256);
    // The hash is keyed with the index key, which has its own label, and is taken over the address
    // after trimming and lower-casing.
    EXPECT_EQ(*h, QString::fromLatin1(
                      QMessageAuthenticationCode::hash("anna.muster@example.de", indexKey, QCryptographicHash::Sha256).toHex()));
    // A blank address gives no hash at all, not the hash of the empty text; otherwise all rows
    // with blank addresses would match each other in a lookup.
    EXPECT_EQ(fc().emailHash(u"   "_qs), std::nullopt);
    EXPECT_EQ(fc().emailHash(std::nullopt), std::nullopt);
}

TEST(FieldCryptoTest, ColumnSets) {
    EXPECT_EQ(FieldCrypto::encryptedColumnsFor(u"patient").textColumns.size(), 16u);
    EXPECT_EQ(FieldCrypto::encryptedColumnsFor(u"patient").jsonColumns, std::vector<std::string_view>{"previous_names"});
    EXPECT_EQ(FieldCrypto::encryptedColumnsFor(u"prescription").textColumns.size(), 17u);
    EXPECT_EQ(FieldCrypto::encryptedColumnsFor(u"office").textColumns.size(), 13u);
    EXPECT_EQ(FieldCrypto::encryptedColumnsFor(u"pain_areas").jsonColumns,
              (std::vector<std::string_view>{"pain_character", "data"}));
    // Table names are compared exactly, so the capital letter makes this an unlisted name with no
    // columns.
    EXPECT_TRUE(FieldCrypto::encryptedColumnsFor(u"Patient").isEmpty());
    EXPECT_TRUE(FieldCrypto::encryptedColumnsFor(u"treatment").isEmpty());
    // Adds one for each listed table that has enciphered columns, so 19 means that none of the
    // listed names is unknown. A further table added to the cipher would not be noticed here.
    int tables = 0;
    for (const char16_t* t :
         {u"patient", u"prescription", u"pain_areas", u"appointment", u"patient_images", u"patient_signature",
          u"patient_referral", u"patient_review_feedback", u"waitlist_entries", u"sent_email", u"invoice", u"invoice_item",
          u"letter_dispatch", u"pending_booking", u"calendar_day_note", u"therapist_absence", u"therapist", u"office",
          u"office_signup_request"})
        tables += !FieldCrypto::encryptedColumnsFor(QStringView(t)).isEmpty();
    EXPECT_EQ(tables, 19);
}

TEST(FieldCryptoTest, RowWithoutEncipheredColumnsIsReturnedItself) {
    Json row = {{"id", 1}, {"name", "KG"}};
    const auto* before = objectOf(row);
    const Json out = fc().encryptEntityJson(u"treatment", std::move(row));
    EXPECT_EQ(objectOf(out), before);
    // "note" is an enciphered column of this table, but its value has no prefix. The row therefore
    // has nothing to decipher and must come back with the same storage.
    Json row2 = {{"id", 1}, {"note", "plain"}};
    const auto* before2 = objectOf(row2);
    const Json out2 = fc().decryptEntityJson(u"appointment", std::move(row2));
    EXPECT_EQ(objectOf(out2), before2);
}

TEST(FieldCryptoTest, EncryptPatientRow) {
    // One row with the kinds of values that are treated differently: a number, an empty text, an
    // address with a leading blank, an empty array, a null and a column that is not enciphered.
    const Json given = Json::parse(
        R"({"id":5,"first_name":"Anna","house_number":12,"street":"","email":" Anna@X.de","previous_names":[],"notes":null,"gender":"female"})");
    const Json copy = given;
    const Json out = fc().encryptEntityJson(u"patient", given);
    EXPECT_EQ(given, copy);  // never changed
    EXPECT_EQ(out["id"], 5);
    EXPECT_EQ(out["gender"], "female");
    EXPECT_TRUE(out["notes"].is_null());
    EXPECT_EQ(out["street"], "");
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["first_name"]));
    // A number in a text column is enciphered as its decimal text. The type is lost on the way: 12
    // goes in and the string "12" comes back.
    EXPECT_EQ(jsonText(out["house_number"]), fc().encrypt(u"12"_qs));
    // An empty array is not treated like an empty text. It is enciphered as its JSON text "[]", so
    // reading it restores an array.
    EXPECT_EQ(jsonText(out["previous_names"]), fc().encrypt(u"[]"_qs));
    EXPECT_EQ(out["email_hash"], fc().emailHash(u"anna@x.de"_qs)->toStdString());
    // Key order kept; email_hash appended.
    std::vector<std::string> keys;
    for (const auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "first_name", "house_number", "street", "email", "previous_names", "notes",
                                              "gender", "email_hash"}));

    const Json back = fc().decryptEntityJson(u"patient", out);
    EXPECT_EQ(back["house_number"], "12");
    EXPECT_EQ(back["first_name"], "Anna");
    EXPECT_EQ(back["previous_names"], Json::array());
    // The column keeps the address as entered, with its leading blank; only the hash uses the
    // trimmed, lower-cased form.
    EXPECT_EQ(back["email"], " Anna@X.de");

    // Enciphering again changes nothing: cipher texts stay.
    EXPECT_EQ(fc().encryptEntityJson(u"patient", out), out);
}

TEST(FieldCryptoTest, PatientEmailHashRules) {
    // A null address still produces the "email_hash" key with null, so an update that clears the
    // address clears its hash along with it.
    const Json nullEmail = fc().encryptEntityJson(u"patient", Json{{"email", nullptr}});
    ASSERT_TRUE(nullEmail.contains("email_hash"));
    EXPECT_TRUE(nullEmail["email_hash"].is_null());
    // Without "email" in the row there is no hash key at all, so a partial update of other columns
    // does not overwrite a stored hash.
    EXPECT_FALSE(fc().encryptEntityJson(u"patient", Json{{"first_name", "A"}}).contains("email_hash"));
    const Json blank = fc().encryptEntityJson(u"patient", Json{{"email", "  "}});
    EXPECT_TRUE(blank["email_hash"].is_null());
    // An address that is already enciphered is deciphered for hashing. Hashing the cipher text
    // instead would give a value that no lookup by address could match.
    const Json already = fc().encryptEntityJson(u"patient", Json{{"email", fc().encrypt(u"A@b.de"_qs).toStdString()}});
    EXPECT_EQ(already["email_hash"], fc().emailHash(u"a@b.de"_qs)->toStdString());
    // Only the patient table gets the hash.
    EXPECT_FALSE(fc().encryptEntityJson(u"therapist", Json{{"email", "a@b.de"}}).contains("email_hash"));
}

TEST(FieldCryptoTest, JsonColumns) {
    const Json list = Json::parse(R"([{"first_name":"A","last_name":"B","changed_at":null}])");
    const Json out = fc().encryptEntityJson(u"patient", Json{{"previous_names", list}});
    // The plain text is the compact dump of the value. Json keeps its keys in insertion order, so
    // the same list gives the same dump and with it the same cipher text.
    EXPECT_EQ(jsonText(out["previous_names"]), fc().encrypt(QString::fromStdString(list.dump())));
    EXPECT_EQ(fc().decryptEntityJson(u"patient", out)["previous_names"], list);
    // A plain text value is enciphered as a JSON string, quotes included.
    const Json text = fc().encryptEntityJson(u"patient", Json{{"previous_names", "x"}});
    EXPECT_EQ(fc().decrypt(jsonText(text["previous_names"])), u"\"x\""_qs);
    // Already enciphered: left alone.
    const Json again = fc().encryptEntityJson(u"patient", out);
    EXPECT_EQ(again["previous_names"], out["previous_names"]);
    // A JSON column holding a cipher text of something that is not JSON fails the row.
    const Json broken = {{"previous_names", fc().encrypt(u"{nope"_qs).toStdString()}};
    EXPECT_TRUE(expectMessage([&] { fc().decryptEntityJson(u"patient", broken); }).startsWith(u"encrypted field: "_qs));
}

// Deciphered values are kept by cipher text: a text read again gives the same value, as text or as
// JSON by its column, and only under the key it was made with (also a new cipher in an old one's place).
TEST(FieldCryptoTest, RepeatedCipherTextsReadAlikeAndOnlyUnderTheirKey) {
    // "42" is used in a text column and in a JSON column of the same row. The same cipher text
    // must read as the string "42" in "notes" and as the number 42 in "previous_names".
    const std::string berlin = fc().encrypt(u"Berlin"_qs).toStdString(), answer = fc().encrypt(u"42"_qs).toStdString();
    const Json row = {{"id", 1}, {"city", berlin}, {"street", berlin}, {"notes", answer}, {"previous_names", answer}};
    const Json expected = {{"id", 1}, {"city", "Berlin"}, {"street", "Berlin"}, {"notes", "42"}, {"previous_names", 42}};
    // The second pass reads cipher texts this cipher has already deciphered, and the result has to
    // be the same through both row interfaces.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fc().decryptEntityJson(u"patient", row), expected);
        const DecryptedRow plain(u"patient", row, fc());
        EXPECT_EQ(plain.json(), expected);
    }
    const Json town = {{"city", berlin}};
    for (int i = 0; i < 2; ++i) {
        {
            // The scope ends this cipher's life before the next one is made, so the new object may
            // take over its address. Values kept by address instead of by key would then let the
            // wrong key read "Berlin".
            const FieldCrypto mine(rootKey(), labels());
            EXPECT_EQ(mine.decryptEntityJson(u"patient", town), (Json{{"city", "Berlin"}}));
        }
        const FieldCrypto other(QByteArray(32, char('k' + i)), labels());
        // The error must also appear when the same text was deciphered successfully a moment ago
        // under the right key.
        EXPECT_EQ(expectMessage([&] { DecryptedRow(u"patient", town, other); }),
                  u"encrypted field: message authentication failed"_qs);
        EXPECT_EQ(expectMessage([&] { other.decryptEntityJson(u"patient", town); }),
                  u"encrypted field: message authentication failed"_qs);
    }
}

TEST(FieldCryptoTest, DecryptRowCopiesOnlyWhenNeeded) {
    const Json row = {{"id", 1}, {"note", fc().encrypt(u"Hallo"_qs).toStdString()}, {"report", "plain"}, {"x", 5}};
    const DecryptedRow d(u"appointment", row, fc());
    // With a cipher text in the row, json() hands out a separate copy that holds the plain values.
    // The given row has to outlive the view, which only points to it.
    EXPECT_NE(&d.json(), &row);
    EXPECT_EQ(d.json(), (Json{{"id", 1}, {"note", "Hallo"}, {"report", "plain"}, {"x", 5}}));
    const Json plain = {{"id", 1}, {"note", "Hallo"}};
    const DecryptedRow p(u"appointment", plain, fc());
    // Without cipher texts json() returns the given row itself, so the addresses are equal.
    EXPECT_EQ(&p.json(), &plain);
    const Json bad = {{"note", "enc1:nodot"}};
    // Deciphering happens in the constructor, so damaged data is reported there and not at the
    // first read of a value.
    EXPECT_THROW(DecryptedRow(u"appointment", bad, fc()), FormatError);
}

TEST(FieldCryptoTest, RowReaderSeesDecipheredValuesInPlace) {
    const Json row = {{"id", 7},
                      {"notes", fc().encrypt(u"Knie"_qs).toStdString()},
                      {"previous_names", fc().encrypt(u"null"_qs).toStdString()},
                      {"first_name", fc().encrypt(u"Anna"_qs).toStdString()},
                      {"zip", "10115"}};
    const DecryptedRow plain(u"patient", row, fc());
    const JsonRow r(plain, u"patient");
    EXPECT_EQ(r.strictText("first_name"), u"Anna"_qs);
    EXPECT_EQ(r.strictText("notes"), u"Knie"_qs);
    EXPECT_EQ(r.strictText("zip"), u"10115"_qs);
    // find treats a JSON null as absent, while containsKey below still reports the key. A reader
    // can thus tell a null column from a missing one.
    EXPECT_EQ(r.find("previous_names"), nullptr);  // a JSON column holding null is absent
    EXPECT_TRUE(r.containsKey("previous_names"));
    // Objects of this Json type compare in key order too, so this also checks that the deciphered
    // values take the places of their cipher texts.
    EXPECT_EQ(r.json(), (Json{{"id", 7}, {"notes", "Knie"}, {"previous_names", nullptr}, {"first_name", "Anna"}, {"zip", "10115"}}));
    EXPECT_EQ(r.json(), fc().decryptEntityJson(u"patient", row));
    // Several damaged fields: the first in the table's column order is reported, wherever it stands in the row.
    const Json damaged = {{"notes", "enc1:nodot"}, {"first_name", "enc1:%%%%.%%%%"}};
    EXPECT_EQ(expectMessage([&] { DecryptedRow(u"patient", damaged, fc()); }), u"encrypted field: invalid base64"_qs);
    EXPECT_EQ(expectMessage([&] { fc().decryptEntityJson(u"patient", damaged); }), u"encrypted field: invalid base64"_qs);
}

TEST(FieldCryptoTest, DecryptEmbedded) {
    const QString good = fc().encrypt(u"Müller"_qs);
    const QString damaged = u"enc1:AAAAAAAAAAAAAAAA.AAAAAAAAAAAAAAAAAAAAAA=="_qs;
    // The damaged word stays as it is instead of failing the whole text, and "xenc1:abc" is left
    // alone because the prefix must stand at the start of a word.
    EXPECT_EQ(fc().decryptEmbedded(u"Patient "_qs + good + u' ' + damaged + u" xenc1:abc"_qs),
              u"Patient Müller "_qs + damaged + u" xenc1:abc"_qs);
    EXPECT_EQ(fc().decryptEmbedded(u"nothing here"_qs), u"nothing here"_qs);
    // Both blanks between the words survive, so the spacing of the text is not normalised.
    EXPECT_EQ(fc().decryptEmbedded(good + u"  "_qs + good), u"Müller  Müller"_qs);
}

TEST(FieldCryptoTest, FormatDateOnly) {
    EXPECT_EQ(FieldCrypto::formatDateOnly(Timestamp::localFromParts(QDate(2024, 3, 5))), u"2024-03-05"_qs);
    // The year is written without leading zeros, while month and day have two digits. The time of
    // 23:59 shows that the value's own date is used, since a conversion to another time zone could
    // move it to the next or previous day.
    EXPECT_EQ(FieldCrypto::formatDateOnly(Timestamp::localFromParts(QDate(987, 12, 24), QTime(23, 59))), u"987-12-24"_qs);
    EXPECT_EQ(FieldCrypto::formatDateOnly(std::nullopt), std::nullopt);
}

}  // namespace
