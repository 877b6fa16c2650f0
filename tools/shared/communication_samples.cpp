/*
 * Builds a communication view model whose dependencies answer from memory: streams holding fixed
 * mails, patients and letters, a mail settings store, and functions that count their calls. The
 * kind string chooses the variation, such as an empty practice, a receptionist or settings that
 * fail to load. Answers and counters sit in a state object that becomes a child of the view model,
 * where the two functions at the end find it again from a plain QObject pointer. The sample mails
 * have fixed times and the clock is not set here, so how old they look depends on the caller's
 * clock.
 */
#include "communication_samples.h"

#include "core/clock.h"
#include "core/stream.h"
#include "data/entities/office_permissions.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/screens/communication/communication_view_model.h"

#include <QHash>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace halvex::samples {

namespace {

// What a sample answers and what it was asked.
class CommunicationSampleState : public QObject {
public:
    // stateOf() searches for this name. The class has no Q_OBJECT, so its type looks like a plain
    // QObject to findChild() and the name must stay unique among the view model's children.
    explicit CommunicationSampleState(QObject* parent) : QObject(parent) { setObjectName(u"communicationSampleState"_qs); }
    bool succeed = true;
    // The text generateFooter answers with. An empty string and "throw" have special meanings
    // there.
    QString footer = u"<p><b>Physiotherapie am Stadtpark</b><br>Parkstraße 12 · 79098 Freiburg</p>"_qs;
    QHash<QString, int> calls;
};

// Gives null for a null pointer and for a view model without the state, so the callers have to
// check.
CommunicationSampleState* stateOf(QObject* viewModel) {
    return viewModel ? viewModel->findChild<CommunicationSampleState*>(u"communicationSampleState"_qs, Qt::FindDirectChildrenOnly)
                     : nullptr;
}

// The practice's mail settings, kept in memory.
class SampleMailSettings : public MailSettingsStore {
public:
    SampleMailSettings(std::optional<Office> office, bool messaging, bool failing)
        : m_office(std::move(office)), m_messaging(messaging), m_failing(failing) {
        m_settings.reviewRequestEnabled = true;
        m_settings.reviewRequestAfterDays = 5;
        m_auto.autoSend = {u"birthday"_qs};
        m_alwaysOn.disabled = {u"wrong_amount_notice"_qs};
    }
    QCoro::Task<std::optional<Office>> getOffice() override { co_return std::optional<Office>(m_office); }
    QCoro::Task<bool> getMessagingEnabled() override {
        // With m_failing, this getter and the one for the automation settings throw when awaited.
        // The other getters and the setters still answer.
        if (m_failing) throw std::runtime_error("offline");
        co_return bool(m_messaging);
    }
    QCoro::Task<void> setMessagingEnabled(bool enabled) override {
        m_messaging = enabled;
        co_return;
    }
    QCoro::Task<PatientMailAutomationSettings> getPatientMailAutomationSettings() override {
        if (m_failing) throw std::runtime_error("offline");
        co_return PatientMailAutomationSettings(m_settings);
    }
    QCoro::Task<void> setPatientMailAutomationSettings(PatientMailAutomationSettings s) override {
        m_settings = s;
        co_return;
    }
    QCoro::Task<bool> getOpenAppointmentsReminderEnabled() override { co_return bool(m_open); }
    QCoro::Task<void> setOpenAppointmentsReminderEnabled(bool enabled) override {
        m_open = enabled;
        co_return;
    }
    QCoro::Task<AlwaysOnMailSettings> getAlwaysOnMailSettings() override { co_return AlwaysOnMailSettings(m_alwaysOn); }
    QCoro::Task<void> setAlwaysOnMail(QString kind, bool enabled) override {
        m_alwaysOn = m_alwaysOn.withKind(kind, enabled);
        co_return;
    }
    QCoro::Task<AutoSendMailSettings> getAutoSendMailSettings() override { co_return AutoSendMailSettings(m_auto); }
    QCoro::Task<void> setAutoSendMail(QString kind, bool autoSend) override {
        m_auto = m_auto.withKind(kind, autoSend);
        co_return;
    }

private:
    std::optional<Office> m_office;
    bool m_messaging;
    bool m_failing;
    bool m_open = false;
    PatientMailAutomationSettings m_settings;
    AlwaysOnMailSettings m_alwaysOn;
    AutoSendMailSettings m_auto;
};

// "private" switches gkvEnabled off; with other kinds, unknown ones included, it is on.
Office practice(const QString& kind) {
    Office o;
    o.id = 1, o.name = u"Physiotherapie am Stadtpark"_qs, o.gkvEnabled = kind != u"private";
    o.emailFooterHtml = u"<p>Viele Grüße<br><b>Ihr Team der Physiotherapie am Stadtpark</b><br>Parkstraße 12 · 79098 Freiburg · "
                        u"<a href=\"tel:07612345670\">0761 2345670</a></p>"_qs;
    return o;
}

// Without an address street, zip and city stay unset, which gives the page a patient whom a letter
// cannot reach.
Patient patient(qint64 id, const char16_t* first, const char16_t* last, bool address = true) {
    Patient p;
    p.id = id, p.firstName = QString::fromUtf16(first), p.lastName = QString::fromUtf16(last);
    if (address) p.street = u"Lindenweg 3"_qs, p.zip = u"79100"_qs, p.city = u"Freiburg"_qs;
    return p;
}

std::vector<SentEmail> mails() {
    const Timestamp now = Timestamp::localFromParts(QDate(2026, 3, 2), QTime(11, 30));
    // Times count back from 11:30, so 300 minutes ago is 6:30 the same day.
    auto at = [&](qint64 minutesAgo) { return now.addMicros(-minutesAgo * 60 * 1'000'000); };
    std::vector<SentEmail> out;
    // The returned reference points into the vector and holds until the next mail is added, so
    // finish changing one mail before creating another.
    auto mail = [&](qint64 id, qint64 patientId, qint64 minutesAgo, const char16_t* status, const char16_t* subject,
                    const char16_t* templ, const char16_t* email) -> SentEmail& {
        SentEmail m;
        m.id = id, m.officeId = 1, m.patientId = patientId, m.createdAt = at(minutesAgo), m.sentAt = at(minutesAgo);
        m.status = QString::fromUtf16(status), m.subject = QString::fromUtf16(subject);
        m.templateIdentifier = QString::fromUtf16(templ), m.recipientEmail = QString::fromUtf16(email);
        m.provider = u"resend"_qs;
        out.push_back(m);
        return out.back();
    };
    auto heldMail = [&](qint64 id, qint64 patientId, qint64 minutesAgo, const char* kind, const char16_t* subject) {
        SentEmail& m = mail(id, patientId, minutesAgo, u"pending", subject, u"held", u"anna.berger@example.org");
        // mail() sets a sending time for whatever it builds; a held mail has not gone out, so it
        // is taken away again.
        m.sentAt.reset();
        m.metadata["hold_kind"] = kind;
        // QByteArray compares the text; comparing the two char pointers would compare addresses.
        if (QByteArray(kind) == "appointment_changes") m.metadata["appointment_ids"] = Json::array({11, 12});
    };
    heldMail(1, 1, 300, "appointment_changes", u"Deine Termine wurden geändert");
    heldMail(2, 2, 200, "payment_reminder", u"Erinnerung: Rechnung 2026-014");
    heldMail(3, 3, 100, "recall", u"Zeit für ein Folgerezept?");
    mail(10, 1, 20, u"failed", u"Ihre Rechnung 2026-015", u"invoice", u"anna.berger@exmaple.org").errorMessage = u"bounced"_qs;
    mail(11, 2, 60, u"sent", u"Ihre Terminbestätigung", u"appointment_confirmation", u"jonas.keller@example.org").templateTitle =
        u"Terminbestätigung"_qs;
    SentEmail& ignored = mail(12, 3, 90, u"failed", u"Ihre Rechnung 2026-012", u"invoice", u"lea.wagner@example");
    ignored.metadata["ignored"] = true;
    // Three mails to patients 1 to 3 with the same time and batch_id, so they can be recognised as
    // one sending.
    for (qint64 i = 0; i < 3; ++i) {
        SentEmail& s = mail(20 + i, 1 + i, 240, u"sent", u"Neuigkeiten aus der Praxis", u"statistics_direct_send",
                            i == 0 ? u"anna.berger@example.org" : (i == 1 ? u"jonas.keller@example.org" : u"lea.wagner@example.org"));
        s.metadata["batch_id"] = "newsletter-3";
    }
    mail(13, 4, 600, u"delivered", u"Alles Gute zum Geburtstag", u"birthday", u"tim.schulz@example.org");
    auto letterMail = [&](qint64 id, qint64 patientId, qint64 minutesAgo, const char16_t* status, const char16_t* subject) {
        SentEmail& l = mail(id, patientId, minutesAgo, status, subject, u"invoice", u"");
        l.provider = u"letter"_qs;
    };
    letterMail(30, 4, 1500, u"pending", u"Rechnung 2026-010");
    // Patient 5 is not among the patients given to the view model (1 to 4), so this letter has no
    // patient to match.
    letterMail(31, 5, 900, u"pending", u"Geburtstagsgruß");
    letterMail(32, 2, 3000, u"sent", u"Mahnung 2026-003");
    letterMail(33, 1, 2000, u"pending", u"Rechnung 2026-011");
    return out;
}

// Linked to the letters in mails() by sentEmailId, so the ids must be kept in step. Letter 33 is
// still pending as a mail while its dispatch failed, 32 was sent, and 30 and 31 have no dispatch.
std::vector<LetterDispatch> dispatches() {
    LetterDispatch failed;
    failed.id = 1, failed.sentEmailId = 33, failed.status = u"failed"_qs, failed.errorMessage = u"Adresse unzustellbar"_qs;
    failed.createdAt = Timestamp::localFromParts(QDate(2026, 3, 1), QTime(9, 0));
    LetterDispatch sent;
    sent.id = 2, sent.sentEmailId = 32, sent.status = u"sent"_qs;
    sent.createdAt = Timestamp::localFromParts(QDate(2026, 2, 27), QTime(9, 0));
    return {failed, sent};
}

// The value is added before anyone listens; the replaying stream keeps it for the view model,
// which subscribes later.
template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

}  // namespace

