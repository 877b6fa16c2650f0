/*
 * Loads the practice's mail settings, offers them as switch rows and day fields, and writes back
 * what the user changes. attach() starts two independent reads, one for the messaging switch and
 * one for everything else, so a failure in one leaves the other usable. The key of a row comes
 * back through setSwitch(), which chooses the matching change function. Those functions all hand
 * their work to change(), which shows the new value at once, lets write() check permission and
 * practice and store it, and takes the value back if that fails. Tasks hold their own reference to
 * the store and check that the model still exists before touching it after a wait.
 */
#include "ui/office/screens/communication/mail_automation_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/entities/office_permissions.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/permissions/permission_service.h"

#include <QVariantMap>

#include <array>

namespace halvex {

namespace {

const QString kSaveFailed = u"Einstellung konnte nicht gespeichert werden."_qs;

struct AlwaysOnRow {
    QStringView kind;
    QStringView title;
    QStringView description;
};

// The kind serves as row key and as the name passed to the store. setSwitch() looks here last, so
// a kind must not equal a key it handles earlier, such as "recall", or start with "auto:". The
// array size has to follow the entries: a size too large would add empty rows.
constexpr std::array<AlwaysOnRow, 3> kAlwaysOn{{
    {u"appointment_reminder", u"Terminerinnerung",
     u"Erinnert Patienten vor ihrem Termin. Geht automatisch raus; einzelne Patienten können sie im Patienten-Profil abbestellen."},
    {u"birthday_greeting", u"Geburtstagsgruß",
     u"Glückwunsch am Geburtstag des Patienten. Ohne E-Mail-Adresse entsteht stattdessen eine Briefversand-Aufgabe."},
    {u"wrong_amount_notice", u"Hinweis bei abweichendem Zahlungseingang",
     u"Meldet dem Patienten, wenn zu wenig oder zu viel überwiesen wurde. Nur bei frischen Kontodaten — sonst könnte eine zweite Überweisung noch unterwegs sein."},
}};

struct AutoSendRow {
    QStringView kind;
    QStringView description;
};

// Some kinds here, such as "recall", are also keys in automationRows(). autoSendRows() therefore
// puts "auto:" in front, so that setSwitch() can tell the two switches apart.
constexpr std::array<AutoSendRow, 6> kAutoSend{{
    {u"payment_reminder",
     u"Freundliche Erinnerung an eine überfällige Rechnung. Ob und nach wie vielen Tagen sie entsteht, steht in den Abrechnungs-Einstellungen."},
    {u"dunning",
     u"Mahnung mit Mahngebühr und neuem Zahlungsziel. In der Freigabe nicht bearbeitbar — der Text steht im Mahnungs-PDF. Fristen und Gebühr in den Abrechnungs-Einstellungen."},
    {u"open_appointments", u"Erinnerung an ein Rezept mit offenen Terminen."},
    {u"recall", u"Erinnerung, sich ein Folgerezept zu holen."},
    {u"birthday", u"Glückwunsch am Geburtstag des Patienten."},
    {u"review_request", u"Frage „Zufrieden mit uns?\" nach Behandlungsende."},
}};

const QString kReviewDescription =
    u"Fragt nach dem letzten stattgefundenen Termin eines Rezepts per E-Mail \"Zufrieden mit uns?\" — bei Ja folgt die "
    u"Google-Bewertung, bei Nein ein Feedback an die Praxis. Geht NUR an gesetzlich Versicherte: Privat- und "
    u"Selbstzahler-Patienten haben dieselbe Frage bereits in ihrer Rechnungs-Mail. Höchstens alle 6 Monate je Patient; "
    u"Text unter Vorlagen (\"Bewertungsanfrage\") anpassbar."_qs;
const QString kRecallDescription =
    u"Erinnert Patienten einige Tage nach dem letzten Termin eines aufgebrauchten Rezepts daran, sich ein Folgerezept zu "
    u"holen — nur, wenn kein neues Rezept und kein weiterer Termin existiert. Text unter Vorlagen "
    u"(\"Folgerezept-Erinnerung\") anpassbar."_qs;
const QString kOpenAppointmentsDescription =
    u"Schreibt Patienten an, deren Rezept noch nicht ausgeschöpft ist und deren letzter Termin mehr als drei Monate "
    u"zurückliegt. Gilt nur für Rezepte, die in halvex entstanden sind — importierte Altrezepte werden nie angeschrieben, "
    u"und nichts, dessen letzter Termin über ein Jahr zurückliegt."_qs;

// daysField names the day input that belongs to the row, "review" or "recall" as submitDays()
// expects it. Empty means the row has no such input.
QVariantMap row(const QString& key, const QString& title, const QString& description, bool value, bool enabled,
                const QString& daysField = {}) {
    return QVariantMap{{u"key"_qs, key},     {u"title"_qs, title},     {u"description"_qs, description},
                       {u"value"_qs, value}, {u"enabled"_qs, enabled}, {u"daysField"_qs, daysField}};
}

// Yields for example "Bewertungsanfrage aktiviert." for the success toast.
QString switched(const QString& what, bool on) { return what + (on ? u" aktiviert."_qs : u" deaktiviert."_qs); }

// Passes the store interface on to the settings writer. It shares ownership of the writer, so
// whoever holds the store keeps the writer alive during a running task.
class WriterStore : public MailSettingsStore {
public:
    explicit WriterStore(std::shared_ptr<OfficeSettingsWriter> w) : m_w(std::move(w)) {}
    QCoro::Task<std::optional<Office>> getOffice() override { return m_w->getOffice(); }
    QCoro::Task<bool> getMessagingEnabled() override { return m_w->getMessagingEnabled(); }
    QCoro::Task<void> setMessagingEnabled(bool enabled) override { return m_w->setMessagingEnabled(enabled); }
    QCoro::Task<PatientMailAutomationSettings> getPatientMailAutomationSettings() override {
        return m_w->getPatientMailAutomationSettings();
    }
    QCoro::Task<void> setPatientMailAutomationSettings(PatientMailAutomationSettings s) override {
        return m_w->setPatientMailAutomationSettings(s);
    }
    QCoro::Task<bool> getOpenAppointmentsReminderEnabled() override { return m_w->getOpenAppointmentsReminderEnabled(); }
    QCoro::Task<void> setOpenAppointmentsReminderEnabled(bool enabled) override {
        return m_w->setOpenAppointmentsReminderEnabled(enabled);
    }
    QCoro::Task<AlwaysOnMailSettings> getAlwaysOnMailSettings() override { return m_w->getAlwaysOnMailSettings(); }
    QCoro::Task<void> setAlwaysOnMail(QString kind, bool enabled) override { return m_w->setAlwaysOnMail(kind, enabled); }
    QCoro::Task<AutoSendMailSettings> getAutoSendMailSettings() override { return m_w->getAutoSendMailSettings(); }
    QCoro::Task<void> setAutoSendMail(QString kind, bool autoSend) override { return m_w->setAutoSendMail(kind, autoSend); }

private:
    std::shared_ptr<OfficeSettingsWriter> m_w;
};

}  // namespace

std::shared_ptr<MailSettingsStore> MailSettingsStore::over(std::shared_ptr<OfficeSettingsWriter> writer) {
    return std::make_shared<WriterStore>(std::move(writer));
}

MailAutomationModel::Dependencies MailAutomationModel::registryDependencies() {
    Dependencies d;
    // Without a writer the store stays null. Loading then ends in the failed state and write()
    // returns false.
    if (auto writer = OfficeSettingsWriter::fromRegistry()) d.store = MailSettingsStore::over(std::move(writer));
    // Evaluated at every write and not once at construction, so a permission that changes while
    // the screen is open takes effect. A permission service that isn't ready counts as no
    // permission.
    d.canChangeSettings = [] {
        ServiceRegistry& r = ServiceRegistry::instance();
        return r.isReady<PermissionService>() && r.get<PermissionService>().can(OfficePermission::officeSettings);
    };
    return d;
}

MailAutomationModel::MailAutomationModel(QObject* parent) : MailAutomationModel(registryDependencies(), parent) {}

MailAutomationModel::MailAutomationModel(Dependencies deps, QObject* parent) : QObject(parent), m_deps(std::move(deps)) {
    // After this the toast service is set, so change() can use it without a check.
    if (!m_deps.toast) m_deps.toast = &ToastService::shared();
}

MailAutomationModel::~MailAutomationModel() = default;

void MailAutomationModel::attach(QObject* context) {
    // The context is replaced on every call, while loading starts on the first one only. A second
    // attach() thus changes where toasts appear and leaves the loaded values alone.
    m_context = context;
    if (m_attached) return;
    m_attached = true;
    (void)loadMessaging();
    (void)loadAutomation();
}

QCoro::Task<void> MailAutomationModel::loadMessaging() {
    OwnerGuard<MailAutomationModel> self(this);
    auto writer = m_deps.store;
    // Empty means the value could not be read, which is different from messaging being off.
    std::optional<bool> value;
    if (writer) {
        try {
            value = co_await writer->getMessagingEnabled();
        } catch (const std::exception& e) {
            debugLog(u"❌ Failed to read messaging_enabled: "_qs + QString::fromUtf8(e.what()));
        }
    }
    if (!self) co_return;
    // With an empty value setSwitch() ignores the messaging switch, so a state that isn't known
    // can't be toggled.
    m_messaging = value;
    m_messagingFailed = !value;
    Q_EMIT changed();
}

QCoro::Task<void> MailAutomationModel::loadAutomation() {
    OwnerGuard<MailAutomationModel> self(this);
    auto writer = m_deps.store;
    // Everything is read into locals first and handed to the members together. If the fourth read
    // throws, the first three are dropped and the members keep what they had, so no mixture of old
    // and new settings appears.
    PatientMailAutomationSettings settings;
    std::optional<Office> office;
    bool openAppointments = false;
    AutoSendMailSettings autoSend;
    AlwaysOnMailSettings alwaysOn;
    bool ok = false;
    if (writer) {
        try {
            settings = co_await writer->getPatientMailAutomationSettings();
            office = co_await writer->getOffice();
            openAppointments = co_await writer->getOpenAppointmentsReminderEnabled();
            autoSend = co_await writer->getAutoSendMailSettings();
            alwaysOn = co_await writer->getAlwaysOnMailSettings();
            // Reached only if all five reads succeeded.
            ok = true;
        } catch (const std::exception& e) {
            debugLog(u"❌ Mail automation settings not readable: "_qs + QString::fromUtf8(e.what()));
        }
    }
    if (!self) co_return;
    m_loadFailed = !ok;
    if (ok) {
        m_settings = settings;
        m_openAppointments = openAppointments;
        m_autoSend = autoSend;
        m_alwaysOn = alwaysOn;
        m_loaded = true;
        // The review request is hidden only when a practice was read and its gkvEnabled is
        // explicitly false. Without a practice, or with the value unset, it is shown.
        m_reviewShown = !office || office->gkvEnabled.value_or(true);
        // Has to come after m_settings is assigned, because the day fields are filled from it.
        fillDayFields();
    }
    Q_EMIT changed();
}

// Sets both inputs to the stored numbers: after loading, and again when a failed save is undone.
void MailAutomationModel::fillDayFields() {
    if (!m_settings) return;
    m_reviewDays.setText(QString::number(m_settings->reviewRequestAfterDays));
    m_recallDays.setText(QString::number(m_settings->recallAfterDays));
}

QString MailAutomationModel::automationSubtitle() const {
    return m_reviewShown ? u"Bewertungsanfrage & Folgerezept-Erinnerung"_qs : u"Folgerezept-Erinnerung"_qs;
}

// Rows exist before loading has finished, but m_loaded keeps them disabled until then. A day field
// is named only while its mail is switched on, so the input appears and disappears with the
// switch.
QVariantList MailAutomationModel::automationRows() const {
    const PatientMailAutomationSettings s = m_settings.value_or(PatientMailAutomationSettings{});
    QVariantList out;
    if (m_reviewShown)
        out << row(u"review_request"_qs, u"Bewertungsanfrage nach Behandlungsende (nur gesetzlich Versicherte)"_qs,
                   kReviewDescription, m_loaded && s.reviewRequestEnabled, m_loaded,
                   m_loaded && s.reviewRequestEnabled ? u"review"_qs : QString());
    out << row(u"recall"_qs, u"Folgerezept-Erinnerung (Recall)"_qs, kRecallDescription, m_loaded && s.recallEnabled, m_loaded,
               m_loaded && s.recallEnabled ? u"recall"_qs : QString());
    out << row(u"open_appointments"_qs, u"Erinnerung an offene Termine"_qs, kOpenAppointmentsDescription, m_openAppointments,
               m_loaded);
    for (const AlwaysOnRow& r : kAlwaysOn)
        out << row(r.kind.toString(), r.title.toString(), r.description.toString(), m_alwaysOn.isEnabled(r.kind.toString()),
                   m_loaded);
    return out;
}

QVariantList MailAutomationModel::autoSendRows() const {
    QVariantList out;
    for (const AutoSendRow& r : kAutoSend) {
        const QString kind = r.kind.toString();
        // Follows the same flag as the review row in automationRows(), so both disappear together.
        if (kind == u"review_request" && !m_reviewShown) continue;
        QString title = heldMailKindLabel(kind);
        // setSwitch() uses the same fallback, so the toast names the mail just like the row does.
        if (title.isEmpty()) title = u"Nachricht"_qs;
        out << row(u"auto:"_qs + kind, title, r.description.toString(), m_autoSend.isAutoSend(kind), m_loaded);
    }
    return out;
}

void MailAutomationModel::setSwitch(const QString& key, bool value) {
    // The messaging switch is handled before the m_loaded check because it is loaded separately
    // and stays usable when the other settings failed to load.
    if (key == u"messaging") {
        if (m_messaging) (void)changeMessaging(value);
        return;
    }
    if (!m_loaded || !m_settings) return;
    if (key == u"review_request") {
        // The store takes the settings as a whole. Changing one field of a copy keeps the others,
        // such as the day counts, at their current values.
        PatientMailAutomationSettings next = *m_settings;
        next.reviewRequestEnabled = value;
        (void)changeAutomation(next, switched(u"Bewertungsanfrage"_qs, value));
    } else if (key == u"recall") {
        PatientMailAutomationSettings next = *m_settings;
        next.recallEnabled = value;
        (void)changeAutomation(next, switched(u"Folgerezept-Erinnerung"_qs, value));
    } else if (key == u"open_appointments") {
        (void)changeOpenAppointments(value);
    } else if (key.startsWith(u"auto:")) {
        // Cuts off the five characters of "auto:", so "auto:recall" becomes "recall".
        const QString kind = key.mid(5);
        QString title = heldMailKindLabel(kind);
        (void)changeAutoSend(kind, value, title.isEmpty() ? u"Nachricht"_qs : title);
    } else {
        // A key that matches no row here is ignored without a message.
        for (const AlwaysOnRow& r : kAlwaysOn)
            if (r.kind == key) (void)changeAlwaysOn(key, value, r.title.toString());
    }
}

// Takes the text of a day input; "review" means the review request and any other name the recall.
void MailAutomationModel::submitDays(const QString& field, const QString& text) {
    if (!m_loaded || !m_settings) return;
    const bool review = field == u"review";
    const int current = review ? m_settings->reviewRequestAfterDays : m_settings->recallAfterDays;
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok);
    // Whole numbers from 1 to 90 are accepted. With 14 stored, " 21 " gives 21, while "0", "120"
    // and "abc" give 14 again.
    const int days = ok && parsed >= 1 && parsed <= 90 ? parsed : current;
    (review ? m_reviewDays : m_recallDays).setText(QString::number(days));
    // The input was already rewritten above, so refused text has been replaced by the stored
    // number even though nothing is saved.
    if (days == current) return;
    PatientMailAutomationSettings next = *m_settings;
    if (review) {
        next.reviewRequestAfterDays = days;
        (void)changeAutomation(next, u"Bewertungsanfrage: "_qs + QString::number(days) + u" Tage nach Behandlungsende."_qs);
    } else {
        next.recallAfterDays = days;
        (void)changeAutomation(next, u"Folgerezept-Erinnerung: "_qs + QString::number(days) + u" Tage nach Rezeptende."_qs);
    }
}

