#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/salutation/name_service.h"
#include "ui/office/screens/office/detail/office_detail_rules.h"
#include "ui/office/screens/onboarding/connect/onboarding_connect_model.h"
#include "ui/office/screens/onboarding/imports/onboarding_calendar_model.h"
#include "ui/office/screens/onboarding/imports/onboarding_import_model.h"
#include "ui/office/screens/onboarding/onboarding_persistence.h"
#include "ui/office/screens/onboarding/onboarding_state.h"
#include "ui/office/screens/onboarding/onboarding_steps.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/focus_request.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

class OnboardingOverlayModel;

// The first-run wizard: one state record for everything entered, the run's steps and which of them count,
// moving between them, the privacy consent, and the hand-over of all answers to the save batch when the
// wizard ends. The step views add their operations here and change only their own fields.
class OnboardingViewModel : public StateViewModel<OnboardingState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentStep READ currentStepName NOTIFY stateChanged)
    Q_PROPERTY(QStringList activeSteps READ activeStepNames NOTIFY stateChanged)
    Q_PROPERTY(QStringList steps READ stepNames NOTIFY stateChanged)
    Q_PROPERTY(bool isLastStep READ isLastStep NOTIFY stateChanged)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY stateChanged)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY stateChanged)
    Q_PROPERTY(QString skipLabel READ skipLabel NOTIFY stateChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY stateChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY stateChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY stateChanged)
    Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY stateChanged)
    Q_PROPERTY(bool setupNeeded READ setupNeeded NOTIFY stateChanged)
    Q_PROPERTY(bool finishing READ finishing NOTIFY stateChanged)
    Q_PROPERTY(TextController* practiceNameInput READ practiceNameInput CONSTANT)
    Q_PROPERTY(TextController* streetInput READ streetInput CONSTANT)
    Q_PROPERTY(TextController* houseNumberInput READ houseNumberInput CONSTANT)
    Q_PROPERTY(TextController* zipInput READ zipInput CONSTANT)
    Q_PROPERTY(TextController* cityInput READ cityInput CONSTANT)
    Q_PROPERTY(TextController* phoneInput READ phoneInput CONSTANT)
    Q_PROPERTY(TextController* emailInput READ emailInput CONSTANT)
    Q_PROPERTY(TextController* websiteInput READ websiteInput CONSTANT)
    Q_PROPERTY(TextController* therapistFirstNameInput READ therapistFirstNameInput CONSTANT)
    Q_PROPERTY(TextController* therapistLastNameInput READ therapistLastNameInput CONSTANT)
    Q_PROPERTY(TextController* reminderDaysInput READ reminderDaysInput CONSTANT)
    Q_PROPERTY(TextController* dunningDaysInput READ dunningDaysInput CONSTANT)
    Q_PROPERTY(TextController* dunningFeeInput READ dunningFeeInput CONSTANT)
    Q_PROPERTY(TextController* pinInput READ pinInput CONSTANT)
    Q_PROPERTY(TextController* pinConfirmInput READ pinConfirmInput CONSTANT)
    Q_PROPERTY(TextController* senderEmailInput READ senderEmailInput CONSTANT)
    Q_PROPERTY(TextController* hoursFreeTextInput READ hoursFreeTextInput CONSTANT)
    Q_PROPERTY(FocusRequest* houseNumberFocus READ houseNumberFocus CONSTANT)
    Q_PROPERTY(FocusRequest* hoursFreeTextFocus READ hoursFreeTextFocus CONSTANT)
    Q_PROPERTY(OnboardingImportModel* importStep READ importStep CONSTANT)
    Q_PROPERTY(OnboardingCalendarModel* calendarStep READ calendarStep CONSTANT)
    Q_PROPERTY(OnboardingConnectModel* connectStep READ connectStep CONSTANT)
    // Start mode and practice data.
    Q_PROPERTY(bool showLoginOption READ showLoginOption NOTIFY stateChanged)
    Q_PROPERTY(QStringList streetSuggestions READ streetSuggestionNames NOTIFY stateChanged)
    // The checked inputs' messages by key (see fieldIssue), empty texts for none.
    Q_PROPERTY(QVariantMap fieldIssues READ fieldIssues NOTIFY stateChanged)
    // Therapists.
    Q_PROPERTY(QStringList therapistNameSuggestions READ therapistNameSuggestions NOTIFY stateChanged)
    Q_PROPERTY(QString therapistFirstNameError READ therapistFirstNameError NOTIFY stateChanged)
    Q_PROPERTY(QVariantList therapistRows READ therapistRows NOTIFY stateChanged)
    Q_PROPERTY(QVariantList roleChips READ roleChips NOTIFY stateChanged)
    Q_PROPERTY(QString formImageSource READ formImageSource NOTIFY stateChanged)
    Q_PROPERTY(QString therapistsEyebrow READ therapistsEyebrow NOTIFY stateChanged)
    Q_PROPERTY(QString therapistsTitle READ therapistsTitle NOTIFY stateChanged)
    Q_PROPERTY(QString therapistsDescription READ therapistsDescription NOTIFY stateChanged)
    // Working hours.
    Q_PROPERTY(QString hoursEyebrow READ hoursEyebrow NOTIFY stateChanged)
    Q_PROPERTY(QString hoursTitle READ hoursTitle NOTIFY stateChanged)
    Q_PROPERTY(int visibleDayCount READ visibleDayCount NOTIFY stateChanged)
    Q_PROPERTY(bool formHasAnyHours READ formHasAnyHours NOTIFY stateChanged)
    Q_PROPERTY(QVariantList hoursWeeks READ hoursWeeks NOTIFY stateChanged)
    // PIN and summary.
    Q_PROPERTY(int pinLength READ pinLength NOTIFY stateChanged)
    Q_PROPERTY(QString pinIssue READ pinIssueText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList summaryRows READ summaryRowList NOTIFY stateChanged)

