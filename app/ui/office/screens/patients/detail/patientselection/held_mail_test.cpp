// Which held mail an appointment or a patient opens.
#include "ui/office/screens/patients/detail/patientselection/held_mail.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The address, provider and metadata keys are the same for every mail, so the mails differ in id,
// kind, patient, appointment ids and status.
SentEmail held(qint64 id, const char* kind, qint64 patient, Json appointments, const char* status = "pending") {
    return SentEmail{.id = id, .patientId = patient, .recipientEmail = u"lena@berg.example"_qs, .status = QString::fromLatin1(status),
                     .provider = u"resend"_qs, .metadata = Json{{"hold_kind", kind}, {"appointment_ids", appointments}}};
}

TEST(HeldMail, TheNewestHeldAppointmentMailOfTheAppointmentOrPatientOpens) {
    // Newest first, as the cache gives them.
    const std::vector<SentEmail> mails = {
        held(9, "recall", 1, Json::array({5})),                        // no appointment kind
        held(8, "appointment_changes", 1, Json::array({5}), "sent"),   // no longer held
        held(7, "appointment_changes", 1, Json::array({"5", 6})),
        held(6, "new_appointments", 1, Json::array({5})),
        held(5, "new_appointments", 2, Json::array({4})),
    };
    // Four mails name appointment 5. Mail 9 fails on its kind and mail 8 on its status, so 7 is
    // the first match and 6 comes too late. Mail 7 holds the id as the text "5" next to the number
    // 6, so both forms must be read.
    EXPECT_EQ(heldAppointmentMailFor(mails, 5)->id, 7);
    EXPECT_EQ(heldAppointmentMailFor(mails, 4)->id, 5);
    EXPECT_FALSE(heldAppointmentMailFor(mails, 3).has_value());
    EXPECT_EQ(heldAppointmentMailForPatient(mails, 1)->id, 7);
    EXPECT_EQ(heldAppointmentMailForPatient(mails, 2)->id, 5);
    EXPECT_FALSE(heldAppointmentMailForPatient(mails, 3).has_value());

    // The mail carries the address but no name, so the name passed in fills both patientName and
    // the one entry of recipientNames.
    const SentEmailDetailRouteArgs args = heldMailDetailArgs(mails[2], u"Lena Berg"_qs);
    EXPECT_EQ(args.patientName, u"Lena Berg");
    EXPECT_EQ(args.recipientNames, std::vector<QString>{u"Lena Berg"_qs});
    EXPECT_EQ(args.recipientEmails, std::vector<QString>{u"lena@berg.example"_qs});
    EXPECT_FALSE(args.isCollective);
    EXPECT_FALSE(args.isPersonalized);
}

}  // namespace
}  // namespace halvex
