/*
 * Tables of version pairs for the two comparison functions, which need no backend. isVersionLower
 * stops after three parts and answers yes or no; compareVersions goes through all parts and
 * returns -1, 0 or 1.
 */
#include "data/services/force_update/force_update_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(VersionCompareTest, TheGateComparesThreePartsAsNumbers) {
    struct Case {
        const char* installed;
        const char* other;
        bool lower;
    };
    for (const Case& c : {
             // Equal versions are not lower, so an installation exactly at the minimum passes the
             // gate.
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
    // "1.0.0.0.1" wins over "1.0" only in the fifth part, which isVersionLower would not reach.
    // "1.10.0" beats "1.9.9" because 10 > 9 as numbers, though not as text. An empty version is a
    // single part worth 0 and so equals "0".
    for (const Case& c : {Case{"1.0.52+81", "1.0.52", 0}, Case{"1.0", "1.0.1", -1}, Case{"1.10.0", "1.9.9", 1},
                          Case{"1.0.0.0.1", "1.0", 1}, Case{"", "0", 0}, Case{"2", "10", -1}}) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.result);
    }
}

}  // namespace
}  // namespace halvex
