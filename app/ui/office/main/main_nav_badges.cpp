/*
 * Turns the practice's records into the counts and German hint texts shown on the navigation
 * items. Each setter replaces its earlier input and keeps either a reduced number or the records a
 * later step needs. The receipts count also depends on the invoices and the proposals count on the
 * patients, so both setters of such a pair run the same recompute and may come in either order.
 * badges() combines the stored values into a fresh map without changing them, but it reads the
 * clock for overdue invoices, so its result can change without a new input.
 */
#include "ui/office/main/main_nav_badges.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/therapist/therapist_service.h"
#include "data/utils/patient_proposal_utils.h"
#include "data/utils/therapist_availability.h"
#include "ui/shared/views/event/appointment_indicators.h"

#include <cmath>

namespace halvex {

namespace {

// Makes comparisons ignore case and outer spaces: "INVOICE_DUNNING " becomes "invoice_dunning".
QString norm(const QString& s) { return s.trimmed().toLower(); }

}  // namespace

int MainNavBadgeRules::navBadgeRedIndicatorCount(const AppointmentWithDetails& appointment, const Timestamp& now) const {
    return AppointmentIndicators().navBadgeRedIndicatorCount(appointment, now);
}

bool MainNavBadgeRules::isPatientProposalActionable(const PatientSignature& signature, const Patient& patient) const {
    // The namespace qualifier is needed: the bare name would find this method itself and recurse
    // without end.
    return halvex::isPatientProposalActionable(signature, patient);
}

// A category counts only when it is both used and empty. All six flags are bool and the uses flags
// run in the opposite order to the has flags, so a swapped argument still compiles. With nothing
// entered and only sport therapies used, the sum is 0 + 1 + 0 = 1.
int emptyLeistungenCategoryCount(bool hasServiceBlocks, bool hasSportTherapies, bool hasTreatments, bool usesTreatments,
                                 bool usesSportTherapies, bool usesServiceBlocks) {
    return int(usesTreatments && !hasTreatments) + int(usesSportTherapies && !hasSportTherapies) +
           int(usesServiceBlocks && !hasServiceBlocks);
}

std::optional<qint64> invoiceIdFromMetadata(const Json& metadata) {
    // The key must be known to exist before the lookup below, because operator[] on a const object
    // cannot insert a missing one.
    if (!metadata.is_object() || !metadata.contains("invoice_id")) return std::nullopt;
    const Json& v = metadata["invoice_id"];
    if (v.is_number_integer()) return v.get<qint64>();
    // Whole floats pass and fractions do not: 17.0 gives 17, 17.5 gives none.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::floor(d) == d) return qint64(d);
        return std::nullopt;
    }
    if (v.is_string()) {
        bool ok = false;
        // The whole trimmed text must be a number: " 17 " gives 17, while "R-17" leaves ok false
        // and falls through to none.
        const qint64 id = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return id;
    }
    return std::nullopt;
}

// A null pointer falls back to the default rules, so m_rules can be used without a check.
MainNavBadgeCalculator::MainNavBadgeCalculator(std::shared_ptr<const MainNavBadgeRules> rules)
    : m_rules(rules ? std::move(rules) : std::make_shared<MainNavBadgeRules>()) {}

void MainNavBadgeCalculator::setInvoices(const std::vector<Invoice>& invoices) {
    m_invoices.clear();
    for (const Invoice& i : invoices)
        if (!i.deleted) m_invoices.push_back(i);
    // The receipts count is taken against the invoices, so it would go stale if only the receipts
    // refreshed it.
    recomputeReceipts();
}

void MainNavBadgeCalculator::setBankTransactions(const std::vector<BankTransaction>& receipts) {
    m_receipts = receipts;
    m_assignedCents = assignedCentsByInvoiceId(receipts);
    recomputeReceipts();
}

void MainNavBadgeCalculator::recomputeReceipts() {
    m_receiptsNeedingAttention = countRedBankTransactions(m_receipts, m_invoices);
}

void MainNavBadgeCalculator::setSentEmails(const std::vector<SentEmail>& mails) {
    // The list replaces the earlier one, so all values derived from mails start again; otherwise a
    // second call would add to the old counts.
    m_failedEmails = m_openLetters = m_heldMails = 0;
    m_latestDunning.clear();
    m_reminderInvoices.clear();
    for (const SentEmail& m : mails) {
        // Asked before the deleted check, so isHeldMail alone decides whether a deleted mail
        // counts as held.
        if (isHeldMail(m)) ++m_heldMails;
        if (m.deleted) continue;
        if (isFailedEmailNeedingAction(m)) ++m_failedEmails;
        if (m.provider == u"letter" && m.status == u"pending") ++m_openLetters;
        const QString tpl = norm(m.templateIdentifier);
        if (tpl == u"invoice_reminder") {
            if (const auto id = invoiceIdFromMetadata(m.metadata)) m_reminderInvoices.insert(*id);
        } else if (tpl == u"invoice_dunning") {
            const auto id = invoiceIdFromMetadata(m.metadata);
            if (!id) continue;
            // A mail without a sending time is dated by its creation. Only the latest date per
            // invoice is kept, whatever the order of the list.
            const Timestamp at = m.sentAt.value_or(m.createdAt);
            auto it = m_latestDunning.find(*id);
            if (it == m_latestDunning.end())
                m_latestDunning.emplace(*id, at);
            else if (at > it->second)
                it->second = at;
        }
    }
}

