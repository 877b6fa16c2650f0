#include "data/services/complaint/complaint_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/complaint_dao.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"

#include <exception>

namespace halvex {

QCoro::Task<std::optional<Complaint>> ComplaintServiceImpl::create(QString complaintDuration, QString description,
                                                                   qint64 officeId, QStringList painCharacter,
                                                                   qint64 painLevel, qint64 patientId, Json data,
                                                                   bool operated) {
    const QString patient = QString::number(patientId);
    debugLog(u"➕ Creating complaint for patient "_qs + patient + u"..."_qs);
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

QCoro::Task<std::vector<Complaint>> ComplaintServiceImpl::loadForPatient(qint64 patientId) {
    std::vector<Complaint> complaints;
    QString failure;
    try {
        const Json rows = co_await m_client.from(u"pain_areas"_qs)
                              .select()
                              .eq(u"patient_id"_qs, patientId)
                              .eq(u"deleted"_qs, false)
                              .order(u"created_at"_qs, false)
                              .rows();
        for (const auto& row : rows.is_array() ? rows : Json::array()) complaints.push_back(Complaint::fromJson(row));
        if (!complaints.empty()) co_await m_dao.insertAll(complaints);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(u"❌ Failed to load complaints for patient "_qs + QString::number(patientId) + u": "_qs + failure);
        co_return {};
    }
    co_return complaints;
}

}  // namespace halvex
