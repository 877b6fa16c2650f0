/*
 * Converts an office's settings between the backend row and an Office, and interprets the stored
 * choices. Office keeps the texts as they were read; the effective... methods map them to a usable
 * choice only when asked, so an unknown value is not overwritten merely by loading it. Reading
 * deciphers first and writing enciphers last. toJson writes fewer fields than fromJson reads, and
 * copyWith changes only the fields its Changes can carry.
 */
#include "data/entities/db/office.h"

#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

constexpr QStringView kOfficeTable = u"office";

// Keeps an absent setting apart from false. strictBool alone returns a plain bool and would lose
// that difference.
std::optional<bool> optStrictBool(const JsonRow& r, std::string_view key) {
    if (!r.has(key)) return std::nullopt;
    return r.strictBool(key);
}

// Any value's text form parsed as ISO-8601, kept as parsed (UTC with a zone, local without).
std::optional<Timestamp> parsedDateTime(const JsonRow& r, std::string_view key) {
    // A text that does not parse gives none and does not fail the row, unlike the strict readers
    // used for most fields.
    const Json* v = r.find(key);
    if (!v) return std::nullopt;
    return Timestamp::parseIso(textForm(*v));
}

// Brings both stored forms to one comma-separated text: the list [" a ", "", 7] becomes "a,7". A
// stored text is returned untouched, and its blanks and empty parts are removed later by
// letterServiceTypeKeys.
QString readLetterServiceTypes(const JsonRow& r) {
    constexpr std::string_view key = "letter_service_types";
    const Json* v = r.find(key);
    if (!v) return {};
    if (v->is_string()) return jsonText(*v);
    // failKind has to throw here, because the loop below is meant for arrays alone.
    if (!v->is_array()) r.failKind(key, *v, "a list or a text");
    QStringList parts;
    for (const auto& item : *v) {
        const QString part = textForm(item).trimmed();
        if (!part.isEmpty()) parts.append(part);
    }
    return parts.join(u',');
}

// Accepts an object or a text that holds one. Any other kind, a blank text or a text with other
// JSON gives none, so damaged permissions do not prevent the office from loading.
std::optional<Json> readRolePermissions(const JsonRow& r) {
    const Json* v = r.find("role_permissions");
    if (!v) return std::nullopt;
    if (v->is_object()) return *v;
    if (!v->is_string()) return std::nullopt;
    const QString text = jsonText(*v);
    if (text.trimmed().isEmpty()) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is no object and so ends
    // in none as well.
    Json parsed = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

// No value means "leave as it is", so a change can replace a field but cannot clear it.
template <typename T>
void keepOrSet(std::optional<T>& field, const std::optional<T>& value) {
    if (value) field = *value;
}

}  // namespace

