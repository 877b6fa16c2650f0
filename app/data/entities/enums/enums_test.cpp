/*
 * Pins down the enumeration tables, their parsers and the texts shown or stored for their members.
 * One test walks the tables to prove the positional lookup valid; the others go through one group
 * of enumerations each, mostly as lists of input and expected result. Much of the weight lies on
 * the edges: absent, blank, wrongly cased or unknown text, and the default that answers it. Where
 * a value is written and read back, the tests check the round trip as well. The tests share no
 * state and can run in any order.
 */
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/enums/gkv_enums.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/enums/staff_enums.h"
#include "data/entities/row/json_row.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// Every table lists its members in declaration order (entries are looked up by position).
template <TabledEnum E>
void expectTableInOrder() {
    // enumEntry() indexes the table with the member's numeric value, so a swapped or missing row
    // would silently hand out another member's texts. The index is printed on failure to point at
    // the row.
    const auto& entries = EnumTable<E>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(std::size_t(entries[i].member), i) << i;
}

// An enumeration is covered only if it is listed here, so a newly tabled one needs its own line.
TEST(EnumsTest, TablesAreInDeclarationOrder) {
    expectTableInOrder<AppointmentType>();
    expectTableInOrder<AppointmentStatus>();
    expectTableInOrder<AppointmentFrequency>();
    expectTableInOrder<AppointmentsAmount>();
    expectTableInOrder<AnamnesisFieldType>();
    expectTableInOrder<GenderType>();
    expectTableInOrder<TitleType>();
    expectTableInOrder<InsuranceType>();
    expectTableInOrder<InsuranceScope>();
    expectTableInOrder<PrescriptionFormType>();
    expectTableInOrder<PrescriptionScanEngine>();
    expectTableInOrder<TherapistRole>();
    expectTableInOrder<UserRole>();
    expectTableInOrder<OfficePermission>();
    expectTableInOrder<AbsenceReason>();
    expectTableInOrder<SchedulingMode>();
    expectTableInOrder<SlotLength>();
    expectTableInOrder<AppointmentDurationPreset>();
    expectTableInOrder<GkvPrescriptionCategory>();
    expectTableInOrder<GkvCoPaymentStatus>();
    expectTableInOrder<GkvInterruptionMark>();
}

TEST(EnumsTest, TextFormNamesTheEnumerationAndMember) {
    EXPECT_EQ(enumTextForm(AppointmentStatus::planned), u"AppointmentStatus.planned"_qs);
    // The member is spelled private_ because private is a keyword; the name in the table goes
    // without the underscore.
    EXPECT_EQ(enumTextForm(InsuranceType::private_), u"InsuranceType.private"_qs);
    // The declared name and the stored text are separate columns: statutoryBlanko against
    // statutory_blanko. Code that reads one with the parser of the other would not find the
    // member.
    EXPECT_EQ(enumName(PrescriptionFormType::statutoryBlanko), u"statutoryBlanko"_qs);
    EXPECT_EQ(storedText(PrescriptionFormType::statutoryBlanko), u"statutory_blanko"_qs);
}

