#include "ui/office/screens/patients/patients_view_model.h"

#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/services/patient/patient_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/utils/patient_proposal_utils.h"
#include "ui/office/screens/patients/patient_list_rows.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <QColor>

#include <algorithm>

namespace halvex {

namespace {

int codeUnitCompare(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); }

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool PatientsState::singleTherapist() const {
    return TherapistService::soleActiveTherapist(therapists.items()).has_value();
}

QVariantList PatientsState::selectedTherapistIdList() const {
    QVariantList out;
    for (qint64 id : selectedTherapistIds) out << QVariant::fromValue(id);
    return out;
}

QVariantList PatientsState::therapistChips() const { return therapistChipList(therapists.items()); }

PatientsViewModel::Dependencies PatientsViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<PatientService>()) deps.patients = registry.get<PatientService>().observePatientsWithDetails();
    if (registry.isReady<UniversalEntityService>())
        deps.therapists = registry.get<UniversalEntityService>().observe<Therapist>();
    if (registry.isRegistered<db::PatientSignatureDao>())
        deps.signatures = registry.get<db::PatientSignatureDao>().observeAll();
    return deps;
}

PatientsViewModel::PatientsViewModel(QObject* parent) : PatientsViewModel(registryDependencies(), parent) {}

PatientsViewModel::PatientsViewModel(Dependencies deps, QObject* parent) : PatientsViewModel(deps.toast, parent) {
    listenTo(
        deps.patients, [this](const std::vector<PatientWithDetails>& list) { setPatients(list); },
        errorToast(u"Laden der Patienten fehlgeschlagen."_qs));
    listenTo(
        deps.therapists, [this](const std::vector<Therapist>& list) { setTherapists(list); },
        errorToast(u"Laden der Therapeuten fehlgeschlagen."_qs));
    listenTo(deps.signatures, [this](const std::vector<PatientSignature>& list) { setSignatures(list); });
}

PatientsViewModel::PatientsViewModel(ToastService* toast, QObject* parent)
    : StateViewModel<PatientsState>(PatientsState{}, toast, parent) {
    connect(&m_search, &TextController::textChanged, this, [this] { filterPatients(m_search.text()); });
}

void PatientsViewModel::dispose() {
    m_search.disconnect(this);
    StateViewModel<PatientsState>::dispose();
}

void PatientsViewModel::setPatients(std::vector<PatientWithDetails> patients) {
    m_loaded = true;
    PatientsState next = state();
    next.allPatients = SharedList<PatientWithDetails>(std::move(patients));
    m_searchTexts = patientSearchTexts(next.allPatients.items());
    m_filterMemo.reset();
    next.filteredPatients = SharedList<PatientWithDetails>(sorted(filterOf(next, {})));
    setState(std::move(next));
    recomputePendingProposalIds();
}

void PatientsViewModel::setSignatures(std::vector<PatientSignature> signatures) {
    m_signatures = std::move(signatures);
    recomputePendingProposalIds();
}

void PatientsViewModel::recomputePendingProposalIds() {
    std::map<qint64, const Patient*> byId;
    for (const PatientWithDetails& p : state().allPatients)
        if (p.patient.id) byId.emplace(*p.patient.id, &p.patient);
    std::set<qint64> pending;
    for (const PatientSignature& s : m_signatures) {
        if (s.deleted || s.reviewStatus.value_or(QString()) != u"pending") continue;
        const auto it = byId.find(s.patientId);
        if (it == byId.end()) continue;
        if (isPatientProposalActionable(s, *it->second)) pending.insert(s.patientId);
    }
    setPendingProposalIds(std::move(pending));
}

void PatientsViewModel::createPatient() {
    if (QObject* ctx = context())
        navigate(ctx, routeTo(PatientWizardRouteArgs{.initialName = m_search.text()}));
    m_search.clear();
}

void PatientsViewModel::submitSearch() {
    if (m_loaded && state().filteredPatients.empty() && !m_search.text().trimmed().isEmpty()) createPatient();
}

void PatientsViewModel::setTherapists(std::vector<Therapist> therapists) {
    PatientsState next = state();
    next.therapists = SharedList<Therapist>(std::move(therapists));
    setState(std::move(next));
}

void PatientsViewModel::setPendingProposalIds(std::set<qint64> ids) {
    m_pendingIds = std::move(ids);
    PatientsState next = state();
    next.filteredPatients = SharedList<PatientWithDetails>(sorted(applyAllFilters(), &m_pendingIds));
    next.patientsWithPendingProposals = m_pendingIds;
    setState(std::move(next));
}

void PatientsViewModel::filterPatients(const QString& text) {
    PatientsState next = state();
    next.filteredPatients = SharedList<PatientWithDetails>(sorted(applyAllFilters({.text = text})));
    next.filterText = text;
    setState(std::move(next));
}

void PatientsViewModel::sortPatients(const QString& key, bool ascending) {
    m_sortKey = key;
    m_sortAscending = ascending;
    PatientsState next = state();
    next.filteredPatients = SharedList<PatientWithDetails>(sorted(state().filteredPatients.items()));
    setState(std::move(next));
}

