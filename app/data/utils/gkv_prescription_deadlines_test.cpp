/*
 * Checks the deadline rules from outside, through deadlineWarningsFor and the exact German texts
 * it gives. The helpers build a plain statutory prescription and appointments at 10:00, and
 * `warnings` asks for the result at 15:00 on a chosen day. Tables of cases then place that day on
 * both sides of each limit. As several rules can fire for one case, the tests pick the warnings of
 * their own rule by title; the last test looks at the whole list, its order and the preconditions.
 */
#include "data/utils/gkv_prescription_deadlines.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using S = GkvDeadlineSeverity;

// The hour is there to show that only the calendar date counts: issue dates lie at midnight,
// appointments at 10:00 and "now" at 15:00.
Timestamp day(const QDate& d, int hour = 10) { return Timestamp::localFromParts(d, QTime(hour, 0)); }

// A prescription with no frequency, mark, urgency or exemption set, so a test adds just what its
// rule needs. The default of 6 units is the largest number that still gives 3 months of validity.
// `form` is the text stored in the database, not the enum name.
Prescription statutory(QDate issue, qint64 count = 6, const char16_t* form = u"statutory") {
    Prescription p;
    p.createdAt = day(issue.addDays(-1));
    p.issueDate = Timestamp::localMidnight(issue);
    p.formType = QString::fromUtf16(form);
    p.numberOfAppointments = count;
    return p;
}

// Keeps the order and the duplicates of the list, so unsorted input reaches the code under test as
// written.
std::vector<Timestamp> starts(std::initializer_list<QDate> dates) {
    std::vector<Timestamp> out;
    for (const QDate& d : dates) out.push_back(day(d));
    return out;
}

// Dates from `first`, every `step` days.
std::vector<Timestamp> series(QDate first, int n, int step) {
    std::vector<Timestamp> out;
    for (int i = 0; i < n; ++i) out.push_back(day(first.addDays(qint64(i) * step)));
    return out;
}

// "Now" is 15:00, later than an appointment on the same day. A comparison of full timestamps would
// treat such a day as already over, while the rules must still count it as today.
std::vector<GkvDeadlineWarning> warnings(const Prescription& p, const std::vector<Timestamp>& dates, QDate today,
                                         std::optional<QDate> exemptUntil = std::nullopt, bool gkv = true) {
    std::optional<Timestamp> until;
    if (exemptUntil) until = Timestamp::localMidnight(*exemptUntil);
    return deadlineWarningsFor(p, dates, until, gkv, day(today, 15));
}

// The first warning with exactly this title, or nothing.
std::optional<GkvDeadlineWarning> titled(const std::vector<GkvDeadlineWarning>& list, const QString& title) {
    for (const auto& w : list)
        if (w.title == title) return w;
    return std::nullopt;
}

QStringList titles(const std::vector<GkvDeadlineWarning>& list) {
    QStringList out;
    for (const auto& w : list) out << w.title;
    return out;
}

// Repeats the wording of the rules, so a change there has to be made here too. This copy ends in a
// blank, hence the endings appended to it begin without one.
const QString kWithoutMark = u"Ohne Kennbuchstabe (T, K oder F) auf der Verordnung verliert sie "_qs;

// One case of a rule that gives at most one warning: none, or its severity and text.
struct RuleCase {
    // Shown by SCOPED_TRACE to tell which row of the table failed.
    const char* name;
    Prescription p;
    std::vector<Timestamp> dates;
    QDate today;
    // Empty when neither title of the rule may appear; `text` is then not looked at.
    std::optional<S> severity;
    QString text;
};

