/*
 * Derives what the practice screen shows from the held record and lists, computing it anew on each
 * call. The settings, picture, bank and sender-domain maps read the shared record and fall back to
 * defaults when there is none. A new record enters through withOffice, which returns a changed
 * copy and leaves the original as it was. The equality operator at the end then tells whether two
 * states differ, judging the record by its pointer.
 */
#include "ui/office/screens/office/office_state.h"

#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/enums/staff_enums.h"
#include "data/utils/therapist_role_usage.h"
#include "ui/office/main/main_nav_badges.h"
#include "ui/office/screens/office/office_settings_options.h"

#include <tuple>

namespace halvex {

namespace {

// These four fields alone decide whether two blocks count as equal; a difference elsewhere goes
// unnoticed. The tuple holds references into b, so it must not outlive the block.
auto fieldsOf(const HeilpraktikerServiceBlock& b) { return std::tie(b.id, b.name, b.officeId, b.deleted); }

bool sameBlocks(const std::vector<HeilpraktikerServiceBlock>& a, const std::vector<HeilpraktikerServiceBlock>& b) {
    // The form with both end iterators returns false for lists of different length instead of
    // reading past the shorter one. Order matters: the same blocks in another sequence are
    // unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return fieldsOf(x) == fieldsOf(y); });
}

template <TabledEnum E>
QVariant stored(E e) {
    return storedText(e);
}

}  // namespace

OfficeState OfficeState::withOffice(std::optional<Office> next) const {
    OfficeState out = *this;
    // A given record always lands in a newly allocated object, so the result compares unequal to
    // the previous state even when the contents are the same.
    out.office = next ? std::make_shared<const Office>(std::move(*next)) : nullptr;
    return out;
}

QVariantMap OfficeState::picture() const {
    // A missing record and an unset field both give an empty string. The get() is needed because
    // std::shared_ptr has no ->* operator.
    const auto text = [this](std::optional<QString> Office::*m) { return office ? (office.get()->*m).value_or(QString()) : QString(); };
    // Without a record "privateOnly" is false; the check on office also guards the two reads
    // through the pointer.
    return {{u"brandColor"_qs, text(&Office::brandColor)},
            {u"imageUrl"_qs, text(&Office::imageUrl)},
            {u"invoiceLogoUrl"_qs, text(&Office::invoiceLogoUrl)},
            {u"privateOnly"_qs, office && insuranceScopeFromValue(office->insuranceScope, office->gkvEnabled) ==
                                              InsuranceScope::privateOnly}};
}

QVariantMap OfficeState::bank() const {
    const auto record = officeRecord();
    const bool connected = record && record->bankConnectionStatus == u"connected"_qs;
    // The flag is captured once, so "connected" is true only in the pill of the first branch
    // below, whatever label the others pass.
    const auto pill = [connected](const char16_t* label, const char16_t* color, const char16_t* tooltip) {
        return QVariantMap{{u"label"_qs, QString::fromUtf16(label)},
                           {u"color"_qs, QString::fromUtf16(color)},
                           {u"tooltip"_qs, QString::fromUtf16(tooltip)},
                           {u"connected"_qs, connected}};
    };
    // The first match wins: connected, then pending, then error. A record with the error status
    // therefore shows the error pill only if isBankConnectionPending does not claim it first.
    if (connected)
        return pill(u"Verbunden", u"#318843", u"Bankkonto ist verbunden – Umsätze werden automatisch importiert.");
    if (isBankConnectionPending(record))
        return pill(u"Wird verbunden", u"#008EA8", u"Anbindung gestartet – schließe die Anmeldung bei deiner Bank ab.");
    if (record && record->bankConnectionStatus == u"error"_qs)
        return pill(u"Fehler", u"#C34A36", u"Letzter Konto-Abruf fehlgeschlagen. Bitte Konto neu verbinden.");
    // Takes a missing record as well as an unset or unknown status.
    return pill(u"Nicht verbunden", u"#C34A36", u"Noch kein Bankkonto verbunden.");
}

QVariantMap OfficeState::emailDomain() const {
    const QString status = office ? office->emailDomainStatus.value_or(QString()) : QString();
    // The domain and "showsRecords" do not depend on the status, so each of the tiles below
    // carries them alike; a connected domain whose DNS records are still held reports them too,
    // unless Cloudflare set them.
    const auto tile = [&](const QString& shown, const char16_t* label, const char16_t* color, const QString& tooltip) {
        return QVariantMap{{u"label"_qs, QString::fromUtf16(label)},
                           {u"color"_qs, QString::fromUtf16(color)},
                           {u"tooltip"_qs, tooltip},
                           {u"status"_qs, shown},
                           {u"domain"_qs, office ? office->emailDomain.value_or(QString()) : QString()},
                           {u"showsRecords"_qs, hasDnsRecords() && !emailDomainCloudflareUsed}};
    };
    if (status == u"connected"_qs)
        return tile(status, u"Verbunden", u"#318843",
                    u"Eigene Domain ist verifiziert – E-Mails werden über deine Domain versendet."_qs);
    if (status == u"pending"_qs)
        return tile(status, u"Wird verbunden", u"#008EA8",
                    emailDomainCloudflareUsed
                        ? u"DNS-Einträge über Cloudflare gesetzt – die Domain wird automatisch verifiziert."_qs
                        : u"DNS-Einträge ausstehend – sobald sie aktiv sind, wird die Domain automatisch verifiziert."_qs);
    if (status == u"error"_qs)
        return tile(status, u"Fehler", u"#C34A36", u"Verifizierung fehlgeschlagen. Bitte DNS-Einträge prüfen."_qs);
    // Passes an empty status instead of the stored one, so an unknown text reaches the view as ""
    // and not as a value it has no case for.
    return tile(QString(), u"Nicht verbunden", u"#C34A36", u"Noch keine eigene Absender-Domain verbunden."_qs);
}

int OfficeState::setupIssueCount() const { return officeSetupIssueCount(officeRecord()); }

int OfficeState::emptyCategoryCount() const {
    bool sport = false, other = false;
    // The conditional yields one of the two flags itself, which is then set to true. One sport
    // therapy and two other treatments set both; an empty list leaves both false.
    for (const Treatment& t : treatments) (t.therapyType.value() == u"sporttherapie" ? sport : other) = true;
    const TherapistRoleUsage usage = TherapistRoleUsage::fromTherapists(therapists);
    return emptyLeistungenCategoryCount(!serviceBlocks.empty(), sport, other, usage.usesTreatments(),
                                        usage.usesSportTherapies(), usage.usesServiceBlocks());
}

QVariantMap OfficeState::settings() const {
    const std::optional<Office> o = officeRecord();
    const Office empty;
    // Binds to the record copy or to the default-constructed one without copying again; both live
    // until the map is built. The optional is kept because the online booking option is worked out
    // from it.
    const Office& r = o ? *o : empty;
    // Only chooses the title: a fixed, unknown or missing mode gets the euro wording.
    const bool percent = r.noShowFeeMode == u"percent"_qs;
    // Read from the state's own member and not from the record, so a record set through withOffice
    // does not change it. Without a matching choice the map holds an invalid QVariant.
    const std::optional<SlotLength> grid = slotLength ? slotLengthFromMinutes(*slotLength) : std::nullopt;
    // Each drop-down value has to equal a value in the matching OfficeSettingsChoices list. For
    // the plain switches anything but true picks the off side. In percent mode with 50 stored,
    // "noShowFee" is "percent", the title speaks of Prozent and the text is "50".
    return {
        {u"salutationPolicy"_qs, toDb(salutationPolicyFromString(r.patientSalutation))},
        {u"homeVisits"_qs,
         stored(r.homeVisitsEnabled == true ? HomeVisitsOption::enabled : HomeVisitsOption::disabled)},
        {u"homeVisitsEnabled"_qs, r.homeVisitsEnabled == true},
        {u"homeVisitFeeText"_qs, feeAmountText(r.homeVisitFeeCents)},
        {u"noShowFee"_qs, stored(noShowFeeOptionOf(r.noShowFeeMode))},
        {u"noShowValueShown"_qs, r.noShowFeeMode.has_value()},
        {u"noShowValueTitle"_qs, percent ? u"Ausfallhonorar in Prozent"_qs : u"Ausfallhonorar in Euro"_qs},
        {u"noShowValueText"_qs, noShowValueText(r.noShowFeeMode, r.noShowFeeCents, r.noShowFeePercent)},
        {u"onlineBooking"_qs, stored(onlineBookingOptionOf(o))},
        {u"insuranceScope"_qs, stored(r.effectiveInsuranceScope())},
        {u"letterStationery"_qs,
         stored(r.usesOwnLetterStationery ? LetterStationeryOption::ownStationery : LetterStationeryOption::generated)},
        {u"scanEngine"_qs, stored(r.effectiveScanEngine())},
        {u"weekends"_qs, stored(r.showWeekends == true ? WeekendOption::allowed : WeekendOption::notAllowed)},
        {u"schedulingMode"_qs, stored(r.effectiveSchedulingMode())},
        {u"roomManagement"_qs,
         stored(r.roomManagementEnabled == true ? RoomManagementOption::enabled : RoomManagementOption::disabled)},
        {u"slotLength"_qs, grid ? QVariant(minutes(*grid)) : QVariant()},
        {u"durationPreset"_qs, stored(r.effectiveAppointmentDurationPreset())},
    };
}

bool operator==(const OfficeState& a, const OfficeState& b) {
    // The slot length and the record pointer come first, so a replaced record ends the comparison
    // before the lists are walked. A member added to OfficeState must be added here by hand, or
    // changes to it go unseen.
    return a.slotLength == b.slotLength && a.office == b.office && a.treatments == b.treatments &&
           sameBlocks(a.serviceBlocks, b.serviceBlocks) && a.therapists == b.therapists &&
           a.documents == b.documents && a.anamnesisForms == b.anamnesisForms && a.bankConnecting == b.bankConnecting &&
           a.emailDomainConnecting == b.emailDomainConnecting &&
           a.emailDomainCloudflareUsed == b.emailDomainCloudflareUsed && a.emailDomainDnsRecords == b.emailDomainDnsRecords;
}

}  // namespace halvex
