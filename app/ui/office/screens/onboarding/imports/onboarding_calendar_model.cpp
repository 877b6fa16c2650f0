/*
 * Reads a picked calendar file, has its events matched to the stored patients and puts the
 * outcome, or an error text, into the wizard's state. Picking leads to loadFile, which reads
 * patients and therapists, calls the matcher and writes through update. The getters compute their
 * texts and rows from that state on each call, while the model itself keeps only the existing
 * therapists and the chosen option. A state change of the wizard runs followChoice before changed
 * is emitted, and m_following keeps the model's own writes from starting that again.
 */
#include "ui/office/screens/onboarding/imports/onboarding_calendar_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/onboarding/onboarding_view_model.h"
#include "ui/shared/views/standard_dialogs.h"

#include <algorithm>

namespace halvex {

namespace {

QString calendarTwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString cancelledSentence(int n) {
    return n == 1 ? u"1 abgesagter Termin übersprungen."_qs : QString::number(n) + u" abgesagte Termine übersprungen."_qs;
}

// An unreadable event as the user finds it in the calendar: its title (shortened) and its day.
QString unreadableName(const IcsUnreadableEvent& e) {
    constexpr qsizetype kMaxTitle = 40;
    // Folds line breaks and runs of blanks, so that the name stays on one line inside the
    // sentence.
    QString title = e.summary.simplified();
    if (title.size() > kMaxTitle) {
        // One character is left for the ellipsis: 39 of the title plus "…" make 40.
        title.truncate(kMaxTitle - 1);
        // Cuts at a word's end only if that keeps more than half. A last blank at 30 leaves 30
        // characters; one at 12 is ignored and the word is cut at 39, so that a long word does not
        // shrink the title to a stub.
        if (const qsizetype blank = title.lastIndexOf(u' '); blank > kMaxTitle / 2) title.truncate(blank);
        title = title.trimmed() + u'…';
    }
    QString name = title.isEmpty() ? u"ohne Titel"_qs : u"„"_qs + title + u"“"_qs;
    if (e.date) name += u" ("_qs + e.date->toString(u"dd.MM.yyyy"_qs) + u')';
    return name;
}

// "1 Termin konnte nicht gelesen werden: „KG Berg“ (09.04.2026)." with the first few named, the rest counted.
QString unreadableSentence(const std::vector<IcsUnreadableEvent>& events) {
    constexpr std::size_t kNamed = 3;
    const std::size_t n = events.size();
    QStringList names;
    for (std::size_t i = 0; i < n && i < kNamed; ++i) names << unreadableName(events[i]);
    QString list;
    // Five events read "A, B, C und 2 weitere", three read "A, B und C".
    if (n > kNamed) {
        list = names.join(u", "_qs) + u" und "_qs + QString::number(n - kNamed) + u" weitere"_qs;
    } else {
        // Needs at least one event, as takeLast must not run on an empty list; both callers test
        // for that first.
        const QString last = names.takeLast();
        list = names.isEmpty() ? last : names.join(u", "_qs) + u" und "_qs + last;
    }
    return (n == 1 ? u"1 Termin konnte nicht gelesen werden: "_qs
                   : QString::number(n) + u" Termine konnten nicht gelesen werden: "_qs) +
           list + u'.';
}

bool sameTherapist(const OnboardingCalendarTherapistOption& a, const OnboardingCalendarTherapistOption& b) {
    // One existing id is enough to decide by ids, so an existing therapist never equals one
    // entered in the wizard. Label and position are left out, which lets a renamed or moved
    // therapist still be recognised.
    if (a.existingId || b.existingId) return a.existingId == b.existingId;
    return a.localId == b.localId;
}

}  // namespace

OnboardingCalendarModel::Dependencies OnboardingCalendarModel::registryDependencies() {
    Dependencies d;
    d.pickFile = [] { return pickOnboardingFile(u"Kalender"_qs, {u"ics"_qs}, CalendarImportService::kMaxFileBytes); };
    // The lambda captures nothing, so the suspended coroutine does not depend on the lambda
    // object's lifetime. What it throws reaches loadFile at its co_await and is caught there.
    d.loadPatients = []() -> QCoro::Task<std::vector<Patient>> {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (!r.isReady<UniversalEntityService>()) throw std::runtime_error("Kein lokaler Speicher verfügbar.");
        co_return co_await r.get<UniversalEntityService>().getAll<Patient>();
    };
    d.loadTherapists = []() -> QCoro::Task<std::vector<Therapist>> {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (!r.isReady<UniversalEntityService>()) throw std::runtime_error("Kein lokaler Speicher verfügbar.");
        co_return co_await r.get<UniversalEntityService>().getAll<Therapist>();
    };
    return d;
}

OnboardingCalendarModel::OnboardingCalendarModel(OnboardingViewModel& wizard, Dependencies deps, QObject* parent)
    : QObject(parent), m_wizard(wizard), m_deps(std::move(deps)) {
    // followChoice runs first, so that listeners of changed already read the corrected therapist
    // position.
    connect(&m_wizard, &StateViewModelBase::stateChanged, this, [this] {
        followChoice();
        Q_EMIT changed();
    });
}

const OnboardingState& OnboardingCalendarModel::state() const { return m_wizard.state(); }

void OnboardingCalendarModel::update(const std::function<void(OnboardingState&)>& change) {
    // Works on a copy and hands it over whole, so fields changed together reach the wizard in one
    // setState.
    OnboardingState s = m_wizard.state();
    change(s);
    m_wizard.setState(std::move(s));
}

QCoro::Task<void> OnboardingCalendarModel::pickCalendarFileTask() {
    // A loaded file has to be reset before another can be picked.
    if (!m_deps.pickFile || state().calendarLoading || state().calendarFileName) co_return;
    OwnerGuard<OnboardingCalendarModel> self(this);
    const OwnerGuard wizard(&m_wizard);
    std::optional<OnboardingPickedFile> file = co_await m_deps.pickFile();
    // The model or the wizard may have gone while the picker was open. The guards are tested
    // before m_wizard is touched, and that order has to stay. No picked file ends the task without
    // a message.
    if (!self || !wizard || m_wizard.isDisposed() || !file) co_return;
    co_await loadFile(std::move(*file));
}

QCoro::Task<void> OnboardingCalendarModel::loadFile(OnboardingPickedFile file) {
    // Tested again because another load may have begun while the picker was open, and because this
    // method can be called directly.
    if (state().calendarLoading) co_return;
    if (!file.bytes) {
        if (m_wizard.context()) m_wizard.toast().logError(m_wizard.context(), u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    // The flag is set before the first co_await, so a second call is turned away at the top. Each
    // later path that still has its wizard must clear it again, or the step stays in its loading
    // state.
    update([](OnboardingState& s) {
        s.calendarLoading = true;
        s.calendarError.reset();
    });
    OwnerGuard<OnboardingCalendarModel> self(this);
    const OwnerGuard wizard(&m_wizard);
    std::optional<CalendarMatchResult> result;
    std::vector<Therapist> therapists;
    QString error;
    std::optional<QString> refusal;
    try {
        // Copies: the wizard may close while the patients are read.
        const auto loadPatients = m_deps.loadPatients;
        const auto loadTherapists = m_deps.loadTherapists;
        if (!loadPatients || !loadTherapists) throw std::runtime_error("Kein lokaler Speicher verfügbar.");
        std::vector<Patient> patients = co_await loadPatients();
        std::vector<Therapist> all = co_await loadTherapists();
        // Deleted patients leave the list before the matching, so no event can be assigned to one.
        std::erase_if(patients, [](const Patient& p) { return p.deleted; });
        // Keeping only therapists with an id is what makes the dereference of t.id further down
        // valid.
        for (Therapist& t : all)
            if (!t.deleted && t.id) therapists.push_back(std::move(t));
        // Stays unset if anything above or in here throws, so an empty result marks the failure
        // below.
        result = CalendarImportService::matchFromBytes(*file.bytes, patients);
    } catch (const CalendarFileError& e) {
        // The reader's own reason (too large, no calendar, too many events).
        error = QString::fromUtf8(e.what());
        // Kept apart from error: the user sees the reader's own reason, while any other failure
        // goes to the log and the user gets the general sentence.
        refusal = error;
    } catch (...) {
        error = failureMessage(std::current_exception());
    }
    // Comes before any member is used after the waits, on the failure path as well. Until here the
    // results sit in locals only.
    if (!self || !wizard || m_wizard.isDisposed()) co_return;
    if (!result) {
        debugLog(u"❌ Kalender-Datei konnte nicht gelesen werden: "_qs + error);
        update([&](OnboardingState& s) {
            s.calendarLoading = false;
            s.calendarError = refusal.value_or(
                u"Die Datei konnte nicht gelesen werden. Erwartet wird eine .ics-Datei (Export aus Google, Apple oder "
                u"Microsoft Kalender)."_qs);
        });
        co_return;
    }
    // Taken over even if the file turns out to hold nothing to import.
    m_existing = std::move(therapists);
    std::vector<qint64> ids;
    for (const Therapist& t : m_existing) ids.push_back(*t.id);
    m_wizard.setExistingTherapistIds(std::move(ids));
    // Skipped events alone still count as a loaded file: with 0 matched and 4 skipped, the
    // description tells the user that no patient fitted.
    if (result->matched.empty() && result->skipped == 0) {
        // Nothing to import; events that could not be read are named, as they may be the future ones, and
        // cancelled ones counted, as the file is then no wrong one.
        const QString cancelled = result->cancelled > 0 ? cancelledSentence(result->cancelled) + u' ' : QString();
        QString message;
        if (!result->unreadable.empty())
            message = u"In der Datei wurden keine lesbaren zukünftigen Termine gefunden. "_qs + cancelled +
                      unreadableSentence(result->unreadable) + u" Prüfe, ob der Kalender vollständig exportiert wurde."_qs;
        else if (result->cancelled > 0)
            message = u"In der Datei wurden keine zukünftigen Termine gefunden. "_qs + cancelled.trimmed();
        else
            message = u"In der Datei wurden keine zukünftigen Termine gefunden. Erwartet wird eine .ics-Datei (Export "
                      u"aus Google, Apple oder Microsoft Kalender)."_qs;
        // No file name is set on this path, so a first attempt that ends here leaves loaded()
        // false and the user can pick another file.
        update([&message](OnboardingState& s) {
            s.calendarLoading = false;
            s.calendarError = message;
        });
        co_return;
    }
    // The preview shows the appointments as they follow each other.
    std::stable_sort(result->matched.begin(), result->matched.end(),
                     [](const MatchedAppointment& a, const MatchedAppointment& b) { return a.start < b.start; });
    // The first option is the default and agrees with the index 0 written below. Without any
    // option nothing is chosen, and followChoice settles it once a therapist exists.
    const std::vector<OnboardingCalendarTherapistOption> options = calendarTherapistOptions();
    m_chosen = options.empty() ? std::nullopt : std::optional(options.front());
    // Holds followChoice off while the file name, the appointments and the index are written
    // together.
    m_following = true;
    update([&](OnboardingState& s) {
        s.calendarLoading = false;
        s.calendarFileName = file.name;
        // update runs the change before it returns, so moving out of the local result is fine;
        // nothing reads the moved lists afterwards.
        s.calendarMatched = std::move(result->matched);
        s.calendarSkipped = result->skipped;
        s.calendarCancelled = result->cancelled;
        s.calendarUnreadable = std::move(result->unreadable);
        s.calendarTherapistOptionIndex = 0;
        s.calendarError.reset();
    });
    m_following = false;
}

void OnboardingCalendarModel::resetCalendarFile() {
    // Refused during a load, which would otherwise write its file into the state after the reset.
    if (state().calendarLoading) return;
    // The therapist index, m_existing and m_chosen are left as they are. Without a file name
    // followChoice ignores them, and the next successful load sets them anew.
    update([](OnboardingState& s) {
        s.calendarLoading = false;
        s.calendarFileName.reset();
        s.calendarMatched.clear();
        s.calendarSkipped = 0;
        s.calendarCancelled = 0;
        s.calendarUnreadable.clear();
        s.calendarError.reset();
    });
}

std::vector<OnboardingCalendarTherapistOption> OnboardingCalendarModel::calendarTherapistOptions() const {
    std::vector<OnboardingCalendarTherapistOption> options;
    for (const Therapist& t : m_existing)
        options.push_back({.existingId = t.id, .label = (t.firstName + u' ' + t.lastName).trimmed()});
    const std::vector<OnboardingTherapist>& wizard = state().therapists;
    // The index counts within the wizard's therapists, not within the options: after two existing
    // therapists, the wizard's first stands at position 2 with onboardingIndex 0. It shifts when
    // an earlier entry is removed, which is why identity rests on localId.
    for (std::size_t i = 0; i < wizard.size(); ++i)
        options.push_back({.label = wizard[i].fullName(), .onboardingIndex = int(i), .localId = wizard[i].localId});
    return options;
}

void OnboardingCalendarModel::choose(int position) {
    const std::vector<OnboardingCalendarTherapistOption> options = calendarTherapistOptions();
    // A position out of range changes neither the choice nor the state.
    if (position < 0 || position >= int(options.size())) return;
    m_chosen = options[std::size_t(position)];
    // An unchanged position is not written again; a new label then only refreshes m_chosen.
    if (state().calendarTherapistOptionIndex != position)
        update([position](OnboardingState& s) { s.calendarTherapistOptionIndex = position; });
}

void OnboardingCalendarModel::setCalendarTherapistOption(int position) {
    m_following = true;
    choose(position);
    m_following = false;
    // Emitted explicitly, as choose writes no state for the same or an invalid position, and the
    // view should still read the index that holds.
    Q_EMIT changed();
}

void OnboardingCalendarModel::followChoice() {
    // Returns during the model's own writes, which would otherwise call back into choose, and
    // while no file is loaded, as there is then no choice to keep.
    if (m_following || !state().calendarFileName) return;
    const std::vector<OnboardingCalendarTherapistOption> options = calendarTherapistOptions();
    if (options.empty()) return;
    int position = -1;
    if (m_chosen) {
        // If the choice stood at position 2 and the therapist at 1 was removed, it is found at 1
        // and the stored index follows.
        const auto it = std::find_if(options.begin(), options.end(),
                                     [this](const auto& o) { return sameTherapist(o, *m_chosen); });
        if (it != options.end()) position = int(it - options.begin());
    }
    // Gone (or never chosen): the option the drop-down shows now is the one used.
    if (position < 0) position = std::clamp(state().calendarTherapistOptionIndex, 0, int(options.size()) - 1);
    const bool moved = position != state().calendarTherapistOptionIndex;
    // Compares all fields, unlike sameTherapist, so a new name or a shifted onboardingIndex
    // updates m_chosen even at the same position.
    const bool relabelled = !m_chosen || !(options[std::size_t(position)] == *m_chosen);
    if (!moved && !relabelled) return;
    m_following = true;
    choose(position);
    m_following = false;
}

QString OnboardingCalendarModel::exportHelpText() {
    return u"Google Kalender (am Computer):\n"
           u"calendar.google.com öffnen → Einstellungen (Zahnrad) → \"Import & Export\" → unter \"Exportieren\" auf "
           u"\"Exportieren\" klicken. Es lädt eine ZIP-Datei; entpacke sie und lade die enthaltene .ics-Datei hoch.\n\n"
           u"Apple Kalender (Mac):\n"
           u"Kalender-App öffnen → gewünschten Kalender links auswählen → Menü \"Ablage\" → \"Exportieren\" → "
           u"\"Exportieren…\" → .ics-Datei speichern.\n\n"
           u"Microsoft Outlook:\n"
           u"Outlook am Computer: \"Datei\" → \"Kalender speichern\" → im iCalendar-Format (.ics) speichern. Oder auf "
           u"outlook.live.com: Einstellungen → Kalender → \"Freigegebene Kalender\" → Kalender veröffentlichen und die "
           u"ICS-Datei laden.\n\n"
           u"Danach die .ics-Datei hier hochladen."_qs;
}

void OnboardingCalendarModel::showExportHelp() {
    // The dialog is not awaited, since nothing here depends on how it ends.
    auto task = showDialogAlert(DialogAlertArgs{.title = u"Kalender als .ics exportieren"_qs,
                                                .message = exportHelpText(),
                                                .maximumWidth = 380,
                                                .confirmLabel = u"Verstanden"_qs,
                                                .cancelLabel = QString()});
}

bool OnboardingCalendarModel::loading() const { return state().calendarLoading; }
bool OnboardingCalendarModel::loaded() const { return state().calendarFileName.has_value(); }
// An empty string stands for no error.
QString OnboardingCalendarModel::error() const { return state().calendarError.value_or(QString()); }
int OnboardingCalendarModel::matchedCount() const { return int(state().calendarMatched.size()); }

QString OnboardingCalendarModel::description() const {
    const int n = matchedCount();
    // One matched and two skipped events in "a.ics" read "a.ics — 1 Termin zugeordnet, 2 ohne
    // passenden Patienten übersprungen."; cancelled and unreadable ones follow as sentences of
    // their own.
    QString text = state().calendarFileName.value_or(QString()) + u" — "_qs + QString::number(n) + u' ' +
                   (n == 1 ? u"Termin"_qs : u"Termine"_qs) + u" zugeordnet"_qs;
    if (state().calendarSkipped > 0)
        text += u", "_qs + QString::number(state().calendarSkipped) + u" ohne passenden Patienten übersprungen"_qs;
    text += u'.';
    if (state().calendarCancelled > 0) text += u' ' + cancelledSentence(state().calendarCancelled);
    if (!state().calendarUnreadable.empty()) text += u' ' + unreadableSentence(state().calendarUnreadable);
    return text;
}

QVariantList OnboardingCalendarModel::previewRows() const {
    QVariantList rows;
    const std::vector<MatchedAppointment>& matched = state().calendarMatched;
    // loadFile has sorted the appointments by start, so these are the earliest ones.
    for (std::size_t i = 0; i < matched.size() && i < std::size_t(kPreviewRows); ++i) {
        const QDate d = matched[i].start.date();
        const QTime t = matched[i].start.time();
        rows << QVariantMap{{u"name"_qs, matched[i].patientName},
                            {u"start"_qs, calendarTwoDigits(d.day()) + u'.' + calendarTwoDigits(d.month()) + u'.' + QString::number(d.year()) +
                                              u' ' + calendarTwoDigits(t.hour()) + u':' + calendarTwoDigits(t.minute())}};
    }
    return rows;
}

QString OnboardingCalendarModel::previewMoreLine() const {
    const int n = matchedCount();
    // With 8 matched and 6 shown the line reads "… und 2 weitere"; up to 6 it is empty.
    return n > kPreviewRows ? u"… und "_qs + QString::number(n - kPreviewRows) + u" weitere"_qs : QString();
}

QStringList OnboardingCalendarModel::therapistLabels() const {
    QStringList labels;
    for (const auto& o : calendarTherapistOptions()) labels << o.label;
    return labels;
}

int OnboardingCalendarModel::therapistIndex() const {
    const int n = int(calendarTherapistOptions().size());
    // The stored index may lie past the end once therapists were removed. No options is a case of
    // its own, because std::clamp must not get an upper bound of -1.
    return n == 0 ? 0 : std::clamp(state().calendarTherapistOptionIndex, 0, n - 1);
}

}  // namespace halvex
