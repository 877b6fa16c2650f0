/*
 * Binds one real and one invented zlib function, then tries a library that cannot be opened,
 * checking slot and failure text.
 */
#include "core/on_demand_library.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace halvex {
namespace {

TEST(OnDemandLibraryTest, BindsWhatItFindsAndNamesWhatItDoesNot) {
    OnDemandLibrary z(QStringLiteral("z"), 1);
    decltype(&zlibVersion) version = nullptr;
    z.bind(version, "zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), zlibVersion());
    EXPECT_TRUE(z.failure().isEmpty());

    // Starts out non-null, so the null afterwards proves that bind overwrites the slot even when
    // the lookup fails.
    decltype(&zlibVersion) missing = &zlibVersion;
    z.bind(missing, "zlibVersionThatIsNot");
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(z.failure().contains(u"zlibVersionThatIsNot"_qs)) << z.failure().toStdString();

    // Here the library itself does not load, so the failure text comes from QLibrary's
    // errorString().
    OnDemandLibrary absent(QStringLiteral("halvex-no-such-library"), 7);
    decltype(&zlibVersion) none = &zlibVersion;
    absent.bind(none, "zlibVersion");
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(absent.failure().isEmpty());
}

}  // namespace
}  // namespace halvex
