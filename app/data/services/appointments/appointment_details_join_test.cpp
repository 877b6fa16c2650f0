// The join of the appointment read model over plain lists: first/last, flags, pain area and what is left out.
#include "data/services/appointments/appointment_details_join.h"

#include "data/services/documents/practice_documents.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Local time in December 2026, so the tests need to give only day and hour.
Timestamp at(int day, int hour, int minute = 0) {
    return Timestamp::localFromParts(QDate(2026, 12, day), QTime(hour, minute));
}

// A half-hour appointment with therapist 1, who exists in Lists: appt(1, 10, 3, 9) runs on day 3
// from 9:00 to 9:30 for patient 10.
Appointment appt(std::optional<qint64> id, qint64 patient, int day, int hour, QString status = u"planned"_qs) {
    Appointment a;
    a.id = id;
    a.patientId = patient;
    a.therapistId = 1;
    a.officeId = 7;
    a.start = at(day, hour);
    a.end = at(day, hour, 30);
    a.status = std::move(status);
    return a;
}

// The smallest set of lists from which an appointment can be joined: one therapist, patients 10
// and 11, one practice. Everything else starts empty, so each test adds just what its flags depend
// on.
struct Lists {
    std::vector<Appointment> appointments;
    std::vector<Therapist> therapists{Therapist{.id = 1, .firstName = u"Tom"_qs, .lastName = u"Lind"_qs}};
    std::vector<Patient> patients;
    std::vector<AppointmentTreatment> links;
    std::vector<Treatment> treatments;
    std::vector<Complaint> complaints;
    std::vector<OfficeDocument> documents;
    std::vector<PatientSignature> signatures;
    std::vector<Prescription> prescriptions;
    std::vector<Room> rooms;
    std::vector<Office> offices{Office{.id = 7, .name = u"Praxis Nord"_qs}};
    std::vector<SentEmail> mails;

    Lists() {
        for (qint64 id : {10, 11}) {
            Patient p;
            p.id = id;
            p.firstName = u"P"_qs + QString::number(id);
            p.lastName = u"Muster"_qs;
            // Both patients start with an address, so the held-mail flag depends on the mails
            // until a test blanks it.
            p.email = u"p@example.org"_qs;
            patients.push_back(p);
        }
    }
    std::vector<AppointmentWithDetails> join() const {
        // The inputs are filled by position, so this order has to follow the members of
        // AppointmentJoinInputs.
        return joinAppointmentsWithDetails({appointments, therapists, patients, links, treatments, complaints,
                                            documents, signatures, prescriptions, rooms, offices, mails});
    }
    // Throws if the appointment was left out, which fails the test instead of reading another
    // entry. The reference points into out, so out has to outlive it.
    const AppointmentWithDetails& of(const std::vector<AppointmentWithDetails>& out, qint64 id) const {
        for (const auto& d : out)
            if (d.appointment.id == id) return d;
        throw std::logic_error("missing");
    }
};