void MainNavBadgeCalculator::setOffice(const std::optional<Office>& office) {
    m_office = office;
    // 30 days apply both without an office and with an office that leaves the period unset.
    m_dunningDays = office && office->invoiceDunningAfterDays ? *office->invoiceDunningAfterDays : 30;
    m_roomManagement = office && office->roomManagementEnabled.value_or(false);
    // Requests need work only when booking is on and not confirmed automatically; an unset
    // auto-confirm counts as off.
    m_appointmentRequests =
        office && office->onlineBookingEnabled.value_or(false) && !office->onlineBookingAutoConfirm.value_or(false);
}

void MainNavBadgeCalculator::setTreatments(const std::vector<Treatment>& treatments) {
    m_hasTreatments = m_hasSportTherapies = false;
    for (const Treatment& t : treatments) {
        // Every type other than this one, known or not, fills the treatments category.
        if (t.therapyType.value() == u"sporttherapie")
            m_hasSportTherapies = true;
        else
            m_hasTreatments = true;
    }
}

void MainNavBadgeCalculator::setAppointments(std::vector<AppointmentWithDetails> appointments, const Timestamp& now) {
    m_appointments = std::move(appointments);
    m_openRequests = 0;
    // Requests are counted here whether or not the office takes them; badges() applies that
    // switch, so setOffice may come before or after.
    for (const auto& a : m_appointments)
        if (!a.appointment.deleted && norm(a.appointment.status) == u"requested") ++m_openRequests;
    recountCalendarRed(now);
}

// Works on the stored appointments, so a new moment or a change in what the rules answer needs no
// new list.
void MainNavBadgeCalculator::recountCalendarRed(const Timestamp& now) {
    m_calendarRed = 0;
    // Entries without an id never reach the rule.
    for (const auto& a : m_appointments)
        if (a.appointment.id) m_calendarRed += m_rules->navBadgeRedIndicatorCount(a, now);
}

void MainNavBadgeCalculator::setPatientSignatures(std::vector<PatientSignature> signatures) {
    m_signatures = std::move(signatures);
    recomputePendingProposals();
}

void MainNavBadgeCalculator::setPatients(const std::vector<Patient>& patients) {
    m_patients.clear();
    // Deleted patients are left out, which also drops their proposals in the recompute. If an id
    // occurs twice, the first record stays.
    for (const Patient& p : patients)
        if (!p.deleted && p.id) m_patients.emplace(*p.id, p);
    recomputePendingProposals();
}

void MainNavBadgeCalculator::recomputePendingProposals() {
    // Collects patients, not proposals: two open proposals of one patient count as 1.
    std::set<qint64> ids;
    for (const PatientSignature& s : m_signatures) {
        if (s.deleted || s.reviewStatus.value_or(QString()) != u"pending") continue;
        const auto p = m_patients.find(s.patientId);
        if (p == m_patients.end()) continue;
        if (m_rules->isPatientProposalActionable(s, p->second)) ids.insert(s.patientId);
    }
    m_pendingProposals = int(ids.size());
}

// Evaluated on each badges() call and not stored by a setter, because an invoice can turn red
// merely by time passing.
int MainNavBadgeCalculator::redOpenInvoiceCount() const {
    // The invoices the waiting tab lists, by the same rule.
    const Timestamp now = Clock::now();
    int n = 0;
    for (const Invoice& invoice : m_invoices) {
        if (invoiceListBucket(invoice, now) != InvoiceListBucket::waiting) continue;
        // Both stay empty when the invoice has no id or no matching entry, so the pill rule can
        // tell "nothing assigned" from an amount.
        std::optional<qint64> assigned;
        std::optional<Timestamp> dunning;
        if (invoice.id) {
            if (auto a = m_assignedCents.find(*invoice.id); a != m_assignedCents.end()) assigned = a->second;
            if (auto d = m_latestDunning.find(*invoice.id); d != m_latestDunning.end()) dunning = d->second;
        }
        const bool reminder = invoice.id && m_reminderInvoices.count(*invoice.id);
        const auto pill = invoiceStatusPillFor(assigned, m_dunningDays, dunning, invoice, reminder, false, now);
        if (pill && pill->color == kInvoiceRed) ++n;
    }
    return n;
}

