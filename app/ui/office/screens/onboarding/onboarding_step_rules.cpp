#include "ui/office/screens/onboarding/onboarding_step_rules.h"

#include "data/services/app_lock/pin_rules.h"

#include <algorithm>

namespace halvex::onboarding {

// ---- PIN

std::optional<QString> pinIssue(const PinInputs& pin) {
    if (pin.empty()) return std::nullopt;
    const QString p = pin.pin.trimmed();
    if (!PinUtils::hasValidFormat(p, pin.length))
        return u"Der PIN muss "_qs + QString::number(pin.length) + u" Ziffern haben."_qs;
    if (const std::optional<QString> reason = PinUtils::weakPinReason(p)) return u"Zu einfach: "_qs + *reason;
    if (p != pin.confirm.trimmed()) return u"Beide Eingaben müssen übereinstimmen."_qs;
    return std::nullopt;
}

// ---- Summary

QString durationLabel(AppointmentDurationPreset preset, int slotMinutes) {
    const QString text = preset == AppointmentDurationPreset::basedOnTreatments ? u"Dynamisch je Behandlung"_qs
                                                                                : label(preset);
    return text + u" · Raster "_qs + QString::number(slotMinutes) + u" Min."_qs;
}

// The therapists entered, which the save batch creates; the answered team size only while none is.
QString teamLabel(const OnboardingState& state) {
    if (state.team != TeamChoice::team) return u"Alleine"_qs;
    const int entered = int(state.therapists.size());
    if (entered == 1) return u"Team · 1 Therapeut"_qs;
    const QString count = entered > 0 ? QString::number(entered)
                          : state.teamCount >= 5 ? u"5+"_qs
                                                 : QString::number(state.teamCount);
    return u"Team · "_qs + count + u" Therapeuten"_qs;
}

std::vector<SummaryRow> summaryRows(const OnboardingState& state, const QString& practiceName) {
    std::vector<SummaryRow> rows;
    const QString name = practiceName.trimmed();
    rows.push_back({u"practice"_qs, u"Praxis"_qs, name.isEmpty() ? u"Deine Praxis"_qs : name});
    if (state.salutationChosen)
        rows.push_back({u"salutation"_qs, u"Ansprache"_qs,
                        state.salutation == Salutation::formal ? u"Sie (formell)"_qs : u"Du (persönlich)"_qs});
    if (state.billing) {
        QString value;
        switch (*state.billing) {
            case BillingChoice::both: value = u"Gesetzlich und privat"_qs; break;
            case BillingChoice::privateOnly: value = u"Nur privat"_qs; break;
            case BillingChoice::statutoryOnly: value = u"Nur gesetzlich"_qs; break;
        }
        rows.push_back({u"billing"_qs, u"Abrechnung"_qs, value});
    }
    if (state.durationPreset)
        rows.push_back({u"duration"_qs, u"Termindauer"_qs, durationLabel(*state.durationPreset, state.slotMinutes)});
    if (state.team) rows.push_back({u"team"_qs, u"Team"_qs, teamLabel(state)});
    if (state.importResult && state.importResult->imported > 0)
        rows.push_back({u"patients"_qs, u"Patienten"_qs, QString::number(state.importResult->imported) + u" importiert"_qs});
    if (!state.calendarMatched.empty())
        rows.push_back({u"appointments"_qs, u"Termine"_qs,
                        QString::number(state.calendarMatched.size()) + u" übernommen"_qs});
    return rows;
}

// ---- Therapists

QString roleChipLabel(TherapistRole role, std::optional<GenderType> formGender) {
    return labelForGender(role, formGender);
}

QString therapistDetailLine(const OnboardingTherapist& therapist) {
    QStringList parts;
    if (therapist.gender == GenderType::male) parts << u"Männlich"_qs;
    else if (therapist.gender == GenderType::female) parts << u"Weiblich"_qs;
    QStringList roles;
    for (TherapistRole r : therapist.roles) roles << label(r);
    if (!roles.isEmpty()) parts << roles.join(u", "_qs);
    return parts.join(u" · "_qs);
}

bool leavesTherapistsStep(const OnboardingState& state) {
    if (state.team == TeamChoice::solo && !state.therapists.empty()) return true;
    if (state.team != TeamChoice::team) return false;
    if (state.teamCount >= 5) return false;
    return int(state.therapists.size()) >= state.teamCount;
}

QString therapistsEyebrow(const OnboardingState& state) {
    return state.therapists.empty() ? u"Dein Team"_qs : QString::number(state.therapists.size()) + u" angelegt"_qs;
}

QString therapistsTitle(const OnboardingState& state) {
    return state.team == TeamChoice::solo ? u"Lege dich als Therapeut an"_qs : u"Wer behandelt in deiner Praxis?"_qs;
}

QString therapistsDescription(const OnboardingState& state) {
    if (state.team == TeamChoice::solo)
        return u"Du arbeitest allein — trage dich selbst als behandelnde Person ein. Leer lassen und „Weiter\" überspringt."_qs;
    return u"Lege die Therapeuten nacheinander an — „Weiter\" speichert und zeigt den nächsten. Arbeitszeiten und "
           u"Leistungen ergänzt du später. Leer lassen und „Weiter\" überspringt."_qs;
}

// ---- Working hours

int minutesOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }

bool overlapsAny(const std::vector<TimeRange>& day, const TimeRange& range) {
    const int start = minutesOf(range.start), end = minutesOf(range.end);
    return std::any_of(day.begin(), day.end(), [&](const TimeRange& r) {
        return minutesOf(r.start) < end && start < minutesOf(r.end);
    });
}

std::optional<FormHours> withRange(const FormHours& form, int week, int weekday, const TimeRange& range) {
    const auto w = form.find(week);
    if (w != form.end()) {
        const auto d = w->second.find(weekday);
        if (d != w->second.end() && overlapsAny(d->second, range)) return std::nullopt;
    }
    FormHours copy = form;
    std::vector<TimeRange>& day = copy[week][weekday];
    day.push_back(range);
    std::stable_sort(day.begin(), day.end(),
                     [](const TimeRange& a, const TimeRange& b) { return minutesOf(a.start) < minutesOf(b.start); });
    return copy;
}

FormHours withoutRange(const FormHours& form, int week, int weekday, int position) {
    FormHours copy = form;
    const auto w = copy.find(week);
    if (w == copy.end()) return copy;
    const auto d = w->second.find(weekday);
    if (d == w->second.end() || position < 0 || position >= int(d->second.size())) return copy;
    d->second.erase(d->second.begin() + position);
    return copy;
}

FormHours copyWeeks(const FormHours& form, std::optional<int> maxWeeks) {
    FormHours out;
    for (const auto& [week, days] : form)
        if (!maxWeeks || week < *maxWeeks) out[week] = days;
    return out;
}

bool hasAnyHours(const FormHours& form) {
    for (const auto& [week, days] : form)
        for (const auto& [day, ranges] : days)
            if (!ranges.empty()) return true;
    return false;
}

int visibleDayCount(const FormHours& form, int rotationWeeks) {
    for (const auto& [week, days] : form) {
        if (week >= rotationWeeks) continue;
        for (int weekend : {5, 6})
            if (const auto d = days.find(weekend); d != days.end() && !d->second.empty()) return 7;
    }
    return 5;
}

std::optional<OnboardingWeekHours> weekFromFreeText(const WeekdayAvailability& parsed) {
    OnboardingWeekHours week;
    bool any = false;
    for (int day = 0; day < 7; ++day) {
        const auto it = parsed.find(day);
        week[day] = it == parsed.end() ? std::vector<TimeRange>{} : it->second;
        any = any || !week[day].empty();
    }
    // Words without any time are not working hours: the form stays as it was.
    if (!any) return std::nullopt;
    return week;
}

QString hoursEyebrow(const OnboardingState& state) {
    if (state.therapists.size() < 2) return u"Arbeitszeiten"_qs;
    return u"Therapeut "_qs + QString::number(state.hoursTherapistIndex + 1) + u" von "_qs +
           QString::number(state.therapists.size());
}

std::optional<OnboardingTherapist> hoursTherapist(const OnboardingState& state) {
    if (state.hoursTherapistIndex < 0 || state.hoursTherapistIndex >= int(state.therapists.size()))
        return std::nullopt;
    return state.therapists[std::size_t(state.hoursTherapistIndex)];
}

QString hoursTitle(const OnboardingState& state) {
    const std::optional<OnboardingTherapist> t = hoursTherapist(state);
    return u"Wann arbeitet "_qs + (t ? t->fullName() : u"dein Team"_qs) + u'?';
}

QString rangeText(const TimeRange& range) {
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(range.start.hour) + u':' + two(range.start.minute) + u'–' + two(range.end.hour) + u':' +
           two(range.end.minute);
}

}  // namespace halvex::onboarding