// An unknown kind gives the full page of an admin with messaging on. The caller owns the result
// through parent, or directly if parent is null.
QObject* sampleCommunicationViewModel(const QString& kind, QObject* parent) {
    const bool empty = kind == u"empty";
    const bool admin = kind != u"receptionist";
    const UserRole role = admin ? UserRole::admin : UserRole::receptionist;
    AppLockState lock;
    UserProfile me;
    me.id = 1, me.officeId = 1, me.role = storedText(role);
    lock.authenticatedUser = me;
    lock.effectiveRole = role;
    lock.activeAccessType = ActiveAccessType::authenticatedUser;
    lock.activeUserProfileId = 1;

    // Created without a parent because the functions below need it before the view model exists.
    auto* state = new CommunicationSampleState(nullptr);
    const bool messaging = kind != u"off";
    CommunicationViewModel::Dependencies d;
    // For "loading" these five streams get no value, so the page keeps waiting. Lock state,
    // permissions and the messaging flag still arrive.
    if (kind != u"loading") {
        d.templates = holding(std::vector<EmailTemplate>{});
        d.sentEmails = holding(empty ? std::vector<SentEmail>{} : mails());
        d.patients = holding(empty ? std::vector<Patient>{}
                                   : std::vector<Patient>{patient(1, u"Anna", u"Berger"), patient(2, u"Jonas", u"Keller"),
                                                          patient(3, u"Lea", u"Wagner"), patient(4, u"Tim", u"Schulz", false)});
        d.office = holding(std::optional<Office>(practice(kind)));
        d.letterDispatches = holding(empty ? std::vector<LetterDispatch>{} : dispatches());
    }
    d.lockStates = holding(lock);
    d.permissions = holding(OfficePermissions::resolve(role, std::nullopt));
    d.messagingEnabled = holding(messaging);
    // Becomes null once the state is deleted along with the view model, which is why the functions
    // test it before use.
    QPointer<CommunicationSampleState> s(state);
    // Answered after a short wait, as over the network.
    d.invokeFunction = [s](QString name, Json) -> QCoro::Task<Json> {
        // Counted before the wait, so a test sees the call at once. The answer is read after the
        // wait, so a change made within those 30 milliseconds still counts.
        if (s) ++s->calls[name];
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_return Json{{"ok", !s || s->succeed}};
    };
    d.generateFooter = [s](QString) -> QCoro::Task<std::optional<QString>> {
        if (s) ++s->calls[u"footer"_qs];
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        // One text covers three outcomes: "throw" raises an error, an empty text means no footer
        // was produced, and other text is the footer itself.
        const QString answer = s ? s->footer : QString();
        if (answer == u"throw") throw std::runtime_error("AI offline");
        co_return answer.isEmpty() ? std::nullopt : std::optional<QString>(answer);
    };
    d.formalSalutation = [] { return false; };
    d.openTemplate = [s](QObject*, QString, QString) {
        if (s) ++s->calls[u"template"_qs];
    };
    // Starts from the same messaging flag as the stream above, so the settings and the page agree
    // at first.
    d.mailSettings.store = std::make_shared<SampleMailSettings>(practice(kind), messaging, kind == u"failing");
    d.mailSettings.canChangeSettings = [admin] { return admin; };
    auto* vm = new CommunicationViewModel(std::move(d), parent);
    // From here on the view model deletes the state, and stateOf() can find it.
    state->setParent(vm);
    return vm;
}

// Pass the name of an invoked function, "footer" or "template". The result is 0 for something not
// called yet and for a view model without the state.
int sampleCommunicationCalls(QObject* viewModel, const QString& what) {
    auto* s = stateOf(viewModel);
    return s ? s->calls.value(what) : 0;
}

// Replaces both answers at once, so to change just the success flag pass the wanted footer again.
// Counters stay as they are.
void setSampleCommunicationAnswers(QObject* viewModel, bool succeed, const QString& footer) {
    if (auto* s = stateOf(viewModel)) s->succeed = succeed, s->footer = footer;
}

}  // namespace halvex::samples
