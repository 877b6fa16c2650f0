/*
 * Drives ForceUpdateViewModel with a hand-advanced clock and a fake opener, so the 30 s lock is
 * tested without waiting or a browser.
 */
#include "ui/shared/main/root_overlays.h"

#include "core/debug_log.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace std::chrono_literals;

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
    // 29999 ms and then 1 ms pin the limit: locked just before 30000 ms, free exactly at it.
    timers.advance(29999ms);
    EXPECT_FALSE(vm.retryEnabled());
    timers.advance(1ms);
    EXPECT_TRUE(vm.retryEnabled());

    // The retry opens the browser again; a failure to open is written and the retry comes back.
    opens = false;
    DebugLogCapture log;
    vm.openDownload(u"https://example.de/downloads"_qs);
    // The list counts calls of the opener, not successes: the second call is recorded although it
    // returns false.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(vm.downloadStarted());
    EXPECT_FALSE(vm.retryEnabled());
    EXPECT_TRUE(log.contains(u"Could not launch update URL"_qs));
    // The failed attempt also started a new 30 s wait, counted from the second press.
    timers.advance(30000ms);
    EXPECT_TRUE(vm.retryEnabled());
}

}  // namespace
}  // namespace halvex
