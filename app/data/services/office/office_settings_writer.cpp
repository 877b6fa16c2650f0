/*
 * Writes the practice's settings to its backend row and brings the row that comes back into the
 * local cache. The office setters first resolve the current practice, build a set of columns and
 * hand it to one shared step that enciphers, updates and mirrors. Practice data, the no-show fee
 * and the reminder settings are first reduced to what differs from the cached row; the other
 * setters send their values as given. An update that reaches no row raises an exception, which the
 * methods returning a bool turn into false. The reset of the prescription confirmation stands
 * apart: it writes user profiles.
 */
#include "data/services/office/office_settings_writer.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/user_profile.h"
#include "data/services/backend/backend_client.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/changed_columns.h"
#include "data/services/universal/universal_entity_service.h"

#include <exception>

namespace halvex {

namespace {

// One name serves as the backend table, the key for the field encryption and the key for the
// column comparison, so all three must know it.
const QString kOffice = u"office"_qs;

// The text of a value for the success lines.
QString shown(const Json& value) { return QString::fromStdString(value.dump()); }

// The columns of a write of several values that differ from the cached record: a value the write only
// carries along as this device last saw it does not undo what another device stored there meanwhile.
QCoro::Task<Json> changedFromCached(db::OfficeDao& dao, qint64 officeId, Json fields) {
    // With street A and city B cached, a write of street A and city C keeps the city alone.
    // Without a cached row there is nothing to compare, and all fields go out.
    if (const auto cached = co_await dao.getOfficeById(officeId))
        co_return changedColumns(std::move(fields), *cached, kOffice);
    co_return fields;
}

}  // namespace

// A type of its own, so that a caller can catch the missing row and still let other failures
// through.
OfficeRowNotUpdated::OfficeRowNotUpdated(qint64 officeId)
    : std::runtime_error("office " + std::to_string(officeId) + ": no row updated") {}

// Decided for 7 while 9 is current, the text ends in "(now 9)"; without a current practice it ends
// in "(now none)".
OfficeNoLongerCurrent::OfficeNoLongerCurrent(qint64 decidedFor, std::optional<qint64> current)
    : std::runtime_error("office " + std::to_string(decidedFor) + " is no longer the current practice (now " +
                         (current ? std::to_string(*current) : std::string("none")) + ")") {}

// The lookup of the federal state may be empty; a changed postal code is then written without
// touching the state.
OfficeSettingsWriter::OfficeSettingsWriter(UniversalEntityService& entities, db::OfficeDao& dao, OfficeService& office,
                                           FederalStateOfPostalCode federalStateOf)
    : m_entities(entities), m_dao(dao), m_office(office), m_federalStateOf(std::move(federalStateOf)) {}

std::shared_ptr<OfficeSettingsWriter> OfficeSettingsWriter::fromRegistry() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isReady<UniversalEntityService>() || !registry.isRegistered<db::OfficeDao>() ||
        !registry.isRegistered<OfficeService>())
        return nullptr;
    auto writer =
        std::make_shared<OfficeSettingsWriter>(registry.get<UniversalEntityService>(), registry.get<db::OfficeDao>(),
                                               registry.get<OfficeService>(), &federalStateCodeForPostalCode);
    // The profiles are optional: without them the writer still works, but the reset of the
    // prescription confirmation does nothing.
    if (registry.isRegistered<db::UserProfileDao>()) writer->setUserProfiles(&registry.get<db::UserProfileDao>());
    return writer;
}

// A failure to find the id counts as having no practice. The read of the row stands outside the
// try, so a database error there still reaches the caller.
QCoro::Task<std::optional<Office>> OfficeSettingsWriter::getOffice() {
    std::optional<qint64> id;
    try {
        id = co_await m_office.getOfficeId();
    } catch (const std::exception&) {
        // No practice stored for the signed-in user.
    }
    if (!id) co_return std::nullopt;
    co_return co_await m_dao.getOfficeById(*id);
}

// Goes through the cached row and not just the id: a practice whose row is not stored counts as
// none. `what` completes the log line.
QCoro::Task<std::optional<qint64>> OfficeSettingsWriter::currentId(QString what) {
    const auto office = co_await getOffice();
    if (!office || !office->id) {
        debugLog(u"No office found to "_qs + what + u'.');
        co_return std::nullopt;
    }
    co_return office->id;
}