TEST(AppointmentDetailsJoin, FirstAndLastAmongCountedAppointments) {
    struct Case {
        const char* name;
        std::vector<Appointment> appointments;
        std::map<qint64, std::pair<bool, bool>> expected;  // id → first, last
    };
    // The blocker at 7:00 and the deleted one at 8:00 on day 1 come before the other appointments
    // of their case. If either counted, id 1 would lose its first flag.
    Appointment blocker = appt(9, 10, 1, 7);
    blocker.blocker = true;
    Appointment deleted = appt(8, 10, 1, 8);
    deleted.deleted = true;
    const std::vector<Case> cases = {
        {"only one", {appt(1, 10, 3, 9)}, {{1, {true, true}}}},
        {"equal start: lower id first",
         {appt(2, 10, 3, 9), appt(1, 10, 3, 9)},
         {{1, {true, false}}, {2, {false, true}}}},
        {"no id is neither and still takes the place",
         {appt(std::nullopt, 10, 1, 9), appt(1, 10, 3, 9)},
         {{1, {false, true}}}},
        {"cancelled, deleted and blocker do not count",
         {appt(3, 10, 1, 9, u"canceledByPatient"_qs), appt(4, 10, 2, 9, u"canceledLate"_qs), deleted, blocker,
          appt(1, 10, 3, 9)},
         {{1, {true, true}}, {3, {false, false}}, {4, {false, false}}, {9, {false, false}}}},
        {"not shown and requested count",
         {appt(5, 10, 1, 9, u"didNotShowUp"_qs), appt(1, 10, 3, 9), appt(6, 10, 5, 9, u"requested"_qs)},
         {{5, {true, false}}, {1, {false, false}}, {6, {false, true}}}},
        {"per patient", {appt(1, 10, 3, 9), appt(2, 11, 1, 9)}, {{1, {true, true}}, {2, {true, true}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New lists for each case, so no appointment carries over into the next one.
        Lists l;
        l.appointments = c.appointments;
        const auto out = l.join();
        // Checks only the ids a case names; the appointment without id cannot be named and shows
        // itself through the flags of the others.
        for (const auto& [id, fl] : c.expected) {
            EXPECT_EQ(l.of(out, id).isFirstAppointment, fl.first) << id;
            EXPECT_EQ(l.of(out, id).isLastAppointment, fl.second) << id;
        }
    }
}

// The blocker carries the id of the existing patient 10, so the placeholder name proves that this
// patient is not looked up. Patient 10 has no complaint and no signature, which would set two
// flags on a normal appointment.
TEST(AppointmentDetailsJoin, BlockersCarryThePlaceholderAndNoFlags) {
    Lists l;
    Appointment b = appt(1, 10, 3, 9);
    b.blocker = true;
    b.roomId = 4;
    // A room appears only with room management on and a room of that id in the list, so the test
    // sets up both.
    l.offices[0].roomManagementEnabled = true;
    l.rooms = {Room{.id = 4, .name = u"Raum 1"_qs, .officeId = 7}};
    l.appointments = {b};
    const auto out = l.join();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].patient.firstName, u"Freier"_qs);
    EXPECT_EQ(out[0].patient.lastName, u"Termin"_qs);
    EXPECT_FALSE(out[0].patient.id);
    EXPECT_FALSE(out[0].anamnesisMissing || out[0].patientHasUnsignedDocuments || out[0].isFirstAppointment ||
                 out[0].isLastAppointment || out[0].prescriptionIncomplete || out[0].hasHeldMail);
    EXPECT_FALSE(out[0].painArea);
    ASSERT_TRUE(out[0].room);
    EXPECT_EQ(out[0].room->name, u"Raum 1"_qs);
}

// Only id 1 has both records. Id 2 and blocker 3 name therapist 99, who is not in the list, and id
// 4 names the unknown patient 55. A blocker is excused from having a patient but not from having a
// therapist.
TEST(AppointmentDetailsJoin, RecordsThatAreMissingLeaveTheAppointmentOut) {
    Lists l;
    Appointment noTherapist = appt(2, 10, 3, 9);
    noTherapist.therapistId = 99;
    Appointment blockerNoTherapist = noTherapist;
    blockerNoTherapist.id = 3, blockerNoTherapist.blocker = true;
    l.appointments = {appt(1, 10, 3, 8), noTherapist, blockerNoTherapist, appt(4, 55, 3, 9)};
    const auto out = l.join();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].appointment.id, 1);
}

TEST(AppointmentDetailsJoin, PainAreaAnamnesisAndTreatmentsInLinkOrder) {
    Lists l;
    l.appointments = {appt(1, 10, 3, 9)};
    // Created exactly at the end of the appointment, 9:30, which still qualifies because the limit
    // is inclusive.
    Complaint atEnd{.id = 1, .patientId = 10, .isCompleted = true, .createdAt = at(3, 9, 30)};
    // One minute past the end: newer than the other complaint and sorted ahead of it, yet passed
    // over.
    Complaint later{.id = 2, .patientId = 10, .createdAt = at(3, 9, 31)};
    later.deleted = true;
    l.complaints = {later, atEnd};
    l.treatments = {Treatment{.id = 5, .name = u"KG"_qs}, Treatment{.id = 6, .name = u"MT"_qs}};
    // The links name 6, 77 and 5. No treatment 77 exists, so that link is skipped, and the result
    // is MT before KG although the treatment list has them the other way round.
    l.links = {AppointmentTreatment{.appointmentId = 1, .treatmentId = 6},
               AppointmentTreatment{.appointmentId = 1, .treatmentId = 77},
               AppointmentTreatment{.appointmentId = 1, .treatmentId = 5}};
    auto out = l.join();
    ASSERT_TRUE(out[0].painArea);
    EXPECT_EQ(out[0].painArea->id, 1);
    EXPECT_TRUE(out[0].anamnesisMissing);  // a completed and a deleted complaint are no open one
    ASSERT_EQ(out[0].treatments.size(), 2u);
    EXPECT_EQ(out[0].treatments[0].name, u"MT"_qs);
    EXPECT_EQ(out[0].treatments[1].name, u"KG"_qs);

    // An open complaint counts for the anamnesis whatever its date, while the pain area looks at
    // the creation time. Day 4 is after the appointment on day 3, so only the first of the two
    // changes.
    l.complaints.push_back(Complaint{.id = 3, .patientId = 10, .createdAt = at(4, 9)});
    out = l.join();
    EXPECT_FALSE(out[0].anamnesisMissing);
    EXPECT_EQ(out[0].painArea->id, 1);  // created after the end
}