void PatientsViewModel::toggleTherapistFilter(qint64 therapistId, bool selected) {
    std::set<qint64> ids = state().selectedTherapistIds;
    if (selected)
        ids.insert(therapistId);
    else
        ids.erase(therapistId);
    PatientsState next = state();
    next.filteredPatients = SharedList<PatientWithDetails>(sorted(applyAllFilters({.therapistIds = ids})));
    next.selectedTherapistIds = std::move(ids);
    setState(std::move(next));
}

void PatientsViewModel::hasNextAppointmentFilterChange(bool value) {
    PatientsState next = state();
    next.filteredPatients = SharedList<PatientWithDetails>(sorted(applyAllFilters({.hasNextAppointment = value})));
    next.filteredHasNextAppointment = value;
    setState(std::move(next));
}

void PatientsViewModel::birthdayFilterChange(bool value) {
    PatientsState next = state();
    next.filteredPatients = SharedList<PatientWithDetails>(sorted(applyAllFilters({.birthday = value})));
    next.filteredBirthday = value;
    setState(std::move(next));
}

void PatientsViewModel::toggleFilter() {
    PatientsState next = state();
    next.showFilter = !next.showFilter;
    setState(std::move(next));
}

std::vector<PatientWithDetails> PatientsViewModel::applyAllFilters(const FilterOverrides& o) const {
    return filterOf(state(), o);
}

std::vector<PatientWithDetails> PatientsViewModel::filterOf(const PatientsState& s, const FilterOverrides& o) const {
    return applyPatientFilter(s.allPatients.items(), o.text.value_or(s.filterText),
                              o.birthday.value_or(s.filteredBirthday),
                              o.hasNextAppointment.value_or(s.filteredHasNextAppointment),
                              o.therapistIds.value_or(s.selectedTherapistIds), &m_searchTexts,
                              &m_filterMemo);
}

int PatientsViewModel::compareByDisplayedName(const PatientWithDetails& a, const PatientWithDetails& b,
                                              bool ascending) {
    const int c = sign(codeUnitCompare(a.patient.formattedName().toLower(), b.patient.formattedName().toLower()));
    return ascending ? c : -c;
}

int PatientsViewModel::compareNullableDates(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b,
                                            bool ascending) {
    if (!a && !b) return 0;
    if (!a) return 1;  // a missing date after a present one, in both directions
    if (!b) return -1;
    const int c = *a < *b ? -1 : (*b < *a ? 1 : 0);
    return ascending ? c : -c;
}

std::vector<PatientWithDetails> PatientsViewModel::sorted(std::vector<PatientWithDetails> list,
                                                          const std::set<qint64>* pendingIds) const {
    const std::set<qint64>& pending = pendingIds ? *pendingIds : m_pendingIds;
    if (!m_sortKey) {
        if (!pending.empty())
            std::stable_partition(list.begin(), list.end(), [&](const PatientWithDetails& p) {
                return p.patient.id && pending.count(*p.patient.id);
            });
        return list;
    }
    const QString key = *m_sortKey;
    const bool asc = m_sortAscending;
    const auto nextStart = [](const PatientWithDetails& p) -> std::optional<Timestamp> {
        if (!p.nextAppointment) return std::nullopt;
        return p.nextAppointment->start;
    };
    const auto therapistName = [](const PatientWithDetails& p) {
        return p.therapist ? p.therapist->formattedName() : QString();
    };
    const auto compare = [&](const PatientWithDetails& a, const PatientWithDetails& b) {
        int c = 0;
        if (key == u"name")
            c = compareByDisplayedName(a, b, asc);
        else if (key == u"birthDate")
            c = compareNullableDates(a.patient.birthDate, b.patient.birthDate, asc);
        else if (key == u"nextAppointment")
            c = compareNullableDates(nextStart(a), nextStart(b), asc);
        else if (key == u"therapist")
            c = asc ? sign(codeUnitCompare(therapistName(a), therapistName(b)))
                    : -sign(codeUnitCompare(therapistName(a), therapistName(b)));
        if (c == 0) c = compareByDisplayedName(a, b, asc);
        if (c == 0) {
            const qint64 ia = a.patient.id.value_or(0), ib = b.patient.id.value_or(0);
            c = ia < ib ? -1 : (ia > ib ? 1 : 0);
        }
        return c < 0;
    };
    std::stable_sort(list.begin(), list.end(), compare);
    return list;
}

QVariantMap PatientsViewModel::rowAt(int index) const {
    const auto& list = state().filteredPatients;
    if (index < 0 || std::size_t(index) >= list.size()) return {};
    const PatientWithDetails& p = list[std::size_t(index)];
    return patientListRow(p, p.patient.id && state().patientsWithPendingProposals.count(*p.patient.id) > 0,
                          NextAppointmentText::relative);
}

void PatientsViewModel::openPatient(int index) {
    const auto& list = state().filteredPatients;
    if (index < 0 || std::size_t(index) >= list.size() || !context()) return;
    navigate(context(), routeTo(PatientDetailRouteArgs{.patientWithDetails = list[std::size_t(index)]}));
}

}  // namespace halvex
