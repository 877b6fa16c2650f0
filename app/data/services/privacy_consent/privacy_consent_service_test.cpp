// The device's acceptance of the privacy and terms version, in a real preferences file.
#include "data/services/privacy_consent/privacy_consent_service.h"

#include "test_support/test_util.h"

#include <QDir>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

TEST(PrivacyConsentTest, OnlyTheCurrentVersionCountsAsAccepted) {
    const auto dir = test::tempDir();
    SettingsPreferences preferences(dir->filePath(u"preferences.ini"_qs));
    PrivacyConsentServiceImpl consent(preferences);
    EXPECT_TRUE(consent.needsOnboarding()) << "nothing stored";
    for (const QString stored : {u"2026-09-03|2026-06-22"_qs, u"2026-09-02|2026-06-23"_qs, u" 2026-09-03|2026-06-23"_qs,
                                 u"2026-09-03|2026-06-23 "_qs, u""_qs}) {
        preferences.setString(PrivacyConsentService::kPreferenceKey, stored);
        EXPECT_TRUE(consent.needsOnboarding()) << stored.toStdString();
    }
    await(consent.markAccepted());
    EXPECT_EQ(preferences.getString(PrivacyConsentService::kPreferenceKey), u"2026-09-03|2026-06-23"_qs);
    EXPECT_FALSE(consent.needsOnboarding());
    consent.reset();
    EXPECT_TRUE(consent.needsOnboarding());
}

// A file that cannot be written: the failure reaches the caller and the acceptance stays unrecorded; once
// the file can be written again, the next acceptance is stored.
TEST(PrivacyConsentTest, AFailedWriteReachesTheCallerAndALaterOneIsStored) {
    const auto dir = test::tempDir();
    const QString file = dir->filePath(u"preferences.ini"_qs);
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file belongs
    auto preferences = std::make_unique<SettingsPreferences>(file);
    PrivacyConsentServiceImpl consent(*preferences);
    EXPECT_THROW(await(consent.markAccepted()), std::runtime_error);
    EXPECT_TRUE(consent.needsOnboarding());

    ASSERT_TRUE(QDir(file).removeRecursively());
    await(consent.markAccepted());
    EXPECT_FALSE(consent.needsOnboarding());
    preferences.reset();
    EXPECT_FALSE(PrivacyConsentServiceImpl(*std::make_unique<SettingsPreferences>(file)).needsOnboarding())
        << "stored in the file";
}

// A store whose reads fail: the consent is asked for again rather than skipped.
TEST(PrivacyConsentTest, AnUnreadableStoreAsksAgain) {
    struct UnreadablePreferences : InMemoryPreferences {
        std::optional<QString> getString(const QString&) const override { throw std::runtime_error("gesperrt"); }
    };
    UnreadablePreferences preferences;
    preferences.setString(PrivacyConsentService::kPreferenceKey, PrivacyConsentService::kCurrentVersion);
    EXPECT_TRUE(PrivacyConsentServiceImpl(preferences).needsOnboarding());
}

}  // namespace
}  // namespace halvex
