#pragma once

#include "core/timestamp.h"
#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/treatment.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/office/office_settings_writer.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace halvex {

class ServiceRegistry;

// The current version text of a practice document kind ("datenschutz", "einwilligung") for the
// practice's stored documents and record.
using PracticeDocumentVersionOf = std::function<QString(
    const QString& kind, const std::vector<OfficeDocument>& documents, const std::optional<Office>& office)>;

// Fills a practice without records of its own with one consistent demo practice around today's date:
// practice defaults, treatments, two therapists with working hours and treatments, 50 patients around the
// practice (their home locations near the backend's position of their postal codes) with complaints and
// prescriptions, three weeks of appointments and finished older series, consents,
// nine invoices with bank receipts and lines, three waitlist entries and, unless the practice bills
// privately only, what statutory billing needs: health insurers, position numbers and tariffs, and two
// finished statutory series ready to bill. Every record goes through the
// write path (backend first, then the local cache). Each step first reads what exists and reuses it or
// leaves the step out, so a second run adds nothing; a run cut short (a write that failed, a process that
// ended) is completed by the next one: the steps that write in parts (therapists, complaints, appointments,
// invoices, the statutory series) add what is missing of their own records.
class DemoDataSeeder {
public:
    // Helpers other parts of the system own: the federal state of a postal code and the version of a
    // practice document (when not given, the holiday service's table and the document texts' version).
    struct Hooks {
        FederalStateOfPostalCode federalStateOf;
        PracticeDocumentVersionOf documentVersionOf;
    };

    // Looks up the sync services, the office service, the complaint service and the link table access
    // objects in the registry.
    explicit DemoDataSeeder(ServiceRegistry& registry, InsuranceScope scope = InsuranceScope::both, Hooks hooks = {});

    InsuranceScope scope() const { return m_scope; }

    // Runs every step in order; fails with the error of a step that is not guarded (the practice id, the
    // practice and treatment steps, the reads of existing records).
    QCoro::Task<void> seed();
    // The writes of the last seed() that failed (logged and stepped over): none when the practice holds
    // everything the run meant to write.
    int failedWrites() const { return m_failedWrites; }

    // Set to true by seed() as its last action; read and reset by whoever opens the calendar after it.
    static bool demoJustSeeded();
    static void setDemoJustSeeded(bool value);

    // ---- Pure rules of the sample data

    static constexpr int kPatientCount = 50;
    // The patients whose therapy is finished: an older prescription used by four appointments.
    static bool isCompletedIndex(int position);
    // Birth date of the patient at a position, in the given year.
    static Timestamp demoBirthDate(int position, int currentYear);
    // When a paid invoice was paid: six days after its creation, but never in the future.
    static Timestamp paymentDate(const Timestamp& created, const Timestamp& now);
    // The home location ("lat,lon", six decimals) of the patient at a position, given the position of his or
    // her postal code: the patients of a postal code live in three places a few hundred metres apart.
    static QString demoLocation(int position, GeoPosition postcode);

private:
    struct Services;

    QCoro::Task<void> seedPractice();
    QCoro::Task<std::vector<Treatment>> seedTreatments(qint64 officeId);
    QCoro::Task<std::vector<qint64>> seedTherapists(qint64 officeId);
    QCoro::Task<void> seedTherapistTreatments(std::vector<qint64> therapistIds, std::vector<Treatment> treatments);
    QCoro::Task<void> seedWorkingHours(qint64 officeId, std::vector<qint64> therapistIds);
    QCoro::Task<std::vector<qint64>> seedPatients(qint64 officeId, std::vector<qint64> therapistIds);
    QCoro::Task<void> seedComplaints(qint64 officeId, std::vector<qint64> patientIds);
    QCoro::Task<std::vector<std::pair<qint64, qint64>>> seedPrescriptions(qint64 officeId,
                                                                          std::vector<qint64> patientIds);
    QCoro::Task<void> seedAppointments(qint64 officeId, std::vector<qint64> therapistIds,
                                       std::vector<qint64> patientIds,
                                       std::vector<std::pair<qint64, qint64>> prescriptions);
    QCoro::Task<void> seedPrescriptionTreatments(std::vector<std::pair<qint64, qint64>> prescriptions,
                                                 std::vector<Treatment> treatments);
    QCoro::Task<void> seedConsents(qint64 officeId, std::vector<qint64> patientIds);
    QCoro::Task<void> seedInvoices(qint64 officeId, std::vector<qint64> patientIds,
                                   std::vector<std::pair<qint64, qint64>> prescriptions,
                                   std::vector<Treatment> treatments);
    QCoro::Task<void> seedWaitlist(qint64 officeId, std::vector<qint64> patientIds, std::vector<qint64> therapistIds);
    // Statutory billing.
    QCoro::Task<void> seedStatutoryBilling(qint64 officeId, std::vector<qint64> therapistIds,
                                           std::vector<qint64> patientIds, std::vector<Treatment> treatments);
    QCoro::Task<std::vector<Treatment>> seedPositionNumbers(std::vector<Treatment> treatments);
    QCoro::Task<void> seedInsurersAndTariffs(std::vector<Treatment> treatments);
    QCoro::Task<void> seedStatutorySeries(qint64 officeId, std::vector<qint64> therapistIds,
                                          std::vector<qint64> patientIds, std::vector<Treatment> treatments);

    // Logs a failed write (the text followed by the error) and counts it.
    void failed(const QString& what, const std::exception_ptr& error);
    void failed(const QString& what);

    ServiceRegistry& m_registry;
    InsuranceScope m_scope;
    Hooks m_hooks;
    int m_failedWrites = 0;
};

}  // namespace halvex