QCoro::Task<void> OfficeSettingsWriter::updateOfficeFieldsAndMirror(qint64 officeId, Json fields) {
    // Nothing differs: the id alone, so that the row comes back and tells that it is there.
    if (fields.empty()) fields = Json{{"id", officeId}};
    // After the first suspension the body uses this local reference and its own values, not the
    // writer's members.
    UniversalEntityService& entities = m_entities;
    // Callers pass plain values; enciphering them beforehand would apply it twice.
    const Json enciphered = FieldCrypto::instance().encryptFieldUpdate(kOffice, std::move(fields));
    const Json rows =
        co_await entities.client().from(kOffice).update(enciphered).eq(u"id"_qs, officeId).select().rows();
    // The filter matching no row is not an error to the backend, so the empty answer is checked
    // here. The throw comes before the mirroring and leaves the cache as it was.
    if (!rows.is_array() || rows.empty()) {
        debugLog(u"⚠️ office update: no row affected (id="_qs + QString::number(officeId) + u")."_qs);
        throw OfficeRowNotUpdated(officeId);
    }
    // Into the cache as the write path does: in turn with the table's load pages and realtime batches.
    co_await entities.mirrorOwnWrite<Office>(rows[0], u"updateFields"_qs);
}

// `decidedFor` names the practice the caller had in mind when it decided on the write; without it,
// the write goes to whichever practice is current now.
QCoro::Task<void> OfficeSettingsWriter::updateSetting(QString what, Json fields, std::optional<qint64> decidedFor) {
    const auto id = co_await currentId(what);
    // This check must come before the one for a missing id: decided for 7 with no current
    // practice, it throws, whereas a write without `decidedFor` just ends quietly.
    if (decidedFor && id != decidedFor) {
        debugLog(u"⚠️ Not written ("_qs + what + u"): office "_qs + QString::number(*decidedFor) +
                 u" is no longer the current practice."_qs);
        throw OfficeNoLongerCurrent(*decidedFor, id);
    }
    if (!id) co_return;
    // The log text is put together before the fields are moved into the write, and logged once
    // that has succeeded.
    QStringList parts;
    for (const auto& [column, value] : fields.items()) parts << QString::fromStdString(column) + u'=' + shown(value);
    co_await updateOfficeFieldsAndMirror(*id, std::move(fields));
    debugLog(u"✅ Updated "_qs + parts.join(u", "_qs) + u" for office "_qs + QString::number(*id));
}

QCoro::Task<void> OfficeSettingsWriter::updatePracticeData(PracticeData data) {
    const auto id = co_await currentId(u"update practice data"_qs);
    if (!id) co_return;
    Json fields = Json::object();
    // A value that is not given stays out of the update, while an empty text is a value and
    // overwrites the stored one.
    auto put = [&fields](const char* column, const std::optional<QString>& value) {
        if (value) fields[column] = value->toStdString();
    };
    put("name", data.name);
    put("street", data.street);
    put("house_number", data.houseNumber);
    put("zip", data.zip);
    put("city", data.city);
    put("phone_number", data.phoneNumber);
    put("email", data.email);
    put("website", data.website);
    // The federal state follows a postal code that changes, not one written again as it was.
    fields = co_await changedFromCached(m_dao, *id, std::move(fields));
    // `zip` is still present here only if it differs from the cached one or no row is cached. A
    // postal code without a known state writes null, so the state of the old code does not linger.
    if (fields.contains("zip") && m_federalStateOf) {
        const auto state = m_federalStateOf(data.zip);
        Json ordered = Json::object();
        // The values are moved out one by one, so `fields` must not be read again until it is
        // replaced below.
        for (auto& [column, value] : fields.items()) {
            ordered[column] = std::move(value);
            if (column == "zip") ordered["federal_state"] = state ? Json(state->toStdString()) : Json(nullptr);
        }
        fields = std::move(ordered);
    }
    // Nothing to write means no request at all. An unchanged no-show fee, by contrast, still sends
    // the id and so finds out whether the row exists.
    if (fields.empty()) co_return;
    QStringList columns;
    // The names are collected without their values, so the practice's contact data does not appear
    // in this log line.
    for (const auto& [k, v] : fields.items()) columns << QString::fromStdString(k);
    co_await updateOfficeFieldsAndMirror(*id, std::move(fields));
    debugLog(u"✅ Praxisdaten aktualisiert: "_qs + columns.join(u", "_qs));
}

