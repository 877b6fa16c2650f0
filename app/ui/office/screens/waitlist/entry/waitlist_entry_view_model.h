#pragma once

#include "core/stream.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/universal/update_result.h"
#include "ui/office/screens/waitlist/entry/waitlist_availability_preview.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// The appointment length the practice's duration setting fixes; none: the length follows the treatments.
std::optional<int> fixedMinutesForPreset(const std::optional<QString>& preset);
// {15, 20, 30, 60, 90, 120}, one to four slot lengths and the current minutes, ascending, each once.
std::vector<int> waitlistDurationOptions(int slotLength, int currentMinutes);

// The editor's values: what was loaded and what is being edited (the two texts live in controllers).
struct WaitlistEntryState {
    Q_GADGET
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool loadFailed MEMBER loadFailed)
    Q_PROPERTY(bool saving MEMBER saving)
    Q_PROPERTY(bool hasEntry READ hasEntry)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString patientTitle READ patientTitle)
    Q_PROPERTY(QString deleteMessage READ deleteMessage)
    Q_PROPERTY(int therapistValue READ therapistValue)
    Q_PROPERTY(QString urgency MEMBER urgency)
    Q_PROPERTY(int validityDays MEMBER validityDays)
    Q_PROPERTY(int appointmentMinutes MEMBER appointmentMinutes)
    Q_PROPERTY(bool showsTherapist READ showsTherapist)
    Q_PROPERTY(bool showsDuration READ showsDuration)
    Q_PROPERTY(QVariantList therapistItems READ therapistItems)
    Q_PROPERTY(QVariantList durationItems READ durationItems)
    Q_PROPERTY(QVariantList validityItems READ validityItems)
    Q_PROPERTY(int previewStartHour READ previewStartHour)
    Q_PROPERTY(int previewEndHour READ previewEndHour)
    Q_PROPERTY(bool previewShowWeekends READ previewShowWeekends)
    Q_PROPERTY(QColor previewColor READ previewColor)
public:
    std::optional<WaitlistEntry> entry;
    std::optional<Patient> patient;
    std::vector<Therapist> therapists;
    // Shared and compared by identity (the read models have no equality).
    std::shared_ptr<const std::vector<TherapistWithDetails>> therapistsWithDetails;
    std::optional<qint64> preferredTherapistId;
    QString urgency = u"normal"_qs;
    int validityDays = 7;
    int appointmentMinutes = 60;
    std::optional<int> fixedMinutes;
    int slotLength = 30;
    bool loading = true;
    bool loadFailed = false;
    bool saving = false;

    bool hasEntry() const { return entry.has_value(); }
    QString title() const { return entry ? u"Warteeintrag bearbeiten"_qs : u"Neuer Warteeintrag"_qs; }
    QString patientTitle() const { return patient ? patient->formattedName() : u"Patient"_qs; }
    QString deleteMessage() const;
    int therapistValue() const { return preferredTherapistId ? int(*preferredTherapistId) : -1; }
    bool isSingleTherapistPractice() const;
    bool showsTherapist() const { return !isSingleTherapistPractice(); }
    bool showsDuration() const { return !fixedMinutes.has_value(); }
    std::vector<int> durationOptions() const { return waitlistDurationOptions(slotLength, appointmentMinutes); }
    // {value, label} items of the three drop-downs.
    QVariantList therapistItems() const;
    QVariantList durationItems() const;
    QVariantList validityItems() const;
    // The preview's inputs.
    std::vector<TherapistWithDetails> relevantTherapists() const;
    PreviewHourWindow hourWindow() const { return previewHourWindow(relevantTherapists()); }
    int previewStartHour() const { return hourWindow().startHour; }
    int previewEndHour() const { return hourWindow().endHour; }
    bool previewShowWeekends() const;
    std::optional<QColor> selectedTherapistColor() const;
    QColor previewColor() const { return selectedTherapistColor().value_or(QColor(Qt::transparent)); }

    friend bool operator==(const WaitlistEntryState&, const WaitlistEntryState&) = default;
};

// The six edited values as they were after loading.
struct WaitlistEntryInitialValues {
    QString availabilityText;
    QString note;
    std::optional<qint64> therapistId;
    QString urgency = u"normal"_qs;
    int validityDays = 7;
    int appointmentMinutes = 60;
};

// Creates or edits one waitlist entry: loads the practice's length settings, the therapists, the entry
// and the patient once, and saves or deletes through the sync engine.
class WaitlistEntryViewModel : public StateViewModel<WaitlistEntryState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* availability READ availability CONSTANT)
    Q_PROPERTY(TextController* note READ note CONSTANT)
    Q_PROPERTY(bool unsavedChanges READ hasUnsavedChanges NOTIFY changesChanged)
public:
    struct Dependencies {
        std::function<QCoro::Task<std::optional<Office>>()> getOffice;  // throws on failure
        std::function<QCoro::Task<qint64>()> getOfficeId;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::vector<TherapistWithDetails>> therapistsWithDetails;
        Stream<std::vector<WaitlistEntry>> entries;
        Stream<std::vector<Patient>> patients;
        // The insert through the sync engine: the stored entry, or none.
        std::function<QCoro::Task<std::optional<WaitlistEntry>>(WaitlistEntry)> add;
        // The columns of one row: Updated when the backend changed it, Gone when it was deleted elsewhere.
        std::function<QCoro::Task<UpdateResult>(qint64 id, Json fields)> updateFields;
        std::function<QCoro::Task<void>(WaitlistEntry)> storeLocal;
        std::function<QCoro::Task<bool>(qint64 id)> softDelete;
        std::function<QCoro::Task<void>(qint64 id)> removeLocal;
        std::function<QCoro::Task<void>(QString source, QString text)> logAiInput;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit WaitlistEntryViewModel(QObject* parent = nullptr);
    WaitlistEntryViewModel(std::optional<qint64> entryId, std::optional<qint64> patientId, Dependencies deps,
                           QObject* parent = nullptr);

    // Takes the route's ids from the router's page with this entry id and starts loading.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // Starts loading once (the QML form waits for its route).
    void start();
    QCoro::Task<void> loaded() const;

    TextController* availability() { return &m_availability; }
    TextController* note() { return &m_note; }

    bool hasUnsavedChanges() const;
    Q_INVOKABLE void setTherapist(int therapistValue);  // -1: no preference
    Q_INVOKABLE void setUrgency(const QString& urgency);
    Q_INVOKABLE void setDuration(int days);
    Q_INVOKABLE void setAppointmentMinutes(int minutes);

    QCoro::Task<bool> save();
    QCoro::Task<bool> deleteEntry();
    // The page's actions: saving closes the page on success, deleting asks first (in the view).
    Q_INVOKABLE void saveAndClose();
    Q_INVOKABLE void deleteAndClose();

    void dispose() override;

Q_SIGNALS:
    void changesChanged();
    void closeRequested();
    void loadedChanged();

private:
    QCoro::Task<void> load();
    void rememberInitialValues();
    void update(const std::function<void(WaitlistEntryState&)>& change);
    bool shown() const { return !isDisposed(); }

    std::optional<qint64> m_entryId;
    std::optional<qint64> m_routePatientId;
    Dependencies m_deps;
    TextController m_availability;
    TextController m_note;
    WaitlistEntryInitialValues m_initial;
    bool m_started = false;
    bool m_saveRunning = false;
    std::shared_ptr<Stream<bool>> m_loaded = std::make_shared<Stream<bool>>(Stream<bool>::replaying());
};

}  // namespace halvex
