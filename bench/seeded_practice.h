/*
 * Builds the rows of a practice in memory, brings up the service registry over a given folder and
 * writes the rows through the DAOs. practice() fills a Tables with ids given by hand, so rows can
 * refer to each other before anything is stored. seed() then needs an open database, so for the
 * registry's own cache SeededRegistry::start() or fillRegistry() comes first. Dates count from the
 * given day and nothing is random, so the same total and day give the same rows.
 */
#pragma once

// A practice seeded into the registry's encrypted cache for the page helpers: one patient's own four
// prescriptions (one current, three done with mails and invoices), the others spread over patients with
// four each; six appointments and two treatment links per prescription, a mail per prescription, an
// invoice and a receipt for every second one.
#include "core/clock.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/di/service_locator.h"
#include "data/di/service_registry.h"
#include "data/entities/db/sent_email.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/preferences/preferences.h"
#include "data/services/secure_storage/secure_storage.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/detail_navigation_manager.h"
#include "ui/shared/theme/app_fonts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace halvex::bench {

// Written into the seeded rows and into the session's app_metadata, which have to agree for the
// session to belong to the seeded office.
inline constexpr qint64 kOffice = 7;
inline constexpr qint64 kPatient = 1;      // the patient whose page is opened
inline constexpr qint64 kOpened = 1;       // that patient's current prescription
// Ids 1 to 4 belong to kPatient; practice() starts on the other patients at id 5.
inline constexpr int kOwnPrescriptions = 4;
inline constexpr int kTherapists = 8;
inline constexpr int kTreatments = 20;
// In microseconds, the unit of addMicros: 30 * kMinute is half an hour.
inline constexpr qint64 kMinute = 60'000'000;

// Runs an event loop until the task ends, so plain functions can wait for it. An exception thrown
// in the task comes out here, which fillRegistry() relies on.
template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
inline void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

inline Timestamp at(const QDate& day, int hour) { return Timestamp::localFromParts(day, QTime(hour, 0)); }

inline Prescription prescription(qint64 id, qint64 patientId, const QDate& date, int count) {
    Prescription r;
    r.id = id, r.officeId = kOffice, r.patientId = patientId, r.createdAt = Timestamp::localMidnight(date);
    r.date = Timestamp::localMidnight(date), r.issueDate = r.date;
    r.numberOfAppointments = count;
    r.insuredType = u"law"_qs, r.insuranceCompany = u"AOK Baden-Württemberg"_qs;
    r.formType = u"statutory"_qs, r.therapyType = u"physiotherapie"_qs;
    r.diagnosis = u"Lumbalgie"_qs, r.doctor = u"Dr. med. Andreas Huber"_qs;
    r.doctorBsnr = u"631234500"_qs, r.doctorLanr = u"123456701"_qs, r.icd10Code = u"M54.5"_qs;
    r.frequencyPerWeekMin = 1, r.frequencyPerWeekMax = 2;
    return r;
}

// Rows are grouped by table, so seed() can insert each kind in one call. The add methods append
// without checking: ids have to be unique, and a prescription passed in must carry its id and
// patientId, which are dereferenced.
struct Tables {
    std::vector<Patient> patients;
    std::vector<Prescription> prescriptions;
    std::vector<PrescriptionTreatment> prescriptionLinks;
    std::vector<Appointment> appointments;
    std::vector<AppointmentTreatment> appointmentLinks;
    std::vector<Invoice> invoices;
    std::vector<BankTransaction> receipts;
    std::vector<SentEmail> mails;
    // One counter for all prescriptions keeps appointment ids unique across the practice.
    qint64 nextAppointment = 1;

