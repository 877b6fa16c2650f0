// The patient form filled from a scanned identity document or business card and from the health card,
// and the duplicates of a patient with their merge.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/card_reader/card_reader_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/utils/patient_utils.h"
#include "ui/office/screens/patients/detail/patientdetail/scanner/patient_scanner_helper.h"
#include "utils/age_suffix.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace {

// A scan value as text, as it came (strings unquoted, anything else in its JSON form).
std::optional<QString> scanText(const Json& data, const char* key) {
    // Three outcomes are kept apart: a missing key or a non-object gives nullopt, JSON null gives
    // an empty string, and any other value gives text. A house number sent as the number 12
    // therefore arrives as "12".
    if (!data.is_object() || !data.contains(key)) return std::nullopt;
    const Json& v = data[key];
    if (v.is_null()) return QString();
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// The age in whole years on `today`.
int ageOn(const QDate& birth, const QDate& today) {
    // The difference of the years counts the birthday as already passed, so one is taken off while
    // it is still ahead. Born 2010-05-20 and asked on 2024-05-19: 14, less one, gives 13.
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --age;
    return age;
}

// The calendar day is taken as written, with no time zone shift: "1985-02-10T00:00:00Z" gives
// 1985-02-10. After the first ten characters only the end of the text, a T or a blank is accepted;
// anything else must parse as a full date-time or gives nullopt.
std::optional<QDate> parseIsoDate(const QString& text) {
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t.left(10), Qt::ISODate);
    if (date.isValid() && (t.size() == 10 || t.at(10) == u'T' || t.at(10) == u' ')) return date;
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid()) return dt.date();
    return std::nullopt;
}

}  // namespace

// ---- Identity-document scan

QCoro::Task<void> PatientDetailViewModel::processPatientIdImage(QByteArray image, ScannerDialog scanner) {
    if (isDisposed()) co_return;
    // Guard, toasts and context are taken before the first co_await, because the view model may be
    // gone when the coroutine resumes and its members could no longer be asked for them.
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    debugLog(u"Bytes received: "_qs + QString::number(image.size()));
    // Recorded before the result is known, so a failed or dropped scan counts as a use as well.
    if (m_deps.tracking) m_deps.tracking->track(u"scanner_used"_qs, Json{{"type", "patient"}});

    std::optional<Json> data;
    // A scan function among the dependencies takes the place of the helper and its backend call.
    if (m_deps.scanPatientId)
        data = co_await m_deps.scanPatientId(image);
    else
        data = co_await PatientScannerHelper(m_deps.backend).scanPatientId(image);
    // The failure is told before the alive check, through the captured locals alone, so it is
    // shown even when the view model has gone meanwhile.
    if (!data) toasts->logError(where, u"Fehler beim Scannen des Bildes."_qs);
    if (!alive || !mounted()) co_return;
    // An empty isOpen counts as an open scanner. A dropped result neither touches the form nor
    // calls close.
    if (scanner.isOpen && !scanner.isOpen()) {
        debugLog(u"Scan result dropped: the scanner was closed"_qs);
        co_return;
    }
    // A failed scan skips this block but still reaches the close call below.
    if (data) {
        prefillFromIdScanData(*data);
        toasts->logInfo(where, u"Patientendaten wurden gescannt."_qs);
    }
    // The scanner that delivered the image, not whatever lies on top now.
    if (scanner.close) scanner.close();
}

