#pragma once

#include <QString>

#include <set>

namespace halvex {

// The mails that go out unless the practice switched them off ("appointment_reminder",
// "birthday_greeting", "wrong_amount_notice"): the keys switched off; empty means all on.
struct AlwaysOnMailSettings {
    std::set<QString> disabled;

    bool isEnabled(const QString& key) const { return !disabled.count(key); }
    AlwaysOnMailSettings withKind(const QString& key, bool enabled) const {
        AlwaysOnMailSettings out = *this;
        if (enabled)
            out.disabled.erase(key);
        else
            out.disabled.insert(key);
        return out;
    }
    friend bool operator==(const AlwaysOnMailSettings&, const AlwaysOnMailSettings&) = default;
};

// The held mails that go out without approval ("payment_reminder", "dunning", "open_appointments",
// "recall", "birthday", "review_request"); empty means every such mail waits for approval.
struct AutoSendMailSettings {
    std::set<QString> autoSend;

    bool isAutoSend(const QString& key) const { return autoSend.count(key) > 0; }
    AutoSendMailSettings withKind(const QString& key, bool send) const {
        AutoSendMailSettings out = *this;
        if (send)
            out.autoSend.insert(key);
        else
            out.autoSend.erase(key);
        return out;
    }
    friend bool operator==(const AutoSendMailSettings&, const AutoSendMailSettings&) = default;
};

// The review request and the recall mail to patients, each with its wait in days.
struct PatientMailAutomationSettings {
    bool reviewRequestEnabled = false;
    int reviewRequestAfterDays = 3;
    bool recallEnabled = false;
    int recallAfterDays = 14;
    friend bool operator==(const PatientMailAutomationSettings&, const PatientMailAutomationSettings&) = default;
};

}  // namespace halvex
