/*
 * Turns a patient's prescriptions and invoices into table rows of finished display text, and
 * derives the tab's badge count from the same data. Status and planned count are worked out first,
 * one entry per prescription, and the sort, the pills and the badge all read those entries instead
 * of computing them again. Nothing is kept between calls; the input spans only have to stay valid
 * during one. A row carries its position in the input, which lets the caller find the prescription
 * again after sorting. The report label is separate and looks up a single appointment's
 * prescription.
 */
#include "ui/office/screens/patients/detail/patientdetail/views/prescriptions_tab_rows.h"

#include "data/entities/enums/appointment_enums.h"
#include "data/services/prescriptions/prescription_completeness.h"
#include "data/services/therapist/therapist_service.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "utils/date_time_formatting.h"

#include <QStringList>

#include <algorithm>

namespace halvex {

namespace {

constexpr QRgb kGreen = 0xFF318843;
constexpr QRgb kRed = 0xFFC34A36;
constexpr QRgb kTeal = 0xFF008EA8;

QString dateText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toQDateTime().toLocalTime()); }

// Teal marks the two states in which money is still to come in; the rest, settled and closed
// included, are green.
QRgb statusColor(PrescriptionStatus s) {
    return s == PrescriptionStatus::billable || s == PrescriptionStatus::awaitingPayment ? kTeal : kGreen;
}

// The switch has no default branch, so a status outside the listed ones gets an empty tooltip.
// hasOpenSlots matters for the current status alone.
QString statusTooltip(PrescriptionStatus s, bool hasOpenSlots) {
    using S = PrescriptionStatus;
    switch (s) {
    case S::current:
        return hasOpenSlots
                   ? u"Das aktuelle Rezept des Patienten für diesen Rezepttyp — neue Termine werden diesem Rezept zugeordnet."_qs
                   : u"Das aktuelle Rezept des Patienten für diesen Rezepttyp."_qs;
    case S::openAppointments:
        return u"Alle Termine sind verplant, einige liegen aber noch in der Zukunft — das Rezept ist deshalb nicht mehr aktiv."_qs;
    case S::future:
        return u"Noch nicht aktiv — zuerst wird ein älteres Rezept desselben Typs fertig verplant. Danach rückt dieses Rezept nach."_qs;
    case S::billable: return u"Alle Termine sind abgeschlossen — das Rezept kann abgerechnet werden."_qs;
    case S::awaitingPayment: return u"Die Rechnung wurde gestellt — es wird auf den Zahlungseingang gewartet."_qs;
    case S::settled: return u"Die Rechnung zu diesem Rezept wurde bezahlt."_qs;
    case S::closed:
        return u"Die Rechnung ist älter als ein Jahr — es wird nicht mehr auf den Zahlungseingang gewartet."_qs;
    }
    return {};
}

bool isInvoicedOrBillable(PrescriptionStatus s) {
    using S = PrescriptionStatus;
    return s == S::billable || s == S::awaitingPayment || s == S::settled || s == S::closed;
}

// One prescription with its computed facts. The pointer refers to the caller's storage, and index
// is the position before sorting.
struct Resolved {
    const PrescriptionWithDetails* p;
    std::size_t index;
    std::optional<PrescriptionStatus> status;
    int planned;
};

std::vector<Resolved> resolve(const PatientPrescriptionInput& in) {
    // The status of one prescription is resolved against the complete list and all invoices,
    // because it depends on the others: an older one of the same type can hold it back as future.
    // These copies end with the function, which is why the entries below point into the input span
    // and not into them.
    const std::vector<PrescriptionWithDetails> all(in.prescriptions.begin(), in.prescriptions.end());
    const std::vector<Invoice> invoices(in.invoices.begin(), in.invoices.end());
    std::vector<Resolved> out;
    out.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        out.push_back({&in.prescriptions[i], i, resolvePrescriptionStatus(all, invoices, all[i]),
                       int(all[i].allPlannedAppointments().size())});
    return out;
}

}  // namespace

PrescriptionPill prescriptionStatusBadge(PrescriptionStatus status, bool hasOpenSlots) {
    return {prescriptionStatusLabel(status), statusColor(status), statusTooltip(status, hasOpenSlots)};
}

QString prescriptionStatusDebugText(PrescriptionStatus status) {
    // Indexed by the enum's integer value, so the names must stay in the order of the enumerators;
    // awaitingPayment, for example, has to have the value 4.
    static constexpr const char16_t* names[] = {u"current", u"openAppointments", u"future", u"billable",
                                                u"awaitingPayment", u"settled", u"closed"};
    return u"PrescriptionStatus."_qs + QString::fromUtf16(names[int(status)]);
}

