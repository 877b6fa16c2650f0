// The patient detail's side of the questionnaire proposals: which need a decision, and the writes that
// take them over or turn them down.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/services/audit_actor/audit_actor_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/universal/update_fields_marked.h"
#include "ui/office/screens/patients/detail/patientdetail/views/proposal_changes.h"

namespace halvex {

namespace {

const QString kFieldFailed = u"Änderung konnte nicht gespeichert werden."_qs;
const QString kComplaintsFailed = u"Beschwerden konnten nicht übernommen werden."_qs;
const QString kProposalFailed = u"Vorschlag konnte nicht aktualisiert werden."_qs;

std::optional<QString> textField(const Json& fields, const char* key) {
    const auto it = fields.find(key);
    if (it == fields.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The patient with the written values of `fields` (the keys of a proposal, plus "location").
Patient patientWithProposalFields(const Patient& patient, const Json& fields) {
    Patient p = patient;
    const auto set = [&](const char* key, std::optional<QString>& target) {
        if (auto v = textField(fields, key)) target = *v;
    };
    set("title", p.title);
    set("gender", p.gender);
    if (auto v = textField(fields, "first_name")) p.firstName = *v;
    if (auto v = textField(fields, "last_name")) p.lastName = *v;
    set("street", p.street);
    set("house_number", p.houseNumber);
    set("zip", p.zip);
    set("location", p.location);
    set("city", p.city);
    set("phone_number", p.phoneNumber);
    set("email", p.email);
    set("doctor", p.doctor);
    set("availability", p.availability);
    set("insurance_type", p.insuranceType);
    set("insurance_company", p.insuranceCompany);
    set("insurance_number", p.insuranceNumber);
    if (const auto it = fields.find("beihilfe"); it != fields.end() && it->is_boolean()) p.beihilfe = it->get<bool>();
    set("insured_person", p.insuredPerson);
    if (auto v = textField(fields, "birth_date"))
        if (auto t = Timestamp::parseIso(*v)) p.birthDate = t->toLocal();
    return p;
}

}  // namespace

std::vector<PatientSignature> PatientDetailViewModel::actionableMasterDataProposals() const {
    std::vector<PatientSignature> out;
    if (!state().patient()) return out;
    const Patient& patient = state().patient()->patient;
    for (const PatientSignature& p : state().pendingProposals())
        if (proposalHasMasterDataChanges(p, patient)) out.push_back(p);
    return out;
}

std::vector<PatientSignature> PatientDetailViewModel::actionableComplaintProposals() const {
    std::vector<PatientSignature> out;
    for (const PatientSignature& p : state().pendingComplaintProposals())
        if (!proposedComplaints(p).empty()) out.push_back(p);
    return out;
}

int PatientDetailViewModel::actionableProposalCount() const {
    return int(actionableMasterDataProposals().size() + actionableComplaintProposals().size());
}

QCoro::Task<bool> PatientDetailViewModel::applyProposalField(PatientSignature proposal, QString key) {
    const Json data = proposalData(proposal);
    if (!state().patient()) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    const Patient stored = state().patient()->patient;
    Json fields = Json::object();
    const std::string k = key.toStdString();
    if (key == u"birth_date") {
        if (data.contains(k) && !data[k].is_null()) fields[k] = data[k];
    } else if (key == u"beihilfe") {
        if (data.contains(k) && data[k].is_boolean()) fields[k] = data[k];
    } else {
        const QString text = proposedValueText(data, k);
        if (!text.isEmpty()) fields[k] = text.toStdString();
    }
    if (fields.empty()) co_return true;
    if (fields[k].is_string()) {
        if (const auto refusal = proposedValueRefusal(key, QString::fromStdString(fields[k].get<std::string>()))) {
            toasts->logBlocked(view.data(), *refusal);
            co_return false;
        }
    }
    PatientService* patients = m_deps.patients;
    UniversalEntityService* entities = m_deps.entities;
    QString failure;
    bool ok = false;
    try {
        if (const auto zip = textField(fields, "zip"); zip && patients && needsZipGeocoding(&stored, zip)) {
            const std::optional<QString> location = co_await patients->geocodeZip(zip->trimmed());
            if (location) fields["location"] = location->toStdString();
        }
        const Json update = Patient::withNameHistoryForUpdate(stored, fields);
        if (entities && alive)
            ok = co_await AuditActorService::withSource([&](RequestOptions options) {
                return updateFieldsMarked<Patient>(*entities, proposal.patientId, update, std::move(options));
            });
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(u"❌ Failed to apply proposal field "_qs + key + u": "_qs + failure);
        toasts->logError(view.data(), kFieldFailed);
        co_return false;
    }
    if (!ok) {
        toasts->logError(view.data(), kFieldFailed);
        co_return false;
    }
    if (!alive || isDisposed() || !state().patient()) co_return true;
    // The cache already holds the row the backend returned (with its name history); the screen takes the
    // written values at once.
    PatientWithDetails next = *state().patient();
    next.patient = patientWithProposalFields(next.patient, fields);
    initializeWithPatient(next);
    announce(state().copyWith({.patient = next}));
    co_return true;
}

// What a confirmed proposal job writes through: registry services only, and the page's toast context.
struct ProposalWrites {
    UniversalEntityService* entities = nullptr;
    OfficeService* office = nullptr;
    ComplaintService* complaints = nullptr;
    ToastService* toasts = nullptr;
    QPointer<QObject> where;
    qint64 patientId = 0;
};

namespace {

// The review status of a proposal; `failed` told when it is not stored.
QCoro::Task<void> writeReviewStatus(ProposalWrites w, PatientSignature proposal, QString status, QString failed) {
    if (!proposal.id || !w.entities) co_return;
    bool ok = false;
    try {
        ok = co_await w.entities->updateFields<PatientSignature>(*proposal.id, Json{{"review_status", status.toStdString()}});
    } catch (...) {
        ok = false;
    }
    if (!ok) w.toasts->logError(w.where, failed);
}

// Creates the complaints of these entries; false (with the error toast) at the first failure.
QCoro::Task<bool> createComplaints(ProposalWrites w, std::vector<Json> entries, QString failureLog) {
    QString failure;
    try {
        const qint64 officeId = w.office ? co_await w.office->getOfficeId() : 0;
        for (const Json& e : entries) {
            if (!w.complaints) co_return false;
            const auto text = [&e](const char* key) {
                const auto it = e.find(key);
                if (it == e.end() || it->is_null()) return QString();
                return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
            };
            QStringList characters;
            if (const auto it = e.find("pain_character"); it != e.end() && it->is_array())
                for (const Json& c : *it)
                    characters << (c.is_string() ? QString::fromStdString(c.get<std::string>()) : QString::fromStdString(c.dump()));
            const auto level = e.find("pain_level");
            const qint64 painLevel = level != e.end() && level->is_number_integer() ? level->get<qint64>() : 5;
            const auto strokes = e.find("strokes");
            const Json drawing = strokes != e.end() && strokes->is_object() ? *strokes : Json::object();
            const auto operated = e.find("operated");
            const bool wasOperated = operated != e.end() && operated->is_boolean() && operated->get<bool>();
            const auto created = co_await w.complaints->create(text("duration"), text("description"), officeId, characters,
                                                               painLevel, w.patientId, drawing, wasOperated);
            if (!created) {
                w.toasts->logError(w.where, kComplaintsFailed);
                co_return false;
            }
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(failureLog + failure);
        w.toasts->logError(w.where, kComplaintsFailed);
        co_return false;
    }
    co_return true;
}

// The complaints created, then the proposal marked: held by the confirmed writes.
QCoro::Task<void> acceptComplaints(ProposalWrites w, PatientSignature proposal, std::vector<Json> entries, QString status,
                                   QString failureLog) {
    if (!entries.empty() && !co_await createComplaints(w, std::move(entries), std::move(failureLog))) co_return;
    co_await writeReviewStatus(w, std::move(proposal), std::move(status), kProposalFailed);
}

// Each master-data proposal's status: accepted with the keys taken over, else rejected.
QCoro::Task<void> resolveAll(ProposalWrites w, std::vector<std::pair<PatientSignature, std::set<QString>>> decided) {
    for (const auto& [p, keys] : decided)
        co_await writeReviewStatus(w, p, keys.empty() ? u"rejected"_qs : u"accepted"_qs, kFieldFailed);
}

// Each complaint proposal's complaints created, then the proposal marked; a failure ends that proposal only.
QCoro::Task<void> acceptAllComplaints(ProposalWrites w, std::vector<std::pair<PatientSignature, std::vector<Json>>> proposals) {
    for (const auto& [p, entries] : proposals)
        co_await acceptComplaints(w, p, entries, u"accepted"_qs, u"❌ Failed to accept complaint proposal: "_qs);
}

// Every open proposal rejected, then told once.
QCoro::Task<void> rejectAll(ProposalWrites w, std::vector<PatientSignature> master, std::vector<PatientSignature> complaints) {
    for (const PatientSignature& p : master) co_await writeReviewStatus(w, p, u"rejected"_qs, kFieldFailed);
    for (const PatientSignature& p : complaints) co_await writeReviewStatus(w, p, u"rejected"_qs, kProposalFailed);
    w.toasts->logInfo(w.where, u"Alle Änderungswünsche abgelehnt."_qs);
}

}  // namespace

ProposalWrites PatientDetailViewModel::proposalWrites() {
    return ProposalWrites{.entities = m_deps.entities,
                          .office = m_deps.office,
                          .complaints = m_deps.complaints,
                          .toasts = &toast(),
                          .where = context(),
                          .patientId = state().patientId().value_or(0)};
}

QCoro::Task<void> PatientDetailViewModel::resolveProposal(PatientSignature proposal, std::set<QString> acceptedKeys) {
    co_await writeReviewStatus(proposalWrites(), std::move(proposal), acceptedKeys.empty() ? u"rejected"_qs : u"accepted"_qs,
                               kFieldFailed);
}

QCoro::Task<void> PatientDetailViewModel::rejectAllProposals() {
    const ProposalWrites w = proposalWrites();
    ConfirmedJob* job = startConfirmed(
        u"Alle Änderungswünsche ablehnen"_qs,
        [w, master = actionableMasterDataProposals(), complaints = actionableComplaintProposals()](ConfirmedJob*) {
            return rejectAll(w, master, complaints);
        });
    co_await job->untilEnded();
}

QCoro::Task<void> PatientDetailViewModel::resolveProposals(std::vector<std::pair<PatientSignature, std::set<QString>>> decided) {
    if (decided.empty()) co_return;
    const ProposalWrites w = proposalWrites();
    ConfirmedJob* job = startConfirmed(u"Änderungswünsche entscheiden"_qs,
                                       [w, decided = std::move(decided)](ConfirmedJob*) { return resolveAll(w, decided); });
    co_await job->untilEnded();
}

QCoro::Task<void> PatientDetailViewModel::acceptComplaintProposals(std::vector<PatientSignature> proposals) {
    if (!state().patientId()) co_return;
    std::vector<std::pair<PatientSignature, std::vector<Json>>> accepted;
    for (const PatientSignature& p : proposals)
        if (p.id) accepted.emplace_back(p, proposedComplaints(p));
    if (accepted.empty()) co_return;
    const ProposalWrites w = proposalWrites();
    ConfirmedJob* job = startConfirmed(u"Beschwerden übernehmen"_qs, [w, accepted = std::move(accepted)](ConfirmedJob*) {
        return acceptAllComplaints(w, accepted);
    });
    co_await job->untilEnded();
}

QCoro::Task<void> PatientDetailViewModel::resolveComplaintProposal(PatientSignature proposal,
                                                                   std::set<int> acceptedPositions) {
    if (!proposal.id || !state().patientId()) co_return;
    std::vector<Json> chosen;
    if (!acceptedPositions.empty()) {
        const auto items = proposedComplaints(proposal);
        for (int i = 0; i < int(items.size()); ++i)
            if (acceptedPositions.count(i)) chosen.push_back(items[std::size_t(i)]);
    }
    const ProposalWrites w = proposalWrites();
    const QString status = acceptedPositions.empty() ? u"rejected"_qs : u"accepted"_qs;
    ConfirmedJob* job = startConfirmed(
        u"Beschwerden übernehmen"_qs, [w, proposal, chosen = std::move(chosen), status](ConfirmedJob*) {
            return acceptComplaints(w, proposal, chosen, status, u"❌ Failed to accept complaint items: "_qs);
        });
    co_await job->untilEnded();
}

QCoro::Task<void> PatientDetailViewModel::acceptComplaintProposal(PatientSignature proposal) {
    if (!proposal.id || !state().patientId()) co_return;
    std::vector<Json> entries = proposedComplaints(proposal);
    const ProposalWrites w = proposalWrites();
    ConfirmedJob* job = startConfirmed(
        u"Beschwerden übernehmen"_qs, [w, proposal, entries = std::move(entries)](ConfirmedJob*) {
            return acceptComplaints(w, proposal, entries, u"accepted"_qs, u"❌ Failed to accept complaint proposal: "_qs);
        });
    co_await job->untilEnded();
}

QCoro::Task<void> PatientDetailViewModel::rejectComplaintProposal(PatientSignature proposal) {
    co_await writeReviewStatus(proposalWrites(), std::move(proposal), u"rejected"_qs, kProposalFailed);
}

QCoro::Task<void> PatientDetailViewModel::autoApplyAvailabilityFromProposals(std::vector<PatientSignature> proposals) {
    if (!state().patient() || !state().patientId() || !m_deps.entities) co_return;
    QString wanted;
    for (const PatientSignature& p : proposals) {
        const QString text = proposedValueText(proposalData(p), "availability");
        if (!text.isEmpty()) wanted = text;
    }
    if (wanted.isEmpty()) co_return;
    if (state().patient()->patient.availability.value_or(QString()).trimmed() == wanted) co_return;
    if (m_availabilityInFlight == wanted) co_return;
    m_availabilityInFlight = wanted;
    const OwnerGuard alive(this, m_alive);
    const qint64 id = *state().patientId();
    UniversalEntityService* entities = m_deps.entities;
    bool ok = false;
    try {
        ok = co_await AuditActorService::withSource([&](RequestOptions options) {
            return updateFieldsMarked<Patient>(*entities, id, Json{{"availability", wanted.toStdString()}}, std::move(options));
        });
    } catch (...) {
        ok = false;
    }
    if (!alive) co_return;
    m_availabilityInFlight.reset();
    if (!ok || isDisposed() || !state().patient() || state().patientId() != id) co_return;
    PatientWithDetails next = *state().patient();
    next.patient.availability = wanted;
    announce(state().copyWith({.patient = next}));
}

}  // namespace halvex
