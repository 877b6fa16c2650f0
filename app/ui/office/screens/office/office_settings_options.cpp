/*
 * Maps practice-record values to the options of the settings drop-downs, and typed fee text to
 * values that can be stored. Most lists come straight from the EnumTable entries; the salutation
 * list sets its own order and the slot length offers minutes. Nothing here keeps state. Parsing a
 * fee and writing its text mirror each other: empty text stands for no fee in both directions.
 */
#include "ui/office/screens/office/office_settings_options.h"

#include "data/billing/money/money_format.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/enums/staff_enums.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace halvex {

namespace {

QVariantMap choice(const QVariant& value, const QString& label) {
    return QVariantMap{{u"value"_qs, value}, {u"label"_qs, label}};
}

template <TabledEnum E>
QVariantList choicesOf() {
    QVariantList out;
    // The order of the table entries is the order of the drop-down, so moving an entry there moves
    // it on screen.
    for (const auto& e : EnumTable<E>::entries) out << choice(e.stored.toString(), e.label.toString());
    return out;
}

}  // namespace

QString salutationPolicyLabel(SalutationPolicy policy) {
    switch (policy) {
        case SalutationPolicy::formal:
            return u"Patienten siezen (Sie)"_qs;
        case SalutationPolicy::ask:
            return u"Patienten fragen"_qs;
        case SalutationPolicy::informal:
            break;
    }
    // Serves informal and also a value outside the enumerators, so that each path returns a text.
    return u"Patienten duzen (du)"_qs;
}

OnlineBookingOption onlineBookingOptionOf(const std::optional<Office>& office) {
    // The automatic confirmation counts only once booking is on: a record with it set but booking
    // not on still gives off.
    if (!office || office->onlineBookingEnabled != true) return OnlineBookingOption::off;
    return office->onlineBookingAutoConfirm == true ? OnlineBookingOption::instant : OnlineBookingOption::confirm;
}

NoShowFeeOption noShowFeeOptionOf(const std::optional<QString>& mode) {
    // An optional without a value never equals a string, so a missing mode falls through to off.
    // The match is exact, including case.
    if (mode == u"fixed"_qs) return NoShowFeeOption::fixed;
    if (mode == u"percent"_qs) return NoShowFeeOption::percent;
    return NoShowFeeOption::off;
}

std::optional<QString> noShowFeeModeOf(NoShowFeeOption option) {
    if (option == NoShowFeeOption::off) return std::nullopt;
    return storedText(option);
}

FeeEntry parseFeeAmount(const QString& text) {
    if (text.trimmed().isEmpty()) return {.kind = FeeEntry::Kind::remove};
    const std::optional<qint64> cents = tryParseEuroToCents(text);
    // Unreadable text and amounts below one cent share this exit; the default FeeEntry is already
    // refused and carries no value. Only blank text removes a fee.
    if (!cents || *cents < 1) return {};
    return {.kind = FeeEntry::Kind::value, .value = cents};
}

FeeEntry parseFeePercent(const QString& text) {
    // Trimming comes after the sign is dropped, so "15 %" becomes "15" and a lone "%" counts as
    // empty, which removes the fee.
    const QString t = QString(text).remove(u'%').trimmed();
    if (t.isEmpty()) return {.kind = FeeEntry::Kind::remove};
    // At most three plain digits keep signs and decimals out ("12,5" is refused) and mean toInt
    // cannot overflow. "0" and "101" pass here and are refused by the range check below.
    static const QRegularExpression digits(u"^[0-9]{1,3}$"_qs);
    if (!digits.match(t).hasMatch()) return {};
    const int percent = t.toInt();
    if (percent < 1 || percent > 100) return {};
    return {.kind = FeeEntry::Kind::value, .value = percent};
}

QString feeAmountText(const std::optional<qint64>& cents) {
    return cents && *cents != 0 ? formatPriceListCents(*cents) : QString();
}

QString noShowValueText(const std::optional<QString>& mode, const std::optional<qint64>& cents,
                        const std::optional<qint64>& percent) {
    // In percent mode the cents are ignored. With any other mode, or none, the amount is shown if
    // there is one.
    if (mode == u"percent"_qs) return percent && *percent != 0 ? QString::number(*percent) : QString();
    return feeAmountText(cents);
}

QVariantList OfficeSettingsChoices::salutation() {
    QVariantList out;
    // The order is spelled out here. The values use toDb, as OfficeState::settings() does for the
    // current policy, so the two can be matched.
    for (SalutationPolicy p : {SalutationPolicy::informal, SalutationPolicy::formal, SalutationPolicy::ask})
        out << choice(toDb(p), salutationPolicyLabel(p));
    return out;
}
QVariantList OfficeSettingsChoices::homeVisits() { return choicesOf<HomeVisitsOption>(); }
QVariantList OfficeSettingsChoices::noShowFee() { return choicesOf<NoShowFeeOption>(); }
QVariantList OfficeSettingsChoices::onlineBooking() { return choicesOf<OnlineBookingOption>(); }
QVariantList OfficeSettingsChoices::insuranceScope() { return choicesOf<InsuranceScope>(); }
QVariantList OfficeSettingsChoices::letterStationery() { return choicesOf<LetterStationeryOption>(); }
QVariantList OfficeSettingsChoices::scanEngine() { return choicesOf<PrescriptionScanEngine>(); }
QVariantList OfficeSettingsChoices::weekends() { return choicesOf<WeekendOption>(); }
QVariantList OfficeSettingsChoices::schedulingMode() { return choicesOf<SchedulingMode>(); }
QVariantList OfficeSettingsChoices::roomManagement() { return choicesOf<RoomManagementOption>(); }
QVariantList OfficeSettingsChoices::durationPreset() { return choicesOf<AppointmentDurationPreset>(); }
QVariantList OfficeSettingsChoices::slotLength() {
    QVariantList out;
    // The value is the number of minutes, not the stored text, in line with "slotLength" in
    // OfficeState::settings().
    for (const auto& e : EnumTable<SlotLength>::entries) out << choice(e.minutes, e.label.toString());
    return out;
}

}  // namespace halvex
