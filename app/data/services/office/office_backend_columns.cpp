// The columns of the practice row that the local record does not hold: the messaging switch and the mail
// automation, read from and written to the backend row each time.
#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/messaging_switch.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/universal/universal_entity_service.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace halvex {

namespace {

// Pairs the key that callers use for a mail kind with the backend column holding its flag.
struct MailColumn {
    QStringView key;
    const char* column;
};

// Mails that count as on unless their column is exactly false, so the reader below collects the
// disabled keys.
constexpr std::array<MailColumn, 3> kAlwaysOnMails{{
    {u"appointment_reminder", "appointment_reminder_enabled"},
    {u"birthday_greeting", "birthday_greeting_enabled"},
    {u"wrong_amount_notice", "wrong_amount_notice_enabled"},
}};

// The opposite default: a kind counts as automatic only when its column is exactly true.
constexpr std::array<MailColumn, 6> kAutoSendMails{{
    {u"payment_reminder", "auto_send_payment_reminder_mails"},
    {u"dunning", "auto_send_dunning_mails"},
    {u"open_appointments", "auto_send_open_appointments_mails"},
    {u"recall", "auto_send_recall_mails"},
    {u"birthday", "auto_send_birthday_mails"},
    {u"review_request", "auto_send_review_request_mails"},
}};

// Builds the select list from the same table that the reader walks afterwards, so a new table
// entry is both fetched and evaluated. Two entries with columns a and b give "a,b".
template <std::size_t N>
QString columnList(const std::array<MailColumn, N>& table) {
    QStringList out;
    for (const MailColumn& c : table) out << QString::fromUtf8(c.column);
    return out.join(u',');
}

// Compares keys exactly, letter case included. The pointer returned refers to a string literal of
// the table and so stays valid across suspensions; null means the key is unknown.
template <std::size_t N>
const char* columnOf(const std::array<MailColumn, N>& table, const QString& key) {
    for (const MailColumn& c : table)
        if (c.key == key) return c.column;
    return nullptr;
}

// Exactly true or exactly false; none for a missing column, null or a value of another kind.
std::optional<bool> flag(const Json& row, const char* column) {
    // The presence test has to come first, because row is const and indexing a const Json with a
    // missing key is not allowed.
    if (!row.contains(column) || !row[column].is_boolean()) return std::nullopt;
    return row[column].get<bool>();
}

// A number's whole part; none for a missing column, null or a value of another kind.
std::optional<int> dayCount(const Json& row, const char* column) {
    if (!row.contains(column) || !row[column].is_number()) return std::nullopt;
    // Truncates toward zero: 14.9 gives 14.
    return int(std::trunc(row[column].get<double>()));
}

}  // namespace

// An empty result means that there is no practice, that it has no id or that no row came back;
// each getter below turns it into its own defaults. Errors thrown by the request are not caught
// here and reach the caller.
QCoro::Task<std::optional<Json>> OfficeSettingsWriter::readBackendColumns(QString columns) {
    // Taken before the first suspension, so the request below does not go through this object
    // again.
    BackendClient& client = m_entities.client();
    const auto office = co_await getOffice();
    if (!office || !office->id) co_return std::nullopt;
    const Json row = co_await client.from(u"office"_qs).select(columns).eq(u"id"_qs, *office->id).maybeSingle().rows();
    if (!row.is_object()) co_return std::nullopt;
    co_return row;
}

// Has three outcomes: false when currentId gives no id and nothing was sent, true when the backend
// returned the updated row, and an exception when the update matched no row. Callers that ignore
// the bool still get the exception.
QCoro::Task<bool> OfficeSettingsWriter::writeBackendColumns(QString what, Json fields) {
    BackendClient& client = m_entities.client();
    const auto id = co_await currentId(what);
    if (!id) co_return false;
    // Only the id comes back: it tells whether the write reached the row.
    const Json rows = co_await client.from(u"office"_qs).update(fields).eq(u"id"_qs, *id).select(u"id"_qs).rows();
    // An update whose filter matches nothing is no request error; the empty list of returned ids
    // is the only sign of it.
    if (!rows.is_array() || rows.empty()) {
        debugLog(u"⚠️ office update: no row affected (id="_qs + QString::number(*id) + u")."_qs);
        throw OfficeRowNotUpdated(*id);
    }
    co_return true;
}

QCoro::Task<bool> OfficeSettingsWriter::getMessagingEnabled() {
    const auto row = co_await readBackendColumns(u"messaging_enabled"_qs);
    // Without a row the answer is true, but MessagingSwitch keeps its last value, since nothing
    // was learned about the practice.
    if (!row) co_return true;
    // A missing or null column counts as enabled, and that true is published like a stored one.
    const bool enabled = flag(*row, "messaging_enabled").value_or(true);
    MessagingSwitch::set(enabled);
    co_return enabled;
}

