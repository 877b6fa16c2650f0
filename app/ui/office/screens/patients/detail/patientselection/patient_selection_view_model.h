#pragma once

#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/office/screens/patients/patients_view_model.h"
#include "ui/office/screens/patients/slot_booking.h"

#include <QDateTime>

namespace halvex {

// The patient picker's state: the service's list, the rows shown, the therapists and the filters.
struct PatientSelectionState {
    Q_GADGET
    Q_PROPERTY(QString filterText MEMBER filterText)
    Q_PROPERTY(bool showFilter MEMBER showFilter)
    Q_PROPERTY(bool filteredBirthday MEMBER filteredBirthday)
    Q_PROPERTY(bool filteredHasNextAppointment MEMBER filteredHasNextAppointment)
    Q_PROPERTY(int allCount READ allCount)
    Q_PROPERTY(int filteredCount READ filteredCount)
    Q_PROPERTY(int therapistCount READ therapistCount)
    Q_PROPERTY(bool singleTherapist READ singleTherapist)
    Q_PROPERTY(QVariantList selectedTherapistIds READ selectedTherapistIdList)
    Q_PROPERTY(QVariantList therapistChips READ therapistChips)
public:
    QString filterText;
    SharedList<PatientWithDetails> allPatients;
    SharedList<PatientWithDetails> filteredPatients;
    SharedList<Therapist> therapists;
    bool showFilter = false;
    bool filteredBirthday = false;
    bool filteredHasNextAppointment = false;
    std::set<qint64> selectedTherapistIds;

    int allCount() const { return int(allPatients.size()); }
    int filteredCount() const { return int(filteredPatients.size()); }
    int therapistCount() const { return int(therapists.size()); }
    bool singleTherapist() const;
    QVariantList selectedTherapistIdList() const;
    QVariantList therapistChips() const;

    friend bool operator==(const PatientSelectionState&, const PatientSelectionState&) = default;
};

// The picker's order by a column: names (case-sensitive) and therapists' names as texts, dates with a
// missing one after a present one; descending negates the whole comparison, so rows without a date come
// first. No tie-break; without a key the list is returned unchanged.
std::vector<PatientWithDetails> pickerSorted(std::vector<PatientWithDetails> list, const std::optional<QString>& key,
                                             bool ascending);

// The patient picker: the same search, filters and sort as the patient list (without the proposal
// badges); choosing a patient replaces the picker by the manual invoice or waitlist entry editor, books
// the calendar slot, or opens the new-patient wizard for the patient.
class PatientSelectionViewModel : public StateViewModel<PatientSelectionState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* searchController READ searchController CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool forManualInvoice READ forManualInvoice NOTIFY argumentsChanged)
    Q_PROPERTY(bool forWaitlist READ forWaitlist NOTIFY argumentsChanged)
    Q_PROPERTY(bool forSlot READ forSlot NOTIFY argumentsChanged)
public:
    struct Arguments {
        std::optional<QDateTime> preSelectedDateTime;
        std::optional<qint64> preSelectedTherapistId;
        std::optional<int> preSelectedDurationMinutes;
        bool forManualInvoice = false;
        bool forWaitlist = false;
    };
    struct Dependencies {
        Stream<std::vector<PatientWithDetails>> patients;
        // The planner entry's reads (prescriptions, invoices, therapists) also feed the therapist chips.
        PlannerEntrySources reads;
        SlotBooking booking;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    // QML's form: the registry's streams; the arguments come with openRoute.
    explicit PatientSelectionViewModel(QObject* parent = nullptr);
    PatientSelectionViewModel(Arguments args, Dependencies deps, QObject* parent = nullptr);

    // Takes the arguments of the router's page with this entry id.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void setArguments(Arguments args);
    const Arguments& arguments() const { return m_args; }

    TextController* searchController() { return &m_search; }
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    bool forManualInvoice() const { return m_args.forManualInvoice; }
    bool forWaitlist() const { return m_args.forWaitlist; }
    bool forSlot() const { return m_args.preSelectedDateTime.has_value(); }

    void setPatients(std::vector<PatientWithDetails> patients);
    void setTherapists(std::vector<Therapist> therapists);

    Q_INVOKABLE void filterPatients(const QString& text);
    Q_INVOKABLE void toggleFilter();
    Q_INVOKABLE void birthdayFilterChange(bool value);
    Q_INVOKABLE void hasNextAppointmentFilterChange(bool value);
    Q_INVOKABLE void toggleTherapistFilter(qint64 therapistId, bool selected);
    // Stores key and direction and sorts the shown rows again without filtering.
    Q_INVOKABLE void sortPatients(const QString& key, bool ascending);

    // The shown row at the index (patientListRow); empty outside the list.
    Q_INVOKABLE QVariantMap rowAt(int index) const;
    // The row's tap: by the mode, the editor in the picker's place, the slot booking or the wizard.
    Q_INVOKABLE void choosePatient(int index);
    // Enter in the search field: the wizard with the search text and the slot, once loaded, when no row
    // is shown and the trimmed text is not empty.
    Q_INVOKABLE void submitSearch();
    // "Patient erstellen": the wizard with the search text as typed and the slot; the search stays.
    Q_INVOKABLE void openPatientWizard();
    // Back to the first page of the current stack.
    Q_INVOKABLE void back();

    // Books the slot for the patient; a call while one runs returns at once. The busy flag is cleared
    // when the booking ends, also when it fails (the failure is passed on).
    QCoro::Task<void> selectPatientForSlot(PatientWithDetails patient);

    void dispose() override;

    const std::optional<QString>& sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_sortAscending; }

Q_SIGNALS:
    void busyChanged();
    void argumentsChanged();

private:
    std::vector<PatientWithDetails> filterOf(const PatientSelectionState& s, const PatientsViewModel::FilterOverrides& o) const;
    QCoro::Task<void> selectPatientForSlotInternal(PatientWithDetails patient);
    bool shown() const { return !isDisposed() && context(); }
    void setBusy(bool busy);

    Arguments m_args;
    Dependencies m_deps;
    TextController m_search;
    std::optional<QString> m_sortKey;
    bool m_sortAscending = false;
    bool m_loaded = false;
    bool m_busy = false;
    std::vector<PatientSearchTexts> m_searchTexts;
    // The search of the keystroke before over m_searchTexts.
    mutable PatientFilterMemo m_filterMemo;
};

// The wizard for a new patient from the picker: the dragged duration is remembered for the planner,
// then PatientWizardRoute opens with the search text as typed, the slot start and its therapist.
void openPatientWizard(QObject* context, const QString& searchText, std::optional<int> durationMinutes,
                       std::optional<QDateTime> start, std::optional<qint64> therapistId);

}  // namespace halvex
