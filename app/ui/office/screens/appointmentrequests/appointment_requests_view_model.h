#pragma once

#include "core/stream.h"
#include "data/entities/db/appointment_with_details.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace halvex {

// The open online requests, earliest start first.
struct AppointmentRequestsState {
    Q_GADGET
    Q_PROPERTY(int count READ count)
public:
    std::vector<AppointmentWithDetails> requests;
    int count() const { return int(requests.size()); }
    QString toString() const;
    friend bool operator==(const AppointmentRequestsState&, const AppointmentRequestsState&) = default;
};

// The live appointments in the status "requested", by start.
std::vector<AppointmentWithDetails> openRequests(const std::vector<AppointmentWithDetails>& appointments);

// Lists the appointments patients requested online and confirms ("planned") or declines
// ("canceledByOffice") them; one action per request at a time.
class AppointmentRequestsViewModel : public StateViewModel<AppointmentRequestsState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int runningCount READ runningCount NOTIFY runningChanged)
public:
    struct Dependencies {
        Stream<std::vector<AppointmentWithDetails>> appointments;
        // Writes some columns of one appointment; true when the backend changed the row.
        std::function<QCoro::Task<bool>(qint64 id, Json fields)> updateFields;
        // The decline question; true on confirm.
        std::function<QCoro::Task<bool>(QPointer<QObject> context)> confirmDecline;
        // Opens the appointment's page.
        std::function<void(QObject* context, AppointmentWithDetails request)> openRequest;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit AppointmentRequestsViewModel(QObject* parent = nullptr);
    AppointmentRequestsViewModel(Dependencies deps, QObject* parent = nullptr);

    // Whether the request's start lies before the current local time.
    static bool isExpired(const AppointmentWithDetails& request);
    bool isRunning(qint64 id) const { return m_running.contains(id); }
    int runningCount() const { return int(m_running.size()); }

    // The rows as the page shows them: id, name, subline, past, busy.
    Q_INVOKABLE QVariantList rows() const;
    Q_INVOKABLE void confirmById(qint64 id);
    Q_INVOKABLE void askDecline(qint64 id);
    Q_INVOKABLE void open(qint64 id);

    QCoro::Task<void> confirm(AppointmentWithDetails request);
    QCoro::Task<void> decline(AppointmentWithDetails request);

Q_SIGNALS:
    void runningChanged();

private:
    std::optional<AppointmentWithDetails> requestById(qint64 id) const;
    QCoro::Task<void> writeStatus(AppointmentWithDetails request, Json fields, QString success, QString failure);
    void setRunning(qint64 id, bool running);

    Dependencies m_deps;
    QSet<qint64> m_running;
};

}  // namespace halvex