// The rule's warning is the one titled `near` (severity warning) or `passed` (severity expired).
void expectRule(const std::vector<RuleCase>& cases, const QString& near, const QString& passed) {
    // Warnings of other rules are ignored. The validity case with its only appointment on 30
    // November, for example, also has a long interruption by 25 February.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = warnings(c.p, c.dates, c.today);
        auto w = titled(list, near);
        if (!w) w = titled(list, passed);
        // The assertion leaves the function on a mismatch, so below it `w` and `c.severity` are
        // either both set or both empty and can be dereferenced after the `continue`.
        ASSERT_EQ(w.has_value(), c.severity.has_value());
        if (!w) continue;
        EXPECT_EQ(w->severity, *c.severity);
        // `w` may have been found under either title, so this also catches a title that doesn't
        // fit the severity.
        EXPECT_EQ(w->title, *c.severity == S::warning ? near : passed);
        EXPECT_EQ(w->text, c.text);
    }
}

TEST(GkvDeadlines, StartOfTreatment) {
    // 1 March plus 28 days. Counting in calendar days, the missing hour of that night must not
    // move the deadline.
    const QDate issue(2026, 3, 1);  // deadline 29 March 2026: the spring change of the clocks
    const auto plain = statutory(issue);
    auto urgent = plain;
    urgent.urgent = true;
    auto discharge = statutory(issue, 6, u"discharge_management");
    // Set on purpose: if the urgent flag won over the form, the deadline would be 15 March instead
    // of 8 March, and the case on 9 March would not be expired.
    discharge.urgent = true;
    // Without appointments the warning begins 7 days ahead: 21 March is 8 days away and silent, 22
    // March is 7. The deadline day still gives a warning, and only the next day is expired. With a
    // first appointment on 30 March the warning comes as early as 2 March, since no 7-day window
    // applies to a date planned too late.
    const std::vector<RuleCase> cases = {
        {"eight days before the deadline", plain, {}, QDate(2026, 3, 21), std::nullopt, {}},
        {"seven days before", plain, {}, QDate(2026, 3, 22), S::warning,
         u"Die Behandlung muss bis zum 29.03.2026 beginnen, sonst verliert die Verordnung ihre Gültigkeit."_qs},
        {"on the deadline day", plain, {}, QDate(2026, 3, 29), S::warning,
         u"Die Behandlung muss bis zum 29.03.2026 beginnen, sonst verliert die Verordnung ihre Gültigkeit."_qs},
        {"the day after", plain, {}, QDate(2026, 3, 30), S::expired,
         u"Die Behandlung hätte bis zum 29.03.2026 beginnen müssen. Die Verordnung ist damit ungültig — beim Arzt eine neue anfordern."_qs},
        {"urgent: 14 days", urgent, {}, QDate(2026, 3, 10), S::warning,
         u"Die Behandlung muss bis zum 15.03.2026 beginnen, sonst verliert die Verordnung ihre Gültigkeit."_qs},
        {"discharge management: 7 days, urgent or not", discharge, {}, QDate(2026, 3, 9), S::expired,
         u"Die Behandlung hätte bis zum 08.03.2026 beginnen müssen. Die Verordnung ist damit ungültig — beim Arzt eine neue anfordern."_qs},
        {"first appointment on the deadline day", plain, starts({QDate(2026, 3, 29)}), QDate(2026, 3, 2), std::nullopt, {}},
        {"first appointment a day late: at once", plain, starts({QDate(2026, 3, 30)}), QDate(2026, 3, 2), S::warning,
         u"Der erste Termin liegt am 30.03.2026 und damit nach dem 29.03.2026 — bis dahin muss die Behandlung begonnen haben, sonst verliert die Verordnung ihre Gültigkeit."_qs},
        {"first appointment late, deadline passed", plain, starts({QDate(2026, 4, 2)}), QDate(2026, 3, 31), S::expired,
         u"Die Behandlung hätte bis zum 29.03.2026 beginnen müssen, der erste Termin liegt aber am 02.04.2026. Die Verordnung ist damit ungültig — beim Arzt eine neue anfordern."_qs},
    };
    expectRule(cases, u"Behandlungsbeginn läuft ab"_qs, u"Behandlungsbeginn versäumt"_qs);
}