// Reports success as a bool and turns exceptions into false, so change() has one kind of failure
// to handle. operation is taken by value and lives in this coroutine until the write has finished,
// together with whatever its lambda captured.
QCoro::Task<bool> MailAutomationModel::write(std::function<QCoro::Task<void>(MailSettingsStore&)> operation) {
    // Keeps the store alive for the reference that operation receives, even if the model is
    // destroyed during the write.
    auto writer = m_deps.store;
    // A missing permission check counts as a refusal, the same as one that says no.
    if (!writer || !m_deps.canChangeSettings || !m_deps.canChangeSettings()) co_return false;
    try {
        // Without a practice the writer stores nothing and says nothing: that is no success.
        const std::optional<Office> office = co_await writer->getOffice();
        if (!office || !office->id) co_return false;
        co_await operation(*writer);
        co_return true;
    } catch (const std::exception& e) {
        debugLog(u"❌ Mail setting not saved: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
}

// Shows a new value before it is stored and takes it back if storing fails. show and undo work on
// the model's members, while operation gets nothing but the store and can finish without the
// model.
QCoro::Task<void> MailAutomationModel::change(std::function<void()> show, std::function<void()> undo,
                                              std::function<QCoro::Task<void>(MailSettingsStore&)> operation,
                                              QString success) {
    OwnerGuard<MailAutomationModel> self(this);
    // Toasts and target are held locally because the result is reported even if the model has gone
    // by then.
    const ToastRef toasts(m_deps.toast);
    const QPointer<QObject> where = m_context;
    // Runs before the first wait, so the switch moves without a delay.
    show();
    Q_EMIT changed();
    const bool ok = co_await write(std::move(operation));
    if (ok)
        toasts->logInfo(where, success);
    else
        toasts->logError(where, kSaveFailed);
    // undo captures the model's plain pointer, so it must not run once the model is gone. After a
    // success there is nothing to take back.
    if (!self || ok) co_return;
    undo();
    Q_EMIT changed();
}

// Not a coroutine itself: it returns the task of change(). The lambdas therefore capture their
// values by copy, since the parameters are gone once this returns. Undoing sets the opposite
// value, which for a toggle is the previous one.
QCoro::Task<void> MailAutomationModel::changeMessaging(bool enabled) {
    return change([this, enabled] { m_messaging = enabled; }, [this, enabled] { m_messaging = !enabled; },
                  [enabled](MailSettingsStore& w) { return w.setMessagingEnabled(enabled); },
                  enabled ? u"Nachrichtenversand aktiviert."_qs
                          : u"Nachrichtenversand deaktiviert — es werden keine E-Mails an Patienten gesendet."_qs);
}

QCoro::Task<void> MailAutomationModel::changeAutomation(PatientMailAutomationSettings next, QString success) {
    return change([this, next] { m_settings = next; },
                  [this, before = m_settings] {
                      m_settings = before;
                      // submitDays() has already put the new number into the input, so restoring
                      // the settings alone would leave the unsaved number on screen.
                      fillDayFields();
                  },
                  [next](MailSettingsStore& w) { return w.setPatientMailAutomationSettings(next); }, std::move(success));
}

// Works like changeAutomation() on a single bool; no day field depends on it.
QCoro::Task<void> MailAutomationModel::changeOpenAppointments(bool enabled) {
    return change([this, enabled] { m_openAppointments = enabled; },
                  [this, before = m_openAppointments] { m_openAppointments = before; },
                  [enabled](MailSettingsStore& w) { return w.setOpenAppointmentsReminderEnabled(enabled); },
                  switched(u"Erinnerung an offene Termine"_qs, enabled));
}

QCoro::Task<void> MailAutomationModel::changeAlwaysOn(QString kind, bool enabled, QString label) {
    // Replaces one kind in the current settings and leaves the others as they are. The store is
    // told just that kind and its value, while undoing restores the whole earlier set.
    return change([this, kind, enabled] { m_alwaysOn = m_alwaysOn.withKind(kind, enabled); },
                  [this, before = m_alwaysOn] { m_alwaysOn = before; },
                  [kind, enabled](MailSettingsStore& w) { return w.setAlwaysOnMail(kind, enabled); },
                  switched(label, enabled));
}

// The success text states the effect of the switch: the mail goes out by itself from now on, or
// waits for approval.
QCoro::Task<void> MailAutomationModel::changeAutoSend(QString kind, bool autoSend, QString title) {
    return change([this, kind, autoSend] { m_autoSend = m_autoSend.withKind(kind, autoSend); },
                  [this, before = m_autoSend] { m_autoSend = before; },
                  [kind, autoSend](MailSettingsStore& w) { return w.setAutoSendMail(kind, autoSend); },
                  title + (autoSend ? u": geht künftig automatisch raus."_qs : u": wartet künftig auf Freigabe."_qs));
}

}  // namespace halvex
