// The lock of a billed prescription over its appointments: an appointment neither leaves a billed
// prescription nor joins one, for any role; its other columns stay writable.
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// An invoice turns one of three prescriptions of the same patient into the billed one. The same
// three moves are then tried by an admin and by a user with the therapist role, and both must get
// the identical refusal, which shows that the lock does not depend on the role. Reading the rows
// back afterwards shows that the refused updates changed nothing.
TEST(BilledLockITest, AnAppointmentNeitherLeavesNorJoinsABilledPrescription) {
    const Practice practice = createPractice(u"Praxis Abrechnungssperre"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    TestClient therapistUser = signedIn(addPracticeUser(practice.officeId, u"therapist"_qs));
    const qint64 therapist = addTherapist(practice, u"Tina"_qs, u"Test"_qs);
    const qint64 patient = addPatientRow(*admin, practice.officeId, "Erika", "Mustermann");
    // The row is taken by value, so the practice id can be added without touching the caller's
    // object. The id of the new row is read from the single row the insert returns.
    auto insert = [&](const char* table, Json row) {
        row["office_id"] = practice.officeId;
        return await(admin->from(QString::fromLatin1(table)).insert(row).select().single().rows())["id"].get<qint64>();
    };
    const qint64 billed = insert("prescription", {{"patient_id", patient}});
    const qint64 open = insert("prescription", {{"patient_id", patient}});
    const qint64 other = insert("prescription", {{"patient_id", patient}});
    int day = 1;
    // Each call takes the next day, the first "2031-03-01" and the second "2031-03-02", so the
    // therapist's appointments never overlap. The day is padded to two digits to keep the
    // timestamp valid, which holds for up to 31 calls.
    auto appointment = [&](qint64 prescription) {
        const std::string start = "2031-03-" + QString::number(day++).rightJustified(2, u'0').toStdString();
        return insert("appointment", {{"patient_id", patient}, {"therapist_id", therapist}, {"prescription_id", prescription},
                                      {"start", start + "T09:00:00Z"}, {"end", start + "T09:30:00Z"}});
    };
    // Both appointments have to exist before the invoice does: once the prescription is billed,
    // attaching one to it is refused, as the third move below expects.
    const qint64 onBilled = appointment(billed);
    const qint64 onOpen = appointment(open);
    insert("invoice", {{"patient_id", patient}, {"prescription_id", billed}, {"status", "issued"}, {"total_cents", 9000}});

    struct Move {
        const char* what;
        qint64 appointment;
        // Held as Json so that nullptr is sent as a JSON null, which detaches the appointment,
        // while the other moves send an id.
        Json to;
        // The id the message must name. It is the billed prescription whether the appointment
        // would leave it or join it.
        qint64 lockedPrescription;
    };
    const std::vector<Move> moves{
        {"off the billed prescription", onBilled, nullptr, billed},
        {"to another prescription", onBilled, open, billed},
        {"onto the billed prescription", onOpen, billed, billed},
    };
    for (TestClient* user : {&admin, &therapistUser}) {
        for (const Move& m : moves) {
            SCOPED_TRACE(m.what);
            const BackendException e = backendFailure([&] {
                await((*user)->from(u"appointment"_qs).update({{"prescription_id", m.to}}).eq(u"id"_qs, m.appointment).execute());
            });
            EXPECT_EQ(e.status, 409) << "a refusal of the request, not a fault of the server";
            // 55000 is PostgreSQL's "object not in prerequisite state".
            EXPECT_EQ(e.code, u"55000"_qs);
            EXPECT_EQ(e.message, u"prescription %1 is billed"_qs.arg(m.lockedPrescription));
            EXPECT_EQ(e.hint, u"prescription_billed"_qs);
        }
    }
    EXPECT_EQ(readRow("appointment", onBilled)["prescription_id"], billed);
    EXPECT_EQ(readRow("appointment", onOpen)["prescription_id"], open);

    // Between prescriptions that are not billed, and in the other columns, appointments stay writable.
    await(admin->from(u"appointment"_qs).update({{"prescription_id", other}}).eq(u"id"_qs, onOpen).execute());
    EXPECT_EQ(readRow("appointment", onOpen)["prescription_id"], other);
    // Written by the therapist on the appointment that is still attached to the billed
    // prescription; the update leaves prescription_id out.
    await(therapistUser->from(u"appointment"_qs).update({{"home_visit", true}}).eq(u"id"_qs, onBilled).execute());
    EXPECT_EQ(readRow("appointment", onBilled)["home_visit"], true);
}

}  // namespace
}  // namespace halvex