// Only values that are present and not empty change the form, so typed text outlives a partial
// scan. Keys that are not asked for below, such as an e-mail address, are ignored.
void PatientDetailViewModel::prefillFromIdScanData(const Json& data) {
    QStringList keys;
    if (data.is_object())
        for (const auto& [key, value] : data.items()) keys << QString::fromStdString(key);
    // Keys only: the values are the person's data.
    debugLog(u"Prefilling patient form from scan data: "_qs + QString::number(keys.size()) + u" keys ("_qs +
             keys.join(u", "_qs) + u')');

    // Title and gender.
    const std::optional<QString> title = scanText(data, "title");
    // A title on the document wins over one already in the form. A non-empty title with neither
    // word, such as "Dr.", changes nothing and also rules out the guess from the first name.
    if (title && !title->isEmpty()) {
        const QString lower = title->toLower();
        if (lower.contains(u"herr"_qs)) {
            updateTitle(TitleType::herr);
            // A gender that is already set stays, even if it does not fit the new title.
            if (!state().gender()) updateGender(GenderType::male);
        } else if (lower.contains(u"frau"_qs)) {
            updateTitle(TitleType::frau);
            if (!state().gender()) updateGender(GenderType::female);
        }
    } else if (!state().title()) {
        // The guess from the first name is weaker than a title: it is tried only when the document
        // gives none and the form has none. A name the service knows as neither male nor female
        // leaves both fields as they are.
        if (const auto first = scanText(data, "first_name")) {
            if (m_nameService->isMale(*first)) {
                updateTitle(TitleType::herr);
                if (!state().gender()) updateGender(GenderType::male);
            } else if (m_nameService->isFemale(*first)) {
                updateTitle(TitleType::frau);
                if (!state().gender()) updateGender(GenderType::female);
            }
        }
    }

    // The value is set untrimmed, so "Sommer " keeps its blank.
    const auto fill = [&](const char* key, TextController& editor) {
        const std::optional<QString> v = scanText(data, key);
        if (v && !v->isEmpty()) editor.setText(*v);
    };
    fill("first_name", firstNameController);
    fill("last_name", lastNameController);

    // Birth date: century repaired, kept only for an age of 14 or more.
    if (const auto birth = scanText(data, "birth_date"); birth && !birth->isEmpty()) {
        // The order matters: the age can only be judged after the century is repaired.
        // "0085-02-10" parses as the year 85 and becomes 1985-02-10; without the repair the age
        // would come out near two thousand.
        if (const std::optional<QDate> parsed = parseIsoDate(*birth)) {
            const QDate date = normalizeBirthCentury(Timestamp::localMidnight(*parsed)).toLocal().date();
            // A date in the future gives a negative age and is skipped here too. Skipping leaves
            // the birth date already in the form.
            if (ageOn(date, Clock::now().toLocal().date()) < 14)
                debugLog(u"Birth date extracted indicates age < 14 years, skipping"_qs);
            else
                updateBirthDate(Timestamp::localMidnight(date));
        } else {
            debugLog(u"Could not parse birth date: not an ISO-8601 date"_qs);
        }
    }

    fill("street", streetController);
    fill("house_number", houseNumberController);
    fill("zip_code", zipController);
    fill("city", cityController);
    // Only ASCII digits and plus signs are kept: "+49 (761) 12-34" becomes "+497611234". The test
    // against 128 is needed because isDigit also accepts the digits of other scripts.
    if (const auto phone = scanText(data, "phone_number"); phone && !phone->isEmpty()) {
        QString kept;
        for (const QChar c : *phone)
            if (c.isDigit() && c.unicode() < 128) kept += c;
            else if (c == u'+') kept += c;
        phoneController.setText(kept.trimmed());
    }

    // Matching is by part of the word, so "Gesetzlich versichert" gives the statutory type. A text
    // with neither word, such as "PKV", leaves the type unchanged.
    if (const auto type = scanText(data, "insurance_type")) {
        const QString lower = type->toLower();
        if (lower.contains(u"privat"_qs)) updateInsuranceType(InsuranceType::private_);
        else if (lower.contains(u"gesetzlich"_qs)) updateInsuranceType(InsuranceType::law);
    }
    fill("insurance_company", insuranceCompanyController);
    fill("insurance_number", insuranceNumberController);
}

// ---- Health card

QCoro::Task<bool> PatientDetailViewModel::readInsuranceCard() {
    // A second call during a running read returns false at once, without a toast. The flag is set
    // before the co_await, so two reads of one view model cannot overlap.
    if (isReadingCard || isDisposed()) co_return false;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    isReadingCard = true;
    notify();
    std::optional<InsuredPersonData> card;
    // Each path below that leaves the card empty and goes on sets this text, which is why it can
    // be dereferenced without a test when the toast is shown.
    std::optional<QString> failure;
    // No reader, no card or another card: the user's to mend, no fault for crash reporting.
    bool refused = false;
    if (!m_deps.cardReader) {
        failure = userText(CardReaderError::unsupportedPlatform);
        refused = true;
    } else {
        try {
            card = co_await m_deps.cardReader->readInsuranceCard();
        } catch (const CardReaderException& e) {
            debugLog(u"Kartenleser: "_qs + e.toString());
            failure = userText(e.error());
            // Other reader errors, such as unreadable data or a broken connection, keep refused at
            // false and take the reported toast.
            refused = e.error() == CardReaderError::unsupportedPlatform || e.error() == CardReaderError::noReader ||
                      e.error() == CardReaderError::noCard || e.error() == CardReaderError::notAHealthCard;
        } catch (const std::exception& e) {
            debugLog(u"Kartenleser: unerwarteter Fehler: "_qs + QString::fromUtf8(e.what()));
            failure = kCardReadFailedText;
        }
    }
    if (!card) {
        if (refused)
            toasts->logErrorUnreported(where, *failure);
        else
            toasts->logError(where, *failure);
    }
    // After this point members are used again. The busy flag is cleared before the disposed check,
    // so it does not stay set on an object that still lives.
    if (!alive) co_return false;
    isReadingCard = false;
    notify();
    if (isDisposed() || !card) co_return false;
    prefillFromInsuranceCard(*card);
    // The toast shows the full name with its prefix, as in "von Jörg Müller", while the editors
    // receive only the first and last name.
    toasts->logInfo(where, u"Karte gelesen: "_qs + card->fullName());
    co_return true;
}