public:
    // How the privacy acceptance ended.
    enum class ConsentOutcome { stored, storedAndReplaced, failed };

    struct Dependencies {
        // The local practice record; none when there is none.
        std::function<QCoro::Task<std::optional<Office>>()> getOffice;
        // Stores the acceptance; a failure is thrown.
        std::function<QCoro::Task<void>()> markAccepted;
        std::function<void(QString event, std::optional<Json> properties)> track;
        // Starts the save batch with the snapshot; never waited for.
        std::function<void(OnboardingSnapshot snapshot)> persist;
        ToastService* toast = nullptr;
        OnboardingImportModel::Dependencies importStep;
        OnboardingCalendarModel::Dependencies calendarStep;
        OnboardingConnectModel::Dependencies connectStep;
        // Stores the start mode at once ("demo" or "own"); never waited for.
        std::function<void(QString mode)> updateStartMode;
        // Seeds the demo practice; a failure is thrown.
        std::function<QCoro::Task<void>()> seedDemo;
        // The backend client is set up and holds no signed-in session.
        std::function<bool()> showLoginOption;
        // The application's address lookup; none: no suggestions.
        AddressService* address = nullptr;
        // The on-device parser of free-text availability, and its ranges as written (before overlapping
        // ones are joined).
        std::function<WeekdayAvailability(QString)> parseAvailability;
        std::function<WeekdayAvailability(QString)> parseAvailabilityAsWritten;
        // Records a free text for the AI features; never waited for.
        std::function<void(QString source, QString text)> logAiInput;
        // The length of the acting person's own PIN (6 for an administrator, 4 otherwise).
        std::function<int()> pinLength;
        // The file dialog for one picture; none when cancelled or unreadable.
        std::function<QCoro::Task<std::optional<PickedImage>>()> pickImage;
        // The camera dialog; the taken photo's bytes, none when dismissed.
        std::function<QCoro::Task<std::optional<QByteArray>>()> takePhoto;
    };
    static Dependencies registryDependencies();

    // QML's form: the registry's services; the run starts with start().
    explicit OnboardingViewModel(QObject* parent = nullptr);
    OnboardingViewModel(std::function<void()> onDone, OnboardingFlags flags, Dependencies deps,
                        QObject* parent = nullptr);
    ~OnboardingViewModel() override;

    // QML: builds the run's steps from the screen's flags and loads the practice record. Once only.
    Q_INVOKABLE void start(bool showWelcome, bool showPrivacy, bool setupNeeded);
    // The overlay that shows the wizard stores the acceptance, so that it holds its screen meanwhile.
    Q_INVOKABLE void setConsentOwner(QObject* owner);
    void dispose() override;

    // ---- Derived values

    OnboardingStep currentStep() const { return state().currentStep(); }
    QString currentStepName() const { return enumName(currentStep()); }
    std::vector<OnboardingStep> activeSteps() const { return onboarding::activeSteps(state()); }
    QStringList activeStepNames() const;
    QStringList stepNames() const;
    bool isLastStep() const { return onboarding::isLastStep(state()); }
    bool canProceed() const { return onboarding::canProceed(state(), pinInputs()) && !currentStepHasFieldIssue(); }
    bool canSkip() const { return onboarding::canSkip(state(), m_flags.setupNeeded); }
    QString skipLabel() const { return onboarding::skipLabel(state()); }
    bool canGoBack() const { return onboarding::canGoBack(state()); }
    bool busy() const { return onboarding::busy(state()); }
    bool saving() const { return state().saving; }
    QString progressLabel() const { return onboarding::progressLabel(state()); }
    double progressFraction() const { return onboarding::progressFraction(state()); }
    bool showProgress() const { return onboarding::showProgress(state()); }
    QString bodyKey() const { return onboarding::bodyKey(state()); }
    bool setupNeeded() const { return m_flags.setupNeeded; }
    bool finishing() const { return m_finishing; }
    onboarding::PinInputs pinInputs() const { return {m_pin->text(), m_pinConfirm->text(), pinLength()}; }
    bool pinInputsEmpty() const { return pinInputs().empty(); }
    bool pinInputsValid() const { return pinInputs().valid(); }

    // ---- Navigation

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void skipStep();
    // The privacy step's "Zustimmen".
    Q_INVOKABLE void acceptPrivacy();
    QCoro::Task<void> acceptPrivacyTask();
    // Ends the run once: closes the wizard, then hands the answers to the save batch.
    Q_INVOKABLE void finish();

    // ---- Choices (the step views call them)

    // The first choice of a run counts the start of the onboarding.
    void setStartMode(StartMode mode);
    Q_INVOKABLE void chooseStartMode(const QString& name);

    // ---- Start mode and practice data

    // The start-mode step's button: stores the mode; "demo" seeds the demo practice and ends the run.
    Q_INVOKABLE void advanceStartMode();
    QCoro::Task<void> advanceStartModeTask();
    bool showLoginOption() const;
    // The welcome step's "Anmelden": to the privacy consent, or the end of the run once it is given.
    Q_INVOKABLE void continueToLogin();
    void selectLocality(const Locality& locality);
    void selectStreet(const Street& street);
    // The street field's picked suggestion, by its name.
    Q_INVOKABLE void pickStreetName(const QString& name);
    const std::vector<Street>& streetSuggestions() const { return m_streetSuggestions; }
    QStringList streetSuggestionNames() const;

    // The message under a checked input as typed, empty when it takes the text: "zip", "phone" and "email"
    // with the master data's checks, "website" as a web address (a value as loaded from the practice is
    // not checked again), and
    // "reminderDays", "dunningDays" and "dunningFee". "Weiter" waits while the current step has one.
    Q_INVOKABLE QString fieldIssue(const QString& key) const;
    bool currentStepHasFieldIssue() const;
    QVariantMap fieldIssues() const;

    // ---- Practice options (the names are the members' names)

    void setSalutation(Salutation salutation);
    Q_INVOKABLE void setSalutationName(const QString& name);
    void setBilling(BillingChoice billing);
    Q_INVOKABLE void setBillingName(const QString& name);
    void setDurationPreset(AppointmentDurationPreset preset);
    Q_INVOKABLE void setDurationPresetName(const QString& name);
    Q_INVOKABLE void setSlotMinutes(int minutes);
    void setTeam(TeamChoice team);
    Q_INVOKABLE void setTeamName(const QString& name);
    Q_INVOKABLE void setTeamCount(int count);

    // ---- Therapists

    // The step's "Weiter": takes the form into the list, and leaves the step by the team answer.
    Q_INVOKABLE void advanceTherapists();
    // Removes the therapist at that position; the others keep their hours.
    Q_INVOKABLE void removeTherapist(int position);
    void toggleFormRole(TherapistRole role);
    Q_INVOKABLE void toggleFormRoleName(const QString& name);
    void setFormGender(GenderType gender);
    Q_INVOKABLE void setFormGenderName(const QString& name);
    Q_INVOKABLE void pickFormImage();
    QCoro::Task<void> pickFormImageTask();
    // The camera dialog; its photo goes into the form.
    Q_INVOKABLE void takeFormPhoto();
    QCoro::Task<void> takeFormPhotoTask();
    void setFormImageBytes(QByteArray bytes);
    Q_INVOKABLE void removeFormImage();
    Q_INVOKABLE void selectTherapistFirstName(const QString& name);
    std::optional<QString> therapistNameSuggestion() const { return m_therapistNameSuggestion; }
    QStringList therapistNameSuggestions() const;
    // Set when "Weiter" found a last name without a first name (the therapist form's rule); cleared by
    // typing a first name.
    QString therapistFirstNameError() const { return m_therapistFirstNameError; }
    QVariantList therapistRows() const;
    QVariantList roleChips() const;
    QString formImageSource() const;
    QString therapistsEyebrow() const;
    QString therapistsTitle() const;
    QString therapistsDescription() const;

    // ---- Working hours (weeks from 0, weekdays 0 = Monday … 6 = Sunday, times in minutes of the day)

    std::vector<TimeRange> formRanges(int week, int weekday) const;
    bool formHasAnyHours() const;
    // False when the range overlaps one of the day's (touching ranges are allowed).
    bool addFormRange(int week, int weekday, TimeRange range);
    Q_INVOKABLE bool addFormRangeMinutes(int week, int weekday, int startMinutes, int endMinutes);
    // The range from the time dialog; an overlap is refused with a warning.
    Q_INVOKABLE void addFormRangeFromDialog(int week, int weekday, int startMinutes, int endMinutes);
    Q_INVOKABLE void removeFormRange(int week, int weekday, int position);
    // Fills the target week from a description; a text without times leaves the form as it was.
    Q_INVOKABLE void applyHoursFreeText(const QString& text);
    Q_INVOKABLE void setFormTextTargetWeek(int week);
    Q_INVOKABLE void setFormRotationWeeks(int count);
    // The step's "Weiter": stores the form for the therapist on screen and shows the next one.
    Q_INVOKABLE void advanceWorkingHours();
    // "Später einstellen".
    Q_INVOKABLE void skipWorkingHoursStep();
    QString hoursEyebrow() const;
    QString hoursTitle() const;
    int visibleDayCount() const;
    // Per shown week: {week, heading, days: [{weekday, label, ranges: [{start, end, text}]}]}.
    QVariantList hoursWeeks() const;

    // ---- PIN and summary

    int pinLength() const;
    std::optional<QString> pinIssue() const;
    QString pinIssueText() const { return pinIssue().value_or(QString()); }
    QVariantList summaryRowList() const;

    // The answers as the save batch will take them.
    OnboardingSnapshot snapshot() const;

    TextController* practiceNameInput() const { return m_practiceName; }
    TextController* streetInput() const { return m_street; }
    TextController* houseNumberInput() const { return m_houseNumber; }
    TextController* zipInput() const { return m_zip; }
    TextController* cityInput() const { return m_city; }
    TextController* phoneInput() const { return m_phone; }
    TextController* emailInput() const { return m_email; }
    TextController* websiteInput() const { return m_website; }
    TextController* therapistFirstNameInput() const { return m_therapistFirstName; }
    TextController* therapistLastNameInput() const { return m_therapistLastName; }
    TextController* reminderDaysInput() const { return m_reminderDays; }
    TextController* dunningDaysInput() const { return m_dunningDays; }
    TextController* dunningFeeInput() const { return m_dunningFee; }
    TextController* pinInput() const { return m_pin; }
    TextController* pinConfirmInput() const { return m_pinConfirm; }
    TextController* senderEmailInput() const { return m_senderEmail; }
    TextController* hoursFreeTextInput() const { return m_hoursFreeText; }
    FocusRequest* houseNumberFocus() const { return m_houseNumberFocusRequest; }
    FocusRequest* hoursFreeTextFocus() const { return m_hoursFreeTextFocusRequest; }
    NameService& nameService() { return m_names; }
    // The patient import, calendar import, and bank and sender-domain steps.
    OnboardingImportModel* importStep() const { return m_importStep; }
    OnboardingCalendarModel* calendarStep() const { return m_calendarStep; }
    OnboardingConnectModel* connectStep() const { return m_connectStep; }
    // The ids of the practice's therapists offered by the calendar step.
    std::vector<qint64> existingTherapistIds() const { return m_existingTherapistIds; }
    void setExistingTherapistIds(std::vector<qint64> ids) { m_existingTherapistIds = std::move(ids); }

    // The practice amount in cents as the fee input shows it: "5,00".
    static QString centsInputText(qint64 cents);