// Mixes two kinds of reading: the strict calls reject a value of the wrong kind, while
// parsedDateTime and readRolePermissions give none. Absent settings mostly stay empty so that the
// effective... methods can decide; the letter service fields get their defaults here.
Office Office::fromJson(const Json& input) {
    const DecryptedRow plain(kOfficeTable, input);
    const JsonRow r(plain.json(), kOfficeTable);
    // Applied to the reset and import times only, which are therefore held in UTC even if the text
    // had no zone. bankConnectionStartedAt keeps the form it was parsed in.
    auto toUtc = [](std::optional<Timestamp> t) { return t ? std::optional(t->toUtc()) : std::nullopt; };
    return Office{
        .id = r.strictInt("id"),
        .slotLength = r.strictInt("appointment_slot_length"),
        .name = r.strictText("name"),
        .street = r.strictText("street"),
        .houseNumber = r.strictText("house_number"),
        .zip = r.strictText("zip"),
        .city = r.strictText("city"),
        .phoneNumber = r.strictText("phone_number"),
        .fax = r.strictText("fax"),
        .email = r.strictText("email"),
        .website = r.strictText("website"),
        .imageUrl = r.strictText("image_url"),
        .emailFooterHtml = r.strictText("email_footer_html"),
        .invoiceLogoUrl = r.strictText("invoice_logo_url"),
        .invoiceOwnerName = r.strictText("invoice_owner_name"),
        .invoiceTaxNumber = r.strictText("invoice_tax_number"),
        .invoiceVatId = r.strictText("invoice_vat_id"),
        .invoiceBankName = r.strictText("invoice_bank_name"),
        .invoiceIban = r.strictText("invoice_iban"),
        .invoiceBic = r.strictText("invoice_bic"),
        .brandColor = r.strictText("brand_color"),
        .showWeekends = optStrictBool(r, "show_weekends"),
        .appointmentDurationPreset = r.strictText("appointment_duration_preset"),
        .autoSendPaymentReminders = optStrictBool(r, "auto_send_payment_reminders"),
        .paymentReminderAfterDays = r.strictNumber("payment_reminder_after_days"),
        .dunningAfterReminderDays = r.strictNumber("dunning_after_reminder_days"),
        .invoiceDunningAfterDays = r.strictNumber("invoice_dunning_after_days"),
        .autoSendDunning = optStrictBool(r, "auto_send_dunning"),
        .dunningFeeCents = r.strictNumber("dunning_fee_cents"),
        .patientSalutation = r.strictText("patient_salutation"),
        .roomManagementEnabled = optStrictBool(r, "room_management_enabled"),
        .homeVisitsEnabled = optStrictBool(r, "home_visits_enabled"),
        .homeVisitFeeCents = r.strictNumber("home_visit_fee_cents"),
        .noShowFeeMode = r.strictText("no_show_fee_mode"),
        .noShowFeeCents = r.strictNumber("no_show_fee_cents"),
        .noShowFeePercent = r.strictNumber("no_show_fee_percent"),
        .scanEngine = r.strictText("scan_engine"),
        .questionnairePinHash = r.strictText("questionnaire_pin_hash"),
        .questionnairePinSalt = r.strictText("questionnaire_pin_salt"),
        .onlineBookingEnabled = optStrictBool(r, "online_booking_enabled"),
        .onlineBookingAutoConfirm = optStrictBool(r, "online_booking_auto_confirm"),
        .createdAt = r.dateTime("created_at"),
        .bankConnectionStatus = r.strictText("bank_connection_status"),
        .bankConnectionStartedAt = parsedDateTime(r, "bank_connection_started_at"),
        .emailDomain = r.strictText("email_domain"),
        .emailDomainStatus = r.strictText("email_domain_status"),
        .schedulingMode = r.strictText("scheduling_mode"),
        .ik = r.strictText("ik"),
        .gkvEnabled = optStrictBool(r, "gkv_enabled"),
        .insuranceScope = r.strictText("insurance_scope"),
        .usesOwnLetterStationery = r.strictBool("uses_own_letter_stationery", false),
        .googleMapsUrl = r.strictText("google_maps_url"),
        .dataResetAt = toUtc(parsedDateTime(r, "data_reset_at")),
        .importRunningSince = toUtc(parsedDateTime(r, "import_running_since")),
        .onboardingCompletedAt = r.dateTime("onboarding_completed_at"),
        .letterServiceEnabled = r.strictBool("letter_service_enabled", false),
        .letterServiceMode = r.strictText("letter_service_mode", u"manual"_qs),
        .letterServiceTypes = readLetterServiceTypes(r),
        .letterServiceDunningRegistered = r.strictText("letter_service_dunning_registered", u"none"_qs),
        .rolePermissions = readRolePermissions(r),
        .invoiceNumberNext = r.strictNumber("invoice_number_next"),
    };
}

