#pragma once

#include "data/entities/db/office.h"
#include "data/services/salutation/name_service.h"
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
    bool canProceed() const { return onboarding::canProceed(state(), pinInputs()); }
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
    onboarding::PinInputs pinInputs() const { return {m_pin->text(), m_pinConfirm->text()}; }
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
    // Sets the input unless the user typed into it.
    void fill(TextController* input, const QString& text);
    TextController* input(const QString& initial = {});
    void setCurrentIndex(int index);

    std::function<void()> m_onDone;
    OnboardingFlags m_flags;
    Dependencies m_deps;
    bool m_started = false;
    bool m_finishing = false;
    bool m_startedTracked = false;
    bool m_disposedInputs = false;
    // The inputs written by the user, and whether init is writing now.
    std::set<const TextController*> m_typed;
    bool m_filling = false;
    QPointer<OnboardingOverlayModel> m_consentOwner;
    NameService m_names;
    std::vector<qint64> m_existingTherapistIds;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);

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
