#include "ui/office/screens/patients/detail/appointmentdetail/report/report_view_model.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(ReportPageTest, TheTitleNamesTheDatesThatAreGiven) {
    struct Case {
        const char16_t* appointment;
        const char16_t* prescription;
        const char16_t* title;
    };
    for (const Case& c : {Case{u"", u"  ", u"Bericht"},
                          Case{u" ", u"02.03.2026", u"Bericht — Rezept 02.03.2026"},
                          Case{u"11.03.2026 10:00", u"", u"Bericht zum Termin 11.03.2026 10:00"},
                          Case{u" 11.03.2026 10:00 ", u"02.03.2026",
                               u"Bericht zum Termin 11.03.2026 10:00 · Rezept 02.03.2026"}}) {
        EXPECT_EQ(ReportPage::titleFor(QString::fromUtf16(c.appointment), QString::fromUtf16(c.prescription)),
                  QString::fromUtf16(c.title));
    }
}

}  // namespace
}  // namespace halvex
