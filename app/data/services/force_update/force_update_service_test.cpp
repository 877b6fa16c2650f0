#include "data/services/force_update/force_update_service.h"

#include "core/debug_log.h"
#include "ui/shared/main/root_overlays.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace std::chrono_literals;

TEST(VersionCompareTest, TheGateComparesThreePartsAsNumbers) {
    struct Case {
        const char* installed;
        const char* other;
        bool lower;
    };
    for (const Case& c : {
             Case{"1.0.52", "1.0.52", false},
             Case{"1.0.9", "1.0.10", true},
             Case{"1.0.52", "1.0.52.1", false},  // only three parts
             Case{"1.0.52", "2", true},          // missing parts count as 0
             Case{"2.0.0", "1.9.9", false},
             Case{"1.0", "1.0.0", false},
             Case{"1.0.x", "1.0.1", true},  // a part that is no number counts as 0
             Case{" 1 . 2 . 3 ", "1.2.3", false},
             Case{"1.0.52+81", "1.0.52", false},  // a build of the minimum is not below it
             Case{"1.0.51+81", "1.0.52", true},
             Case{"1.0.52", "1.0.53+2", true},
         }) {
        SCOPED_TRACE(std::string(c.installed) + " vs " + c.other);
        EXPECT_EQ(isVersionLower(QString::fromUtf8(c.installed), QString::fromUtf8(c.other)), c.lower);
    }
}

TEST(VersionCompareTest, CompareVersionsTakesAnyNumberOfParts) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    for (const Case& c : {Case{"1.0.52+81", "1.0.52", 0}, Case{"1.0", "1.0.1", -1}, Case{"1.10.0", "1.9.9", 1},
                          Case{"1.0.0.0.1", "1.0", 1}, Case{"", "0", 0}, Case{"2", "10", -1}}) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.result);
    }
}

TEST(ForceUpdateViewModelTest, TheDownloadCanBeStartedAgainAfter30Seconds) {
    ManualTimerSource timers;
    QStringList opened;
    bool opens = true;
    ForceUpdateViewModel vm(
        [&](const QUrl& url) {
            opened << url.toString();
            return opens;
        },
        timers);
    EXPECT_FALSE(vm.downloadStarted());
    EXPECT_FALSE(vm.retryEnabled());

    vm.openDownload(u"https://example.de/downloads"_qs);
    EXPECT_TRUE(vm.downloadStarted());
    EXPECT_FALSE(vm.retryEnabled());
    vm.openDownload(u"https://example.de/downloads"_qs);
    EXPECT_EQ(opened.size(), 1) << "a second press in the first 30 s does nothing";
    timers.advance(29999ms);
    EXPECT_FALSE(vm.retryEnabled());
    timers.advance(1ms);
    EXPECT_TRUE(vm.retryEnabled());

    // The retry opens the browser again; a failure to open is written and the retry comes back.
    opens = false;
    DebugLogCapture log;
    vm.openDownload(u"https://example.de/downloads"_qs);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(vm.downloadStarted());
    EXPECT_FALSE(vm.retryEnabled());
    EXPECT_TRUE(log.contains(u"Could not launch update URL"_qs));
    timers.advance(30000ms);
    EXPECT_TRUE(vm.retryEnabled());
}

}  // namespace
}  // namespace halvex
