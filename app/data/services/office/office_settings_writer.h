#pragma once

#include "data/entities/db/base_entity.h"
#include "data/entities/db/office.h"
#include "data/entities/enums/patient_enums.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

class BackendClient;
class OfficeService;
class UniversalEntityService;
namespace db {
class OfficeDao;
}

// The two-letter code of the German federal state of a postal code, none when it belongs to none.
using FederalStateOfPostalCode = std::function<std::optional<QString>(const std::optional<QString>& zip)>;

// Reads and writes the current practice record: each update writes the backend row first and the row it
// returns replaces the local practice record.
class OfficeSettingsWriter {
public:
    // Without `federalStateOf` a changed postal code leaves the backend's `federal_state` as it is.
    OfficeSettingsWriter(UniversalEntityService& entities, db::OfficeDao& dao, OfficeService& office,
                         FederalStateOfPostalCode federalStateOf = {});

    // The local record of the current practice, else the only local practice record; none when there is none.
    QCoro::Task<std::optional<Office>> getOffice();

    struct PracticeData {
        std::optional<QString> name, street, houseNumber, zip, city, phoneNumber, email, website;
    };
    // Writes only the values given; a postal code also sets the federal state.
    QCoro::Task<void> updatePracticeData(PracticeData data);
    // `insurance_scope` and `gkv_enabled` (false only for private-only practices).
    QCoro::Task<void> updateInsuranceScope(InsuranceScope scope);
    QCoro::Task<void> updateAppointmentDurationPreset(QString preset);
    QCoro::Task<void> updateSlotLength(int minutes);

    // The automatic payment reminders and dunning notices; the optional values are written only when
    // given.
    struct AutoReminderSettings {
        qint64 dunningAfterReminderDays = 0;
        qint64 dunningFeeCents = 0;
        qint64 paymentReminderAfterDays = 0;
        std::optional<bool> autoSendPaymentReminders;
        std::optional<qint64> invoiceDunningAfterDays;
        std::optional<bool> autoSendDunning;
    };
    // All values in one update; false without a practice record (nothing written). A failed write throws.
    QCoro::Task<bool> updateAutoReminderSettings(AutoReminderSettings settings);
    // The counter of the next public invoice number; false without writing for a number below 1 or
    // without a practice record. A failed write throws.
    QCoro::Task<bool> updateInvoiceNumberNext(qint64 number);

    // Updates the practice row with that id at the backend (enciphered where the table requires) and
    // replaces the local record by the returned row; backend failures reach the caller.
    QCoro::Task<void> updateOfficeFieldsAndMirror(qint64 officeId, Json fields);

private:
    // The practice record's id, or a debug line "No office found to <what>" and none.
    QCoro::Task<std::optional<qint64>> currentId(QString what);

    UniversalEntityService& m_entities;
    db::OfficeDao& m_dao;
    OfficeService& m_office;
    FederalStateOfPostalCode m_federalStateOf;
};

}  // namespace halvex
