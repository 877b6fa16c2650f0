#pragma once

#include "data/entities/db/office.h"
#include "data/entities/enums/enum_table.h"
#include "utils/salutation.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <array>
#include <optional>

namespace halvex {

// The choices of the practice settings' drop-downs that are never stored themselves: each stands for a
// value (or a pair of values) of the practice record. Their stored text is their name.
template <typename E>
struct SettingsOptionEntry {
    E member;
    QStringView name, stored, label;
};

enum class HomeVisitsOption { enabled, disabled };
template <>
struct EnumTable<HomeVisitsOption> {
    static constexpr QStringView typeName = u"HomeVisitsOption";
    static constexpr std::array<SettingsOptionEntry<HomeVisitsOption>, 2> entries{{
        {HomeVisitsOption::enabled, u"enabled", u"enabled", u"Hausbesuche aktiv"},
        {HomeVisitsOption::disabled, u"disabled", u"disabled", u"Hausbesuche aus"},
    }};
};

enum class NoShowFeeOption { off, fixed, percent };
template <>
struct EnumTable<NoShowFeeOption> {
    static constexpr QStringView typeName = u"NoShowFeeOption";
    static constexpr std::array<SettingsOptionEntry<NoShowFeeOption>, 3> entries{{
        {NoShowFeeOption::off, u"off", u"off", u"Ausfallhonorar aus"},
        {NoShowFeeOption::fixed, u"fixed", u"fixed", u"Fester Betrag"},
        {NoShowFeeOption::percent, u"percent", u"percent", u"Prozent vom Termin"},
    }};
};

enum class OnlineBookingOption { off, confirm, instant };
template <>
struct EnumTable<OnlineBookingOption> {
    static constexpr QStringView typeName = u"OnlineBookingOption";
    static constexpr std::array<SettingsOptionEntry<OnlineBookingOption>, 3> entries{{
        {OnlineBookingOption::off, u"off", u"off", u"Online-Buchung aus"},
        {OnlineBookingOption::confirm, u"confirm", u"confirm", u"Mit Bestätigung"},
        {OnlineBookingOption::instant, u"instant", u"instant", u"Sofortbuchung"},
    }};
};

enum class LetterStationeryOption { generated, ownStationery };
template <>
struct EnumTable<LetterStationeryOption> {
    static constexpr QStringView typeName = u"LetterStationeryOption";
    static constexpr std::array<SettingsOptionEntry<LetterStationeryOption>, 2> entries{{
        {LetterStationeryOption::generated, u"generated", u"generated", u"Mit Briefkopf & Fußzeile"},
        {LetterStationeryOption::ownStationery, u"ownStationery", u"ownStationery", u"Eigenes Briefpapier"},
    }};
};

enum class WeekendOption { allowed, notAllowed };
template <>
struct EnumTable<WeekendOption> {
    static constexpr QStringView typeName = u"WeekendOption";
    static constexpr std::array<SettingsOptionEntry<WeekendOption>, 2> entries{{
        {WeekendOption::allowed, u"allowed", u"allowed", u"Wochenenden anzeigen"},
        {WeekendOption::notAllowed, u"notAllowed", u"notAllowed", u"Wochenenden ausblenden"},
    }};
};

enum class RoomManagementOption { enabled, disabled };
template <>
struct EnumTable<RoomManagementOption> {
    static constexpr QStringView typeName = u"RoomManagementOption";
    static constexpr std::array<SettingsOptionEntry<RoomManagementOption>, 2> entries{{
        {RoomManagementOption::enabled, u"enabled", u"enabled", u"Raumverwaltung aktiv"},
        {RoomManagementOption::disabled, u"disabled", u"disabled", u"Raumverwaltung aus"},
    }};
};

QString salutationPolicyLabel(SalutationPolicy policy);

// Off unless online booking is exactly on; then instant with automatic confirmation, else confirm.
OnlineBookingOption onlineBookingOptionOf(const std::optional<Office>& office);
// "fixed" and "percent" give theirs; any other mode (none included) is off.
NoShowFeeOption noShowFeeOptionOf(const std::optional<QString>& mode);
// The mode an option stores: none for off.
std::optional<QString> noShowFeeModeOf(NoShowFeeOption option);

// A fee as typed: an empty entry removes it, a readable amount or percent is stored, anything else is
// refused (nothing is written).
struct FeeEntry {
    enum class Kind { remove, value, refused };
    Kind kind = Kind::refused;
    std::optional<qint64> value;
    friend bool operator==(const FeeEntry&, const FeeEntry&) = default;
};
// Euro with a comma or a point (tryParseEuroToCents); at least one cent.
FeeEntry parseFeeAmount(const QString& text);
// A whole number from 1 to 100; "%" and blanks around it are dropped.
FeeEntry parseFeePercent(const QString& text);

// The fee field's text: "12,50 €" for a fee given and not 0, else empty.
QString feeAmountText(const std::optional<qint64>& cents);
// The no-show value field's text: for the "percent" mode the whole percent (given and not 0), else the
// amount as a fee; empty otherwise.
QString noShowValueText(const std::optional<QString>& mode, const std::optional<qint64>& cents,
                        const std::optional<qint64>& percent);

// The drop-downs' choices for the views (singleton OfficeSettingsChoices): lists of {value, label} in
// display order; the value is the stored text of the choice (minutes for the slot length).
class OfficeSettingsChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList salutation READ salutation CONSTANT)
    Q_PROPERTY(QVariantList homeVisits READ homeVisits CONSTANT)
    Q_PROPERTY(QVariantList noShowFee READ noShowFee CONSTANT)
    Q_PROPERTY(QVariantList onlineBooking READ onlineBooking CONSTANT)
    Q_PROPERTY(QVariantList insuranceScope READ insuranceScope CONSTANT)
    Q_PROPERTY(QVariantList letterStationery READ letterStationery CONSTANT)
    Q_PROPERTY(QVariantList scanEngine READ scanEngine CONSTANT)
    Q_PROPERTY(QVariantList weekends READ weekends CONSTANT)
    Q_PROPERTY(QVariantList schedulingMode READ schedulingMode CONSTANT)
    Q_PROPERTY(QVariantList roomManagement READ roomManagement CONSTANT)
    Q_PROPERTY(QVariantList slotLength READ slotLength CONSTANT)
    Q_PROPERTY(QVariantList durationPreset READ durationPreset CONSTANT)
public:
    using QObject::QObject;
    static QVariantList salutation();
    static QVariantList homeVisits();
    static QVariantList noShowFee();
    static QVariantList onlineBooking();
    static QVariantList insuranceScope();
    static QVariantList letterStationery();
    static QVariantList scanEngine();
    static QVariantList weekends();
    static QVariantList schedulingMode();
    static QVariantList roomManagement();
    static QVariantList slotLength();
    static QVariantList durationPreset();
};

}  // namespace halvex
