/*
 * Builds therapists from role strings, collects their roles and checks the resulting types and
 * catalogue sections together for each combination.
 */
#include "data/utils/therapist_role_usage.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Roles are one comma-separated string, as in "physiotherapist,sport_therapist"; an empty or
// unknown entry sets no flag.
Therapist withRoles(const char* roles, bool active = true, bool deleted = false) {
    Therapist t;
    t.roles = QString::fromUtf8(roles);
    t.active = active;
    t.deleted = deleted;
    return t;
}

TEST(TherapistRoleUsage, RolesInUseGiveTypesAndCatalogueSections) {
    using T = AppointmentType;
    struct Case {
        const char* name;
        std::vector<Therapist> therapists;
        std::vector<T> appointmentTypes;
        std::vector<T> prescriptionTypes;
        bool treatments, sport, blocks;
    };
    // In "only Heilpraktiker" the two lists part: appointments get heilpraktiker, while
    // prescriptions fall back to physiotherapie. With no role at all, the three sections are on
    // although no flag is set. The deleted sport therapist leaves no trace in types or sections;
    // the inactive one brings both.
    const std::vector<Case> cases{
        {"no therapists", {}, {T::physiotherapie}, {T::physiotherapie}, true, true, true},
        {"therapists without roles", {withRoles(""), withRoles("unknown")}, {T::physiotherapie}, {T::physiotherapie}, true, true, true},
        {"only Heilpraktiker", {withRoles("heilpraktiker")}, {T::heilpraktiker}, {T::physiotherapie}, false, false, true},
        {"only sport", {withRoles("sport_therapist")}, {T::sporttherapie}, {T::sporttherapie}, false, true, false},
        {"physio and sport in one", {withRoles("physiotherapist,sport_therapist")}, {T::physiotherapie, T::sporttherapie},
         {T::physiotherapie, T::sporttherapie}, true, true, false},
        {"all three, order fixed", {withRoles("heilpraktiker"), withRoles("sport_therapist"), withRoles("physiotherapist")},
         {T::physiotherapie, T::sporttherapie, T::heilpraktiker}, {T::physiotherapie, T::sporttherapie}, true, true, true},
        {"a deleted sport therapist does not count", {withRoles("sport_therapist", true, true), withRoles("heilpraktiker")},
         {T::heilpraktiker}, {T::physiotherapie}, false, false, true},
        {"an inactive one does", {withRoles("sport_therapist", false), withRoles("heilpraktiker")},
         {T::sporttherapie, T::heilpraktiker}, {T::sporttherapie}, false, true, true},
    };
    for (const Case& c : cases) {
        const TherapistRoleUsage u = TherapistRoleUsage::fromTherapists(c.therapists);
        EXPECT_EQ(u.appointmentTypes(), c.appointmentTypes) << c.name;
        EXPECT_EQ(u.prescriptionTypes(), c.prescriptionTypes) << c.name;
        // The sections follow the flags, not the type lists: a fallback to physiotherapie does not
        // switch treatments on when another role is in use.
        EXPECT_EQ(u.usesTreatments(), c.treatments) << c.name;
        EXPECT_EQ(u.usesSportTherapies(), c.sport) << c.name;
        EXPECT_EQ(u.usesServiceBlocks(), c.blocks) << c.name;
    }
}

}  // namespace
}  // namespace halvex
