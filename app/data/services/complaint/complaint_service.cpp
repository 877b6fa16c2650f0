/*
 * Carries a patient's complaints between the backend and the local cache. Creating, completing and
 * deleting go through the entity service, while loading queries the backend itself and hands the
 * rows to the DAO. The observing methods read only from the DAO and send no request. Creating and
 * loading catch exceptions and turn them into an empty result; the two field updates have no catch
 * of their own.
 */
#include "data/services/complaint/complaint_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/complaint_dao.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"

#include <exception>

namespace halvex {

// The arguments are taken by value because the coroutine goes on after a suspension, when
// references to the caller's objects might no longer be valid.
QCoro::Task<std::optional<Complaint>> ComplaintServiceImpl::create(QString complaintDuration, QString description,
                                                                   qint64 officeId, QStringList painCharacter,
                                                                   qint64 painLevel, qint64 patientId, Json data,
                                                                   bool operated) {
    const QString patient = QString::number(patientId);
    debugLog(u"➕ Creating complaint for patient "_qs + patient + u"..."_qs);
    // No id is set; it is read from the stored row. Data that is not a JSON object, such as null
    // or a list, is replaced by an empty object.
    Complaint complaint{.patientId = patientId,
                        .officeId = officeId,
                        .description = std::move(description),
                        .complaintDuration = std::move(complaintDuration),
                        .painLevel = painLevel,
                        .painCharacter = std::move(painCharacter),
                        .data = data.is_object() ? std::move(data) : Json::object(),
                        .isCompleted = false,
                        .operated = operated,
                        .createdAt = Clock::nowUtc(),
                        .deleted = false};
    // Declared outside the try block so that an exception and an empty result end in the same log
    // line and the same return below.
    std::optional<Complaint> stored;
    QString failure;
    try {
        // Backend first, then the returned row into the cache; a failure is logged there and gives none.
        stored = co_await m_entities.add(std::move(complaint));
        if (!stored) failure = u"the backend stored no row"_qs;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!stored) {
        debugLog(u"❌ Failed to create complaint for patient "_qs + patient + u": "_qs + failure);
        co_return std::nullopt;
    }
    debugLog(u"✅ Created complaint "_qs + (stored->id ? QString::number(*stored->id) : u"null"_qs) +
             u" for patient "_qs + patient + u'.');
    co_return stored;
}

// Rows known only to the backend appear here once loadForPatient() has put them into the cache.
Stream<std::vector<Complaint>> ComplaintServiceImpl::observeForPatient(qint64 patientId) {
    return m_dao.observeByPatientId(patientId);
}

QCoro::Task<std::vector<Complaint>> ComplaintServiceImpl::loadForPatient(qint64 patientId) {
    const QString patient = QString::number(patientId);
    debugLog(u"⬇️ Loading complaints for patient "_qs + patient + u"..."_qs);
    std::vector<Complaint> complaints;
    QString failure;
    try {
        const Json rows = co_await m_client.from(u"pain_areas"_qs)
                              .select()
                              .eq(u"patient_id"_qs, patientId)
                              .eq(u"deleted"_qs, false)
                              .order(u"created_at"_qs, false, false)
                              .rows();
        // An answer that is not a list counts as no rows. If one row cannot be converted, the
        // exception ends the load before anything is written to the cache.
        for (const auto& row : rows.is_array() ? rows : Json::array()) complaints.push_back(Complaint::fromJson(row));
        // An empty answer writes nothing. A failing cache write also counts as a failed load: the
        // rows already received are not returned.
        if (!complaints.empty()) co_await m_dao.insertAll(complaints);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The caller gets the same empty list for a failure and for a patient without complaints; only
    // the log tells them apart.
    if (!failure.isEmpty()) {
        debugLog(u"❌ Failed to load complaints for patient "_qs + patient + u": "_qs + failure);
        co_return {};
    }
    debugLog(u"✅ Loaded "_qs + QString::number(complaints.size()) + u" complaints for patient "_qs + patient + u'.');
    co_return complaints;
}

QCoro::Task<bool> ComplaintServiceImpl::markCompleted(qint64 complaintId, bool completed) {
    debugLog(u"✏️ Marking complaint "_qs + QString::number(complaintId) + u" as completed="_qs +
             (completed ? u"true"_qs : u"false"_qs) + u"..."_qs);
    // Only this one field is sent, so other fields of the row are not overwritten with older
    // values.
    co_return co_await m_entities.updateFields<Complaint>(complaintId, Json{{"is_completed", completed}});
}

QCoro::Task<bool> ComplaintServiceImpl::softDelete(qint64 complaintId) {
    debugLog(u"🗑️ Soft-deleting complaint "_qs + QString::number(complaintId) + u"..."_qs);
    // The row is only flagged; loadForPatient() then leaves it out through its filter on
    // "deleted".
    co_return co_await m_entities.updateFields<Complaint>(complaintId, Json{{"deleted", true}});
}

Stream<std::vector<PainArea>> PainAreaServiceImpl::observePainAreasForPatient(qint64 patientId) {
    // One area per complaint, in order. The function captures nothing, so the mapped stream does
    // not refer back to this service.
    return m_dao.observeByPatientId(patientId).map([](const std::vector<Complaint>& complaints) {
        std::vector<PainArea> areas;
        areas.reserve(complaints.size());
        for (const Complaint& c : complaints) areas.push_back(c.toPainArea());
        return areas;
    });
}

}  // namespace halvex
