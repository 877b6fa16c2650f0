/*
 * Checks the records that join a patient, prescription or appointment with related data, and the
 * free functions that derive the flags shown with an appointment. The inputs are built in memory
 * from at and appt, so that dates, status and the blocker and deleted marks decide the outcome.
 * Many cases turn on which entries are left out, and that differs by function: deleted complaints
 * are ignored for the anamnesis flag but still count for the pain area.
 */
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {
Timestamp at(int day, int hour = 9) { return Timestamp::localFromParts(QDate(2024, 3, day), QTime(hour, 0)); }
// Runs from 09:00 to 10:00 on the given day in March 2024. A blocker gets patient 0, other
// appointments patient 7. The id may be empty, which stands for an appointment without one.
Appointment appt(std::optional<qint64> id, int day, const char* status = "planned", bool blocker = false,
                 bool deleted = false) {
    return {.id = id,
            .patientId = blocker ? 0 : 7,
            .therapistId = 2,
            .officeId = 1,
            .start = at(day),
            .end = at(day, 10),
            .status = QString::fromUtf8(status),
            .blocker = blocker,
            .deleted = deleted};
}
// Each appointment must have an id, since dereferencing an empty optional is undefined. The order
// of the list is kept, so comparisons also check the order.
std::vector<qint64> ids(const std::vector<Appointment>& list) {
    std::vector<qint64> out;
    for (const auto& a : list) out.push_back(*a.id);
    return out;
}
}  // namespace

TEST(PatientWithDetailsTest, CopyWithKeepsTherapistAndNextAppointment) {
    // Only the patient is a required argument of copyWith. A therapist left out is kept, as the
    // first copy shows, and one that is given replaces the old one.
    const PatientWithDetails d{
        .patient = {.id = 7, .firstName = u"Anna"_qs}, .therapist = Therapist{.id = 2}, .nextAppointment = appt(5, 3)};
    const auto copy = d.copyWith(Patient{.id = 7, .firstName = u"Anne"_qs});
    EXPECT_EQ(copy.patient.firstName, u"Anne"_qs);
    EXPECT_EQ(copy.therapist->id, 2);
    EXPECT_EQ(copy.nextAppointment->id, 5);
    EXPECT_EQ(d.copyWith(d.patient, Therapist{.id = 3}).therapist->id, 3);
}

TEST(PrescriptionWithDetailsTest, PlannedAppointmentsAndCopy) {
    const PrescriptionWithDetails d{
        .prescription = {.id = 4},
        .appointments = {appt(1, 1, "canceledByOffice"), appt(2, 2, "canceledByPatient"), appt(3, 3, "canceledLate"),
                         appt(4, 4, "planned"), appt(5, 5, "requested"), appt(6, 6, "completed"),
                         appt(7, 7, "didNotShowUp")},
        .treatments = {Treatment{.id = 9, .name = u"KG"_qs}},
        .treatmentCounts = {{9, 10}},
    };
    // The three cancelled states drop out, among them the late cancellation. A patient who did not
    // show up still counts as planned, so 7 stays.
    EXPECT_EQ(ids(d.allPlannedAppointments()), (std::vector<qint64>{4, 5, 6, 7}));

    const auto copy = d.copyWith({.prescription = Prescription{.id = 5}});
    EXPECT_EQ(copy.prescription.id, 5);
    EXPECT_EQ(copy.appointments.size(), 7u);
    EXPECT_EQ(copy.treatments.size(), 1u);
    EXPECT_EQ(copy.treatmentCounts.at(9), 10);
    // An empty vector is still a given value and clears the treatments; only a member left unset
    // keeps the old ones.
    const auto counts =
        d.copyWith({.treatments = std::vector<Treatment>{}, .treatmentCounts = std::map<qint64, qint64>{{9, 6}}});
    EXPECT_TRUE(counts.treatments.empty());
    EXPECT_EQ(counts.treatmentCounts.at(9), 6);
    EXPECT_EQ(counts.prescription.id, 4);
}

