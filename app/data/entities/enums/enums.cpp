/*
 * Turns stored, scanned or typed text into the enumerations of appointments, patients,
 * prescriptions, staff and statutory billing, and answers small questions about their members.
 * Most parsers lean on the lookup templates over EnumTable and differ in two choices: whether the
 * text is trimmed and case-folded first, and whether unknown text gives std::nullopt or a fixed
 * default member. Lists of roles and of co-payment attempts are also written back to text, as a
 * comma-separated string and as a JSON array. The functions keep no state between calls, so they
 * may be called in any order.
 */
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/enums/gkv_enums.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/enums/staff_enums.h"
#include "data/entities/row/json_row.h"

#include <algorithm>

namespace halvex {

// ---- appointments

AppointmentType appointmentTypeFromValue(OptText text) {
    const QString t = trimmedLower(text);
    if (t == u"sporttherapie") return AppointmentType::sporttherapie;
    if (t == u"heilpraktiker") return AppointmentType::heilpraktiker;
    return AppointmentType::physiotherapie;
}

// Only the first role decides, so the order of the list matters: {heilpraktiker, physiotherapist}
// gives heilpraktiker.
AppointmentType appointmentTypeFromTherapistRoles(const std::vector<TherapistRole>& roles) {
    // front() on an empty vector is undefined, so this check has to stay ahead of the switch.
    if (roles.empty()) return AppointmentType::physiotherapie;
    switch (roles.front()) {
        case TherapistRole::heilpraktiker:
            return AppointmentType::heilpraktiker;
        case TherapistRole::sportTherapist:
            return AppointmentType::sporttherapie;
        case TherapistRole::physiotherapist:
            break;
    }
    return AppointmentType::physiotherapie;
}

// The name must match exactly; "CanceledLate" or a leading space falls back to planned.
AppointmentStatus appointmentStatusFromName(OptText text) {
    return fromNameExact<AppointmentStatus>(text).value_or(AppointmentStatus::planned);
}

AppointmentFrequency appointmentFrequencyFromName(OptText text) {
    return fromNameExact<AppointmentFrequency>(text).value_or(AppointmentFrequency::weeklyOnce);
}

// Being no template, this overload is preferred to the generic label() for this enumeration, and
// the text is built from the count.
QString label(AppointmentsAmount a) {
    const int n = count(a);
    return n == 1 ? u"1 Termin"_qs : QString::number(n) + u" Termine"_qs;
}

// Counts below 1 have no member and counts above 20 are capped, which leaves 1 to 20 for the cast.
// Members start at 0 for one appointment, so 7 becomes index 6, sevenTimes.
std::optional<AppointmentsAmount> appointmentsAmountFromCount(qint64 n) {
    if (n < 1) return std::nullopt;
    if (n > 20) return AppointmentsAmount::twentyTimes;
    return AppointmentsAmount(n - 1);
}

AnamnesisFieldType anamnesisFieldTypeFromValue(OptText text) {
    return fromStoredExact<AnamnesisFieldType>(text).value_or(AnamnesisFieldType::text);
}

// ---- patients

std::optional<GenderType> genderTypeFromValue(OptText text) {
    const QString t = trimmedLower(text);
    if (t.isEmpty()) return std::nullopt;
    if (t == u"female" || t == u"weiblich" || t == u"frau") return GenderType::female;
    if (t == u"male" || t == u"männlich" || t == u"herr") return GenderType::male;
    if (t == u"diverse" || t == u"divers") return GenderType::diverse;
    return GenderType::notSpecified;
}

bool isFemaleGender(OptText text) {
    const QString t = trimmedLower(text);
    return t == u"female" || t == u"weiblich" || t == u"frau";
}

std::optional<InsuranceType> insuranceTypeFromDbValue(OptText text) { return fromStoredExact<InsuranceType>(text); }

// An unknown or absent text parses to std::nullopt, which compares unequal to law, so the answer
// is then false.
bool isStatutoryInsurance(OptText text) { return insuranceTypeFromDbValue(text) == InsuranceType::law; }

// The current value stays in the list even when its flag is off, so a choice already made is not
// lost from the selection. An absent current equals no member and adds nothing.
std::vector<InsuranceType> selectableInsuranceTypes(bool statutoryAllowed, bool privateAllowed,
                                                    std::optional<InsuranceType> current) {
    std::vector<InsuranceType> out;
    for (InsuranceType t : enumMembers<InsuranceType>()) {
        const bool shown = t == InsuranceType::law        ? statutoryAllowed
                           : t == InsuranceType::private_ ? privateAllowed
                                                          : true;
        if (shown || t == current) out.push_back(t);
    }
    return out;
}

InsuranceScope insuranceScopeFromValue(OptText text, std::optional<bool> gkvEnabled) {
    if (const auto s = fromStoredTrimmedLower<InsuranceScope>(text)) return *s;
    // The comparison is true only when the flag is present and false; an absent flag gives both,
    // just as true does.
    return gkvEnabled == false ? InsuranceScope::privateOnly : InsuranceScope::both;
}

// ---- prescriptions

std::optional<PrescriptionFormType> prescriptionFormTypeFromDbValue(OptText text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return fromStoredTrimmedLower<PrescriptionFormType>(text);
}

// Tries the stored texts first and falls back to searching for German words inside the text, so
// "dentist" and "Zahnärztliche Verordnung" both give dentist.
std::optional<PrescriptionFormType> prescriptionFormTypeFromScanValue(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const QString t = textForm(value).trimmed().toLower();
    if (t.isEmpty()) return std::nullopt;
    if (const auto f = prescriptionFormTypeFromDbValue(t)) return f;
    struct Hint {
        QStringView word;
        PrescriptionFormType form;
    };
    // The first hint found wins, so the order is part of the result. "Kasse Blankoverordnung"
    // contains both "blanko" and "kasse" and must reach "blanko" first to become statutoryBlanko.
    // The words are lower case because the searched text is.
    static constexpr Hint hints[] = {
        {u"blanko", PrescriptionFormType::statutoryBlanko},
        {u"zahn", PrescriptionFormType::dentist},
        {u"entlass", PrescriptionFormType::dischargeManagement},
        {u"berufsgenossenschaft", PrescriptionFormType::professionalAssociation},
        {u"unfallversicherung", PrescriptionFormType::professionalAssociation},
        {u"bg", PrescriptionFormType::professionalAssociation},
        {u"privat", PrescriptionFormType::private_},
        {u"kasse", PrescriptionFormType::statutory},
        {u"gesetzlich", PrescriptionFormType::statutory},
        {u"muster 13", PrescriptionFormType::statutory},
        {u"sonstig", PrescriptionFormType::other},
        {u"bundeswehr", PrescriptionFormType::other},
    };
    for (const auto& h : hints)
        if (t.contains(h.word)) return h.form;
    return std::nullopt;
}

std::optional<PrescriptionFormType> defaultPrescriptionFormTypeFor(std::optional<InsuranceType> insurance) {
    if (!insurance) return std::nullopt;
    switch (*insurance) {
        case InsuranceType::law:
            return PrescriptionFormType::statutory;
        case InsuranceType::private_:
            return PrescriptionFormType::private_;
        case InsuranceType::professionalAssociation:
            return PrescriptionFormType::professionalAssociation;
        case InsuranceType::selfPayer:
        case InsuranceType::other:
            return PrescriptionFormType::other;
    }
    // Reached only if the value is none of the declared members.
    return std::nullopt;
}

// Statutory forms are left out when not allowed, except the one currently set; the result keeps
// declaration order.
std::vector<PrescriptionFormType> selectablePrescriptionFormTypes(bool statutoryAllowed,
                                                                  std::optional<PrescriptionFormType> current) {
    std::vector<PrescriptionFormType> out;
    for (PrescriptionFormType f : enumMembers<PrescriptionFormType>())
        if (!isStatutoryForm(f) || statutoryAllowed || f == current) out.push_back(f);
    return out;
}

PrescriptionScanEngine prescriptionScanEngineFromValue(OptText text) {
    return fromStoredExact<PrescriptionScanEngine>(text).value_or(PrescriptionScanEngine::ai);
}

// ---- staff and practice settings

std::optional<TherapistRole> therapistRoleFromValue(QStringView text) {
    return fromStoredTrimmedLower<TherapistRole>(text);
}

// Pieces are trimmed and case-folded one by one, and unknown ones are dropped without a sign.
// Order and duplicates survive: "heilpraktiker, Sport_Therapist ,x" gives two roles.
std::vector<TherapistRole> parseTherapistRoleList(OptText text) {
    std::vector<TherapistRole> out;
    if (!text || text->trimmed().isEmpty()) return out;
    for (QStringView piece : text->split(u','))
        if (const auto r = therapistRoleFromValue(piece)) out.push_back(*r);
    return out;
}

// Keeps the first occurrence of a role and drops later ones, so {sportTherapist, physiotherapist,
// sportTherapist} becomes "sport_therapist,physiotherapist". An empty list gives std::nullopt, not
// an empty text.
std::optional<QString> encodeTherapistRoleList(const std::vector<TherapistRole>& roles) {
    if (roles.empty()) return std::nullopt;
    std::vector<TherapistRole> seen;
    QString out;
    for (TherapistRole r : roles) {
        if (std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
        seen.push_back(r);
        if (!out.isEmpty()) out += u',';
        out += storedText(r);
    }
    return out;
}

// Only female selects the feminine label; an absent gender and the other members share the general
// one.
QString labelForGender(TherapistRole role, std::optional<GenderType> gender) {
    const auto& e = enumEntry(role);
    return (gender == GenderType::female ? e.femaleLabel : e.label).toString();
}

// Unknown or absent text becomes therapist, never admin, so a damaged value cannot raise someone's
// rights.
UserRole userRoleFromValue(OptText text) {
    return fromStoredTrimmedLower<UserRole>(text).value_or(UserRole::therapist);
}

bool defaultFor(OfficePermission permission, UserRole role) {
    const auto& e = enumEntry(permission);
    switch (role) {
        case UserRole::admin:
            return e.admin;
        case UserRole::therapist:
            return e.therapist;
        case UserRole::receptionist:
            return e.receptionist;
    }
    return false;
}

AbsenceReason absenceReasonFromStored(OptText text) {
    const QString t = trimmedLower(text);
    // The stored reasons contain capitals, as in "Fortbildung bezahlt", so the lower-cased text is
    // compared without regard to case. The whole text must match: "Fortbildung" alone gives other.
    for (const auto& e : EnumTable<AbsenceReason>::entries)
        if (e.member != AbsenceReason::other && e.stored.compare(t, Qt::CaseInsensitive) == 0) return e.member;
    return AbsenceReason::other;
}

// Only "roster", in any case and with outer spaces, selects the roster; everything else means
// fixed.
SchedulingMode schedulingModeFromStored(OptText text) {
    return trimmedLower(text) == u"roster" ? SchedulingMode::roster : SchedulingMode::fixed;
}

// There is no rounding to the nearest length: 20 finds a member, 45 gives std::nullopt.
std::optional<SlotLength> slotLengthFromMinutes(qint64 m) {
    for (const auto& e : EnumTable<SlotLength>::entries)
        if (e.minutes == m) return e.member;
    return std::nullopt;
}

std::optional<int> fixedMinutes(AppointmentDurationPreset p) {
    const int m = enumEntry(p).fixedMinutes;
    // A 0 in the table marks a preset without a fixed length.
    if (m == 0) return std::nullopt;
    return m;
}

AppointmentDurationPreset appointmentDurationPresetFromValue(OptText text) {
    return fromStoredExact<AppointmentDurationPreset>(text).value_or(AppointmentDurationPreset::basedOnTreatments);
}

// ---- statutory billing

std::optional<GkvPrescriptionCategory> gkvPrescriptionCategoryFromDbValue(OptText text) {
    return fromStoredExact<GkvPrescriptionCategory>(text);
}

std::optional<GkvCoPaymentStatus> gkvCoPaymentStatusFromDbValue(OptText text) {
    return fromStoredExact<GkvCoPaymentStatus>(text);
}

std::optional<GkvInterruptionMark> gkvInterruptionMarkFromDbValue(OptText text) {
    // The marks are matched in upper case, so " k " is read as "K". The local string must outlive
    // the lookup below, which gets only a view of it.
    const QString t = text ? text->trimmed().toString().toUpper() : QString();
    return fromStoredExact<GkvInterruptionMark>(t);
}

// Needs an object with a readable date, otherwise there is no attempt. The time of day is dropped,
// and a missing note becomes the empty text.
std::optional<GkvCoPaymentAttempt> GkvCoPaymentAttempt::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const JsonRow r(value);
    const auto date = r.calendarDate("date");
    if (!date) return std::nullopt;
    return GkvCoPaymentAttempt{date->date(), r.text("note", QString())};
}

Json GkvCoPaymentAttempt::toJson() const {
    Json o = Json::object();
    o["date"] = localMidnightText(date).toStdString();
    o["note"] = note.toStdString();
    return o;
}

QString encodeCoPaymentAttempts(const std::vector<GkvCoPaymentAttempt>& attempts) {
    Json arr = Json::array();
    for (const auto& a : attempts) arr.push_back(a.toJson());
    // Written compactly, with characters outside ASCII left unescaped. The replace handler
    // substitutes invalid UTF-8 where the default handler would throw.
    return QString::fromStdString(arr.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::vector<GkvCoPaymentAttempt> parseCoPaymentAttempts(OptText text) {
    std::vector<GkvCoPaymentAttempt> out;
    if (!text || text->trimmed().isEmpty()) return out;
    // With exceptions turned off, malformed text gives a discarded value, which is no array and so
    // ends in the empty list below.
    Json v = Json::parse(text->toString().toStdString(), nullptr, false);
    if (!v.is_array()) return out;
    // An unreadable item is skipped on its own; the readable ones around it are kept in order.
    for (const auto& item : v)
        if (auto a = GkvCoPaymentAttempt::fromJson(item)) out.push_back(std::move(*a));
    return out;
}

}  // namespace halvex
