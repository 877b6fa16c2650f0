#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "core/timer_source.h"
#include "data/entities/db/appointment.h"
#include "data/services/universal/update_result.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class ReportDraftService;
class TrackingService;

struct ReportState {
    Q_GADGET
    Q_PROPERTY(qint64 appointmentId MEMBER appointmentId)
    Q_PROPERTY(bool isListening MEMBER isListening)
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool draftRestored MEMBER draftRestored)
public:
    qint64 appointmentId = 0;
    bool isListening = false;
    bool isSaving = false;
    // The text shown is a restored draft, neither saved nor discarded since.
    bool draftRestored = false;
    friend bool operator==(const ReportState&, const ReportState&) = default;
};

// The report of one appointment: the text with its per-device draft (kept 400 ms after the last change
// and when the page goes), taking over the previous report, the AI improvement, and saving into the
// appointment row.
class ReportViewModel : public StateViewModel<ReportState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its appointment by the report page.")
public:
    static constexpr std::chrono::milliseconds kDraftDelay{400};

    struct Inputs {
        qint64 appointmentId = 0;
        QString appointmentStatus;
        std::optional<QString> finding;
        std::optional<QString> initialReport;
        std::optional<QString> previousReport;
        // The appointment's start as the opener knew it; the cached row's start wins once it arrives.
        std::optional<Timestamp> appointmentStart;
    };
    struct Dependencies {
        // Writes columns of the appointment row (updateFieldsChecked): Updated when stored, Gone when
        // another desk deleted the appointment meanwhile.
        std::function<QCoro::Task<UpdateResult>(qint64 id, Json fields)> updateAppointment;
        ReportDraftService* drafts = nullptr;
        // The backend's improvement of a text with the finding (ReportImproverHelper::improveReport).
        std::function<QCoro::Task<std::optional<QString>>(QString text, QString finding)> improve;
        TrackingService* tracking = nullptr;
        // The appointment's row in the local cache; its status at the moment of saving decides "completed".
        Stream<std::optional<Appointment>> appointment;
        TimerSource* timers = nullptr;  // the system's when unset
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies(qint64 appointmentId);

    ReportViewModel(Inputs inputs, Dependencies deps, QObject* parent = nullptr);
    ~ReportViewModel() override;

    TextController reportController;
    bool isAiRunning() const { return m_aiRunning; }
    const QString& savedReference() const { return m_savedReference; }
    const QString& previousReport() const { return m_previousReport; }

    bool hasPreviousReport() const { return !m_previousReport.trimmed().isEmpty(); }
    // A non-blank text of an appointment that is still planned and has started: a report written
    // ahead keeps a future appointment planned.
    bool marksCompleted(const QString& text) const;

    QCoro::Task<void> cancel(QPointer<QObject> context);
    QCoro::Task<void> discardDraft();
    void applyPreviousReport();
    QCoro::Task<void> improveReportWithAi(QPointer<QObject> context);
    QCoro::Task<void> saveReport(QPointer<QObject> context);
    // Completes when the stored draft has been read (and shown when it applies).
    QCoro::Task<void> restoreDraft();
    void dispose() override;

Q_SIGNALS:
    void aiRunningChanged();
    // The page is to close; the saved text after a save, else nothing.
    void closeRequested(const QVariant& result);

private:
    void attachDraftListener();
    void detachDraftListener();
    void scheduleDraftWrite();
    QCoro::Task<void> writeDraft();
    void setAiRunning(bool running);
    void setFlags(std::optional<bool> saving, std::optional<bool> restored);
    TimerSource& timers() const { return m_deps.timers ? *m_deps.timers : TimerSource::system(); }

    Dependencies m_deps;
    QString m_savedReference;
    QString m_previousReport;
    QString m_finding;
    QString m_appointmentStatus;
    std::optional<QString> m_cachedStatus;
    std::optional<Timestamp> m_start;
    bool m_aiRunning = false;
    bool m_disposed = false;
    std::optional<Subscription> m_pendingDraftWrite;
    QMetaObject::Connection m_draftListener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The QML side of the report page: the view model from the route's arguments, its flags as plain
// properties and its operations.
class ReportPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* report READ reportObject NOTIFY openedChanged)
    Q_PROPERTY(QString title READ title NOTIFY openedChanged)
    Q_PROPERTY(QString breadcrumbId READ breadcrumbId NOTIFY openedChanged)
    Q_PROPERTY(bool hasPreviousReport READ hasPreviousReport NOTIFY openedChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool draftRestored READ draftRestored NOTIFY changed)
    Q_PROPERTY(bool aiRunning READ aiRunning NOTIFY changed)
public:
    explicit ReportPage(QObject* parent = nullptr);
    ~ReportPage() override;

    // "Bericht", with the appointment's date and the prescription's date when given.
    static QString titleFor(const QString& appointmentDate, const QString& prescriptionDate);
    // The start shown as "dd.MM.yyyy HH:mm" in local time; none for any other text.
    static std::optional<Timestamp> startFrom(const QString& appointmentDate);

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<ReportViewModel> vm, QString title);
    ReportViewModel* viewModel() const { return m_vm.get(); }

    QObject* reportObject() const { return m_vm ? &m_vm->reportController : nullptr; }
    QString title() const { return m_title; }
    QString breadcrumbId() const;
    bool hasPreviousReport() const { return m_vm && m_vm->hasPreviousReport(); }
    bool saving() const { return m_vm && m_vm->state().isSaving; }
    bool draftRestored() const { return m_vm && m_vm->state().draftRestored; }
    bool aiRunning() const { return m_vm && m_vm->isAiRunning(); }

    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void discardDraft();
    Q_INVOKABLE void applyPreviousReport();
    Q_INVOKABLE void improveWithAi();
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();
    void openedChanged();
    void closeRequested(const QVariant& result);

private:
    std::unique_ptr<ReportViewModel> m_vm;
    QPointer<QObject> m_context;
    QString m_title;
};

}  // namespace halvex
