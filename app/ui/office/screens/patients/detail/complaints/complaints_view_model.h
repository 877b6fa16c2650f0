#pragma once

#include "core/stream.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/therapist.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class ComplaintService;

// One patient's complaints as the complaints page shows them.
struct ComplaintsState {
    Q_GADGET
public:
    qint64 patientId = 0;
    std::vector<Complaint> complaints;
    std::optional<PatientWithDetails> patient;
    friend bool operator==(const ComplaintsState&, const ComplaintsState&) = default;
};

// "Beschwerden" until the patient is known, then "Annas Beschwerden".
QString complaintsTitle(const std::optional<PatientWithDetails>& patient);
// One card of the list: {id, title, lines, points, hasDrawing, completed}.
QVariantMap complaintCardValues(const Complaint& complaint);

// The list of one patient's complaints, active and completed: follows the complaints, the patient
// and whether the practice has a single therapist; completes, re-activates and deletes complaints.
class ComplaintsViewModel : public StateViewModel<ComplaintsState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its patient by the complaints page.")
public:
    struct Dependencies {
        ComplaintService* complaints = nullptr;
        Stream<std::optional<PatientWithDetails>> patient;
        Stream<bool> singleTherapist;
        ToastService* toast = nullptr;
    };
    // The patient's streams from the service registry.
    static Dependencies registryDependencies(qint64 patientId);

    ComplaintsViewModel(qint64 patientId, Dependencies deps, QObject* parent = nullptr);

    bool isSingleTherapistPractice() const { return m_single; }

    QCoro::Task<void> toggleCompleted(Complaint complaint);
    QCoro::Task<void> deleteComplaint(Complaint complaint);

Q_SIGNALS:
    void singleTherapistChanged();

private:
    Dependencies m_deps;
    bool m_single = false;
};

// The QML side of the complaints page: the view model from the route's patient id and the plain
// values of title, header and the two lists.
class ComplaintsPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap page READ page NOTIFY changed)
public:
    explicit ComplaintsPage(QObject* parent = nullptr);
    ~ComplaintsPage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<ComplaintsViewModel> vm);
    ComplaintsViewModel* viewModel() const { return m_vm.get(); }
    QVariantMap page() const { return m_page; }

    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();
    Q_INVOKABLE void toggleCompleted(qint64 id);
    Q_INVOKABLE void deleteComplaint(qint64 id);
    Q_INVOKABLE void create();
    Q_INVOKABLE void openPatient();
    Q_INVOKABLE void openTherapist();

Q_SIGNALS:
    void changed();

private:
    void refresh();
    std::optional<Complaint> find(qint64 id) const;

    std::unique_ptr<ComplaintsViewModel> m_vm;
    QPointer<QObject> m_context;
    QVariantMap m_page;
};

}  // namespace halvex
