#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/row/copy_arg.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// One former name of a patient, read from the name history.
struct PreviousName {
    QString firstName;  // empty when the entry had none
    QString lastName;
    std::optional<Timestamp> changedAt;  // as parsed: UTC with a zone designator, else local

    // Names carrying the cipher prefix are deciphered; an undecipherable one stays as it is.
    static PreviousName fromJson(const Json& entry);
    QString fullName() const { return QString(firstName + u' ' + lastName).trimmed(); }
};

struct GeoPosition {
    double lat = 0;
    double lon = 0;
};

// The fields copyWith can change; the others are always copied unchanged.
struct PatientCopy {
    CopyArg<QString> title;
    CopyArg<QString> gender;
    CopyArg<QString> location;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    CopyArg<QString> street;
    CopyArg<QString> houseNumber;
    CopyArg<QString> zip;
    CopyArg<QString> city;
    CopyArg<QString> phoneNumber;
    CopyArg<QString> email;
    CopyArg<QString> notes;
    CopyArg<QString> insuranceType;
    CopyArg<QString> availability;
    CopyArg<qint64> therapistId;
    CopyArg<Timestamp> birthDate;
    CopyArg<QString> doctor;
    CopyArg<QString> insuranceCompany;
    CopyArg<QString> insuranceNumber;
    std::optional<bool> coPaymentExempt;
    CopyArg<Timestamp> coPaymentExemptUntil;
    std::optional<bool> beihilfe;
    CopyArg<QString> insuredPerson;
    CopyArg<QString> imageUrl;
    CopyArg<QString> previousNames;
    CopyArg<QString> preferredTherapistGender;
    std::optional<bool> birthdayGreetingsEnabled;
    std::optional<bool> appointmentRemindersEnabled;
    std::optional<bool> postalDispatch;
    CopyArg<qint64> anamnesisFormId;
};

// The master record of one patient (backend and local table "patient").
struct Patient {
    friend bool operator==(const Patient&, const Patient&) = default;
    std::optional<qint64> id;
    std::optional<QString> title;     // a TitleType name
    std::optional<QString> gender;    // a GenderType name
    std::optional<QString> location;  // "lat,lon"
    QString firstName;
    QString lastName;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> zip;
    std::optional<QString> city;
    std::optional<QString> phoneNumber;
    std::optional<QString> email;
    std::optional<QString> notes;
    std::optional<QString> insuranceType;  // an InsuranceType stored text
    std::optional<QString> availability;
    std::optional<qint64> therapistId;
    std::optional<Timestamp> birthDate;  // calendar date: local midnight
    qint64 officeId = 0;
    std::optional<QString> doctor;
    std::optional<QString> insuranceCompany;
    std::optional<QString> insuranceNumber;
    std::optional<qint64> insurerId;
    std::optional<QString> insuredStatus;
    bool coPaymentExempt = false;
    std::optional<Timestamp> coPaymentExemptUntil;  // calendar date: local midnight
    bool beihilfe = false;
    std::optional<QString> insuredPerson;
    std::optional<QString> imageUrl;
    std::optional<QString> previousNames;  // JSON text of the name history
    std::optional<Timestamp> createdAt;    // never written to the backend
    std::optional<QString> preferredTherapistGender;
    bool birthdayGreetingsEnabled = true;
    bool appointmentRemindersEnabled = true;
    bool reviewRequestsEnabled = true;
    bool recallEmailsEnabled = true;
    bool newsletterEnabled = true;
    bool postalDispatch = false;
    std::optional<qint64> anamnesisFormId;
    std::optional<QString> salutation;  // "formal", "informal" or the practice's policy
    bool deleted = false;

    static constexpr QStringView kTable = u"patient";

    // Backend row to record (deciphered first). TypeError for missing names or office, and for
    // present values of the wrong kind; FormatError for damaged cipher texts.
    static Patient fromJson(const Json& row);
    // The 39 keys; enciphered with "email_hash" added unless `encrypt` is false. FormatError when
    // previousNames is not valid JSON.
    Json toJson(bool encrypt = true) const;
    Patient copyWith(const PatientCopy& changes) const;

    // ---- Name history
    std::vector<PreviousName> previousNamesList() const;
    // This patient, or a copy whose history grew by the former patient's names.
    Patient recordNameChangeFrom(const Patient& former) const;
    // The update map itself, or a copy with "previous_names" added when it changes a name.
    static Json withNameHistoryForUpdate(const Patient& stored, Json update);

    // ---- Derived operations
    QString formattedName() const { return QString(firstName + u' ' + lastName).trimmed(); }
    QString formattedAddress() const;
    bool hasBirthdayToday() const;
    std::optional<GeoPosition> parseLocation() const;
    // False only when the patient prefers "female" or "male" and the therapist has the other one.
    bool acceptsTherapistGender(const std::optional<QString>& therapistGender) const;
};

}  // namespace halvex
