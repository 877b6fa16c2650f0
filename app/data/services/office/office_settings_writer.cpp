#include "data/services/office/office_settings_writer.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/office_dao.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <exception>

namespace halvex {

OfficeSettingsWriter::OfficeSettingsWriter(UniversalEntityService& entities, db::OfficeDao& dao, OfficeService& office,
                                           FederalStateOfPostalCode federalStateOf)
    : m_entities(entities), m_dao(dao), m_office(office), m_federalStateOf(std::move(federalStateOf)) {}

QCoro::Task<std::optional<Office>> OfficeSettingsWriter::getOffice() {
    std::optional<qint64> id;
    try {
        id = co_await m_office.getOfficeId();
    } catch (const std::exception&) {
        // No practice of the signed-in user: the only local record, if any.
    }
    if (id) {
        if (auto office = co_await m_dao.getOfficeById(*id)) co_return office;
    }
    co_return co_await m_dao.getOffice();
}

QCoro::Task<std::optional<qint64>> OfficeSettingsWriter::currentId(QString what) {
    const auto office = co_await getOffice();
    if (!office || !office->id) {
        debugLog(u"No office found to "_qs + what + u'.');
        co_return std::nullopt;
    }
    co_return office->id;
}

QCoro::Task<void> OfficeSettingsWriter::updateOfficeFieldsAndMirror(qint64 officeId, Json fields) {
    const QString table = u"office"_qs;
    const Json enciphered = FieldCrypto::instance().encryptFieldUpdate(table, std::move(fields));
    const Json rows =
        co_await m_entities.client().from(table).update(enciphered).eq(u"id"_qs, officeId).select().rows();
    if (!rows.is_array() || rows.empty()) {
        debugLog(u"⚠️ Office "_qs + QString::number(officeId) + u": no row affected by the update."_qs);
        co_return;
    }
    const Office stored = Office::fromJson(rows[0]);
    co_await m_dao.replaceOffice(stored);
    m_entities.rememberOwnWrite(table, rows[0]);
    m_entities.noteLocalWrites(table, {officeId});
}

QCoro::Task<void> OfficeSettingsWriter::updatePracticeData(PracticeData data) {
    const auto id = co_await currentId(u"update practice data"_qs);
    if (!id) co_return;
    Json fields = Json::object();
    auto put = [&fields](const char* column, const std::optional<QString>& value) {
        if (value) fields[column] = value->toStdString();
    };
    put("name", data.name);
    put("street", data.street);
    put("house_number", data.houseNumber);
    if (data.zip) {
        fields["zip"] = data.zip->toStdString();
        if (m_federalStateOf) {
            const auto state = m_federalStateOf(data.zip);
            fields["federal_state"] = state ? Json(state->toStdString()) : Json(nullptr);
        }
    }
    put("city", data.city);
    put("phone_number", data.phoneNumber);
    put("email", data.email);
    put("website", data.website);
    if (fields.empty()) co_return;
    QStringList columns;
    for (const auto& [k, v] : fields.items()) columns << QString::fromStdString(k);
    co_await updateOfficeFieldsAndMirror(*id, std::move(fields));
    debugLog(u"✅ Praxisdaten aktualisiert: "_qs + columns.join(u", "_qs));
}

QCoro::Task<void> OfficeSettingsWriter::updateInsuranceScope(InsuranceScope scope) {
    const auto id = co_await currentId(u"update insurance scope"_qs);
    if (!id) co_return;
    co_await updateOfficeFieldsAndMirror(*id, Json{{"insurance_scope", storedText(scope).toStdString()},
                                                   {"gkv_enabled", scope != InsuranceScope::privateOnly}});
}

QCoro::Task<void> OfficeSettingsWriter::updateAppointmentDurationPreset(QString preset) {
    const auto id = co_await currentId(u"update appointment duration preset"_qs);
    if (!id) co_return;
    co_await updateOfficeFieldsAndMirror(*id, Json{{"appointment_duration_preset", preset.toStdString()}});
}

QCoro::Task<void> OfficeSettingsWriter::updateSlotLength(int minutes) {
    const auto id = co_await currentId(u"update slot length"_qs);
    if (!id) co_return;
    co_await updateOfficeFieldsAndMirror(*id, Json{{"appointment_slot_length", minutes}});
}

QCoro::Task<bool> OfficeSettingsWriter::updateAutoReminderSettings(AutoReminderSettings settings) {
    const auto id = co_await currentId(u"update auto-reminder settings"_qs);
    if (!id) co_return false;
    Json fields = Json::object();
    if (settings.autoSendPaymentReminders) fields["auto_send_payment_reminders"] = *settings.autoSendPaymentReminders;
    fields["payment_reminder_after_days"] = settings.paymentReminderAfterDays;
    fields["dunning_after_reminder_days"] = settings.dunningAfterReminderDays;
    if (settings.invoiceDunningAfterDays) fields["invoice_dunning_after_days"] = *settings.invoiceDunningAfterDays;
    fields["dunning_fee_cents"] = settings.dunningFeeCents;
    if (settings.autoSendDunning) fields["auto_send_dunning"] = *settings.autoSendDunning;
    co_await updateOfficeFieldsAndMirror(*id, std::move(fields));
    co_return true;
}

QCoro::Task<bool> OfficeSettingsWriter::updateInvoiceNumberNext(qint64 number) {
    if (number < 1) co_return false;
    const auto id = co_await currentId(u"update the invoice counter"_qs);
    if (!id) co_return false;
    co_await updateOfficeFieldsAndMirror(*id, Json{{"invoice_number_next", number}});
    co_return true;
}

}  // namespace halvex
