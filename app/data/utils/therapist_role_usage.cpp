/*
 * Gathers the roles of a practice's therapists into three flags and derives the offered
 * appointment and prescription types from them. The type lists keep a fixed order, whatever the
 * order of the therapists, and are never empty.
 */
#include "data/utils/therapist_role_usage.h"

namespace halvex {

TherapistRoleUsage TherapistRoleUsage::fromTherapists(const std::vector<Therapist>& therapists) {
    TherapistRoleUsage usage;
    for (const Therapist& t : therapists) {
        if (t.deleted) continue;
        // Or-ing keeps a flag set by an earlier therapist and lets one therapist with several
        // roles set more than one.
        usage.hasPhysiotherapist |= t.isPhysiotherapist();
        usage.hasSportTherapist |= t.isSportTherapist();
        usage.hasHeilpraktiker |= t.isHeilpraktiker();
    }
    return usage;
}

std::vector<AppointmentType> TherapistRoleUsage::appointmentTypes() const {
    std::vector<AppointmentType> out;
    if (hasPhysiotherapist) out.push_back(AppointmentType::physiotherapie);
    if (hasSportTherapist) out.push_back(AppointmentType::sporttherapie);
    if (hasHeilpraktiker) out.push_back(AppointmentType::heilpraktiker);
    if (out.empty()) out.push_back(AppointmentType::physiotherapie);
    return out;
}

std::vector<AppointmentType> TherapistRoleUsage::prescriptionTypes() const {
    std::vector<AppointmentType> out;
    if (hasPhysiotherapist) out.push_back(AppointmentType::physiotherapie);
    if (hasSportTherapist) out.push_back(AppointmentType::sporttherapie);
    // Also reached when heilpraktiker is the only role in use: appointmentTypes() then gives
    // heilpraktiker, this list physiotherapie.
    if (out.empty()) out.push_back(AppointmentType::physiotherapie);
    return out;
}

}  // namespace halvex