// `gkv_enabled` is derived from the scope, true for all but `privateOnly`, and goes out in the
// same update so that the two columns cannot drift apart.
QCoro::Task<void> OfficeSettingsWriter::updateInsuranceScope(InsuranceScope scope) {
    co_await updateSetting(u"update insurance scope"_qs, Json{{"insurance_scope", storedText(scope).toStdString()},
                                                              {"gkv_enabled", scope != InsuranceScope::privateOnly}});
}

QCoro::Task<void> OfficeSettingsWriter::updateAppointmentDurationPreset(QString preset) {
    co_await updateSetting(u"update appointment duration preset"_qs,
                           Json{{"appointment_duration_preset", preset.toStdString()}});
}

QCoro::Task<void> OfficeSettingsWriter::updateSlotLength(int minutes) {
    co_await updateSetting(u"update slot length"_qs, Json{{"appointment_slot_length", minutes}});
}

QCoro::Task<void> OfficeSettingsWriter::updateSchedulingMode(SchedulingMode mode) {
    co_await updateSetting(u"update scheduling mode"_qs, Json{{"scheduling_mode", storedText(mode).toStdString()}});
}

QCoro::Task<void> OfficeSettingsWriter::updateRoomManagementEnabled(bool enabled) {
    co_await updateSetting(u"update room management"_qs, Json{{"room_management_enabled", enabled}});
}

QCoro::Task<void> OfficeSettingsWriter::updateShowWeekends(bool show) {
    co_await updateSetting(u"update show weekends"_qs, Json{{"show_weekends", show}});
}

QCoro::Task<void> OfficeSettingsWriter::updateScanEngine(PrescriptionScanEngine engine) {
    co_await updateSetting(u"update scan engine"_qs, Json{{"scan_engine", storedText(engine).toStdString()}});
}

QCoro::Task<void> OfficeSettingsWriter::updateUsesOwnLetterStationery(bool own) {
    co_await updateSetting(u"update letter stationery"_qs, Json{{"uses_own_letter_stationery", own}});
}

// Mind the order of the two flags: (true, false) turns automatic confirmation on and online
// booking off.
QCoro::Task<void> OfficeSettingsWriter::updateOnlineBookingSettings(bool autoConfirm, bool enabled) {
    co_await updateSetting(u"update online booking settings"_qs,
                           Json{{"online_booking_enabled", enabled}, {"online_booking_auto_confirm", autoConfirm}});
}

QCoro::Task<void> OfficeSettingsWriter::updateNoShowFee(std::optional<qint64> cents, std::optional<QString> mode,
                                                        std::optional<qint64> percent) {
    const auto id = co_await currentId(u"update no-show fee"_qs);
    if (!id) co_return;
    // Unlike in the practice data, a missing value is written as null and clears the column. With
    // 2000 cents cached, a call with no cents and 50 percent sends null for the cents and 50 for
    // the percent, if that differs too.
    auto orNull = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
    Json fields = co_await changedFromCached(m_dao, *id,
                                             Json{{"no_show_fee_mode", mode ? Json(mode->toStdString()) : Json(nullptr)},
                                                  {"no_show_fee_cents", orNull(cents)},
                                                  {"no_show_fee_percent", orNull(percent)}});
    QStringList parts;
    for (const auto& [column, value] : fields.items()) parts << QString::fromStdString(column) + u'=' + shown(value);
    co_await updateOfficeFieldsAndMirror(*id, std::move(fields));
    debugLog(u"✅ Updated "_qs + parts.join(u", "_qs) + u" for office "_qs + QString::number(*id));
}

