/*
 * Turns the practice's records into prescriptions due for statutory billing and writes them as a
 * semicolon-separated file. computeBillable indexes the records, filters the prescriptions and,
 * for each one kept, resolves the insurer, groups its completed appointments into priced
 * positions, collects issues and adds the co-payment. The insurer has to be resolved before the
 * positions, because its IK selects the tariff. Prescriptions with errors stay in the result and
 * carry their issues, and buildExportCsv writes what it is given without looking at them.
 */
#include "data/billing/gkv/gkv_billing.h"

#include "core/clock.h"
#include "data/billing/gkv/gkv_co_payment.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <map>

namespace halvex {

namespace {

// A missing number and a blank one both become empty, which later means "no number" for tariffs
// and validation.
QString trimmedOrEmpty(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

QString dateText(const std::optional<Timestamp>& t) { return t ? gkvFormatDate(t->toLocal()) : QString(); }

}  // namespace

qint64 GkvBillablePrescription::totalCents() const {
    qint64 sum = 0;
    for (const GkvBillingPosition& p : positions) sum += p.totalCents();
    return sum;
}

// Counts treatments given, not visits: one appointment with two linked treatments adds 2.
qint64 GkvBillablePrescription::treatmentCount() const {
    qint64 sum = 0;
    for (const GkvBillingPosition& p : positions) sum += p.count();
    return sum;
}

// The patient record wins over the names noted on the prescription. Trimming removes the joining
// blank when one of the two names is missing.
QString GkvBillablePrescription::patientName() const {
    if (patient) return QString(patient->firstName + u' ' + patient->lastName).trimmed();
    return QString(prescription.firstName.value_or(QString()) + u' ' + prescription.lastName.value_or(QString()))
        .trimmed();
}

// The switch has no default, so compilers can warn when a new reason lacks a label. The return
// below serves values outside the enumeration.
QString billableReasonLabel(BillableReason reason) {
    switch (reason) {
    case BillableReason::manual: return u"Manuell"_qs;
    case BillableReason::manualOrphan: return u"Manuell ohne Rezept"_qs;
    case BillableReason::complete: return u"Termine erledigt"_qs;
    case BillableReason::stale: return u"Rezeptleiche"_qs;
    case BillableReason::patientRequest: return u"Patientenwunsch"_qs;
    case BillableReason::staleOrphan: return u"Terminleichen"_qs;
    }
    return {};
}

// One pass remembers the last matching tariff of each kind, so a later entry replaces an earlier
// one of the same kind.
qint64 GkvBilling::resolveTariffPriceCents(qint64 treatmentPriceCents, const std::optional<QString>& insurerIk,
                                           const QString& positionNumber, const std::vector<GkvTariff>& tariffs) {
    // Without this, a treatment without a number would match tariffs whose number is empty too.
    if (positionNumber.isEmpty()) return treatmentPriceCents;
    const GkvTariff* insurerTariff = nullptr;
    const GkvTariff* generalTariff = nullptr;
    for (const GkvTariff& t : tariffs) {
        if (t.deleted || t.positionNumber != positionNumber) continue;
        // A tariff of a different insurer fits neither branch and is ignored. Without an insurer
        // IK only general tariffs can match.
        if (insurerIk && t.insurerIk == *insurerIk)
            insurerTariff = &t;
        else if (!t.insurerIk || t.insurerIk->isEmpty())
            generalTariff = &t;
    }
    // The choice waits until the loop is done, so the insurer's own price wins wherever it stands
    // in the list.
    if (insurerTariff) return insurerTariff->priceCents;
    if (generalTariff) return generalTariff->priceCents;
    return treatmentPriceCents;
}

GkvResolvedInsurer GkvBilling::resolveInsurer(const std::vector<HealthInsurer>& insurers,
                                              const std::optional<Patient>& patient, const Prescription& prescription) {
    // An id that belongs to no insurer or to a deleted one is no dead end: the search goes on with
    // the texts below.
    if (patient && patient->insurerId) {
        for (const HealthInsurer& i : insurers)
            if (!i.deleted && i.id == patient->insurerId) return {i.name, i.ik};
    }
    QString text = prescription.insuranceCompany.value_or(QString());
    // A prescription text of blanks counts as missing, so the patient's text gets its turn.
    if (text.trimmed().isEmpty()) text = patient ? patient->insuranceCompany.value_or(QString()) : QString();
    text = text.trimmed();
    if (!text.isEmpty()) {
        const QString wanted = text.toLower();
        // The first live insurer with this name wins. Its stored spelling is returned, not the
        // text searched for.
        for (const HealthInsurer& i : insurers)
            if (!i.deleted && i.name.trimmed().toLower() == wanted) return {i.name, i.ik};
        // The text is kept as the name but has no IK, which computeBillable reports as an error.
        return {text, std::nullopt};
    }
    return {u"Ohne Kostenträger"_qs, std::nullopt};
}

std::vector<GkvBillingPosition> GkvBilling::buildPositions(
    const std::vector<const Appointment*>& appointments, const std::optional<QString>& insurerIk,
    const std::vector<GkvTariff>& tariffs, const std::unordered_map<qint64, const Treatment*>& treatmentsById,
    const std::unordered_map<qint64, std::vector<qint64>>& treatmentIdsByAppointment) {
    // The treatment id is part of the key, so two treatments that share a position number remain
    // separate positions with their own labels and prices.
    struct Key {
        QString positionNumber;
        qint64 treatmentId;
        bool operator<(const Key& o) const {
            return positionNumber != o.positionNumber ? positionNumber < o.positionNumber : treatmentId < o.treatmentId;
        }
    };
    struct Collected {
        const Treatment* treatment;
        std::vector<Timestamp> dates;
    };
    // Holds indexes into keys and not pointers, because the vector moves its elements when it
    // grows.
    std::map<Key, std::size_t> indexOf;
    std::vector<std::pair<Key, Collected>> keys;  // in order of first appearance
    for (const Appointment* a : appointments) {
        if (!a->id) continue;
        const auto linked = treatmentIdsByAppointment.find(*a->id);
        if (linked == treatmentIdsByAppointment.end()) continue;
        for (qint64 treatmentId : linked->second) {
            const auto t = treatmentsById.find(treatmentId);
            // Links to unknown or deleted treatments are dropped silently. If nothing else is
            // left, the list stays empty and computeBillable reports that positions are missing.
            if (t == treatmentsById.end() || t->second->deleted) continue;
            Key key{trimmedOrEmpty(t->second->positionNumber), treatmentId};
            // The size before the push is the index the new entry will get. For a known key
            // emplace changes nothing and returns the index stored earlier.
            auto [it, fresh] = indexOf.emplace(key, keys.size());
            if (fresh) keys.push_back({key, Collected{t->second, {}}});
            // Each link adds a date, so a link stored twice for one appointment raises count and
            // sum as well.
            keys[it->second].second.dates.push_back(a->start);
        }
    }
    std::vector<GkvBillingPosition> positions;
    positions.reserve(keys.size());
    for (auto& [key, collected] : keys) {
        // Appointments come in the caller's order, so the ascending dates of a position are made
        // here.
        std::sort(collected.dates.begin(), collected.dates.end());
        positions.push_back(GkvBillingPosition{
            .positionNumber = key.positionNumber,
            .label = collected.treatment->name,
            .dates = std::move(collected.dates),
            .unitPriceCents =
                resolveTariffPriceCents(collected.treatment->priceCents, insurerIk, key.positionNumber, tariffs),
            .treatmentId = key.treatmentId,
        });
    }
    // Compares UTF-16 code units, so positions without a number come first.
    std::sort(positions.begin(), positions.end(), [](const GkvBillingPosition& a, const GkvBillingPosition& b) {
        return QString::compare(a.positionNumber, b.positionNumber) < 0;
    });
    return positions;
}

// The lookup maps hold pointers into the caller's vectors, which must not change during the call.
// The returned prescriptions hold copies and do not depend on them.
std::vector<GkvBillablePrescription> GkvBilling::computeBillable(
    const std::unordered_set<qint64>& excludedPrescriptionIds, const std::vector<AppointmentTreatment>& links,
    const std::vector<Appointment>& appointments, const std::vector<HealthInsurer>& insurers,
    const std::vector<Patient>& patients, const std::vector<Prescription>& prescriptions,
    const std::vector<GkvTariff>& tariffs, const std::vector<Treatment>& treatments, std::optional<Timestamp> nowArg) {
    // Read once, so that the whole list is measured against the same moment.
    const Timestamp now = nowArg.value_or(Clock::now());

    std::unordered_map<qint64, const Patient*> patientsById;
    patientsById.reserve(patients.size());
    for (const Patient& p : patients)
        if (p.id) patientsById[*p.id] = &p;
    std::unordered_map<qint64, const Treatment*> treatmentsById;
    treatmentsById.reserve(treatments.size());
    // Deleted treatments are indexed too; buildPositions leaves them out.
    for (const Treatment& t : treatments)
        if (t.id) treatmentsById[*t.id] = &t;

    // Completed, billable and undeleted appointments by prescription. Both the check for a
    // finished prescription and the positions work on this selection, so they cannot disagree
    // about what counts.
    std::unordered_map<qint64, std::vector<const Appointment*>> counted;
    for (const Appointment& a : appointments) {
        if (!a.prescriptionId || a.deleted || a.nonBillable) continue;
        if (a.appointmentStatus() != AppointmentStatus::completed) continue;
        counted[*a.prescriptionId].push_back(&a);
    }
    std::unordered_map<qint64, std::vector<qint64>> treatmentIdsByAppointment;
    treatmentIdsByAppointment.reserve(links.size());
    for (const AppointmentTreatment& l : links) treatmentIdsByAppointment[l.appointmentId].push_back(l.treatmentId);

    // Gives the reference below something lasting to bind to when a prescription has no counted
    // appointment.
    static const std::vector<const Appointment*> kNone;
    std::vector<GkvBillablePrescription> result;
    for (const Prescription& p : prescriptions) {
        if (!p.id || p.deleted || p.isOrphan()) continue;
        // A missing insured type is treated like a private one and is not listed.
        if (p.insuredType.value_or(QString()) != u"law") continue;
        if (excludedPrescriptionIds.count(*p.id)) continue;
        const auto found = counted.find(*p.id);
        const std::vector<const Appointment*>& own = found == counted.end() ? kNone : found->second;
        const qint64 prescribed = p.numberOfAppointments.value_or(0);
        // With 10 prescribed, 9 completed are too few, while 10 or 11 are enough. A missing or
        // zero number is never enough by itself. The manual flag skips the whole test, so such a
        // prescription can be listed without any appointment.
        if (!p.manuallyBillable && (prescribed < 1 || qint64(own.size()) < prescribed)) continue;

        std::optional<Patient> patient;
        // An unknown patient id leaves the patient empty; name and birth date then come from the
        // prescription.
        if (p.patientId)
            if (const auto it = patientsById.find(*p.patientId); it != patientsById.end()) patient = *it->second;
        GkvResolvedInsurer insurer = resolveInsurer(insurers, patient, p);
        std::vector<GkvBillingPosition> positions =
            buildPositions(own, insurer.ik, tariffs, treatmentsById, treatmentIdsByAppointment);

        std::optional<Timestamp> firstTreatment;
        for (const Appointment* a : own)
            if (!firstTreatment || a->start < *firstTreatment) firstTreatment = a->start;
        // True for an empty list as well, so a prescription without positions gets the error about
        // missing positions below and not one about missing numbers.
        const bool allNumbered = std::all_of(positions.begin(), positions.end(),
                                             [](const GkvBillingPosition& x) { return !x.positionNumber.isEmpty(); });
        // The validator's findings come first, followed by those added below. Tests compare this
        // order.
        std::vector<GkvValidationIssue> issues = GkvPrescriptionValidator::validate(GkvPrescriptionCheckData{
            .hasInsurer = insurer.ik.has_value() || !insurer.name.isEmpty(),
            .doctorBsnr = p.doctorBsnr,
            .doctorLanr = p.doctorLanr,
            .icd10Code = p.icd10Code,
            .indicationKey = p.indicationKey,
            .prescriptionDate = p.date,
            .numberOfAppointments = p.numberOfAppointments,
            .allPositionsNumbered = allNumbered,
            .firstTreatmentDate = firstTreatment,
        });
        // The validator is satisfied by a name alone, so an insurer known only by its text is
        // caught here.
        if (!insurer.ik)
            issues.push_back({GkvIssueSeverity::error, u"insurer_ik"_qs,
                              u"Kostenträger-IK unbekannt — Versicherung stimmt mit keinem importierten Kostenträger "
                              u"überein."_qs});
        if (!p.coPaymentStatus)
            issues.push_back({GkvIssueSeverity::error, u"co_payment"_qs, u"Zuzahlungsstatus (pflichtig/befreit) fehlt."_qs});
        if (positions.empty())
            issues.push_back({GkvIssueSeverity::error, u"positions"_qs,
                              u"Keine abrechenbaren Behandlungen (Positionen) gefunden."_qs});

        // Summed from the local list because the co-payment is needed before the result object
        // exists.
        qint64 total = 0;
        for (const GkvBillingPosition& x : positions) total += x.totalCents();
        const GkvCoPaymentResult coPayment = gkvCoPaymentFor(p, patient, total, now);
        if (coPayment.warning) issues.push_back(*coPayment.warning);

        // Patient, insurer, positions and issues are moved from here on, so anything that reads
        // them has to run earlier.
        result.push_back(GkvBillablePrescription{
            .prescription = p,
            .patient = std::move(patient),
            .insurerName = std::move(insurer.name),
            .insurerIk = std::move(insurer.ik),
            .positions = std::move(positions),
            .issues = std::move(issues),
            .coPaymentCents = coPayment.coPaymentCents,
            .coPaymentMark = coPayment.coPaymentMark,
            .retainedCoPaymentCents = coPayment.retainedCoPaymentCents,
        });
    }
    // Code units put capitals before small letters: "Ohne" comes before "techniker".
    std::sort(result.begin(), result.end(), [](const GkvBillablePrescription& a, const GkvBillablePrescription& b) {
        return QString::compare(a.insurerName, b.insurerName) < 0;
    });
    return result;
}

// The file has no quoting, so a separator or line break inside a text would shift columns or split
// the line. "a;b" followed by two line breaks and "c" becomes "a,b c".
QString GkvBilling::cleanField(const QString& text) {
    static const QRegularExpression lineBreaks(u"[\r\n]+"_qs);
    QString out = text;
    out.replace(u';', u',');
    out.replace(lineBreaks, u" "_qs);
    return out;
}

// A prescription gives one line per position, and one without positions gives none, so its
// co-payment does not appear either.
QString GkvBilling::buildExportCsv(const std::vector<GkvBillablePrescription>& prescriptions, const QString& practiceIk) {
    // 23 column names: 14 are filled by head and 9 are added per position. A new column has to be
    // added here and at the same place in the fields below.
    QStringList lines{
        u"praxis_ik;kasse_ik;kasse_name;rezept_id;patient;kvnr;geburtsdatum;verordnungsdatum;rezeptart;arzt_bsnr;"
        u"arzt_lanr;icd10;indikationsschluessel;genehmigung;positionsnummer;leistung;behandlungsdaten;anzahl;"
        u"einzelpreis_cent;summe_cent;zuzahlung_rezept_cent;zuzahlungskennzeichen;zuzahlung_einbehalten_cent"_qs};
    const QString ik = cleanField(practiceIk);
    const auto clean = [](const std::optional<QString>& t) { return cleanField(t.value_or(QString())); };
    for (const GkvBillablePrescription& b : prescriptions) {
        const Prescription& p = b.prescription;
        // The patient's birth date wins, and the prescription's fills in when the patient or the
        // date is missing.
        const std::optional<Timestamp> birth = b.patient && b.patient->birthDate ? b.patient->birthDate : p.birthDate;
        const QStringList head{
            ik,
            clean(b.insurerIk),
            cleanField(b.insurerName),
            p.id ? QString::number(*p.id) : QString(),
            cleanField(b.patientName()),
            b.patient ? clean(b.patient->insuranceNumber) : QString(),
            dateText(birth),
            dateText(p.date),
            clean(p.prescriptionCategory),
            clean(p.doctorBsnr),
            clean(p.doctorLanr),
            clean(p.icd10Code),
            clean(p.indicationKey),
            clean(p.approvalMark),
        };
        // Empty when no mark is set. Unlike the two co-payment amounts, it is repeated on each
        // line of the prescription.
        const QString mark = b.coPaymentMark ? QString::number(*b.coPaymentMark) : QString();
        for (std::size_t i = 0; i < b.positions.size(); ++i) {
            const GkvBillingPosition& pos = b.positions[i];
            // Joined with commas, since a semicolon would start a new column.
            QStringList dates;
            for (const Timestamp& d : pos.dates) dates << gkvFormatDate(d.toLocal());
            QStringList fields = head;
            // The co-payment belongs to the whole prescription, so its amounts stand on the first
            // line and the others get 0. Three positions with 1890 give 1890, 0, 0, and adding up
            // the column counts it once.
            fields << cleanField(pos.positionNumber) << cleanField(pos.label) << dates.join(u',')
                   << QString::number(pos.count()) << QString::number(pos.unitPriceCents)
                   << QString::number(pos.totalCents()) << QString::number(i == 0 ? b.coPaymentCents : 0) << mark
                   << QString::number(i == 0 ? b.retainedCoPaymentCents : 0);
            lines << fields.join(u';');
        }
    }
    return lines.join(u"\r\n"_qs);
}

// toUtf8 writes no byte-order mark itself, so it is put in front here.
QByteArray GkvBilling::exportCsvBytes(const QString& csv) { return QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8(); }

}  // namespace halvex
