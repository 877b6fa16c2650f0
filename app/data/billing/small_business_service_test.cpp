// The year's small-business revenue read from a seeded, encrypted local database.
#include "data/billing/small_business_service.h"
#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/entities/db/treatment_links.h"
#include "test_support/local_sync_services.h"

#include <QTime>

#include <gtest/gtest.h>

#include <map>

namespace halvex {
namespace {

using namespace halvex::test;

Timestamp local(int y, int m, int d, int hh = 10) { return Timestamp::localFromParts(QDate(y, m, d), QTime(hh, 0)); }

// Adds to the local services the joined list that SmallBusinessService expects from its
// appointments source.
struct SeededPractice : LocalSyncServices {
    // The appointments with their patients and treatments, joined from the local tables.
    QCoro::Task<std::vector<AppointmentWithDetails>> appointmentsWithDetails() {
        const auto appointments = co_await db->appointmentDao().getAll();
        const auto patients = co_await db->patientsDao().getAll();
        const auto treatments = co_await db->treatmentDao().getAll();
        const auto links = co_await db->appointmentTreatmentDao().getAll();
        std::map<qint64, Patient> patientById;
        // The ids are dereferenced unchecked, here and below, so each row read must carry one.
        for (const auto& p : patients) patientById[*p.id] = p;
        std::map<qint64, Treatment> treatmentById;
        for (const auto& t : treatments) treatmentById[*t.id] = t;
        std::vector<AppointmentWithDetails> out;
        for (const auto& a : appointments) {
            AppointmentWithDetails d{.appointment = a, .patient = patientById[a.patientId]};
            // An unknown treatment id makes at() throw, while an unknown patient id above silently
            // gives a default patient. The rows seeded below refer to existing ones.
            for (const auto& l : links)
                if (l.appointmentId == *a.id) d.treatments.push_back(treatmentById.at(l.treatmentId));
            out.push_back(std::move(d));
        }
        co_return out;
    }
};

// Seeds one case for each way an appointment can count or drop out, then asks the service for two
// different years.
TEST(SmallBusinessServiceTest, UsageOfTheCurrentYearFromTheLocalCache) {
    SeededPractice f;
    Patient patient;
    patient.id = 1;
    patient.officeId = 7;
    patient.firstName = u"Anna"_qs;
    patient.lastName = u"Berg"_qs;
    // Differs from the insured type of prescription 1, so a wrong choice between the two shows in
    // the sum: KG costs 3000 for "private" and 2500 for "selfPayer".
    patient.insuranceType = u"private"_qs;
    await(f.db->patientsDao().insertAll({patient}));

    Treatment kg;
    kg.id = 1, kg.officeId = 7, kg.name = u"KG"_qs, kg.duration = 20, kg.priceCents = 3000, kg.selfPayPriceCents = 2500;
    Treatment mt = kg;
    // A copy of KG, so the self-pay price has to be cleared for MT to fall back to its list price
    // of 4000.
    mt.id = 2, mt.name = u"MT"_qs, mt.priceCents = 4000, mt.selfPayPriceCents.reset();
    await(f.db->treatmentDao().insertAll({kg, mt}));

    const auto prescription = [](qint64 id, const char16_t* type, const char16_t* insured) {
        Prescription p;
        p.id = id;
        p.createdAt = local(2025, 1, 2);
        p.patientId = 1;
        p.officeId = 7;
        p.type = QString::fromUtf16(type);
        p.insuredType = QString::fromUtf16(insured);
        return p;
    };
    // Only prescription 1 is an orphan; appointments on prescription 2 must not count.
    await(f.db->prescriptionDao().insertAll({prescription(1, u"orphan", u"selfPayer"), prescription(2, u"", u"law")}));

    std::vector<Appointment> appointments;
    std::vector<AppointmentTreatment> links;
    // Only collects rows in the two vectors, held by reference; they reach the database with the
    // insertAll calls after the last booking.
    const auto book = [&](qint64 id, qint64 prescriptionId, Timestamp start, std::vector<qint64> treatments,
                          const char16_t* status = u"completed") {
        Appointment a;
        a.id = id;
        a.patientId = 1;
        a.therapistId = 1;
        a.officeId = 7;
        a.prescriptionId = prescriptionId;
        a.start = start;
        // 20 minutes in microseconds, 1,200,000,000; the cast makes the product 64 bits wide.
        a.end = start.addMicros(qint64(20) * 60 * 1000000);
        a.status = QString::fromUtf16(status);
        appointments.push_back(a);
        for (qint64 t : treatments)
            links.push_back({.id = qint64(links.size() + 1),
                             .createdAt = start,
                             .officeId = 7,
                             .appointmentId = id,
                             .treatmentId = t});
    };
    book(1, 1, local(2025, 2, 3), {1, 2});                // open: 2500 + 4000 (MT has no self-pay price)
    book(2, 1, local(2025, 3, 3), {1});                   // invoiced: 2700
    book(3, 1, local(2025, 4, 7), {1}, u"didNotShowUp");  // invoiced no-show fee: 1500
    book(4, 1, local(2025, 5, 5), {1}, u"canceledLate");  // not invoiced, did not take place
    book(5, 1, local(2025, 6, 2), {1});                   // only on a draft: list price 2500
    book(6, 2, local(2025, 6, 9), {1});                   // statutory
    book(7, 1, local(2024, 12, 30), {1});                 // last year
    await(f.db->appointmentDao().insertAll(appointments));
    await(f.db->appointmentTreatmentDao().insertAll(links));

    const auto invoice = [](qint64 id, const char16_t* status) {
        Invoice i;
        i.id = id;
        i.officeId = 7;
        i.patientId = 1;
        i.createdAt = local(2025, 6, 30);
        i.type = u"without_prescription"_qs;
        i.status = QString::fromUtf16(status);
        return i;
    };
    // Only the paid invoice counts as billed, so lines on the draft must have no effect.
    await(f.db->invoiceDao().insertAll({invoice(1, u"paid"), invoice(2, u"draft")}));
    const auto item = [](qint64 id, qint64 invoiceId, qint64 appointmentId, qint64 cents) {
        InvoiceItem i;
        i.id = id;
        i.invoiceId = invoiceId;
        i.officeId = 7;
        i.appointmentId = appointmentId;
        i.description = u"Behandlung"_qs;
        i.unitPriceCents = cents;
        i.totalCents = cents;
        i.createdAt = local(2025, 6, 30);
        return i;
    };
    // The third line puts 100 cents for appointment 5 on the draft. If drafts counted, its share
    // would be 100 instead of 2500.
    await(f.db->invoiceItemDao().insertAll({item(1, 1, 2, 2700), item(2, 1, 3, 1500), item(3, 2, 5, 100)}));

    // The lambda holds the fixture by reference, so `f` must outlive the service. It is called
    // anew for each usage, as are the table reads.
    SmallBusinessService service([&f] { return f.appointmentsWithDetails(); }, f.entities, f.db->invoiceItemDao());
    // Must be in place before the first call, since the service takes the year from Clock.
    ScopedFixedClock clock(local(2025, 7, 1));
    // Appointments 1, 2, 3 and 5 in this order, 13200 in total; 4, 6 and 7 add nothing.
    EXPECT_EQ(await(service.usageForYear()),
              (SmallBusinessUsage{.revenueCents = 6500 + 2700 + 1500 + 2500, .year = 2025}));
    // The same service and rows with only the clock moved: now appointment 7 alone counts, at its
    // self-pay price. This also shows that the year is read on each call and not kept.
    clock.set(local(2024, 12, 31));
    EXPECT_EQ(await(service.usageForYear()), (SmallBusinessUsage{.revenueCents = 2500, .year = 2024}));
}

}  // namespace
}  // namespace halvex
