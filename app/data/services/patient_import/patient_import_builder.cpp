// Patients from the rows of an imported table, and their import with the duplicate check.
#include "data/services/patient_import/patient_import_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/universal/universal_entity_service.h"
#include "utils/field_text_check.h"

#include <QRegularExpression>

#include <algorithm>

#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace halvex {

namespace {

using F = PatientImportField;

// Does not trim; callers pass text that is trimmed already.
std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The test for emptiness comes before the trim, so a cell of blanks gives an empty string and not
// nullopt. The parsers below find no match for it and end with no value all the same.
std::optional<QString> trimmedLower(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    return text->trimmed().toLower();
}

// Patient holds title, gender and insurance type as text, so a recognised enum value is turned
// into its name and a missing one stays missing.
template <typename E>
std::optional<QString> nameOf(const std::optional<E>& value) {
    return value ? std::optional<QString>(enumName(*value)) : std::nullopt;
}

}  // namespace

// Gives one entry per header in table order, by column index, so two columns with the same heading
// both keep their field. A heading the mapping does not know gets an entry without a field. The
// order matters later: buildPatients lets the earlier column win.
PatientImportColumnMapping PatientImportService::columnMapping(const QStringList& headers,
                                                               const PatientImportMapping& mapping) {
    PatientImportColumnMapping columns;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        const auto it = mapping.find(headers[i]);
        columns.emplace_back(qint64(i), it == mapping.end() ? std::nullopt : it->second);
    }
    return columns;
}

std::optional<TitleType> PatientImportService::parseTitle(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    // Inner blanks are dropped too, so "Dr. med." is compared as "dr.med." and "Prof. Dr." as
    // "prof.dr.". The whole text has to match; "Dr. Keller" gives no title.
    const QString t = text->trimmed().toLower().remove(u' ');
    if (t == u"herr" || t == u"hr" || t == u"hr.") return TitleType::herr;
    if (t == u"frau" || t == u"fr" || t == u"fr.") return TitleType::frau;
    if (t == u"dr" || t == u"dr.") return TitleType::dr;
    if (t == u"dr.med." || t == u"drmed" || t == u"drmed.") return TitleType::drMed;
    if (t == u"prof" || t == u"prof.") return TitleType::prof;
    if (t == u"prof.dr." || t == u"profdr" || t == u"profdr.") return TitleType::profDr;
    return std::nullopt;
}

// Only a form of address tells the gender; "Dr." or "Prof." gives none. buildPatients asks here
// when the gender column yields nothing.
std::optional<GenderType> PatientImportService::genderFromTitle(const std::optional<QString>& text) {
    const QString t = text ? text->trimmed().toLower() : QString();
    if (t == u"herr" || t == u"hr" || t == u"hr.") return GenderType::male;
    if (t == u"frau" || t == u"fr" || t == u"fr.") return GenderType::female;
    return std::nullopt;
}

std::optional<GenderType> PatientImportService::parseGender(const std::optional<QString>& text) {
    const auto t = trimmedLower(text);
    if (!t) return std::nullopt;
    // Whole-text comparison, since single letters such as "m" or "w" would be found inside almost
    // any word.
    if (*t == u"m" || *t == u"mann" || *t == u"maennlich" || *t == u"männlich" || *t == u"male" || *t == u"herr")
        return GenderType::male;
    if (*t == u"w" || *t == u"f" || *t == u"frau" || *t == u"weiblich" || *t == u"female") return GenderType::female;
    if (*t == u"d" || *t == u"divers" || *t == u"diverse") return GenderType::diverse;
    return std::nullopt;
}

std::optional<InsuranceType> PatientImportService::parseInsuranceType(const std::optional<QString>& text) {
    const auto t = trimmedLower(text);
    if (!t) return std::nullopt;
    // The order decides: "Private Krankenkasse" reads as statutory.
    if (t->contains(u"gesetzlich") || *t == u"gkv" || t->contains(u"kasse")) return InsuranceType::law;
    // Full words may stand anywhere in the text, while the abbreviations must be the whole text.
    // Coming before the self-payer test, this reads "privat, Selbstzahler" as private.
    if (t->contains(u"privat") || *t == u"pkv") return InsuranceType::private_;
    if (*t == u"bg" || t->contains(u"berufsgenossenschaft") || t->contains(u"unfall"))
        return InsuranceType::professionalAssociation;
    if (t->contains(u"selbstzahler") || t->contains(u"selbst")) return InsuranceType::selfPayer;
    return std::nullopt;
}