QCoro::Task<void> OfficeSettingsWriter::updateHomeVisitFeeCents(std::optional<qint64> cents) {
    co_await updateSetting(u"update home visit fee"_qs,
                           Json{{"home_visit_fee_cents", cents ? Json(*cents) : Json(nullptr)}});
}

QCoro::Task<void> OfficeSettingsWriter::updateHomeVisitsEnabled(bool enabled) {
    co_await updateSetting(u"update home visits"_qs, Json{{"home_visits_enabled", enabled}});
}

QCoro::Task<void> OfficeSettingsWriter::updatePatientSalutation(QString policy) {
    co_await updateSetting(u"update patient salutation"_qs, Json{{"patient_salutation", policy.toStdString()}});
}

// Other texts are dropped without a write, a log line or an exception.
QCoro::Task<void> OfficeSettingsWriter::updateStartMode(QString mode) {
    if (mode != u"demo" && mode != u"own") co_return;
    co_await updateSetting(u"update start mode"_qs, Json{{"start_mode", mode.toStdString()}});
}

// The id is passed on as the practice decided for, so the completion is not stamped on another
// practice if the current one has changed; the call then throws `OfficeNoLongerCurrent`.
QCoro::Task<void> OfficeSettingsWriter::markOnboardingCompleted(qint64 officeId) {
    co_await updateSetting(u"mark onboarding completed"_qs,
                           Json{{"onboarding_completed_at", Clock::nowUtc().toIsoUtc().toStdString()}}, officeId);
}

// Null removes the completion time of whichever practice is current; no particular practice is
// demanded here.
QCoro::Task<void> OfficeSettingsWriter::resetOnboarding() {
    co_await updateSetting(u"reset onboarding"_qs, Json{{"onboarding_completed_at", nullptr}});
}

QCoro::Task<void> OfficeSettingsWriter::resetActivePrescriptionConfirmation() {
    if (!m_profiles) co_return;
    UniversalEntityService& entities = m_entities;
    std::vector<qint64> ids;
    // Looks at all profiles the DAO returns, not just the signed-in user's, and collects those
    // stored with false. If there are none, no request is made.
    for (const UserProfile& p : co_await m_profiles->getAll())
        if (p.confirmActivePrescription == false) ids.push_back(p.id);
    if (ids.empty()) co_return;
    co_await entities.updateFieldsForIds<UserProfile>(ids, Json{{"confirm_active_prescription", true}});
}

QCoro::Task<bool> OfficeSettingsWriter::updateAutoReminderSettings(AutoReminderSettings settings) {
    const auto id = co_await currentId(u"update auto-reminder settings"_qs);
    if (!id) co_return false;
    Json fields = Json::object();
    // The three settings behind an `if` are left out when not given and keep their stored value;
    // the other three are put in each time and can drop out in the comparison below.
    if (settings.autoSendPaymentReminders) fields["auto_send_payment_reminders"] = *settings.autoSendPaymentReminders;
    fields["payment_reminder_after_days"] = settings.paymentReminderAfterDays;
    fields["dunning_after_reminder_days"] = settings.dunningAfterReminderDays;
    if (settings.invoiceDunningAfterDays) fields["invoice_dunning_after_days"] = *settings.invoiceDunningAfterDays;
    fields["dunning_fee_cents"] = settings.dunningFeeCents;
    if (settings.autoSendDunning) fields["auto_send_dunning"] = *settings.autoSendDunning;
    fields = co_await changedFromCached(m_dao, *id, std::move(fields));
    try {
        co_await updateOfficeFieldsAndMirror(*id, std::move(fields));
    } catch (const OfficeRowNotUpdated&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> OfficeSettingsWriter::updateInvoiceNumberNext(qint64 number) {
    // Numbers below 1 are refused before the practice is even looked up.
    if (number < 1) co_return false;
    const auto id = co_await currentId(u"update the invoice counter"_qs);
    if (!id) co_return false;
    try {
        // Not compared with the cache: if it still holds 41 while the backend has reached 45,
        // entering 41 must be sent, and a comparison would drop it as unchanged.
        co_await updateOfficeFieldsAndMirror(*id, Json{{"invoice_number_next", number}});
    } catch (const OfficeRowNotUpdated&) {
        co_return false;
    }
    co_return true;
}

}  // namespace halvex