TEST(AppointmentDetailsJoin, DocumentPrescriptionMailAndRoomFlags) {
    Lists l;
    const std::optional<Office> office = l.offices[0];
    // Taken from the same function the join uses, with the same empty document list and the same
    // office, so the expected versions follow the texts instead of being fixed here.
    const QString privacy = practiceDocumentVersionFor(u"datenschutz"_qs, {}, office);
    const QString consent = practiceDocumentVersionFor(u"einwilligung"_qs, {}, office);
    // All signatures belong to patient 10; patient 11 stays without any.
    auto sig = [](qint64 id, QString kind, QString version, int day) {
        PatientSignature s;
        s.id = id, s.patientId = 10, s.documentType = std::move(kind), s.documentVersion = std::move(version);
        s.signedAt = at(day, 9);
        return s;
    };
    // An older privacy version signed later than the current one wins: unsigned.
    l.signatures = {sig(1, u"einwilligung"_qs, consent, 1), sig(2, u"datenschutz"_qs, privacy, 1),
                    sig(3, u"datenschutz"_qs, u"ds-00000000"_qs, 2)};

    // Three prescriptions for three outcomes: 20 has a scan but no date and is incomplete, 21 is
    // an orphan and is never reported, 22 has both and is complete.
    Prescription scanNoDate;
    scanNoDate.id = 20, scanNoDate.scanImagePath = u"a/b.pdf"_qs;
    Prescription orphan;
    orphan.id = 21, orphan.type = u"orphan"_qs;
    Prescription complete = scanNoDate;
    complete.id = 22, complete.date = at(1, 0);
    l.prescriptions = {scanNoDate, orphan, complete};
    Appointment a1 = appt(1, 10, 3, 9), a2 = appt(2, 10, 4, 9), a3 = appt(3, 11, 3, 9), a4 = appt(4, 11, 4, 9);
    // Appointment 4 gets no prescription, which must not count as an incomplete one.
    a1.prescriptionId = 20, a2.prescriptionId = 21, a3.prescriptionId = 22;
    a1.roomId = 4;
    l.rooms = {Room{.id = 4, .name = u"Raum 1"_qs}};
    // This is patient 11, whose address is empty once trimmed.
    l.patients[1].email = u"  "_qs;
    SentEmail held;
    held.status = u"pending"_qs, held.provider = u"resend"_qs;
    // Names appointment 1 as a number and 3 as a string. Appointment 2 is not named, so its flag
    // stays false although its patient has an address.
    held.metadata = Json{{"hold_kind", "appointment_changes"}, {"appointment_ids", {1, "3"}}};
    l.mails = {held};
    l.appointments = {a1, a2, a3, a4};

    auto out = l.join();
    EXPECT_TRUE(l.of(out, 1).patientHasUnsignedDocuments);
    EXPECT_TRUE(l.of(out, 3).patientHasUnsignedDocuments);  // no signature at all
    EXPECT_TRUE(l.of(out, 1).prescriptionIncomplete);
    EXPECT_FALSE(l.of(out, 2).prescriptionIncomplete);
    EXPECT_FALSE(l.of(out, 3).prescriptionIncomplete);
    EXPECT_FALSE(l.of(out, 4).prescriptionIncomplete);
    EXPECT_TRUE(l.of(out, 1).hasHeldMail);
    EXPECT_FALSE(l.of(out, 3).hasHeldMail);  // blank address
    EXPECT_FALSE(l.of(out, 2).hasHeldMail);
    EXPECT_FALSE(l.of(out, 1).room);  // room management off

    // Signed on day 3, after the old version of day 2, so the latest privacy signature is the
    // current one again and, with the consent from day 1, the patient counts as signed.
    l.signatures.push_back(sig(4, u"datenschutz"_qs, privacy, 3));
    l.offices[0].roomManagementEnabled = true;
    // The provider is the only thing changed in the mail, and with it the mail no longer counts as
    // held.
    l.mails[0].provider = u"letter"_qs;
    out = l.join();
    EXPECT_FALSE(l.of(out, 1).patientHasUnsignedDocuments);
    EXPECT_TRUE(l.of(out, 1).room);
    EXPECT_FALSE(l.of(out, 1).hasHeldMail);

    // The practice's phone number fills the privacy text: a new version, so signed becomes unsigned.
    l.offices[0].phoneNumber = u"040 123"_qs;
    out = l.join();
    EXPECT_TRUE(l.of(out, 1).patientHasUnsignedDocuments);
}

