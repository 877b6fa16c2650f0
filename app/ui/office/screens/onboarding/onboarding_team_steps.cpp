// The wizard's team steps: the therapist form with its picture, name suggestion, gender and roles and
// the list of therapists entered; then each therapist's working hours with their rotation, the hand
// entries and the free-text fill.
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "ui/office/screens/onboarding/onboarding_step_rules.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"
#include "utils/date_time_formatting.h"

#include <QMimeDatabase>
#include <QVariantMap>

#include <algorithm>

namespace halvex {

namespace {

// "data:" address of picture bytes, for the views.
QString dataAddress(const QByteArray& bytes) {
    // The type is detected from the content, not from the extension kept beside the picture.
    // Base64 is pure ASCII, so the Latin-1 conversion loses nothing.
    const QString mime = QMimeDatabase().mimeTypeForData(bytes).name();
    return u"data:"_qs + mime + u";base64,"_qs + QString::fromLatin1(bytes.toBase64());
}

// Splits minutes since midnight into hour and minute: 570 becomes 09:30, since 570 / 60 is 9 and
// 570 % 60 is 30. The values are not checked here.
TimeRange rangeOfMinutes(int start, int end) {
    return TimeRange{.start = {start / 60, start % 60}, .end = {end / 60, end % 60}};
}

}  // namespace

// ---- Therapists

void OnboardingViewModel::advanceTherapists() {
    const QString first = m_therapistFirstName->text().trimmed();
    const QString last = m_therapistLastName->text().trimmed();
    // A form without any name means that nobody else is to be entered, so the step is left and
    // nothing is added to the list.
    if (first.isEmpty() && last.isEmpty()) {
        next();
        return;
    }
    // A therapist is saved with a first name, here as on the therapist's page.
    if (first.isEmpty()) {
        m_therapistFirstNameError = u"Vorname ist ein Pflichtfeld"_qs;
        notifyStateChanged();
        return;
    }
    m_therapistFirstNameError.clear();
    OnboardingState s = state();
    // First and last name together identify a therapist, regardless of case: "anna berg" matches a
    // listed "Anna Berg". In that case the list stays as it is, but the form is still cleared and
    // the wizard carries on.
    const bool known = std::any_of(s.therapists.begin(), s.therapists.end(), [&](const OnboardingTherapist& t) {
        return t.firstName.toLower() == first.toLower() && t.lastName.toLower() == last.toLower();
    });
    if (!known) {
        // The local id comes from a running counter rather than the list position, so stored hours
        // stay with their therapist when an earlier entry is removed.
        s.therapists.push_back(OnboardingTherapist{.localId = s.nextTherapistLocalId++,
                                                   .firstName = first,
                                                   .lastName = last,
                                                   .gender = s.formGender,
                                                   .roles = s.formRoles,
                                                   .imageBytes = s.formImageBytes,
                                                   .imageExtension = s.formImageExtension});
    }
    // Counts the forms sent off, not the list entries, so it also rises for a name already listed.
    // It is part of bodyKey, which gives the fresh form a new identity.
    s.therapistIndex += 1;
    s.formGender.reset();
    s.formRoles = {TherapistRole::physiotherapist};
    s.formImageBytes.reset();
    s.formImageExtension = u"png"_qs;
    // Decided on the copy, which already holds the new therapist, and before that copy is moved
    // into the state.
    const bool leave = onboarding::leavesTherapistsStep(s);
    m_therapistFirstName->clear();
    m_therapistLastName->clear();
    setState(std::move(s));
    // next() takes no arguments, so the new list has to be in the state first: the working-hours
    // step is active only while at least one therapist is stored.
    if (leave) next();
}

// Positions outside the list are ignored. Removing entry 0 while the hours of entry 2 are on
// screen moves the index to 1, the same person. Removing the entry on screen leaves the index
// alone, which then points at the one that follows, if there is one.
void OnboardingViewModel::removeTherapist(int position) {
    OnboardingState s = state();
    if (position < 0 || position >= int(s.therapists.size())) return;
    s.therapists.erase(s.therapists.begin() + position);
    // The hours are keyed by the therapist's own id; the form on screen stays with its therapist.
    if (position < s.hoursTherapistIndex) s.hoursTherapistIndex -= 1;
    setState(std::move(s));
}

void OnboardingViewModel::toggleFormRole(TherapistRole role) {
    OnboardingState s = state();
    const auto it = std::find(s.formRoles.begin(), s.formRoles.end(), role);
    // A newly chosen role goes to the end, so the list keeps the order of selection; the last role
    // can be switched off too, leaving the list empty.
    if (it == s.formRoles.end()) s.formRoles.push_back(role);
    else s.formRoles.erase(it);
    setState(std::move(s));
}

void OnboardingViewModel::setFormGender(GenderType gender) {
    OnboardingState s = state();
    s.formGender = gender;
    setState(std::move(s));
}

// The handle is dropped on purpose of the call being fire-and-forget: a QCoro task starts at once
// and runs on without it, which is why the coroutine guards its owner itself.
void OnboardingViewModel::pickFormImage() { auto task = pickFormImageTask(); }

QCoro::Task<void> OnboardingViewModel::pickFormImageTask() {
    if (!m_deps.pickImage) co_return;
    // The guard, the toast reference and the context are taken before the wait, because the view
    // model may be gone when the coroutine resumes. The error toast below uses only these locals
    // and so needs no living owner.
    OwnerGuard<OnboardingViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const std::optional<PickedImage> picked = co_await m_deps.pickImage();
    // No result ends quietly, whereas a picked image without bytes is reported as unreadable.
    if (!picked) co_return;
    if (picked->bytes.isEmpty()) {
        toasts->logError(where, u"Bild konnte nicht gelesen werden."_qs);
        co_return;
    }
    // From here on members are used, so the owner must still exist and not be disposed. The guard
    // is tested first, since isDisposed is itself a call on the object.
    if (!self || isDisposed()) co_return;
    // The state is copied after the wait, not before, so that changes made to the form while the
    // picker was open are not overwritten.
    OnboardingState s = state();
    s.formImageBytes = picked->bytes;
    s.formImageExtension = picked->extension.toLower();
    setState(std::move(s));
}

void OnboardingViewModel::takeFormPhoto() { auto task = takeFormPhotoTask(); }

QCoro::Task<void> OnboardingViewModel::takeFormPhotoTask() {
    if (!m_deps.takePhoto) co_return;
    OwnerGuard<OnboardingViewModel> self(this);
    const std::optional<QByteArray> photo = co_await m_deps.takePhoto();
    // A missing and an empty photo are treated alike: the form keeps the picture it had, and no
    // message appears.
    if (!self || isDisposed() || !photo || photo->isEmpty()) co_return;
    setFormImageBytes(*photo);
}

void OnboardingViewModel::setFormImageBytes(QByteArray bytes) {
    OnboardingState s = state();
    s.formImageBytes = std::move(bytes);
    // Bytes passed in here come without an extension, so this sets one in place of what an earlier
    // picked file may have left.
    s.formImageExtension = u"jpg"_qs;
    setState(std::move(s));
}

void OnboardingViewModel::removeFormImage() {
    OnboardingState s = state();
    // The extension may stay behind, as it has no use without bytes and both ways of setting a
    // picture write their own.
    s.formImageBytes.reset();
    setState(std::move(s));
}

void OnboardingViewModel::selectTherapistFirstName(const QString& name) {
    m_therapistFirstName->setText(name);
    // Cleared after the text is set, so that a suggestion stored in the course of the text change
    // does not remain either.
    m_therapistNameSuggestion.reset();
    notifyStateChanged();
}

void OnboardingViewModel::updateTherapistNameSuggestion() {
    const std::optional<QString> suggestion = m_names.getAutocompleteSuggestion(m_therapistFirstName->text());
    // Once the first name is no longer blank, the required-field error goes away. This case
    // notifies even when the suggestion is unchanged, because the check further down would
    // otherwise return and leave the old error on screen.
    if (!m_therapistFirstNameError.isEmpty() && !m_therapistFirstName->text().trimmed().isEmpty()) {
        m_therapistFirstNameError.clear();
        m_therapistNameSuggestion = suggestion;
        notifyStateChanged();
        return;
    }
    if (suggestion == m_therapistNameSuggestion) return;
    m_therapistNameSuggestion = suggestion;
    notifyStateChanged();
}

QStringList OnboardingViewModel::therapistNameSuggestions() const {
    return m_therapistNameSuggestion ? QStringList{*m_therapistNameSuggestion} : QStringList{};
}

QVariantList OnboardingViewModel::therapistRows() const {
    QVariantList rows;
    // Rows follow the order of the list, so a row's index is the position removeTherapist expects.
    for (const OnboardingTherapist& t : state().therapists)
        rows << QVariantMap{{u"name"_qs, t.fullName()},
                            {u"detail"_qs, onboarding::therapistDetailLine(t)},
                            {u"image"_qs, t.imageBytes ? dataAddress(*t.imageBytes) : QString()}};
    return rows;
}

QVariantList OnboardingViewModel::roleChips() const {
    QVariantList chips;
    const OnboardingState& s = state();
    // Every role gets a chip, chosen or not, in the order of the enum; the labels depend on the
    // form's gender and therefore change with it.
    for (TherapistRole role : enumMembers<TherapistRole>()) {
        const bool on = std::find(s.formRoles.begin(), s.formRoles.end(), role) != s.formRoles.end();
        chips << QVariantMap{{u"name"_qs, enumName(role)},
                             {u"label"_qs, onboarding::roleChipLabel(role, s.formGender)},
                             {u"selected"_qs, on}};
    }
    return chips;
}

QString OnboardingViewModel::formImageSource() const {
    return state().formImageBytes ? dataAddress(*state().formImageBytes) : QString();
}

QString OnboardingViewModel::therapistsEyebrow() const { return onboarding::therapistsEyebrow(state()); }
QString OnboardingViewModel::therapistsTitle() const { return onboarding::therapistsTitle(state()); }
QString OnboardingViewModel::therapistsDescription() const { return onboarding::therapistsDescription(state()); }

// ---- Working hours

std::vector<TimeRange> OnboardingViewModel::formRanges(int week, int weekday) const {
    // Looks up with find, so asking for a week or day without entries gives an empty list and adds
    // nothing to the maps.
    const auto w = state().formHoursByWeek.find(week);
    if (w == state().formHoursByWeek.end()) return {};
    const auto d = w->second.find(weekday);
    return d == w->second.end() ? std::vector<TimeRange>{} : d->second;
}

bool OnboardingViewModel::formHasAnyHours() const { return onboarding::hasAnyHours(state().formHoursByWeek); }

bool OnboardingViewModel::addFormRange(int week, int weekday, TimeRange range) {
    // withRange works on a copy and returns nothing on an overlap, so a refused range leaves the
    // state untouched. With 09:00–12:00 entered, 11:00–13:00 is refused and 12:00–15:00 is
    // accepted.
    std::optional<onboarding::FormHours> added = onboarding::withRange(state().formHoursByWeek, week, weekday, range);
    if (!added) return false;
    OnboardingState s = state();
    s.formHoursByWeek = std::move(*added);
    setState(std::move(s));
    return true;
}

bool OnboardingViewModel::addFormRangeMinutes(int week, int weekday, int startMinutes, int endMinutes) {
    return addFormRange(week, weekday, rangeOfMinutes(startMinutes, endMinutes));
}

void OnboardingViewModel::addFormRangeFromDialog(int week, int weekday, int startMinutes, int endMinutes) {
    // The range is tried first in any case; the context only decides whether a refusal can be
    // shown.
    if (!addFormRangeMinutes(week, weekday, startMinutes, endMinutes) && context())
        toast().logWarning(context(), u"Die Arbeitszeit überschneidet sich mit einer bestehenden."_qs);
}

void OnboardingViewModel::removeFormRange(int week, int weekday, int position) {
    OnboardingState s = state();
    s.formHoursByWeek = onboarding::withoutRange(s.formHoursByWeek, week, weekday, position);
    setState(std::move(s));
}

void OnboardingViewModel::applyHoursFreeText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // Logged before parsing, so texts that are not understood are passed on as well.
    if (m_deps.logAiInput) m_deps.logAiInput(u"working_hours"_qs, trimmed);
    // Without a parser the result is empty, which ends in the same warning as a text with no times
    // in it.
    const WeekdayAvailability parsed = m_deps.parseAvailability ? m_deps.parseAvailability(trimmed) : WeekdayAvailability{};
    const std::optional<OnboardingWeekHours> week = onboarding::weekFromFreeText(parsed);
    if (!week) {
        toast().logWarning(context(), u"Der Text konnte nicht als Arbeitszeiten erkannt werden."_qs);
        return;
    }
    // Overlapping times are named, as the therapist's working-hours editor names them, not joined:
    // nothing is replaced.
    if (m_deps.parseAvailabilityAsWritten) {
        // The second parse serves only this check; the hours stored below come from the first. The
        // return leaves the form as it was.
        if (const QString overlap = working_hours::overlapMessage(m_deps.parseAvailabilityAsWritten(trimmed));
            !overlap.isEmpty()) {
            toast().logWarning(context(), overlap);
            return;
        }
    }
    OnboardingState s = state();
    s.formHoursByWeek = onboarding::copyWeeks(s.formHoursByWeek);
    // Replaces the whole target week, including days the text does not mention, while the other
    // weeks are kept, even those beyond the rotation.
    s.formHoursByWeek[s.formTextTargetWeek] = *week;
    setState(std::move(s));
    m_hoursFreeTextFocusRequest->request(FocusRequest::AfterFrame);
}