TEST(GkvDeadlines, PeriodOfValidity) {
    // Six and seven units lie on either side of the limit between 3 and 6 months. Counted from the
    // first appointment on 31 January, not from the issue day, they end on 30 April, clamped from
    // 31, and on 31 July.
    const auto six = statutory(QDate(2026, 1, 30), 6);
    const auto seven = statutory(QDate(2026, 1, 30), 7);
    // The standard forms need a first appointment to have an end, so the case without one stays
    // silent even in July. The blanko form doesn't: 5 January plus 112 days is 27 April, expired
    // on the 28th with 6 units open. Discharge management runs from 20 October to 1 November,
    // exactly 7 days after the chosen day. Open units are those prescribed less the dates planned,
    // so seven with six dates leave 1.
    const std::vector<RuleCase> cases = {
        {"six units from 31 January: 30 April, 8 days ahead", six, series(QDate(2026, 1, 31), 6, 7), QDate(2026, 4, 22),
         std::nullopt, {}},
        {"six units: 7 days ahead", six, series(QDate(2026, 1, 31), 6, 7), QDate(2026, 4, 23), S::warning,
         u"Die Verordnung ist bis zum 30.04.2026 gültig. Alle Termine sind geplant."_qs},
        {"six units: passed with nothing open", six, series(QDate(2026, 1, 31), 6, 7), QDate(2026, 5, 1), S::expired,
         u"Die Verordnung war bis zum 30.04.2026 gültig. Weitere Termine sind nicht mehr abrechenbar."_qs},
        {"seven units: six months, to 31 July", seven, series(QDate(2026, 1, 31), 6, 7), QDate(2026, 7, 25), S::warning,
         u"Die Verordnung ist bis zum 31.07.2026 gültig. Es sind noch 1 Einheiten offen."_qs},
        {"seven units: passed with one open", seven, series(QDate(2026, 1, 31), 6, 7), QDate(2026, 8, 1), S::expired,
         u"Die Verordnung war bis zum 31.07.2026 gültig. Die 1 offenen Einheiten verfallen."_qs},
        {"30 November plus 3 months: 28 February", statutory(QDate(2025, 11, 29), 6), starts({QDate(2025, 11, 30)}),
         QDate(2026, 2, 25), S::warning, u"Die Verordnung ist bis zum 28.02.2026 gültig. Es sind noch 5 Einheiten offen."_qs},
        {"into a leap year: 29 February", statutory(QDate(2027, 11, 29), 6), starts({QDate(2027, 11, 30)}),
         QDate(2028, 2, 29), S::warning, u"Die Verordnung ist bis zum 29.02.2028 gültig. Es sind noch 5 Einheiten offen."_qs},
        {"no appointment on a standard form", six, {}, QDate(2026, 7, 1), std::nullopt, {}},
        {"blanko: 112 days from the issue day", statutory(QDate(2026, 1, 5), 6, u"statutory_blanko"), {}, QDate(2026, 4, 28),
         S::expired, u"Die Verordnung war bis zum 27.04.2026 gültig. Die 6 offenen Einheiten verfallen."_qs},
        {"discharge management: 12 days", statutory(QDate(2026, 10, 20), 2, u"discharge_management"),
         starts({QDate(2026, 10, 22), QDate(2026, 10, 26)}), QDate(2026, 10, 25), S::warning,
         u"Die Verordnung ist bis zum 01.11.2026 gültig. Alle Termine sind geplant."_qs},
    };
    expectRule(cases, u"Verordnung läuft ab"_qs, u"Verordnung abgelaufen"_qs);

    // Ten units ending in five days: all planned, or two of twelve still open.
    const QDate first(2026, 1, 12);
    const QDate today(2026, 7, 7);  // ten units: six months from 12 January
    EXPECT_EQ(titled(warnings(statutory(QDate(2026, 1, 10), 10), series(first, 10, 7), today), u"Verordnung läuft ab"_qs)->text,
              u"Die Verordnung ist bis zum 12.07.2026 gültig. Alle Termine sind geplant."_qs);
    // The last date is 16 March, so with two units open the interruption rule fires as well; the
    // lookup by title keeps to the validity warning.
    EXPECT_EQ(titled(warnings(statutory(QDate(2026, 1, 10), 12), series(first, 10, 7), today),
                     u"Verordnung läuft ab"_qs)
                  ->text,
              u"Die Verordnung ist bis zum 12.07.2026 gültig. Es sind noch 2 Einheiten offen."_qs);
}

