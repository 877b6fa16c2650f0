#include "data/services/hints/one_time_hint_memory.h"

#include "data/services/preferences/preferences.h"
#include "test_support/test_util.h"

#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

// The seen marks live in the device's real preferences file, one key per hint and person.
TEST(OneTimeHintMemory, SeenMarksArePerPersonAndResetAllForgetsEveryScope) {
    QTemporaryDir dir;
    SettingsPreferences preferences(dir.filePath(u"prefs.ini"_qs));
    QString scope = u"local_user_4"_qs;
    OneTimeHintMemory memory(preferences, [&]() -> QCoro::Task<QString> { co_return QString(scope); });

    EXPECT_FALSE(test::await(memory.hasSeen(u"ki_help"_qs)));
    test::await(memory.markSeen(u"ki_help"_qs));
    EXPECT_TRUE(test::await(memory.hasSeen(u"ki_help"_qs)));

    // Another local user on the same device sees the hint once as well.
    scope = u"local_user_9"_qs;
    EXPECT_FALSE(test::await(memory.hasSeen(u"ki_help"_qs)));
    test::await(memory.markSeen(u"ki_help"_qs));
    scope = u"therapist_17"_qs;
    test::await(memory.markSeen(u"held_mails_intro"_qs));

    // A failing scope lookup counts as the device.
    OneTimeHintMemory failing(preferences, []() -> QCoro::Task<QString> {
        throw std::runtime_error("no lock state");
        co_return QString();
    });
    EXPECT_EQ(test::await(failing.currentUserScope()), u"device"_qs);
    test::await(failing.markSeen(u"quick_view_intro"_qs));

    preferences.setString(u"ki_help_hint_seen"_qs, u"true"_qs);
    preferences.setString(u"privacy_accepted_version"_qs, u"3"_qs);
    test::await(memory.resetAll());
    for (const QString& key : preferences.keys()) EXPECT_FALSE(key.startsWith(u"one_time_hint_"_qs)) << key.toStdString();
    EXPECT_EQ(preferences.getString(u"ki_help_hint_seen"_qs), std::nullopt);
    EXPECT_EQ(preferences.getString(u"privacy_accepted_version"_qs), u"3"_qs);  // other settings stay
    scope = u"local_user_4"_qs;
    EXPECT_FALSE(test::await(memory.hasSeen(u"ki_help"_qs)));
}

// Signing out destroys the memory while a scope lookup may still wait: the lookup then ends without
// touching the preferences, and the hint counts as seen.
TEST(OneTimeHintMemory, AMemoryGoneDuringTheScopeLookupReadsAndWritesNothing) {
    QTemporaryDir dir;
    SettingsPreferences preferences(dir.filePath(u"prefs.ini"_qs));
    const auto slowScope = []() -> QCoro::Task<QString> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return u"device"_qs;
    };
    auto memory = std::make_unique<OneTimeHintMemory>(preferences, slowScope);
    QCoro::Task<void> marking = memory->markSeen(u"ki_help"_qs);
    QCoro::Task<bool> asking = memory->hasSeen(u"quick_view_intro"_qs);
    memory.reset();
    test::await(std::move(marking));
    EXPECT_TRUE(test::await(std::move(asking)));
    EXPECT_TRUE(preferences.keys().isEmpty());
}

}  // namespace
}  // namespace halvex
