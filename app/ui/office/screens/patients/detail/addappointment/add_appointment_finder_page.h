#pragma once

#include "ui/office/screens/patients/detail/addappointment/add_appointment_screen_rules.h"
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"
#include "ui/office/screens/patients/detail/addappointment/views/finder_calendar_detector_model.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace halvex {

// What the planner's page reads of its route besides the view model's arguments.
struct AddAppointmentScreenOptions {
    bool prescriptionStepSkipped = false;
    bool prescriptionJustCreated = false;
    std::optional<int> initialShowWeeks;
    std::optional<qint64> waitlistEntryId;
};

// The QML side of the appointment planner: owns the view model, turns its state into the plain values
// the page, its control bars and its weeks draw, and runs their actions. A bar is addressed by its
// position in `page.bars`; a bar of a plan first makes that plan the active one, then edits it.
class AddAppointmentFinderPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModelObject NOTIFY openedChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(halvex::PlannerPreviewStore* store READ store NOTIFY openedChanged)
    Q_PROPERTY(halvex::TextController* availabilityController READ availabilityController NOTIFY openedChanged)
    // {title, banner {shown, text}, loading, creating, hasTherapist, bars [...], showPairing,
    //  pairAppointments, weeks {...}, primary {label, enabled}, secondary {kind, label, icon, enabled},
    //  canLeave, confirmedCount}
    Q_PROPERTY(QVariantMap page READ page NOTIFY pageChanged)
public:
    explicit AddAppointmentFinderPage(QObject* parent = nullptr);
    ~AddAppointmentFinderPage() override;

    // A view model with the registry's services for the router's page with this entry id.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // The same with a given view model (tests, pictures); the page owns it.
    void open(std::unique_ptr<AddAppointmentViewModel> vm, AddAppointmentScreenOptions options);
    AddAppointmentViewModel* viewModel() const { return m_vm.get(); }
    QObject* viewModelObject() const { return m_vm.get(); }
    bool opened() const { return bool(m_vm); }
    PlannerPreviewStore* store() const { return m_store.get(); }
    TextController* availabilityController() const { return m_vm ? m_vm->availabilityController() : nullptr; }
    QVariantMap page() const { return m_page; }
    const AddAppointmentScreenOptions& options() const { return m_options; }

    // The page's view: toasts and the creation's closing use it.
    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void dispose();

    // ---- Control bars
    Q_INVOKABLE void activateBar(int bar);
    Q_INVOKABLE void moveBar(int bar, int step);
    Q_INVOKABLE void toggleTherapist(int bar, qint64 therapistId, bool selected);
    // By the frequency's member name ("weeklyOnce" …).
    Q_INVOKABLE void selectFrequency(int bar, const QString& name);
    Q_INVOKABLE void selectTreatment(int bar, qint64 treatmentId, bool selected);
    Q_INVOKABLE void selectDuration(int bar, int minutes);
    Q_INVOKABLE void selectAmount(int bar, int count);
    // The switch dialog of a bar: {title, text, entries [{id, text, current}]}.
    Q_INVOKABLE QVariantMap switchDialog(int bar) const;
    Q_INVOKABLE void switchPrescription(int bar, qint64 prescriptionId);

    // ---- Page
    Q_INVOKABLE void submitAvailability();
    Q_INVOKABLE void setPairAppointments(bool value);
    Q_INVOKABLE void togglePairAppointments();
    Q_INVOKABLE void dismissBanner();
    // A slot of the plan of that prescription (null: the active plan).
    Q_INVOKABLE void addSlot(const QDateTime& start, const QDateTime& end, const QVariant& prescriptionId);
    Q_INVOKABLE void removeSlot(const QDateTime& start, const QDateTime& end);
    Q_INVOKABLE void rescheduleSlot(const QDateTime& oldStart, const QDateTime& oldEnd, const QDateTime& newStart,
                                    const QDateTime& newEnd);
    Q_INVOKABLE void loadMoreWeeks();
    Q_INVOKABLE void create();
    Q_INVOKABLE void confirmAll();
    Q_INVOKABLE void deleteWaitlistEntry();
    Q_INVOKABLE bool canLeave() const;

Q_SIGNALS:
    void openedChanged();
    void pageChanged();

private:
    std::optional<ControlBarValues> barAt(int bar) const;
    // Activates the bar's plan; false without a view model or bar.
    bool activateFor(int bar);

    std::unique_ptr<AddAppointmentViewModel> m_vm;
    std::unique_ptr<PlannerPreviewStore> m_store;
    AddAppointmentScreenOptions m_options;
    std::vector<ControlBarValues> m_bars;
    QVariantMap m_page;
    QPointer<QObject> m_context;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The values of the planner's page for a view model (what `page` holds).
QVariantMap addAppointmentPageValues(const AddAppointmentViewModel& vm, const AddAppointmentScreenOptions& options,
                                     const std::vector<ControlBarValues>& bars);

}  // namespace halvex