// The range test sorts out impossible parts, the calendar test days such as 31 February. Every
// accepted day becomes its local midnight, so the same birthday gives the same value whatever
// notation it came in, and importKey depends on that.
std::optional<Timestamp> PatientImportService::dateFromParts(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || date.month() != month || date.day() != day) return std::nullopt;
    return Timestamp::localMidnight(date);
}

std::optional<Timestamp> PatientImportService::parseDate(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    // ASCII digits only: no Unicode properties.
    static const QRegularExpression iso(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})"_qs);
    static const QRegularExpression german(u"^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2,4})$"_qs);
    const Timestamp now = Clock::now();
    int year = 0, month = 0, day = 0;
    if (const auto m = iso.match(t); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (const auto g = german.match(t); g.hasMatch()) {
        day = g.captured(1).toInt();
        month = g.captured(2).toInt();
        year = g.captured(3).toInt();
        // A two-digit year goes to this century unless that lies after the current year: in 2030,
        // 85 becomes 1985 and 07 becomes 2007. ISO dates need four digits and skip this step.
        if (year < 100) year = 2000 + year > now.toLocal().date().year() ? 1900 + year : 2000 + year;
    } else {
        return std::nullopt;
    }
    const auto date = dateFromParts(year, month, day);
    // Birth dates before 1900 or in the future count as unreadable. Today passes, because its
    // midnight is not after now.
    if (!date || year < 1900 || *date > now) return std::nullopt;
    return date;
}

// Returns first name, then last name. With a comma the family name stands in front: "Keller,
// Jonas" gives "Jonas" and "Keller". Otherwise the last word is the family name, so "Anna Maria
// Keller" gives "Anna Maria" and "Keller". A single word becomes the last name with an empty first
// name.
std::pair<QString, QString> PatientImportService::splitFullName(const QString& text) {
    const QString t = text.trimmed();
    if (const qsizetype comma = t.indexOf(u','); comma >= 0) return {t.mid(comma + 1).trimmed(), t.left(comma).trimmed()};
    static const QRegularExpression blanks(u"\\s+"_qs);
    const QStringList pieces = t.split(blanks, Qt::SkipEmptyParts);
    if (pieces.size() < 2) return {QString(), t};
    return {pieces.first(pieces.size() - 1).join(u' '), pieces.last()};
}

std::pair<std::optional<QString>, std::optional<QString>> PatientImportService::splitStreetAndNumber(const QString& text) {
    const QString t = text.trimmed();
    // \w and \s are ASCII here: no Unicode properties.
    static const QRegularExpression streetAndNumber(u"^(.+?)[,\\s]+(\\d+[\\w\\-/ ]*)$"_qs);
    if (const auto m = streetAndNumber.match(t); m.hasMatch()) return {m.captured(1).trimmed(), m.captured(2).trimmed()};
    return {nonEmpty(t), std::nullopt};
}

// Case and outer blanks do not count, the birth date does: "jonas|keller|" without a date differs
// from the same name with one. File rows and stored patients are compared by this key, so both
// sides must go through this function.
QString PatientImportService::importKey(const Patient& patient) {
    return patient.firstName.trimmed().toLower() + u'|' + patient.lastName.trimmed().toLower() + u'|' +
           (patient.birthDate ? QString::number(patient.birthDate->millisFloor()) : QString());
}

QString patientImportNoticeText(const PatientImportNotice& notice) {
    const QString value = u"„"_qs + notice.value + u"“"_qs;
    // Gives for example "Jonas Keller: Geburtsdatum „31.02.1980“ ist kein gültiges Datum", and for
    // the other fields "Postleitzahl „12“ ist ungültig".
    const QString what = notice.field == F::birthDate ? u"Geburtsdatum "_qs + value + u" ist kein gültiges Datum"_qs
                                                      : patientImportNoticeFieldLabel(notice.field) + u' ' + value +
                                                            u" ist ungültig"_qs;
    return notice.patientName + u": "_qs + what;
}

