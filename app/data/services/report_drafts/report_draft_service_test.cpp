/*
 * Checks the draft service against a real preferences file and in-memory stores. The tests look
 * past the service at the stored values, because load alone can't show whether a text was
 * enciphered or an entry really removed.
 */
#include "data/services/report_drafts/report_draft_service.h"

#include "data/crypto/field_crypto.h"
#include "data/services/preferences/preferences.h"
#include "test_support/test_util.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace halvex;
using halvex::test::await;

namespace {

// One cipher serves all tests, so a text written through one service instance can be read by
// another.
const FieldCrypto& fc() {
    static const FieldCrypto c = FieldCrypto::fromHex(test::testKey('4'));
    return c;
}

TEST(ReportDraftServiceTest, DraftsAreStoredEncipheredInThePreferencesFile) {
    const auto dir = test::tempDir();
    const QString file = dir->filePath(u"preferences.ini"_qs);
    // The leading blanks and the final newline show that trimming serves only the blank check and
    // never alters the draft.
    const QString draft = u"  Patientin berichtet über Schmerzen im linken Knie.\n"_qs;
    {
        // This scope destroys the first store before the file is opened directly, so the later
        // checks rest on what reached the disk.
        SettingsPreferences prefs(file);
        ReportDraftServiceImpl drafts(prefs, &fc());
        EXPECT_EQ(await(drafts.load(12)), std::nullopt);
        await(drafts.save(12, draft));
        EXPECT_EQ(await(drafts.load(12)), draft);  // as stored, not trimmed
        EXPECT_TRUE(FieldCrypto::isEncrypted(prefs.getString(u"report_draft_12"_qs).value_or(QString())));
    }
    // The file holds no plain text, and a new store reads the draft back.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_TRUE(content.contains("report_draft_12"));
    // "Knie" is plain ASCII, so escaping of letters such as "ü" in the file could not hide it from
    // this search.
    EXPECT_FALSE(content.contains("Knie"));
    SettingsPreferences reopened(file);
    ReportDraftServiceImpl drafts(reopened, &fc());
    EXPECT_EQ(await(drafts.load(12)), draft);

    // Blanks remove the draft; clear removes it.
    await(drafts.save(12, u" \n\t"_qs));
    // Asks the store itself, since load would also give nothing for a blank entry that was still
    // there.
    EXPECT_EQ(reopened.getString(u"report_draft_12"_qs), std::nullopt);
    await(drafts.save(13, u"Entwurf"_qs));
    await(drafts.clear(13));
    EXPECT_EQ(await(drafts.load(13)), std::nullopt);
    EXPECT_EQ(reopened.getString(u"report_draft_13"_qs), std::nullopt);
}

TEST(ReportDraftServiceTest, APlainOrDamagedValueIsHandledSafely) {
    InMemoryPreferences prefs;
    ReportDraftServiceImpl drafts(prefs, &fc());
    // A value in the clear is handed out once and enciphered in place.
    prefs.setString(u"report_draft_5"_qs, u"Alter Entwurf"_qs);
    EXPECT_EQ(await(drafts.load(5)), u"Alter Entwurf"_qs);
    EXPECT_TRUE(FieldCrypto::isEncrypted(*prefs.getString(u"report_draft_5"_qs)));
    // The second load reads the value enciphered by the first, so both paths must give the same
    // text.
    EXPECT_EQ(await(drafts.load(5)), u"Alter Entwurf"_qs);
    // A damaged cipher text gives no draft; a blank stored text gives none.
    prefs.setString(u"report_draft_6"_qs, u"enc1:kaputt.kaputt"_qs);
    EXPECT_EQ(await(drafts.load(6)), std::nullopt);
    // save never writes an enciphered blank, so it is planted here to reach the check that follows
    // decryption.
    prefs.setString(u"report_draft_7"_qs, fc().encrypt(u"   "_qs));
    EXPECT_EQ(await(drafts.load(7)), std::nullopt);
}

TEST(ReportDraftServiceTest, ClearAllRemovesEveryDraftAndNothingElse) {
    InMemoryPreferences prefs;
    ReportDraftServiceImpl drafts(prefs, &fc());
    await(drafts.save(1, u"Eins"_qs));
    await(drafts.save(22, u"Zwei"_qs));
    prefs.setString(u"add_appt_frequency_4"_qs, u"2"_qs);
    await(drafts.clearAll());
    EXPECT_EQ(await(drafts.load(1)), std::nullopt);
    EXPECT_EQ(await(drafts.load(22)), std::nullopt);
    // Comparing the whole key list catches a leftover draft as well as a foreign key removed by
    // mistake.
    EXPECT_EQ(prefs.keys(), QStringList{u"add_appt_frequency_4"_qs});
}

}  // namespace
