#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_referral.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/therapist.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/salutation/name_service.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_state.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/focus_request.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_page_life.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_proposal_row.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"
#include "ui/shared/views/text_controller.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

// The questionnaire's master-data page: the patient checks and corrects name, title, gender, birth date,
// contact and address, availability and insurance, and may name someone to recommend the practice to.
// Nothing changes the patient record: the entries become one "questionnaire" proposal (review status
// "pending", only when anything differs from the prefill) and a recommendation one referral row. When
// the anamnesis follows, it is opened first and completes before this page stores. The page uses the
// patient page's master-data cards in edit mode (the same form keys and operations) and an address
// lookup of its own, so another page's postcode never fills this patient's city. Counts itself into
// questionnaire mode while it lives.
class PatientQuestionnaireViewModel : public StateViewModel<PatientDetailState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap form READ form NOTIFY changed)
    Q_PROPERTY(bool opened READ opened CONSTANT)
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(bool highlight READ highlight CONSTANT)
    Q_PROPERTY(bool checksWhenTouched READ checksWhenTouched CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(bool formal READ formal NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(TextController* referralName READ referralName CONSTANT)
    Q_PROPERTY(TextController* referralPhone READ referralPhone CONSTANT)
    Q_PROPERTY(TextController* referralEmail READ referralEmail CONSTANT)
public:
    struct Dependencies {
        // A lookup for this page alone (the backend's by default).
        std::shared_ptr<AddressService> address;
        Stream<std::optional<Office>> office;
        Stream<std::vector<Therapist>> therapists;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        // Inserts at the backend and mirrors the stored rows into the local signature table.
        std::function<QCoro::Task<std::vector<PatientSignature>>(std::vector<PatientSignature>)> addSignatures;
        // Writes fields of a stored signature row at the backend and mirrors the row; false when refused.
        std::function<QCoro::Task<bool>(qint64 id, Json fields)> updateSignature;
        // Stores the referral; none when the sync engine reports the insert as failed.
        std::function<QCoro::Task<std::optional<PatientReferral>>(PatientReferral)> addReferral;
        std::function<void(bool)> setQuestionnaireMode;
        std::function<void()> lock;
        std::function<bool()> formal;
        std::function<QCoro::Task<QVariant>(QObject* context, RouteValue route)> push;
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit PatientQuestionnaireViewModel(QObject* parent = nullptr);
    PatientQuestionnaireViewModel(PatientQuestionnaireRouteArgs args, Dependencies deps, QObject* parent = nullptr);
    ~PatientQuestionnaireViewModel() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void start(PatientQuestionnaireRouteArgs args);

    // ---- What the cards read
    QVariantMap form() const { return m_form; }
    bool opened() const { return true; }
    bool editing() const { return true; }
    bool highlight() const { return false; }
    // The cards check each field as soon as the patient has touched it (advisory: saving goes on).
    bool checksWhenTouched() const { return true; }
    QString title() const;
    QString mainLabel() const;
    bool formal() const;
    bool saving() const { return m_saving; }
    bool gkvEnabled() const { return m_gkvEnabled; }
    bool privateInsuranceOffered() const { return m_privateInsurance; }
    TextController* referralName() const { return m_referralName.get(); }
    TextController* referralPhone() const { return m_referralPhone.get(); }
    TextController* referralEmail() const { return m_referralEmail.get(); }
    // The input of a card's field ("firstName", "phone", "zip", …); none for an unknown name.
    Q_INVOKABLE QObject* text(const QString& name) const;
    Q_INVOKABLE QObject* focusRequest(const QString& name) const;
    TextController* input(const QString& name) const;

    // ---- The cards' operations
    Q_INVOKABLE void setTitle(const QString& stored);
    Q_INVOKABLE void setGender(const QString& stored);
    Q_INVOKABLE void setBirthDate(const QVariant& date);
    Q_INVOKABLE void setInsuranceType(const QString& stored);
    Q_INVOKABLE void setBeihilfe(bool value);
    Q_INVOKABLE void setTherapist(qint64 id);
    Q_INVOKABLE void insuranceSelected() { updateInsuranceSuggestions(); }
    Q_INVOKABLE void selectName(const QString& name);
    Q_INVOKABLE void selectStreet(const QString& name);
    Q_INVOKABLE void firstNameFocusLost();
    // The cards' read-mode taps and the parts hidden here: nothing to do on this page.
    Q_INVOKABLE void edit(bool = false) {}
    Q_INVOKABLE void editAndFocus(const QString&, bool = false) {}
    Q_INVOKABLE void editForTherapist() {}
    Q_INVOKABLE void consumeTherapistPicker() {}
    Q_INVOKABLE void setCoPaymentExempt(bool) {}
    Q_INVOKABLE void setCoPaymentExemptUntil(const QVariant&) {}

    void updateTitle(std::optional<TitleType> title);
    void updateGender(std::optional<GenderType> gender);
    void updateBirthDate(std::optional<Timestamp> date);
    void updateInsuranceType(std::optional<InsuranceType> type);
    void selectLocality(const Locality& locality);

    // The eighteen keys of the proposal, in order.
    Json collectProposedData() const;
    const Json& initialProposal() const { return m_initialProposal; }
    // None while a save runs; true when nothing changed or the row is stored.
    QCoro::Task<std::optional<bool>> saveProposal(qint64 patientId);
    // True when no recommendation was entered or it is stored (the inputs are emptied then).
    QCoro::Task<bool> saveReferral(qint64 patientId);
    // The message of the first e-mail or phone entry its field would refuse (that field takes the focus).
    std::optional<QString> firstRefusedEntry();

    // ---- The page's actions
    Q_INVOKABLE void pressMain() { (void)mainFlow(); }
    QCoro::Task<void> mainFlow();
    Q_INVOKABLE void pressCancel() { (void)cancelFlow(); }
    QCoro::Task<void> cancelFlow();

    void dispose() override;

Q_SIGNALS:
    void changed();
    void closeRequested(const QVariant& result);

private:
    void announce(PatientDetailState next);
    void buildForm();
    void prefill();
    void attachListeners();
    void updateInsuranceSuggestions();

    PatientQuestionnaireRouteArgs m_args;
    Dependencies m_deps;
    NameService m_names;
    QuestionnairePageLife m_life;
    bool m_gkvEnabled = true;
    bool m_privateInsurance = true;
    bool m_followingCompleted = false;
    bool m_saving = false;
    bool m_settingZip = false;
    bool m_settingStreet = false;
    Json m_initialProposal;
    // The proposal a press that failed further on already stored: a retry writes the entries into it.
    std::optional<StoredProposalRow> m_storedProposal;
    bool m_referralStored = false;
    QVariantMap m_form;
    std::map<QString, std::unique_ptr<TextController>> m_inputs;
    std::map<QString, std::unique_ptr<FocusRequest>> m_focus;
    std::unique_ptr<TextController> m_referralName = std::make_unique<TextController>();
    std::unique_ptr<TextController> m_referralPhone = std::make_unique<TextController>();
    std::unique_ptr<TextController> m_referralEmail = std::make_unique<TextController>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