QString patientImportNoticeFieldLabel(PatientImportField field) {
    switch (field) {
    case F::email: return u"E-Mail-Adresse"_qs;
    case F::zip: return u"Postleitzahl"_qs;
    case F::phoneNumber: return u"Telefonnummer"_qs;
    // Also serves birthDate. buildPatients raises notices for these four fields; a further one
    // needs its own case here, or it would be labelled as a birth date.
    default: return u"Geburtsdatum"_qs;
    }
}

// Every row ends in one place: as a patient, or in the count of empty, skipped or repeated rows.
PatientImportBuildResult PatientImportService::buildPatients(const PatientImportTable& table,
                                                             const PatientImportColumnMapping& mapping, qint64 officeId) {
    PatientImportBuildResult result;
    result.emptyRows = table.emptyRows;
    std::set<QString> keys;
    for (const QStringList& row : table.rows) {
        // Also true for a row without any cells.
        if (std::all_of(row.cbegin(), row.cend(), [](const QString& cell) { return cell.trimmed().isEmpty(); })) {
            ++result.emptyRows;
            continue;
        }
        // The first non-empty cell in mapping order wins for a field.
        std::map<F, QString> values;
        for (const auto& [column, field] : mapping) {
            // A row may be shorter than the header; its missing cells are treated like empty ones.
            if (!field || column < 0 || column >= row.size()) continue;
            const QString cell = row[qsizetype(column)].trimmed();
            if (!cell.isEmpty()) values.try_emplace(*field, cell);
        }
        auto value = [&values](F field) -> std::optional<QString> {
            const auto it = values.find(field);
            return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
        };

        QString firstName = value(F::firstName).value_or(QString());
        QString lastName = value(F::lastName).value_or(QString());
        // The full name fills just the part that is missing: with first name "Jonas" and full name
        // "Keller, J." the result is "Jonas" and "Keller".
        if ((firstName.isEmpty() || lastName.isEmpty()) && value(F::fullName)) {
            const auto [first, last] = splitFullName(*value(F::fullName));
            if (firstName.isEmpty()) firstName = first;
            if (lastName.isEmpty()) lastName = last;
        }
        // One of the two names is enough for a patient.
        if (firstName.isEmpty() && lastName.isEmpty()) {
            ++result.skipped;
            continue;
        }

        std::optional<QString> street = value(F::street);
        std::optional<QString> houseNumber = value(F::houseNumber);
        // The combined column is used when neither separate one has a value, so a street without a
        // number is not completed from it.
        if (!street && !houseNumber && value(F::streetAndNumber))
            std::tie(street, houseNumber) = splitStreetAndNumber(*value(F::streetAndNumber));

        const std::optional<QString> titleText = value(F::title);
        std::optional<GenderType> gender = parseGender(value(F::gender));
        // What the gender column says comes first: "divers" stays diverse even next to "Frau".
        if (!gender) gender = genderFromTitle(titleText);

        const std::optional<Timestamp> birthDate = parseDate(value(F::birthDate));
        std::optional<QString> email = value(F::email);
        // Notices are collected per row and joined to the result once the row is accepted. A
        // repeated row thus leaves none behind, and the next patient can take the same index.
        std::vector<PatientImportNotice> notices;
        const QString name = (firstName + u' ' + lastName).trimmed();
        const int index = int(result.patients.size());
        // An empty cell is no mistake; the notice is for text that parseDate turned down.
        if (value(F::birthDate) && !birthDate)
            notices.push_back({.patient = index, .patientName = name, .field = F::birthDate, .value = *value(F::birthDate)});
        // Postcode, phone and e-mail by the patient page's rules: a refused value is named and left out.
        auto refuse = [&](F field, std::optional<QString>& cell, bool refused) {
            if (!cell || !refused) return;
            notices.push_back({.patient = index, .patientName = name, .field = field, .value = *cell});
            cell.reset();
        };
        std::optional<QString> zip = value(F::zip);
        std::optional<QString> phone = value(F::phoneNumber);
        refuse(F::zip, zip, zip && postcodeIssue(*zip));
        refuse(F::phoneNumber, phone, phone && checkFieldText(*phone, false, false, true).error);
        refuse(F::email, email, email && checkFieldText(*email, false, true, false).error);

        // A title, gender or insurance type that is not recognised leaves its field empty without
        // a notice.
        Patient patient{
            .title = nameOf(parseTitle(titleText)),
            .gender = nameOf(gender),
            .firstName = firstName,
            .lastName = lastName,
            .street = street,
            .houseNumber = houseNumber,
            .zip = zip,
            .city = value(F::city),
            .phoneNumber = phone,
            .email = email,
            .notes = value(F::notes),
            .insuranceType = nameOf(parseInsuranceType(value(F::insuranceType))),
            .birthDate = birthDate,
            .officeId = officeId,
            .doctor = value(F::doctor),
            .insuranceCompany = value(F::insuranceCompany),
            .insuranceNumber = value(F::insuranceNumber),
            .coPaymentExempt = false,
            .beihilfe = false,
            .birthdayGreetingsEnabled = true,
            .appointmentRemindersEnabled = true,
            .reviewRequestsEnabled = true,
            .recallEmailsEnabled = true,
            .newsletterEnabled = true,
            .postalDispatch = false,
            .deleted = false,
        };
        // A row repeated in the file becomes one patient: the first.
        if (!keys.insert(importKey(patient)).second) {
            ++result.repeated;
            continue;
        }
        result.patients.push_back(std::move(patient));
        result.notices.insert(result.notices.end(), notices.begin(), notices.end());
    }
    return result;
}

