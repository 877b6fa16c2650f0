// The statutory billing of the demo practice: the practice's IK, the treatments' position numbers, the
// insurers and tariffs as the billing centre hands them out, and two finished statutory series ready to bill.
#include "data/services/demo_data/demo_data_seeder.h"
#include "data/services/demo_data/demo_data_seeder_parts.h"

#include "core/clock.h"
#include "data/billing/gkv/gkv_billing.h"
#include "data/billing/gkv/gkv_co_payment.h"
#include "data/database/daos/treatment_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/health_insurer.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/gkv_import/gkv_stammdaten_import_service.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <set>

namespace halvex {

using namespace demo_seeding;

// Runs three steps whose order matters. Tariffs are built only for position numbers some treatment
// already carries, and the series need a numbered KG treatment and an insurer row to bill against.
// The steps catch failed writes themselves, so a later step still runs after one and returns early
// where the rows it needs are absent.
QCoro::Task<void> DemoDataSeeder::seedStatutoryBilling(qint64 officeId, std::vector<qint64> therapistIds,
                                                       std::vector<qint64> patientIds, std::vector<Treatment> treatments) {
    if (m_scope == InsuranceScope::privateOnly || treatments.empty()) co_return;
    // An IK already entered stays untouched; only an absent office or a blank IK leads to the
    // write.
    if (const auto practice = co_await m_registry.get<OfficeService>().getOffice(); !practice || blank(practice->ik)) {
        std::exception_ptr error;
        try {
            co_await m_registry.get<UniversalEntityService>().updateFields<Office>(
                officeId, Json{{"ik", demo::kPracticeIk.toString().toStdString()}});
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Praxis-IK nicht gesetzt: "_qs, error);
    }
    // The returned list carries the numbers just stored, so the two steps below need not load the
    // treatments again.
    treatments = co_await seedPositionNumbers(std::move(treatments));
    co_await seedInsurersAndTariffs(treatments);
    co_await seedStatutorySeries(officeId, std::move(therapistIds), std::move(patientIds), std::move(treatments));
}

// Works on its own copy of the list and hands it back with the numbers filled in. Treatments are
// matched to the samples by exact short name, and one without a match passes through unchanged.
QCoro::Task<std::vector<Treatment>> DemoDataSeeder::seedPositionNumbers(std::vector<Treatment> treatments) {
    auto& entities = m_registry.get<UniversalEntityService>();
    for (Treatment& t : treatments) {
        // A number already present is kept, which also makes a second run harmless.
        if (!t.id || !t.shortName || !blank(t.positionNumber)) continue;
        const auto sample = std::find_if(demo::kPositions.begin(), demo::kPositions.end(),
                                         [&](const demo::PositionSample& p) { return p.shortName == *t.shortName; });
        if (sample == demo::kPositions.end()) continue;
        const QString number = sample->positionNumber.toString();
        std::exception_ptr error;
        bool stored = false;
        try {
            stored = co_await entities.updateFields<Treatment>(*t.id, Json{{"position_number", number.toStdString()}});
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Positionsnummer nicht gesetzt: "_qs, error);
        // The copy takes the number only after the database did. Otherwise the later steps would
        // price and bill a position that the stored treatment lacks.
        if (stored) t.positionNumber = number;
    }
    co_return treatments;
}

// Fills two tables by building CSV text and passing it to the import service. Each table is judged
// by itself: a single live row is enough to leave it alone, so the practice's own rows are never
// mixed with samples.
QCoro::Task<void> DemoDataSeeder::seedInsurersAndTariffs(std::vector<Treatment> treatments) {
    auto& entities = m_registry.get<UniversalEntityService>();
    // The practice imports them as the billing centre hands them out, each kind once.
    GkvStammdatenImportServiceImpl import(entities, m_registry.get<OfficeService>());
    // Deleted rows count as absent, so a table holding nothing else is seeded again. The parameter
    // is generic because insurers and tariffs both pass through here, and by value because rows
    // are erased from it.
    const auto live = [](auto rows) {
        std::erase_if(rows, [](const auto& r) { return r.deleted; });
        return rows;
    };
    if (live(co_await entities.getAll<HealthInsurer>()).empty()) {
        QString csv = u"ik;name;vknr"_qs;
        // The line break goes before each row, so the header needs none and the text does not end
        // in an empty line.
        for (const auto& i : demo::kInsurers)
            csv += u'\n' + i.ik.toString() + u';' + i.name.toString() + u';' + i.vknr.toString();
        std::exception_ptr error;
        try {
            co_await import.importInsurers(csv);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Kostenträger nicht angelegt: "_qs, error);
    }
    if (live(co_await entities.getAll<GkvTariff>()).empty()) {
        QString csv = u"position_number;description;price_cents"_qs;
        int rows = 0;
        for (const auto& p : demo::kPositions) {
            // The row's description is the practice's own treatment name, while the price comes
            // from the sample. If several treatments share a number the first one names it, so a
            // position yields one row at most.
            const auto t = std::find_if(treatments.begin(), treatments.end(), [&](const Treatment& t) {
                return t.positionNumber && *t.positionNumber == p.positionNumber;
            });
            if (t == treatments.end()) continue;
            csv += u'\n' + p.positionNumber.toString() + u';' + t->name + u';' + QString::number(p.tariffCents);
            ++rows;
        }
        std::exception_ptr error;
        try {
            // With no matching treatment the text is only a header, and the import is skipped.
            if (rows > 0) co_await import.importTariffs(csv);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Positionspreise nicht angelegt: "_qs, error);
    }
}

// Gives each chosen patient one prescription with six completed sessions, and links both to the KG
// treatment. Every part is looked for before it is created, so a repeated run completes a series
// instead of doubling it.
QCoro::Task<void> DemoDataSeeder::seedStatutorySeries(qint64 officeId, std::vector<qint64> therapistIds,
                                                      std::vector<qint64> patientIds, std::vector<Treatment> treatments) {
    if (therapistIds.empty() || patientIds.empty()) co_return;
    auto& entities = m_registry.get<UniversalEntityService>();
    // A prescription with a doctor's number that is not a series' is the practice's own: no series then.
    // The demo prescriptions carry none.
    std::vector<Prescription> series;
    for (auto& r : co_await entities.getAll<Prescription>()) {
        if (r.deleted || blank(r.doctorLanr)) continue;
        if (!isStatutorySeries(r)) co_return;
        series.push_back(std::move(r));
    }
    // The position number is dereferenced for the price lookup below, so a KG treatment without
    // one does not qualify.
    const auto kg = std::find_if(treatments.begin(), treatments.end(), [](const Treatment& t) {
        return t.id && t.shortName == u"KG"_qs && !blank(t.positionNumber);
    });
    if (kg == treatments.end()) co_return;
    std::vector<HealthInsurer> insurers = co_await entities.getAll<HealthInsurer>();
    // Rows without an id are dropped here, which is what allows the insurer's id to be
    // dereferenced later without a check.
    std::erase_if(insurers, [](const HealthInsurer& i) { return i.deleted || !i.id; });
    const auto aok = std::find_if(insurers.begin(), insurers.end(),
                                  [](const HealthInsurer& i) { return i.ik == demo::kInsurers[0].ik; });
    if (aok == insurers.end()) co_return;
    std::vector<GkvTariff> tariffs = co_await entities.getAll<GkvTariff>();
    const qint64 unitCents = GkvBilling::resolveTariffPriceCents(kg->priceCents, aok->ik, *kg->positionNumber, tariffs);

    // The first statutory patients in list order.
    std::map<qint64, Patient> patients;
    for (auto& p : co_await entities.getAll<Patient>())
        if (p.id) patients.emplace(*p.id, std::move(p));
    std::vector<Patient> insured;
    // Walking the given ids, not the map, keeps the caller's order. The size limit keeps the index
    // k below within the sample series.
    for (qint64 id : patientIds)
        if (const auto it = patients.find(id); it != patients.end() && it->second.insuranceType == u"law"_qs &&
                                                 insured.size() < demo::kStatutorySeries.size())
            insured.push_back(it->second);
    // What of each series stands (a run cut short leaves one half done): its sessions and links.
    std::map<qint64, std::vector<Appointment>> sessionsOf;  // by prescription id
    for (auto& a : co_await entities.getAll<Appointment>())
        if (!a.deleted && a.prescriptionId) sessionsOf[*a.prescriptionId].push_back(std::move(a));
    // These hold ids that have any treatment link at all; which treatment it is does not matter.
    std::set<qint64> treatedAppointments, prescribed;
    for (const auto& l : co_await m_registry.get<db::AppointmentTreatmentDao>().getAll()) treatedAppointments.insert(l.appointmentId);
    for (const auto& l : co_await m_registry.get<db::PrescriptionTreatmentDao>().getAll()) prescribed.insert(l.prescriptionId);

    // Ten weeks back: prescribed on a Friday, treated on Tuesdays and Thursdays of the three weeks after.
    const QDate day = today();
    // Qt counts Monday as 1 and Sunday as 7. On a Wednesday (3) two days are taken off to reach
    // this week's Monday, then 70 more.
    const QDate monday = day.addDays(-(day.dayOfWeek() - 1)).addDays(-70);
    constexpr int kSessions = 6;
    // Day offsets from that Monday: 1 is Tuesday, 3 Thursday, 8 the next Tuesday. The last, 17,
    // still lies 53 days before this week's Monday, so every session is in the past, as its
    // completed status requires.
    constexpr std::array<int, kSessions> kDays{1, 3, 8, 10, 15, 17};
    auto& links = m_registry.get<UniversalAssociationService>();
    // The index k pairs patient and sample and also picks doctor, therapist and hour. The try
    // block sits inside the loop, so one failing series does not stop the next.
    for (std::size_t k = 0; k < insured.size(); ++k) {
        const auto& sample = demo::kStatutorySeries[k];
        const Patient& patient = insured[k];
        std::exception_ptr error;
        try {
            // Patient and doctor's number must both match for a series to be taken up again; then
            // the prescription and the patient's insurance data are not written anew.
            const auto there = std::find_if(series.begin(), series.end(), [&](const Prescription& r) {
                return r.patientId == patient.id && r.doctorLanr == sample.lanr;
            });
            std::optional<Prescription> stored;
            if (there != series.end()) {
                stored = *there;
            } else {
                if (!co_await entities.updateFields<Patient>(
                        *patient.id, Json{{"insurer_id", *aok->id},
                                          {"insurance_company", aok->name.toStdString()},
                                          {"insurance_number", sample.insuranceNumber.toString().toStdString()}}))
                    ++m_failedWrites;
                // The co-payment is worked out on the whole series: at 2500 cents a session, six
                // sessions give 15000.
                const qint64 total = kSessions * unitCents;
                Prescription r;
                r.createdAt = Clock::nowUtc();
                r.date = r.issueDate = Timestamp::localMidnight(monday.addDays(-3));
                r.patientId = patient.id;
                r.officeId = officeId;
                r.numberOfAppointments = kSessions;
                r.insuredType = u"law"_qs;
                r.insuranceCompany = aok->name;
                r.diagnosis = sample.diagnosis.toString();
                r.doctor = demo::doctorName(int(k % demo::kDoctors.size()));
                r.doctorBsnr = sample.bsnr.toString();
                r.doctorLanr = sample.lanr.toString();
                r.icd10Code = sample.icd10.toString();
                r.indicationKey = sample.indicationKey.toString();
                r.prescriptionCategory = u"initial"_qs;
                r.formType = u"statutory"_qs;
                r.therapyType = u"physiotherapie"_qs;
                r.frequencyPerWeekMin = r.frequencyPerWeekMax = 2;
                r.coPaymentStatus = sample.coPaymentCollected ? u"liable"_qs : u"exempt"_qs;
                if (sample.coPaymentCollected) {
                    r.coPaymentCollectedCents = GkvCoPayment::forPrescription(false, false, total);
                    r.coPaymentCollectedAt = at(monday.addDays(kDays[0]), 9);
                }
                r.dismissedPatientDiffKeys = {};
                stored = co_await entities.add(std::move(r));
            }
            // Without an id nothing can be linked, so this counts as a failed write and the loop
            // moves to the next patient.
            if (!stored || !stored->id) {
                ++m_failedWrites;
                continue;
            }
            const qint64 prescriptionId = *stored->id;
            // The receipt number is derived from the prescription's id, which exists only after
            // the insert, hence a second write. Testing for a blank number also lets a later run
            // supply it.
            if (sample.coPaymentCollected && blank(stored->coPaymentReceiptNumber) &&
                !co_await entities.updateFields<Prescription>(
                    prescriptionId,
                    Json{{"co_payment_receipt_number", nextCoPaymentReceiptNumber(prescriptionId, std::nullopt).toStdString()}}))
                ++m_failedWrites;

            std::vector<Appointment> sessions = sessionsOf[prescriptionId];
            // Sessions are planned only where none stands, so a repeated run adds no duplicates.
            if (sessions.empty()) {
                // Therapists are handed out in turn: with two of them, the first and third patient
                // share one.
                const qint64 therapist = therapistIds[k % therapistIds.size()];
                std::vector<Appointment> planned;
                for (int d : kDays) {
                    Appointment a;
                    a.patientId = *patient.id;
                    a.therapistId = therapist;
                    a.prescriptionId = prescriptionId;
                    a.officeId = officeId;
                    // Even k starts at 8:00, odd k at 15:00, and each session lasts one hour.
                    a.start = at(monday.addDays(d), k % 2 == 0 ? 8 : 15);
                    a.end = a.start.addMicros(60 * kMinute);
                    a.status = u"completed"_qs;
                    a.type = u"physiotherapie"_qs;
                    a.nonBillable = a.homeVisit = a.blocker = a.deleted = false;
                    planned.push_back(std::move(a));
                }
                // The returned rows replace the planned ones because the links below need their
                // ids. If fewer than six come back, that counts as one failed write and those
                // present are still linked.
                sessions = co_await entities.addAll(std::move(planned));
                if (sessions.size() < std::size_t(kSessions)) ++m_failedWrites;
            }
            std::vector<IdPair> given;
            for (const auto& a : sessions)
                if (a.id && !treatedAppointments.count(*a.id)) given.push_back({*a.id, *kg->id});
            if (!given.empty()) co_await links.addAssociations<AppointmentTreatment, Appointment, Treatment>(std::move(given));
            if (!prescribed.count(prescriptionId)) {
                std::vector<IdPair> pairs;
                pairs.push_back({prescriptionId, *kg->id});
                co_await links.addAssociations<PrescriptionTreatment, Prescription, Treatment>(std::move(pairs));
            }
        } catch (...) {
            error = std::current_exception();
        }
        // What was written before the failure stays in place; the next run finds it and continues
        // from there.
        if (error) failed(u"⚠️ Demo-Kassenrezept nicht angelegt: "_qs, error);
    }
}

}  // namespace halvex
