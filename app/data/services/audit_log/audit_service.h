#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;
class FieldCrypto;

// One row of the backend's audit log, deciphered for the history views.
struct AuditEntry {
    QString tableName;  // empty when the row has none
    std::optional<qint64> recordId;
    QString operation;  // "update" when the row has none
    std::optional<QString> subjectLabel;
    // Field name → value; a changed field holds {"old", "new"}.
    std::optional<Json> changes;
    std::optional<QString> actorName;
    std::optional<QString> source;
    Timestamp createdAt;  // local time

    // Fails (TypeError) for a row without a numeric "id" or with an "actor_role" that is not text.
    static AuditEntry fromJson(const Json& row, const FieldCrypto& crypto);
    static AuditEntry fromJson(const Json& row);
};

// Pages of the audit log, newest first.
class AuditService {
public:
    static constexpr int kPageSize = 50;

    virtual ~AuditService() = default;
    // Up to 50 entries from the offset; the whole visible log unless both a table name and a record
    // id are given. A failed request fails; a row that cannot be read is skipped with a debug line.
    virtual QCoro::Task<QList<AuditEntry>> fetchPage(int offset, std::optional<qint64> recordId = std::nullopt,
                                                     std::optional<QString> tableName = std::nullopt) = 0;
};

class AuditServiceImpl : public AuditService {
public:
    // crypto: the process's field cipher when null.
    explicit AuditServiceImpl(BackendClient& client, const FieldCrypto* crypto = nullptr);

    QCoro::Task<QList<AuditEntry>> fetchPage(int offset, std::optional<qint64> recordId = std::nullopt,
                                             std::optional<QString> tableName = std::nullopt) override;

    // The entries of the rows of a page; a row that cannot be read is skipped with a debug line.
    static QList<AuditEntry> entriesFromRows(const Json& rows, const FieldCrypto& crypto);

private:
    BackendClient& m_client;
    const FieldCrypto* m_crypto;
};

}  // namespace halvex
