#pragma once

#include "data/entities/db/patient_signature.h"
#include "ui/office/screens/patients/detail/patientdetail/views/proposal_changes.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <map>
#include <set>
#include <vector>

namespace halvex {

class PatientDetailViewModel;

// The state of the review "Änderungswünsche": the proposals last shown (kept while the section fades
// out), the snapshot of changes with the decisions taken on it, and one card state per complaint
// proposal keyed "cp_" + its id. Writes go through the view model; one bulk action runs at a time.
class ProposalReviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModelObject WRITE setViewModelObject NOTIFY viewModelChanged)
    // Proposals of either kind are given now.
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
    // Proposals were given at some time: the section takes space (and fades out when they are gone).
    Q_PROPERTY(bool hadContent READ hadContent NOTIFY changed)
    // [{key, label, icon, rounded, oldValue, newValue, oldEmpty}] of the undecided changes.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // [{key, items: [{position, title, details: [text]}]}] of the complaint cards with undecided items.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString relativeTime READ relativeTime NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit ProposalReviewModel(QObject* parent = nullptr);
    ~ProposalReviewModel() override;

    void setViewModel(PatientDetailViewModel* vm);
    QObject* viewModelObject() const;
    void setViewModelObject(QObject* vm);

    bool hasContent() const { return m_hasContent; }
    bool hadContent() const { return m_hadContent; }
    QVariantList rows() const;
    QVariantList cards() const;
    int openCount() const { return int(m_snapshot.size() + m_shownComplaints.size()); }
    QString subtitle() const;
    QString relativeTime() const;
    bool busy() const { return m_bulkRunning; }

    // The undecided changes of the snapshot, in key order.
    std::vector<MasterDataChange> openChanges() const;
    const std::map<QString, bool>& decisions() const { return m_decisions; }

    // Accept or reject one field; accepting writes it first and records nothing when that failed.
    QCoro::Task<void> decide(QString key, bool accept);
    // "Alle übernehmen": every undecided field in turn, then the proposals' status and every complaint
    // proposal; "Alle ablehnen": every actionable proposal. Ignored while another one runs.
    QCoro::Task<void> acceptAll();
    QCoro::Task<void> rejectAll();
    QCoro::Task<void> decideComplaint(QString cardKey, int position, bool accept);

    Q_INVOKABLE void decideField(const QString& key, bool accept) { (void)decide(key, accept); }
    Q_INVOKABLE void acceptAllRemaining() { (void)acceptAll(); }
    Q_INVOKABLE void rejectAllProposals() { (void)rejectAll(); }
    Q_INVOKABLE void decideComplaintItem(const QString& cardKey, int position, bool accept) {
        (void)decideComplaint(cardKey, position, accept);
    }
    // Reads the view model's proposals again (also on each of its changes).
    Q_INVOKABLE void update();

Q_SIGNALS:
    void changed();
    void viewModelChanged();

private:
    struct Card {
        PatientSignature proposal;
        std::vector<Json> items;
        std::set<int> accepted, rejected;
        bool resolving = false;
    };
    void readProposals();
    QCoro::Task<void> resolveAllMaster();
    // A write or a status resolution of this section is running: the snapshot is not replaced meanwhile.
    bool working() const { return m_bulkRunning || m_resolving || !m_applying.empty(); }

    QPointer<PatientDetailViewModel> m_vm;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<PatientSignature> m_shownMaster, m_shownComplaints;
    std::vector<MasterDataChange> m_snapshot;
    std::set<qint64> m_snapshotIds;
    // The master-data proposals pending when the snapshot was taken, actionable or not.
    std::set<qint64> m_knownIds;
    // The proposals whose status this section has written (or tried to): they are not listed again here.
    std::set<qint64> m_settledIds;
    std::vector<PatientSignature> m_snapshotProposals;
    bool m_snapshotTaken = false;
    std::map<QString, bool> m_decisions;
    std::map<QString, Card> m_cards;
    std::set<QString> m_applying;
    bool m_hasContent = false;
    bool m_hadContent = false;
    bool m_resolved = false;
    bool m_bulkRunning = false;
    bool m_resolving = false;
    bool m_updating = false;
    bool m_updateAgain = false;
};

}  // namespace halvex