    void addAppointment(qint64 prescriptionId, qint64 patientId, const Timestamp& start, const QString& status) {
        Appointment a;
        a.id = nextAppointment++, a.officeId = kOffice, a.patientId = patientId, a.prescriptionId = prescriptionId;
        // Therapists take turns: appointment 7 goes to therapist 8, appointment 8 to therapist 1.
        a.therapistId = 1 + a.id.value() % kTherapists, a.start = start, a.end = start.addMicros(30 * kMinute);
        a.status = status, a.type = u"physiotherapie"_qs;
        if (status == u"completed") a.report = u"Mobilisation LWS, Übungen erklärt."_qs;
        appointments.push_back(a);
        // There is one link per appointment, so it can reuse the appointment's id. The treatment
        // is the first of the two that addPrescription() links to the prescription, by the same
        // formula.
        appointmentLinks.push_back({.id = *a.id, .officeId = kOffice, .appointmentId = *a.id,
                                    .treatmentId = 1 + prescriptionId % kTreatments});
    }
    void addPrescription(const Prescription& r, int appointmentsDone, const QDate& firstDay) {
        prescriptions.push_back(r);
        // Link ids do not collide between prescriptions: 3 gives 6 and 7, 4 gives 8 and 9.
        // Treatments wrap at 20, so prescription 19 gets 20 and 1.
        for (int k = 0; k < 2; ++k)
            prescriptionLinks.push_back({.id = *r.id * 2 + k, .officeId = kOffice, .prescriptionId = *r.id,
                                         .treatmentId = 1 + (*r.id + k) % kTreatments, .count = 6});
        // Six visits fall on days 0, 3, 6 up to 15, at 9 to 14 o'clock. With a count of 0 none is
        // added and firstDay has no effect.
        for (int i = 0; i < appointmentsDone; ++i)
            addAppointment(*r.id, *r.patientId, at(firstDay.addDays(3 * i), 9 + i % 6), u"completed"_qs);
    }
    // The invoice and its receipt share one id, and the receipt names the invoice as its match.
    // The 16,800 cents and the amount 168 are the same sum and have to change together.
    void addInvoice(qint64 id, const Prescription& r) {
        Invoice inv;
        inv.id = id, inv.officeId = kOffice, inv.patientId = *r.patientId, inv.prescriptionId = r.id;
        inv.createdAt = r.createdAt.addMicros(30LL * 24 * 60 * kMinute), inv.issuedAt = inv.createdAt;
        inv.type = u"invoice"_qs, inv.status = u"paid"_qs, inv.payerType = u"insurer"_qs, inv.currency = u"EUR"_qs;
        inv.totalCents = 16800;
        invoices.push_back(inv);
        BankTransaction t;
        t.id = id, t.officeId = kOffice, t.createdAt = inv.createdAt, t.updatedAt = inv.createdAt;
        t.externalId = u"tx-"_qs + QString::number(id), t.matchedInvoiceId = id, t.matchingStatus = u"matched"_qs;
        t.amount = 168, t.currency = u"EUR"_qs, t.purpose = u"Rechnung "_qs + QString::number(id);
        t.valueDate = inv.createdAt, t.hash = t.externalId;
        receipts.push_back(t);
    }
    void addMail(qint64 id, const Prescription& r) {
        SentEmail m;
        m.id = id, m.officeId = kOffice, m.patientId = r.patientId, m.prescriptionId = r.id;
        m.createdAt = r.createdAt, m.updatedAt = r.createdAt, m.sentAt = r.createdAt;
        m.templateIdentifier = u"appointment_confirmation"_qs, m.status = u"sent"_qs, m.provider = u"email"_qs;
        m.recipientEmail = u"patient@example.org"_qs, m.subject = u"Ihre Termine"_qs, m.body = u"Guten Tag"_qs;
        mails.push_back(m);
    }
};

inline Tables practice(int total, const QDate& today) {
    Tables t;
    // Makes enough patients for the spreading below: a total of 100 gives 26, and prescription 100
    // goes to patient 25. Even a small total gives two.
    for (qint64 i = 1; i <= std::max<qint64>(2, total / 4 + 1); ++i) {
        Patient p;
        p.id = i, p.officeId = kOffice, p.firstName = i == kPatient ? u"Lena"_qs : u"Vorname"_qs;
        p.lastName = i == kPatient ? u"Wagner"_qs : u"Patient "_qs + QString::number(i);
        p.insuranceType = u"law"_qs, p.insuranceCompany = u"AOK Baden-Württemberg"_qs;
        p.birthDate = Timestamp::localMidnight(QDate(1984, 5, 12));
        p.street = u"Lindenstraße"_qs, p.houseNumber = u"12"_qs, p.zip = u"79098"_qs, p.city = u"Freiburg"_qs;
        t.patients.push_back(p);
    }
    // The opened one: ten prescribed, one done four days ago, started 36 days after the date (late).
    Prescription opened = prescription(kOpened, kPatient, today.addDays(-40), 10);
    opened.firstName = u"Lena"_qs, opened.lastName = u"Wagner"_qs;
    t.addPrescription(opened, 0, today);
    t.addAppointment(kOpened, kPatient, at(today.addDays(-4), 10), u"completed"_qs);
    t.addAppointment(kOpened, kPatient, at(today.addDays(3), 10), u"planned"_qs);
    // Runs whatever the total is, so there are never fewer than four prescriptions. These three
    // lie 240, 360 and 480 days back, and their last visit is 18 days after the date, well in the
    // past.
    for (qint64 id = 2; id <= kOwnPrescriptions; ++id) {
        const QDate date = today.addDays(-120 * id);
        const Prescription r = prescription(id, kPatient, date, 6);
        t.addPrescription(r, 6, date.addDays(3));
        t.addMail(id, r);
        if (id % 2 == 0) t.addInvoice(id, r);
    }
    for (qint64 id = kOwnPrescriptions + 1; id <= total; ++id) {
        // Ids 5 to 8 go to patient 2, 9 to 12 to patient 3, and so on.
        const qint64 patientId = 2 + (id - kOwnPrescriptions - 1) / 4;
        const QDate date = today.addDays(-int(id % 400));
        const Prescription r = prescription(id, patientId, date, 6);
        t.addPrescription(r, 6, date.addDays(2));
        t.addMail(id, r);
        if (id % 2 == 0) t.addInvoice(id, r);
    }
    return t;
}