TEST(AppointmentWithDetailsTest, PositionAmongCountedAppointments) {
    // The other entries lie on both sides of 10 March: a cancelled one on the 5th, a blocker on
    // the 4th and a deleted one on the 20th. If the first two counted, isFirst would be false; if
    // the last did, isLast would be.
    const Appointment only = appt(1, 10);
    // Cancelled, deleted and blocker appointments of the same patient change nothing.
    const std::vector<Appointment> others = {only, appt(2, 5, "canceledLate"), appt(3, 4, "planned", true),
                                             appt(4, 20, "planned", false, true)};
    const auto pos = appointmentPosition(only, others);
    EXPECT_TRUE(pos.isFirst);
    EXPECT_TRUE(pos.isLast);

    struct Case {
        Appointment a;
        bool first, last;
    };
    // The list is deliberately out of order, with 11 before 10 at the same start, so the result
    // must come from start time and id, not from the position in the list. The cancelled 13 is the
    // earliest but must not take the first place from 10.
    const std::vector<Appointment> three = {appt(11, 12), appt(10, 12), appt(12, 14), appt(13, 8, "canceledByOffice")};
    const Case cases[] = {
        {appt(10, 12), true, false},  // same start: the lower id first
        {appt(11, 12), false, false},
        {appt(12, 14), false, true},
        {appt(13, 8, "canceledByOffice"), false, false},
        {appt(std::nullopt, 1), false, false},
    };
    // An appointment that does not count itself gets neither flag. That holds for the cancelled 13
    // and for the one without an id, although both start before the others.
    for (const auto& c : cases) {
        const auto p = appointmentPosition(c.a, three);
        EXPECT_EQ(p.isFirst, c.first) << c.a.id.value_or(-1);
        EXPECT_EQ(p.isLast, c.last) << c.a.id.value_or(-1);
    }
}

TEST(AppointmentWithDetailsTest, ComplaintAndSignatureFlags) {
    const std::vector<Complaint> none;
    // The flag clears only when there is a complaint that is neither completed nor deleted. A
    // completed and a deleted one together still leave it set.
    EXPECT_TRUE(anamnesisMissing(none));
    EXPECT_TRUE(anamnesisMissing({Complaint{.isCompleted = true}, Complaint{.deleted = true}}));
    EXPECT_FALSE(anamnesisMissing({Complaint{.isCompleted = true}, Complaint{}}));

    const std::vector<Complaint> complaints = {
        {.id = 1, .createdAt = at(1)}, {.id = 2, .createdAt = at(5), .deleted = true}, {.id = 3, .createdAt = at(9)}};
    // The newest complaint created up to the given time wins, that exact time included, and
    // deleted ones take part: on 6 March it is the deleted 2. At 08:00 on 1 March none exists yet,
    // as the first was created at 09:00.
    EXPECT_EQ(latestPainArea(complaints, at(6))->id, 2);
    EXPECT_EQ(latestPainArea(complaints, at(9))->id, 3);
    EXPECT_FALSE(latestPainArea(complaints, at(1, 8)));

    const CurrentDocumentVersions current{.datenschutz = u"2.0"_qs, .einwilligung = u"1.1"_qs};
    auto sig = [](const char* type, const char* version, int day, bool deleted = false) {
        return PatientSignature{.documentType = QString::fromUtf8(type),
                                .documentVersion = QString::fromUtf8(version),
                                .signedAt = at(day),
                                .deleted = deleted};
    };
    // Both document types need a signature of the current version. One for only one type is not
    // enough, and a deleted signature counts as none.
    EXPECT_FALSE(hasUnsignedDocuments({sig("datenschutz", "2.0", 1), sig("einwilligung", "1.1", 1)}, current));
    EXPECT_TRUE(hasUnsignedDocuments({sig("datenschutz", "2.0", 1)}, current));
    EXPECT_TRUE(hasUnsignedDocuments({sig("datenschutz", "2.0", 1), sig("einwilligung", "1.1", 1, true)}, current));
    // The latest signature by signing time decides.
    EXPECT_TRUE(hasUnsignedDocuments(
        {sig("datenschutz", "2.0", 1), sig("datenschutz", "1.0", 3), sig("einwilligung", "1.1", 1)}, current));
    // Here the outdated version came first and was replaced on 3 March, so nothing is left to
    // sign.
    EXPECT_FALSE(hasUnsignedDocuments(
        {sig("datenschutz", "1.0", 1), sig("datenschutz", "2.0", 3), sig("einwilligung", "1.1", 1)}, current));
}

