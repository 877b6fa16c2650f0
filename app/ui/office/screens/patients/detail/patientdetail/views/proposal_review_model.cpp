#include "ui/office/screens/patients/detail/patientdetail/views/proposal_review_model.h"

#include "core/clock.h"
#include "core/owner_guard.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include <algorithm>

namespace halvex {

namespace {

std::set<qint64> idsOf(const std::vector<PatientSignature>& list) {
    std::set<qint64> ids;
    for (const auto& p : list)
        if (p.id) ids.insert(*p.id);
    return ids;
}

QString cardKeyOf(const PatientSignature& p) { return u"cp_"_qs + (p.id ? QString::number(*p.id) : QString()); }

QString entryText(const Json& e, const char* key) {
    const auto it = e.find(key);
    if (it == e.end() || it->is_null()) return QString();
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

}  // namespace

ProposalReviewModel::ProposalReviewModel(QObject* parent) : QObject(parent) {}
ProposalReviewModel::~ProposalReviewModel() = default;

QObject* ProposalReviewModel::viewModelObject() const { return m_vm.data(); }
void ProposalReviewModel::setViewModelObject(QObject* vm) { setViewModel(qobject_cast<PatientDetailViewModel*>(vm)); }

void ProposalReviewModel::setViewModel(PatientDetailViewModel* vm) {
    if (m_vm == vm) return;
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_vm = vm;
    if (vm) {
        m_connections.push_back(connect(vm, &PatientDetailViewModel::changed, this, &ProposalReviewModel::update));
        m_connections.push_back(connect(vm, &PatientDetailViewModel::stateChanged, this, &ProposalReviewModel::update));
    }
    Q_EMIT viewModelChanged();
    update();
}

void ProposalReviewModel::update() {
    // A write that ends inside a reading asks for another one instead of nesting.
    if (m_updating) {
        m_updateAgain = true;
        return;
    }
    m_updating = true;
    do {
        m_updateAgain = false;
        readProposals();
    } while (m_updateAgain);
    m_updating = false;
    Q_EMIT changed();
}

void ProposalReviewModel::readProposals() {
    std::vector<PatientSignature> master, complaints;
    std::set<qint64> pendingIds;
    if (m_vm && !m_vm->isDisposed()) {
        for (PatientSignature& p : m_vm->actionableMasterDataProposals())
            if (!p.id || !m_settledIds.count(*p.id)) master.push_back(std::move(p));
        complaints = m_vm->actionableComplaintProposals();
        for (const PatientSignature& p : m_vm->state().pendingProposals())
            if (p.id) pendingIds.insert(*p.id);
    }
    m_hasContent = !master.empty() || !complaints.empty();
    // Without proposals the section keeps its last content while it fades out.
    if (m_hasContent) {
        const std::set<qint64> ids = idsOf(master);
        // A new submission replaces the snapshot. A proposal that was pending already and only now differs
        // from the record (often through a field written here) waits until none of the snapshot's
        // proposals is listed any more, so that the decisions taken here stay in force.
        const bool snapshotDone =
            std::none_of(ids.begin(), ids.end(), [&](qint64 id) { return m_snapshotIds.count(id) > 0; });
        bool rebuild = !m_snapshotTaken;
        for (qint64 id : ids)
            if (!m_snapshotIds.count(id) && (!m_knownIds.count(id) || snapshotDone)) rebuild = true;
        if (rebuild && working()) rebuild = false;  // read again once the write has ended
        if (rebuild) {
            m_snapshot = m_vm->state().patient() ? dedupedMasterDataChanges(master, m_vm->state().patient()->patient)
                                                 : std::vector<MasterDataChange>{};
            m_snapshotIds = ids;
            m_knownIds = pendingIds;
            m_knownIds.insert(ids.begin(), ids.end());
            m_snapshotProposals = master;
            m_snapshotTaken = true;
            m_decisions.clear();
            m_resolved = false;
        } else if (!std::includes(ids.begin(), ids.end(), m_snapshotIds.begin(), m_snapshotIds.end())) {
            // A proposal that left without a decision here (decided elsewhere, or equal to the record by
            // now) takes its open rows along; rows decided or being written here stay in the snapshot.
            std::erase_if(m_snapshot, [&](const MasterDataChange& c) {
                return c.proposal && c.proposal->id && !ids.count(*c.proposal->id) && !m_decisions.count(c.key) &&
                       !m_applying.count(c.key);
            });
            if (!m_resolved && !m_snapshot.empty() && m_decisions.size() >= m_snapshot.size() && !working()) {
                m_resolved = true;
                (void)resolveAllMaster();
            }
        }
        m_shownMaster = std::move(master);
        m_shownComplaints = std::move(complaints);
        m_hadContent = true;
        std::map<QString, Card> cards;
        for (const PatientSignature& p : m_shownComplaints) {
            const QString key = cardKeyOf(p);
            if (auto it = m_cards.find(key); it != m_cards.end()) {
                cards.emplace(key, std::move(it->second));
                continue;
            }
            cards.emplace(key, Card{.proposal = p, .items = proposedComplaints(p)});
        }
        m_cards = std::move(cards);
    }
}

std::vector<MasterDataChange> ProposalReviewModel::openChanges() const {
    std::vector<MasterDataChange> out;
    for (const auto& c : m_snapshot)
        if (!m_decisions.count(c.key)) out.push_back(c);
    return out;
}

QVariantList ProposalReviewModel::rows() const {
    QVariantList out;
    for (const MasterDataChange& c : openChanges()) {
        const QString old = c.oldValue.trimmed();
        out.push_back(QVariantMap{{u"key"_qs, c.key},
                                  {u"label"_qs, c.label},
                                  {u"icon"_qs, masterDataIconForKey(c.key)},
                                  {u"rounded"_qs, masterDataIconRounded(c.key)},
                                  {u"oldValue"_qs, c.oldValue},
                                  {u"newValue"_qs, c.newValue},
                                  {u"oldEmpty"_qs, old.isEmpty() || old == u"–"}});
    }
    return out;
}

QVariantList ProposalReviewModel::cards() const {
    QVariantList out;
    for (const PatientSignature& p : m_shownComplaints) {
        const auto it = m_cards.find(cardKeyOf(p));
        if (it == m_cards.end() || it->second.resolving) continue;
        const Card& card = it->second;
        QVariantList items;
        for (int i = 0; i < int(card.items.size()); ++i) {
            if (card.accepted.count(i) || card.rejected.count(i)) continue;
            const Json& e = card.items[std::size_t(i)];
            QString title = entryText(e, "description");
            if (title.isEmpty()) title = u"Beschwerde "_qs + QString::number(i + 1);
            QStringList details;
            if (const QString d = entryText(e, "duration"); !d.isEmpty()) details << u"Dauer: "_qs + d;
            if (const auto lvl = e.find("pain_level"); lvl != e.end() && !lvl->is_null())
                details << u"Schmerzstärke: "_qs + entryText(e, "pain_level") + u"/10"_qs;
            if (const auto pc = e.find("pain_character"); pc != e.end() && pc->is_array() && !pc->empty()) {
                QStringList parts;
                for (const Json& c : *pc)
                    parts << (c.is_string() ? QString::fromStdString(c.get<std::string>()) : QString::fromStdString(c.dump()));
                details << parts.join(u", "_qs);
            }
            items.push_back(QVariantMap{{u"position"_qs, i}, {u"title"_qs, title}, {u"details"_qs, details}});
        }
        if (items.isEmpty()) continue;
        out.push_back(QVariantMap{{u"key"_qs, it->first}, {u"items"_qs, items}});
    }
    return out;
}

QString ProposalReviewModel::subtitle() const {
    if (!m_vm || !m_vm->state().patient()) return QString();
    const Patient& p = m_vm->state().patient()->patient;
    return QString(p.firstName + u' ' + p.lastName).trimmed() + u" hat über den Fragebogen Daten vervollständigt."_qs;
}

QString ProposalReviewModel::relativeTime() const {
    std::optional<Timestamp> latest;
    for (const auto* list : {&m_shownMaster, &m_shownComplaints})
        for (const PatientSignature& p : *list)
            if (!latest || *latest < p.signedAt) latest = p.signedAt;
    return latest ? proposalRelativeTime(*latest, Clock::now()) : QString();
}

QCoro::Task<void> ProposalReviewModel::decide(QString key, bool accept) {
    if (m_bulkRunning || m_applying.count(key) || m_decisions.count(key) || !m_vm) co_return;
    const auto it = std::find_if(m_snapshot.begin(), m_snapshot.end(), [&](const MasterDataChange& c) { return c.key == key; });
    if (it == m_snapshot.end()) co_return;
    const MasterDataChange change = *it;
    OwnerGuard<ProposalReviewModel> self(this);
    if (accept) {
        m_applying.insert(key);
        const bool ok = co_await m_vm->applyProposalField(*change.proposal, key);
        if (!self) co_return;
        m_applying.erase(key);
        if (!ok || !m_vm) {
            update();
            co_return;
        }
    }
    m_decisions[key] = accept;
    Q_EMIT changed();
    if (m_decisions.size() >= m_snapshot.size() && !m_resolved) {
        m_resolved = true;
        co_await resolveAllMaster();
        if (!self) co_return;
    }
    update();
}

QCoro::Task<void> ProposalReviewModel::resolveAllMaster() {
    OwnerGuard<ProposalReviewModel> self(this);
    QPointer<PatientDetailViewModel> vm = m_vm;
    if (!vm) co_return;
    m_resolving = true;
    // The proposals the snapshot was taken from that are still pending: one that became equal to the
    // record by a decision here has left the actionable list but still needs its status.
    std::set<qint64> pending;
    for (const PatientSignature& p : vm->state().pendingProposals())
        if (p.id) pending.insert(*p.id);
    std::vector<PatientSignature> proposals;
    for (const PatientSignature& p : m_snapshotProposals)
        if (p.id && pending.count(*p.id)) proposals.push_back(p);
    const std::vector<MasterDataChange> snapshot = m_snapshot;
    const std::map<QString, bool> decisions = m_decisions;
    // One job for all of them: every status is written also when the review or the page goes.
    std::vector<std::pair<PatientSignature, std::set<QString>>> decided;
    for (const PatientSignature& p : proposals) {
        std::set<QString> keys;
        for (const MasterDataChange& c : snapshot)
            if (c.proposal && c.proposal->id == p.id) {
                const auto d = decisions.find(c.key);
                if (d != decisions.end() && d->second) keys.insert(c.key);
            }
        m_settledIds.insert(*p.id);
        decided.emplace_back(p, std::move(keys));
    }
    co_await vm->resolveProposals(std::move(decided));
    if (!self) co_return;
    m_resolving = false;
    update();
}

QCoro::Task<void> ProposalReviewModel::acceptAll() {
    if (m_bulkRunning || !m_applying.empty() || !m_vm) co_return;
    OwnerGuard<ProposalReviewModel> self(this);
    QPointer<PatientDetailViewModel> vm = m_vm;
    m_bulkRunning = true;
    Q_EMIT changed();
    const auto finish = [&] {
        if (!self) return;
        m_bulkRunning = false;
        update();
    };
    const std::vector<MasterDataChange> changes = m_snapshot;
    for (const MasterDataChange& change : changes) {
        // Rows decided meanwhile, or gone with a proposal decided elsewhere, are left alone.
        if (m_decisions.count(change.key) ||
            std::none_of(m_snapshot.begin(), m_snapshot.end(), [&](const MasterDataChange& c) { return c.key == change.key; }))
            continue;
        m_applying.insert(change.key);
        const bool ok = co_await vm->applyProposalField(*change.proposal, change.key);
        if (!self) co_return;
        m_applying.erase(change.key);
        if (!ok || !vm) {
            finish();
            co_return;
        }
        m_decisions[change.key] = true;
    }
    Q_EMIT changed();
    if (!m_resolved) {
        m_resolved = true;
        co_await resolveAllMaster();
        if (!self) co_return;
    }
    // Every complaint entry is taken over; the cards' own decisions no longer count.
    const std::vector<PatientSignature> complaints = m_shownComplaints;
    for (auto& [key, card] : m_cards) card.resolving = true;
    Q_EMIT changed();
    // A complaint proposal not taken over has told its failure: then not all were.
    const bool all = vm ? co_await vm->acceptComplaintProposals(complaints) : false;
    if (!self) co_return;
    if (all && vm && !vm->isDisposed()) vm->toast().logInfo(vm->context(), u"Alle Änderungswünsche übernommen."_qs);
    finish();
}

QCoro::Task<void> ProposalReviewModel::rejectAll() {
    if (m_bulkRunning || !m_applying.empty() || !m_vm) co_return;
    OwnerGuard<ProposalReviewModel> self(this);
    QPointer<PatientDetailViewModel> vm = m_vm;
    m_bulkRunning = true;
    m_resolved = true;
    for (const PatientSignature& p : vm->actionableMasterDataProposals())
        if (p.id) m_settledIds.insert(*p.id);
    for (auto& [key, card] : m_cards) card.resolving = true;
    Q_EMIT changed();
    co_await vm->rejectAllProposals();
    if (!self) co_return;
    m_bulkRunning = false;
    update();
}

QCoro::Task<void> ProposalReviewModel::decideComplaint(QString cardKey, int position, bool accept) {
    if (m_bulkRunning || !m_vm) co_return;
    const auto it = m_cards.find(cardKey);
    if (it == m_cards.end()) co_return;
    Card& card = it->second;
    if (card.resolving || position < 0 || position >= int(card.items.size()) || card.accepted.count(position) ||
        card.rejected.count(position))
        co_return;
    (accept ? card.accepted : card.rejected).insert(position);
    Q_EMIT changed();
    if (card.accepted.size() + card.rejected.size() < card.items.size()) co_return;
    card.resolving = true;
    Q_EMIT changed();
    const PatientSignature proposal = card.proposal;
    const std::set<int> accepted = card.accepted;
    co_await m_vm->resolveComplaintProposal(proposal, accepted);
}

}  // namespace halvex
