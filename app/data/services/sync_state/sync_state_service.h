#pragma once

#include "core/timestamp.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

namespace db {
class SyncStateDao;
}

// The last successful sync time per backend table and the sync engine's markers. Never fails
// towards its caller: errors are logged and give no watermark.
class SyncStateService {
public:
    virtual ~SyncStateService() = default;
    virtual QCoro::Task<std::optional<Timestamp>> getLastSync(QString table) = 0;
    virtual QCoro::Task<void> setLastSync(QString table, Timestamp time) = 0;
    virtual QCoro::Task<void> clearForTable(QString table) = 0;
    virtual QCoro::Task<void> clear() = 0;
};

class SyncStateServiceImpl : public SyncStateService {
public:
    explicit SyncStateServiceImpl(db::SyncStateDao& dao) : m_dao(dao) {}
    QCoro::Task<std::optional<Timestamp>> getLastSync(QString table) override;
    QCoro::Task<void> setLastSync(QString table, Timestamp time) override;
    QCoro::Task<void> clearForTable(QString table) override;
    QCoro::Task<void> clear() override;

private:
    db::SyncStateDao& m_dao;
};

}  // namespace halvex