std::vector<PatientPrescriptionRow> patientPrescriptionRows(const PatientPrescriptionInput& in, const QString& sortKey,
                                                            bool ascending) {
    std::vector<Resolved> items = resolve(in);
    // A prescription without a status yields empty text and therefore sorts before the labelled
    // ones.
    const auto statusText = [](const Resolved& r) { return r.status ? prescriptionStatusLabel(*r.status) : QString(); };
    const auto before = [&](const Resolved& a, const Resolved& b) {
        // A missing doctor compares as empty text and comes first when ascending. Keys not handled
        // here fall through to the date order.
        if (sortKey == u"doctor")
            return a.p->prescription.doctor.value_or(QString()) < b.p->prescription.doctor.value_or(QString());
        if (sortKey == u"appointments") return a.planned < b.planned;
        if (sortKey == u"status") return statusText(a) < statusText(b);
        // By date; an undated prescription counts as later than any dated one.
        const auto& da = a.p->prescription.date;
        const auto& db = b.p->prescription.date;
        // Two undated prescriptions compare as equal, which keeps this a valid strict ordering for
        // the sort.
        if (!da || !db) return bool(da) && !db;
        return *da < *db;
    };
    std::stable_sort(items.begin(), items.end(), before);
    // Reversing the finished order also flips ties and puts undated prescriptions first. Dates
    // June, December, none become none, December, June.
    if (!ascending) std::reverse(items.begin(), items.end());

    std::vector<PatientPrescriptionRow> rows;
    rows.reserve(items.size());
    for (const Resolved& r : items) {
        const Prescription& p = r.p->prescription;
        const bool orphan = p.isOrphan();
        // Without a prescribed number this is 0, which also rules out open slots further down.
        const qint64 prescribed = p.numberOfAppointments.value_or(0);
        PatientPrescriptionRow row;
        row.index = r.index;
        // Being an orphan takes precedence over any date it may have.
        row.date = orphan ? u"Ohne Rezept"_qs : p.date ? dateText(*p.date) : u"Rezept ohne Datum"_qs;
        row.type = orphan ? QString() : label(appointmentTypeFromValue(p.therapyType.value_or(QString())));
        QStringList shortNames;
        for (const Treatment& t : r.p->treatments)
            if (t.shortName && !t.shortName->isEmpty()) shortNames << *t.shortName;
        row.treatments = shortNames.join(u", "_qs);
        row.doctor = p.doctor.value_or(QString());
        // Without a prescribed number the count stands alone.
        row.appointments = orphan ? QString::number(r.planned) : appointmentCountText(r.planned, prescribed);
        if (orphan) {
            row.pills.push_back({u"Ohne Rezept"_qs, kTeal, u"Termine ohne hinterlegtes Rezept."_qs});
            // An orphan's status is shown from billable onwards; earlier ones would describe a
            // prescription that does not exist. The false has no effect, since those tooltips
            // ignore open slots.
            if (r.status && isInvoicedOrBillable(*r.status)) row.pills.push_back(prescriptionStatusBadge(*r.status, false));
        } else if (r.status) {
            // 7 planned of 10 prescribed leaves open slots; 10 of 10, or 3 with no prescribed
            // number, does not.
            row.pills.push_back(prescriptionStatusBadge(*r.status, prescribed >= 1 && r.planned < prescribed));
        }
        if (showsIncompletePill(p, in.gkvEnabled, r.status))
            row.pills.push_back({u"Unvollständig"_qs, kRed,
                                 u"Dem Rezept fehlen Pflichtangaben für die Abrechnung — Details im Rezept."_qs});
        rows.push_back(std::move(row));
    }
    return rows;
}

int incompletePrescriptionCount(const PatientPrescriptionInput& in) {
    int count = 0;
    for (const Resolved& r : resolve(in))
        if (!r.p->prescription.deleted && showsIncompletePill(r.p->prescription, in.gkvEnabled, r.status)) ++count;
    return count;
}

bool showsPrescriptionTypeColumn(std::span<const Therapist> therapists) {
    const auto usage = TherapistRoleUsage::fromTherapists(std::vector<Therapist>(therapists.begin(), therapists.end()));
    return usage.usesTreatments() && usage.usesSportTherapies();
}

std::optional<QString> reportContextLabel(std::span<const PrescriptionWithDetails> prescriptions,
                                          const AppointmentWithDetails& appointment) {
    const auto id = appointment.appointment.prescriptionId;
    // Must come before the search: two unset ids compare equal, so an appointment without a
    // prescription would otherwise match one that has no id yet.
    if (!id) return std::nullopt;
    const auto it = std::find_if(prescriptions.begin(), prescriptions.end(),
                                 [&](const PrescriptionWithDetails& p) { return p.prescription.id == id; });
    if (it == prescriptions.end()) return std::nullopt;
    const Prescription& p = it->prescription;
    if (p.isOrphan()) return u"Ohne Rezept"_qs;
    const QString type = label(appointmentTypeFromValue(p.therapyType.value_or(QString())));
    return p.date ? type + u" · Rezept vom "_qs + dateText(*p.date) : type;
}

}  // namespace halvex
