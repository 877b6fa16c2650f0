#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/treatment_links.h"

#include <optional>
#include <vector>

namespace halvex {

class ServiceRegistry;
class UniversalEntityService;
class UniversalAssociationService;
class UniversalDetailsService;

// The one place where prescriptions are joined with their appointments, treatments and prescribed
// counts, read from the local cache. Writes nothing.
class PrescriptionService {
public:
    virtual ~PrescriptionService() = default;

    using List = std::vector<PrescriptionWithDetails>;

    // One shared stream of all live prescriptions, replaying the latest list; the same object for every
    // caller as long as the sync engine hands out the same prescription stream.
    virtual Stream<List> observePrescriptionsWithDetails() = 0;
    // A new stream per call: the joined prescription on every change, none while it is missing or deleted.
    virtual Stream<std::optional<PrescriptionWithDetails>> observePrescriptionWithDetailsById(qint64 id) = 0;
};

class PrescriptionServiceImpl : public PrescriptionService {
public:
    // Looks the three sync services up in the registry.
    explicit PrescriptionServiceImpl(ServiceRegistry& registry);
    PrescriptionServiceImpl(UniversalEntityService& entities, UniversalAssociationService& associations,
                            UniversalDetailsService& details);

    Stream<List> observePrescriptionsWithDetails() override;
    Stream<std::optional<PrescriptionWithDetails>> observePrescriptionWithDetailsById(qint64 id) override;

private:
    Stream<List> buildPrescriptionsWithDetails(const Stream<std::vector<Prescription>>& prescriptions);

    UniversalEntityService& m_entities;
    UniversalAssociationService& m_associations;
    UniversalDetailsService& m_details;
    std::optional<Stream<List>> m_cached;
    std::optional<Stream<std::vector<Prescription>>> m_source;
    Subscription m_keepAlive;
};

// The join of the shared list, linear in the sizes of the lists: treatments indexed by id, links and
// appointments grouped by prescription id in one pass each. A link to a missing treatment is left out
// entirely; two links to one treatment list it twice with the later count.
std::vector<PrescriptionWithDetails> joinPrescriptionsWithDetails(const std::vector<Prescription>& prescriptions,
                                                                  const std::vector<PrescriptionTreatment>& links,
                                                                  const std::vector<Appointment>& appointments,
                                                                  const std::vector<Treatment>& treatments);

// The join of one prescription: treatments in catalogue order and each once; the count of a link to a
// missing treatment stays. None for a missing prescription.
std::optional<PrescriptionWithDetails> joinPrescriptionWithDetails(const std::optional<Prescription>& prescription,
                                                                   const std::vector<PrescriptionTreatment>& links,
                                                                   const std::vector<Appointment>& appointments,
                                                                   const std::vector<Treatment>& treatments);

}  // namespace halvex
