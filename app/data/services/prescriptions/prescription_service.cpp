/*
 * Joins prescriptions with their appointments, their treatments and the count of each treatment,
 * as live streams for the whole list or for one id. The service methods only wire up the source
 * streams and pass their values to the two join functions, which work on plain vectors and touch
 * no service. The stream for the list is shared and kept between calls, while the one for a single
 * id is put together on each call. The two joins differ in how they order treatments, so a change
 * to one should be compared with the other.
 */
#include "data/services/prescriptions/prescription_service.h"

#include "core/share_replay.h"
#include "data/di/service_registry.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <set>
#include <unordered_map>

namespace halvex {

PrescriptionServiceImpl::PrescriptionServiceImpl(ServiceRegistry& registry)
    : PrescriptionServiceImpl(registry.get<UniversalEntityService>(), registry.get<UniversalAssociationService>(),
                              registry.get<UniversalDetailsService>()) {}

PrescriptionServiceImpl::PrescriptionServiceImpl(UniversalEntityService& entities,
                                                 UniversalAssociationService& associations,
                                                 UniversalDetailsService& details)
    : m_entities(entities), m_associations(associations), m_details(details) {}

Stream<PrescriptionService::List> PrescriptionServiceImpl::observePrescriptionsWithDetails() {
    auto prescriptions = m_entities.observe<Prescription>();
    // The cached result is reused only while the entity service hands out a stream with the same
    // state as the one it was built from. Otherwise the cache would go on following the old
    // source.
    if (m_cached && m_source && m_source->state() == prescriptions.state()) return *m_cached;
    // Lets go of the old shared stream before its replacement is stored.
    m_keepAlive.cancel();
    m_source = prescriptions;
    m_cached = shareReplay(buildPrescriptionsWithDetails(prescriptions));
    // A listener that does nothing keeps the shared stream subscribed when no caller is listening,
    // so its latest list stays ready for the next one.
    m_keepAlive = m_cached->listen(nullptr, [](const List&) {});
    return *m_cached;
}

Stream<PrescriptionService::List> PrescriptionServiceImpl::buildPrescriptionsWithDetails(
    const Stream<std::vector<Prescription>>& prescriptions) {
    return m_details.observeList(
        prescriptions,
        std::tuple{m_associations.observe<PrescriptionTreatment>(), m_entities.observe<Appointment>(),
                   m_entities.observe<Treatment>()},
        [](const std::vector<Prescription>& p, const std::vector<PrescriptionTreatment>& l,
           const std::vector<Appointment>& a, const std::vector<Treatment>& t) -> QCoro::Task<List> {
            co_return joinPrescriptionsWithDetails(p, l, a, t);
        });
}

Stream<std::optional<PrescriptionWithDetails>> PrescriptionServiceImpl::observePrescriptionWithDetailsById(qint64 id) {
    return m_details.observeSingle(
        m_entities.observeById<Prescription>(id),
        std::tuple{m_associations.observe<PrescriptionTreatment>(), m_entities.observe<Appointment>(),
                   m_entities.observe<Treatment>()},
        [](const std::optional<Prescription>& p, const std::vector<PrescriptionTreatment>& l,
           const std::vector<Appointment>& a,
           const std::vector<Treatment>& t) -> QCoro::Task<std::optional<PrescriptionWithDetails>> {
            co_return joinPrescriptionWithDetails(p, l, a, t);
        });
}

std::vector<PrescriptionWithDetails> joinPrescriptionsWithDetails(const std::vector<Prescription>& prescriptions,
                                                                  const std::vector<PrescriptionTreatment>& links,
                                                                  const std::vector<Appointment>& appointments,
                                                                  const std::vector<Treatment>& treatments) {
    // The pointers refer to elements of the treatments parameter, which is not changed while the
    // map is in use. Treatments without an id cannot be linked and are left out.
    std::unordered_map<qint64, const Treatment*> byId;
    byId.reserve(treatments.size());
    for (const Treatment& t : treatments)
        if (t.id) byId.emplace(*t.id, &t);

    struct Group {
        std::vector<Appointment> appointments;
        std::vector<Treatment> treatments;
        std::map<qint64, qint64> counts;
    };
    std::unordered_map<qint64, Group> groups;
    for (const PrescriptionTreatment& link : links) {
        const auto t = byId.find(link.treatmentId);
        // A link to an unknown treatment adds neither a treatment nor a count.
        if (t == byId.end()) continue;
        Group& g = groups[link.prescriptionId];
        // Treatments follow the order of the links. They are copied because several prescriptions
        // may use the same one.
        g.treatments.push_back(*t->second);
        g.counts[link.treatmentId] = link.count;
    }
    // Appointments alone also create a group, so a prescription without treatments still gets
    // them.
    for (const Appointment& a : appointments)
        if (a.prescriptionId) groups[*a.prescriptionId].appointments.push_back(a);

    std::vector<PrescriptionWithDetails> out;
    out.reserve(prescriptions.size());
    for (const Prescription& p : prescriptions) {
        // A prescription without an id or without a group stays in the result with empty details,
        // so the output has the same length and order as the input.
        PrescriptionWithDetails d{.prescription = p};
        // Ids are the table's key: each group belongs to one prescription and is handed over.
        if (p.id)
            if (auto g = groups.find(*p.id); g != groups.end()) {
                d.appointments = std::move(g->second.appointments);
                d.treatments = std::move(g->second.treatments);
                d.treatmentCounts = std::move(g->second.counts);
            }
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<PrescriptionWithDetails> joinPrescriptionWithDetails(const std::optional<Prescription>& prescription,
                                                                   const std::vector<PrescriptionTreatment>& links,
                                                                   const std::vector<Appointment>& appointments,
                                                                   const std::vector<Treatment>& treatments) {
    // No prescription gives no result, in contrast to a prescription without details, which is
    // returned with empty lists.
    if (!prescription) return std::nullopt;
    PrescriptionWithDetails d{.prescription = *prescription};
    // Collects the linked ids first, so that one pass over the treatments is enough. The
    // treatments therefore come in the order of their own list, not of the links, and a repeated
    // link does not repeat its treatment.
    std::set<qint64> treatmentIds;
    if (prescription->id) {
        const qint64 id = *prescription->id;
        for (const PrescriptionTreatment& link : links) {
            if (link.prescriptionId != id) continue;
            d.treatmentCounts[link.treatmentId] = link.count;
            treatmentIds.insert(link.treatmentId);
        }
        // An appointment without a prescription has an empty optional, which never equals the id.
        for (const Appointment& a : appointments)
            if (a.prescriptionId == id) d.appointments.push_back(a);
    }
    for (const Treatment& t : treatments)
        if (t.id && treatmentIds.count(*t.id)) d.treatments.push_back(t);
    return d;
}

}  // namespace halvex
