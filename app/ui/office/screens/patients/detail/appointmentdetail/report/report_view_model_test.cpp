#include "ui/office/screens/patients/detail/appointmentdetail/report/report_view_model.h"

#include "core/clock.h"
#include "test_support/held_waits.h"
#include "test_support/recording_toasts.h"

#include <gtest/gtest.h>

#include <memory>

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

// The page the save was started on may go while the row is written: the row is still written, nothing is
// told on the gone page or on an object that took its memory, and the page is not asked to close.
TEST(ReportViewModelTest, ASaveAnsweredAfterItsPageWentIsWrittenAndToldNowhere) {
    test::RecordingToasts toasts;
    test::HeldWaits waits(1);
    int writes = 0;
    ReportViewModel vm({.appointmentId = 7, .appointmentStatus = u"completed"_qs},
                       {.updateAppointment = [&](qint64, Json) -> QCoro::Task<UpdateResult> {
                            co_await waits.pass();
                            ++writes;
                            co_return UpdateResult::Updated;
                        },
                        .toast = &toasts});
    bool closed = false;
    QObject::connect(&vm, &ReportViewModel::closeRequested, [&] { closed = true; });
    auto page = std::make_unique<QObject>();
    auto saving = vm.saveReport(page.get());
    ASSERT_TRUE(waits.reached(saving));
    page.reset();
    const auto reused = std::make_unique<QObject>();  // likely in the freed page's memory
    waits.release();
    test::spinUntil([&] { return saving.isReady(); });
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(toasts.shown.empty());
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace halvex
