/*
 * Defines enums for appointments and form questions and gives each a compile-time table with its
 * texts and properties. The inline functions read a member's row through enumEntry() or
 * storedText(), so a property is changed in the table and not in the functions. The functions
 * declared for the way back turn text or a number into a member and mostly fall back to a default;
 * only the conversion from a count can return nothing. A new member needs an enumerator, a row and
 * a larger array size together.
 */
#pragma once

#include "data/entities/enums/enum_table.h"
#include "data/entities/enums/staff_enums.h"

#include <optional>
#include <vector>

namespace halvex {

// ---- AppointmentType: the therapy type of an appointment, prescription, treatment or form.

enum class AppointmentType { physiotherapie, sporttherapie, heilpraktiker };

// The rows are filled by position, so the order of these fields has to match the order of values
// in the table.
struct AppointmentTypeEntry {
    AppointmentType member;
    // The views own no text. They point at string literals, which live as long as the program, so
    // copies of a row stay valid.
    QStringView name, stored, label;
};
template <>
struct EnumTable<AppointmentType> {
    static constexpr QStringView typeName = u"AppointmentType";
    // The size is written out by hand. A surplus row does not compile, but a missing one does: it
    // is filled with zero values, that is `physiotherapie` with null texts. The same holds for the
    // other tables here.
    static constexpr std::array<AppointmentTypeEntry, 3> entries{{
        {AppointmentType::physiotherapie, u"physiotherapie", u"physiotherapie", u"Physiotherapie"},
        {AppointmentType::sporttherapie, u"sporttherapie", u"sporttherapie", u"Sporttherapie"},
        {AppointmentType::heilpraktiker, u"heilpraktiker", u"heilpraktiker", u"Heilpraktiker"},
    }};
};

// The stored texts are the lower-case forms that appointmentTypeFromValue() recognises, so a
// written value reads back as the same member. The capitalised labels are separate.
inline QString value(AppointmentType t) { return storedText(t); }
// Trimmed and lower-cased "sporttherapie" or "heilpraktiker"; `physiotherapie` otherwise.
AppointmentType appointmentTypeFromValue(OptText text);
// Only the first role counts; an empty list gives `physiotherapie`.
AppointmentType appointmentTypeFromTherapistRoles(const std::vector<TherapistRole>& roles);

// ---- AppointmentStatus, stored as the member's name exactly.

enum class AppointmentStatus {
    // Also the result for an unknown name, so text that matches no member reads as a planned
    // appointment.
    planned,
    completed,
    canceledByOffice,
    canceledByPatient,
    canceledLate,
    didNotShowUp,
    requested
};

// Name and stored text are equal in each row. Changing one of these literals makes text saved
// under the old name unknown, and it would then read as `planned`.
struct AppointmentStatusEntry {
    AppointmentStatus member;
    QStringView name, stored, label;
    // True for the three cancellations and for `didNotShowUp`, false for the other three members.
    bool didNotTakePlace;
};
template <>
struct EnumTable<AppointmentStatus> {
    static constexpr QStringView typeName = u"AppointmentStatus";
    static constexpr std::array<AppointmentStatusEntry, 7> entries{{
        {AppointmentStatus::planned, u"planned", u"planned", u"Geplant", false},
        {AppointmentStatus::completed, u"completed", u"completed", u"Stattgefunden", false},
        {AppointmentStatus::canceledByOffice, u"canceledByOffice", u"canceledByOffice", u"Abgesagt durch Praxis", true},
        {AppointmentStatus::canceledByPatient, u"canceledByPatient", u"canceledByPatient", u"Abgesagt durch Patient",
         true},
        {AppointmentStatus::canceledLate, u"canceledLate", u"canceledLate", u"Zu spät abgesagt", true},
        {AppointmentStatus::didNotShowUp, u"didNotShowUp", u"didNotShowUp", u"Nicht erschienen", true},
        {AppointmentStatus::requested, u"requested", u"requested", u"Anfrage", false},
    }};
};

// False is no proof that the appointment took place, since `planned` and `requested` give false as
// well.
inline bool didNotTakePlace(AppointmentStatus s) { return enumEntry(s).didNotTakePlace; }
// The first member whose name equals the text exactly (case and blanks count); `planned` otherwise.
AppointmentStatus appointmentStatusFromName(OptText text);

// ---- AppointmentFrequency: the rhythm of a planned series; remembered by the member's name.

enum class AppointmentFrequency {
    // The only member with an interval of two weeks; the others repeat weekly and differ in the
    // number per week.
    everyTwoWeeks,
    weeklyOnce,
    weeklyTwice,
    weeklyThrice,
    weeklyFourTimes,
    weeklyFiveTimes
};

struct AppointmentFrequencyEntry {
    AppointmentFrequency member;
    QStringView name, stored, label;
    // Read as a pair: `weeklyThrice` has 3 and 1, three appointments in each week, and
    // `everyTwoWeeks` has 1 and 2, one appointment in every second week.
    int timesPerWeek, weekInterval;
};
template <>
struct EnumTable<AppointmentFrequency> {
    static constexpr QStringView typeName = u"AppointmentFrequency";
    static constexpr std::array<AppointmentFrequencyEntry, 6> entries{{
        {AppointmentFrequency::everyTwoWeeks, u"everyTwoWeeks", u"everyTwoWeeks", u"Alle 2 Wochen", 1, 2},
        {AppointmentFrequency::weeklyOnce, u"weeklyOnce", u"weeklyOnce", u"1× pro Woche", 1, 1},
        {AppointmentFrequency::weeklyTwice, u"weeklyTwice", u"weeklyTwice", u"2× pro Woche", 2, 1},
        {AppointmentFrequency::weeklyThrice, u"weeklyThrice", u"weeklyThrice", u"3× pro Woche", 3, 1},
        {AppointmentFrequency::weeklyFourTimes, u"weeklyFourTimes", u"weeklyFourTimes", u"4× pro Woche", 4, 1},
        {AppointmentFrequency::weeklyFiveTimes, u"weeklyFiveTimes", u"weeklyFiveTimes", u"5× pro Woche", 5, 1},
    }};
};

// Gives 1 for both `everyTwoWeeks` and `weeklyOnce`, so only weekInterval() tells these two apart.
inline int timesPerWeek(AppointmentFrequency f) { return enumEntry(f).timesPerWeek; }
inline int weekInterval(AppointmentFrequency f) { return enumEntry(f).weekInterval; }
// The member of that name; `weeklyOnce` when there is none.
AppointmentFrequency appointmentFrequencyFromName(OptText text);

// ---- AppointmentsAmount: the number of appointments of a planned series.

enum class AppointmentsAmount {
    // The enumerators count from zero, so the underlying value is one less than the number of
    // appointments. Use count() and not a cast.
    oneTime,
    twoTimes,
    threeTimes,
    fourTimes,
    fiveTimes,
    sixTimes,
    sevenTimes,
    eightTimes,
    nineTimes,
    tenTimes,
    elevenTimes,
    twelveTimes,
    thirteenTimes,
    fourteenTimes,
    fifteenTimes,
    sixteenTimes,
    seventeenTimes,
    eighteenTimes,
    nineteenTimes,
    // The upper limit: appointmentsAmountFromCount() maps larger numbers to this member, so 25
    // gives 20 appointments.
    twentyTimes,
};

// Has no stored text and no label, unlike the other rows here; label() builds the wording from the
// count.
struct AppointmentsAmountEntry {
    AppointmentsAmount member;
    QStringView name;
    int count;
};
template <>
struct EnumTable<AppointmentsAmount> {
    static constexpr QStringView typeName = u"AppointmentsAmount";
    static constexpr std::array<AppointmentsAmountEntry, 20> entries{{
        {AppointmentsAmount::oneTime, u"oneTime", 1},
        {AppointmentsAmount::twoTimes, u"twoTimes", 2},
        {AppointmentsAmount::threeTimes, u"threeTimes", 3},
        {AppointmentsAmount::fourTimes, u"fourTimes", 4},
        {AppointmentsAmount::fiveTimes, u"fiveTimes", 5},
        {AppointmentsAmount::sixTimes, u"sixTimes", 6},
        {AppointmentsAmount::sevenTimes, u"sevenTimes", 7},
        {AppointmentsAmount::eightTimes, u"eightTimes", 8},
        {AppointmentsAmount::nineTimes, u"nineTimes", 9},
        {AppointmentsAmount::tenTimes, u"tenTimes", 10},
        {AppointmentsAmount::elevenTimes, u"elevenTimes", 11},
        {AppointmentsAmount::twelveTimes, u"twelveTimes", 12},
        {AppointmentsAmount::thirteenTimes, u"thirteenTimes", 13},
        {AppointmentsAmount::fourteenTimes, u"fourteenTimes", 14},
        {AppointmentsAmount::fifteenTimes, u"fifteenTimes", 15},
        {AppointmentsAmount::sixteenTimes, u"sixteenTimes", 16},
        {AppointmentsAmount::seventeenTimes, u"seventeenTimes", 17},
        {AppointmentsAmount::eighteenTimes, u"eighteenTimes", 18},
        {AppointmentsAmount::nineteenTimes, u"nineteenTimes", 19},
        {AppointmentsAmount::twentyTimes, u"twentyTimes", 20},
    }};
};

// For example, `twelveTimes` gives 12, while its underlying value is 11.
inline int count(AppointmentsAmount a) { return enumEntry(a).count; }
// "1 Termin", otherwise the count followed by " Termine".
QString label(AppointmentsAmount a);
// None below 1; `twentyTimes` above 20.
std::optional<AppointmentsAmount> appointmentsAmountFromCount(qint64 count);

// ---- AnamnesisFieldType: the kind of one question of an anamnesis form.

enum class AnamnesisFieldType { text, textarea, yesno, select, multiselect, number, date, info };

struct AnamnesisFieldTypeEntry {
    AnamnesisFieldType member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<AnamnesisFieldType> {
    static constexpr QStringView typeName = u"AnamnesisFieldType";
    // The stored text has to match exactly on reading, and unknown text becomes `text`, the
    // single-line field.
    static constexpr std::array<AnamnesisFieldTypeEntry, 8> entries{{
        {AnamnesisFieldType::text, u"text", u"text", u"Textzeile"},
        {AnamnesisFieldType::textarea, u"textarea", u"textarea", u"Mehrzeiliger Text"},
        {AnamnesisFieldType::yesno, u"yesno", u"yesno", u"Ja/Nein"},
        {AnamnesisFieldType::select, u"select", u"select", u"Auswahl"},
        {AnamnesisFieldType::multiselect, u"multiselect", u"multiselect", u"Mehrfachauswahl"},
        {AnamnesisFieldType::number, u"number", u"number", u"Zahl"},
        {AnamnesisFieldType::date, u"date", u"date", u"Datum"},
        {AnamnesisFieldType::info, u"info", u"info", u"Infotext"},
    }};
};

// Overloads the function for AppointmentType. Scoped enums do not convert implicitly, so the
// argument's type alone picks the table.
inline QString value(AnamnesisFieldType t) { return storedText(t); }
// The member whose value equals the text exactly; `text` otherwise.
AnamnesisFieldType anamnesisFieldTypeFromValue(OptText text);

}  // namespace halvex