Q_SIGNALS:
    // The run is over; the screen's owner removes it.
    void done();

private:
    void begin();
    QCoro::Task<void> init();
    void applyOffice(const Office& office);
    // An input checked as it is typed: its key in fieldIssues, the step that shows it and its check.
    struct CheckedInput {
        QString key;
        OnboardingStep step;
        TextController* input;
        std::function<std::optional<QString>()> issue;
    };
    // Every checked input, each followed on every change (so its message goes once its text is taken).
    std::vector<CheckedInput> checkedInputs();
    // The practice input's text as it may be saved: none when empty or failing its check.
    std::optional<QString> checkedPracticeText(const TextController* input, OfficeDetailField field) const;
    std::optional<QString> practiceIssue(const TextController* input, OfficeDetailField field) const;
    // Sets the input unless the user typed into it.
    void fill(TextController* input, const QString& text);
    TextController* input(const QString& initial = {});
    void setCurrentIndex(int index);
    void wireAddress();
    void updateTherapistNameSuggestion();
    // The hours form of the therapist on screen: what is stored for it, unless the form already holds
    // that therapist's (unsaved) hours.
    void loadHoursForm(OnboardingState& s) const;
    void resetHoursForm(OnboardingState& s);

    std::function<void()> m_onDone;
    OnboardingFlags m_flags;
    Dependencies m_deps;
    bool m_started = false;
    bool m_finishing = false;
    bool m_startedTracked = false;
    bool m_disposedInputs = false;
    // The inputs written by the user, and whether init is writing now.
    std::set<const TextController*> m_typed;
    // The practice record the inputs were filled from.
    std::optional<Office> m_loadedOffice;
    bool m_filling = false;
    QPointer<OnboardingOverlayModel> m_consentOwner;
    NameService m_names;
    std::vector<qint64> m_existingTherapistIds;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    std::vector<Street> m_streetSuggestions;
    std::optional<QString> m_therapistNameSuggestion;
    QString m_therapistFirstNameError;
    std::vector<CheckedInput> m_checked;
    Subscription m_localitySub;
    Subscription m_streetSub;

    TextController* m_practiceName;
    TextController* m_street;
    TextController* m_houseNumber;
    TextController* m_zip;
    TextController* m_city;
    TextController* m_phone;
    TextController* m_email;
    TextController* m_website;
    TextController* m_therapistFirstName;
    TextController* m_therapistLastName;
    TextController* m_reminderDays;
    TextController* m_dunningDays;
    TextController* m_dunningFee;
    TextController* m_pin;
    TextController* m_pinConfirm;
    TextController* m_senderEmail;
    TextController* m_hoursFreeText;
    FocusRequest* m_houseNumberFocusRequest;
    FocusRequest* m_hoursFreeTextFocusRequest;
    OnboardingImportModel* m_importStep;
    OnboardingCalendarModel* m_calendarStep;
    OnboardingConnectModel* m_connectStep;
};

}  // namespace halvex
