#include "ui/office/screens/patients/detail/appointmentdetail/report/report_view_model.h"

#include "core/clock.h"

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

// Before the cached row arrives, the start the opener showed decides whether a report completes.
TEST(ReportViewModelTest, OnlyAStartedPlannedAppointmentIsCompletedByItsReport) {
    const Timestamp now = Clock::now();
    const auto shown = [](const Timestamp& t) { return t.toLocal().toQDateTime().toString(u"dd.MM.yyyy HH:mm"_qs); };
    struct Case {
        const char* name;
        std::optional<Timestamp> start;
        const char16_t* status;
        bool completes;
    };
    for (const Case& c : {Case{"started an hour ago", ReportPage::startFrom(shown(now.addMicros(-3600'000'000LL))), u"planned", true},
                          Case{"tomorrow", ReportPage::startFrom(shown(now.addMicros(86400'000'000LL))), u"planned", false},
                          Case{"start unknown", ReportPage::startFrom(u"demnächst"_qs), u"planned", true},
                          Case{"tomorrow, completed already", ReportPage::startFrom(shown(now.addMicros(86400'000'000LL))),
                               u"completed", false}}) {
        SCOPED_TRACE(c.name);
        ReportViewModel vm({.appointmentId = 7, .appointmentStatus = QString::fromUtf16(c.status), .appointmentStart = c.start},
                           {});
        EXPECT_EQ(vm.marksCompleted(u"Gut mobilisiert."_qs), c.completes);
        EXPECT_FALSE(vm.marksCompleted(u"  "_qs));
    }
}

}  // namespace
}  // namespace halvex
