#pragma once

#include "core/stream.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/utils/patient_utils.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

// A list the state hands out unmodifiable and shares between its copies; two are equal when they are
// the same list (each new list of the service or of a filter run is a new one).
template <typename T>
class SharedList {
public:
    SharedList() : m_items(std::make_shared<const std::vector<T>>()) {}
    explicit SharedList(std::vector<T> items) : m_items(std::make_shared<const std::vector<T>>(std::move(items))) {}

    const std::vector<T>& items() const { return *m_items; }
    std::size_t size() const { return m_items->size(); }
    bool empty() const { return m_items->empty(); }
    auto begin() const { return m_items->begin(); }
    auto end() const { return m_items->end(); }
    const T& operator[](std::size_t i) const { return (*m_items)[i]; }
    friend bool operator==(const SharedList& a, const SharedList& b) { return a.m_items == b.m_items; }

private:
    std::shared_ptr<const std::vector<T>> m_items;
};

// The patient list's state: the service's list, what the screen shows of it, the therapists and the
// filters.
struct PatientsState {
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
    SharedList<PatientWithDetails> allPatients;
    SharedList<PatientWithDetails> filteredPatients;
    SharedList<Therapist> therapists;
    QString filterText;
    bool showFilter = false;
    bool filteredBirthday = false;
    bool filteredHasNextAppointment = false;
    std::set<qint64> selectedTherapistIds;
    std::set<qint64> patientsWithPendingProposals;

    int allCount() const { return int(allPatients.size()); }
    int filteredCount() const { return int(filteredPatients.size()); }
    int therapistCount() const { return int(therapists.size()); }
    // Exactly one therapist that is not deleted: the therapist column and pills are left out.
    bool singleTherapist() const;
    QVariantList selectedTherapistIdList() const;
    // {id, name, color} of each therapist with an id, for the filter row's chips.
    QVariantList therapistChips() const;

    friend bool operator==(const PatientsState&, const PatientsState&) = default;
};

// The patient list's view model: the state, the search, the three filters and the column sort. It
// listens to the joined patient list, the therapists and the patient signatures; each of the three
// listeners (setPatients, setTherapists, setSignatures) can also be fed directly.
class PatientsViewModel : public StateViewModel<PatientsState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* searchController READ searchController CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
public:
    struct Dependencies {
        Stream<std::vector<PatientWithDetails>> patients;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::vector<PatientSignature>> signatures;
        ToastService* toast = nullptr;
    };
    // From the service registry: the patient service's list, the shared therapist rows and every live
    // signature row; a stream whose owner is not registered stays silent.
    static Dependencies registryDependencies();

    // QML's form: the registry's streams.
    explicit PatientsViewModel(QObject* parent = nullptr);
    PatientsViewModel(Dependencies deps, QObject* parent);
    // Without streams (the lists are fed directly).
    PatientsViewModel(ToastService* toast, QObject* parent);

    TextController* searchController() { return &m_search; }

    // A new list of the patient service: filtered and sorted with the current settings, then the
    // pending proposals are recomputed for it.
    void setPatients(std::vector<PatientWithDetails> patients);
    void setTherapists(std::vector<Therapist> therapists);
    // The latest signature rows; the pending proposals are recomputed from them.
    void setSignatures(std::vector<PatientSignature> signatures);
    // The patients whose proposals wait for review; filters and sorts again with them.
    void setPendingProposalIds(std::set<qint64> ids);

    // Opens the new-patient wizard with the search text as typed, then empties the search.
    Q_INVOKABLE void createPatient();
    // Enter in the search field: the same as createPatient once loaded, when nobody matches and the
    // trimmed text is not empty; otherwise nothing.
    Q_INVOKABLE void submitSearch();
    void dispose() override;

    // Filters with a new search text (the other filters as they are) and stores the text.
    Q_INVOKABLE void filterPatients(const QString& text);
    // Remembers the key ("name", "birthDate", "nextAppointment", "therapist") and direction and sorts the
    // shown list again without filtering.
    Q_INVOKABLE void sortPatients(const QString& key, bool ascending);
    Q_INVOKABLE void toggleTherapistFilter(qint64 therapistId, bool selected);
    Q_INVOKABLE void hasNextAppointmentFilterChange(bool value);
    Q_INVOKABLE void birthdayFilterChange(bool value);
    Q_INVOKABLE void toggleFilter();

    // One shown row for the view (patientListRow, with the pending flag); empty outside the list.
    Q_INVOKABLE QVariantMap rowAt(int index) const;
    // Opens the detail page of the shown patient at the index.
    Q_INVOKABLE void openPatient(int index);

    bool loaded() const { return m_loaded; }
    const std::optional<QString>& sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_sortAscending; }

    struct FilterOverrides {
        std::optional<QString> text;
        std::optional<bool> birthday;
        std::optional<bool> hasNextAppointment;
        std::optional<std::set<qint64>> therapistIds;
    };
    // applyPatientFilter over allPatients, each setting from the overrides or else from the state.
    std::vector<PatientWithDetails> applyAllFilters(const FilterOverrides& overrides = {}) const;
    // The list in screen order: with a sort key by that key (ties by name, then by id); without one the
    // patients with pending proposals first, each group in incoming order.
    std::vector<PatientWithDetails> sorted(std::vector<PatientWithDetails> list,
                                           const std::set<qint64>* pendingIds = nullptr) const;

    // The two comparisons of the sort (negative, zero, positive).
    static int compareByDisplayedName(const PatientWithDetails& a, const PatientWithDetails& b, bool ascending);
    static int compareNullableDates(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b,
                                    bool ascending);

private:
    std::vector<PatientWithDetails> filterOf(const PatientsState& s, const FilterOverrides& overrides) const;
    // The pending set from the stored signatures and allPatients; filters and sorts again with it.
    void recomputePendingProposalIds();

    std::optional<QString> m_sortKey;
    bool m_sortAscending = false;
    std::set<qint64> m_pendingIds;
    bool m_loaded = false;
    // The prepared search texts of allPatients, by position; rebuilt with each list.
    std::vector<PatientSearchTexts> m_searchTexts;
    // The search of the keystroke before over m_searchTexts.
    mutable PatientFilterMemo m_filterMemo;
    std::vector<PatientSignature> m_signatures;
    TextController m_search;
};

}  // namespace halvex
