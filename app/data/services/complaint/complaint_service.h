#pragma once

#include "core/stream.h"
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

    // The patient's live complaints in the local cache, newest first, on every change of the table.
    virtual Stream<std::vector<Complaint>> observeForPatient(qint64 patientId) = 0;

    // The patient's live complaints from the backend, newest first, written into the local cache; empty
    // when the request failed (logged).
    virtual QCoro::Task<std::vector<Complaint>> loadForPatient(qint64 patientId) = 0;

    // Sets "is_completed" (backend, then cache); false when it was refused or no row has the id.
    virtual QCoro::Task<bool> markCompleted(qint64 complaintId, bool completed) = 0;
    // Marks the complaint deleted (backend, then cache); false when it was refused or no row has the id.
    virtual QCoro::Task<bool> softDelete(qint64 complaintId) = 0;
};

// A patient's complaints as the body maps draw them.
class PainAreaService {
public:
    virtual ~PainAreaService() = default;

    // The patient's complaints stream, each complaint as its pain area, in the same order.
    virtual Stream<std::vector<PainArea>> observePainAreasForPatient(qint64 patientId) = 0;
};

class PainAreaServiceImpl : public PainAreaService {
public:
    explicit PainAreaServiceImpl(db::ComplaintDao& dao) : m_dao(dao) {}

    Stream<std::vector<PainArea>> observePainAreasForPatient(qint64 patientId) override;

private:
    db::ComplaintDao& m_dao;
};

class ComplaintServiceImpl : public ComplaintService {
public:
    ComplaintServiceImpl(UniversalEntityService& entities, BackendClient& client, db::ComplaintDao& dao)
        : m_entities(entities), m_client(client), m_dao(dao) {}

    QCoro::Task<std::optional<Complaint>> create(QString complaintDuration, QString description, qint64 officeId,
                                                 QStringList painCharacter, qint64 painLevel, qint64 patientId,
                                                 Json data, bool operated = false) override;
    Stream<std::vector<Complaint>> observeForPatient(qint64 patientId) override;
    QCoro::Task<std::vector<Complaint>> loadForPatient(qint64 patientId) override;
    QCoro::Task<bool> markCompleted(qint64 complaintId, bool completed) override;
    QCoro::Task<bool> softDelete(qint64 complaintId) override;

private:
    UniversalEntityService& m_entities;
    BackendClient& m_client;
    db::ComplaintDao& m_dao;
};

}  // namespace halvex
