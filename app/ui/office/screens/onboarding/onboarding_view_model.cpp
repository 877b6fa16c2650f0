/*
 * Drives a first-run wizard from its first step to the hand-over of the answers. begin() builds
 * the step list from the flags and, when setup is needed, loads the practice record to prefill the
 * inputs; next() moves on and calls finish() on the last step. Typed texts live in
 * TextControllers, the other answers in one state record that is copied, changed and set again,
 * and snapshot() joins both for the save batch. Services are reached through Dependencies, which
 * registryDependencies() fills from the registry. Coroutines check after a wait that the model
 * still exists before they touch it.
 */
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/demo_data/demo_data_seeder.h"
#include "data/services/office/office_service.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/utils/reminder_inputs.h"
#include "ui/shared/main/onboarding_overlay_model.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/image/avatar_camera.h"
#include "ui/shared/views/image/image_file_picker.h"
#include "utils/field_text_check.h"

#include <QUrl>

namespace halvex {

namespace {

// The wizard's answers written through the registry's services.
QCoro::Task<void> persistAnswers(OnboardingSnapshot snapshot) {
    // The snapshot is a by-value parameter, so it lives in the coroutine frame for as long as the
    // save runs and depends on no caller.
    co_await onboarding::persistSnapshot(std::move(snapshot), OnboardingPersistenceServices::fromRegistry());
}

}  // namespace

// Nearly all of these functions look their service up when called, not when the struct is built,
// so a service registered later is still found. A missing service has a defined result in each
// lookup guarded by isRegistered.
OnboardingViewModel::Dependencies OnboardingViewModel::registryDependencies() {
    Dependencies d;
    d.getOffice = []() -> QCoro::Task<std::optional<Office>> {
        ServiceRegistry& r = ServiceRegistry::instance();
        // Without the service the answer is the same as for a missing record: init() then leaves
        // the inputs at their defaults.
        if (!r.isRegistered<OfficeService>()) co_return std::nullopt;
        co_return co_await r.get<OfficeService>().getOffice();
    };
    d.markAccepted = []() -> QCoro::Task<void> {
        ServiceRegistry& r = ServiceRegistry::instance();
        // A missing consent service must count as a failure, unlike the silent fallbacks around
        // it: returning normally would let the wizard move on with no acceptance stored. The
        // exception is thrown inside the coroutine, so it reaches the caller at its co_await.
        if (!r.isRegistered<PrivacyConsentService>())
            throw std::runtime_error("Keine Datenschutz-Zustimmung verfügbar.");
        co_await r.get<PrivacyConsentService>().markAccepted();
    };
    d.track = [](QString event, std::optional<Json> properties) {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (r.isRegistered<TrackingService>()) r.get<TrackingService>().track(std::move(event), std::move(properties));
    };
    // The answers' save batch is a confirmed job: it runs on after the wizard closed, and quitting waits for it.
    d.persist = [](OnboardingSnapshot snapshot) {
        // The job's function keeps the snapshot as its capture and passes a copy to
        // persistAnswers, so the running task does not refer back to the capture.
        ConfirmedWrites::shared().start(u"Praxis einrichten"_qs, [snapshot = std::move(snapshot)](ConfirmedJob*) {
            return persistAnswers(snapshot);
        });
    };
    d.importStep = OnboardingImportModel::registryDependencies();
    d.calendarStep = OnboardingCalendarModel::registryDependencies();
    d.connectStep = OnboardingConnectModel::registryDependencies();
    d.updateStartMode = [](QString mode) {
        // This coroutine has no captures and takes what it needs as parameters. The lambda object
        // is gone when updateStartMode returns, while the parameters stay in the coroutine frame
        // until the write ends.
        auto run = [](std::shared_ptr<OfficeSettingsWriter> writer, QString m) -> QCoro::Task<void> {
            try {
                // The writer may be null, and then nothing is stored. Errors end in the catch
                // below, because nobody awaits this task and could receive them.
                if (writer) co_await writer->updateStartMode(std::move(m));
            } catch (...) {
                debugLog(u"⚠️ Startmodus nicht gespeichert: "_qs + failureMessage(std::current_exception()));
            }
        };
        auto task = run(OfficeSettingsWriter::fromRegistry(), std::move(mode));
    };
    d.seedDemo = []() -> QCoro::Task<void> {
        // The seeder is a local of the coroutine and so stays alive across the wait for seed().
        DemoDataSeeder seeder(ServiceRegistry::instance(), InsuranceScope::both);
        co_await seeder.seed();
    };
    d.showLoginOption = [] {
        ServiceRegistry& r = ServiceRegistry::instance();
        // Without a backend client there is nothing to sign in to, so the option is hidden. With
        // one, it shows only while no session exists.
        if (!r.isRegistered<BackendClient>()) return false;
        return !r.get<BackendClient>().auth().currentSession().has_value();
    };
    {
        ServiceRegistry& r = ServiceRegistry::instance();
        // Unlike the functions around it, this is a plain pointer taken once, when the struct is
        // built. A service registered later is not picked up, and the service has to outlive the
        // model that uses it.
        if (r.isRegistered<AddressService>()) d.address = &r.get<AddressService>();
    }
    d.parseAvailability = [](QString text) { return AvailabilityService().parseAvailability(text); };
    d.parseAvailabilityAsWritten = [](QString text) { return AvailabilityService().parseAvailabilityAsWritten(text); };
    d.logAiInput = [](QString source, QString text) {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (r.isRegistered<AiInputLogService>())
            auto task = r.get<AiInputLogService>().log(std::move(source), std::move(text));
    };
    d.pinLength = [] {
        ServiceRegistry& r = ServiceRegistry::instance();
        // Falls back to six digits when no lock service is registered.
        return r.isRegistered<AppLockService>() ? r.get<AppLockService>().ownPinLength() : 6;
    };
    d.pickImage = []() -> QCoro::Task<std::optional<PickedImage>> {
        const std::optional<QString> path = co_await pickImagePath();
        // A cancelled dialog gives no value at all, which differs from the picture with empty
        // bytes returned below for a file that could not be read.
        if (!path) co_return std::nullopt;
        // A file without readable content comes back empty, so that the step can say so.
        std::optional<PickedImage> picked = OfficeImageUploader::readPickedFile(*path);
        if (!picked) co_return PickedImage{.bytes = {}, .extension = OfficeImageUploader::extensionOf(*path)};
        co_return picked;
    };
    d.takePhoto = []() -> QCoro::Task<std::optional<QByteArray>> {
        // The dialog's callback and this coroutine share the slot through a shared_ptr, so it
        // stays valid whichever of them ends last. It remains empty if the dialog closes without
        // calling back.
        auto photo = std::make_shared<std::optional<QByteArray>>();
        co_await showAvatarCameraDialog([photo](QByteArray bytes) -> QCoro::Task<void> {
            *photo = std::move(bytes);
            co_return;
        });
        co_return std::optional<QByteArray>(*photo);
    };
    return d;
}

OnboardingViewModel::OnboardingViewModel(QObject* parent)
    : OnboardingViewModel(nullptr, OnboardingFlags{}, registryDependencies(), parent) {}

// The base class reads deps.toast before deps is moved into m_deps, as bases are initialised
// first. Members follow in the header's order of declaration: m_deps has to stay ahead of the
// three step models, which read their parts from it, and m_typed and m_filling ahead of the
// inputs, whose handlers use them.
OnboardingViewModel::OnboardingViewModel(std::function<void()> onDone, OnboardingFlags flags, Dependencies deps,
                                         QObject* parent)
    : StateViewModel<OnboardingState>(OnboardingState{}, deps.toast, parent),
      m_onDone(std::move(onDone)),
      m_flags(flags),
      m_deps(std::move(deps)),
      m_practiceName(input()),
      m_street(input()),
      m_houseNumber(input()),
      m_zip(input()),
      m_city(input()),
      m_phone(input()),
      m_email(input()),
      m_website(input()),
      m_therapistFirstName(input()),
      m_therapistLastName(input()),
      m_reminderDays(input(u"14"_qs)),
      m_dunningDays(input(u"14"_qs)),
      m_dunningFee(input(u"5,00"_qs)),
      m_pin(input()),
      m_pinConfirm(input()),
      m_senderEmail(input()),
      m_hoursFreeText(input()),
      m_houseNumberFocusRequest(new FocusRequest(this)),
      m_hoursFreeTextFocusRequest(new FocusRequest(this)),
      m_importStep(new OnboardingImportModel(*this, m_deps.importStep, this)),
      m_calendarStep(new OnboardingCalendarModel(*this, m_deps.calendarStep, this)),
      m_connectStep(new OnboardingConnectModel(*this, m_deps.connectStep, this)) {
    // The PIN step's button and the checked inputs' messages follow every keystroke.
    m_checked = checkedInputs();
    std::vector<TextController*> followed{m_pin, m_pinConfirm};
    for (const CheckedInput& c : m_checked) followed.push_back(c.input);
    // These connections only announce a change. Derived values such as canProceed and fieldIssues
    // are computed from the current texts when they are read, so nothing else needs updating here.
    for (TextController* f : followed)
        connect(f, &TextController::textChanged, this, [this] { notifyStateChanged(); });
    connect(m_therapistFirstName, &TextController::textChanged, this, [this] { updateTherapistNameSuggestion(); });
    wireAddress();
    // The C++ form starts at once; QML's starts with the screen's flags.
    if (m_onDone) begin();
}

OnboardingViewModel::~OnboardingViewModel() = default;

TextController* OnboardingViewModel::input(const QString& initial) {
    // The initial text goes in before the handler is connected, so defaults such as "14" or "5,00"
    // do not count as typed and fill() may still replace them.
    auto* field = new TextController(initial, this);
    connect(field, &TextController::textChanged, this, [this, field] {
        // Changes made by fill() are left out; any other change, including a setText from
        // elsewhere, marks the input as the user's for the rest of the run.
        if (!m_filling) m_typed.insert(field);
    });
    return field;
}

void OnboardingViewModel::start(bool showWelcome, bool showPrivacy, bool setupNeeded) {
    // Checked here as well as in begin(), so that a second call cannot overwrite the flags of a
    // run under way.
    if (m_started) return;
    m_flags = OnboardingFlags{.showWelcome = showWelcome, .showPrivacy = showPrivacy, .setupNeeded = setupNeeded};
    begin();
}

void OnboardingViewModel::begin() {
    if (m_started) return;
    m_started = true;
    OnboardingState s = state();
    s.steps = onboarding::buildSteps(m_flags);
    s.currentIndex = 0;
    setState(std::move(s));
    // The record loads in the background while the first step already shows. Dropping the task
    // object does not stop a QCoro coroutine.
    if (m_flags.setupNeeded) auto task = init();
}

void OnboardingViewModel::setConsentOwner(QObject* owner) {
    // An object of another type, or null, gives a null pointer, and acceptPrivacyTask() then
    // stores the consent through m_deps.markAccepted. The QPointer also turns null when the
    // overlay is destroyed.
    m_consentOwner = qobject_cast<OnboardingOverlayModel*>(owner);
}

QCoro::Task<void> OnboardingViewModel::init() {
    // Held in the coroutine frame, this tells after the wait whether the model still exists, as
    // the model holds the matching shared_ptr.
    const std::weak_ptr<int> alive = m_lifetime;
    OwnerGuard<OnboardingViewModel> self(this);
    std::optional<Office> office;
    try {
        if (m_deps.getOffice) office = co_await m_deps.getOffice();
    } catch (...) {
        // A failed read is only logged. The office stays empty and the wizard goes on with blank
        // or default inputs.
        debugLog(u"⚠️ Praxis für die Einrichtung nicht lesbar: "_qs + failureMessage(std::current_exception()));
    }
    // The lifetime checks come first because isDisposed() is a member call and needs a living
    // object.
    if (alive.expired() || !self || isDisposed() || !office) co_return;
    applyOffice(*office);
}

void OnboardingViewModel::fill(TextController* field, const QString& text) {
    // The user may type while the record is still loading; what was typed wins over the stored
    // value, even if the input has been cleared again.
    if (m_typed.contains(field)) return;
    // setText emits textChanged while it runs, so the flag has to be up around it; otherwise each
    // prefilled input would be marked as typed.
    m_filling = true;
    field->setText(text);
    m_filling = false;
}

QString OnboardingViewModel::centsInputText(qint64 cents) {
    // The sign is split off first because integer division drops it for small amounts: -50 / 100
    // is 0, yet the result has to read "-0,50". The remainder is padded to two digits, so 1205
    // gives "12,05" and 7 gives "0,07".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (cents < 0 ? u"-"_qs : QString()) + QString::number(magnitude / 100) + u',' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

void OnboardingViewModel::applyOffice(const Office& office) {
    // Set before the inputs are filled: filling a checked input sends a state change, and the
    // messages read then compare the text with this record.
    m_loadedOffice = office;
    fill(m_practiceName, office.name.value_or(QString()));
    fill(m_street, office.street.value_or(QString()));
    fill(m_houseNumber, office.houseNumber.value_or(QString()));
    fill(m_zip, office.zip.value_or(QString()));
    fill(m_city, office.city.value_or(QString()));
    fill(m_phone, office.phoneNumber.value_or(QString()));
    fill(m_email, office.email.value_or(QString()));
    fill(m_website, office.website.value_or(QString()));
    // These three keep their preset texts when the record has no value, while the address and
    // contact inputs above are filled with an empty text.
    if (office.paymentReminderAfterDays) fill(m_reminderDays, QString::number(*office.paymentReminderAfterDays));
    if (office.dunningAfterReminderDays) fill(m_dunningDays, QString::number(*office.dunningAfterReminderDays));
    if (office.dunningFeeCents) fill(m_dunningFee, centsInputText(*office.dunningFeeCents));
    OnboardingState s = state();
    s.officeId = office.id;
    // Sets the value to show without marking it as chosen. snapshot() passes the salutation on
    // only when salutationChosen is set.
    s.salutation = salutationFromString(office.patientSalutation);
    setState(std::move(s));
}

void OnboardingViewModel::dispose() {
    // The inputs are cut off once, however often dispose() is called; the base class is called
    // each time.
    if (!m_disposedInputs) {
        m_disposedInputs = true;
        for (TextController* field :
             {m_practiceName, m_street, m_houseNumber, m_zip, m_city, m_phone, m_email, m_website, m_therapistFirstName,
              m_therapistLastName, m_reminderDays, m_dunningDays, m_dunningFee, m_pin, m_pinConfirm, m_senderEmail,
              m_hoursFreeText})
            field->disconnect(this);
        // disconnect(this) removes the connections into this model, including lambdas that use it
        // as their context. The objects themselves remain its children.
        m_houseNumberFocusRequest->disconnect(this);
        m_hoursFreeTextFocusRequest->disconnect(this);
        m_localitySub.cancel();
        m_streetSub.cancel();
    }
    StateViewModel<OnboardingState>::dispose();
}

QStringList OnboardingViewModel::activeStepNames() const {
    QStringList names;
    for (OnboardingStep s : activeSteps()) names << enumName(s);
    return names;
}

QStringList OnboardingViewModel::stepNames() const {
    QStringList names;
    for (OnboardingStep s : state().steps) names << enumName(s);
    return names;
}

void OnboardingViewModel::setCurrentIndex(int index) {
    OnboardingState s = state();
    s.currentIndex = index;
    // The hours form is loaded into the same copy that carries the new index, so the view gets
    // both in one change and never sees the step with another therapist's form.
    if (s.currentStep() == OnboardingStep::workingHours) loadHoursForm(s);
    setState(std::move(s));
}

void OnboardingViewModel::next() {
    if (isLastStep()) {
        finish();
        return;
    }
    // With no following step the wizard stays where it is.
    if (const std::optional<int> index = onboarding::nextIndex(state())) setCurrentIndex(*index);
}

void OnboardingViewModel::back() {
    if (!canGoBack()) return;
    if (const std::optional<int> index = onboarding::previousIndex(state())) setCurrentIndex(*index);
}

void OnboardingViewModel::skipStep() {
    // Goes through next(), so skipping the last step ends the run just as completing it does.
    if (canSkip()) next();
}

void OnboardingViewModel::acceptPrivacy() { auto task = acceptPrivacyTask(); }

QCoro::Task<void> OnboardingViewModel::acceptPrivacyTask() {
    // The saving flag keeps a second click from storing the acceptance twice. It is cleared again
    // below on success and on failure alike, so the user can retry.
    if (state().saving) co_return;
    {
        OnboardingState s = state();
        s.saving = true;
        setState(std::move(s));
    }
    OwnerGuard<OnboardingViewModel> self(this);
    // Taken before the wait, since a failure is reported even if the model has gone by then; that
    // is also why the report comes ahead of the lifetime check.
    const ToastRef toasts(toast());
    ConsentOutcome outcome = ConsentOutcome::failed;
    QString error;
    if (m_consentOwner) {
        const OnboardingOverlayModel::Acceptance a = co_await m_consentOwner->storeAcceptance();
        // Three results: an error keeps the user on the step, a kept screen moves on with next(),
        // and a replaced screen does neither.
        outcome = a.error ? ConsentOutcome::failed
                  : a.screenKept ? ConsentOutcome::stored
                                 : ConsentOutcome::storedAndReplaced;
        if (a.error) error = failureMessage(a.error);
    } else {
        try {
            if (!m_deps.markAccepted) throw std::runtime_error("Keine Datenschutz-Zustimmung verfügbar.");
            co_await m_deps.markAccepted();
            outcome = ConsentOutcome::stored;
        } catch (...) {
            error = failureMessage(std::current_exception());
        }
    }
    if (outcome == ConsentOutcome::failed) {
        debugLog(u"❌ Datenschutz-Zustimmung fehlgeschlagen: "_qs + error);
        toasts->logError(nullptr, u"Die Zustimmung konnte nicht gespeichert werden."_qs);
    }
    if (!self || isDisposed()) co_return;
    OnboardingState s = state();
    s.saving = false;
    setState(std::move(s));
    if (outcome == ConsentOutcome::failed) co_return;
    // A changed overlay starts a new run with the steps needed now; this one is being replaced.
    if (outcome == ConsentOutcome::stored) next();
}

void OnboardingViewModel::setStartMode(StartMode mode) {
    OnboardingState s = state();
    s.startMode = mode;
    setState(std::move(s));
    // Tracked once per model, so switching between the two modes does not count again.
    if (!m_startedTracked) {
        m_startedTracked = true;
        if (m_deps.track) m_deps.track(u"onboarding_started"_qs, std::nullopt);
    }
}

void OnboardingViewModel::chooseStartMode(const QString& name) {
    // Any other name is ignored and leaves the choice as it was.
    if (name == u"demo") setStartMode(StartMode::demo);
    else if (name == u"own") setStartMode(StartMode::own);
}

std::optional<QString> OnboardingViewModel::practiceIssue(const TextController* input, OfficeDetailField field) const {
    OfficeDetailTexts texts;
    // Only the slot of the field in question is filled, as the comparison is asked about that
    // field alone. An unchanged value returns early and is not checked.
    texts[static_cast<int>(field)] = input->text();
    if (!officeFieldChanged(m_loadedOffice, texts, field)) return std::nullopt;
    // The website as a web address: the step's own check, the master data has none.
    if (field == OfficeDetailField::website) return webAddressIssue(input->text());
    return officeFieldIssue(field, input->text());
}

std::optional<QString> OnboardingViewModel::checkedPracticeText(const TextController* input, OfficeDetailField field) const {
    const QString t = input->text().trimmed();
    // A value the step refused (and then skipped) keeps what the practice holds.
    if (t.isEmpty() || practiceIssue(input, field)) return std::nullopt;
    return t;
}

std::vector<OnboardingViewModel::CheckedInput> OnboardingViewModel::checkedInputs() {
    using F = OfficeDetailField;
    // The checks hold the input's pointer and read its text when called, so the list is built once
    // and still judges what is typed now. The inputs are children of this model, which also owns
    // the list.
    auto practice = [this](const char* key, TextController* input, F field) {
        return CheckedInput{QString::fromLatin1(key), OnboardingStep::practice, input,
                            [this, input, field] { return practiceIssue(input, field); }};
    };
    auto deadline = [](const char* key, TextController* input, std::optional<QString> (*check)(const QString&)) {
        return CheckedInput{QString::fromLatin1(key), OnboardingStep::deadlines, input,
                            [input, check] { return check(input->text()); }};
    };
    return {
        practice("zip", m_zip, F::zip),
        practice("phone", m_phone, F::phoneNumber),
        practice("email", m_email, F::email),
        practice("website", m_website, F::website),
        deadline("reminderDays", m_reminderDays, &reminderDaysIssue),
        deadline("dunningDays", m_dunningDays, &reminderDaysIssue),
        deadline("dunningFee", m_dunningFee, &dunningFeeIssue),
    };
}

QString OnboardingViewModel::fieldIssue(const QString& key) const {
    // An unknown key gives the same empty text as an input without a message.
    for (const CheckedInput& c : m_checked)
        if (c.key == key) return c.issue().value_or(QString());
    return {};
}

QVariantMap OnboardingViewModel::fieldIssues() const {
    QVariantMap issues;
    // Each key is entered even without a message, so a view can read any of them and get a text.
    for (const CheckedInput& c : m_checked) issues.insert(c.key, c.issue().value_or(QString()));
    return issues;
}

bool OnboardingViewModel::currentStepHasFieldIssue() const {
    const OnboardingStep step = currentStep();
    // Compares the step first, so checks belonging to other steps are not run, and an invalid
    // value on another step does not block this one.
    return std::any_of(m_checked.begin(), m_checked.end(),
                       [step](const CheckedInput& c) { return c.step == step && c.issue(); });
}

OnboardingSnapshot OnboardingViewModel::snapshot() const {
    // Trims and turns blank into no value, so spaces alone do not count as an answer.
    auto text = [](const TextController* field) -> std::optional<QString> {
        const QString t = field->text().trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    };
    const OnboardingState& s = state();
    OnboardingSnapshot snap;
    snap.practiceName = text(m_practiceName);
    snap.street = text(m_street);
    snap.houseNumber = text(m_houseNumber);
    snap.zip = checkedPracticeText(m_zip, OfficeDetailField::zip);
    snap.city = text(m_city);
    snap.phone = checkedPracticeText(m_phone, OfficeDetailField::phoneNumber);
    snap.email = checkedPracticeText(m_email, OfficeDetailField::email);
    snap.website = checkedPracticeText(m_website, OfficeDetailField::website);
    if (s.salutationChosen) snap.salutation = s.salutation;
    snap.billing = s.billing;
    snap.durationPreset = s.durationPreset;
    snap.slotMinutes = s.slotMinutes;
    snap.therapists = s.therapists;
    snap.hoursByTherapist = s.hoursByTherapist;
    // Left out unless both PIN inputs pass the check, so an unfinished or mismatched entry on a
    // skipped step is not handed over.
    if (pinInputsValid()) snap.pin = m_pin->text().trimmed();
    snap.reminderDays = onboarding::parseDays(m_reminderDays->text());
    snap.dunningDays = onboarding::parseDays(m_dunningDays->text());
    snap.dunningFeeCents = onboarding::parseDunningFeeCents(m_dunningFee->text());
    snap.calendarMatched = s.calendarMatched;
    snap.calendarTherapistOptionIndex = s.calendarTherapistOptionIndex;
    // The ids go along only when a calendar file was read in.
    if (s.calendarFileName) snap.existingTherapistIds = m_existingTherapistIds;
    snap.startMode = s.startMode;
    return snap;
}

void OnboardingViewModel::finish() {
    // The flag is never reset, so a double click or a late next() cannot close the wizard or start
    // the save twice.
    if (m_finishing) return;
    m_finishing = true;
    notifyStateChanged();
    // Without setup there are no answers to store: the run ends without a snapshot and the save
    // batch is not started.
    if (!m_flags.setupNeeded) {
        if (m_onDone) m_onDone();
        Q_EMIT done();
        return;
    }
    // Taken before the callbacks, because m_onDone may destroy this model along with its inputs.
    // From there on, the snapshot and the persist function are locals, and the signal is sent only
    // if the guard still finds the model.
    OnboardingSnapshot snap = snapshot();
    // The batch owns its copy; the wizard and this view model may be gone before its first step.
    std::function<void(OnboardingSnapshot)> persist = m_deps.persist;
    OwnerGuard<OnboardingViewModel> self(this);
    if (m_onDone) m_onDone();
    if (self) Q_EMIT self->done();
    if (persist) persist(std::move(snap));
}

}  // namespace halvex
