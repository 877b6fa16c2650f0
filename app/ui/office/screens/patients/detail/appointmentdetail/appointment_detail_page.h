#pragma once

#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"
#include "ui/shared/view_model/feed_batched_call.h"
#include "ui/shared/views/dialog_host.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class PrescriptionDetailPage;

// The tabs of the page in their order; a tab whose condition fails is left out, so later ones shift.
enum class AppointmentDetailTab { overview, prescription, reports, complaints, heilpraktiker, media };
QString appointmentDetailTabName(AppointmentDetailTab tab);

// One tab as the page shows it: kind, label and red badge count (0: no badge).
struct AppointmentDetailTabEntry {
    AppointmentDetailTab kind;
    QString label;
    int badge = 0;
    friend bool operator==(const AppointmentDetailTabEntry&, const AppointmentDetailTabEntry&) = default;
};

// One action of the bottom bar; an entry without label is not shown, a disabled one shows its hint.
struct AppointmentDetailAction {
    QString action;
    QString label;
    int icon = 0;
    bool enabled = true;
    QString hint;
    friend bool operator==(const AppointmentDetailAction&, const AppointmentDetailAction&) = default;
};

// The bar of one tab: the primary action and the second, third and fourth ("Ausfallrechnung").
struct AppointmentDetailBar {
    std::optional<AppointmentDetailAction> primary, second, third, fourth;
};

// ---- Tabs and bars (appointment_detail_tabs.cpp)
// The report text of the page: the report controller's text, trimmed.
QString appointmentReportText(const AppointmentDetailViewModel& vm);
// The present tabs for the view model's current values.
std::vector<AppointmentDetailTabEntry> appointmentDetailTabs(const AppointmentDetailViewModel& vm, const Timestamp& now);
// The bar of the given tab; compact: the window is narrower than 900 px.
AppointmentDetailBar appointmentDetailBar(const AppointmentDetailViewModel& vm, AppointmentDetailTab tab, bool compact);
// The latest earlier non-blank report among the prescription's other appointments.
std::optional<QString> previousPrescriptionReport(const AppointmentDetailState& state);
// "private" → "Privat", …; "-" for an absent or unknown value.
QString insuranceLabelOf(const std::optional<QString>& stored);

// The QML side of one appointment's detail content: owns the view model for one appointment, turns its
// state into the plain values the tabs draw, and runs the page's actions and dialogs.
class AppointmentDetailPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModelObject NOTIFY openedChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(QVariantMap page READ page NOTIFY pageChanged)
    Q_PROPERTY(QVariantMap overview READ overview NOTIFY overviewChanged)
    Q_PROPERTY(QVariantMap others READ others NOTIFY othersChanged)
    Q_PROPERTY(QVariantMap images READ images NOTIFY imagesChanged)
    Q_PROPERTY(QObject* prescriptionPage READ prescriptionPage NOTIFY prescriptionPageChanged)