void OnboardingViewModel::setFormTextTargetWeek(int week) {
    OnboardingState s = state();
    s.formTextTargetWeek = week;
    setState(std::move(s));
}

void OnboardingViewModel::setFormRotationWeeks(int count) {
    OnboardingState s = state();
    // The count is limited first because the next line derives its upper bound from it; at least 1
    // week keeps that bound at 0 or above. Going from 3 weeks to 2 with week 2 as the target moves
    // the target to 1. Hours of the week cut off stay in the form and reappear if the count is
    // raised again; advanceWorkingHours drops them when it stores.
    s.formRotationWeeks = std::clamp(count, 1, 3);
    s.formTextTargetWeek = std::clamp(s.formTextTargetWeek, 0, s.formRotationWeeks - 1);
    setState(std::move(s));
}

// Changes the caller's copy, so the reset reaches the state with the caller's own setState; only
// the free-text field is cleared straight away. Forgetting the local id matters, as loadHoursForm
// would otherwise take the form for already loaded.
void OnboardingViewModel::resetHoursForm(OnboardingState& s) {
    m_hoursFreeText->clear();
    s.formRotationWeeks = 1;
    s.formTextTargetWeek = 0;
    s.formHoursByWeek.clear();
    s.formHoursLocalId.reset();
}

