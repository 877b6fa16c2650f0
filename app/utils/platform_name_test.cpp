#include "utils/platform_name.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The compile-time choice names the system the program really runs on.
TEST(PlatformNameTest, KeyAndLabelNameTheRunningSystem) {
    const QString kernel = QSysInfo::kernelType();
    const QString expected = kernel == u"winnt"_qs ? u"windows"_qs : kernel == u"darwin"_qs ? u"macos"_qs : kernel;
    EXPECT_EQ(QString::fromLatin1(platformKey()), expected);
    EXPECT_EQ(platformLabel().toLower(), expected);
}

}  // namespace
}  // namespace halvex
