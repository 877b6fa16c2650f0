/*
 * Checks the map made from a patient and the initials taken from it, with and without a picture.
 */
#include "ui/shared/views/patient/patient_view_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(PatientViewRules, ThePatientAsTheAvatarReadsIt) {
    Patient p;
    p.id = 42;
    p.firstName = u"ßabine"_qs;
    p.lastName = u"öztürk"_qs;
    QVariantMap view = patientForView(p);
    EXPECT_EQ(view.value(u"id"_qs).toLongLong(), 42);
    EXPECT_EQ(view.value(u"imageUrl"_qs).toString(), QString());  // no picture: the initials at once
    PatientViewRules rules;
    // ß stays as it is, although its full upper case would be "SS", while ö becomes Ö.
    EXPECT_EQ(rules.initials(view), u"ßÖ"_qs);
    EXPECT_EQ(rules.initials(QVariant()), QString());
    p.imageUrl = u"asset://assets/images/demo/therapeutin.webp"_qs;
    EXPECT_EQ(patientForView(p).value(u"imageUrl"_qs).toString(), *p.imageUrl);
}

}  // namespace
}  // namespace halvex
