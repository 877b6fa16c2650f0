#pragma once

#include "core/stream.h"
#include "data/entities/email_templates/email_template_defaults.h"
#include "data/entities/office_permissions.h"
#include "data/services/app_context/app_context.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/screens/communication/communication_lists.h"
#include "ui/office/screens/communication/communication_state.h"
#include "ui/office/screens/communication/mail_automation_model.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class BackendClient;
class UniversalEntityService;

// One row of the patients' review feedback.
struct PatientReviewFeedbackEntry {
    qint64 id = 0;
    QDateTime createdAt;  // local time
    QString message;
    friend bool operator==(const PatientReviewFeedbackEntry&, const PatientReviewFeedbackEntry&) = default;
};

// The messages screen ("Nachrichten"): the practice's mail records, patients, templates, letters and
// practice record from the local cache, the lists and badges derived from them on every read, the three
// searches, the letter filter and the sent-mail sort; the footer editor and its save; resending and
// ignoring a failed mail; the patients' review feedback, read once.
class CommunicationViewModel : public StateViewModel<CommunicationState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY accessChanged)
    Q_PROPERTY(bool messagingEnabled READ messagingEnabled NOTIFY messagingEnabledChanged)
    Q_PROPERTY(TextController* pendingMailSearch READ pendingMailSearch CONSTANT)
    Q_PROPERTY(TextController* emailSearch READ emailSearch CONSTANT)
    Q_PROPERTY(TextController* letterSearch READ letterSearch CONSTANT)
    Q_PROPERTY(TextController* footerHtml READ footerHtml CONSTANT)
    Q_PROPERTY(QVariantList reviewFeedback READ reviewFeedbackRows NOTIFY reviewFeedbackChanged)
    Q_PROPERTY(bool isLoadingReviewFeedback READ isLoadingReviewFeedback NOTIFY reviewFeedbackChanged)
    Q_PROPERTY(QString sentEmailSortColumn READ sentEmailSortColumnText NOTIFY listsChanged)
    Q_PROPERTY(bool sentEmailSortAscending READ sentEmailSortAscending NOTIFY listsChanged)
    // The settings tab's messaging switch and mail automation; they read when the tab is first shown.
    Q_PROPERTY(MailAutomationModel* mailSettings READ mailSettings CONSTANT)
