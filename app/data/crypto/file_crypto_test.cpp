/*
 * Checks the file cipher from the HMAC primitive up to the blob layout, the refusal of altered
 * blobs, the process-wide instance and the storage policy. Most cases share one cipher with a
 * fixed key and label, so they do not depend on the build's settings.
 */
#include "data/crypto/file_crypto.h"

#include "data/crypto/crypto_primitives.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

const FileCrypto& fc() {
    static const FileCrypto c(QByteArray(32, '\x07'), "test-file-key-v1");
    return c;
}

// Returns the message of the FormatError that decrypt() raises, or a marker text when it succeeds;
// another exception type passes through and fails the test.
QString failure(const QByteArray& blob) {
    try {
        fc().decrypt(blob);
    } catch (const FormatError& e) {
        return e.message();
    }
    return u"<no FormatError>"_qs;
}

// The file key comes from this HMAC, so a change in its output would make existing blobs
// unreadable.
TEST(FileCryptoTest, HmacKnownVector) {
    EXPECT_EQ(crypto::hmacSha256(QByteArray(20, '\x0b'), "Hi There").toHex(),
              QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
}

TEST(FileCryptoTest, BlobLayoutAndRoundTrip) {
    const QByteArray plain = "%PDF-1.7 Rechnung";
    const QByteArray a = fc().encrypt(plain);
    const QByteArray b = fc().encrypt(plain);
    EXPECT_EQ(a.size(), plain.size() + 32);
    EXPECT_TRUE(a.startsWith("HVE1"));
    EXPECT_NE(a, b);                     // fresh nonce
    EXPECT_NE(a.mid(4, 12), b.mid(4, 12));
    EXPECT_EQ(fc().decrypt(a), plain);
    EXPECT_EQ(fc().decrypt(b), plain);
    EXPECT_EQ(fc().encrypt(a), a);       // nothing is enciphered twice

    const QByteArray empty = fc().encrypt(QByteArray());
    // An empty file still gets header and tag, 16 + 16 bytes, which just reaches the minimum of
    // isEncrypted().
    EXPECT_EQ(empty.size(), 32);
    EXPECT_TRUE(FileCrypto::isEncrypted(empty));
    EXPECT_EQ(fc().decrypt(empty), QByteArray());
    EXPECT_EQ(fc().decrypt("plain bytes"), QByteArray("plain bytes"));
}

TEST(FileCryptoTest, MagicNeedsThirtyTwoBytes) {
    // 4 + 27 = 31 bytes, one short of a blob, so it counts as plain and is sealed to 63 bytes.
    const QByteArray shortMagic = QByteArray("HVE1") + QByteArray(27, 'x');
    EXPECT_FALSE(FileCrypto::isEncrypted(shortMagic));
    EXPECT_EQ(fc().decrypt(shortMagic), shortMagic);
    const QByteArray enciphered = fc().encrypt(shortMagic);
    EXPECT_TRUE(enciphered.startsWith("HVE1"));
    EXPECT_EQ(enciphered.size(), shortMagic.size() + 32);
    EXPECT_EQ(fc().decrypt(enciphered), shortMagic);

    // With 4 + 28 = 32 bytes it passes for a blob: encrypt() leaves it alone and decrypt() fails
    // on it.
    const QByteArray lookalike = QByteArray("HVE1") + QByteArray(28, 'x');
    EXPECT_EQ(fc().encrypt(lookalike), lookalike);
    EXPECT_TRUE(failure(lookalike).startsWith(u"encrypted file: "_qs));
}

TEST(FileCryptoTest, TamperingAndWrongKeyFail) {
    const QByteArray blob = fc().encrypt("Unterschrift");
    // One flipped bit each in the first cipher byte, the last tag byte and the nonce; all three
    // are covered by the authentication.
    for (int pos : {16, int(blob.size()) - 1, 5}) {
        QByteArray t = blob;
        t[pos] = char(t[pos] ^ 0x40);
        EXPECT_EQ(failure(t), u"encrypted file: message authentication failed"_qs) << pos;
    }
    // 43 of 44 bytes are left, still enough to be treated as a blob instead of being returned as
    // plain.
    EXPECT_TRUE(failure(blob.left(blob.size() - 1)).startsWith(u"encrypted file: "_qs));
    const FileCrypto other(QByteArray(32, '\x07'), "another-label");
    EXPECT_THROW(other.decrypt(blob), FormatError);
}

TEST(FileCryptoTest, InstanceFromHex) {
    // A single hex digit is no whole byte, so creation fails; the reset below returns to the
    // build's key.
    FileCrypto::resetInstance(u"0"_qs);
    EXPECT_THROW(FileCrypto::instance(), FormatError);
    FileCrypto::resetInstance();
    const QByteArray blob = FileCrypto::instance().encrypt("x");
    EXPECT_EQ(FileCrypto::instance().decrypt(blob), QByteArray("x"));
}

TEST(FileCryptoTest, StoragePolicy) {
    struct Case {
        const char16_t* bucket;
        const char16_t* path;
        bool encrypted;
    };
    // The pairs differ in one trait each where possible: leading slash, letter case of the
    // extension, missing extension, folder depth. Bucket and folder names are compared with case,
    // so "Signatures" and "Invoices" do not match.
    const Case cases[] = {
        {u"signatures", u"anything/at/all.png", true},
        {u"signatures", u"", true},
        {u"images", u"/patients/12/photo.JPG", true},
        {u"images", u"patients/12/clip.MOV", false},
        {u"images", u"patients/12/clip.mp4", false},
        {u"images", u"patients/12/scan", true},
        {u"images", u"prescriptions/3/scan.jpg", false},
        {u"images", u"feedback/shot.png", false},
        {u"documents", u"7/invoices/R-1.pdf", true},
        {u"documents", u"/7/invoices/R-1.pdf", true},
        {u"documents", u"invoices/R-1.pdf", false},
        {u"documents", u"7/Invoices/R-1.pdf", false},
        {u"documents", u"7/letters/x.pdf", false},
        {u"Signatures", u"a.png", false},
        {u"branding", u"logo.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileCrypto::shouldEncryptStoragePath(QStringView(c.bucket), QStringView(c.path)), c.encrypted)
            << QString::fromUtf16(c.bucket).toStdString() << " " << QString::fromUtf16(c.path).toStdString();
}

}  // namespace
