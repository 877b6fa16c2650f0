#pragma once

#include "data/services/audit_log/audit_service.h"
#include "ui/office/screens/office/history/history_lines.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

// One history view, practice-wide or of one record (both a table name and a record id): the log page by
// page, 50 entries each, newest first. A page that answers after a newer request is dropped; nothing is
// applied once the view has gone.
class HistoryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY configChanged)
    Q_PROPERTY(qint64 recordId READ recordIdOrZero WRITE setRecordId NOTIFY configChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    // Each visible entry: sentence, time, lines ({text, imageUrl}), opens, index.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(bool showPageBar READ showPageBar NOTIFY changed)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY changed)
public:
    struct Dependencies {
        std::function<QCoro::Task<QList<AuditEntry>>(int offset, std::optional<qint64> recordId,
                                                     std::optional<QString> tableName)>
            fetchPage;
        // The first therapist list within 5 s: id → name; empty on time-out or failure.
        std::function<QCoro::Task<TherapistNames>()> therapistNames;
        // Opens the entry's record from the view's context; fails silently.
        std::function<QCoro::Task<void>(QPointer<QObject> context, QString table, qint64 recordId)> openRecord;
    };
    static Dependencies registryDependencies();

    explicit HistoryViewModel(QObject* parent = nullptr);
    HistoryViewModel(Dependencies deps, QObject* parent = nullptr);

    QString tableName() const { return m_tableName.value_or(QString()); }
    void setTableName(const QString& name);
    qint64 recordIdOrZero() const { return m_recordId.value_or(0); }
    void setRecordId(qint64 id);

    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    int page() const { return m_page; }
    const QList<AuditEntry>& entries() const { return m_entries; }
    QVariantList rows() const;
    bool showEmpty() const;
    bool showPageBar() const;
    bool hasNextPage() const { return m_entries.size() == AuditService::kPageSize; }

    // Starts the first page and the therapist names; the view calls it once it is shown.
    Q_INVOKABLE void start(QObject* context);
    Q_INVOKABLE void retry() { (void)loadPage(m_page); }
    Q_INVOKABLE void nextPage() { (void)loadPage(m_page + 1); }
    Q_INVOKABLE void previousPage() {
        if (m_page > 0) (void)loadPage(m_page - 1);
    }
    // The row's record, in the practice-wide history only.
    Q_INVOKABLE void open(int index);
    // The view has gone: results are dropped from now on.
    Q_INVOKABLE void dispose() { m_disposed = true; }

    QCoro::Task<void> loadPage(int page);
    QCoro::Task<void> loadTherapistNames();

Q_SIGNALS:
    void configChanged();
    void changed();

private:
    Dependencies m_deps;
    std::optional<QString> m_tableName;
    std::optional<qint64> m_recordId;
    QPointer<QObject> m_context;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_page = 0;
    QList<AuditEntry> m_entries;
    TherapistNames m_names;
    quint64 m_request = 0;
    bool m_disposed = false;
};

}  // namespace halvex