// Each insert finishes before the next starts, and rows go in after those whose ids they name:
// patients before prescriptions, prescriptions before appointments, invoices before receipts.
inline void seed(db::AppDatabase& d, const Tables& t) {
    Office office;
    office.id = kOffice, office.name = u"Physiotherapie am Münsterplatz"_qs, office.gkvEnabled = true;
    await(d.officeDao().insertAll({office}));
    std::vector<Therapist> therapists;
    // Covers the ids 1 to 8 that addAppointment() assigns; the treatments below likewise cover 1
    // to 20.
    for (qint64 i = 1; i <= kTherapists; ++i) {
        Therapist th;
        th.id = i, th.officeId = kOffice, th.firstName = u"Therapeut"_qs, th.lastName = QString::number(i);
        th.roles = u"physiotherapist"_qs;
        therapists.push_back(th);
    }
    await(d.therapistDao().insertAll(therapists));
    std::vector<Treatment> treatments;
    for (qint64 i = 1; i <= kTreatments; ++i) {
        Treatment tr;
        tr.id = i, tr.officeId = kOffice, tr.name = u"Behandlung "_qs + QString::number(i);
        tr.shortName = u"B"_qs + QString::number(i), tr.therapyType = u"physiotherapie"_qs, tr.duration = 30;
        treatments.push_back(tr);
    }
    await(d.treatmentDao().insertAll(treatments));
    await(d.patientsDao().insertAll(t.patients));
    await(d.prescriptionDao().insertAll(t.prescriptions));
    await(d.prescriptionTreatmentDao().insertAll(t.prescriptionLinks));
    await(d.appointmentDao().insertAll(t.appointments));
    await(d.appointmentTreatmentDao().insertAll(t.appointmentLinks));
    await(d.invoiceDao().insertAll(t.invoices));
    await(d.bankTransactionDao().insertAll(t.receipts));
    await(d.sentEmailDao().insertAll(t.mails));
}

// The registry as start-up fills it, over a cache of its own and a backend nobody answers, with a
// session of the seeded office for the router's guards.
// Fills the process's registry as at start-up over an empty encrypted cache in the folder, with the view
// layer's registrations; false (with the error printed) when that fails. The context stays for the
// process: lazily created services read it when they are first asked for.
inline bool fillRegistry(const QString& folder, SecureStorage& storage, BackendClient& backend, CrashReporter& crash,
                         Preferences* preferences = nullptr) {
    // The context holds plain pointers, so the storage, backend, crash reporter and preferences
    // have to outlive its use. A second call replaces the first call's context in place.
    static std::optional<ServiceLocatorContext> kept;
    ServiceLocatorContext& context = kept.emplace(ServiceLocatorContext{
        &storage, &backend, &crash, DatabaseLocation{folder + u"/databases"_qs, folder + u"/legacy"_qs},
        QString(64, u'c'), u"1.0.0"_qs});
    context.registerViewServices = provideDetailNavigation;
    context.preferences = preferences;
    QDir().mkpath(context.location.folder);
    try {
        await(initServiceLocator(ServiceRegistry::instance(), context));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registry: %s\n", e.what());
        return false;
    }
    return true;
}

// Members are constructed in the order declared, and the backend takes the storage, which
// therefore stands above it. The registry's context points into this object and the cache lies in
// dir, which is deleted with it, so the object has to stay in place for as long as the registry is
// used.
struct SeededRegistry {
    QTemporaryDir dir;
    InMemorySecureStorage storage;
    BackendClient backend{BackendConfig{u"http://127.0.0.1:9"_qs, u"pk_bench_key_000000"_qs}, storage};
    DisabledCrashReporter crash;
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", kOffice}}}};
        return s;
    }();

    bool start() {
        halvex::loadAppFonts();
        return fillRegistry(dir.path(), storage, backend, crash);
    }
    // The returned function reads the session on each call, so a later change or reset of the
    // member shows at the next one. It captures this and must not be called after the object is
    // gone.
    SessionSource sessionSource() {
        return [this] { return session; };
    }
};

}  // namespace halvex::bench
