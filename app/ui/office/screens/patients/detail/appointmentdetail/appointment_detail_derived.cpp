// The values the appointment detail derives from its state on every read: rights, badges, hints, the
// neighbours in the prescription and in the therapist's day.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "core/clock.h"
#include "data/services/documents/consent_status.h"
#include "data/utils/therapist_role_usage.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_support.h"

#include <algorithm>

namespace halvex {

using namespace appointment_detail;

// ---- Derived values

bool AppointmentDetailViewModel::canDeleteAppointment() const {
    // All three conditions must hold. prescriptionBilled is a cached flag that
    // listenForPrescriptionInvoices keeps up to date, so the answer changes with the invoice feed
    // and is not looked up here.
    return effectiveRole() == UserRole::admin && state().currentAppointment().id && !prescriptionBilled;
}

bool AppointmentDetailViewModel::canDetachFromPrescription() const {
    return effectiveRole() == UserRole::admin && state().currentAppointment().prescriptionId && !prescriptionBilled;
}

int AppointmentDetailViewModel::consentPendingCount() const {
    return pendingConsentCount(office, state().officeDocuments(), state().signatures());
}

bool AppointmentDetailViewModel::prescriptionComplete() const {
    const auto& p = state().prescription();
    // No prescription in the state, or an orphan one, counts as incomplete, which keeps the
    // prescription hint in overviewIndicators.
    if (!p || p->prescription.isOrphan()) return false;
    // One of the two scan fields is enough: a prescription with a path but a blank URL passes, and
    // only two blanks fail. The date is then still required.
    if (isBlank(p->prescription.scanImageUrl) && isBlank(p->prescription.scanImagePath)) return false;
    return p->prescription.date.has_value();
}

std::vector<AppointmentIndicator> AppointmentDetailViewModel::overviewIndicators() const {
    namespace ic = indicator_icons;
    const bool complete = prescriptionComplete();
    std::vector<AppointmentIndicator> out;
    // The loop takes each indicator by mutable reference because the kept ones are moved into the
    // result, so i must not be read after the push_back.
    for (AppointmentIndicator& i : m_indicators.indicatorsFor(state().appointment(), Clock::now())) {
        if (i.icon == ic::kPrescriptionIncomplete && complete) continue;
        // These four are dropped whatever their priority. overviewHintCount has its own checks for
        // anamnesis, missing report and past appointments, and consentPendingCount covers the
        // documents, so letting them through here could count the same matter twice in the badge.
        if (i.icon == ic::kAnamnesis || i.icon == ic::kUnsignedDocuments || i.icon == ic::kReportMissing ||
            i.icon == ic::kPastWithoutStatus)
            continue;
        out.push_back(std::move(i));
    }
    return out;
}

int AppointmentDetailViewModel::overviewHintCount() const {
    const bool session = isTherapistSession();
    int count = 0;
    for (const AppointmentIndicator& i : overviewIndicators()) {
        if (i.priority != AppointmentIndicatorPriority::critical) continue;
        // In a therapist session a critical indicator counts only if its icon is listed in
        // therapistActionIcons; in other sessions every critical one counts.
        if (session && std::ranges::find(therapistActionIcons, i.icon) == therapistActionIcons.end()) continue;
        ++count;
    }
    const bool foreign = m_indicators.isForeignForActiveTherapist(state().appointment());
    const Appointment& base = state().appointment().appointment;
    // The text is read from the editor, not from the stored report, so typing a report removes
    // this hint before anything is saved. Text made only of spaces still counts as empty.
    if (!foreign && reportController.text().trimmed().isEmpty() &&
        (m_indicators.isPastPlanned(base) || base.appointmentStatus() == AppointmentStatus::completed))
        ++count;
    // This adds to the check above instead of replacing it. An own appointment that is past, still
    // planned and without a report yields 2, while a completed one without a report yields 1.
    if (!foreign && m_indicators.isPastPlanned(state().currentAppointment())) ++count;
    // The anamnesis is counted only outside therapist sessions, and only once the patient has
    // arrived in the state, so the number does not start too high while the patient is loading.
    if (!session && state().patientWithDetails()) {
        const auto sigs = state().signatures();
        const bool hasAnamnesis = std::any_of(sigs.begin(), sigs.end(), [](const PatientSignature& s) {
            return s.documentType == u"anamnese" && !s.deleted;
        });
        // Either sign is enough, and both together still add only 1. A deleted anamnesis signature
        // does not count as present.
        if (state().appointment().anamnesisMissing || !hasAnamnesis) ++count;
    }
    return count;
}

int AppointmentDetailViewModel::overviewTabBadgeCount() const {
    // With 2 hints and 3 pending consents the badge shows 5; a therapist session with 2 hints
    // shows 2.
    return overviewHintCount() + (isTherapistSession() ? 0 : consentPendingCount());
}

std::vector<AppointmentType> AppointmentDetailViewModel::availableAppointmentTypes() const {
    std::vector<AppointmentType> out = TherapistRoleUsage::fromTherapists(therapists).appointmentTypes();
    const AppointmentType own = appointmentTypeFromValue(state().currentAppointment().type);
    // The appointment's own type is added when no therapist brings it in, so a selection built
    // from this list can still show the current value. The search before it prevents a duplicate.
    if (std::find(out.begin(), out.end(), own) == out.end()) out.push_back(own);
    return out;
}

// Built anew on each call from prescriptionAppointments, the list that
// listenForPrescriptionAppointmentDetails fills. Deleted and canceled appointments take no place
// in the count, so if the shown appointment is itself canceled, it has no neighbours and no
// sequence label.
std::vector<AppointmentWithDetails> AppointmentDetailViewModel::prescriptionSequence() const {
    std::vector<AppointmentWithDetails> out;
    for (const AppointmentWithDetails& d : prescriptionAppointments)
        if (!d.appointment.deleted && !d.appointment.wasCanceled()) out.push_back(d);
    std::stable_sort(out.begin(), out.end(), byStart);
    return out;
}

int AppointmentDetailViewModel::indexOf(const std::vector<AppointmentWithDetails>& list, const std::optional<qint64>& id) {
    // Without this check an unset id would compare equal to the first list entry that has no id
    // either.
    if (!id) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].appointment.id == id) return int(i);
    return -1;
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::previousPrescriptionAppointment() const {
    const auto list = prescriptionSequence();
    const int i = indexOf(list, m_appointmentId);
    // Covers both the first entry (0) and an appointment that is not in the list (-1).
    if (i < 1) return std::nullopt;
    return list[std::size_t(i - 1)];
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::nextPrescriptionAppointment() const {
    const auto list = prescriptionSequence();
    const int i = indexOf(list, m_appointmentId);
    // In a list of 3 the last index is 2, and 2 + 1 >= 3 ends the search. The size is cast to int
    // so that the comparison stays signed.
    if (i < 0 || i + 1 >= int(list.size())) return std::nullopt;
    return list[std::size_t(i + 1)];
}

std::optional<QString> AppointmentDetailViewModel::prescriptionSequenceLabel() const {
    const auto list = prescriptionSequence();
    const int i = indexOf(list, m_appointmentId);
    // A single appointment gets no label, since there is nothing to count through. Index 1 in a
    // list of 6 gives "2. von 6 Terminen".
    if (i < 0 || list.size() < 2) return std::nullopt;
    return QString::number(i + 1) + u". von "_qs + QString::number(list.size()) + u" Terminen"_qs;
}

bool AppointmentDetailViewModel::canCreateNoShowInvoice() const {
    const AppointmentStatus s = state().currentAppointment().appointmentStatus();
    // Only the status decides here; whether an invoice already exists is held separately in
    // noShowInvoice.
    return s == AppointmentStatus::didNotShowUp || s == AppointmentStatus::canceledLate;
}

std::vector<Appointment> AppointmentDetailViewModel::futureCancelablePrescriptionAppointments() const {
    std::vector<Appointment> out;
    // Once the prescription is billed the list is empty, in line with canDeleteAppointment and
    // canDetachFromPrescription.
    if (prescriptionBilled || !state().prescription()) return out;
    const Timestamp now = Clock::now();
    // The shown appointment is not excluded, so it is in the result if it lies in the future. The
    // comparison is strict: an appointment that starts exactly now is left out.
    for (const Appointment& a : state().prescription()->appointments)
        if (!a.wasCanceled() && !a.deleted && a.start > now) out.push_back(a);
    return out;
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::previousTherapistDayAppointment() const {
    // The list needs no filter or sort here because onTherapistDay stores it already reduced to
    // today and ordered by start. The neighbour is therefore simply the entry before.
    const int i = indexOf(therapistDayAppointments, m_appointmentId);
    if (i < 1) return std::nullopt;
    return therapistDayAppointments[std::size_t(i - 1)];
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::nextTherapistDayAppointment() const {
    const int i = indexOf(therapistDayAppointments, m_appointmentId);
    if (i < 0 || i + 1 >= int(therapistDayAppointments.size())) return std::nullopt;
    return therapistDayAppointments[std::size_t(i + 1)];
}

std::optional<QString> AppointmentDetailViewModel::therapistDayLabel() const {
    const int i = indexOf(therapistDayAppointments, m_appointmentId);
    if (i < 0 || therapistDayAppointments.size() < 2) return std::nullopt;
    // "Heute" holds because onTherapistDay keeps only appointments of the current local day. Index
    // 1 of 5 entries ends the label with "2 von 5".
    return u"Heute: "_qs + state().appointment().therapist.firstName.trimmed() + u" · "_qs + QString::number(i + 1) +
           u" von "_qs + QString::number(therapistDayAppointments.size());
}

int AppointmentDetailViewModel::missingPrescriptionReportCount() const {
    // Counts over the unfiltered feed list, not over prescriptionSequence, so the decision about
    // canceled or deleted entries lies with appointmentNeedsReport.
    return int(std::count_if(prescriptionAppointments.begin(), prescriptionAppointments.end(),
                             [&](const AppointmentWithDetails& d) { return m_indicators.appointmentNeedsReport(d.appointment); }));
}

}  // namespace halvex
