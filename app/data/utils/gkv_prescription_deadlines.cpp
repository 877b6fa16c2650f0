/*
 * Turns a prescription and its appointment starts into German warning texts about statutory
 * deadlines. deadlineWarningsFor checks the preconditions, reduces the timestamps to local
 * calendar dates, sorts them and passes them as one Inputs value to the rule functions. Four rules
 * give at most one warning, as an optional; the frequency rule appends up to two to the list
 * itself. The rules share no state and don't see each other's results, so one prescription can
 * collect several warnings. deadlineWarningsForView then converts the list for the user interface.
 */
#include "data/utils/gkv_prescription_deadlines.h"

#include "data/billing/gkv/gkv_co_payment.h"

#include <QVariantMap>

#include <algorithm>
#include <map>

namespace halvex {

namespace {

// ---- The texts of the rules

const QString kStartNearTitle = u"Behandlungsbeginn läuft ab"_qs;
const QString kStartMissedTitle = u"Behandlungsbeginn versäumt"_qs;
const QString kNewPrescription = u"Die Verordnung ist damit ungültig — beim Arzt eine neue anfordern."_qs;
const QString kValidityEndedTitle = u"Verordnung abgelaufen"_qs;
const QString kValidityEndingTitle = u"Verordnung läuft ab"_qs;
const QString kGapTitle = u"Unterbrechung über 14 Tage"_qs;
const QString kGapNearTitle = u"Unterbrechung droht"_qs;
// An unfinished sentence without a trailing blank: the interruption texts append their own ending,
// which has to begin with one.
const QString kWithoutMark = u"Ohne Kennbuchstabe (T, K oder F) auf der Verordnung verliert sie"_qs;
const QString kExceededTitle = u"Frequenz überschritten"_qs;
const QString kShortTitle = u"Frequenz unterschritten"_qs;
// %LABEL% is replaced by the prescribed range, such as "2×" or "1–2×", before the text is shown.
const QString kFrequencyClosing =
    u"Verordnet sind %LABEL% pro Woche — Abweichungen nur nach Absprache mit dem Arzt und mit Vermerk auf der "
    u"Verordnung."_qs;
const QString kExemptionTitle = u"Befreiung zum Jahreswechsel prüfen"_qs;

// ---- Calendar dates

QDate dateOnly(const Timestamp& t) { return t.toLocal().date(); }

QString formatDate(const QDate& d) { return gkvFormatDate(Timestamp::localMidnight(d)); }

// The month index month + n − 1 split into years and a month; the day clamped into that month.
QDate addMonths(const QDate& d, int n) {
    // Counts months from zero, so that division gives the year and the remainder the month. 30
    // November 2025 plus 3: index 13, hence one year on and month 2, and day 30 is clamped to 28
    // February 2026. The second branch rounds down for a negative index, where plain integer
    // division would round towards zero.
    const int index = d.month() + n - 1;
    const int year = d.year() + (index >= 0 ? index / 12 : -((11 - index) / 12));
    const int month = ((index % 12) + 12) % 12 + 1;
    return QDate(year, month, std::min(d.day(), QDate(year, month, 1).daysInMonth()));
}

// What the rules read, built once per call of deadlineWarningsFor. It holds the prescription by
// reference, so it must not outlive that call. The rules take the first and last treatment day
// from the ends of `dates` and gaps from neighbours, so the ascending order is a precondition.
struct Inputs {
    const Prescription& prescription;
    PrescriptionFormType form;
    QDate issueDay;
    QDate today;
    std::vector<QDate> dates;  // ascending
    // 0 when the prescription names no number; no unit then counts as open.
    qint64 prescribed;
};

std::optional<GkvDeadlineWarning> startWarning(const Inputs& in) {
    // The form is tested before the urgent flag: discharge management keeps its 7 days even when
    // urgent. Issued on 1 March, the deadlines are 8 March for discharge management, 15 March if
    // urgent and 29 March otherwise.
    const int days = in.form == PrescriptionFormType::dischargeManagement ? 7 : in.prescription.urgent ? 14 : 28;
    const QDate deadline = in.issueDay.addDays(days);
    const bool none = in.dates.empty();
    // A first appointment on the deadline day itself is still in time.
    if (!none && !(in.dates.front() > deadline)) return std::nullopt;
    const bool expired = in.today > deadline;
    const QString d = formatDate(deadline);
    if (none) {
        // The count is negative once the deadline has passed, so this silences only deadlines more
        // than 7 days ahead, and the expired case gets through to the next test.
        if (in.today.daysTo(deadline) > 7) return std::nullopt;
        if (expired)
            return GkvDeadlineWarning{GkvDeadlineSeverity::expired, kStartMissedTitle,
                                      u"Die Behandlung hätte bis zum "_qs + d + u" beginnen müssen. "_qs + kNewPrescription};
        return GkvDeadlineWarning{GkvDeadlineSeverity::warning, kStartNearTitle,
                                  u"Die Behandlung muss bis zum "_qs + d +
                                      u" beginnen, sonst verliert die Verordnung ihre Gültigkeit."_qs};
    }
    const QString f = formatDate(in.dates.front());
    if (expired)
        return GkvDeadlineWarning{GkvDeadlineSeverity::expired, kStartMissedTitle,
                                  u"Die Behandlung hätte bis zum "_qs + d + u" beginnen müssen, der erste Termin liegt aber am "_qs +
                                      f + u". "_qs + kNewPrescription};
    // Without the 7-day window used above: a first appointment planned too late is reported at
    // once, however far off the deadline is.
    return GkvDeadlineWarning{GkvDeadlineSeverity::warning, kStartNearTitle,
                              u"Der erste Termin liegt am "_qs + f + u" und damit nach dem "_qs + d +
                                  u" — bis dahin muss die Behandlung begonnen haben, sonst verliert die Verordnung ihre "
                                  u"Gültigkeit."_qs};
}

// Last day on which the prescription is valid. Two forms count from the issue day and have an end
// even with no appointment. The standard and dentist forms count from the first appointment, so
// without one there is no end yet: up to 6 units give 3 months, more give 6. A first date of 31
// January thus ends on 30 April or 31 July.
std::optional<QDate> runtimeDeadline(const Inputs& in) {
    switch (in.form) {
    case PrescriptionFormType::statutoryBlanko: return in.issueDay.addDays(112);
    case PrescriptionFormType::dischargeManagement: return in.issueDay.addDays(12);
    case PrescriptionFormType::statutory:
    case PrescriptionFormType::dentist:
        if (in.dates.empty()) return std::nullopt;
        return addMonths(in.dates.front(), in.prescribed <= 6 ? 3 : 6);
    default: return std::nullopt;
    }
}

std::optional<GkvDeadlineWarning> validityWarning(const Inputs& in) {
    const auto end = runtimeDeadline(in);
    if (!end || in.today.daysTo(*end) > 7) return std::nullopt;
    // Goes below zero when more dates exist than units were prescribed, which is why the texts
    // test for `open < 1` and not for zero.
    const qint64 open = in.prescribed - qint64(in.dates.size());
    const QString r = formatDate(*end);
    if (in.today > *end)
        return GkvDeadlineWarning{GkvDeadlineSeverity::expired, kValidityEndedTitle,
                                  u"Die Verordnung war bis zum "_qs + r + u" gültig. "_qs +
                                      (open < 1 ? u"Weitere Termine sind nicht mehr abrechenbar."_qs
                                                : u"Die "_qs + QString::number(open) + u" offenen Einheiten verfallen."_qs)};
    return GkvDeadlineWarning{GkvDeadlineSeverity::warning, kValidityEndingTitle,
                              u"Die Verordnung ist bis zum "_qs + r + u" gültig. "_qs +
                                  (open < 1 ? u"Alle Termine sind geplant."_qs
                                            : u"Es sind noch "_qs + QString::number(open) + u" Einheiten offen."_qs)};
}

// Looks first for a gap between neighbouring dates, then at the time since the last one. The
// earliest gap over 14 days ends the search, so later gaps and the time since the last date go
// unreported while it exists.
std::optional<GkvDeadlineWarning> interruptionWarning(const Inputs& in) {
    if (in.form == PrescriptionFormType::statutoryBlanko || hasInterruptionMark(in.prescription.interruptionMark) ||
        in.dates.empty())
        return std::nullopt;
    for (std::size_t i = 1; i < in.dates.size(); ++i) {
        const QDate& a = in.dates[i - 1];
        const QDate& b = in.dates[i];
        const qint64 n = a.daysTo(b);
        if (n <= 14) continue;
        const QString days = QString::number(n);
        // An appointment today counts as having taken place, so its gap is final; only a later
        // date can still be moved and gives the milder warning.
        if (!(b > in.today))
            return GkvDeadlineWarning{GkvDeadlineSeverity::expired, kGapTitle,
                                      u"Zwischen dem "_qs + formatDate(a) + u" und dem "_qs + formatDate(b) + u" liegen "_qs +
                                          days + u" Tage. "_qs + kWithoutMark +
                                          u" für die restlichen Einheiten ihre Gültigkeit."_qs};
        return GkvDeadlineWarning{GkvDeadlineSeverity::warning, kGapNearTitle,
                                  u"Zwischen dem "_qs + formatDate(a) + u" und dem geplanten Termin am "_qs + formatDate(b) +
                                      u" lägen "_qs + days + u" Tage. "_qs + kWithoutMark +
                                      u" damit für die restlichen Einheiten ihre Gültigkeit — Termin vorziehen oder "
                                      u"Kennbuchstabe eintragen."_qs};
    }
    const QDate& last = in.dates.back();
    // The time since the last date matters only while units are left to plan and no appointment
    // lies ahead.
    if (!(qint64(in.dates.size()) < in.prescribed) || last > in.today) return std::nullopt;
    const qint64 n = last.daysTo(in.today);
    if (n > 14)
        return GkvDeadlineWarning{GkvDeadlineSeverity::expired, kGapTitle,
                                  u"Der letzte Termin war am "_qs + formatDate(last) + u", das sind "_qs + QString::number(n) +
                                      u" Tage. "_qs + kWithoutMark + u" für die restlichen Einheiten ihre Gültigkeit."_qs};
    // From day 7 to day 14 the next date can still keep the limit. With the last one on 1 June,
    // the warning starts on 8 June and names 15 June; from 16 June the branch above applies.
    if (n >= 7)
        return GkvDeadlineWarning{GkvDeadlineSeverity::warning, kGapNearTitle,
                                  u"Der nächste Termin muss bis zum "_qs + formatDate(last.addDays(14)) +
                                      u" stattfinden, sonst gilt die Behandlung als unterbrochen."_qs};
    return std::nullopt;
}

void frequencyWarnings(const Inputs& in, std::vector<GkvDeadlineWarning>& out) {
    const auto& p = in.prescription;
    // Without a positive minimum the rule is off, even if a maximum is set. The two dates required
    // here also guarantee that `perWeek` has a first and a last entry below.
    if (!p.frequencyPerWeekMin || *p.frequencyPerWeekMin <= 0 || in.dates.size() < 2) return;
    const qint64 min = *p.frequencyPerWeekMin;
    const qint64 max = p.frequencyPerWeekMax.value_or(min);
    if (max < min) return;
    std::map<QDate, qint64> perWeek;  // Monday → dates in that week, ascending by Monday
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Sunday 14 June 2026 moves back 6 days
    // to Monday 8 June. Two appointments on one day count twice.
    for (const QDate& d : in.dates) ++perWeek[d.addDays(1 - d.dayOfWeek())];
    std::vector<QDate> exceeded, shortWeeks;
    const QDate firstWeek = perWeek.begin()->first;
    const QDate lastWeek = perWeek.rbegin()->first;
    for (const auto& [monday, count] : perWeek) {
        if (count > max) exceeded.push_back(monday);
        // The first and last week may be only partly covered by the treatment, so they are never
        // reported as short; too many dates are reported there too.
        if (count < min && monday != firstWeek && monday != lastWeek) shortWeeks.push_back(monday);
    }
    const QString label = min == max ? QString::number(min) + u"×"_qs
                                     : QString::number(min) + u"–"_qs + QString::number(max) + u"×"_qs;
    // replace() changes the string in place, so it works on a copy of the constant.
    const QString closing = QString(kFrequencyClosing).replace(u"%LABEL%"_qs, label);
    const auto add = [&](const std::vector<QDate>& weeks, const QString& title, const QString& verdict) {
        if (weeks.empty()) return;
        const QString lead = weeks.size() == 1 ? u"In der Woche"_qs : u"In "_qs + QString::number(weeks.size()) + u" Wochen"_qs;
        QStringList list;
        for (const QDate& w : weeks) list << u"ab "_qs + formatDate(w);
        out.push_back({GkvDeadlineSeverity::warning, title,
                       lead + u" ("_qs + list.join(u", "_qs) + u") sind "_qs + verdict + u" Termine geplant als verordnet. "_qs +
                           closing});
    };
    add(exceeded, kExceededTitle, u"mehr"_qs);
    add(shortWeeks, kShortTitle, u"weniger"_qs);
}

std::optional<GkvDeadlineWarning> exemptionWarning(const Inputs& in,
                                                   const std::optional<Timestamp>& coPaymentExemptUntil) {
    if (in.prescription.coPaymentStatus != u"exempt"_qs || in.dates.size() < 2) return std::nullopt;
    const QDate& first = in.dates.front();
    const QDate& last = in.dates.back();
    // Only a treatment whose dates lie in different calendar years crosses a 1 January; the issue
    // date plays no part.
    if (last.year() <= first.year()) return std::nullopt;
    const QDate turn(last.year(), 1, 1);
    // An exemption that reaches 1 January or beyond silences the rule; a missing date counts as
    // not reaching it.
    if (coPaymentExemptUntil && !(dateOnly(*coPaymentExemptUntil) < turn)) return std::nullopt;
    if (in.today < turn.addDays(-7)) return std::nullopt;
    return GkvDeadlineWarning{GkvDeadlineSeverity::warning, kExemptionTitle,
                              u"Die Behandlung läuft über den 1. Januar, der Befreiungsausweis gilt aber je Kalenderjahr. Zum "_qs +
                                  formatDate(turn) +
                                  u" den neuen Ausweis zeigen lassen und die Gültigkeit beim Patienten eintragen — sonst ist "
                                  u"die Zuzahlung ab dann fällig."_qs};
}

}  // namespace

QString debugText(GkvDeadlineSeverity severity) {
    return severity == GkvDeadlineSeverity::warning ? u"GkvDeadlineSeverity.warning"_qs : u"GkvDeadlineSeverity.expired"_qs;
}

bool hasInterruptionMark(const std::optional<QString>& mark) {
    // A missing mark becomes an empty text and so matches no letter.
    const QString m = mark.value_or(QString()).trimmed().toUpper();
    return m == u"T" || m == u"K" || m == u"F";
}

std::vector<GkvDeadlineWarning> deadlineWarningsFor(const Prescription& prescription,
                                                    const std::vector<Timestamp>& appointmentStarts,
                                                    const std::optional<Timestamp>& coPaymentExemptUntil,
                                                    bool gkvEnabled, const Timestamp& now) {
    if (!gkvEnabled || prescription.isOrphan()) return {};
    const auto form = prescriptionFormTypeFromDbValue(prescription.formType);
    if (!form || !isGkvFormType(*form)) return {};
    // The prescription date stands in only when there is no issue date.
    const std::optional<Timestamp> base = prescription.issueDate ? prescription.issueDate : prescription.date;
    if (!base) return {};

    std::vector<QDate> dates;
    dates.reserve(appointmentStarts.size());
    for (const Timestamp& t : appointmentStarts) dates.push_back(dateOnly(t));
    // The callers may pass the starts in any order, but the rules rely on an ascending list.
    std::sort(dates.begin(), dates.end());
    // Initialised by position, so the values must follow the field order of Inputs. `dates` is
    // moved from and not to be used after this.
    const Inputs in{prescription, *form, dateOnly(*base), dateOnly(now), std::move(dates),
                    prescription.numberOfAppointments.value_or(0)};

    std::vector<GkvDeadlineWarning> out;
    const auto put = [&](std::optional<GkvDeadlineWarning> w) {
        if (w) out.push_back(std::move(*w));
    };
    put(startWarning(in));
    put(validityWarning(in));
    put(interruptionWarning(in));
    frequencyWarnings(in, out);
    put(exemptionWarning(in, coPaymentExemptUntil));
    return out;
}

QVariantList deadlineWarningsForView(const std::vector<GkvDeadlineWarning>& warnings) {
    QVariantList out;
    for (const auto& w : warnings)
        out.append(QVariantMap{{u"severity"_qs, w.severity == GkvDeadlineSeverity::expired ? u"expired"_qs : u"warning"_qs},
                               {u"title"_qs, w.title},
                               {u"text"_qs, w.text}});
    return out;
}

}  // namespace halvex