QCoro::Task<void> OfficeSettingsWriter::setMessagingEnabled(bool enabled) {
    // The shared switch follows only after the backend confirmed the row; with no id, or when the
    // write throws, it stays as it was.
    if (co_await writeBackendColumns(u"update messaging_enabled"_qs, Json{{"messaging_enabled", enabled}}))
        MessagingSwitch::set(enabled);
}

QCoro::Task<AlwaysOnMailSettings> OfficeSettingsWriter::getAlwaysOnMailSettings() {
    AlwaysOnMailSettings out;
    const auto row = co_await readBackendColumns(columnList(kAlwaysOnMails));
    if (!row) co_return out;
    // An empty optional does not equal false, so a missing or null column leaves the mail on. A
    // row with birthday_greeting_enabled false and wrong_amount_notice_enabled null yields just
    // "birthday_greeting".
    for (const MailColumn& c : kAlwaysOnMails)
        if (flag(*row, c.column) == false) out.disabled.insert(c.key.toString());
    co_return out;
}

QCoro::Task<void> OfficeSettingsWriter::setAlwaysOnMail(QString key, bool enabled) {
    const char* column = columnOf(kAlwaysOnMails, key);
    // An unknown key writes nothing; this check also keeps a null column name out of the Json
    // below.
    if (!column) co_return;
    (void)co_await writeBackendColumns(u"update always-on mails"_qs, Json{{column, enabled}});
}

QCoro::Task<AutoSendMailSettings> OfficeSettingsWriter::getAutoSendMailSettings() {
    AutoSendMailSettings out;
    const auto row = co_await readBackendColumns(columnList(kAutoSendMails));
    if (!row) co_return out;
    // Here an empty optional must not equal true, so null and missing columns leave the kind out
    // of the set.
    for (const MailColumn& c : kAutoSendMails)
        if (flag(*row, c.column) == true) out.autoSend.insert(c.key.toString());
    co_return out;
}

QCoro::Task<void> OfficeSettingsWriter::setAutoSendMail(QString key, bool autoSend) {
    const char* column = columnOf(kAutoSendMails, key);
    if (!column) {
        debugLog(u"⚠️ Unknown auto send mail kind: "_qs + key);
        co_return;
    }
    (void)co_await writeBackendColumns(u"update auto send mail settings"_qs, Json{{column, autoSend}});
}

QCoro::Task<bool> OfficeSettingsWriter::getOpenAppointmentsReminderEnabled() {
    const auto row = co_await readBackendColumns(u"open_appointments_reminder_enabled"_qs);
    // The row test guards the dereference; no row and no exact true both read as off.
    co_return row&& flag(*row, "open_appointments_reminder_enabled") == true;
}

QCoro::Task<void> OfficeSettingsWriter::setOpenAppointmentsReminderEnabled(bool enabled) {
    (void)co_await writeBackendColumns(u"update open appointments reminder"_qs,
                                       Json{{"open_appointments_reminder_enabled", enabled}});
}

// Without a row the struct's own defaults are returned. With one, the two switches need an exact
// true, while each day count falls back separately.
QCoro::Task<PatientMailAutomationSettings> OfficeSettingsWriter::getPatientMailAutomationSettings() {
    PatientMailAutomationSettings out;
    const auto row = co_await readBackendColumns(
        u"review_request_enabled,review_request_after_days,recall_enabled,recall_after_days"_qs);
    if (!row) co_return out;
    out.reviewRequestEnabled = flag(*row, "review_request_enabled") == true;
    // The fallback is the default already in the struct: a null column keeps it, a stored 30.8
    // becomes 30.
    out.reviewRequestAfterDays = dayCount(*row, "review_request_after_days").value_or(out.reviewRequestAfterDays);
    out.recallEnabled = flag(*row, "recall_enabled") == true;
    out.recallAfterDays = dayCount(*row, "recall_after_days").value_or(out.recallAfterDays);
    co_return out;
}

// Writes all four columns in one update, so the caller must pass a completely filled struct: a
// field left at its default overwrites the stored value.
QCoro::Task<void> OfficeSettingsWriter::setPatientMailAutomationSettings(PatientMailAutomationSettings settings) {
    (void)co_await writeBackendColumns(u"update patient mail automation"_qs,
                                       Json{{"review_request_enabled", settings.reviewRequestEnabled},
                                            {"review_request_after_days", settings.reviewRequestAfterDays},
                                            {"recall_enabled", settings.recallEnabled},
                                            {"recall_after_days", settings.recallAfterDays}});
}

}  // namespace halvex
