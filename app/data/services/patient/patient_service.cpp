/*
 * Joins patients with their therapist and next appointment, turns postal codes into locations,
 * keeps the avatar picture and its link in step, and merges two patients. For reading, entity
 * streams pass through the details service into the join functions at the end, which take the
 * current time as an argument and touch no service state. For writing, the order is what counts: a
 * new picture is uploaded, then linked, and only then is the old file deleted. Backend failures in
 * the service methods are logged and come back as none or false. The postal code helpers reach the
 * service through the registry.
 */
#include "data/services/patient/patient_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/share_replay.h"
#include "data/di/service_registry.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/patient_image.h"
#include "data/entities/db/patient_referral.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/storage_client.h"
#include "data/services/backend/stored_image_address.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "utils/avatar_image_utils.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <unordered_map>

namespace halvex {

namespace {

// The comparison is strict: an appointment that starts exactly at `now` has begun and is no longer
// the next one.
bool countsAsNext(const Appointment& a, const Timestamp& now) {
    return !a.deleted && a.status == u"planned" && a.start > now;
}

// Exactly five ASCII digits.
bool isFiveDigitZip(const QString& zip) {
    if (zip.size() != 5) return false;
    // Compared with '0' to '9' directly, because `QChar::isDigit` would also accept digits of
    // other scripts.
    for (QChar c : zip)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Missing and blank text both become an empty string, so callers have a single case to test.
QString trimmedOrEmpty(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// The storage path of a picture address that lies in the patient's own avatar folder of the practice's
// "images" bucket; none for any other address (never another folder, never a path with "..").
std::optional<QString> ownAvatarPath(const QString& address, qint64 officeId, qint64 patientId) {
    static const QString marker = u"/storage/v1/object/public/images/"_qs;
    // The marker is searched for anywhere in the address, so the part before it, such as the host,
    // plays no role.
    const qsizetype at = address.indexOf(marker);
    if (at < 0) return std::nullopt;
    // Decoding comes before the checks, so an escaped slash or dot is judged as the character it
    // stands for.
    const QString path = QUrl::fromPercentEncoding(address.mid(at + marker.size()).toUtf8());
    const QString folder = u"patients/"_qs + QString::number(officeId) + u'/' + QString::number(patientId) + u"/avatar_"_qs;
    // For office 3 and patient 7 the path has to start with "patients/3/7/avatar_".
    // "patients/3/8/avatar_5.jpg" fails on the prefix, "patients/3/7/avatar_5/x.jpg" on the
    // further slash, and "patients/3/7/avatar_5.jpg" passes.
    if (!path.startsWith(folder) || path.contains(u".."_qs) || path.indexOf(u'/', folder.size()) >= 0) return std::nullopt;
    return path;
}

// Deletes the stored picture file of an address of the patient's avatar folder; failures are logged only.
QCoro::Task<void> deleteAvatarFile(BackendClient& backend, std::optional<QString> address, qint64 officeId,
                                   qint64 patientId) {
    if (!address) co_return;
    const auto path = ownAvatarPath(*address, officeId, patientId);
    if (!path) co_return;
    // The row has already been changed when this runs, so a failed removal is kept from the
    // caller, whose result describes the row. The cost is a file that stays in storage.
    try {
        StorageClient storage(backend);
        co_await storage.remove(u"images"_qs, {*path});
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Altes Profilbild nicht gelöscht: "_qs + QString::fromUtf8(e.what()));
    }
}

}  // namespace

// The three services are kept as references and have to outlive this object.
PatientServiceImpl::PatientServiceImpl(UniversalEntityService& entities, UniversalDetailsService& details,
                                       BackendClient& backend, std::function<OfficeService&()> office)
    : m_entities(entities), m_details(details), m_backend(backend), m_office(std::move(office)) {}

// Resolved anew on each call, so the office service may be registered after this object has been
// built.
OfficeService& PatientServiceImpl::office() {
    return m_office ? m_office() : ServiceRegistry::instance().get<OfficeService>();
}

Stream<PatientService::List> PatientServiceImpl::observePatientsWithDetails() {
    auto patients = m_entities.observe<Patient>();
    // The cached stream is reused only while the patient stream still has the same state as the
    // one it was built from. Once the entity service hands out another, the join is rebuilt on it;
    // otherwise callers would stay tied to the old source.
    if (m_cached && m_source && m_source->state() == patients.state()) return *m_cached;
    m_source = patients;
    m_cached = shareReplay(m_details.observeList(
        patients, std::tuple{m_entities.observe<Therapist>(), m_entities.observe<Appointment>()},
        [](const std::vector<Patient>& p, const std::vector<Therapist>& t,
           const std::vector<Appointment>& a) -> QCoro::Task<List> {
            // The clock is read inside the lambda, so each run of the join judges appointments by
            // the time of that run and not by the time of subscription.
            co_return joinPatientsWithDetails(p, t, a, Clock::now());
        }));
    return *m_cached;
}

Stream<std::optional<PatientWithDetails>> PatientServiceImpl::observePatientWithDetailsById(qint64 id) {
    return m_details.observeSingle(
        m_entities.observeById<Patient>(id),
        std::tuple{m_entities.observe<Therapist>(), m_entities.observe<Appointment>()},
        [](const std::optional<Patient>& p, const std::vector<Therapist>& t,
           const std::vector<Appointment>& a) -> QCoro::Task<std::optional<PatientWithDetails>> {
            co_return joinPatientWithDetails(p, t, a, Clock::now());
        });
}

QCoro::Task<std::optional<QString>> PatientServiceImpl::geocodeZip(QString zip) {
    try {
        const Json result = co_await m_backend.rpc(u"geocode_zip"_qs, Json{{"p_zip", zip.trimmed().toStdString()}});
        if (result.is_null()) co_return std::nullopt;
        // A JSON string is taken as its bare text, since `dump` would put quotes around it; any
        // other kind of value is used in its JSON form.
        const QString text =
            QString::fromStdString(result.is_string() ? result.get<std::string>() : result.dump()).trimmed();
        // A blank answer counts as an unknown code, so callers never store an empty location.
        if (text.isEmpty()) co_return std::nullopt;
        co_return text;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ geocode_zip("_qs + zip + u") fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> PatientServiceImpl::uploadAvatar(QByteArray bytes, qint64 patientId) {
    // Turns null if the entity service is destroyed during one of the awaits; it is checked right
    // before the link is written.
    QPointer<UniversalEntityService> entities(&m_entities);
    std::exception_ptr error;
    std::optional<QString> address;
    // Compared with the new address before anything is deleted. Two uploads within one millisecond
    // share a path, and deleting the "previous" file would then remove the one just linked.
    std::optional<QString> previous;
    qint64 officeId = 0;
    bool linked = false;
    try {
        officeId = co_await office().getOfficeId();
        // Has to be read before the update, because afterwards the row holds only the new address.
        previous = co_await storedImageAddress(m_backend, u"patient"_qs, patientId);
        const QByteArray jpeg = compressAvatarImage(bytes, kAvatarMaxSide);
        // The millisecond gives a new picture a new address, so a copy cached under the old one,
        // allowed for 3600 seconds, is not shown in its place. The part up to "avatar_" has to
        // agree with `ownAvatarPath`; if the two drift apart, replaced pictures are no longer
        // deleted.
        const QString path = u"patients/"_qs + QString::number(officeId) + u'/' + QString::number(patientId) +
                             u"/avatar_"_qs + QString::number(Clock::now().millisFloor()) + u".jpg"_qs;
        StorageClient storage(m_backend);
        // Enciphered by the storage client: the path lies below "patients/".
        co_await storage.upload(u"images"_qs, path, jpeg,
                                {.contentType = u"image/jpeg"_qs, .cacheControl = u"3600"_qs, .upsert = true});
        address = storage.publicUrl(u"images"_qs, path);
        if (!entities) co_return std::nullopt;
        linked = co_await m_entities.updateFields<Patient>(patientId, Json{{"image_url", address->toStdString()}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ uploadAvatar error: "_qs + failureMessage(error));
        co_return std::nullopt;
    }
    // No row took the address, for instance because the patient id is unknown. The new object
    // stays in storage and the previous picture is not touched.
    if (!linked) co_return std::nullopt;
    // The earlier picture is personal data the patient no longer shows: gone once the new one is linked.
    if (previous != address) co_await deleteAvatarFile(m_backend, previous, officeId, patientId);
    co_return address;
}

// Works in the order read, clear, delete. If clearing fails, the file is still there and the row
// keeps a link that works.
QCoro::Task<bool> PatientServiceImpl::removeAvatar(qint64 patientId) {
    std::exception_ptr error;
    bool changed = false;
    std::optional<QString> previous;
    qint64 officeId = 0;
    try {
        officeId = co_await office().getOfficeId();
        previous = co_await storedImageAddress(m_backend, u"patient"_qs, patientId);
        // The null is written even when the column is empty already, so the result tells whether
        // the row was updated, not whether there was a picture.
        changed = co_await m_entities.updateFields<Patient>(patientId, Json{{"image_url", nullptr}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ removeAvatar error: "_qs + failureMessage(error));
        co_return false;
    }
    // A removed picture leaves no file behind.
    if (changed) co_await deleteAvatarFile(m_backend, previous, officeId, patientId);
    co_return changed;
}

QCoro::Task<bool> PatientServiceImpl::mergePatient(qint64 sourceId, qint64 targetId) {
    std::exception_ptr error;
    try {
        // The backend moves the rows within this one call, and its failure is the only one that
        // makes the method return false.
        co_await m_backend.rpc(u"merge_patients"_qs, Json{{"p_source", sourceId}, {"p_target", targetId}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ merge_patients RPC error: "_qs + failureMessage(error));
        co_return false;
    }
    // Everything the merge may have moved. Tasks start when created, so the loads run together; each
    // reports its own failure.
    std::exception_ptr reloadError;
    std::vector<QCoro::Task<bool>> loads;
    try {
        // If creating one of the loads throws, the later ones are not started, but those already
        // in the vector are still awaited below.
        UniversalEntityService& e = m_entities;
        loads.push_back(e.initialLoadFromRemote<Patient>());
        loads.push_back(e.initialLoadFromRemote<Appointment>());
        loads.push_back(e.initialLoadFromRemote<Invoice>());
        loads.push_back(e.initialLoadFromRemote<Prescription>());
        loads.push_back(e.initialLoadFromRemote<Complaint>());
        loads.push_back(e.initialLoadFromRemote<PatientSignature>());
        loads.push_back(e.initialLoadFromRemote<PatientImage>());
        loads.push_back(e.initialLoadFromRemote<SentEmail>());
        loads.push_back(e.initialLoadFromRemote<WaitlistEntry>());
        loads.push_back(e.initialLoadFromRemote<PatientReferral>());
    } catch (...) {
        reloadError = std::current_exception();
    }
    // Each task gets its own try, so one failed load does not keep the rest from being awaited.
    // Only the first error is kept for the log.
    for (auto& load : loads) {
        try {
            co_await std::move(load);
        } catch (...) {
            if (!reloadError) reloadError = std::current_exception();
        }
    }
    if (reloadError) debugLog(u"⚠️ merge refetch warning: "_qs + failureMessage(reloadError));
    // The merge is done at the backend by now, so a failed reload must not be reported as a failed
    // merge; it only means that some local rows may still be out of date.
    co_return true;
}

std::vector<PatientWithDetails> joinPatientsWithDetails(const std::vector<Patient>& patients,
                                                        const std::vector<Therapist>& therapists,
                                                        const std::vector<Appointment>& appointments, Timestamp now) {
    // Both maps hold pointers into the argument vectors, which stay unchanged for the whole call;
    // matches are copied into the result. Building the maps first spares a scan of all therapists
    // and appointments for each patient.
    std::unordered_map<qint64, const Therapist*> therapistById;
    therapistById.reserve(therapists.size());
    for (const Therapist& t : therapists)
        if (t.id) therapistById[*t.id] = &t;
    std::unordered_map<qint64, const Appointment*> nextByPatient;
    for (const Appointment& a : appointments) {
        if (!countsAsNext(a, now)) continue;
        auto [it, inserted] = nextByPatient.try_emplace(a.patientId, &a);
        // With starts 10:00, 09:00 and 09:00 for one patient, the second entry replaces the first
        // and the third changes nothing.
        if (!inserted && a.start < it->second->start) it->second = &a;
    }

    struct Keyed {
        PatientWithDetails item;
        QString lastName;  // lower case, once per patient
    };
    std::vector<Keyed> keyed;
    keyed.reserve(patients.size());
    for (const Patient& p : patients) {
        PatientWithDetails d{.patient = p};
        // An id without a matching therapist leaves the field empty; the patient still appears in
        // the list.
        if (p.therapistId)
            if (auto t = therapistById.find(*p.therapistId); t != therapistById.end()) d.therapist = *t->second;
        if (p.id)
            if (auto n = nextByPatient.find(*p.id); n != nextByPatient.end()) d.nextAppointment = *n->second;
        keyed.push_back({std::move(d), p.lastName.toLower()});
    }
    // Patients with next appointments at 09:00 and 10:00 come first in that order, followed by
    // those without one, "Adler" before "Zeller". Equal starts fall through to the last name, and
    // the stable sort keeps the input order for equal names.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const auto& na = a.item.nextAppointment;
        const auto& nb = b.item.nextAppointment;
        if (na && nb && na->start != nb->start) return na->start < nb->start;
        if (na.has_value() != nb.has_value()) return na.has_value();
        // Both names are in lower case already, so the case-sensitive comparison is enough. It
        // goes by code unit and not by locale: "ärmel" sorts after "zeller".
        return QString::compare(a.lastName, b.lastName, Qt::CaseSensitive) < 0;
    });
    std::vector<PatientWithDetails> out;
    out.reserve(keyed.size());
    for (Keyed& k : keyed) out.push_back(std::move(k.item));
    return out;
}

std::optional<PatientWithDetails> joinPatientWithDetails(const std::optional<Patient>& patient,
                                                         const std::vector<Therapist>& therapists,
                                                         const std::vector<Appointment>& appointments, Timestamp now) {
    if (!patient) return std::nullopt;
    PatientWithDetails d{.patient = *patient};
    if (patient->therapistId) {
        // Both sides are optionals, but the patient's id is known to be set here, so a therapist
        // without an id cannot match.
        const auto t = std::find_if(therapists.begin(), therapists.end(),
                                    [&](const Therapist& x) { return x.id == patient->therapistId; });
        if (t != therapists.end()) d.therapist = *t;
    }
    const Appointment* next = nullptr;
    if (patient->id)
        for (const Appointment& a : appointments)
            if (a.patientId == patient->id && a.status == u"planned" && a.start > now &&
                (!next || a.start < next->start))
                next = &a;
    if (next) d.nextAppointment = *next;
    return d;
}

bool needsZipGeocoding(const Patient* patient, const std::optional<QString>& zip) {
    const QString code = trimmedOrEmpty(zip);
    if (!isFiveDigitZip(code)) return false;
    // A null patient stands for one not stored yet, so there is no earlier location that could be
    // kept.
    if (!patient) return true;
    // Stored code "10115" with a location and new code " 10115 " need no lookup. With a blank
    // location the same code is looked up again, which gives an earlier failed lookup another
    // chance at the next save.
    return !(trimmedOrEmpty(patient->zip) == code && !trimmedOrEmpty(patient->location).isEmpty());
}

QCoro::Task<std::optional<QString>> geocodedLocationFor(const Patient* patient, std::optional<QString> zip,
                                                        ServiceRegistry& registry) {
    // Once `needsZipGeocoding` has returned true, `zip` is known to hold a value, which the
    // dereference below relies on. `patient` is not used after this line, so it is not needed
    // during the wait for the backend.
    if (!needsZipGeocoding(patient, zip) || !registry.isRegistered<PatientService>()) co_return std::nullopt;
    co_return co_await registry.get<PatientService>().geocodeZip(zip->trimmed());
}

QCoro::Task<std::optional<QString>> geocodedLocationFor(const Patient* patient, std::optional<QString> zip) {
    return geocodedLocationFor(patient, std::move(zip), ServiceRegistry::instance());
}

QCoro::Task<void> addGeocodedLocationToFields(nlohmann::ordered_json& fields, std::optional<Patient> stored,
                                              ServiceRegistry& registry) {
    // A write that leaves the postal code out must not touch the stored location.
    if (!fields.is_object() || !fields.contains("zip")) co_return;
    const Json& value = fields["zip"];
    // A number such as 10115 becomes the text "10115". A null leaves this empty, so no lookup
    // takes place and no location is added.
    std::optional<QString> zip;
    if (value.is_string())
        zip = QString::fromStdString(value.get<std::string>());
    else if (!value.is_null())
        zip = QString::fromStdString(value.dump());
    // `stored` was taken by value and lives in the coroutine's frame, so the pointer to it stays
    // valid across the await.
    const auto location = co_await geocodedLocationFor(stored ? &*stored : nullptr, zip, registry);
    // Replaces a "location" that the caller may already have put into the fields.
    if (location) fields["location"] = location->toStdString();
}

QCoro::Task<void> addGeocodedLocationToFields(nlohmann::ordered_json& fields, std::optional<Patient> stored) {
    return addGeocodedLocationToFields(fields, std::move(stored), ServiceRegistry::instance());
}

}  // namespace halvex