public:
    struct Dependencies {
        Stream<std::vector<EmailTemplate>> templates;
        Stream<std::vector<SentEmail>> sentEmails;
        Stream<std::vector<Patient>> patients;
        Stream<std::optional<Office>> office;
        Stream<std::vector<LetterDispatch>> letterDispatches;
        Stream<AppLockState> lockStates;
        Stream<OfficePermissions> permissions;
        // The practice's messaging switch as last read or written, replayed.
        Stream<bool> messagingEnabled;
        // Reads the switch from the backend once; its value arrives on messagingEnabled.
        std::function<void()> refreshMessagingEnabled;
        // The practice record's write and the settling of failed mails; none: they fail.
        UniversalEntityService* entities = nullptr;
        // retry_failed_email; none: resending fails.
        FunctionInvoker invokeFunction;
        // The review feedback table; none: the list stays empty.
        BackendClient* backend = nullptr;
        // Footer HTML from a description (none: no usable answer); throws on failure.
        std::function<QCoro::Task<std::optional<QString>>(QString description)> generateFooter;
        // The practice addresses patients formally.
        std::function<bool()> formalSalutation;
        // Pushes the template editor with a title and its text.
        std::function<void(QObject* context, QString title, QString text)> openTemplate;
        // Pushes a page (the approval of a held mail, a sent mail, a letter).
        std::function<void(QObject* context, RouteValue route)> openPage;
        // The practice's mail settings and the right to change them.
        MailAutomationModel::Dependencies mailSettings;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit CommunicationViewModel(QObject* parent = nullptr);
    CommunicationViewModel(Dependencies deps, QObject* parent = nullptr);
    ~CommunicationViewModel() override;

    bool isAdmin() const { return m_isAdmin; }
    bool messagingEnabled() const { return m_messagingEnabled; }
    TextController* pendingMailSearch() { return &m_pendingMailSearch; }
    TextController* emailSearch() { return &m_emailSearch; }
    TextController* letterSearch() { return &m_letterSearch; }
    TextController* footerHtml() { return &m_footerHtml; }
    MailAutomationModel* mailSettings() { return m_mailSettings; }
    const std::vector<PatientReviewFeedbackEntry>& reviewFeedback() const { return m_reviewFeedback; }
    bool isLoadingReviewFeedback() const { return m_isLoadingReviewFeedback; }
    const std::optional<QString>& sentEmailSortColumn() const { return m_sort.column; }
    QString sentEmailSortColumnText() const { return m_sort.column.value_or(QString()); }
    bool sentEmailSortAscending() const { return m_sort.ascending; }

    // ---- Derived on every read
    std::vector<SentEmail> pendingMailApprovals() const;
    std::vector<SentEmail> filteredPendingMailApprovals() const;
    std::vector<SentEmail> pendingLetters() const;
    // The mails needing action that the "E-Mail" tab lists.
    int failedEmailsCount() const;
    std::vector<SentEmailListEntry> sentEmailEntries() const;
    std::vector<SentEmailListEntry> filteredSentEmailEntries() const;
    std::vector<LetterListEntry> letterEntries() const;
    std::vector<LetterListEntry> filteredLetterEntries() const;
    QString letterPatientName(const SentEmail& mail) const;
    // The footer as shown: the editor's text while it is open and not blank, else the stored footer or
    // the default; before it is shown it passes the mail HTML sanitiser.
    QString footerHtmlPreview() const;
    QString defaultFooterHtml() const;

    // ---- For the view: the tabs ({key, label, icon, badge}) and the rows of each list.
    Q_INVOKABLE QVariantList tabs() const;
    Q_INVOKABLE QVariantList pendingMailRows() const;
    Q_INVOKABLE QVariantList sentEmailRows() const;
    Q_INVOKABLE QVariantList letterRows() const;
    Q_INVOKABLE QVariantList letterFilterChips() const;
    // The built-in templates: {title}; a tap opens the editor with the practice's text.
    Q_INVOKABLE QVariantList templateTiles() const;
    Q_INVOKABLE void openTemplate(int index);
    // A row's page: the approval of the held mail, the detail of the sent-mail entry whose head has
    // the id, the letter's detail. Nothing for an id not in the lists.
    Q_INVOKABLE void openPendingMail(qint64 mailId);
    Q_INVOKABLE void openSentEmail(qint64 headId);
    Q_INVOKABLE void openLetter(qint64 mailId);
    Q_INVOKABLE QString footerPreview() const { return footerHtmlPreview(); }

    // ---- Operations
    Q_INVOKABLE void sortSentEmails(const QString& column, bool ascending);
    Q_INVOKABLE void toggleLetterFilter(const QString& key, bool selected);
    Q_INVOKABLE void toggleLetterFilterRow();
    Q_INVOKABLE void startEditingFooterHtml();
    Q_INVOKABLE void cancelEditingFooterHtml();
    Q_INVOKABLE void saveFooter() { (void)saveFooterHtml(); }
    QCoro::Task<void> saveFooterHtml();
    QCoro::Task<bool> generateFooterFromDescription(QString description);
    Q_INVOKABLE QmlAnswer* generateFooter(const QString& description);
    QCoro::Task<bool> retryFailedEmail(SentEmail mail, QString address);
    QCoro::Task<bool> ignoreFailedEmail(SentEmail mail);
    // The same for the mail with that id among the state's mails (false without one).
    Q_INVOKABLE QmlAnswer* retryMail(qint64 mailId, const QString& address);
    Q_INVOKABLE QmlAnswer* ignoreMail(qint64 mailId);
    // The correction dialog's values of a mail: {id, statusLabel, subject, address}; empty without it.
    Q_INVOKABLE QVariantMap correctionOf(qint64 mailId) const;
    QCoro::Task<void> loadReviewFeedback();
    QCoro::Task<void> dismissReviewFeedback(PatientReviewFeedbackEntry entry);
    Q_INVOKABLE void dismissFeedback(qint64 id);

    void dispose() override;

Q_SIGNALS:
    void accessChanged();
    void messagingEnabledChanged();
    void reviewFeedbackChanged();
    // A search text, the sort or a list the rows derive from changed.
    void listsChanged();

private:
    // isLoading from the four loaded flags; the state replaced only when it changes.
    void updateLoading(CommunicationState& next) const;
    void baseStreamFailed(bool& loaded, const QString& message);
    void resolveAdmin();
    QString resolveFooterHtml(const std::optional<Office>& office) const;
    void syncFooterEditor(const std::optional<Office>& office);
    std::optional<SentEmail> mailById(qint64 id) const;
    QVariantList reviewFeedbackRows() const;
    // The practice's stored text of a built-in template (by identifier, else title), else its body in
    // the practice's form of address.
    QString resolveTemplateText(const EmailTemplateDefinition& definition) const;

    Dependencies m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_templatesLoaded = false, m_mailsLoaded = false, m_patientsLoaded = false, m_officeLoaded = false;
    bool m_footerSynced = false;
    bool m_isAdmin = false;
    bool m_messagingEnabled = true;
    SentEmailSort m_sort;
    std::optional<AppLockState> m_lock;
    OfficePermissions m_rights;
    TextController m_pendingMailSearch, m_emailSearch, m_letterSearch, m_footerHtml;
    std::vector<PatientReviewFeedbackEntry> m_reviewFeedback;
    bool m_isLoadingReviewFeedback = true;
    MailAutomationModel* m_mailSettings = nullptr;
};

}  // namespace halvex