TEST(EnumsTest, AppointmentType) {
    // Outer spaces and case do not matter to this parser, while an unknown word and an absent text
    // both end at physiotherapie.
    const std::pair<OptText, AppointmentType> cases[] = {
        {u" Heilpraktiker ", AppointmentType::heilpraktiker},
        {u"SPORTTHERAPIE", AppointmentType::sporttherapie},
        {u"massage", AppointmentType::physiotherapie},
        {std::nullopt, AppointmentType::physiotherapie},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(appointmentTypeFromValue(text), expected);
    // Two roles in the list show that the first one decides.
    EXPECT_EQ(appointmentTypeFromTherapistRoles({TherapistRole::heilpraktiker, TherapistRole::physiotherapist}),
              AppointmentType::heilpraktiker);
    EXPECT_EQ(appointmentTypeFromTherapistRoles({TherapistRole::sportTherapist}), AppointmentType::sporttherapie);
    EXPECT_EQ(appointmentTypeFromTherapistRoles({TherapistRole::physiotherapist}), AppointmentType::physiotherapie);
    // The empty list must take the default without touching a first element.
    EXPECT_EQ(appointmentTypeFromTherapistRoles({}), AppointmentType::physiotherapie);
    EXPECT_EQ(label(AppointmentType::heilpraktiker), u"Heilpraktiker"_qs);
    EXPECT_EQ(value(AppointmentType::sporttherapie), u"sporttherapie"_qs);
}

TEST(EnumsTest, AppointmentStatusLabelsAndParse) {
    // Columns are the member, its German label and whether the appointment counts as not having
    // taken place. A request is not counted as such, nor is a planned appointment.
    const std::tuple<AppointmentStatus, const char*, bool> table[] = {
        {AppointmentStatus::planned, "Geplant", false},
        {AppointmentStatus::completed, "Stattgefunden", false},
        {AppointmentStatus::canceledByOffice, "Abgesagt durch Praxis", true},
        {AppointmentStatus::canceledByPatient, "Abgesagt durch Patient", true},
        {AppointmentStatus::canceledLate, "Zu spät abgesagt", true},
        {AppointmentStatus::didNotShowUp, "Nicht erschienen", true},
        {AppointmentStatus::requested, "Anfrage", false},
    };
    for (const auto& [s, text, notTaken] : table) {
        // The labels hold umlauts, so the narrow literals are decoded explicitly as UTF-8.
        EXPECT_EQ(label(s), QString::fromUtf8(text));
        EXPECT_EQ(didNotTakePlace(s), notTaken);
        // Round trip through the declared name: what enumName() writes, the parser must read back.
        EXPECT_EQ(appointmentStatusFromName(enumName(s)), s);
    }
    EXPECT_EQ(appointmentStatusFromName(u"canceledLate"), AppointmentStatus::canceledLate);
    // The lookup by name is exact, so a different capital or a leading space is treated like
    // unknown text and ends at planned.
    EXPECT_EQ(appointmentStatusFromName(u"CanceledLate"), AppointmentStatus::planned);
    EXPECT_EQ(appointmentStatusFromName(u" canceledLate"), AppointmentStatus::planned);
    EXPECT_EQ(appointmentStatusFromName(std::nullopt), AppointmentStatus::planned);
}

TEST(EnumsTest, FrequencyAndAmount) {
    // Columns are the member, times per week, week interval and label. Every two weeks is
    // expressed as once per week with an interval of 2, so the first number alone does not give
    // the rate.
    const std::tuple<AppointmentFrequency, int, int, const char*> table[] = {
        {AppointmentFrequency::everyTwoWeeks, 1, 2, "Alle 2 Wochen"},
        {AppointmentFrequency::weeklyOnce, 1, 1, "1× pro Woche"},
        {AppointmentFrequency::weeklyTwice, 2, 1, "2× pro Woche"},
        {AppointmentFrequency::weeklyThrice, 3, 1, "3× pro Woche"},
        {AppointmentFrequency::weeklyFourTimes, 4, 1, "4× pro Woche"},
        {AppointmentFrequency::weeklyFiveTimes, 5, 1, "5× pro Woche"},
    };
    for (const auto& [f, times, interval, text] : table) {
        EXPECT_EQ(timesPerWeek(f), times);
        EXPECT_EQ(weekInterval(f), interval);
        EXPECT_EQ(label(f), QString::fromUtf8(text));
    }
    EXPECT_EQ(appointmentFrequencyFromName(u"weeklyThrice"), AppointmentFrequency::weeklyThrice);
    // Unknown and absent texts share the default of once a week.
    EXPECT_EQ(appointmentFrequencyFromName(u"daily"), AppointmentFrequency::weeklyOnce);
    EXPECT_EQ(appointmentFrequencyFromName(std::nullopt), AppointmentFrequency::weeklyOnce);

    // The singular appears for 1 only; 12 already takes the plural "Termine".
    EXPECT_EQ(label(AppointmentsAmount::oneTime), u"1 Termin"_qs);
    EXPECT_EQ(label(AppointmentsAmount::twelveTimes), u"12 Termine"_qs);
    // Covers the whole valid range, so an offset error in the conversion from count to member
    // would show at the first step. The dereference relies on a member existing for each of these
    // counts.
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(count(*appointmentsAmountFromCount(n)), n);
    // Zero and negative counts have no member, in contrast to counts that are too large.
    EXPECT_EQ(appointmentsAmountFromCount(0), std::nullopt);
    EXPECT_EQ(appointmentsAmountFromCount(-3), std::nullopt);
    EXPECT_EQ(appointmentsAmountFromCount(7), AppointmentsAmount::sevenTimes);
    // 35 is capped at the largest member instead of being refused.
    EXPECT_EQ(appointmentsAmountFromCount(35), AppointmentsAmount::twentyTimes);
    EXPECT_EQ(enumMembers<AppointmentsAmount>().size(), 20u);
}

TEST(EnumsTest, AnamnesisFieldType) {
    // The capital letter alone prevents a match, so the field falls back to plain text.
    EXPECT_EQ(anamnesisFieldTypeFromValue(u"Select"), AnamnesisFieldType::text);
    EXPECT_EQ(anamnesisFieldTypeFromValue(u"yesno"), AnamnesisFieldType::yesno);
    EXPECT_EQ(anamnesisFieldTypeFromValue(u"multiselect"), AnamnesisFieldType::multiselect);
    EXPECT_EQ(anamnesisFieldTypeFromValue(std::nullopt), AnamnesisFieldType::text);
    EXPECT_EQ(label(AnamnesisFieldType::info), u"Infotext"_qs);
    EXPECT_EQ(label(AnamnesisFieldType::textarea), u"Mehrzeiliger Text"_qs);
}

TEST(EnumsTest, GenderAndTitle) {
    // Three kinds of outcome are told apart: a known word in German or English, a given but
    // unknown word, and nothing given. "notSpecified" is not among the words the parser knows; it
    // reaches its member through the fallback, just as "x" does.
    const std::pair<OptText, std::optional<GenderType>> cases[] = {
        {u" Weiblich ", GenderType::female},
        {u"frau", GenderType::female},
        {u"MALE", GenderType::male},
        {u"männlich", GenderType::male},
        {u"Herr", GenderType::male},
        {u"divers", GenderType::diverse},
        {u"diverse", GenderType::diverse},
        {u"notSpecified", GenderType::notSpecified},
        {u"x", GenderType::notSpecified},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(genderTypeFromValue(text), expected);
    // Accepts the same female words as the parser, with spaces and capitals ignored; absent text
    // is simply not female.
    EXPECT_TRUE(isFemaleGender(u" FRAU"));
    EXPECT_FALSE(isFemaleGender(u"divers"));
    EXPECT_FALSE(isFemaleGender(std::nullopt));
    EXPECT_EQ(label(GenderType::notSpecified), u"Keine Angabe"_qs);
    EXPECT_EQ(label(GenderType::male), u"männlich"_qs);
    EXPECT_EQ(label(TitleType::profDr), u"Prof. Dr."_qs);
    EXPECT_EQ(label(TitleType::drMed), u"Dr. med."_qs);
    EXPECT_EQ(label(TitleType::empty), u"Keine Angaben"_qs);
    EXPECT_EQ(enumName(TitleType::drMed), u"drMed"_qs);
}

TEST(EnumsTest, InsuranceTypeAndScope) {
    EXPECT_EQ(insuranceTypeFromDbValue(u"law"), InsuranceType::law);
    EXPECT_EQ(insuranceTypeFromDbValue(u"private"), InsuranceType::private_);
    // Neither case nor spaces are forgiven here, unlike in the gender parser, and a miss gives no
    // member instead of a default.
    EXPECT_EQ(insuranceTypeFromDbValue(u"Law"), std::nullopt);
    EXPECT_EQ(insuranceTypeFromDbValue(u" law"), std::nullopt);
    EXPECT_EQ(insuranceTypeFromDbValue(std::nullopt), std::nullopt);
    EXPECT_TRUE(isStatutoryInsurance(u"law"));
    EXPECT_FALSE(isStatutoryInsurance(u"private"));
    EXPECT_EQ(dbValue(InsuranceType::selfPayer), u"selfPayer"_qs);
    EXPECT_EQ(label(InsuranceType::professionalAssociation), u"Berufsgenossenschaft"_qs);
    EXPECT_EQ(label(InsuranceType::other), u"Sonstige"_qs);

    using V = std::vector<InsuranceType>;
    // The two flags govern only law and private_, so the other three members remain with both
    // switched off.
    EXPECT_EQ(selectableInsuranceTypes(false, false),
              (V{InsuranceType::professionalAssociation, InsuranceType::selfPayer, InsuranceType::other}));
    EXPECT_EQ(selectableInsuranceTypes(true, true), enumMembers<InsuranceType>());
    // law is not allowed but is the current value, so it returns at its usual place in front and
    // the list equals the complete one.
    EXPECT_EQ(selectableInsuranceTypes(false, true, InsuranceType::law), enumMembers<InsuranceType>());
    EXPECT_EQ(selectableInsuranceTypes(true, false), (V{InsuranceType::law, InsuranceType::professionalAssociation,
                                                        InsuranceType::selfPayer, InsuranceType::other}));

    // Without a readable scope the flag decides, and only an explicit false narrows it to private;
    // an absent flag leaves both.
    EXPECT_EQ(insuranceScopeFromValue(std::nullopt, false), InsuranceScope::privateOnly);
    EXPECT_EQ(insuranceScopeFromValue(std::nullopt, std::nullopt), InsuranceScope::both);
    EXPECT_EQ(insuranceScopeFromValue(u"x", true), InsuranceScope::both);
    // A readable scope outranks the flag, even when the two disagree: statutory_only stands
    // although the flag is false.
    EXPECT_EQ(insuranceScopeFromValue(u" Statutory_Only ", false), InsuranceScope::statutoryOnly);
    EXPECT_EQ(insuranceScopeFromValue(u"private_only", true), InsuranceScope::privateOnly);
    EXPECT_EQ(label(InsuranceScope::both), u"Gesetzlich und privat"_qs);
}

TEST(EnumsTest, PrescriptionFormTypeTable) {
    // Columns are the form, its stored text, its label, the insurance it implies and whether the
    // ICD-10 field is shown. Dentist is the statutory form without that field, and other implies
    // no insurance at all.
    const std::tuple<PrescriptionFormType, const char*, const char*, std::optional<InsuranceType>, bool> table[] = {
        {PrescriptionFormType::statutory, "statutory", "Kasse", InsuranceType::law, true},
        {PrescriptionFormType::statutoryBlanko, "statutory_blanko", "Kasse Blanko", InsuranceType::law, true},
        {PrescriptionFormType::dentist, "dentist", "Zahnarzt", InsuranceType::law, false},
        {PrescriptionFormType::dischargeManagement, "discharge_management", "Entlassmanagement", InsuranceType::law,
         true},
        {PrescriptionFormType::private_, "private", "Privat", InsuranceType::private_, false},
        {PrescriptionFormType::professionalAssociation, "professional_association", "Berufsgenossenschaft",
         InsuranceType::professionalAssociation, false},
        {PrescriptionFormType::other, "other", "Sonstiges", std::nullopt, false},
    };
    for (const auto& [f, stored, text, insurance, icd] : table) {
        EXPECT_EQ(storedText(f), QString::fromUtf8(stored));
        EXPECT_EQ(label(f), QString::fromUtf8(text));
        EXPECT_EQ(defaultInsuranceType(f), insurance);
        EXPECT_EQ(showsIcd10(f), icd);
        // Each stored text must lead back to its own form, which would fail if two rows shared a
        // text.
        EXPECT_EQ(prescriptionFormTypeFromDbValue(storedText(f)), f);
    }
    EXPECT_EQ(prescriptionFormTypeFromDbValue(u" Statutory_Blanko "), PrescriptionFormType::statutoryBlanko);
    EXPECT_EQ(prescriptionFormTypeFromDbValue(u"  "), std::nullopt);
    // "Kasse" is the label of a form, not its stored text. The database parser refuses it; only
    // the parser for scanned values searches for such words.
    EXPECT_EQ(prescriptionFormTypeFromDbValue(u"kasse"), std::nullopt);
    EXPECT_EQ(prescriptionFormTypeFromDbValue(std::nullopt), std::nullopt);

    EXPECT_EQ(defaultPrescriptionFormTypeFor(InsuranceType::law), PrescriptionFormType::statutory);
    EXPECT_EQ(defaultPrescriptionFormTypeFor(InsuranceType::private_), PrescriptionFormType::private_);
    EXPECT_EQ(defaultPrescriptionFormTypeFor(InsuranceType::professionalAssociation),
              PrescriptionFormType::professionalAssociation);
    // Self-payers have no form of their own and share other. The mapping cannot be reversed, since
    // the form other implies no insurance.
    EXPECT_EQ(defaultPrescriptionFormTypeFor(InsuranceType::selfPayer), PrescriptionFormType::other);
    EXPECT_EQ(defaultPrescriptionFormTypeFor(InsuranceType::other), PrescriptionFormType::other);
    EXPECT_EQ(defaultPrescriptionFormTypeFor(std::nullopt), std::nullopt);

    using V = std::vector<PrescriptionFormType>;
    // Dentist counts as a statutory form, so it appears here only because it is the current value.
    // The remaining statutory forms are gone.
    EXPECT_EQ(selectablePrescriptionFormTypes(false, PrescriptionFormType::dentist),
              (V{PrescriptionFormType::dentist, PrescriptionFormType::private_,
                 PrescriptionFormType::professionalAssociation, PrescriptionFormType::other}));
    EXPECT_EQ(selectablePrescriptionFormTypes(false),
              (V{PrescriptionFormType::private_, PrescriptionFormType::professionalAssociation,
                 PrescriptionFormType::other}));
    EXPECT_EQ(selectablePrescriptionFormTypes(true), enumMembers<PrescriptionFormType>());
}

TEST(EnumsTest, PrescriptionFormTypeFromScanValue) {
    // The cases cover the stored texts, the hint words and values that are no text. "Kasse
    // Blankoverordnung" holds two hints and proves that the more specific one is tried first. The
    // number 13 is read as the text "13", which does not contain the hint "muster 13" and so finds
    // nothing. Blank text and JSON null give no form either.
    const std::pair<Json, std::optional<PrescriptionFormType>> cases[] = {
        {"Muster 13 (Kassenrezept)", PrescriptionFormType::statutory},
        {"Zahnärztliche Verordnung", PrescriptionFormType::dentist},
        {"Privatrezept", PrescriptionFormType::private_},
        {"Kasse Blankoverordnung", PrescriptionFormType::statutoryBlanko},
        {"Rezept", std::nullopt},
        {"Abgabe", PrescriptionFormType::professionalAssociation},
        {"Entlassrezept", PrescriptionFormType::dischargeManagement},
        {"Unfallversicherung", PrescriptionFormType::professionalAssociation},
        {"gesetzlich versichert", PrescriptionFormType::statutory},
        {"Bundeswehr", PrescriptionFormType::other},
        {"Sonstiges Formular", PrescriptionFormType::other},
        {" STATUTORY_BLANKO ", PrescriptionFormType::statutoryBlanko},
        {"dentist", PrescriptionFormType::dentist},
        {"   ", std::nullopt},
        {13, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(prescriptionFormTypeFromScanValue(value), expected) << value.dump();
}

TEST(EnumsTest, PrescriptionScanEngine) {
    EXPECT_EQ(prescriptionScanEngineFromValue(u"ocr"), PrescriptionScanEngine::ocr);
    // The engine is matched exactly, so upper case falls back to ai in the same way as an absent
    // text.
    EXPECT_EQ(prescriptionScanEngineFromValue(u"OCR"), PrescriptionScanEngine::ai);
    EXPECT_EQ(prescriptionScanEngineFromValue(std::nullopt), PrescriptionScanEngine::ai);
    EXPECT_EQ(label(PrescriptionScanEngine::ai), u"KI (Standard)"_qs);
    EXPECT_EQ(label(PrescriptionScanEngine::ocr), u"Texterkennung (OCR)"_qs);
}

TEST(EnumsTest, TherapistRoles) {
    using V = std::vector<TherapistRole>;
    // Spaces around a piece and its capitals are ignored, and the unknown "x" disappears without
    // spoiling the roles before it.
    EXPECT_EQ(parseTherapistRoleList(u"heilpraktiker, Sport_Therapist ,x"),
              (V{TherapistRole::heilpraktiker, TherapistRole::sportTherapist}));
    EXPECT_EQ(parseTherapistRoleList(u"   "), V{});
    EXPECT_EQ(parseTherapistRoleList(std::nullopt), V{});
    // Reading keeps duplicates; removing them is left to the encoder tested next.
    EXPECT_EQ(parseTherapistRoleList(u"physiotherapist,physiotherapist"),
              (V{TherapistRole::physiotherapist, TherapistRole::physiotherapist}));
    // The repeated role keeps its first position, so the order of the list is preserved and not
    // sorted.
    EXPECT_EQ(encodeTherapistRoleList(
                  {TherapistRole::sportTherapist, TherapistRole::physiotherapist, TherapistRole::sportTherapist}),
              u"sport_therapist,physiotherapist"_qs);
    // No roles are encoded as an absent value, which differs from an empty text.
    EXPECT_EQ(encodeTherapistRoleList({}), std::nullopt);
    EXPECT_EQ(labelForGender(TherapistRole::physiotherapist, GenderType::female), u"Physiotherapeutin"_qs);
    // Diverse and absent genders both take the general label; only female has its own.
    EXPECT_EQ(labelForGender(TherapistRole::sportTherapist, GenderType::diverse), u"Sporttherapeut"_qs);
    EXPECT_EQ(labelForGender(TherapistRole::heilpraktiker, std::nullopt), u"Heilpraktiker"_qs);
    EXPECT_EQ(description(TherapistRole::heilpraktiker), u"Heilpraktiker-Leistungen (GebüH/GOÄ)"_qs);
    EXPECT_EQ(description(TherapistRole::sportTherapist), u"Reha-Training & Prävention"_qs);
}

TEST(EnumsTest, UserRoleAndPermissions) {
    EXPECT_EQ(userRoleFromValue(u" Receptionist "), UserRole::receptionist);
    EXPECT_EQ(userRoleFromValue(u"ADMIN"), UserRole::admin);
    // An unknown role gets the default of therapist, not the rights of an admin.
    EXPECT_EQ(userRoleFromValue(u"owner"), UserRole::therapist);
    // An absent role must not grant every right.
    EXPECT_EQ(userRoleFromValue(std::nullopt), UserRole::therapist);
    EXPECT_EQ(label(UserRole::therapist), u"Therapeut"_qs);
    EXPECT_EQ(label(UserRole::receptionist), u"Empfang"_qs);

    // The counts guard the whole default table: adding a permission, or changing a default for one
    // of these roles, shifts a total and makes the change a deliberate one. Each true adds 1, each
    // false 0.
    int therapistCount = 0, receptionistCount = 0;
    for (OfficePermission p : enumMembers<OfficePermission>()) {
        // Admins hold every permission by default, and a new table row has to keep to that.
        EXPECT_TRUE(defaultFor(p, UserRole::admin));
        therapistCount += defaultFor(p, UserRole::therapist);
        receptionistCount += defaultFor(p, UserRole::receptionist);
    }
    EXPECT_EQ(therapistCount, 3);
    EXPECT_EQ(receptionistCount, 9);
    // Single permissions are checked too, because two opposite changes would leave the totals
    // above unaltered.
    EXPECT_FALSE(defaultFor(OfficePermission::viewHistory, UserRole::therapist));
    EXPECT_TRUE(defaultFor(OfficePermission::editTherapistImage, UserRole::therapist));
    EXPECT_FALSE(defaultFor(OfficePermission::officeSettings, UserRole::receptionist));
    EXPECT_FALSE(defaultFor(OfficePermission::createTherapists, UserRole::receptionist));
    // The key is a text of its own and cannot be derived from the member's name: the "On" of the
    // name is missing in it.
    EXPECT_EQ(permissionKey(OfficePermission::changeAppointmentTimesOnMobile), u"change_appointment_times_mobile"_qs);
    EXPECT_EQ(permissionKey(OfficePermission::backofficeTabs), u"backoffice_tabs"_qs);
    EXPECT_EQ(label(OfficePermission::financeStatistics), u"Finanz-Statistik"_qs);
    EXPECT_EQ(description(OfficePermission::deleteRecords), u"Der Verwaltungs-Bereich in Patient und Rezept."_qs);
}

TEST(EnumsTest, PracticeSettingEnumerations) {
    // Case and outer spaces are ignored, but the text has to be complete. "Fortbildung" without
    // paid or unpaid is not assigned to either and becomes other.
    const std::pair<OptText, AbsenceReason> reasons[] = {
        {u"Urlaub", AbsenceReason::vacation},
        {u" krankheit", AbsenceReason::sickness},
        {u"FORTBILDUNG BEZAHLT", AbsenceReason::trainingPaid},
        {u"fortbildung unbezahlt", AbsenceReason::trainingUnpaid},
        {u"Fortbildung", AbsenceReason::other},
        {u"kein grund angegeben", AbsenceReason::other},
        {u"sonstiges", AbsenceReason::other},
        {std::nullopt, AbsenceReason::other},
    };
    for (const auto& [text, expected] : reasons) EXPECT_EQ(absenceReasonFromStored(text), expected);
    EXPECT_EQ(storedText(AbsenceReason::trainingPaid), u"Fortbildung bezahlt"_qs);

    EXPECT_EQ(schedulingModeFromStored(u"ROSTER"), SchedulingMode::roster);
    EXPECT_EQ(schedulingModeFromStored(u"fixed"), SchedulingMode::fixed);
    // "Dienstplan" is the label of roster, not its stored text, so it is treated as unknown and
    // gives fixed.
    EXPECT_EQ(schedulingModeFromStored(u"dienstplan"), SchedulingMode::fixed);
    EXPECT_EQ(schedulingModeFromStored(std::nullopt), SchedulingMode::fixed);
    EXPECT_EQ(label(SchedulingMode::roster), u"Dienstplan"_qs);

    // A length without a member is refused, not rounded to a neighbour such as 60.
    EXPECT_EQ(slotLengthFromMinutes(45), std::nullopt);
    EXPECT_EQ(slotLengthFromMinutes(20), SlotLength::minutes20);
    EXPECT_EQ(minutes(SlotLength::minutes60), 60);
    EXPECT_EQ(label(SlotLength::minutes15), u"15 min Terminraster"_qs);

    // This setting is compared exactly, whereas the scheduling mode above ignores case. The
    // capitals therefore lead to the default.
    EXPECT_EQ(appointmentDurationPresetFromValue(u"Always_Hour"), AppointmentDurationPreset::basedOnTreatments);
    EXPECT_EQ(appointmentDurationPresetFromValue(u"always_hour"), AppointmentDurationPreset::alwaysHour);
    EXPECT_EQ(appointmentDurationPresetFromValue(u"always_15_minutes"), AppointmentDurationPreset::always15Minutes);
    EXPECT_EQ(appointmentDurationPresetFromValue(u"based_on_treatments"), AppointmentDurationPreset::basedOnTreatments);
    EXPECT_EQ(appointmentDurationPresetFromValue(std::nullopt), AppointmentDurationPreset::basedOnTreatments);
    EXPECT_EQ(fixedMinutes(AppointmentDurationPreset::alwaysHalfHour), 30);
    // A preset that depends on the treatments has no fixed length, so the result is absent and not
    // 0 minutes.
    EXPECT_EQ(fixedMinutes(AppointmentDurationPreset::basedOnTreatments), std::nullopt);
    EXPECT_EQ(label(AppointmentDurationPreset::alwaysHalfHour), u"Immer eine halbe Stunde"_qs);
    EXPECT_EQ(storedText(AppointmentDurationPreset::alwaysHalfHour), u"always_half_hour"_qs);
}

TEST(EnumsTest, StatutoryBillingEnumerations) {
    EXPECT_EQ(gkvPrescriptionCategoryFromDbValue(u"follow_up"), GkvPrescriptionCategory::followUp);
    EXPECT_EQ(gkvPrescriptionCategoryFromDbValue(u"outside_regular_case"), GkvPrescriptionCategory::outsideRegularCase);
    // Category and co-payment status tolerate neither a capital nor a leading space, and a miss
    // gives no member.
    EXPECT_EQ(gkvPrescriptionCategoryFromDbValue(u"Follow_up"), std::nullopt);
    EXPECT_EQ(gkvPrescriptionCategoryFromDbValue(std::nullopt), std::nullopt);
    EXPECT_EQ(gkvCoPaymentStatusFromDbValue(u"exempt"), GkvCoPaymentStatus::exempt);
    EXPECT_EQ(gkvCoPaymentStatusFromDbValue(u" exempt"), std::nullopt);
    // The interruption mark is the lenient one of the three: it is trimmed and raised to upper
    // case before the lookup, so " k " and "f" are found.
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(u" k "), GkvInterruptionMark::illness);
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(u"T"), GkvInterruptionMark::therapeutic);
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(u"f"), GkvInterruptionMark::vacation);
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(u"X"), std::nullopt);
    EXPECT_EQ(gkvInterruptionMarkFromDbValue(std::nullopt), std::nullopt);
}