void OnboardingViewModel::loadHoursForm(OnboardingState& s) const {
    const std::optional<OnboardingTherapist> t = onboarding::hoursTherapist(s);
    // A form already loaded for this therapist is left alone, so entries not yet stored survive a
    // repeated call.
    if (!t || s.formHoursLocalId == t->localId) return;
    s.formHoursLocalId = t->localId;
    s.formTextTargetWeek = 0;
    const auto stored = s.hoursByTherapist.find(t->localId);
    // A therapist without stored hours starts with one empty week, not with what the previous one
    // had on screen.
    if (stored == s.hoursByTherapist.end()) {
        s.formRotationWeeks = 1;
        s.formHoursByWeek.clear();
    } else {
        s.formRotationWeeks = stored->second.rotationWeeks;
        s.formHoursByWeek = stored->second.hoursByWeek;
    }
}

void OnboardingViewModel::advanceWorkingHours() {
    OnboardingState s = state();
    const int position = s.hoursTherapistIndex;
    const std::optional<OnboardingTherapist> t = onboarding::hoursTherapist(s);
    if (t) {
        // Only the weeks of the chosen rotation are stored: with 2 weeks, those numbered 0 and 1.
        OnboardingWorkingHours hours{.rotationWeeks = s.formRotationWeeks,
                                     .hoursByWeek = onboarding::copyWeeks(s.formHoursByWeek, s.formRotationWeeks)};
        // Clearing every range and moving on removes what was stored earlier, so the map holds no
        // empty entries from here.
        if (hours.isEmpty()) s.hoursByTherapist.erase(t->localId);
        else s.hoursByTherapist[t->localId] = std::move(hours);
    }
    // The cast comes before the subtraction, so an empty list gives -1 and counts as finished
    // rather than wrapping round. With three therapists, position 1 moves on to 2, and position 2
    // is the last.
    const bool last = position >= int(s.therapists.size()) - 1;
    if (!last) s.hoursTherapistIndex = position + 1;
    // Has to follow the storing above, which reads the form, and precede the loading of the next
    // one.
    resetHoursForm(s);
    // The next therapist's form shows what was stored for it.
    if (!last) loadHoursForm(s);
    setState(std::move(s));
    if (last) next();
}