TEST(GkvDeadlines, InterruptionOfMoreThanFourteenCalendarDays) {
    auto marked = [](const char16_t* mark) {
        // Two units for two dates: nothing is left to plan, so only the gap between the dates can
        // give a warning.
        auto p = statutory(QDate(2026, 5, 30), 2);
        p.interruptionMark = QString::fromUtf16(mark);
        return p;
    };
    // From 1 to 16 June are 15 days, one too many; to 15 June they are 14 and allowed. The same
    // gap is only a warning on 10 June, when its second date still lies ahead. Across the spring
    // change 15 calendar days last an hour less than 15 times 24 hours, and counting full days of
    // elapsed time would give 14. The cases with a single date test the time since the last
    // appointment: silent after 6 days, a warning after 7, expired after 15, and silent when no
    // unit is open or the date is still to come.
    const std::vector<RuleCase> cases = {
        {"1 and 16 June, both past", statutory(QDate(2026, 5, 30), 2), starts({QDate(2026, 6, 1), QDate(2026, 6, 16)}),
         QDate(2026, 6, 20), S::expired,
         u"Zwischen dem 01.06.2026 und dem 16.06.2026 liegen 15 Tage. "_qs + kWithoutMark +
             u"für die restlichen Einheiten ihre Gültigkeit."_qs},
        {"with the mark K", marked(u"K"), starts({QDate(2026, 6, 1), QDate(2026, 6, 16)}), QDate(2026, 6, 20), std::nullopt, {}},
        {"with the mark in lower case and blanks", marked(u" k "), starts({QDate(2026, 6, 1), QDate(2026, 6, 16)}),
         QDate(2026, 6, 20), std::nullopt, {}},
        {"another letter is no mark", marked(u"X"), starts({QDate(2026, 6, 1), QDate(2026, 6, 16)}), QDate(2026, 6, 20),
         S::expired, u"Zwischen dem 01.06.2026 und dem 16.06.2026 liegen 15 Tage. "_qs + kWithoutMark +
                         u"für die restlichen Einheiten ihre Gültigkeit."_qs},
        {"14 days, all planned", statutory(QDate(2026, 5, 30), 2), starts({QDate(2026, 6, 1), QDate(2026, 6, 15)}),
         QDate(2026, 6, 20), std::nullopt, {}},
        {"a planned gap", statutory(QDate(2026, 5, 30), 2), starts({QDate(2026, 6, 1), QDate(2026, 6, 16)}),
         QDate(2026, 6, 10), S::warning,
         u"Zwischen dem 01.06.2026 und dem geplanten Termin am 16.06.2026 lägen 15 Tage. "_qs + kWithoutMark +
             u"damit für die restlichen Einheiten ihre Gültigkeit — Termin vorziehen oder Kennbuchstabe eintragen."_qs},
        {"15 calendar days across the spring change", statutory(QDate(2026, 3, 20), 2),
         starts({QDate(2026, 3, 22), QDate(2026, 4, 6)}), QDate(2026, 4, 8), S::expired,
         u"Zwischen dem 22.03.2026 und dem 06.04.2026 liegen 15 Tage. "_qs + kWithoutMark +
             u"für die restlichen Einheiten ihre Gültigkeit."_qs},
        {"14 calendar days across the autumn change", statutory(QDate(2026, 10, 18), 2),
         starts({QDate(2026, 10, 20), QDate(2026, 11, 3)}), QDate(2026, 11, 5), std::nullopt, {}},
        {"blanko has no interruption rule", statutory(QDate(2026, 5, 30), 2, u"statutory_blanko"),
         starts({QDate(2026, 6, 1), QDate(2026, 6, 16)}), QDate(2026, 6, 20), std::nullopt, {}},
        {"last appointment 7 days ago, units to plan", statutory(QDate(2026, 5, 30), 6), starts({QDate(2026, 6, 1)}),
         QDate(2026, 6, 8), S::warning,
         u"Der nächste Termin muss bis zum 15.06.2026 stattfinden, sonst gilt die Behandlung als unterbrochen."_qs},
        {"6 days ago", statutory(QDate(2026, 5, 30), 6), starts({QDate(2026, 6, 1)}), QDate(2026, 6, 7), std::nullopt, {}},
        {"15 days ago", statutory(QDate(2026, 5, 30), 6), starts({QDate(2026, 6, 1)}), QDate(2026, 6, 16), S::expired,
         u"Der letzte Termin war am 01.06.2026, das sind 15 Tage. "_qs + kWithoutMark +
             u"für die restlichen Einheiten ihre Gültigkeit."_qs},
        {"15 days ago but all planned", statutory(QDate(2026, 5, 30), 1), starts({QDate(2026, 6, 1)}), QDate(2026, 6, 16),
         std::nullopt, {}},
        {"last appointment still ahead", statutory(QDate(2026, 5, 30), 6), starts({QDate(2026, 6, 20)}), QDate(2026, 6, 16),
         std::nullopt, {}},
    };
    expectRule(cases, u"Unterbrechung droht"_qs, u"Unterbrechung über 14 Tage"_qs);
}