TEST(EnumsTest, CoPaymentAttempts) {
    // Both dates are days on which clocks change in central Europe. The written text must still
    // read midnight, and the same days must come back.
    const std::vector<GkvCoPaymentAttempt> attempts = {{QDate(2024, 3, 31), u"angerufen"_qs},
                                                       {QDate(2024, 10, 27), {}}};
    const QString text = encodeCoPaymentAttempts(attempts);
    // Compares the complete text, so the key order, the milliseconds and the absence of spaces are
    // fixed as well. An empty note is written out, not left away.
    EXPECT_EQ(
        text,
        uR"([{"date":"2024-03-31T00:00:00.000","note":"angerufen"},{"date":"2024-10-27T00:00:00.000","note":""}])"_qs);
    const auto back = parseCoPaymentAttempts(text);
    // Stops the test if the size is wrong, because the accesses below would otherwise run past the
    // end.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].date, QDate(2024, 3, 31));
    EXPECT_EQ(back[0].note, u"angerufen"_qs);
    EXPECT_EQ(back[1].date, QDate(2024, 10, 27));
    // An empty list is still a JSON array, unlike the role list, which becomes absent.
    EXPECT_EQ(encodeCoPaymentAttempts({}), u"[]"_qs);

    // Of four items two survive. The 1 is no object and "kaputt" is no date, so both are skipped;
    // the third lacks a note and the fourth has a number as its note.
    const auto mixed = parseCoPaymentAttempts(
        uR"([1,{"date":"kaputt","note":"x"},{"date":"2024-01-02T23:30:00Z"},{"date":"2024-01-05","note":7}])"_qs);
    ASSERT_EQ(mixed.size(), 2u);
    // The calendar day is taken as written: 23:30 UTC must not slip to 3 January in a zone ahead
    // of UTC.
    EXPECT_EQ(mixed[0].date, QDate(2024, 1, 2));
    EXPECT_EQ(mixed[0].note, QString());
    // A number in place of a text is turned into its text form instead of costing the attempt.
    EXPECT_EQ(mixed[1].note, u"7"_qs);
    EXPECT_TRUE(parseCoPaymentAttempts(u"  ").empty());
    // Malformed text must end in an empty list without an exception, and so must valid JSON that
    // is not an array, as in the next check.
    EXPECT_TRUE(parseCoPaymentAttempts(u"{nope").empty());
    EXPECT_TRUE(parseCoPaymentAttempts(u"{}").empty());
    EXPECT_TRUE(parseCoPaymentAttempts(std::nullopt).empty());
}

}  // namespace
