// The patient detail's side of the questionnaire proposals: which need a decision, and the writes that
// take them over or turn them down.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/entities/db/complaint.h"
#include "data/services/audit_actor/audit_actor_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/universal/base_universal_writes.h"
#include "data/services/universal/update_fields_marked.h"
#include "ui/office/screens/patients/detail/patientdetail/views/proposal_changes.h"

namespace halvex {

namespace {

const QString kFieldFailed = u"Änderung konnte nicht gespeichert werden."_qs;
const QString kComplaintsFailed = u"Beschwerden konnten nicht übernommen werden."_qs;
const QString kProposalFailed = u"Vorschlag konnte nicht aktualisiert werden."_qs;

// A missing key, a null and a non-string value all give nullopt, which callers read as "not
// written". An empty string is a value and is returned as such.
std::optional<QString> textField(const Json& fields, const char* key) {
    const auto it = fields.find(key);
    if (it == fields.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The patient with the written values of `fields` (the keys of a proposal, plus "location").
Patient patientWithProposalFields(const Patient& patient, const Json& fields) {
    Patient p = patient;
    // Overwrites the target just when the key holds a string, so a null in `fields` never clears a
    // stored value.
    const auto set = [&](const char* key, std::optional<QString>& target) {
        if (auto v = textField(fields, key)) target = *v;
    };
    set("title", p.title);
    set("gender", p.gender);
    // The names are plain strings, not optionals, so `set` cannot take them.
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
    // Needs a JSON boolean; the text "true" would leave the stored value as it is.
    if (const auto it = fields.find("beihilfe"); it != fields.end() && it->is_boolean()) p.beihilfe = it->get<bool>();
    set("insured_person", p.insuredPerson);
    // A date that cannot be parsed keeps the old birth date.
    if (auto v = textField(fields, "birth_date"))
        if (auto t = Timestamp::parseIso(*v)) p.birthDate = t->toLocal();
    return p;
}

}  // namespace

// The proposals are compared with the patient now in the state, so the result can change after
// each applied field. Without a patient there is nothing to compare with and the list is empty.
std::vector<PatientSignature> PatientDetailViewModel::actionableMasterDataProposals() const {
    std::vector<PatientSignature> out;
    if (!state().patient()) return out;
    const Patient& patient = state().patient()->patient;
    for (const PatientSignature& p : state().pendingProposals())
        if (proposalHasMasterDataChanges(p, patient)) out.push_back(p);
    return out;
}

// Needs no patient, because a proposal counts here as soon as it carries at least one complaint.
std::vector<PatientSignature> PatientDetailViewModel::actionableComplaintProposals() const {
    std::vector<PatientSignature> out;
    for (const PatientSignature& p : state().pendingComplaintProposals())
        if (!proposedComplaints(p).empty()) out.push_back(p);
    return out;
}

// Adds the two lists without matching them: two master-data proposals and one complaint proposal
// give 3.
int PatientDetailViewModel::actionableProposalCount() const {
    return int(actionableMasterDataProposals().size() + actionableComplaintProposals().size());
}

// Writes one proposed value to the patient and leaves the proposal's review status alone;
// resolveProposal or resolveProposals sets that from the accepted keys. True means stored or
// nothing to store, false means no patient, a refused value or a failed write.
QCoro::Task<bool> PatientDetailViewModel::applyProposalField(PatientSignature proposal, QString key) {
    const Json data = proposalData(proposal);
    if (!state().patient()) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    // A copy, because the state can be replaced while the coroutine waits. The ZIP comparison and
    // the name history both work from this one patient.
    const Patient stored = state().patient()->patient;
    Json fields = Json::object();
    const std::string k = key.toStdString();
    if (key == u"birth_date") {
        // The contains test has to come first: operator[] on a const Json requires an existing
        // key.
        if (data.contains(k) && !data[k].is_null()) fields[k] = data[k];
    } else if (key == u"beihilfe") {
        if (data.contains(k) && data[k].is_boolean()) fields[k] = data[k];
    } else {
        const QString text = proposedValueText(data, k);
        if (!text.isEmpty()) fields[k] = text.toStdString();
    }
    // An absent or empty value is no failure. With a proposal that has no "zip", the key "zip"
    // ends here with true and without a request.
    if (fields.empty()) co_return true;
    // `fields` holds just the one key at this point, and a boolean has no text to check. A refusal
    // is shown with its own reason and stops before any write.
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
        // A new ZIP brings its location along in the same update, so the two are stored together.
        // For any other key textField gives nullopt and the lookup is skipped. When the lookup
        // finds nothing, the ZIP is written alone; when it throws, the shared try makes the whole
        // field fail.
        if (const auto zip = textField(fields, "zip"); zip && patients && needsZipGeocoding(&stored, zip)) {
            const std::optional<QString> location = co_await patients->geocodeZip(zip->trimmed());
            if (location) fields["location"] = location->toStdString();
        }
        const Json update = Patient::withNameHistoryForUpdate(stored, fields);
        // The ZIP lookup may have outlasted the view model. In that case nothing is written and
        // `ok` stays false.
        if (entities && alive)
            ok = co_await AuditActorService::withSource([&](RequestOptions options) {
                // Capturing locals by reference works because the task is awaited inside this
                // frame, which outlives it.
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
    // The value is stored by now, so the answer is true even when no page is left to update.
    if (!alive || isDisposed() || !state().patient()) co_return true;
    // The cache already holds the row the backend returned (with its name history); the screen takes the
    // written values at once.
    PatientWithDetails next = *state().patient();
    // Built on the current state rather than on `stored`, so changes that arrived during the write
    // are kept. `fields` includes a looked-up location, which therefore shows up together with the
    // ZIP.
    next.patient = patientWithProposalFields(next.patient, fields);
    initializeWithPatient(next);
    announce(state().copyWith({.patient = next}));
    co_return true;
}

// What a confirmed proposal job writes through: registry services only, and the page's toast context.
struct ProposalWrites {
    // Copied by value into each job, so a job never reaches back into the view model and can
    // finish after the page is closed. The service pointers are not owned and must outlive the
    // job.
    UniversalEntityService* entities = nullptr;
    OfficeService* office = nullptr;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    QPointer<QObject> where;
    qint64 patientId = 0;
};

namespace {

// The review status of a proposal; `failed` told when it is not stored (nothing told when empty). True when
// stored.
QCoro::Task<bool> writeReviewStatus(ProposalWrites w, PatientSignature proposal, QString status, QString failed) {
    // An unsaved proposal or a missing service returns false without a message, even when `failed`
    // has a text.
    if (!proposal.id || !w.entities) co_return false;
    bool ok = false;
    try {
        // A thrown error and a false result end up the same, so the caller's loop over several
        // proposals goes on.
        ok = co_await w.entities->updateFields<PatientSignature>(*proposal.id, Json{{"review_status", status.toStdString()}});
    } catch (...) {
        ok = false;
    }
    if (!ok && !failed.isEmpty()) w.toasts->logError(w.where, failed);
    co_return ok;
}

// A complaint as the questionnaire proposed it (its entry's fields, the rules of ComplaintService::create).
Complaint complaintOfEntry(const Json& e, qint64 officeId, qint64 patientId) {
    // Missing and null give an empty text. Other non-string values are kept as their JSON text, so
    // a number 3 becomes "3".
    const auto text = [&e](const char* key) {
        const auto it = e.find(key);
        if (it == e.end() || it->is_null()) return QString();
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    };
    // Anything but an array leaves the list empty; elements that are not strings are kept as their
    // JSON text.
    QStringList characters;
    if (const auto it = e.find("pain_character"); it != e.end() && it->is_array())
        for (const Json& c : *it) characters << (c.is_string() ? QString::fromStdString(c.get<std::string>()) : QString::fromStdString(c.dump()));
    const auto level = e.find("pain_level");
    const auto strokes = e.find("strokes");
    const auto operated = e.find("operated");
    // Each typed value falls back when the entry has another type. A pain level of 7 is kept,
    // while 7.5, "7" or no level at all becomes 5; strokes that are no object become an empty one,
    // and `operated` is true for a JSON true alone.
    return Complaint{.patientId = patientId,
                     .officeId = officeId,
                     .description = text("description"),
                     .complaintDuration = text("duration"),
                     .painLevel = level != e.end() && level->is_number_integer() ? level->get<qint64>() : 5,
                     .painCharacter = characters,
                     .data = strokes != e.end() && strokes->is_object() ? *strokes : Json::object(),
                     .isCompleted = false,
                     .operated = operated != e.end() && operated->is_boolean() && operated->get<bool>(),
                     .createdAt = Clock::nowUtc(),
                     .deleted = false};
}

// The proposal's complaints created and its status written in one request, held by the confirmed writes:
// they stand together or not at all, and a proposal decided before (an earlier try, another desk) creates
// nothing again. True when the proposal is decided.
QCoro::Task<bool> acceptComplaints(ProposalWrites w, PatientSignature proposal, std::vector<Json> entries, QString status,
                                   QString failureLog) {
    if (!proposal.id || !w.entities) co_return false;
    QString failure;
    try {
        // Inside the try, so a failed office lookup is reported like a failed request. Without an
        // office service the id is 0.
        const qint64 officeId = w.office ? co_await w.office->getOfficeId() : 0;
        Json rows = Json::array();
        // With no entries this stays an empty array and the request still runs; that is how a
        // rejection or an empty proposal gets its status.
        for (const Json& e : entries) rows.push_back(detail::insertRowOf(complaintOfEntry(e, officeId, w.patientId)));
        const Json answer = co_await w.entities->client().rpc(
            u"take_over_complaint_proposal"_qs,
            Json{{"p_signature_id", *proposal.id}, {"p_complaints", rows}, {"p_status", status.toStdString()}});
        // The throw lands in the handler below, so an answer without the decided proposal is
        // logged and reported like a failed request.
        if (!answer.is_object() || !answer.contains("signature")) throw std::runtime_error("no proposal in the answer");
        // The created rows and the decided proposal into the cache; their channels would bring them too.
        if (answer["complaints"].is_array() && !answer["complaints"].empty())
            co_await w.entities->storeRows<Complaint>(answer["complaints"]);
        co_await w.entities->storeRows<PatientSignature>(Json::array({answer["signature"]}));
        co_return true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    debugLog(failureLog + failure);
    // With no entries just the status was at stake, so the message speaks of the proposal and not
    // of the complaints.
    w.toasts->logError(w.where, entries.empty() ? kProposalFailed : kComplaintsFailed);
    co_return false;
}

// acceptComplaints as a job's body.
QCoro::Task<void> decideComplaints(ProposalWrites w, PatientSignature proposal, std::vector<Json> entries, QString status,
                                   QString failureLog) {
    // The result can be dropped because acceptComplaints has already told a failed request.
    co_await acceptComplaints(std::move(w), std::move(proposal), std::move(entries), std::move(status), std::move(failureLog));
}

// Each master-data proposal's status: accepted with the keys taken over, else rejected.
QCoro::Task<void> resolveAll(ProposalWrites w, std::vector<std::pair<PatientSignature, std::set<QString>>> decided) {
    // Written one after another, and a failure does not stop the rest. An empty key set gives
    // "rejected", a set such as {"zip"} gives "accepted".
    for (const auto& [p, keys] : decided)
        co_await writeReviewStatus(w, p, keys.empty() ? u"rejected"_qs : u"accepted"_qs, kFieldFailed);
}

// Each complaint proposal taken over; a failure ends that proposal only. The job succeeds when all were.
QCoro::Task<void> acceptAllComplaints(ProposalWrites w, std::vector<std::pair<PatientSignature, std::vector<Json>>> proposals,
                                      ConfirmedJob* job) {
    // In the loop the await stands left of `&& all`. The other way round, the first failure would
    // short-circuit and the remaining proposals would never be sent.
    bool all = true;
    for (const auto& [p, entries] : proposals)
        all = co_await acceptComplaints(w, p, entries, u"accepted"_qs, u"❌ Failed to accept complaint proposal: "_qs) && all;
    // acceptComplaintProposals returns this value to its caller once the job has ended.
    job->setSucceeded(all);
}

// What "Alle ablehnen" tells: all rejected, or how many of them were.
QString rejectedText(int rejected, int total) {
    // Of three proposals, 3 rejected gives the first text, 0 the second, and 2 the last one,
    // beginning "2 von 3". Total is tested first, so zero of zero reads as all rejected.
    if (rejected == total) return u"Alle Änderungswünsche abgelehnt."_qs;
    if (rejected == 0) return u"Änderungswünsche konnten nicht abgelehnt werden."_qs;
    return QString::number(rejected) + u" von "_qs + QString::number(total) +
           u" Änderungswünschen abgelehnt; die übrigen konnten nicht gespeichert werden."_qs;
}

// Every open proposal rejected, then told once with what was done.
QCoro::Task<void> rejectAll(ProposalWrites w, std::vector<PatientSignature> master, std::vector<PatientSignature> complaints) {
    // The empty failure text keeps the single writes quiet, so the user gets one summary instead
    // of a message per proposal.
    int rejected = 0;
    for (const PatientSignature& p : master) rejected += co_await writeReviewStatus(w, p, u"rejected"_qs, QString()) ? 1 : 0;
    for (const PatientSignature& p : complaints) rejected += co_await writeReviewStatus(w, p, u"rejected"_qs, QString()) ? 1 : 0;
    const int total = int(master.size() + complaints.size());
    if (rejected == total)
        w.toasts->logInfo(w.where, rejectedText(rejected, total));
    else
        w.toasts->logError(w.where, rejectedText(rejected, total));
}

}  // namespace

// Has to be called while the view model is alive, before a job starts or a write is awaited.
// Without a patient the id is 0, so the methods that create complaints check the patient first.
ProposalWrites PatientDetailViewModel::proposalWrites() {
    return ProposalWrites{.entities = m_deps.entities,
                          .office = m_deps.office,
                          .toasts = ToastRef(toast()),
                          .where = context(),
                          .patientId = state().patientId().value_or(0)};
}

// Stores the decision alone; the keys choose between the two statuses and their values are not
// written here. The write is awaited directly, without a confirmed job.
QCoro::Task<void> PatientDetailViewModel::resolveProposal(PatientSignature proposal, std::set<QString> acceptedKeys) {
    co_await writeReviewStatus(proposalWrites(), std::move(proposal), acceptedKeys.empty() ? u"rejected"_qs : u"accepted"_qs,
                               kFieldFailed);
}

QCoro::Task<void> PatientDetailViewModel::rejectAllProposals() {
    const ProposalWrites w = proposalWrites();
    // The capture fixes both lists when the job is made, so a proposal arriving later is not
    // rejected unseen.
    ConfirmedJob* job = startConfirmed(
        u"Alle Änderungswünsche ablehnen"_qs,
        [w, master = actionableMasterDataProposals(), complaints = actionableComplaintProposals()](ConfirmedJob*) {
            // The lambda is no coroutine itself: it hands copies to rejectAll, whose frame then
            // owns them, so the captures need not survive the suspension.
            return rejectAll(w, master, complaints);
        });
    co_await job->untilEnded();
}

QCoro::Task<void> PatientDetailViewModel::resolveProposals(std::vector<std::pair<PatientSignature, std::set<QString>>> decided) {
    // Avoids starting a job with nothing to do.
    if (decided.empty()) co_return;
    const ProposalWrites w = proposalWrites();
    ConfirmedJob* job = startConfirmed(u"Änderungswünsche entscheiden"_qs,
                                       [w, decided = std::move(decided)](ConfirmedJob*) { return resolveAll(w, decided); });
    co_await job->untilEnded();
}

// True when every request went through, and also when no proposal has an id and there is nothing
// to send. Without a patient it is false, since the complaints could not be assigned.
QCoro::Task<bool> PatientDetailViewModel::acceptComplaintProposals(std::vector<PatientSignature> proposals) {
    if (!state().patientId()) co_return false;
    std::vector<std::pair<PatientSignature, std::vector<Json>>> accepted;
    // Proposals without an id are skipped, as the request addresses them by it. One without
    // complaints stays in and just gets its status.
    for (const PatientSignature& p : proposals)
        if (p.id) accepted.emplace_back(p, proposedComplaints(p));
    if (accepted.empty()) co_return true;
    const ProposalWrites w = proposalWrites();
    ConfirmedJob* job = startConfirmed(u"Beschwerden übernehmen"_qs, [w, accepted = std::move(accepted)](ConfirmedJob* j) {
        return acceptAllComplaints(w, accepted, j);
    });
    co_await job->untilEnded();
    co_return job->succeeded();
}

// The positions are zero-based indexes into proposedComplaints: {0, 2} of three entries takes the
// first and the third. An empty set rejects the proposal through the same request, with no
// entries.
QCoro::Task<void> PatientDetailViewModel::resolveComplaintProposal(PatientSignature proposal,
                                                                   std::set<int> acceptedPositions) {
    if (!proposal.id || !state().patientId()) co_return;
    std::vector<Json> chosen;
    if (!acceptedPositions.empty()) {
        const auto items = proposedComplaints(proposal);
        // Walking the items instead of the set keeps the proposal's order and ignores positions
        // beyond its end.
        for (int i = 0; i < int(items.size()); ++i)
            if (acceptedPositions.count(i)) chosen.push_back(items[std::size_t(i)]);
    }
    const ProposalWrites w = proposalWrites();
    const QString status = acceptedPositions.empty() ? u"rejected"_qs : u"accepted"_qs;
    ConfirmedJob* job = startConfirmed(
        u"Beschwerden übernehmen"_qs, [w, proposal, chosen = std::move(chosen), status](ConfirmedJob*) {
            return decideComplaints(w, proposal, chosen, status, u"❌ Failed to accept complaint items: "_qs);
        });
    co_await job->untilEnded();
}

// Takes every entry without a selection. Unlike acceptComplaintProposals it returns no result; a
// failure shows as a toast.
QCoro::Task<void> PatientDetailViewModel::acceptComplaintProposal(PatientSignature proposal) {
    if (!proposal.id || !state().patientId()) co_return;
    std::vector<Json> entries = proposedComplaints(proposal);
    const ProposalWrites w = proposalWrites();
    ConfirmedJob* job = startConfirmed(
        u"Beschwerden übernehmen"_qs, [w, proposal, entries = std::move(entries)](ConfirmedJob*) {
            return decideComplaints(w, proposal, entries, u"accepted"_qs, u"❌ Failed to accept complaint proposal: "_qs);
        });
    co_await job->untilEnded();
}

// Nothing is created here, so a plain status update is enough and the combined request is not
// needed.
QCoro::Task<void> PatientDetailViewModel::rejectComplaintProposal(PatientSignature proposal) {
    co_await writeReviewStatus(proposalWrites(), std::move(proposal), u"rejected"_qs, kProposalFailed);
}

// Takes over a proposed availability without asking and leaves the review status of the proposals
// unchanged. A failed write shows no message.
QCoro::Task<void> PatientDetailViewModel::autoApplyAvailabilityFromProposals(std::vector<PatientSignature> proposals) {
    if (!state().patient() || !state().patientId() || !m_deps.entities) co_return;
    QString wanted;
    // The last non-empty text in the list wins: "Mo", "" and "Di" give "Di".
    for (const PatientSignature& p : proposals) {
        const QString text = proposedValueText(proposalData(p), "availability");
        if (!text.isEmpty()) wanted = text;
    }
    if (wanted.isEmpty()) co_return;
    // With the value already stored there is no write, so repeated calls with the same proposals
    // settle after the first success.
    if (state().patient()->patient.availability.value_or(QString()).trimmed() == wanted) co_return;
    // The same text can arrive again while its write is still running, and this stops a second
    // request. The marker is set before the first await, so a call made during the wait already
    // sees it.
    if (m_availabilityInFlight == wanted) co_return;
    m_availabilityInFlight = wanted;
    const OwnerGuard alive(this, m_alive);
    // Remembered for the comparison after the write, since the page may show another patient by
    // then.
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
    // Must come before the marker is cleared, because the marker is a member of the view model.
    if (!alive) co_return;
    // Cleared after a failure too, so a later call can try the same text again.
    m_availabilityInFlight.reset();
    // The id comparison keeps one patient's availability from being shown on another.
    if (!ok || isDisposed() || !state().patient() || state().patientId() != id) co_return;
    // Starts from the current state and replaces this one value, so other changes made during the
    // write remain. Unlike applyProposalField it does not call initializeWithPatient.
    PatientWithDetails next = *state().patient();
    next.patient.availability = wanted;
    announce(state().copyWith({.patient = next}));
}

}  // namespace halvex
