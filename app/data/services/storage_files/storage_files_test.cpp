/*
 * Checks URL reading, the path policy for enciphering and the signer's cache without a backend.
 * The cipher tests pass their own fixed-key FileCrypto, and the signer tests put a FakeSigner in
 * place of the backend. That fake numbers its calls and writes the number into the token, so an
 * expected address tells which signing produced it. Time comes from a fixed clock where expiry
 * matters, and the order of release, clock and resolve calls within a test is therefore part of
 * what it checks.
 */
#include "data/services/storage_files/storage_files.h"

#include "core/clock.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

using namespace halvex;
using halvex::test::await;

namespace {

// Passed explicitly to the functions under test, so that the results do not rest on the
// process-wide FileCrypto::instance(). The static is built at the first call, and sealing and
// opening share one key.
const FileCrypto& fc() {
    static const FileCrypto c(QByteArray(32, '\x05'), "test-file-key-v1");
    return c;
}

// Ends behind "object/", so the texts appended below begin with the access segment.
const QString kBase = u"https://praxis.example/storage/v1/object/"_qs;

TEST(StorageFilesTest, StorageUrlsAreReadByTheirSegments) {
    struct Case {
        QString url;
        std::optional<QString> objectPath;
        bool isPublic;
    };
    // The query is dropped and the path percent-decoded ("Logo%20neu" gives "Logo neu"), while an
    // unescaped space or umlaut is accepted as well. The access segment "public" alone does not
    // make an address public: for the bucket "images" the answer is still false.
    const std::vector<Case> cases = {
        {kBase + u"public/branding/7/logo.png"_qs, u"branding/7/logo.png"_qs, true},
        {kBase + u"public/images/patients/7/3/a.jpg"_qs, u"images/patients/7/3/a.jpg"_qs, false},
        {kBase + u"sign/images/patients/7/3/a.jpg?token=abc"_qs, u"images/patients/7/3/a.jpg"_qs, false},
        {kBase + u"authenticated/images/7/feedback/x.png"_qs, u"images/7/feedback/x.png"_qs, false},
        {kBase + u"public/branding/Logo%20neu.png"_qs, u"branding/Logo neu.png"_qs, true},
        {kBase + u"public/images/patients/7/Müller Befund.pdf"_qs, u"images/patients/7/Müller Befund.pdf"_qs, false},
        {kBase + u"public/branding"_qs, std::nullopt, false},  // fewer than three segments after "object"
        {u"https://praxis.example/bilder/logo.png"_qs, std::nullopt, false},
        {u""_qs, std::nullopt, false},
        {u"http://[::1"_qs, std::nullopt, false},  // does not parse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(storageObjectPathOf(c.url), c.objectPath);
        EXPECT_EQ(isPublicStorageUrl(c.url), c.isPublic);
    }
    // The key of an unsigned address is its whole text behind a fixed prefix. Changing the prefix
    // changes every key, so files cached under the old keys would no longer be found.
    EXPECT_EQ(cacheKeyFor(kBase + u"public/images/a.jpg"_qs), u"v2|"_qs + kBase + u"public/images/a.jpg"_qs);
}

TEST(StorageFilesTest, SignedUrlMatchesTheInputOfTheSameObject) {
    // The input has the public form and the candidates the signed one, so a match has to come from
    // bucket and object path. The two refusals differ from the input in one part each: first the
    // file name, then the bucket.
    const QString input = kBase + u"public/images/patients/7/3/a.jpg"_qs;
    EXPECT_TRUE(signedUrlMatchesInput(kBase + u"sign/images/patients/7/3/a.jpg?token=t"_qs, input));
    EXPECT_FALSE(signedUrlMatchesInput(kBase + u"sign/images/patients/7/3/b.jpg?token=t"_qs, input));
    EXPECT_FALSE(signedUrlMatchesInput(kBase + u"sign/signatures/patients/7/3/a.jpg?token=t"_qs, input));
    // Neither text names a storage object; equality alone decides.
    EXPECT_TRUE(signedUrlMatchesInput(u"https://x.example/a.jpg"_qs, u"https://x.example/a.jpg"_qs));
    // The signed address names an object but the input does not, so there is nothing to match.
    EXPECT_FALSE(signedUrlMatchesInput(kBase + u"sign/images/a.jpg?token=t"_qs, u"https://x.example/a.jpg"_qs));
}

TEST(StorageFilesTest, UploadsAreEncipheredByThePathPolicy) {
    const QByteArray photo = QByteArray("\xff\xd8\xff\xe0 Foto", 10).repeated(8);
    // Plain bytes that happen to begin with the cipher's magic.
    const QByteArray lookalike = QByteArray("HVE1").append(QByteArray(60, 'x'));
    struct Case {
        QString bucket, path;
        bool enciphered;
    };
    // Bucket, folder and extension decide together. In "images" the folder "patients/" is
    // enciphered except for videos, and other folders are not; in "documents" invoices are and
    // letters are not. A leading slash and the case of the extension make no difference, as
    // "/patients/…/a.JPG" and "clip.MOV" show.
    const std::vector<Case> cases = {
        {u"signatures"_qs, u"7/3/signature_1.png"_qs, true},
        {u"images"_qs, u"patients/7/3/a.jpg"_qs, true},
        {u"images"_qs, u"/patients/7/3/a.JPG"_qs, true},
        {u"images"_qs, u"patients/7/3/clip.mp4"_qs, false},
        {u"images"_qs, u"patients/7/3/clip.MOV"_qs, false},
        {u"images"_qs, u"7/feedback/shot.png"_qs, false},
        {u"documents"_qs, u"7/invoices/invoice_1.pdf"_qs, true},
        {u"documents"_qs, u"7/letters/brief.pdf"_qs, false},
        {u"branding"_qs, u"7/logo.png"_qs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.bucket + u'/' + c.path).toStdString());
        for (const QByteArray& bytes : {photo, lookalike}) {
            const QByteArray up = bytesForUpload(c.bucket, c.path, bytes, fc());
            if (c.enciphered) {
                EXPECT_TRUE(FileCrypto::isEncrypted(up));
                // The photo of 80 bytes and the look-alike of 64 grow by the same fixed amount, so
                // the look-alike is sealed once and not taken for finished cipher text.
                EXPECT_EQ(up.size(), bytes.size() + FileCrypto::kOverhead);
            } else {
                EXPECT_EQ(up, bytes);
            }
            // The look-alike on an unenciphered path is left out of the round trip: there the
            // bytes themselves have to tell a cipher text from a plain file, and these begin like
            // one.
            if (c.enciphered || bytes == photo) EXPECT_EQ(bytesFromStorage(c.bucket, c.path, up, fc()), bytes);
        }
    }
}

