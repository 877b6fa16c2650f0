#include "data/entities/db/patient.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

#include <cmath>

namespace halvex {

namespace {

QString compact(const Json& v) {
    return QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json parseOrFormatError(const QString& text) {
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::exception& e) {
        throw FormatError(u"previous_names: "_qs + QString::fromUtf8(e.what()));
    }
}

QString nameOf(const JsonRow& r, std::string_view key) {
    const QString text = r.text(key, QString());
    if (!FieldCrypto::isEncrypted(text)) return text;
    try {
        return FieldCrypto::instance().decrypt(text);
    } catch (const FormatError&) {
        return text;
    }
}

}  // namespace

// ---- Backend row

Patient Patient::fromJson(const Json& json) {
    const DecryptedRow plain(kTable, json);
    const JsonRow r(plain, kTable);
    const Json* previous = r.find("previous_names");
    return Patient{
        .id = r.strictInt("id"),
        .title = r.strictText("title"),
        .gender = r.strictText("gender"),
        .location = r.text("location"),
        .firstName = r.requiredText("first_name"),
        .lastName = r.requiredText("last_name"),
        .street = r.strictText("street"),
        .houseNumber = r.strictText("house_number"),
        .zip = r.strictText("zip"),
        .city = r.strictText("city"),
        .phoneNumber = r.strictText("phone_number"),
        .email = r.strictText("email"),
        .notes = r.strictText("notes"),
        .insuranceType = r.strictText("insurance_type"),
        .availability = r.strictText("availability"),
        .therapistId = r.strictInt("therapist_id"),
        .birthDate = r.calendarDate("birth_date"),
        .officeId = r.requiredInt("office_id"),
        .doctor = r.strictText("doctor"),
        .insuranceCompany = r.strictText("insurance_company"),
        .insuranceNumber = r.strictText("insurance_number"),
        .insurerId = r.strictInt("insurer_id"),
        .insuredStatus = r.strictText("insured_status"),
        .coPaymentExempt = r.strictBool("co_payment_exempt"),
        .coPaymentExemptUntil = r.calendarDate("co_payment_exempt_until"),
        .beihilfe = r.strictBool("beihilfe"),
        .insuredPerson = r.strictText("insured_person"),
        .imageUrl = r.strictText("image_url"),
        .previousNames = previous ? std::optional<QString>(compact(*previous)) : std::nullopt,
        .createdAt = r.dateTime("created_at"),
        .preferredTherapistGender = r.strictText("preferred_therapist_gender"),
        .birthdayGreetingsEnabled = r.strictBool("birthday_greetings_enabled", true),
        .appointmentRemindersEnabled = r.strictBool("appointment_reminders_enabled", true),
        .reviewRequestsEnabled = r.strictBool("review_requests_enabled", true),
        .recallEmailsEnabled = r.strictBool("recall_emails_enabled", true),
        .newsletterEnabled = r.strictBool("newsletter_enabled", true),
        .postalDispatch = r.strictBool("postal_dispatch"),
        .anamnesisFormId = r.strictInt("anamnesis_form_id"),
        .salutation = r.strictText("salutation"),
        .deleted = r.strictBool("deleted"),
    };
}

Json Patient::toJson(bool encrypt) const {
    JsonRowWriter w;
    w.set("id", id)
        .set("title", title)
        .set("gender", gender)
        .set("location", location)
        .set("first_name", firstName)
        .set("last_name", lastName)
        .set("office_id", officeId)
        .set("street", street)
        .set("house_number", houseNumber)
        .set("zip", zip)
        .set("city", city)
        .set("phone_number", phoneNumber)
        .set("email", email)
        .set("notes", notes)
        .set("insurance_type", insuranceType)
        .set("availability", availability)
        .set("therapist_id", therapistId)
        .dateOnly("birth_date", birthDate)
        .set("doctor", doctor)
        .set("insurance_company", insuranceCompany)
        .set("insurance_number", insuranceNumber)
        .set("insurer_id", insurerId)
        .set("insured_status", insuredStatus)
        .set("co_payment_exempt", coPaymentExempt)
        .localMidnight("co_payment_exempt_until", coPaymentExemptUntil)
        .set("beihilfe", beihilfe)
        .set("insured_person", insuredPerson)
        .set("image_url", imageUrl)
        .set("preferred_therapist_gender", preferredTherapistGender)
        .set("birthday_greetings_enabled", birthdayGreetingsEnabled)
        .set("appointment_reminders_enabled", appointmentRemindersEnabled)
        .set("review_requests_enabled", reviewRequestsEnabled)
        .set("recall_emails_enabled", recallEmailsEnabled)
        .set("newsletter_enabled", newsletterEnabled)
        .set("postal_dispatch", postalDispatch)
        .set("anamnesis_form_id", anamnesisFormId)
        .set("salutation", salutation)
        .set("previous_names",
             previousNames && !previousNames->isEmpty() ? parseOrFormatError(*previousNames) : Json::array())
        .set("deleted", deleted);
    if (!encrypt) return w.take();
    return FieldCrypto::instance().encryptEntityJson(kTable, w.take());
}

Patient Patient::copyWith(const PatientCopy& c) const {
    Patient p = *this;
    p.title = c.title.apply(title);
    p.gender = c.gender.apply(gender);
    p.location = c.location.apply(location);
    p.firstName = keepOr(c.firstName, firstName);
    p.lastName = keepOr(c.lastName, lastName);
    p.street = c.street.apply(street);
    p.houseNumber = c.houseNumber.apply(houseNumber);
    p.zip = c.zip.apply(zip);
    p.city = c.city.apply(city);
    p.phoneNumber = c.phoneNumber.apply(phoneNumber);
    p.email = c.email.apply(email);
    p.notes = c.notes.apply(notes);
    p.insuranceType = c.insuranceType.apply(insuranceType);
    p.availability = c.availability.apply(availability);
    p.therapistId = c.therapistId.apply(therapistId);
    p.birthDate = c.birthDate.apply(birthDate);
    p.doctor = c.doctor.apply(doctor);
    p.insuranceCompany = c.insuranceCompany.apply(insuranceCompany);
    p.insuranceNumber = c.insuranceNumber.apply(insuranceNumber);
    p.coPaymentExempt = keepOr(c.coPaymentExempt, coPaymentExempt);
    p.coPaymentExemptUntil = c.coPaymentExemptUntil.apply(coPaymentExemptUntil);
    p.beihilfe = keepOr(c.beihilfe, beihilfe);
    p.insuredPerson = c.insuredPerson.apply(insuredPerson);
    p.imageUrl = c.imageUrl.apply(imageUrl);
    p.previousNames = c.previousNames.apply(previousNames);
    p.preferredTherapistGender = c.preferredTherapistGender.apply(preferredTherapistGender);
    p.birthdayGreetingsEnabled = keepOr(c.birthdayGreetingsEnabled, birthdayGreetingsEnabled);
    p.appointmentRemindersEnabled = keepOr(c.appointmentRemindersEnabled, appointmentRemindersEnabled);
    p.postalDispatch = keepOr(c.postalDispatch, postalDispatch);
    p.anamnesisFormId = c.anamnesisFormId.apply(anamnesisFormId);
    return p;
}

// ---- Name history

PreviousName PreviousName::fromJson(const Json& entry) {
    const JsonRow r(entry);
    const Json* changed = r.find("changed_at");
    return {
        .firstName = nameOf(r, "first_name"),
        .lastName = nameOf(r, "last_name"),
        .changedAt = changed ? Timestamp::parseIso(textForm(*changed)) : std::nullopt,
    };
}

std::vector<PreviousName> Patient::previousNamesList() const {
    std::vector<PreviousName> out;
    if (!previousNames || previousNames->isEmpty()) return out;
    try {
        const Json list = Json::parse(previousNames->toStdString());
        if (!list.is_array()) return {};
        for (const auto& item : list) {
            if (!item.is_object()) continue;
            PreviousName n = PreviousName::fromJson(item);
            if (!n.fullName().isEmpty()) out.push_back(std::move(n));
        }
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

Patient Patient::recordNameChangeFrom(const Patient& former) const {
    if (former.firstName.trimmed() == firstName.trimmed() && former.lastName.trimmed() == lastName.trimmed())
        return *this;
    Json list = Json::array();
    for (const auto& n : former.previousNamesList()) {
        JsonRowWriter e;
        e.set("first_name", n.firstName).set("last_name", n.lastName).utc("changed_at", n.changedAt);
        list.push_back(e.take());
    }
    JsonRowWriter latest;
    latest.set("first_name", former.firstName)
        .set("last_name", former.lastName)
        .set("changed_at", utcText(Clock::now()));
    list.push_back(latest.take());
    return copyWith({.previousNames = compact(list)});
}

Json Patient::withNameHistoryForUpdate(const Patient& stored, Json update) {
    const JsonRow r(update, kTable);
    const auto first = r.strictText("first_name");
    const auto last = r.strictText("last_name");
    const QString newFirst = first ? first->trimmed() : stored.firstName;
    const QString newLast = last ? last->trimmed() : stored.lastName;
    if (newFirst == stored.firstName.trimmed() && newLast == stored.lastName.trimmed()) return update;
    const Patient renamed = stored.copyWith({.firstName = newFirst, .lastName = newLast}).recordNameChangeFrom(stored);
    Json history = renamed.previousNames && !renamed.previousNames->isEmpty()
                       ? Json::parse(renamed.previousNames->toStdString())
                       : Json::array();
    update["previous_names"] = std::move(history);
    return update;
}

// ---- Derived operations

QString Patient::formattedAddress() const {
    const auto present = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    if (present(street) && present(houseNumber) && present(zip) && present(city))
        return *street + u' ' + *houseNumber + u", "_qs + *zip + u' ' + *city;
    QStringList parts;
    for (const auto* v : {&street, &houseNumber, &zip, &city})
        if (present(*v)) parts << **v;
    return parts.join(u' ');
}

bool Patient::hasBirthdayToday() const {
    if (!birthDate) return false;
    const QDate today = Clock::now().toLocal().date();
    const QDate born = birthDate->date();
    return born.day() == today.day() && born.month() == today.month();
}

std::optional<GeoPosition> Patient::parseLocation() const {
    if (!location) return std::nullopt;
    const QString text = location->trimmed();
    if (text.isEmpty()) return std::nullopt;
    const auto parts = QStringView(text).split(u',');
    if (parts.size() != 2) return std::nullopt;
    bool okLat = false, okLon = false;
    const double lat = parts[0].trimmed().toDouble(&okLat);
    const double lon = parts[1].trimmed().toDouble(&okLon);
    if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon)) return std::nullopt;
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180) return std::nullopt;
    return GeoPosition{lat, lon};
}

bool Patient::acceptsTherapistGender(const std::optional<QString>& therapistGender) const {
    if (preferredTherapistGender == u"female"_qs) return therapistGender != u"male"_qs;
    if (preferredTherapistGender == u"male"_qs) return therapistGender != u"female"_qs;
    return true;
}

}  // namespace halvex
