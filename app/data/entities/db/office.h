#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/enums/staff_enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace halvex {

// The practice: address and contact data, invoice letterhead, tax and bank data, and every
// practice-wide setting. Enciphered at the backend: the address, contact, owner, tax and bank texts.
// No value equality.
struct Office {
    std::optional<qint64> id;
    std::optional<qint64> slotLength;  // minutes of one calendar grid slot
    std::optional<QString> name;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> zip;
    std::optional<QString> city;
    std::optional<QString> phoneNumber;
    std::optional<QString> fax;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> imageUrl;
    std::optional<QString> emailFooterHtml;
    std::optional<QString> invoiceLogoUrl;
    std::optional<QString> invoiceOwnerName;
    std::optional<QString> invoiceTaxNumber;
    std::optional<QString> invoiceVatId;
    std::optional<QString> invoiceBankName;
    std::optional<QString> invoiceIban;
    std::optional<QString> invoiceBic;
    std::optional<QString> brandColor;  // 6 or 8 hexadecimal digits, "#" allowed
    std::optional<bool> showWeekends;
    std::optional<QString> appointmentDurationPreset;
    std::optional<bool> autoSendPaymentReminders;
    std::optional<qint64> paymentReminderAfterDays;
    std::optional<qint64> dunningAfterReminderDays;
    std::optional<qint64> invoiceDunningAfterDays;
    std::optional<bool> autoSendDunning;
    std::optional<qint64> dunningFeeCents;
    std::optional<QString> patientSalutation;
    std::optional<bool> roomManagementEnabled;
    std::optional<bool> homeVisitsEnabled;
    std::optional<qint64> homeVisitFeeCents;
    std::optional<QString> noShowFeeMode;
    std::optional<qint64> noShowFeeCents;
    std::optional<qint64> noShowFeePercent;
    std::optional<QString> scanEngine;
    std::optional<QString> questionnairePinHash;
    std::optional<QString> questionnairePinSalt;
    std::optional<bool> onlineBookingEnabled;
    std::optional<bool> onlineBookingAutoConfirm;
    std::optional<Timestamp> createdAt;
    std::optional<QString> bankConnectionStatus;
    std::optional<Timestamp> bankConnectionStartedAt;
    std::optional<QString> emailDomain;
    std::optional<QString> emailDomainStatus;
    std::optional<QString> schedulingMode;
    std::optional<QString> ik;
    std::optional<bool> gkvEnabled;
    std::optional<QString> insuranceScope;
    bool usesOwnLetterStationery = false;
    std::optional<QString> googleMapsUrl;
    std::optional<Timestamp> dataResetAt;
    std::optional<Timestamp> importRunningSince;
    std::optional<Timestamp> onboardingCompletedAt;
    bool letterServiceEnabled = false;
    QString letterServiceMode = QStringLiteral("manual");
    QString letterServiceTypes;  // keys joined with ","; an array at the backend
    QString letterServiceDunningRegistered = QStringLiteral("none");
    std::optional<Json> rolePermissions;  // per-role overrides, see OfficePermissions
    std::optional<qint64> invoiceNumberNext;

    // Reads a backend row (deciphered first). Throws TypeError for a value of the wrong kind and
    // FormatError for a cipher text that does not decipher; unparsable dates read as absent.
    static Office fromJson(const Json& row);
    // The 53 written keys in their order, enciphered.
    Json toJson() const;

    // The settings copyWith can change; an absent member keeps the current value.
    struct Changes {
        std::optional<QString> appointmentDurationPreset;
        std::optional<QString> emailFooterHtml;
        std::optional<bool> gkvEnabled;
        std::optional<qint64> homeVisitFeeCents;
        std::optional<bool> homeVisitsEnabled;
        std::optional<QString> insuranceScope;
        std::optional<qint64> noShowFeeCents;
        std::optional<QString> noShowFeeMode;
        std::optional<qint64> noShowFeePercent;
        std::optional<bool> onlineBookingAutoConfirm;
        std::optional<bool> onlineBookingEnabled;
        std::optional<QString> patientSalutation;
        std::optional<Json> rolePermissions;
        std::optional<bool> roomManagementEnabled;
        std::optional<QString> scanEngine;
        std::optional<QString> schedulingMode;
        std::optional<bool> showWeekends;
        std::optional<bool> usesOwnLetterStationery;
    };
    Office copyWith(const Changes& changes = {}) const;

    // `letterServiceTypes` split at ",", trimmed, empty parts dropped (duplicates stay).
    QStringList letterServiceTypeKeys() const;

    // The settings as the rest of the system reads them.
    // "informal", "formal" or "ask" (trimmed, lower-cased); "informal" for anything else.
    QString effectivePatientSalutation() const;
    SchedulingMode effectiveSchedulingMode() const;
    InsuranceScope effectiveInsuranceScope() const;
    AppointmentDurationPreset effectiveAppointmentDurationPreset() const;
    PrescriptionScanEngine effectiveScanEngine() const;
    // "fixed" or "percent"; none means no no-show fee.
    std::optional<QString> effectiveNoShowFeeMode() const;
    bool bankConnected() const;
    // "pending" counts as connecting while the attempt started less than 48 hours before `now`.
    bool bankConnecting(const Timestamp& now) const;
    bool emailDomainConnected() const;
};

}  // namespace halvex