TEST(StorageFilesTest, APlainFileOnAnEncipheredPathIsRefused) {
    const QByteArray plain = "plain signature bytes, swapped in at the backend";
    // Returns the message of the FormatError, or a text that matches no expectation when nothing
    // is thrown. Exceptions of other types pass through and fail the test.
    const auto failure = [&](const std::function<void()>& f) -> QString {
        try {
            f();
        } catch (const FormatError& e) {
            return e.message();
        }
        return u"<no FormatError>"_qs;
    };
    EXPECT_EQ(failure([&] { bytesFromStorage(u"signatures"_qs, u"7/3/signature_1.png"_qs, plain, fc()); }),
              u"encrypted file: the stored file is not enciphered"_qs);
    // Bucket and path are taken from the signed address, which leads to the same refusal as naming
    // them directly.
    EXPECT_EQ(failure([&] { bytesFromStorageUrl(kBase + u"sign/images/patients/7/3/a.jpg?token=t"_qs, plain, fc()); }),
              u"encrypted file: the stored file is not enciphered"_qs);
    // Damaged cipher text fails with the cipher's error.
    QByteArray damaged = bytesForUpload(u"signatures"_qs, u"7/s.png"_qs, plain, fc());
    // Flips one bit behind the four bytes of the magic. The 48 plain bytes plus the overhead make
    // index 40 valid, and the data still begins like cipher text, so it gets past the check for
    // plain files and fails in the cipher.
    damaged[40] = char(damaged[40] ^ 1);
    EXPECT_TRUE(failure([&] {
                    bytesFromStorage(u"signatures"_qs, u"7/s.png"_qs, damaged, fc());
                }).startsWith(u"encrypted file: "_qs));
    // Elsewhere plain bytes pass and enciphered ones are deciphered.
    EXPECT_EQ(bytesFromStorageUrl(kBase + u"public/branding/7/logo.png"_qs, plain, fc()), plain);
    // The address names no storage object, so the rule for unenciphered paths holds and sealed
    // bytes are opened.
    EXPECT_EQ(bytesFromStorageUrl(u"https://x.example/a.png"_qs, fc().seal(plain), fc()), plain);
}

// A signing backend the test controls: counts calls, fails on request, answers when released.
struct FakeSigner {
    int calls = 0;
    bool fail = false;
    std::optional<int> expiresIn;
    // Replaying, so a value added before a call lets that call and later ones through at once.
    // Assigning a fresh stream makes the following calls wait again.
    Stream<int> release = Stream<int>::replaying();
    StorageUrlSigner::SignFunction function() {
        // The coroutine reaches the fake through the captured pointer, also after it has been
        // suspended, so the FakeSigner must outlive the signer's pending calls.
        return [this](QString bucket, QString path, int seconds) -> QCoro::Task<QString> {
            ++calls;
            expiresIn = seconds;
            // Copied before the wait, so the token keeps this call's number even if further calls
            // raise the counter meanwhile.
            const int n = calls;
            co_await release.first();
            // Read after the release, so a test may set the flag until then. The exception
            // surfaces where the signer awaits the task.
            if (fail) throw std::runtime_error("signing refused");
            co_return kBase + u"sign/"_qs + bucket + u'/' + path + u"?token=t"_qs + QString::number(n);
        };
    }
};

