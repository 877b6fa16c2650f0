#pragma once

#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"
#include "ui/shared/view_model/feed_batched_call.h"
#include "ui/shared/view_model/qml_answer.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>

namespace halvex {

class AnamneseSectionModel;

// The tabs of the patient page, in order.
enum class PatientTab { stammdaten = 0, rezepte, berichte, beschwerden, bilder, nachrichten };

// One process-wide tab request for the next build of a patient page (the prescription page asks for
// the first tab before it opens its patient); read and cleared by that build.
std::optional<int>& pendingPatientTabRequest();

// The tabs shown: all six, without "Nachrichten" in portrait.
std::vector<PatientTab> visiblePatientTabs(bool portrait);

// One button of the bottom bar: its action name, label, icon and whether it can be pressed.
struct PatientPageAction {
    QString action;
    QString label;
    int icon = 0;
    bool enabled = false;
    friend bool operator==(const PatientPageAction&, const PatientPageAction&) = default;
};
// Primary, first and second secondary action of a tab (a missing one has an empty label).
std::array<PatientPageAction, 3> patientPageActions(PatientTab tab, const PatientDetailState& state,
                                                    bool isTherapistRole, bool canMerge);

// "Früher: Anna Berg, Anna Klein" from the patient's previous names; empty without any.
QString previousNamesHint(const Patient& patient);
// Street and house number, then postal code and city, each half trimmed, blank halves dropped.
QString patientAddressLine(const QString& street, const QString& houseNumber, const QString& zip, const QString& city);

// The QML side of the patient page: builds the view model from the route's arguments, turns its state
// into the plain values the tabs and sections draw, and runs the page's actions.
class PatientDetailPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModelObject NOTIFY openedChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(QVariantMap page READ page NOTIFY changed)
    Q_PROPERTY(QVariantMap form READ form NOTIFY changed)
    Q_PROPERTY(QVariantMap banner READ banner NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool editWarning READ editWarning NOTIFY changed)
    Q_PROPERTY(bool highlight READ highlight NOTIFY changed)
    Q_PROPERTY(QString anamnesisText READ anamnesisText NOTIFY changed)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY changed)
    // The media tab: {hasPatient, loading, uploading, count}.
    Q_PROPERTY(QVariantMap media READ media NOTIFY changed)
    Q_PROPERTY(QVariantMap reports READ reports NOTIFY changed)
    Q_PROPERTY(bool cardReading READ cardReading NOTIFY changed)