// Takes the built patients by value, because the coroutine needs them after each suspension, when
// a caller's object may be gone.
QCoro::Task<PatientImportResult> PatientImportService::importPatients(PatientImportBuildResult built) {
    if (!m_entities) throw std::logic_error("PatientImportService.importPatients needs the entity service.");
    std::set<QString> known;
    // Seeded with the patients the practice already has, then extended after each batch.
    for (const Patient& p : co_await m_entities->getAll<Patient>()) known.insert(importKey(p));

    int imported = 0;
    int duplicates = 0;
    std::set<int> stored;
    const std::size_t total = built.patients.size();
    // With a batch size of 100, 250 patients would go as 0–99, 100–199 and 200–249; min keeps the
    // last batch inside the list.
    for (std::size_t start = 0; start < total; start += kImportBatchSize) {
        const std::size_t end = std::min(total, start + std::size_t(kImportBatchSize));
        // Each key once: against the practice's patients, earlier batches and this batch's earlier ones.
        std::vector<Patient> fresh;
        std::vector<QString> freshKeys;
        std::vector<int> freshIndices;
        for (std::size_t i = start; i < end; ++i) {
            QString key = importKey(built.patients[i]);
            if (known.count(key) || std::find(freshKeys.begin(), freshKeys.end(), key) != freshKeys.end()) continue;
            fresh.push_back(built.patients[i]);
            freshKeys.push_back(std::move(key));
            // The position in built.patients, which is also what a notice refers to.
            freshIndices.push_back(int(i));
        }
        if (!fresh.empty()) {
            // Has to be read before the move below empties fresh.
            const std::size_t sent = fresh.size();
            // Counts what addAll returned, not what was sent.
            imported += int((co_await m_entities->addAll<Patient>(std::move(fresh))).size());
            known.insert(freshKeys.begin(), freshKeys.end());
            stored.insert(freshIndices.begin(), freshIndices.end());
            // What was not sent is a duplicate: a batch of 10 with 3 known keys sends 7 and adds
            // 3.
            duplicates += int(end - start - sent);
        } else {
            duplicates += int(end - start);
        }
    }
    // Left out when nothing was added, as there is nothing new to fetch.
    if (imported > 0) co_await m_entities->initialLoadFromRemote<Patient>();
    debugLog(u"📥 Patient import: "_qs + QString::number(imported) + u" imported, "_qs +
             QString::number(built.skipped) + u" without a name, "_qs + QString::number(duplicates) + u" already present"_qs);
    PatientImportResult result{.imported = imported, .skipped = built.skipped, .existing = duplicates,
                               .emptyRows = built.emptyRows, .repeated = built.repeated, .notices = {}};
    // A notice about a patient who was already present is dropped, because none of that row's
    // values were written. The match works by index, so built.patients must keep its order between
    // building and importing.
    for (const PatientImportNotice& n : built.notices)
        if (stored.count(n.patient)) result.notices.push_back(n);
    co_return result;
}

}  // namespace halvex