public:
    explicit AppointmentDetailPage(QObject* parent = nullptr);
    ~AppointmentDetailPage() override;

    // The appointment of the router's page with this entry id as {id, appointment (AppointmentWithDetails)},
    // or undefined.
    Q_INVOKABLE QVariant routeAppointment(QObject* router, int entryId) const;
    // A view model with the registry's services for the given AppointmentWithDetails.
    Q_INVOKABLE void openAppointment(const QVariant& appointment);
    // The same with a given view model (tests, pictures); the page owns it.
    void open(std::unique_ptr<AppointmentDetailViewModel> vm);
    AppointmentDetailViewModel* viewModel() const { return m_vm.get(); }
    QObject* viewModelObject() const { return m_vm.get(); }
    bool opened() const { return bool(m_vm); }
    // Rebuilds the plain values below (appointment_detail_page_values.cpp).
    Q_INVOKABLE void refresh();

    // {title, breadcrumbId, tabKey, headerTitle, patient, therapists, hideTherapists, statusAppointment,
    //  patientDeleted, headerReady, backgroundImage, tabs [{kind, label, icon, badge}], therapistDay}
    QVariantMap page() const { return m_page; }
    QVariantMap overview() const { return m_overview; }
    // The other-appointments tab: {rows [{id, start, canceled, current, appointment}], tappable}.
    QVariantMap others() const { return m_others; }
    // The media tab: {hasPatient, loading, uploading, items [{url, title, isVideo, isDocument}], empty}.
    QVariantMap images() const { return m_images; }
    QObject* prescriptionPage() const;

    // The bar of a tab by kind: [primary, second, third, fourth], each {action, label, icon, enabled, hint}
    // or undefined.
    Q_INVOKABLE QVariantList actions(const QString& tabKind, bool compact) const;
    // The appointment a navigator moves to: "dayPrevious", "dayNext", "prescriptionPrevious",
    // "prescriptionNext", as {id, appointment}; undefined when there is none.
    Q_INVOKABLE QVariant neighbour(const QString& which) const;

    // ---- Actions
    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void setActiveTab(int index);
    // An action by name: a bar entry's "action", or one of the overview's.
    Q_INVOKABLE void trigger(const QString& action);
    Q_INVOKABLE void openImage(int index);
    // The prescription and reports tabs share the prescription's own page, made while one of them is
    // shown (for a real prescription) and disposed when the last one goes away.
    Q_INVOKABLE void openPrescriptionTab();
    Q_INVOKABLE void closePrescriptionTab();
    // The anamnesis card's save: the collected answers as JSON text; resolves to whether it was stored.
    Q_INVOKABLE QmlAnswer* saveAnamnese(const QString& answers);
    // A row of the other appointments, or of the prescription content's list.
    Q_INVOKABLE void openOtherAppointment(qint64 appointmentId);
    Q_INVOKABLE void setHomeVisit(bool value);
    Q_INVOKABLE void uploadCapturedImage(const QByteArray& bytes);
    // The Heilpraktiker tab's row tap (the item dialog) and delete icon.
    Q_INVOKABLE void editHeilpraktikerItem(int index);
    Q_INVOKABLE void removeHeilpraktikerItem(int index);
    Q_INVOKABLE void dispose();

    // The flows behind the actions (appointment_detail_page_dialogs.cpp; tests await them).
    QCoro::Task<void> changeStatusFlow();
    QCoro::Task<void> typeFlow();
    QCoro::Task<void> roomFlow();
    QCoro::Task<void> treatmentsFlow();
    QCoro::Task<void> noteFlow();
    QCoro::Task<void> reportFlow();
    QCoro::Task<void> cancelFutureFlow();
    QCoro::Task<void> deleteFlow();
    QCoro::Task<void> detachFlow();
    QCoro::Task<void> questionnaireFlow();
    // "Einzelposition", "Block übernehmen" and a row of the Heilpraktiker tab.
    QCoro::Task<void> openHeilpraktikerCatalog();
    QCoro::Task<void> openHeilpraktikerBlockPicker();
    QCoro::Task<void> editHeilpraktikerItemFlow(int index);

    // The services of the prescription tab's view model (the registry's when unset), and a last step
    // on it before the tab shows it (pictures fill it by hand).
    std::function<PrescriptionDetailViewModel::Dependencies()> prescriptionViewModelDependencies;
    std::function<void(PrescriptionDetailViewModel&)> prescriptionViewModelPrepared;

Q_SIGNALS:
    void openedChanged();
    void pageChanged();
    void overviewChanged();
    void othersChanged();
    void imagesChanged();
    void prescriptionPageChanged();
    // The page is to show its first tab.
    void overviewRequested();
    // The page is to close (after a delete).
    void closeRequested();
    // The view opens the photo or the video capture.
    void captureRequested(bool video);

private:
    void rebuildPrescriptionPage();
    std::optional<AppointmentWithDetails> findPrescriptionAppointment(qint64 id) const;

    std::unique_ptr<AppointmentDetailViewModel> m_vm;
    std::unique_ptr<PrescriptionDetailPage> m_prescriptionPage;
    std::optional<qint64> m_prescriptionPageFor;
    int m_prescriptionUsers = 0;
    QPointer<QObject> m_context;
    QVariantMap m_page, m_overview, m_others, m_images;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Feeds that arrive in one event-loop pass refresh the values once, after the pass.
    FeedBatchedCall m_refresh{this, [this] { refresh(); }};
};

}  // namespace halvex