TEST(GkvDeadlines, FrequencyPerWeek) {
    // Seven units, as many as there are dates below. An empty maximum means that the minimum is
    // also the maximum.
    const auto prescribed = [](std::optional<qint64> min, std::optional<qint64> max) {
        auto p = statutory(QDate(2026, 6, 1), 7);
        p.frequencyPerWeekMin = min;
        p.frequencyPerWeekMax = max;
        return p;
    };
    // Weeks from Monday 1 June 2026 counting 1, 3, 1, 2 (the 2 on one day twice).
    const auto dates = starts({QDate(2026, 6, 3), QDate(2026, 6, 8), QDate(2026, 6, 10), QDate(2026, 6, 14),
                               QDate(2026, 6, 17), QDate(2026, 6, 22), QDate(2026, 6, 22)});
    // Lies before all the dates; the frequency rule itself doesn't look at today.
    const QDate today(2026, 6, 2);
    const QString closing2 =
        u"Verordnet sind 2× pro Woche — Abweichungen nur nach Absprache mit dem Arzt und mit Vermerk auf der Verordnung."_qs;
    struct Case {
        const char* name;
        Prescription p;
        // In the order in which the rule adds them, exceeded before short; empty when it must stay
        // silent.
        std::vector<std::pair<QString, QString>> expected;  // title, text
    };
    // With 2× the week from 8 June has 3 dates and is exceeded, the week from 15 June has 1 and is
    // short; the week from 1 June also has 1 but is the first. With 1× the last week, from 22
    // June, is exceeded by its two dates: the exception for the first and last week covers only
    // short ones. A maximum below the minimum, a missing minimum and a minimum of zero each switch
    // the rule off, although one week has 3 dates.
    const std::vector<Case> cases = {
        {"2×: week 2 exceeded, week 3 short, the first not",
         prescribed(2, std::nullopt),
         {{u"Frequenz überschritten"_qs,
           u"In der Woche (ab 08.06.2026) sind mehr Termine geplant als verordnet. "_qs + closing2},
          {u"Frequenz unterschritten"_qs,
           u"In der Woche (ab 15.06.2026) sind weniger Termine geplant als verordnet. "_qs + closing2}}},
        {"1–2×: only week 2",
         prescribed(1, 2),
         {{u"Frequenz überschritten"_qs,
           u"In der Woche (ab 08.06.2026) sind mehr Termine geplant als verordnet. Verordnet sind 1–2× pro Woche — "
           u"Abweichungen nur nach Absprache mit dem Arzt und mit Vermerk auf der Verordnung."_qs}}},
        {"1×: two weeks exceeded",
         prescribed(1, 1),
         {{u"Frequenz überschritten"_qs,
           u"In 2 Wochen (ab 08.06.2026, ab 22.06.2026) sind mehr Termine geplant als verordnet. Verordnet sind 1× pro "
           u"Woche — Abweichungen nur nach Absprache mit dem Arzt und mit Vermerk auf der Verordnung."_qs}}},
        {"maximum below the minimum", prescribed(3, 2), {}},
        {"no minimum", prescribed(std::nullopt, 2), {}},
        {"minimum zero", prescribed(0, 2), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, QString>> got;
        // Gathers both frequency titles by their common beginning, so a warning too many fails the
        // comparison as well as one missing.
        for (const auto& w : warnings(c.p, dates, today))
            if (w.title.startsWith(u"Frequenz")) {
                EXPECT_EQ(w.severity, S::warning);
                got.emplace_back(w.title, w.text);
            }
        EXPECT_EQ(got, c.expected);
    }
    // The whole list is empty here, not just the frequency part: the treatment starts in time, its
    // validity runs to December and the date still lies ahead.
    EXPECT_TRUE(warnings(prescribed(2, 2), starts({QDate(2026, 6, 3)}), today).empty());  // fewer than two dates
}

TEST(GkvDeadlines, CoPaymentExemptionAtTheTurnOfTheYear) {
    auto exempt = statutory(QDate(2025, 12, 27), 2);
    exempt.coPaymentStatus = u"exempt"_qs;
    auto otherCase = exempt;
    // The status is compared exactly, so a capital letter is enough for it not to count as exempt.
    otherCase.coPaymentStatus = u"Exempt"_qs;
    // One date on each side of 1 January 2026, the day from which a new exemption is needed.
    const auto dates = starts({QDate(2025, 12, 29), QDate(2026, 1, 5)});
    struct Case {
        const char* name;
        Prescription p;
        QDate today;
        std::optional<QDate> exemptUntil;
        bool shown;
    };
    // The warning starts 7 days before 1 January: 24 December is silent, 25 December is not, and
    // it goes on after the new year. An exemption ending on 31 December doesn't reach the turn,
    // while one ending on 1 January does and silences the rule. Without an end date the warning is
    // shown.
    const std::vector<Case> cases = {
        {"24 December", exempt, QDate(2025, 12, 24), QDate(2025, 12, 31), false},
        {"from 25 December", exempt, QDate(2025, 12, 25), QDate(2025, 12, 31), true},
        {"after new year", exempt, QDate(2026, 1, 3), QDate(2025, 12, 31), true},
        {"no exemption date", exempt, QDate(2026, 1, 3), std::nullopt, true},
        {"covers the new year", exempt, QDate(2026, 1, 3), QDate(2026, 12, 31), false},
        {"exactly from 1 January", exempt, QDate(2026, 1, 3), QDate(2026, 1, 1), false},
        {"status in other case", otherCase, QDate(2026, 1, 3), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = titled(warnings(c.p, dates, c.today, c.exemptUntil), u"Befreiung zum Jahreswechsel prüfen"_qs);
        ASSERT_EQ(w.has_value(), c.shown);
        if (!w) continue;
        EXPECT_EQ(w->severity, S::warning);
        EXPECT_EQ(w->text, u"Die Behandlung läuft über den 1. Januar, der Befreiungsausweis gilt aber je Kalenderjahr. Zum "
                           u"01.01.2026 den neuen Ausweis zeigen lassen und die Gültigkeit beim Patienten eintragen — sonst "
                           u"ist die Zuzahlung ab dann fällig."_qs);
    }
    // Issued in December 2025, but both appointments are in 2026: the years of the appointments
    // decide, not that of the issue date.
    EXPECT_FALSE(titled(warnings(exempt, starts({QDate(2026, 1, 2), QDate(2026, 1, 5)}), QDate(2026, 1, 3)),
                        u"Befreiung zum Jahreswechsel prüfen"_qs));  // within one year
}

TEST(GkvDeadlines, AllRulesInTheirOrderAndThePreconditions) {
    // Discharge management issued 1 December 2025: every rule fires on 5 January 2026.
    auto p = statutory(QDate(2025, 12, 1), 6, u"discharge_management");
    // No maximum is set, so exactly 2 a week are prescribed. The week from 15 December has 1 date
    // and is short, the one from 29 December has 3 and is exceeded; the week from 8 December has 2
    // and fits.
    p.frequencyPerWeekMin = 2;
    p.coPaymentStatus = u"exempt"_qs;
    // Deliberately out of order. Sorted, the first date is 10 December, after the start deadline
    // of 8 December, and the gap from 16 to 31 December is the only one over 14 days. Validity
    // ended on 13 December, and the dates fall in two calendar years.
    const auto dates = starts({QDate(2026, 1, 2), QDate(2025, 12, 10), QDate(2025, 12, 11), QDate(2025, 12, 16),
                               QDate(2025, 12, 31), QDate(2026, 1, 1)});
    const QDate today(2026, 1, 5);
    const auto list = warnings(p, dates, today);
    EXPECT_EQ(titles(list), (QStringList{u"Behandlungsbeginn versäumt"_qs, u"Verordnung abgelaufen"_qs,
                                         u"Unterbrechung über 14 Tage"_qs, u"Frequenz überschritten"_qs,
                                         u"Frequenz unterschritten"_qs, u"Befreiung zum Jahreswechsel prüfen"_qs}));
    std::vector<S> severities;
    for (const auto& w : list) severities.push_back(w.severity);
    EXPECT_EQ(severities, (std::vector<S>{S::expired, S::expired, S::expired, S::warning, S::warning, S::warning}));
    EXPECT_EQ(list[2].text, u"Zwischen dem 16.12.2025 und dem 31.12.2025 liegen 15 Tage. "_qs + kWithoutMark +
                                u"für die restlichen Einheiten ihre Gültigkeit."_qs);

    struct Case {
        const char* name;
        Prescription p;
        bool gkv;
    };
    // Each of these copies differs from `p` in one respect. As `p` sets off every rule, an empty
    // list can come only from that change.
    auto orphan = p;
    // The capital letter and the blanks are part of the case: the type has to be recognised as an
    // orphan in spite of them.
    orphan.type = u" Orphan "_qs;
    auto privateForm = p;
    privateForm.formType = u"private"_qs;
    auto unknownForm = p;
    unknownForm.formType = u"formular"_qs;
    auto noDates = p;
    // The creation time set by `statutory` remains, so the case also shows that it doesn't serve
    // as a base date.
    noDates.issueDate.reset();
    const std::vector<Case> none = {{"GKV switched off", p, false},
                                    {"orphan", orphan, true},
                                    {"private form", privateForm, true},
                                    {"unknown form", unknownForm, true},
                                    {"no issue or prescription date", noDates, true}};
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(warnings(c.p, dates, today, std::nullopt, c.gkv).empty());
    }
    // Without issue date the prescription date is the base.
    auto byDate = noDates;
    // The same day as the issue date of `p`, so the rules must give the same titles.
    byDate.date = Timestamp::localMidnight(QDate(2025, 12, 1));
    EXPECT_EQ(titles(warnings(byDate, dates, today)), titles(list));

    EXPECT_EQ(debugText(S::warning), u"GkvDeadlineSeverity.warning"_qs);
    EXPECT_EQ(debugText(S::expired), u"GkvDeadlineSeverity.expired"_qs);
    const auto view = deadlineWarningsForView(list);
    // Stops the test before the indexing below if the number is wrong.
    ASSERT_EQ(view.size(), 6);
    // The view keeps the order of the list: the first entry is the missed start, the last the
    // exemption warning.
    EXPECT_EQ(view[0].toMap().value(u"severity"_qs), u"expired"_qs);
    EXPECT_EQ(view[5].toMap().value(u"severity"_qs), u"warning"_qs);
    EXPECT_EQ(view[5].toMap().value(u"title"_qs), u"Befreiung zum Jahreswechsel prüfen"_qs);
}

}  // namespace
}  // namespace halvex