void OnboardingViewModel::skipWorkingHoursStep() {
    // Drops only the entries on screen; hours already stored for other therapists remain, and
    // therapists not yet visited get none.
    OnboardingState s = state();
    resetHoursForm(s);
    setState(std::move(s));
    next();
}

QString OnboardingViewModel::hoursEyebrow() const { return onboarding::hoursEyebrow(state()); }
QString OnboardingViewModel::hoursTitle() const { return onboarding::hoursTitle(state()); }

int OnboardingViewModel::visibleDayCount() const {
    return onboarding::visibleDayCount(state().formHoursByWeek, state().formRotationWeeks);
}

QVariantList OnboardingViewModel::hoursWeeks() const {
    QVariantList weeks;
    const OnboardingState& s = state();
    // One day count serves all weeks, so a Saturday range in a single week of the rotation shows
    // all seven days in each of them.
    const int days = visibleDayCount();
    // Monday 1 January 2024 starts the week the weekday names are taken from.
    const QDate monday(2024, 1, 1);
    for (int week = 0; week < s.formRotationWeeks; ++week) {
        QVariantList dayList;
        for (int day = 0; day < days; ++day) {
            QVariantList ranges;
            // The ranges keep their order from the form, so an entry's index here is the position
            // removeFormRange takes. Times go out as minutes since midnight, 09:30 as 570.
            for (const TimeRange& r : formRanges(week, day))
                ranges << QVariantMap{{u"start"_qs, onboarding::minutesOf(r.start)},
                                      {u"end"_qs, onboarding::minutesOf(r.end)},
                                      {u"text"_qs, onboarding::rangeText(r)}};
            dayList << QVariantMap{
                {u"weekday"_qs, day},
                {u"label"_qs, DateTimeFormatting::formattedShortWeekday(QDateTime(monday.addDays(day), QTime(12, 0)))},
                {u"longLabel"_qs, formattedWeekDayLong(day)},
                {u"ranges"_qs, ranges}};
        }
        // The week number stays zero-based for calls back into the form, while the heading counts
        // from 1: week 1 reads "WOCHE 2". A single week has no heading.
        weeks << QVariantMap{{u"week"_qs, week},
                             {u"heading"_qs, s.formRotationWeeks > 1 ? u"WOCHE "_qs + QString::number(week + 1) : QString()},
                             {u"days"_qs, dayList}};
    }
    return weeks;
}

}  // namespace halvex
