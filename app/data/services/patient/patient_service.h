#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/db/patient_with_details.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class OfficeService;
class ServiceRegistry;
class UniversalEntityService;
class UniversalDetailsService;

// The one place where patients are joined with their therapist and their next planned appointment,
// and where a postal code becomes the stored location of a patient.
class PatientService {
public:
    virtual ~PatientService() = default;

    using List = std::vector<PatientWithDetails>;

    // All live patients with details, in list order (next appointment first by its start, then by last
    // name). One shared stream that replays the current list; the same object for every caller as long
    // as the sync engine hands out the same patient stream.
    virtual Stream<List> observePatientsWithDetails() = 0;
    // A new stream per call: the patient with details on every change, none while it is missing or
    // deleted locally.
    virtual Stream<std::optional<PatientWithDetails>> observePatientWithDetailsById(qint64 id) = 0;
    // The backend's location text ("lat,lon") of a postal code; none when it knows none or the call failed.
    virtual QCoro::Task<std::optional<QString>> geocodeZip(QString zip) = 0;

    // Stores the picture (at most 800 px, JPEG, enciphered) as a new object in the patient's folder and
    // links its address in "image_url"; the address, none on any failure. Once linked, the file of the
    // previously linked picture is deleted.
    // (A service without storage stores nothing.)
    virtual QCoro::Task<std::optional<QString>> uploadAvatar(QByteArray, qint64) { co_return std::nullopt; }
    // Clears "image_url" and deletes the linked picture file. True when the row was changed.
    virtual QCoro::Task<bool> removeAvatar(qint64) { co_return false; }
    // Merges the source patient into the target at the backend, then reloads every record kind that may
    // have moved; false only when the backend refused the merge.
    virtual QCoro::Task<bool> mergePatient(qint64, qint64) { co_return false; }
};

class PatientServiceImpl : public PatientService {
public:
    static constexpr int kAvatarMaxSide = 800;

    // `office` is looked up when a picture is uploaded (the registry's when empty).
    PatientServiceImpl(UniversalEntityService& entities, UniversalDetailsService& details, BackendClient& backend,
                       std::function<OfficeService&()> office = {});

    Stream<List> observePatientsWithDetails() override;
    Stream<std::optional<PatientWithDetails>> observePatientWithDetailsById(qint64 id) override;
    QCoro::Task<std::optional<QString>> geocodeZip(QString zip) override;
    QCoro::Task<std::optional<QString>> uploadAvatar(QByteArray bytes, qint64 patientId) override;
    QCoro::Task<bool> removeAvatar(qint64 patientId) override;
    QCoro::Task<bool> mergePatient(qint64 sourceId, qint64 targetId) override;

private:
    OfficeService& office();

    UniversalEntityService& m_entities;
    UniversalDetailsService& m_details;
    BackendClient& m_backend;
    std::function<OfficeService&()> m_office;
    std::optional<Stream<List>> m_cached;
    std::optional<Stream<std::vector<Patient>>> m_source;
};

// The join of the shared list at `now`: the therapist by id (a later one of an id replaces an earlier
// one), the earliest live "planned" appointment starting strictly after now (of equal starts the first
// in the list); sorted with a next appointment first by its start, then by last name in lower case,
// code unit by code unit (equal names keep their order).
std::vector<PatientWithDetails> joinPatientsWithDetails(const std::vector<Patient>& patients,
                                                        const std::vector<Therapist>& therapists,
                                                        const std::vector<Appointment>& appointments, Timestamp now);
// The join of one patient at `now`: the first therapist with the patient's therapist id.
std::optional<PatientWithDetails> joinPatientWithDetails(const std::optional<Patient>& patient,
                                                         const std::vector<Therapist>& therapists,
                                                         const std::vector<Appointment>& appointments, Timestamp now);
// Whether saving this postal code should look up a new location: a five-digit code (blanks around it
// allowed) for a new patient, or for a patient whose stored code differs or whose location is empty.
bool needsZipGeocoding(const Patient* patient, const std::optional<QString>& zip);
// The new location for the code when one is needed and the patient service is registered; else none.
QCoro::Task<std::optional<QString>> geocodedLocationFor(const Patient* patient, std::optional<QString> zip,
                                                        ServiceRegistry& registry);
QCoro::Task<std::optional<QString>> geocodedLocationFor(const Patient* patient, std::optional<QString> zip);
// When the fields to write hold "zip", adds "location" from its lookup (a failed or empty lookup leaves
// the fields as they were). `fields` must outlive the returned task.
QCoro::Task<void> addGeocodedLocationToFields(nlohmann::ordered_json& fields, std::optional<Patient> stored,
                                              ServiceRegistry& registry);
QCoro::Task<void> addGeocodedLocationToFields(nlohmann::ordered_json& fields, std::optional<Patient> stored);

}  // namespace halvex