public:
    explicit PatientDetailPage(QObject* parent = nullptr);
    ~PatientDetailPage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<PatientDetailViewModel> vm);
    PatientDetailViewModel* viewModel() const { return m_vm.get(); }
    QObject* viewModelObject() const { return m_vm.get(); }
    bool opened() const { return bool(m_vm); }
    Q_INVOKABLE void refresh();

    QVariantMap page() const { return m_page; }
    QVariantMap form() const { return m_form; }
    QVariantMap banner() const { return m_banner; }
    bool editing() const { return m_vm && m_vm->state().patientEditMode(); }
    bool editWarning() const { return m_vm && m_vm->state().editWarning(); }
    bool highlight() const { return m_vm && m_vm->state().highlightMissingFields(); }
    QString anamnesisText() const { return m_anamnesisText; }
    // The mails of the tab "Nachrichten": {email, subject, template, sent, statusLabel, statusColor,
    // statusTooltip, needsAction}.
    QVariantList messages() const { return m_messages; }
    QVariantMap media() const;
    // The tab "Berichte" over all the patient's appointments, each labelled with its prescription.
    QVariantMap reports() const { return m_reports; }
    // An appointment of the tab "Berichte": its page.
    Q_INVOKABLE void openAppointment(qint64 appointmentId);

    // The tabs ({label, icon, badge}) and the bar's three actions ({action, label, icon, enabled}).
    Q_INVOKABLE QVariantList tabs(bool portrait) const;
    // The tabs of a stored patient without badges: what a page made ahead is built with.
    Q_INVOKABLE QVariantList tabsAhead(bool portrait) const;
    Q_INVOKABLE QVariantList actions(int tab, bool portrait) const;

    Q_INVOKABLE QObject* text(const QString& name) const;
    Q_INVOKABLE QObject* focusRequest(const QString& name) const;

    // ---- Build and lifecycle
    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void firstFrameDrawn();
    // Each build: reads and clears the pending tab request; the tab that decides the actions.
    Q_INVOKABLE int takeTabRequest(bool portrait);
    Q_INVOKABLE void setActiveTab(int index);
    Q_INVOKABLE void jumpToTab();
    Q_INVOKABLE void dispose();

    // ---- Actions
    Q_INVOKABLE void trigger(const QString& action);
    Q_INVOKABLE void edit(bool highlightMissing = false);
    // Edit mode, then the named input takes the focus 80 ms later.
    Q_INVOKABLE void editAndFocus(const QString& name, bool highlightMissing = false);
    Q_INVOKABLE void editForTherapist();
    Q_INVOKABLE bool escapePressed();
    // True when the back action may close the page at once (no unsaved edits in edit mode).
    Q_INVOKABLE bool backClosesAtOnce() const;
    Q_INVOKABLE void clearDiscardWarning();
    Q_INVOKABLE void confirmDiscard();
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void save();
    Q_INVOKABLE void deletePatient();
    Q_INVOKABLE void openTherapist();

    // ---- Field updates (stored texts of the enumerations; empty for none)
    Q_INVOKABLE void setTitle(const QString& stored);
    Q_INVOKABLE void setGender(const QString& stored);
    Q_INVOKABLE void setBirthDate(const QVariant& date);
    Q_INVOKABLE void setInsuranceType(const QString& stored);
    Q_INVOKABLE void setTherapist(qint64 id);
    Q_INVOKABLE void consumeTherapistPicker();
    Q_INVOKABLE void setBeihilfe(bool value);
    Q_INVOKABLE void setCoPaymentExempt(bool value);
    Q_INVOKABLE void setCoPaymentExemptUntil(const QVariant& date);
    Q_INVOKABLE void insuranceSelected();
    Q_INVOKABLE void selectName(const QString& name);
    Q_INVOKABLE void selectStreet(const QString& name);
    Q_INVOKABLE void firstNameFocusLost();
    // "male" off stores "female" and so on; empty for no preference.
    Q_INVOKABLE void setPreferredTherapistGender(const QString& value);
    // "office", "informal" or "formal".
    Q_INVOKABLE void setSalutation(const QString& value);
    // One of the switch rows by its key ("birthdayGreetings", …, "postalDispatch").
    Q_INVOKABLE void setPreference(const QString& key, bool value);
    Q_INVOKABLE void setAnamnesisForm(qint64 id);
    Q_INVOKABLE void toggleReferral(int index);

    // ---- Prescriptions: rows {date, type, treatments, doctor, appointments, pills [{label, color,
    // tooltip}], index} by the sort key ("" or "date", "doctor", "appointments", "status").
    Q_INVOKABLE QVariantList prescriptionRows(const QString& sortKey, bool ascending) const;
    // Opens the prescription at this index of the patient's prescriptions.
    Q_INVOKABLE void openPrescription(int index);

    // ---- Mails: resend to a corrected address and mark as ignored; both answer a bool.
    Q_INVOKABLE QmlAnswer* retryEmail(int index, const QString& address);
    // The sent-mail detail of the mail at the index of the messages tab.
    Q_INVOKABLE void openEmail(int index);
    Q_INVOKABLE QmlAnswer* ignoreEmail(int index);

    // ---- Consents and the questionnaire
    Q_INVOKABLE void openQuestionnaire();
    Q_INVOKABLE void showFormQrCode(QObject* context);

    // ---- Media: the rows that pass the filter (type keys, title query), newest first, each {index (in
    // the full list), url, title, listTitle, type, isVideo, isDocument, date}.
    Q_INVOKABLE QVariantList mediaRows(const QStringList& types, const QString& query) const;
    Q_INVOKABLE void openMedia(int fullIndex);
    Q_INVOKABLE void manageMedia(int fullIndex);
    Q_INVOKABLE void uploadMediaPhoto(const QByteArray& bytes);

    // ---- Scan, health card and duplicates
    bool cardReading() const { return m_vm && m_vm->isReadingCard; }
    // The scanner dialog; the form is filled from its image or the health card, and the dialog is
    // closed by its own handle once that ends (after a failed card read it stays open).
    Q_INVOKABLE void openScanner();
    // "Patienten zusammenführen": the candidates, the choice, the confirmation, the merge.
    Q_INVOKABLE void openMergeDialog();
    QCoro::Task<void> runMergeFlow();

    // ---- Picture
    Q_INVOKABLE void uploadAvatar(const QByteArray& bytes);
    Q_INVOKABLE void pickAvatar();
    Q_INVOKABLE void removeAvatar();
    // The anamnesis card of the master-data tab hooks into the view model's edit controller.
    Q_INVOKABLE void linkAnamnesis(QObject* section);

Q_SIGNALS:
    void changed();
    void openedChanged();
    void closeRequested(int pages);

private:
    // Whatever the view reads beyond the value maps, as the last change announced it.
    QVariantList readByTheView() const;

    std::unique_ptr<PatientDetailViewModel> m_vm;
    QPointer<QObject> m_context;
    QVariantMap m_page, m_form, m_banner;
    QString m_anamnesisText;
    QVariantMap m_reports;
    QVariantList m_messages;
    QVariantList m_readByTheView;
    // Feeds that arrive in one event-loop pass rebuild the values once.
    FeedBatchedCall m_refresh{this, [this] { refresh(); }};
    QPointer<AnamneseSectionModel> m_anamnesis;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