// Not every field that was read is written: the creation, onboarding and import times, the bank
// connection, the email domain and the next invoice number are left out. An Office rebuilt from
// this output has them empty. Two absent choices are filled in, patient_salutation with "informal"
// and scheduling_mode with "fixed", so none does not survive the round trip. The letter service
// types leave as a list, not as the text held in the field.
Json Office::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("appointment_slot_length", slotLength)
        .set("name", name)
        .set("street", street)
        .set("house_number", houseNumber)
        .set("zip", zip)
        .set("city", city)
        .set("phone_number", phoneNumber)
        .set("fax", fax)
        .set("email", email)
        .set("website", website)
        .set("image_url", imageUrl)
        .set("email_footer_html", emailFooterHtml)
        .set("invoice_logo_url", invoiceLogoUrl)
        .set("invoice_owner_name", invoiceOwnerName)
        .set("invoice_tax_number", invoiceTaxNumber)
        .set("invoice_vat_id", invoiceVatId)
        .set("invoice_bank_name", invoiceBankName)
        .set("invoice_iban", invoiceIban)
        .set("invoice_bic", invoiceBic)
        .set("brand_color", brandColor)
        .set("show_weekends", showWeekends)
        .set("appointment_duration_preset", appointmentDurationPreset)
        .set("auto_send_payment_reminders", autoSendPaymentReminders)
        .set("payment_reminder_after_days", paymentReminderAfterDays)
        .set("dunning_after_reminder_days", dunningAfterReminderDays)
        .set("invoice_dunning_after_days", invoiceDunningAfterDays)
        .set("auto_send_dunning", autoSendDunning)
        .set("dunning_fee_cents", dunningFeeCents)
        .set("patient_salutation", patientSalutation.value_or(u"informal"_qs))
        .set("room_management_enabled", roomManagementEnabled)
        .set("home_visits_enabled", homeVisitsEnabled)
        .set("home_visit_fee_cents", homeVisitFeeCents)
        .set("no_show_fee_mode", noShowFeeMode)
        .set("no_show_fee_cents", noShowFeeCents)
        .set("no_show_fee_percent", noShowFeePercent)
        .set("scan_engine", scanEngine)
        .set("questionnaire_pin_hash", questionnairePinHash)
        .set("questionnaire_pin_salt", questionnairePinSalt)
        .set("online_booking_enabled", onlineBookingEnabled)
        .set("online_booking_auto_confirm", onlineBookingAutoConfirm)
        .set("scheduling_mode", schedulingMode.value_or(u"fixed"_qs))
        .set("ik", ik)
        .set("gkv_enabled", gkvEnabled)
        .set("insurance_scope", insuranceScope)
        .set("uses_own_letter_stationery", usesOwnLetterStationery)
        .set("google_maps_url", googleMapsUrl)
        // UTC with "Z" whatever the mark: a zone-less local text would be read back as UTC and move
        // the reset time, which makes every device wipe its cache.
        .utc("data_reset_at", dataResetAt)
        .set("letter_service_enabled", letterServiceEnabled)
        .set("letter_service_mode", letterServiceMode)
        .set("letter_service_types", letterServiceTypeKeys())
        .set("letter_service_dunning_registered", letterServiceDunningRegistered)
        .set("role_permissions", rolePermissions ? *rolePermissions : Json(nullptr));
    return FieldCrypto::instance().encryptEntityJson(kOfficeTable, w.take());
}