// The kept join against a join from scratch after each step: what it takes over must be what it would
// have built, and it builds again only what changed.
TEST(AppointmentDetailsJoin, KeptJoinEqualsAFreshOneAndRejoinsOnlyChanges) {
    // Turns a result into text so that two joins compare as a whole and a failure prints readable
    // lines. Only what is written here is compared, so a new flag has to be added to this text to
    // be covered.
    auto summary = [](const std::vector<AppointmentWithDetails>& out) {
        QStringList lines;
        for (const auto& d : out) {
            QStringList t;
            for (const auto& tr : d.treatments) t << tr.name;
            // A missing id prints as 0 and a missing pain area as -1, which keeps it apart from
            // the ids used here.
            lines << QString::number(d.appointment.id.value_or(0)) + u' ' + d.patient.firstName + u' ' +
                         d.appointment.note.value_or(QString()) + u' ' + d.appointment.start.toIsoUtc() + u' ' +
                         t.join(u',') + u' ' + QString::number(d.painArea ? d.painArea->id.value_or(0) : -1) +
                         u' ' + QString::number(d.isFirstAppointment) + QString::number(d.isLastAppointment) +
                         QString::number(d.anamnesisMissing) + QString::number(d.patientHasUnsignedDocuments) +
                         QString::number(d.prescriptionIncomplete) + QString::number(d.hasHeldMail);
        }
        return lines.join(u'\n');
    };
    Lists l;
    l.appointments = {appt(1, 10, 3, 9), appt(2, 10, 4, 9), appt(3, 11, 3, 9), appt(4, 11, 5, 9)};
    l.treatments = {Treatment{.id = 5, .name = u"KG"_qs}};
    l.links = {AppointmentTreatment{.appointmentId = 2, .treatmentId = 5}};
    l.complaints = {Complaint{.id = 1, .patientId = 11, .createdAt = at(1, 9)}};
    // One joiner lives through all steps, so each step tests what it carried over from the one
    // before.
    AppointmentDetailsJoiner kept;
    ASSERT_EQ(summary(kept.join({l.appointments, l.therapists, l.patients, l.links, l.treatments, l.complaints,
                                 l.documents, l.signatures, l.prescriptions, l.rooms, l.offices, l.mails})),
              summary(l.join()));
    // The first join has nothing to take over and builds all four.
    EXPECT_EQ(kept.rejoined(), 4u);

    // The steps build on each other: each changes the lists the previous one left, so their order
    // and the expected counts belong together.
    const struct {
        const char* name;
        std::function<void(Lists&)> change;
        bool related;
        std::size_t rejoined;
    } steps[] = {
        {"nothing changed", [](Lists&) {}, false, 0},
        {"a note", [](Lists& l) { l.appointments[1].note = u"Knie"_qs; }, false, 1},
        {"moved before the first: the flags of the others follow",
         [](Lists& l) { l.appointments[1].start = at(1, 9), l.appointments[1].end = at(1, 9, 30); }, false, 1},
        {"cancelled", [](Lists& l) { l.appointments[2].status = u"canceledByPatient"_qs; }, false, 1},
        {"a new one and one gone",
         [](Lists& l) {
             // Drops id 1 and adds id 5, leaving 2, 3, 4 and 5. Only 5 is built; a removed
             // appointment costs nothing.
             l.appointments.erase(l.appointments.begin());
             l.appointments.push_back(appt(5, 11, 6, 9));
         },
         false, 1},
        {"a placeholder without id", [](Lists& l) { l.appointments.push_back(appt(std::nullopt, 10, 7, 9)); }, false, 1},
        {"a patient renamed", [](Lists& l) { l.patients[0].firstName = u"Paula"_qs; }, true, 5},
        {"a complaint opened", [](Lists& l) { l.complaints.push_back(Complaint{.id = 2, .patientId = 10, .createdAt = at(1, 8)}); },
         true, 5},
    };
    // The placeholder without id makes five appointments, hence the 5 in both related steps after
    // it. It is built on each join, so a later step without a related change would have to count
    // it as well.
    for (const auto& step : steps) {
        step.change(l);
        // Has to come before the join. Without it the joiner would answer from its copies and
        // still show the old first name after the rename.
        if (step.related) kept.relatedChanged();
        const auto out = kept.join({l.appointments, l.therapists, l.patients, l.links, l.treatments, l.complaints,
                                    l.documents, l.signatures, l.prescriptions, l.rooms, l.offices, l.mails});
        // The moved and the cancelled appointment also change flags of others: moving id 2 to day
        // 1 turns id 1 from first into last, although only id 2 is built again.
        EXPECT_EQ(summary(out), summary(l.join())) << step.name;
        EXPECT_EQ(kept.rejoined(), step.rejoined) << step.name;
    }
}

}  // namespace
}  // namespace halvex
