/*
 * Stores the practice record and reads it back, once or as a stream. A write goes through
 * officeRow, a read through officeFromRow, and both are handed to the base class by tableMapping.
 * The queries are written out in full and carry no filter for deleted rows, because this table
 * removes rows for good instead of flagging them. Nothing here enforces a single row: callers have
 * to combine the replace and delete methods to get there, and the queries without an id take
 * whichever row comes first.
 */
#include "data/database/daos/office_dao.h"

#include "data/database/converters.h"
#include "data/entities/row/local_row.h"

namespace halvex::db {

namespace {

// Keeps three states apart: NULL gives nullopt, 0 gives false and any other number gives true, so
// 2 reads as true. Folding NULL into false would lose the difference between a setting that was
// never made and one that was switched off.
std::optional<bool> optBoolean(const LocalRowReader& r, QStringView column) {
    const auto v = r.optInteger(column);
    if (!v) return std::nullopt;
    return *v != 0;
}

// JSON text of an object; any other text reads as absent.
std::optional<Json> rolePermissions(const LocalRowReader& r, QStringView column) {
    const auto text = r.optText(column);
    // NULL ends here, so decode gets only text that is really stored. Both cases reach the caller
    // as nullopt: no text at all, and text that is not an object.
    if (!text) return std::nullopt;
    return JsonMapConverterNullable::decode(*text);
}

SqlRow officeRow(const Office& o) {
    // The 61 equals the number of set calls in this chain, so it changes along with them. Column
    // names mix camelCase and snake_case, for example homeVisitFeeCents next to no_show_fee_cents;
    // they must match the names in officeFromRow letter for letter, since no shared constant ties
    // the two lists together. Absent role permissions are written as nullopt rather than as
    // encoded JSON, which keeps "none stored" distinct from an empty object when the row is read
    // back.
    return LocalRowWriter(61)
        .set(u"id", o.id)
        .set(u"slotLength", o.slotLength)
        .set(u"name", o.name)
        .set(u"street", o.street)
        .set(u"houseNumber", o.houseNumber)
        .set(u"zip", o.zip)
        .set(u"city", o.city)
        .set(u"phoneNumber", o.phoneNumber)
        .set(u"fax", o.fax)
        .set(u"email", o.email)
        .set(u"website", o.website)
        .set(u"imageUrl", o.imageUrl)
        .set(u"emailFooterHtml", o.emailFooterHtml)
        .set(u"invoiceLogoUrl", o.invoiceLogoUrl)
        .set(u"invoiceOwnerName", o.invoiceOwnerName)
        .set(u"invoiceTaxNumber", o.invoiceTaxNumber)
        .set(u"invoiceVatId", o.invoiceVatId)
        .set(u"invoiceBankName", o.invoiceBankName)
        .set(u"invoiceIban", o.invoiceIban)
        .set(u"invoiceBic", o.invoiceBic)
        .set(u"brandColor", o.brandColor)
        .set(u"showWeekends", o.showWeekends)
        .set(u"appointmentDurationPreset", o.appointmentDurationPreset)
        .set(u"autoSendPaymentReminders", o.autoSendPaymentReminders)
        .set(u"paymentReminderAfterDays", o.paymentReminderAfterDays)
        .set(u"dunningAfterReminderDays", o.dunningAfterReminderDays)
        .set(u"invoiceDunningAfterDays", o.invoiceDunningAfterDays)
        .set(u"autoSendDunning", o.autoSendDunning)
        .set(u"dunningFeeCents", o.dunningFeeCents)
        .set(u"patientSalutation", o.patientSalutation)
        .set(u"roomManagementEnabled", o.roomManagementEnabled)
        .set(u"homeVisitsEnabled", o.homeVisitsEnabled)
        .set(u"homeVisitFeeCents", o.homeVisitFeeCents)
        .set(u"no_show_fee_mode", o.noShowFeeMode)
        .set(u"no_show_fee_cents", o.noShowFeeCents)
        .set(u"no_show_fee_percent", o.noShowFeePercent)
        .set(u"scan_engine", o.scanEngine)
        .set(u"questionnairePinHash", o.questionnairePinHash)
        .set(u"questionnairePinSalt", o.questionnairePinSalt)
        .set(u"onlineBookingEnabled", o.onlineBookingEnabled)
        .set(u"onlineBookingAutoConfirm", o.onlineBookingAutoConfirm)
        .set(u"created_at", o.createdAt)
        .set(u"bank_connection_status", o.bankConnectionStatus)
        .set(u"bank_connection_started_at", o.bankConnectionStartedAt)
        .set(u"email_domain", o.emailDomain)
        .set(u"email_domain_status", o.emailDomainStatus)
        .set(u"schedulingMode", o.schedulingMode)
        .set(u"ik", o.ik)
        .set(u"gkvEnabled", o.gkvEnabled)
        .set(u"insuranceScope", o.insuranceScope)
        .set(u"uses_own_letter_stationery", o.usesOwnLetterStationery)
        .set(u"google_maps_url", o.googleMapsUrl)
        .set(u"data_reset_at", o.dataResetAt)
        .set(u"import_running_since", o.importRunningSince)
        .set(u"onboarding_completed_at", o.onboardingCompletedAt)
        .set(u"letter_service_enabled", o.letterServiceEnabled)
        .set(u"letter_service_mode", o.letterServiceMode)
        .set(u"letter_service_types", o.letterServiceTypes)
        .set(u"letter_service_dunning_registered", o.letterServiceDunningRegistered)
        .set(u"role_permissions",
             o.rolePermissions ? std::optional(JsonMapConverter::encode(*o.rolePermissions)) : std::nullopt)
        .set(u"invoice_number_next", o.invoiceNumberNext)
        .take();
}

// Counterpart of officeRow. Nearly every column may be NULL and is read with an opt reader; the
// exceptions are uses_own_letter_stationery and the four letter_service columns, which are read as
// required values. The nullable flags go through optBoolean, while the two required flags use the
// reader's own boolean and so have no "not set" state.
Office officeFromRow(const SqlRow& row) {
    const LocalRowReader r(row, u"office");
    // The initialisers have to stay in the member order of Office, as C++ demands for designated
    // initialisers. The order of the columns in the table does not matter, because each value is
    // fetched by name.
    return Office{
        .id = r.optInteger(u"id"),
        .slotLength = r.optInteger(u"slotLength"),
        .name = r.optText(u"name"),
        .street = r.optText(u"street"),
        .houseNumber = r.optText(u"houseNumber"),
        .zip = r.optText(u"zip"),
        .city = r.optText(u"city"),
        .phoneNumber = r.optText(u"phoneNumber"),
        .fax = r.optText(u"fax"),
        .email = r.optText(u"email"),
        .website = r.optText(u"website"),
        .imageUrl = r.optText(u"imageUrl"),
        .emailFooterHtml = r.optText(u"emailFooterHtml"),
        .invoiceLogoUrl = r.optText(u"invoiceLogoUrl"),
        .invoiceOwnerName = r.optText(u"invoiceOwnerName"),
        .invoiceTaxNumber = r.optText(u"invoiceTaxNumber"),
        .invoiceVatId = r.optText(u"invoiceVatId"),
        .invoiceBankName = r.optText(u"invoiceBankName"),
        .invoiceIban = r.optText(u"invoiceIban"),
        .invoiceBic = r.optText(u"invoiceBic"),
        .brandColor = r.optText(u"brandColor"),
        .showWeekends = optBoolean(r, u"showWeekends"),
        .appointmentDurationPreset = r.optText(u"appointmentDurationPreset"),
        .autoSendPaymentReminders = optBoolean(r, u"autoSendPaymentReminders"),
        .paymentReminderAfterDays = r.optInteger(u"paymentReminderAfterDays"),
        .dunningAfterReminderDays = r.optInteger(u"dunningAfterReminderDays"),
        .invoiceDunningAfterDays = r.optInteger(u"invoiceDunningAfterDays"),
        .autoSendDunning = optBoolean(r, u"autoSendDunning"),
        .dunningFeeCents = r.optInteger(u"dunningFeeCents"),
        .patientSalutation = r.optText(u"patientSalutation"),
        .roomManagementEnabled = optBoolean(r, u"roomManagementEnabled"),
        .homeVisitsEnabled = optBoolean(r, u"homeVisitsEnabled"),
        .homeVisitFeeCents = r.optInteger(u"homeVisitFeeCents"),
        .noShowFeeMode = r.optText(u"no_show_fee_mode"),
        .noShowFeeCents = r.optInteger(u"no_show_fee_cents"),
        .noShowFeePercent = r.optInteger(u"no_show_fee_percent"),
        .scanEngine = r.optText(u"scan_engine"),
        .questionnairePinHash = r.optText(u"questionnairePinHash"),
        .questionnairePinSalt = r.optText(u"questionnairePinSalt"),
        .onlineBookingEnabled = optBoolean(r, u"onlineBookingEnabled"),
        .onlineBookingAutoConfirm = optBoolean(r, u"onlineBookingAutoConfirm"),
        .createdAt = r.optDateTime(u"created_at"),
        .bankConnectionStatus = r.optText(u"bank_connection_status"),
        .bankConnectionStartedAt = r.optDateTime(u"bank_connection_started_at"),
        .emailDomain = r.optText(u"email_domain"),
        .emailDomainStatus = r.optText(u"email_domain_status"),
        .schedulingMode = r.optText(u"schedulingMode"),
        .ik = r.optText(u"ik"),
        .gkvEnabled = optBoolean(r, u"gkvEnabled"),
        .insuranceScope = r.optText(u"insuranceScope"),
        .usesOwnLetterStationery = r.boolean(u"uses_own_letter_stationery"),
        .googleMapsUrl = r.optText(u"google_maps_url"),
        .dataResetAt = r.optDateTime(u"data_reset_at"),
        .importRunningSince = r.optDateTime(u"import_running_since"),
        .onboardingCompletedAt = r.optDateTime(u"onboarding_completed_at"),
        .letterServiceEnabled = r.boolean(u"letter_service_enabled"),
        .letterServiceMode = r.text(u"letter_service_mode"),
        .letterServiceTypes = r.text(u"letter_service_types"),
        .letterServiceDunningRegistered = r.text(u"letter_service_dunning_registered"),
        .rolePermissions = rolePermissions(r, u"role_permissions"),
        .invoiceNumberNext = r.optInteger(u"invoice_number_next"),
    };
}

}  // namespace

TableMapping<Office> OfficeDao::tableMapping() {
    // Neither liveFilter nor order is set: the row has no deleted column to test, and a table
    // meant for one row needs no sorting. toRow is a function that returns a finished row here,
    // whereas the other DAOs fill a writer passed to them.
    return {.table = u"office"_qs, .toRow = officeRow, .fromRow = officeFromRow};
}

// Without ORDER BY the result is only well defined while the table holds a single row. With two
// practices stored, LIMIT 1 hides the second and does not say which one was picked.
QCoro::Task<std::optional<Office>> OfficeDao::getOffice() const {
    return querySingle(u"SELECT * FROM office LIMIT 1"_qs, {});
}

// Gives nullopt when the stored practice has another id, where getOffice would still return that
// row.
QCoro::Task<std::optional<Office>> OfficeDao::getOfficeById(qint64 officeId) const {
    return querySingle(u"SELECT * FROM office WHERE id = ?1 LIMIT 1"_qs, sqlArgs(officeId));
}

// Runs the same query as getOffice. As it is bound to no id, it can go on to deliver a new
// practice after the old one has been replaced.
Stream<std::optional<Office>> OfficeDao::watchOffice() const {
    return observeSingle(u"SELECT * FROM office LIMIT 1"_qs, {});
}

// The id is bound when the stream is created. If practice 3 gives way to practice 5, a stream for
// 3 does not move on to 5; its query simply matches no row any more.
Stream<std::optional<Office>> OfficeDao::watchOfficeById(qint64 officeId) const {
    return observeSingle(u"SELECT * FROM office WHERE id = ?1 LIMIT 1"_qs, sqlArgs(officeId));
}

// Leaves rows with other ids alone. Storing practice 5 while 3 is present makes two rows, and
// deleteOtherOffices(5) is then needed to get back to one. Between the two calls getOffice may
// return either practice.
QCoro::Task<void> OfficeDao::replaceOffice(const Office& office) const { return insertOrUpdate(office); }

// Expects the practice to keep to be stored already. If no row has that id, the condition holds
// for the remaining rows and the table ends up empty.
QCoro::Task<void> OfficeDao::deleteOtherOffices(qint64 officeId) const {
    QString sql = u"DELETE FROM office WHERE id != ?1"_qs;
    co_await executeWrite(std::move(sql), sqlArgs(officeId));
}

// Deletes the rows themselves, so unlike a soft delete it leaves nothing that a later query could
// bring back.
QCoro::Task<void> OfficeDao::clearOffice() const {
    QString sql = u"DELETE FROM office"_qs;
    co_await executeWrite(std::move(sql), {});
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Office>;
}  // namespace halvex::db