TEST(StorageFilesTest, SignedAddressesAreSharedCachedAndRenewed) {
    // The clock stands still unless advanced, which lets the test hit the expiry to the second.
    ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2026, 3, 1), QTime(9, 0)));
    FakeSigner fake;
    StorageUrlSigner signer(fake.function());
    const QString photo = kBase + u"public/images/patients/7/3/a.jpg"_qs;

    // Empty texts and branding addresses are not signed.
    fake.release.add(1);
    EXPECT_EQ(await(signer.resolve(u""_qs)), u""_qs);
    EXPECT_EQ(await(signer.resolve(kBase + u"public/branding/7/logo.png"_qs)),
              kBase + u"public/branding/7/logo.png"_qs);
    // The release was already given, so an unwanted signing would not hang the test but show up in
    // this count.
    EXPECT_EQ(fake.calls, 0);

    // Concurrent callers share one signing.
    fake.release = Stream<int>::replaying();
    std::vector<QString> got;
    auto collect = [&](QCoro::Task<QString> t) -> QCoro::Task<void> { got.push_back(co_await std::move(t)); };
    // A QCoro task starts running when it is called, so each collect gets as far as waiting for
    // the signing before the next line runs. The release stream is empty again, which keeps the
    // first signing open while the second caller joins it.
    auto a = collect(signer.resolve(photo));
    auto b = collect(signer.resolve(photo));
    EXPECT_EQ(fake.calls, 1);
    fake.release.add(1);
    // Both callers must have resumed before the results are compared.
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 2; }));
    const QString signed1 = kBase + u"sign/images/patients/7/3/a.jpg?token=t1"_qs;
    EXPECT_EQ(got, (std::vector<QString>{signed1, signed1}));
    EXPECT_EQ(fake.expiresIn, 3600);

    // Reused within 3300 s, signed again after.
    clock.advanceMicros(3299LL * 1000000);
    // One second before the limit the entry still counts. An address given out now has 301 of its
    // 3600 seconds left, which is why the cache ends 300 seconds before the signature.
    EXPECT_EQ(await(signer.resolve(photo)), signed1);
    EXPECT_EQ(fake.calls, 1);
    // Exactly 3300 seconds after the signing the entry has expired: the limit itself no longer
    // belongs to the cached span.
    clock.advanceMicros(1LL * 1000000);
    EXPECT_EQ(await(signer.resolve(photo)), kBase + u"sign/images/patients/7/3/a.jpg?token=t2"_qs);
    EXPECT_EQ(fake.calls, 2);

    // A URL that names no object comes back unchanged, and that answer is kept like a signing.
    const QString other = u"https://praxis.example/bilder/logo.png"_qs;
    EXPECT_EQ(await(signer.resolve(other)), other);
    EXPECT_EQ(await(signer.resolve(other)), other);
    // No object means nothing to sign, so the count stays at the two signings of the photo.
    EXPECT_EQ(fake.calls, 2);
}

TEST(StorageFilesTest, AFailedSigningGivesTheInputAndIsNotKept) {
    FakeSigner fake;
    fake.fail = true;
    fake.release.add(1);
    StorageUrlSigner signer(fake.function());
    const QString photo = kBase + u"public/images/patients/7/3/a.jpg"_qs;
    EXPECT_EQ(await(signer.resolve(photo)), photo);
    EXPECT_EQ(await(signer.resolve(photo)), photo);
    // Each resolve asked again. Had the failure been kept, the second call would have returned the
    // input with the count at 1.
    EXPECT_EQ(fake.calls, 2);
    fake.fail = false;
    // The token is t3 because the two failed calls were counted too.
    EXPECT_EQ(await(signer.resolve(photo)), kBase + u"sign/images/patients/7/3/a.jpg?token=t3"_qs);
    // The t3 address is now cached, yet signNow signs afresh and gets t4.
    EXPECT_EQ(await(signer.signNow(photo)), kBase + u"sign/images/patients/7/3/a.jpg?token=t4"_qs);

    // The process's signer.
    StorageUrlSigner::setShared(nullptr);
    // Without a process-wide signer the input comes back and the fake is not called, so the next
    // token is t5.
    EXPECT_EQ(await(resolveSupabaseImageUrl(photo)), photo);
    // A new signer starts with an empty cache, so the photo is signed again although the first
    // signer still holds an address for it.
    auto shared = std::make_shared<StorageUrlSigner>(fake.function());
    StorageUrlSigner::setShared(shared);
    EXPECT_EQ(await(resolveSupabaseImageUrl(photo)), kBase + u"sign/images/patients/7/3/a.jpg?token=t5"_qs);
    // The shared signer is global and its function points to the local fake, so it is removed
    // before the fake goes out of scope.
    StorageUrlSigner::setShared(nullptr);
}

}  // namespace