// Unlike the document scan, values are trimmed here, so a street of blanks counts as missing and
// the typed one stays.
void PatientDetailViewModel::prefillFromInsuranceCard(const InsuredPersonData& card) {
    const auto fill = [](const QString& value, TextController& editor) {
        const QString v = value.trimmed();
        if (!v.isEmpty()) editor.setText(v);
    };
    fill(card.firstName, firstNameController);
    fill(card.lastName, lastNameController);
    fill(card.street, streetController);
    fill(card.houseNumber, houseNumberController);
    fill(card.zipCode, zipController);
    fill(card.city, cityController);
    fill(card.insurerName, insuranceCompanyController);
    fill(card.insuranceNumber, insuranceNumberController);

    // Gender, birth date and insurance type are gathered first and announced as one change of
    // state.
    PatientDetailStateChanges c;
    const QString sex = card.sex.trimmed().toUpper();
    std::optional<GenderType> gender;
    // The card overrides a gender already chosen. An unknown letter leaves both the gender and its
    // touched flag alone.
    if (sex == u"M") gender = GenderType::male;
    else if (sex == u"W" || sex == u"F") gender = GenderType::female;
    else if (sex == u"D") gender = GenderType::diverse;
    if (gender) {
        c.gender = *gender;
        m_genderTouched = true;
    }
    // No age limit applies here: a child's birth date is taken from the card as long as it is
    // valid.
    if (card.birthDate && card.birthDate->isValid()) c.birthDate = Timestamp::localMidnight(*card.birthDate);
    c.insuranceType = InsuranceType::law;
    m_insuranceTypeTouched = true;
    announce(state().copyWith(std::move(c)));
    // Runs after announce, when the new type and the filled insurer are both in place.
    updateInsuranceSuggestions();
}

// ---- Duplicates

QCoro::Task<std::vector<Patient>> PatientDetailViewModel::findDuplicateCandidates() {
    const std::optional<qint64> id = state().patientId();
    if (!state().stored() || !id || !m_deps.patients) co_return {};
    // Copied before the co_await, so the comparison uses the patient shown when the search began.
    const Patient shown = state().patient()->patient;
    const OwnerGuard alive(this, m_alive);
    // One snapshot of the list: patients added later are offered the next time.
    const std::optional<std::vector<PatientWithDetails>> all = co_await m_deps.patients->observePatientsWithDetails().first();
    if (!alive || !all) co_return {};
    // The keys cover former names too. A shown Jörg Müller, formerly Schmidt, therefore matches a
    // patient entered as "JÖRG schmidt".
    const QStringList own = duplicateNameKeys(shown);
    const std::set<QString> keys(own.begin(), own.end());
    std::vector<Patient> out;
    for (const PatientWithDetails& p : *all) {
        const Patient& other = p.patient;
        // The shown patient is in the list as well and would match itself. The id is tested for
        // presence before it is compared.
        if (other.deleted || !other.id || *other.id == *id) continue;
        const QStringList theirs = duplicateNameKeys(other);
        if (std::any_of(theirs.begin(), theirs.end(), [&](const QString& k) { return keys.count(k) > 0; }))
            out.push_back(other);
    }
    co_return out;
}

// The duplicate is the source and the shown patient the target that remains. With patient 1 shown,
// merging 2 calls mergePatient(2, 1); swapped arguments would merge away the wrong one.
QCoro::Task<bool> PatientDetailViewModel::mergeDuplicateInto(qint64 duplicateId) {
    const std::optional<qint64> id = state().patientId();
    if (!state().stored() || !id || !m_deps.patients) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    // The service reloads every table the merge moves rows of; the streams bring them here.
    const bool ok = co_await m_deps.patients->mergePatient(duplicateId, *id);
    // Only locals are used after the co_await, so the outcome is told even if the view model is
    // gone, and the guard needs no check.
    Q_UNUSED(alive);
    if (ok)
        toasts->logInfo(view.data(), u"Patienten zusammengeführt."_qs);
    else
        toasts->logError(view.data(), u"Zusammenführen fehlgeschlagen."_qs);
    co_return ok;
}

}  // namespace halvex