MainNavBadges MainNavBadgeCalculator::badges() const {
    using T = MainNavItemType;
    const bool loaded = baseLoadDone();
    MainNavBadges out;
    const auto put = [&](T type, MainNavBadgeTone tone, int count, const std::vector<std::optional<QString>>& parts) {
        // An area without open work gets no entry at all, so callers test for presence rather than
        // for a zero count.
        if (count <= 0) return;
        out[type] = MainNavBadge{.tone = tone, .count = count, .hint = joinNavHints(parts)};
    };

    if (m_pinSetup) put(T::profile, MainNavBadgeTone::error, 1, {u"Noch kein PIN vergeben"_qs});

    // One gated number feeds both the sum and the hint, so the two cannot disagree.
    const int requests = m_appointmentRequests ? m_openRequests : 0;
    put(T::calendar, MainNavBadgeTone::error, m_calendarRed + requests + m_matchedWaitlist,
        {navHintPart(m_calendarRed,
                     u"offener Hinweis an einem Termin dieser Woche oder ein fehlender Status der letzten Wochen"_qs,
                     u"offene Hinweise an Terminen dieser Woche und fehlende Status der letzten Wochen"_qs),
         navHintPart(requests, u"offene Terminanfrage"_qs, u"offene Terminanfragen"_qs),
         navHintPart(m_matchedWaitlist, u"Warteeintrag mit freiem Termin"_qs, u"Warteeinträge mit freiem Termin"_qs)});

    put(T::patients, MainNavBadgeTone::warning, m_pendingProposals,
        {navHintPart(m_pendingProposals, u"offener Änderungswunsch"_qs, u"offene Änderungswünsche"_qs)});

    // Held at 0 until the first load is done, and again while onboarding saves, so half-filled
    // lists raise no alarm.
    const int withoutTime = loaded ? therapistsWithoutAvailabilityCount(m_therapists, m_office) : 0;
    int absenceRequests = 0;
    // Unknown permissions are treated as those of an admin, so absence requests count until a
    // narrower set arrives.
    const OfficePermissions& rights = m_permissions ? *m_permissions : OfficePermissions::admin();
    if (loaded && rights.can(OfficePermission::manageAbsences))
        for (const auto& t : m_therapists)
            for (const auto& a : t.absences)
                if (!a.deleted && a.isRequested()) ++absenceRequests;
    put(T::therapists, MainNavBadgeTone::error, withoutTime + absenceRequests,
        {navHintPart(withoutTime, u"Therapeut ohne Arbeitszeiten"_qs, u"Therapeuten ohne Arbeitszeiten"_qs),
         navHintPart(absenceRequests, u"offener Abwesenheits-Antrag"_qs, u"offene Abwesenheits-Anträge"_qs)});

    const int red = redOpenInvoiceCount();
    put(T::invoice, MainNavBadgeTone::error, red + m_receiptsNeedingAttention,
        {navHintPart(red, u"überfällige Rechnung"_qs, u"überfällige Rechnungen"_qs),
         navHintPart(m_receiptsNeedingAttention, u"Kontoeingang ohne Zuordnung"_qs,
                     u"Kontoeingänge ohne Zuordnung"_qs)});

    // The switched-off state adds 1 to the count and a sentence without a number to the hint.
    const bool messagingOff = loaded && !m_messagingEnabled;
    put(T::communication, MainNavBadgeTone::error,
        m_failedEmails + m_openLetters + m_heldMails + (messagingOff ? 1 : 0),
        {navHintPart(m_failedEmails, u"fehlgeschlagene E-Mail"_qs, u"fehlgeschlagene E-Mails"_qs),
         navHintPart(m_openLetters, u"offener Briefversand"_qs, u"offene Briefversände"_qs),
         navHintPart(m_heldMails, u"Nachricht wartet auf Freigabe"_qs, u"Nachrichten warten auf Freigabe"_qs),
         messagingOff ? std::optional<QString>(u"Nachrichtenversand ist abgeschaltet"_qs) : std::nullopt});

    // Setup steps do not wait for the first load, but the empty categories below do, and they also
    // need an office.
    const int setup = officeSetupIssueCount(m_office);
    int emptyCategories = 0;
    if (m_office && loaded) {
        std::vector<Therapist> therapists;
        therapists.reserve(m_therapists.size());
        for (const auto& t : m_therapists) therapists.push_back(t.therapist);
        const auto usage = TherapistRoleUsage::fromTherapists(therapists);
        emptyCategories =
            emptyLeistungenCategoryCount(m_hasServiceBlocks, m_hasSportTherapies, m_hasTreatments, usage.usesTreatments(),
                                         usage.usesSportTherapies(), usage.usesServiceBlocks());
    }
    put(T::office, MainNavBadgeTone::error, setup + emptyCategories,
        {navHintPart(setup, u"offener Einrichtungsschritt"_qs, u"offene Einrichtungsschritte"_qs),
         navHintPart(emptyCategories, u"Leistungs-Kategorie ohne Einträge"_qs,
                     u"Leistungs-Kategorien ohne Einträge"_qs)});
    // The same empty categories show on two items: with one setup step and one empty category,
    // office shows 2 and this item 1.
    put(T::leistungen, MainNavBadgeTone::error, emptyCategories,
        {navHintPart(emptyCategories, u"Leistungs-Kategorie ohne Einträge"_qs, u"Leistungs-Kategorien ohne Einträge"_qs)});
    return out;
}

}  // namespace halvex
