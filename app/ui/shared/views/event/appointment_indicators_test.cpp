/*
 * Checks the indicator rules at a fixed moment, with the clock and the therapist session injected
 * through the environment. Each test builds a plain appointment, sets only the fields its rule
 * needs, and compares lists, counts and colours. The last test leaves the environment empty to
 * cover the fallback to the application clock and the service registry.
 */
#include "ui/shared/views/event/appointment_indicators.h"

#include "core/clock.h"
#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/main/main_nav_badges.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

namespace ic = indicator_icons;

// Wednesday, 11 March 2026, 15:00 local.
const Timestamp kNow = Timestamp::localFromParts(QDate(2026, 3, 11), QTime(15, 0));

Timestamp at(const QDate& day, int hour, int minute = 0) { return Timestamp::localFromParts(day, QTime(hour, minute)); }

// The creation time lies 30 days back, so the extra count for a recent creation stays out unless a
// test sets it.
AppointmentWithDetails appointment(const Timestamp& start, int minutes = 30, const char16_t* status = u"planned") {
    AppointmentWithDetails d;
    d.appointment.id = 7;
    d.appointment.patientId = 3;
    d.appointment.therapistId = 11;
    d.appointment.officeId = 1;
    d.appointment.start = start;
    d.appointment.end = start.addMicros(qint64(minutes) * 60'000'000);
    d.appointment.status = QString::fromUtf16(status);
    d.appointment.createdAt = kNow.addMicros(-30LL * 86'400'000'000LL);
    d.patient.id = 3;
    d.patient.firstName = u"Lena"_qs;
    d.patient.lastName = u"Wagner"_qs;
    d.therapist.id = 11;
    return d;
}

// Keeps the order, so the comparisons also check the fixed order of the kinds.
std::vector<int> icons(const std::vector<AppointmentIndicator>& list) {
    std::vector<int> out;
    for (const auto& i : list) out.push_back(i.icon);
    return out;
}

// Without a therapist it stands for a session that is not a therapist's. Id 11 owns the
// appointments built above, and any other id makes them foreign.
struct Rules {
    std::optional<qint64> therapist;
    AppointmentIndicators get() const {
        return AppointmentIndicators({.now = [] { return kNow; }, .activeTherapistId = [t = therapist] { return t; }});
    }
};

// The appointment ended at 13:30, before the fixed 15:00, and is still planned, so status and
// report are both open; the birth date on 11 March adds the third critical indicator.
TEST(AppointmentIndicatorsTest, TodaysPastAppointmentCountsEveryCriticalIndicatorOutsideATherapistSession) {
    AppointmentWithDetails d = appointment(at(kNow.date(), 13));
    d.patient.birthDate = Timestamp::localMidnight(QDate(1980, 3, 11));
    const auto rules = Rules{}.get();
    EXPECT_EQ(icons(rules.indicatorsFor(d)), (std::vector<int>{ic::kPastWithoutStatus, ic::kReportMissing, ic::kBirthday}));
    for (const auto& i : rules.indicatorsFor(d)) EXPECT_TRUE(rules.showsIndicatorRed(d, i)) << i.icon;
    EXPECT_EQ(rules.redIndicatorCount(d), 3);
    EXPECT_EQ(rules.badgeCountOf(rules.visibleIndicatorsFor(d), d), 3);
    EXPECT_EQ(rules.badgeColorOf(Qt::red, rules.visibleIndicatorsFor(d), d), QColor(Qt::red));

    // The own therapist: only the status and the report count; another therapist: nothing.
    const auto own = Rules{11}.get();
    EXPECT_EQ(own.redIndicatorCount(d), 2);
    // Index 2 is the birthday: critical, but not one of the therapist's own tasks.
    EXPECT_FALSE(own.showsIndicatorRed(d, own.indicatorsFor(d)[2]));
    const auto other = Rules{12}.get();
    EXPECT_TRUE(other.isForeignForActiveTherapist(d));
    EXPECT_FALSE(other.showsRedBadge(d));
    EXPECT_EQ(other.redIndicatorCount(d), 0);
    // The end lies in this week, so this goes through redIndicatorCount, which stops at the
    // foreign therapist.
    EXPECT_EQ(other.navBadgeRedIndicatorCount(d, kNow), 0);
    // Nothing red: the critical ones are counted, in teal.
    EXPECT_EQ(other.badgeCountOf(other.visibleIndicatorsFor(d), d), 3);
    // Teal and not green, because the three indicators are still critical though none is red.
    EXPECT_EQ(other.badgeColorOf(Qt::red, other.visibleIndicatorsFor(d), d), QColor::fromRgba(kStatusTeal));
}

// Completed, so the missing status is no issue and only the report is. The note and the
// first-appointment mark are in the full list but fall out of the visible one, since the
// appointment ended before today.
TEST(AppointmentIndicatorsTest, YesterdaysCompletedAppointmentWithoutReportKeepsOnlyTheReportTask) {
    AppointmentWithDetails d = appointment(at(kNow.date().addDays(-1), 9), 30, u"completed");
    d.appointment.note = u"  Rücken  "_qs;
    d.isFirstAppointment = true;
    const auto rules = Rules{}.get();
    EXPECT_EQ(icons(rules.indicatorsFor(d)), (std::vector<int>{ic::kReportMissing, ic::kNote, ic::kFirstAppointment}));
    EXPECT_TRUE(rules.isOlderPast(d));
    EXPECT_EQ(icons(rules.visibleIndicatorsFor(d)), (std::vector<int>{ic::kReportMissing}));
    EXPECT_EQ(rules.redIndicatorCount(d), 1);
    // With the report filled in, the last open task is gone.
    d.appointment.report = u"Befund besser"_qs;
    EXPECT_EQ(rules.redIndicatorCount(d), 0);
}

// Each case is a completed appointment without a report, which is worth 1 by itself; a held mail
// may add another. The rows sit on both sides of the limits at Monday and at Monday minus 14 days.
TEST(AppointmentIndicatorsTest, NavigationBadgeCountsTheCurrentWeekAndTheTwoWeeksBeforeIt) {
    // Monday of kNow's week is 9 March 2026.
    struct Case {
        QDate day;
        bool heldMail;
        int expected;
    } cases[] = {
        {QDate(2026, 3, 10), false, 1},  // this week
        {QDate(2026, 3, 9), false, 1},   // this week's Monday
        {QDate(2026, 3, 8), false, 1},   // the week before
        {QDate(2026, 2, 23), false, 1},  // Monday minus 14 days
        {QDate(2026, 2, 22), false, 0},  // older
        {QDate(2026, 3, 2), true, 1},    // the held mail no longer counts there
        {QDate(2026, 3, 10), true, 2},   // but does this week
    };
    const auto rules = Rules{}.get();
    for (const Case& c : cases) {
        AppointmentWithDetails d = appointment(at(c.day, 9), 30, u"completed");
        d.hasHeldMail = c.heldMail;
        EXPECT_EQ(rules.navBadgeRedIndicatorCount(d, kNow), c.expected) << c.day.toString().toStdString();
    }
}

TEST(AppointmentIndicatorsTest, FutureAppointmentsShowRedOnlyForAHeldMail) {
    AppointmentWithDetails d = appointment(at(QDate(2026, 4, 14), 10));
    // Critical, yet not red on a future date, hence the teal badge.
    d.anamnesisMissing = true;
    const auto rules = Rules{}.get();
    EXPECT_FALSE(rules.showsRedBadge(d));
    EXPECT_EQ(rules.redIndicatorCount(d), 0);
    EXPECT_EQ(rules.badgeColorOf(Qt::red, rules.visibleIndicatorsFor(d), d), QColor::fromRgba(kStatusTeal));
    d.hasHeldMail = true;
    EXPECT_TRUE(rules.showsRedBadge(d));
    EXPECT_EQ(rules.redIndicatorCount(d), 1);
    // A later week passes the same check as the current one, so the mail reaches the navigation
    // badge.
    EXPECT_EQ(rules.navBadgeRedIndicatorCount(d, kNow), 1);
    // Late cancelled: nothing visible, nothing red, whatever the mail.
    d.appointment.status = u"canceledLate"_qs;
    EXPECT_TRUE(rules.visibleIndicatorsFor(d).empty());
    EXPECT_EQ(rules.redIndicatorCount(d), 0);
    EXPECT_EQ(rules.navBadgeRedIndicatorCount(d, kNow), 0);
}

// A birth date of 29 February matches in 2028; in 2027 neither 28 February nor 1 March stands in
// for it.
TEST(AppointmentIndicatorsTest, BirthdaysMatchDayAndMonthOnly) {
    const auto rules = Rules{}.get();
    AppointmentWithDetails d = appointment(at(QDate(2028, 2, 29), 10));
    d.patient.birthDate = Timestamp::localMidnight(QDate(1996, 2, 29));
    EXPECT_TRUE(rules.isBirthdayOnDay(d));
    d.appointment.start = at(QDate(2027, 2, 28), 10);
    EXPECT_FALSE(rules.isBirthdayOnDay(d));
    d.appointment.start = at(QDate(2027, 3, 1), 10);
    EXPECT_FALSE(rules.isBirthdayOnDay(d));
    d.patient.birthDate.reset();
    EXPECT_FALSE(rules.isBirthdayOnDay(d));
}

TEST(AppointmentIndicatorsTest, PositionIndicatorsAndBlockers) {
    const auto rules = Rules{}.get();
    AppointmentWithDetails d = appointment(at(QDate(2026, 4, 14), 10));
    d.isFirstAppointment = d.isLastAppointment = true;
    // A planned appointment in the future raises no tasks, so the position mark is the only entry,
    // and being first and last does not produce two.
    ASSERT_EQ(rules.indicatorsFor(d).size(), 1u);
    EXPECT_EQ(rules.indicatorsFor(d)[0].tooltip, u"Einziger Termin dieses Patienten");
    d.isFirstAppointment = false;
    EXPECT_EQ(rules.indicatorsFor(d)[0].icon, ic::kLastAppointment);

    // Planned and over since 08:30, so without the blocker flag it would have a status and a
    // report task.
    AppointmentWithDetails blocker = appointment(at(kNow.date(), 8));
    blocker.appointment.blocker = true;
    blocker.appointment.note = u"  Fortbildung "_qs;
    blocker.hasHeldMail = true;  // never set for blockers; ignored all the same
    const auto list = rules.indicatorsFor(blocker);
    ASSERT_EQ(list.size(), 1u);
    // The whole value is compared, which also shows that the note was trimmed.
    EXPECT_EQ(list[0], (AppointmentIndicator{ic::kNote, AppointmentIndicatorPriority::normal, u"Fortbildung"_qs}));
    EXPECT_EQ(rules.redIndicatorCount(blocker), 0);
}

TEST(AppointmentIndicatorsTest, BadgeOverNormalIndicatorsIsGreenAndCountsARecentCreation) {
    AppointmentWithDetails d = appointment(at(QDate(2026, 4, 14), 10));
    d.appointment.homeVisit = true;
    d.appointment.note = u"Klingel defekt"_qs;
    const auto rules = Rules{}.get();
    const auto list = rules.visibleIndicatorsFor(d);
    ASSERT_EQ(icons(list), (std::vector<int>{ic::kHomeVisit, ic::kNote}));
    EXPECT_TRUE(list[0].rounded);
    EXPECT_EQ(rules.badgeCountOf(list, d), 2);
    EXPECT_EQ(rules.badgeColorOf(Qt::red, list, d), QColor::fromRgba(kStatusGreen));
    d.appointment.createdAt = kNow.addMicros(-10LL * 60'000'000);
    // Created ten minutes ago: nothing is critical, so the two indicators and the recent creation
    // make 3.
    EXPECT_EQ(rules.badgeCountOf(list, d), 3);
    // Created 180 minutes ago: no longer recent.
    d.appointment.createdAt = kNow.addMicros(-180LL * 60'000'000);
    EXPECT_EQ(rules.badgeCountOf(list, d), 2);
}

TEST(AppointmentIndicatorsTest, WithoutAnAppLockServiceNobodyIsTheActiveTherapist) {
    // A service registered in this process would answer instead of the empty registry and defeat
    // the test.
    if (ServiceRegistry::instance().isRegistered<AppLockService>()) GTEST_SKIP() << "an app lock is registered";
    // The rules below have no clock of their own and read the application clock, which must stand
    // still at the fixed moment.
    ScopedFixedClock clock(kNow);
    const AppointmentIndicators rules;
    EXPECT_FALSE(rules.isTherapistSession());
    EXPECT_TRUE(rules.countsForActiveUser(ic::kBirthday));
    // The shell's hook counts with these rules.
    AppointmentWithDetails d = appointment(at(kNow.date(), 13));
    // The missing status and the missing report of the appointment that ended at 13:30.
    EXPECT_EQ(MainNavBadgeRules().navBadgeRedIndicatorCount(d, kNow), 2);
}

}  // namespace
}  // namespace halvex