TEST(AppointmentWithDetailsTest, PrescriptionMailAndRoomFlags) {
    const std::vector<Prescription> prescriptions = {
        {.id = 1, .date = at(1), .scanImageUrl = u"https://x/1.jpg"_qs},
        {.id = 2, .date = at(1), .scanImagePath = u"  "_qs},
        {.id = 3, .scanImagePath = u"p/3.jpg"_qs},
        {.id = 4, .type = u" Orphan "_qs},
        {.id = 5, .deleted = true},
    };
    // Prescription 2 has only blanks as its scan path and 3 has a scan but no date, so both are
    // incomplete. Orphan and deleted prescriptions are never reported, and neither is an id that
    // is unknown or empty.
    const std::pair<std::optional<qint64>, bool> cases[] = {
        {1, false}, {2, true}, {3, true}, {4, false}, {5, false}, {9, false}, {std::nullopt, false}};
    for (const auto& [id, incomplete] : cases)
        EXPECT_EQ(prescriptionIncomplete(id, prescriptions), incomplete) << id.value_or(-1);

    const QSet<qint64> held{5};
    // Two conditions must hold: the id is in the held set, and the patient has an email address
    // that is not blank.
    EXPECT_TRUE(hasHeldMail(Patient{.email = u"a@b.de"_qs}, 5, held));
    EXPECT_FALSE(hasHeldMail(Patient{.email = u"  "_qs}, 5, held));
    EXPECT_FALSE(hasHeldMail(Patient{.email = u"a@b.de"_qs}, 6, held));
    EXPECT_FALSE(hasHeldMail(Patient{}, 5, held));

    Appointment a = appt(1, 1);
    a.roomId = 3;
    const std::vector<Room> rooms = {{.id = 2}, {.id = 3}};
    // The room is returned only when the office has room management switched on; an office that
    // leaves the setting at its default gets none, although room 3 exists.
    EXPECT_EQ(attachedRoom(a, rooms, Office{.roomManagementEnabled = true})->id, 3);
    EXPECT_FALSE(attachedRoom(a, rooms, Office{.roomManagementEnabled = false}));
    EXPECT_FALSE(attachedRoom(a, rooms, Office{}));
}

TEST(AppointmentWithDetailsTest, IndicatorTextsAndCopy) {
    AppointmentWithDetails d{.appointment = appt(1, 1), .patient = blockerPlaceholderPatient()};
    EXPECT_TRUE(d.indicatorTexts().isEmpty());
    // When both position flags are set, one text for the only appointment replaces the separate
    // first and last texts. Five flags therefore give four texts, with the position in front,
    // followed by anamnesis, documents and prescription.
    d.isFirstAppointment = d.isLastAppointment = true;
    d.anamnesisMissing = d.patientHasUnsignedDocuments = d.prescriptionIncomplete = true;
    EXPECT_EQ(d.indicatorTexts(),
              (QStringList{u"Einziger Termin dieses Patienten"_qs, u"Anamnesebogen wurde noch nicht ausgefüllt"_qs,
                           u"Aktuelle Dokumente wurden noch nicht unterschrieben"_qs,
                           u"Rezept ist unvollständig, muss gescannt werden"_qs}));
    d.isLastAppointment = false;
    EXPECT_EQ(d.indicatorTexts().front(), u"Erster Termin dieses Patienten"_qs);
    d.isFirstAppointment = false;
    d.isLastAppointment = true;
    EXPECT_EQ(d.indicatorTexts().front(), u"Letzter Termin dieses Patienten"_qs);

    // Replacing the treatments leaves the computed flags as they were; copyWith does not derive
    // them again.
    const auto copy = d.copyWith({.treatments = std::vector<Treatment>{Treatment{.id = 4}}});
    EXPECT_EQ(copy.treatments.size(), 1u);
    EXPECT_EQ(copy.appointment.id, 1);
    EXPECT_TRUE(copy.isLastAppointment);
    EXPECT_EQ(d.copyWith({.appointment = appt(2, 2)}).appointment.id, 2);
}

TEST(AppointmentWithDetailsTest, BlockerPlaceholderPatient) {
    const Patient& p = blockerPlaceholderPatient();
    // Equal addresses show that each call returns the same shared object, so the reference stays
    // usable after the call.
    EXPECT_EQ(&p, &blockerPlaceholderPatient());
    // The placeholder has no id and belongs to office 0, so it cannot be matched to a patient by
    // id. Its mail settings are all on, but it has no email address.
    EXPECT_FALSE(p.id);
    EXPECT_EQ(p.firstName, u"Freier"_qs);
    EXPECT_EQ(p.lastName, u"Termin"_qs);
    EXPECT_EQ(p.officeId, 0);
    EXPECT_TRUE(p.birthdayGreetingsEnabled && p.appointmentRemindersEnabled && p.reviewRequestsEnabled &&
                p.recallEmailsEnabled && p.newsletterEnabled);
    EXPECT_FALSE(p.coPaymentExempt || p.beihilfe || p.postalDispatch || p.deleted);
    EXPECT_FALSE(p.email || p.therapistId || p.birthDate || p.createdAt || p.gender);
}
