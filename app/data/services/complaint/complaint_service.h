#pragma once

#include "data/entities/db/base_entity.h"
#include "data/entities/db/complaint.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class UniversalEntityService;
namespace db {
class ComplaintDao;
}

// A patient's complaints drawn on the body map (table "pain_areas").
class ComplaintService {
public:
    virtual ~ComplaintService() = default;

    // Inserts one complaint (not completed, not deleted) at the backend, mirrors the stored row into the
    // local cache and returns it; none when it failed (logged).
    virtual QCoro::Task<std::optional<Complaint>> create(QString complaintDuration, QString description,
                                                         qint64 officeId, QStringList painCharacter, qint64 painLevel,
                                                         qint64 patientId, Json data, bool operated = false) = 0;

    // The patient's live complaints from the backend, newest first, written into the local cache; empty
    // when the request failed (logged).
    virtual QCoro::Task<std::vector<Complaint>> loadForPatient(qint64 patientId) = 0;
};

class ComplaintServiceImpl : public ComplaintService {
public:
    ComplaintServiceImpl(UniversalEntityService& entities, BackendClient& client, db::ComplaintDao& dao)
        : m_entities(entities), m_client(client), m_dao(dao) {}

    QCoro::Task<std::optional<Complaint>> create(QString complaintDuration, QString description, qint64 officeId,
                                                 QStringList painCharacter, qint64 painLevel, qint64 patientId,
                                                 Json data, bool operated = false) override;
    QCoro::Task<std::vector<Complaint>> loadForPatient(qint64 patientId) override;

private:
    UniversalEntityService& m_entities;
    BackendClient& m_client;
    db::ComplaintDao& m_dao;
};

}  // namespace halvex
