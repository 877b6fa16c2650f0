#pragma once

#include "data/entities/enums/enum_table.h"
#include "data/entities/enums/patient_enums.h"

#include <optional>
#include <vector>

namespace halvex {

// ---- TherapistRole: a therapist's profession; several are stored as one comma-separated text.

enum class TherapistRole { physiotherapist, heilpraktiker, sportTherapist };

struct TherapistRoleEntry {
    TherapistRole member;
    QStringView name, stored, label, femaleLabel, description;
};
template <>
struct EnumTable<TherapistRole> {
    static constexpr QStringView typeName = u"TherapistRole";
    static constexpr std::array<TherapistRoleEntry, 3> entries{{
        {TherapistRole::physiotherapist, u"physiotherapist", u"physiotherapist", u"Physiotherapeut",
         u"Physiotherapeutin", u"Physiotherapie & Krankengymnastik"},
        {TherapistRole::heilpraktiker, u"heilpraktiker", u"heilpraktiker", u"Heilpraktiker", u"Heilpraktikerin",
         u"Heilpraktiker-Leistungen (GebüH/GOÄ)"},
        {TherapistRole::sportTherapist, u"sportTherapist", u"sport_therapist", u"Sporttherapeut", u"Sporttherapeutin",
         u"Reha-Training & Prävention"},
    }};
};

// The member whose stored text equals the text trimmed and lower-cased.
std::optional<TherapistRole> therapistRoleFromValue(QStringView text);
// Split at ","; unknown pieces dropped; order and repetitions kept. Blank or absent: empty.
std::vector<TherapistRole> parseTherapistRoleList(OptText text);
// Stored texts of the distinct roles in order, joined by ","; none for an empty collection.
std::optional<QString> encodeTherapistRoleList(const std::vector<TherapistRole>& roles);
// The female label for `female`, the male one otherwise.
QString labelForGender(TherapistRole role, std::optional<GenderType> gender);
inline QString description(TherapistRole role) { return enumEntry(role).description.toString(); }

// ---- UserRole: the role of a user of the practice, stored as its name.

enum class UserRole { admin, therapist, receptionist };

struct UserRoleEntry {
    UserRole member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<UserRole> {
    static constexpr QStringView typeName = u"UserRole";
    static constexpr std::array<UserRoleEntry, 3> entries{{
        {UserRole::admin, u"admin", u"admin", u"Admin"},
        {UserRole::therapist, u"therapist", u"therapist", u"Therapeut"},
        {UserRole::receptionist, u"receptionist", u"receptionist", u"Empfang"},
    }};
};

// Trimmed and lower-cased "admin", "therapist" or "receptionist" give that member; every other
// text and an absent one give `therapist`, the role with the fewest rights.
UserRole userRoleFromValue(OptText text);

// ---- OfficePermission: the twelve in-practice access rights.

enum class OfficePermission {
    backofficeTabs,
    messagesTab,
    changeAppointmentTimes,
    changeAppointmentTimesOnMobile,
    deleteRecords,
    viewHistory,
    manageTherapists,
    createTherapists,
    editTherapistImage,
    manageAbsences,
    financeStatistics,
    officeSettings,
};

struct OfficePermissionEntry {
    OfficePermission member;
    QStringView name, stored, label, description;  // stored: the override key
    bool admin, therapist, receptionist;           // defaults per role
};
template <>
struct EnumTable<OfficePermission> {
    static constexpr QStringView typeName = u"OfficePermission";
    static constexpr std::array<OfficePermissionEntry, 12> entries{{
        {OfficePermission::backofficeTabs, u"backofficeTabs", u"backoffice_tabs", u"Abrechnung, Statistik und Praxis",
         u"Die Menüpunkte jenseits von Kalender, Patienten, Therapeuten und Nachrichten.", true, false, true},
        {OfficePermission::messagesTab, u"messagesTab", u"messages_tab", u"Nachrichten",
         u"Der Menüpunkt Nachrichten: E-Mails, Freigabe und Vorlagen.", true, false, true},
        {OfficePermission::changeAppointmentTimes, u"changeAppointmentTimes", u"change_appointment_times",
         u"Terminzeiten ändern", u"Termine erstellen, verschieben, verlängern oder absagen.", true, true, true},
        {OfficePermission::changeAppointmentTimesOnMobile, u"changeAppointmentTimesOnMobile",
         u"change_appointment_times_mobile", u"Terminzeiten auf Tablet und Handy ändern",
         u"Termine auch auf iPad, Tablet oder Handy erstellen, verschieben oder absagen — ohne dieses Recht nur am "
         u"Rechner.",
         true, true, true},
        {OfficePermission::deleteRecords, u"deleteRecords", u"delete_records", u"Patienten und Rezepte löschen",
         u"Der Verwaltungs-Bereich in Patient und Rezept.", true, false, true},
        {OfficePermission::viewHistory, u"viewHistory", u"view_history", u"Datensatz-Historie sehen",
         u"Praxis-Historie und die Historie in Patient, Rezept und Termin.", true, false, true},
        {OfficePermission::manageTherapists, u"manageTherapists", u"manage_therapists", u"Therapeuten-Daten pflegen",
         u"Stammdaten, Farbe, Arbeitszeiten und Behandlungen anderer Therapeuten.", true, false, true},
        {OfficePermission::createTherapists, u"createTherapists", u"create_therapists", u"Therapeuten erstellen",
         u"Neue Therapeuten anlegen.", true, false, false},
        {OfficePermission::editTherapistImage, u"editTherapistImage", u"edit_therapist_image",
         u"Profilbild von Therapeuten ändern", u"Therapeuten ändern nur ihr eigenes, Empfang das aller Therapeuten.",
         true, true, true},
        {OfficePermission::manageAbsences, u"manageAbsences", u"manage_absences", u"Abwesenheiten verwalten",
         u"Abwesenheiten für Kollegen anlegen und Anträge übernehmen. Ohne dieses Recht werden eigene Abwesenheiten "
         u"nur "
         u"beantragt.",
         true, false, true},
        {OfficePermission::financeStatistics, u"financeStatistics", u"finance_statistics", u"Finanz-Statistik",
         u"Finanzen-Tab in der Statistik und KI-Auswertungen.", true, false, false},
        {OfficePermission::officeSettings, u"officeSettings", u"office_settings", u"Einstellungen ändern",
         u"Praxis-Einstellungen sowie die Einstellungen-Tabs in Abrechnung und Nachrichten.", true, false, false},
    }};
};

// The key of the right in the practice's per-role overrides.
inline QString permissionKey(OfficePermission p) { return storedText(p); }
inline QString description(OfficePermission p) { return enumEntry(p).description.toString(); }
// Whether the role has the right when the practice has not overridden it.
bool defaultFor(OfficePermission permission, UserRole role);

// ---- AbsenceReason: stored as its German label.

enum class AbsenceReason { vacation, sickness, trainingPaid, trainingUnpaid, other };

struct AbsenceReasonEntry {
    AbsenceReason member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<AbsenceReason> {
    static constexpr QStringView typeName = u"AbsenceReason";
    static constexpr std::array<AbsenceReasonEntry, 5> entries{{
        {AbsenceReason::vacation, u"vacation", u"Urlaub", u"Urlaub"},
        {AbsenceReason::sickness, u"sickness", u"Krankheit", u"Krankheit"},
        {AbsenceReason::trainingPaid, u"trainingPaid", u"Fortbildung bezahlt", u"Fortbildung bezahlt"},
        {AbsenceReason::trainingUnpaid, u"trainingUnpaid", u"Fortbildung unbezahlt", u"Fortbildung unbezahlt"},
        {AbsenceReason::other, u"other", u"Sonstiges", u"Sonstiges"},
    }};
};

// The label compared trimmed and in lower case; `other` for every other text and for none.
AbsenceReason absenceReasonFromStored(OptText text);

// ---- SchedulingMode: how the practice plans working time.

enum class SchedulingMode { fixed, roster };

struct SchedulingModeEntry {
    SchedulingMode member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<SchedulingMode> {
    static constexpr QStringView typeName = u"SchedulingMode";
    static constexpr std::array<SchedulingModeEntry, 2> entries{{
        {SchedulingMode::fixed, u"fixed", u"fixed", u"Feste Arbeitszeiten"},
        {SchedulingMode::roster, u"roster", u"roster", u"Dienstplan"},
    }};
};

// `roster` for "roster" trimmed and lower-cased; `fixed` otherwise.
SchedulingMode schedulingModeFromStored(OptText text);

// ---- SlotLength: the calendar grid, stored as its minutes.

enum class SlotLength { minutes15, minutes20, minutes30, minutes60 };

struct SlotLengthEntry {
    SlotLength member;
    QStringView name;
    int minutes;
    QStringView label;
};
template <>
struct EnumTable<SlotLength> {
    static constexpr QStringView typeName = u"SlotLength";
    static constexpr std::array<SlotLengthEntry, 4> entries{{
        {SlotLength::minutes15, u"minutes15", 15, u"15 min Terminraster"},
        {SlotLength::minutes20, u"minutes20", 20, u"20 min Terminraster"},
        {SlotLength::minutes30, u"minutes30", 30, u"30 min Terminraster"},
        {SlotLength::minutes60, u"minutes60", 60, u"60 min Terminraster"},
    }};
};

inline int minutes(SlotLength s) { return enumEntry(s).minutes; }
// 15, 20, 30 and 60 give their members; every other number none.
std::optional<SlotLength> slotLengthFromMinutes(qint64 minutes);

// ---- AppointmentDurationPreset: how long a new appointment is.

enum class AppointmentDurationPreset {
    always15Minutes,
    always20Minutes,
    alwaysHalfHour,
    alwaysHour,
    basedOnTreatments
};

struct AppointmentDurationPresetEntry {
    AppointmentDurationPreset member;
    QStringView name, stored, label;
    int fixedMinutes;  // 0: follows from the chosen treatments
};
template <>
struct EnumTable<AppointmentDurationPreset> {
    static constexpr QStringView typeName = u"AppointmentDurationPreset";
    static constexpr std::array<AppointmentDurationPresetEntry, 5> entries{{
        {AppointmentDurationPreset::always15Minutes, u"always15Minutes", u"always_15_minutes", u"Immer 15 Minuten", 15},
        {AppointmentDurationPreset::always20Minutes, u"always20Minutes", u"always_20_minutes", u"Immer 20 Minuten", 20},
        {AppointmentDurationPreset::alwaysHalfHour, u"alwaysHalfHour", u"always_half_hour", u"Immer eine halbe Stunde",
         30},
        {AppointmentDurationPreset::alwaysHour, u"alwaysHour", u"always_hour", u"Immer eine Stunde", 60},
        {AppointmentDurationPreset::basedOnTreatments, u"basedOnTreatments", u"based_on_treatments",
         u"Anhand der Behandlungen", 0},
    }};
};

// The fixed length in minutes; none for `basedOnTreatments`.
std::optional<int> fixedMinutes(AppointmentDurationPreset p);
// The four fixed presets by their stored text, compared exactly; `basedOnTreatments` otherwise.
AppointmentDurationPreset appointmentDurationPresetFromValue(OptText text);

}  // namespace halvex
