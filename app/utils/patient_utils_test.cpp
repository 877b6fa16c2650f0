/*
 * Checks the search folding on a small table: "Müller" and "MÜLLER" must both give "mueller", and
 * the blanks around " mül " must survive, since callers do their own trimming.
 */
#include "utils/patient_utils.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(PatientUtils, NormalizeForSearchFoldsCaseAndUmlautsAndKeepsBlanks) {
    struct Case {
        QString in, out;
    };
    const std::vector<Case> cases = {
        {u"Müller"_qs, u"mueller"_qs},   {u"MÜLLER"_qs, u"mueller"_qs},   {u"Straße"_qs, u"strasse"_qs},
        {u"Öztürk Ärger"_qs, u"oeztuerk aerger"_qs}, {u" mül "_qs, u" muel "_qs}, {u""_qs, u""_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeForSearch(c.in), c.out) << c.in.toStdString();
}

}  // namespace
}  // namespace halvex
