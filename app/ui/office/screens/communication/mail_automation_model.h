#pragma once

#include "data/entities/db/office.h"
#include "data/services/messages/mail_automation_settings.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class OfficeSettingsWriter;

// Where the practice's mail settings are read and written: its backend row. Reads and writes throw on
// failure; without a practice the office is none.
class MailSettingsStore {
public:
    virtual ~MailSettingsStore() = default;
    virtual QCoro::Task<std::optional<Office>> getOffice() = 0;
    virtual QCoro::Task<bool> getMessagingEnabled() = 0;
    virtual QCoro::Task<void> setMessagingEnabled(bool enabled) = 0;
    virtual QCoro::Task<PatientMailAutomationSettings> getPatientMailAutomationSettings() = 0;
    virtual QCoro::Task<void> setPatientMailAutomationSettings(PatientMailAutomationSettings settings) = 0;
    virtual QCoro::Task<bool> getOpenAppointmentsReminderEnabled() = 0;
    virtual QCoro::Task<void> setOpenAppointmentsReminderEnabled(bool enabled) = 0;
    virtual QCoro::Task<AlwaysOnMailSettings> getAlwaysOnMailSettings() = 0;
    virtual QCoro::Task<void> setAlwaysOnMail(QString kind, bool enabled) = 0;
    virtual QCoro::Task<AutoSendMailSettings> getAutoSendMailSettings() = 0;
    virtual QCoro::Task<void> setAutoSendMail(QString kind, bool autoSend) = 0;

    // The practice's backend row through the office service's writer.
    static std::shared_ptr<MailSettingsStore> over(std::shared_ptr<OfficeSettingsWriter> writer);
};

// The messaging switch and the automatic patient mails of the settings tab, read from the practice's
// backend row when the sections are first shown and written there at once. Every change shows first and
// is taken back, with "Einstellung konnte nicht gespeichert werden.", when its write fails, when there is
// no practice, or when the acting person no longer holds the right to change the practice's settings. The
// switches stay disabled until their values are read; a failed read leaves them disabled with a retry.
class MailAutomationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The messaging switch: "messagingLoaded", "messagingFailed", "messagingEnabled".
    Q_PROPERTY(bool messagingLoaded READ messagingLoaded NOTIFY changed)
    Q_PROPERTY(bool messagingFailed READ messagingFailed NOTIFY changed)
    Q_PROPERTY(bool messagingEnabled READ messagingEnabled NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool reviewRequestShown READ reviewRequestShown NOTIFY changed)
    Q_PROPERTY(QString automationSubtitle READ automationSubtitle NOTIFY changed)
    // The rows of "Automatische Patienten-Mails" and "Automatischer Versand ohne Freigabe":
    // {key, title, description, value, enabled, daysField ("review", "recall" or "")}.
    Q_PROPERTY(QVariantList automationRows READ automationRows NOTIFY changed)
    Q_PROPERTY(QVariantList autoSendRows READ autoSendRows NOTIFY changed)
    Q_PROPERTY(TextController* reviewDays READ reviewDays CONSTANT)
    Q_PROPERTY(TextController* recallDays READ recallDays CONSTANT)
public:
    struct Dependencies {
        std::shared_ptr<MailSettingsStore> store;
        // The acting person may change the practice's settings (asked before every write).
        std::function<bool()> canChangeSettings;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit MailAutomationModel(QObject* parent = nullptr);
    MailAutomationModel(Dependencies deps, QObject* parent = nullptr);
    ~MailAutomationModel() override;

    // The view the toasts are shown on; reads both groups the first time.
    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void reloadMessaging() { (void)loadMessaging(); }
    Q_INVOKABLE void reloadAutomation() { (void)loadAutomation(); }
    QCoro::Task<void> loadMessaging();
    QCoro::Task<void> loadAutomation();

    bool messagingLoaded() const { return m_messaging.has_value(); }
    bool messagingFailed() const { return m_messagingFailed; }
    bool messagingEnabled() const { return m_messaging.value_or(true); }
    bool loaded() const { return m_loaded; }
    bool loadFailed() const { return m_loadFailed; }
    bool reviewRequestShown() const { return m_reviewShown; }
    QString automationSubtitle() const;
    QVariantList automationRows() const;
    QVariantList autoSendRows() const;
    TextController* reviewDays() { return &m_reviewDays; }
    TextController* recallDays() { return &m_recallDays; }
    const std::optional<PatientMailAutomationSettings>& settings() const { return m_settings; }
    const AlwaysOnMailSettings& alwaysOn() const { return m_alwaysOn; }
    const AutoSendMailSettings& autoSend() const { return m_autoSend; }
    bool openAppointmentsReminder() const { return m_openAppointments; }

    // A switch of a row by its key: "messaging", "review_request", "recall", "open_appointments", an
    // always-on kind, or "auto:" and an auto-send kind. Ignored while its group is not read.
    Q_INVOKABLE void setSwitch(const QString& key, bool value);
    // The text of a day field ("review" or "recall"): 1 to 90 days replace the delay, anything else
    // shows the current one again.
    Q_INVOKABLE void submitDays(const QString& field, const QString& text);

    QCoro::Task<void> changeMessaging(bool enabled);
    QCoro::Task<void> changeAutomation(PatientMailAutomationSettings next, QString success);
    QCoro::Task<void> changeOpenAppointments(bool enabled);
    QCoro::Task<void> changeAlwaysOn(QString kind, bool enabled, QString label);
    QCoro::Task<void> changeAutoSend(QString kind, bool autoSend, QString title);

Q_SIGNALS:
    void changed();

private:
    // Runs a write after the checks (right, practice); false when it did not store.
    QCoro::Task<bool> write(std::function<QCoro::Task<void>(MailSettingsStore&)> operation);
    // The change shown at once, written, and undone when the write did not store; its toast.
    QCoro::Task<void> change(std::function<void()> show, std::function<void()> undo,
                             std::function<QCoro::Task<void>(MailSettingsStore&)> operation, QString success);
    void fillDayFields();

    Dependencies m_deps;
    QPointer<QObject> m_context;
    bool m_attached = false;
    std::optional<bool> m_messaging;
    bool m_messagingFailed = false;
    std::optional<PatientMailAutomationSettings> m_settings;
    bool m_openAppointments = false;
    AlwaysOnMailSettings m_alwaysOn;
    AutoSendMailSettings m_autoSend;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_reviewShown = true;
    TextController m_reviewDays, m_recallDays;
};

}  // namespace halvex