// Starts from a full copy, so fields unknown to Changes, such as the id or the name, carry over. A
// new field in Changes needs its own line here, otherwise its value is ignored.
Office Office::copyWith(const Changes& c) const {
    Office o = *this;
    keepOrSet(o.appointmentDurationPreset, c.appointmentDurationPreset);
    keepOrSet(o.emailFooterHtml, c.emailFooterHtml);
    keepOrSet(o.gkvEnabled, c.gkvEnabled);
    keepOrSet(o.homeVisitFeeCents, c.homeVisitFeeCents);
    keepOrSet(o.homeVisitsEnabled, c.homeVisitsEnabled);
    keepOrSet(o.insuranceScope, c.insuranceScope);
    keepOrSet(o.noShowFeeCents, c.noShowFeeCents);
    keepOrSet(o.noShowFeeMode, c.noShowFeeMode);
    keepOrSet(o.noShowFeePercent, c.noShowFeePercent);
    keepOrSet(o.onlineBookingAutoConfirm, c.onlineBookingAutoConfirm);
    keepOrSet(o.onlineBookingEnabled, c.onlineBookingEnabled);
    keepOrSet(o.patientSalutation, c.patientSalutation);
    keepOrSet(o.rolePermissions, c.rolePermissions);
    keepOrSet(o.roomManagementEnabled, c.roomManagementEnabled);
    keepOrSet(o.scanEngine, c.scanEngine);
    keepOrSet(o.schedulingMode, c.schedulingMode);
    keepOrSet(o.showWeekends, c.showWeekends);
    // This field is a plain bool in Office, not an optional, so keepOrSet does not fit it.
    if (c.usesOwnLetterStationery) o.usesOwnLetterStationery = *c.usesOwnLetterStationery;
    return o;
}

// Splitting an empty text yields one empty part; the check below drops it, so no types gives an
// empty list. " a,,b " gives "a" and "b".
QStringList Office::letterServiceTypeKeys() const {
    QStringList keys;
    for (const auto& part : letterServiceTypes.split(u',')) {
        const QString key = part.trimmed();
        if (!key.isEmpty()) keys.append(key);
    }
    return keys;
}

QString Office::effectivePatientSalutation() const {
    const QString s = trimmedLower(patientSalutation ? OptText(*patientSalutation) : std::nullopt);
    // The conditional binds weaker than ||, so s is returned for either of the two known texts.
    // All else, including an absent value, becomes "informal", the same default that toJson
    // writes.
    return s == u"formal" || s == u"ask" ? s : u"informal"_qs;
}

SchedulingMode Office::effectiveSchedulingMode() const {
    return schedulingModeFromStored(schedulingMode ? OptText(*schedulingMode) : std::nullopt);
}

// Also hands over gkvEnabled, so that setting must be kept in step when the scope is changed.
InsuranceScope Office::effectiveInsuranceScope() const {
    return insuranceScopeFromValue(insuranceScope ? OptText(*insuranceScope) : std::nullopt, gkvEnabled);
}

AppointmentDurationPreset Office::effectiveAppointmentDurationPreset() const {
    return appointmentDurationPresetFromValue(appointmentDurationPreset ? OptText(*appointmentDurationPreset)
                                                                        : std::nullopt);
}

PrescriptionScanEngine Office::effectiveScanEngine() const {
    return prescriptionScanEngineFromValue(scanEngine ? OptText(*scanEngine) : std::nullopt);
}

std::optional<QString> Office::effectiveNoShowFeeMode() const {
    // Compared exactly, without trimming or lowering, so "Fixed" gives none just like an absent
    // value. The caller has to handle none as no known mode.
    if (noShowFeeMode == u"fixed"_qs || noShowFeeMode == u"percent"_qs) return noShowFeeMode;
    return std::nullopt;
}

// An absent status compares unequal to any text, so it counts as not connected.
bool Office::bankConnected() const { return bankConnectionStatus == u"connected"_qs; }

// A pending connection counts for less than 48 hours after its start; at exactly 48 hours it no
// longer does. Without a start time the answer is false, however recent the status may be. The
// current time is passed in, so the result depends on the arguments and fields alone.
bool Office::bankConnecting(const Timestamp& now) const {
    // In microseconds, to match micros(): 172,800,000,000. That exceeds 32 bits, so the LL suffix
    // is needed for the product.
    constexpr qint64 k48Hours = 48LL * 3600 * 1000 * 1000;
    return bankConnectionStatus == u"pending"_qs && bankConnectionStartedAt &&
           now.micros() - bankConnectionStartedAt->micros() < k48Hours;
}

bool Office::emailDomainConnected() const { return emailDomainStatus == u"connected"_qs; }

}  // namespace halvex
