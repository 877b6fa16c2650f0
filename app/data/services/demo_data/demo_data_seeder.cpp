#include "data/services/demo_data/demo_data_seeder.h"
#include "data/services/demo_data/demo_data_seeder_parts.h"
#include "core/exception_text.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/holiday/holiday_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/appointment.h"
#include "data/billing/gkv/gkv_billing.h"
#include "data/billing/gkv/gkv_co_payment.h"
#include "data/billing/invoice_number_service.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_treatment.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/treatment_links.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/default_treatment_import/default_treatment_import.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/gkv_import/gkv_stammdaten_import_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <set>
#include <utility>

namespace halvex {

using namespace demo_seeding;

namespace {

bool s_demoJustSeeded = false;

using PrescriptionMap = std::vector<std::pair<qint64, qint64>>;  // patient id → prescription id, in insertion order

// Sets a key's value; a new key goes to the end, a known one keeps its place.
void assign(PrescriptionMap& map, qint64 key, qint64 value) {
    for (auto& [k, v] : map)
        if (k == key) {
            v = value;
            return;
        }
    map.emplace_back(key, value);
}

std::optional<qint64> lookup(const PrescriptionMap& map, qint64 key) {
    for (const auto& [k, v] : map)
        if (k == key) return v;
    return std::nullopt;
}

const QString kUnknownFailure = u"unbekannter Fehler"_qs;

}  // namespace

bool DemoDataSeeder::demoJustSeeded() { return s_demoJustSeeded; }
void DemoDataSeeder::setDemoJustSeeded(bool value) { s_demoJustSeeded = value; }

DemoDataSeeder::DemoDataSeeder(ServiceRegistry& registry, InsuranceScope scope, Hooks hooks)
    : m_registry(registry), m_scope(scope), m_hooks(std::move(hooks)) {
    if (!m_hooks.federalStateOf) m_hooks.federalStateOf = federalStateCodeForPostalCode;
    if (!m_hooks.documentVersionOf) m_hooks.documentVersionOf = practiceDocumentVersionFor;
}

void DemoDataSeeder::failed(const QString& what, const std::exception_ptr& error) {
    debugLog(what + exceptionText(error, kUnknownFailure));
    ++m_failedWrites;
}

void DemoDataSeeder::failed(const QString& what) {
    debugLog(what);
    ++m_failedWrites;
}

// ---- Pure rules

bool DemoDataSeeder::isCompletedIndex(int position) {
    return std::find(demo::kCompletedPositions.begin(), demo::kCompletedPositions.end(), position) !=
           demo::kCompletedPositions.end();
}

Timestamp DemoDataSeeder::demoBirthDate(int position, int currentYear) {
    const int year = currentYear - ((7 * position) % 60) - 19;
    const int month = (position % 12) + 1;
    const int day = ((3 * position) % 27) + 1;
    return Timestamp::localMidnight(QDate(year, month, day));
}

Timestamp DemoDataSeeder::paymentDate(const Timestamp& created, const Timestamp& now) {
    const Timestamp local = created.toLocal();
    const Timestamp sixDaysLater = Timestamp::localFromParts(local.date().addDays(6), local.time());
    if (sixDaysLater <= now) return sixDaysLater;
    const Timestamp yesterday = at(now.toLocal().date().addDays(-1), 10);
    if (yesterday > created) return yesterday;
    return created;
}

QString DemoDataSeeder::demoLocation(int position, GeoPosition postcode) {
    // (Δ latitude, Δ longitude) in degrees: the postal code's position, about 500 m north-east, 450 m south-west.
    static constexpr std::array<std::pair<double, double>, 3> kPlaces{{{0, 0}, {0.0032, 0.0047}, {-0.0028, -0.0041}}};
    const auto& [dLat, dLon] = kPlaces[(position / int(demo::kAddresses.size())) % kPlaces.size()];
    return QString::number(postcode.lat + dLat, 'f', 6) + u',' + QString::number(postcode.lon + dLon, 'f', 6);
}

// ---- The run

QCoro::Task<void> DemoDataSeeder::seed() {
    m_failedWrites = 0;
    const qint64 officeId = co_await m_registry.get<OfficeService>().getOfficeId();
    co_await seedPractice();
    const auto treatments = co_await seedTreatments(officeId);
    const auto therapistIds = co_await seedTherapists(officeId);
    co_await seedTherapistTreatments(therapistIds, treatments);
    co_await seedWorkingHours(officeId, therapistIds);
    const auto patientIds = co_await seedPatients(officeId, therapistIds);
    co_await seedComplaints(officeId, patientIds);
    const auto prescriptions = co_await seedPrescriptions(officeId, patientIds);
    co_await seedAppointments(officeId, therapistIds, patientIds, prescriptions);
    co_await seedPrescriptionTreatments(prescriptions, treatments);
    co_await seedConsents(officeId, patientIds);
    co_await seedInvoices(officeId, patientIds, prescriptions, treatments);
    co_await seedWaitlist(officeId, patientIds, therapistIds);
    co_await seedStatutoryBilling(officeId, therapistIds, patientIds, treatments);
    setDemoJustSeeded(true);
}

QCoro::Task<void> DemoDataSeeder::seedPractice() {
    OfficeSettingsWriter office(m_registry.get<UniversalEntityService>(), m_registry.get<db::OfficeDao>(),
                                m_registry.get<OfficeService>(), m_hooks.federalStateOf);
    const auto practice = co_await office.getOffice();
    auto fill = [&practice](std::optional<QString> Office::*field, QStringView sample) -> std::optional<QString> {
        if (practice && !blank((*practice).*field)) return std::nullopt;
        return sample.toString();
    };
    co_await office.updatePracticeData({.name = fill(&Office::name, demo::kPracticeName),
                                        .street = fill(&Office::street, demo::kPracticeStreet),
                                        .houseNumber = fill(&Office::houseNumber, demo::kPracticeHouseNumber),
                                        .zip = fill(&Office::zip, demo::kPracticeZip),
                                        .city = fill(&Office::city, demo::kPracticeCity),
                                        .phoneNumber = fill(&Office::phoneNumber, demo::kPracticePhone)});
    if (practice && !blank(practice->insuranceScope)) {
        m_scope = insuranceScopeFromValue(practice->insuranceScope, practice->gkvEnabled);
    } else {
        m_scope = InsuranceScope::both;
        co_await office.updateInsuranceScope(InsuranceScope::both);
    }
    co_await office.updateAppointmentDurationPreset(u"always_hour"_qs);
    co_await office.updateSlotLength(30);
}

QCoro::Task<std::vector<Treatment>> DemoDataSeeder::seedTreatments(qint64 officeId) {
    auto& entities = m_registry.get<UniversalEntityService>();
    auto live = [](std::vector<Treatment> all) {
        std::erase_if(all, [](const Treatment& t) { return t.deleted; });
        return all;
    };
    auto all = co_await entities.getAll<Treatment>();
    if (auto existing = live(all); !existing.empty()) co_return existing;
    co_await importDefaultTreatments(entities, all, officeId);
    co_return live(co_await entities.getAll<Treatment>());
}

QCoro::Task<std::vector<qint64>> DemoDataSeeder::seedTherapists(qint64 officeId) {
    auto& entities = m_registry.get<UniversalEntityService>();
    std::vector<Therapist> live;
    for (auto& t : co_await entities.getAll<Therapist>())
        if (!t.deleted && t.id) live.push_back(std::move(t));
    const auto sampleOf = [](const Therapist& t) {
        return std::find_if(demo::kTherapists.begin(), demo::kTherapists.end(), [&](const demo::TherapistSample& s) {
            return t.firstName == s.firstName && t.lastName == s.lastName;
        });
    };
    // A practice with therapists of its own works with its first two.
    if (!std::all_of(live.begin(), live.end(), [&](const Therapist& t) { return sampleOf(t) != demo::kTherapists.end(); })) {
        std::vector<qint64> ids;
        for (std::size_t k = 0; k < live.size() && k < 2; ++k) ids.push_back(*live[k].id);
        co_return ids;
    }
    // The demo's own: those a run cut short left out are added.
    std::vector<qint64> ids;
    for (std::size_t k = 0; k < demo::kTherapists.size(); ++k) {
        const auto& sample = demo::kTherapists[k];
        if (const auto there = std::find_if(live.begin(), live.end(),
                                            [&](const Therapist& t) { return sampleOf(t) == demo::kTherapists.begin() + k; });
            there != live.end()) {
            ids.push_back(*there->id);
            continue;
        }
        Therapist therapist;
        therapist.firstName = sample.firstName.toString();
        therapist.lastName = sample.lastName.toString();
        therapist.gender = sample.gender.toString();
        therapist.imageUrl = sample.picture.toString();
        therapist.roles = encodeTherapistRoleList({TherapistRole::physiotherapist});
        therapist.color = qint64(k % 10);
        therapist.active = true;
        therapist.deleted = false;
        therapist.officeId = officeId;
        std::exception_ptr error;
        bool stored = false;
        try {
            if (const auto written = co_await entities.add(std::move(therapist)); written && written->id) {
                ids.push_back(*written->id);
                stored = true;
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Therapeut nicht angelegt: "_qs, error);
        else if (!stored) ++m_failedWrites;
    }
    co_return ids;
}

QCoro::Task<void> DemoDataSeeder::seedTherapistTreatments(std::vector<qint64> therapistIds,
                                                          std::vector<Treatment> treatments) {
    if (therapistIds.empty() || treatments.empty()) co_return;
    bool linked = false;
    try {
        linked = !(co_await m_registry.get<db::TherapistTreatmentDao>().getAll()).empty();
    } catch (...) {
        // A failed check counts as no links.
    }
    if (linked) co_return;
    std::vector<Treatment> offered;
    for (const auto& t : treatments)
        if (t.shortName && demo::kOfferedShortNames.contains(*t.shortName)) offered.push_back(t);
    if (offered.empty())
        offered.assign(treatments.begin(), treatments.begin() + std::min<std::size_t>(10, treatments.size()));
    std::vector<IdPair> pairs;
    for (qint64 therapist : therapistIds)
        for (const auto& t : offered)
            if (t.id) pairs.push_back({therapist, *t.id});
    std::exception_ptr error;
    try {
        co_await m_registry.get<UniversalAssociationService>()
            .addAssociations<TherapistTreatment, Therapist, Treatment>(std::move(pairs));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) failed(u"⚠️ Demo-Behandlungen nicht zugewiesen: "_qs, error);
}

QCoro::Task<void> DemoDataSeeder::seedWorkingHours(qint64 officeId, std::vector<qint64> therapistIds) {
    auto& children = m_registry.get<UniversalOneToManyService>();
    for (std::size_t k = 0; k < therapistIds.size(); ++k) {
        const bool even = k % 2 == 0;
        const int lastDay = even ? 4 : 3;
        const std::array<std::pair<TimeOfDay, TimeOfDay>, 2> blocks =
            even ? std::array<std::pair<TimeOfDay, TimeOfDay>, 2>{{{{8, 0}, {12, 0}}, {{13, 0}, {16, 0}}}}
                 : std::array<std::pair<TimeOfDay, TimeOfDay>, 2>{{{{10, 0}, {14, 0}}, {{15, 0}, {19, 0}}}};
        std::vector<TherapistWorkingHour> rows;
        for (int day = 0; day <= lastDay; ++day)
            for (const auto& [start, end] : blocks)
                rows.push_back({.createdAt = Clock::now().toLocal(),
                                .therapistId = therapistIds[k],
                                .weekday = day,
                                .startTime = start,
                                .endTime = end,
                                .officeId = officeId,
                                .weekIndex = 0});
        std::exception_ptr error;
        try {
            // Only a therapist without working hours at the backend gets the demo plan.
            if (!co_await children.refreshParentRows<TherapistWorkingHour>(therapistIds[k])) {
                ++m_failedWrites;  // not known whether the plan is there: the next run looks again
                continue;
            }
            if (!(co_await children.getAllForParent<TherapistWorkingHour>(therapistIds[k])).empty()) continue;
            if (co_await children.replaceAllForParent(std::move(rows), therapistIds[k], std::vector<TherapistWorkingHour>{}) !=
                UpdateResult::Updated)
                ++m_failedWrites;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Arbeitszeiten nicht angelegt: "_qs, error);
    }
}

QCoro::Task<std::vector<qint64>> DemoDataSeeder::seedPatients(qint64 officeId, std::vector<qint64> therapistIds) {
    auto& entities = m_registry.get<UniversalEntityService>();
    std::vector<qint64> ids;
    for (const auto& p : co_await entities.getAll<Patient>())
        if (!p.deleted && p.id) ids.push_back(*p.id);
    if (!ids.empty()) co_return ids;

    // The backend's position of each postal code (none without a patient service, or when it knows none).
    std::map<QString, std::optional<GeoPosition>> postcodes;
    for (const auto& address : demo::kAddresses) {
        const QString zip = address.zip.toString();
        if (postcodes.count(zip)) continue;
        Patient located;
        located.location = co_await geocodedLocationFor(nullptr, zip, m_registry);
        postcodes[zip] = located.parseLocation();
    }

    const int year = today().year();
    std::vector<Patient> patients;
    for (int i = 0; i < kPatientCount; ++i) {
        const bool female = i % 2 == 0;
        const auto& address = demo::kAddresses[i % demo::kAddresses.size()];
        Patient p;
        p.gender = female ? u"female"_qs : u"male"_qs;
        p.firstName = (female ? demo::kFemaleFirstNames[i / 2] : demo::kMaleFirstNames[(i - 1) / 2]).toString();
        p.lastName = demo::kLastNames[i].toString();
        p.street = address.street.toString();
        p.zip = address.zip.toString();
        p.city = address.city.toString();
        if (const auto& postcode = postcodes.at(address.zip.toString())) p.location = demoLocation(i, *postcode);
        p.houseNumber = QString::number((i % 60) + 1);
        p.phoneNumber = demo::kPhonePrefix.toString() + u' ' + QString::number(1000000 + i);
        p.email = p.firstName.toLower() + u'.' + p.lastName.toLower() + u'@' + demo::kMailDomain.toString();
        p.birthDate = demoBirthDate(i, year);
        switch (m_scope) {
            case InsuranceScope::statutoryOnly:
                p.insuranceType = u"law"_qs;
                break;
            case InsuranceScope::privateOnly:
                p.insuranceType = u"private"_qs;
                break;
            case InsuranceScope::both:
                p.insuranceType = i % 3 == 0 ? u"law"_qs : u"private"_qs;
                break;
        }
        if (!therapistIds.empty()) p.therapistId = therapistIds[i % therapistIds.size()];
        p.coPaymentExempt = false;
        p.beihilfe = false;
        p.birthdayGreetingsEnabled = p.appointmentRemindersEnabled = p.reviewRequestsEnabled = true;
        p.recallEmailsEnabled = p.newsletterEnabled = true;
        p.postalDispatch = false;
        p.deleted = false;
        p.officeId = officeId;
        patients.push_back(std::move(p));
    }
    std::exception_ptr error;
    try {
        for (const auto& p : co_await entities.addAll(std::move(patients)))
            if (p.id) ids.push_back(*p.id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        failed(u"⚠️ Demo-Patienten nicht angelegt: "_qs, error);
        ids.clear();
    }
    co_return ids;
}

QCoro::Task<void> DemoDataSeeder::seedComplaints(qint64 officeId, std::vector<qint64> patientIds) {
    if (patientIds.empty()) co_return;
    auto& complaints = m_registry.get<ComplaintService>();
    bool present = false;
    try {
        present = !(co_await complaints.loadForPatient(patientIds.front())).empty();
    } catch (...) {
        // A failed check counts as none.
    }
    // The first patient's is the demo's: a run cut short gives those still without one theirs.
    std::set<qint64> have;
    if (present) {
        bool demo = false;
        for (const auto& c : co_await m_registry.get<UniversalEntityService>().getAll<Complaint>()) {
            if (c.deleted) continue;
            have.insert(c.patientId);
            if (c.patientId == patientIds.front() && c.description == demo::kComplaints[0].description) demo = true;
        }
        if (!demo) co_return;
    }
    for (std::size_t i = 0; i < patientIds.size(); i += 2) {
        if (have.count(patientIds[i])) continue;
        const auto& t = demo::kComplaints[(i / 2) % demo::kComplaints.size()];
        auto point = [](double x, double y) { return Json{{"x", x}, {"y", y}}; };
        const Json stroke = Json::array({point(t.x, t.y), point(t.x + 0.02, t.y), point(t.x - 0.02, t.y),
                                         point(t.x, t.y + 0.02), point(t.x, t.y - 0.02)});
        std::exception_ptr error;
        try {
            if (!co_await complaints.create(u"seit einigen Wochen"_qs, t.description.toString(), officeId,
                                            QStringList{u"ziehend"_qs}, t.level, patientIds[i],
                                            Json{{"strokes", Json::array({stroke})}}))
                ++m_failedWrites;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Beschwerde nicht angelegt: "_qs, error);
    }
}

QCoro::Task<PrescriptionMap> DemoDataSeeder::seedPrescriptions(qint64 officeId, std::vector<qint64> patientIds) {
    PrescriptionMap map;
    if (patientIds.empty()) co_return map;
    auto& entities = m_registry.get<UniversalEntityService>();
    // The statutory series (written last) are prescriptions of their own beside a patient's demo prescription.
    for (const auto& p : co_await entities.getAll<Prescription>())
        if (!p.deleted && p.patientId && p.id && !isStatutorySeries(p)) assign(map, *p.patientId, *p.id);
    if (!map.empty()) co_return map;

    std::map<qint64, Patient> patients;
    for (auto& p : co_await entities.getAll<Patient>())
        if (p.id) patients.emplace(*p.id, std::move(p));
    const QDate day = today();
    std::vector<Prescription> prescriptions;
    for (std::size_t i = 0; i < patientIds.size(); ++i) {
        const bool completed = isCompletedIndex(int(i));
        Prescription r;
        r.createdAt = Clock::nowUtc();
        r.date = Timestamp::localMidnight(day.addDays(completed ? -63 : -qint64(i % 21)));
        r.numberOfAppointments = completed ? 4 : 6;
        if (const auto it = patients.find(patientIds[i]); it != patients.end())
            r.insuredType = it->second.insuranceType;
        r.diagnosis = demo::kDiagnoses[i % demo::kDiagnoses.size()].toString();
        r.doctor = demo::doctorName(int(i % demo::kDoctors.size()));
        r.patientId = patientIds[i];
        r.officeId = officeId;
        r.deleted = r.manuallyBillable = r.isFollowUp = r.urgent = r.imported = false;
        r.dismissedPatientDiffKeys = {};
        prescriptions.push_back(std::move(r));
    }
    std::exception_ptr error;
    try {
        for (const auto& r : co_await entities.addAll(std::move(prescriptions)))
            if (r.patientId && r.id) assign(map, *r.patientId, *r.id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        failed(u"⚠️ Demo-Rezepte nicht angelegt: "_qs, error);
        map.clear();
    }
    co_return map;
}

QCoro::Task<void> DemoDataSeeder::seedAppointments(qint64 officeId, std::vector<qint64> therapistIds,
                                                   std::vector<qint64> patientIds, PrescriptionMap prescriptions) {
    if (therapistIds.empty() || patientIds.empty()) co_return;
    if (prescriptions.empty()) {
        debugLog(
            u"❌ Demo-Daten: keine Rezepte vorhanden — Termine wären nicht speicherbar (appointment.prescription_id ist NOT NULL)."_qs);
        co_return;
    }
    auto& entities = m_registry.get<UniversalEntityService>();
    std::vector<Appointment> live;
    std::set<qint64> series;
    for (const auto& p : co_await entities.getAll<Prescription>())
        if (p.id && isStatutorySeries(p)) series.insert(*p.id);
    for (auto& a : co_await entities.getAll<Appointment>())
        if (!a.deleted && !(a.prescriptionId && series.count(*a.prescriptionId))) live.push_back(std::move(a));

    const Timestamp now = Clock::now();
    const QDate day = today();
    const QDate monday = day.addDays(-(day.dayOfWeek() - 1));
    const std::size_t P = patientIds.size();
    const std::size_t T = therapistIds.size();
    std::vector<Appointment> built;
    auto appointment = [&](qint64 patient, qint64 therapist, qint64 prescription, Timestamp start, QString status) {
        Appointment a;
        a.patientId = patient;
        a.therapistId = therapist;
        a.prescriptionId = prescription;
        a.officeId = officeId;
        a.start = start;
        a.end = start.addMicros(60 * kMinute);
        a.status = std::move(status);
        a.type = u"physiotherapie"_qs;
        a.nonBillable = a.homeVisit = a.blocker = a.deleted = false;
        built.push_back(std::move(a));
    };

    std::size_t j = 0;
    for (int d = -7; d <= 13; ++d) {
        const QDate date = monday.addDays(d);
        if (date.dayOfWeek() >= 6) continue;
        for (std::size_t k = 0; k < T; ++k) {
            const bool even = k % 2 == 0;
            if (!even && date.dayOfWeek() == 5) continue;
            const std::array<int, 3> hours = even ? std::array<int, 3>{9, 11, 14} : std::array<int, 3>{11, 13, 16};
            for (std::size_t l = 0; l < 2; ++l, ++j) {
                const std::size_t position = j % P;
                const auto prescription = lookup(prescriptions, patientIds[position]);
                if (isCompletedIndex(int(position)) || !prescription) continue;
                const Timestamp start = at(date, hours[(j + l) % 3], even ? 0 : 30);
                const bool over = start.addMicros(60 * kMinute) < now;
                appointment(patientIds[position], therapistIds[k], *prescription, start,
                            over ? u"completed"_qs : u"planned"_qs);
            }
        }
    }
    for (std::size_t n = 0; n < demo::kCompletedPositions.size(); ++n) {
        const std::size_t c = std::size_t(demo::kCompletedPositions[n]);
        if (c >= P) continue;
        const auto prescription = lookup(prescriptions, patientIds[c]);
        if (!prescription) continue;
        const std::size_t m = n % T;
        for (int back : {55, 48, 41, 34})
            appointment(patientIds[c], therapistIds[m], *prescription, at(monday.addDays(-back), m % 2 == 0 ? 10 : 11),
                        u"completed"_qs);
    }

    // Appointments in the practice that are not among these are its own: nothing is added. Those of a run
    // cut short (today) are: the missing ones follow.
    const auto key = [](const Appointment& a) {
        return std::tuple(a.patientId, a.therapistId, a.start.micros());
    };
    std::set<std::tuple<qint64, qint64, qint64>> planned, there;
    for (const auto& a : built) planned.insert(key(a));
    for (const auto& a : live) {
        if (!planned.count(key(a))) co_return;
        there.insert(key(a));
    }
    std::erase_if(built, [&](const Appointment& a) { return there.count(key(a)) > 0; });

    constexpr std::size_t kBlock = 20;
    std::size_t stored = there.size();
    const std::size_t total = built.size() + there.size();
    for (std::size_t first = 0; first < built.size(); first += kBlock) {
        std::vector<Appointment> block(built.begin() + first, built.begin() + std::min(built.size(), first + kBlock));
        const std::size_t size = block.size();
        std::exception_ptr error;
        try {
            const std::size_t added = (co_await entities.addAll(std::move(block))).size();
            stored += added;
            if (added < size) ++m_failedWrites;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Termine (Block ab "_qs + QString::number(first) + u") nicht angelegt: "_qs, error);
    }
    const QString tried = QString::number(total);
    if (stored > 0)
        debugLog(u"✅ Demo-Daten: "_qs + QString::number(stored) + u" von "_qs + tried + u" Terminen angelegt."_qs);
    else
        debugLog(u"❌ Demo-Daten: KEIN einziger Termin angelegt ("_qs + tried +
                 u" versucht) — Kalender bleibt leer."_qs);
}

QCoro::Task<void> DemoDataSeeder::seedPrescriptionTreatments(PrescriptionMap prescriptions,
                                                             std::vector<Treatment> treatments) {
    if (prescriptions.empty() || treatments.empty()) co_return;
    bool linked = false;
    try {
        linked = !(co_await m_registry.get<db::PrescriptionTreatmentDao>().getAll()).empty();
    } catch (...) {
        // A failed check counts as no links.
    }
    if (linked) co_return;
    auto kg = std::find_if(treatments.begin(), treatments.end(),
                           [](const Treatment& t) { return t.shortName && *t.shortName == u"KG"; });
    const Treatment& treatment = kg != treatments.end() ? *kg : treatments.front();
    if (!treatment.id) co_return;
    std::vector<IdPair> pairs;
    for (const auto& [patient, prescription] : prescriptions) pairs.push_back({prescription, *treatment.id});
    std::exception_ptr error;
    try {
        co_await m_registry.get<UniversalAssociationService>()
            .addAssociations<PrescriptionTreatment, Prescription, Treatment>(std::move(pairs));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) failed(u"⚠️ Demo-Rezept-Behandlungen nicht angelegt: "_qs, error);
}

QCoro::Task<void> DemoDataSeeder::seedConsents(qint64 officeId, std::vector<qint64> patientIds) {
    if (patientIds.empty()) co_return;
    auto& entities = m_registry.get<UniversalEntityService>();
    const QStringList kinds = {u"datenschutz"_qs, u"einwilligung"_qs};
    bool present = false;
    try {
        for (const auto& s : co_await entities.getAll<PatientSignature>())
            if (!s.deleted && kinds.contains(s.documentType)) present = true;
    } catch (...) {
        // A failed check counts as none.
    }
    if (present) co_return;

    OfficeSettingsWriter office(entities, m_registry.get<db::OfficeDao>(), m_registry.get<OfficeService>());
    const auto practice = co_await office.getOffice();
    const auto documents = co_await entities.getAll<OfficeDocument>();
    if (!m_hooks.documentVersionOf) {
        failed(u"⚠️ Demo-Einwilligungen nicht angelegt: keine Dokumentversion verfügbar"_qs);
        co_return;
    }
    std::map<QString, QString> versions;
    for (const auto& kind : kinds) versions[kind] = m_hooks.documentVersionOf(kind, documents, practice);

    const QDate day = today();
    std::vector<PatientSignature> signatures;
    for (std::size_t j = 0; j < patientIds.size(); ++j) {
        if (j % 3 == 0) continue;
        for (const auto& kind : kinds) {
            PatientSignature s;
            s.officeId = officeId;
            s.patientId = patientIds[j];
            s.documentType = kind;
            s.documentVersion = versions[kind];
            s.storagePath = QString();
            s.signedAt = Timestamp::localMidnight(day.addDays(-qint64(j % 30)));
            s.createdAt = Clock::nowUtc();
            s.deleted = false;
            signatures.push_back(std::move(s));
        }
    }
    if (signatures.empty()) co_return;
    std::exception_ptr error;
    try {
        co_await entities.addAll(std::move(signatures));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) failed(u"⚠️ Demo-Einwilligungen nicht angelegt: "_qs, error);
}

QCoro::Task<void> DemoDataSeeder::seedInvoices(qint64 officeId, std::vector<qint64> patientIds,
                                               PrescriptionMap prescriptions, std::vector<Treatment> treatments) {
    if (patientIds.empty() || prescriptions.empty()) co_return;
    auto& entities = m_registry.get<UniversalEntityService>();
    std::vector<Invoice> live;
    for (auto& i : co_await entities.getAll<Invoice>())
        if (!i.deleted && i.id) live.push_back(std::move(i));

    std::map<qint64, QString> names;
    for (const auto& p : co_await entities.getAll<Patient>())
        if (p.id) names[*p.id] = (p.firstName + u' ' + p.lastName).trimmed();
    const qint64 price = treatments.empty() ? 3500 : treatments.front().priceCents;
    const QString text = treatments.empty() ? u"Krankengymnastik (KG)"_qs : treatments.front().name;

    std::vector<std::pair<qint64, qint64>> invoiced;  // patient, prescription
    for (std::size_t i = 0; i < patientIds.size() && invoiced.size() < 9; ++i) {
        if (isCompletedIndex(int(i))) continue;
        if (const auto prescription = lookup(prescriptions, patientIds[i]))
            invoiced.emplace_back(patientIds[i], *prescription);
    }
    const QDate day = today();
    const std::array<QString, 3> statuses = {u"paid"_qs, u"issued"_qs, u"draft"_qs};
    // Each invoice is written as a draft, then given its lines, its status and its number (below).
    std::vector<Invoice> planned;
    std::vector<QString> statusOf;  // by position in `planned`
    for (std::size_t i = 0; i < invoiced.size(); ++i) {
        Invoice inv;
        inv.status = u"draft"_qs;
        const bool draft = statuses[i % 3] == u"draft";
        inv.createdAt = at(day.addDays(-4 * qint64(i)), 10);
        statusOf.push_back(statuses[i % 3]);
        if (!draft) inv.issuedAt = inv.createdAt;
        inv.payerType = m_scope == InsuranceScope::statutoryOnly ? u"insurance"_qs : u"self_pay"_qs;
        inv.type = u"prescription"_qs;
        inv.currency = u"EUR"_qs;
        inv.totalCents = 2 * price;
        inv.patientId = invoiced[i].first;
        inv.prescriptionId = invoiced[i].second;
        inv.officeId = officeId;
        inv.deleted = false;
        planned.push_back(std::move(inv));
    }

    // Invoices in the practice that are not among these (patient and creation time) are its own: nothing is
    // added. Those of a run cut short (today) are completed.
    const auto positionOf = [&planned](const Invoice& inv) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < planned.size(); ++i)
            if (planned[i].patientId == inv.patientId && planned[i].createdAt.micros() == inv.createdAt.micros()) return i;
        return std::nullopt;
    };
    std::vector<std::optional<Invoice>> written(planned.size());
    for (const auto& inv : live) {
        const auto i = positionOf(inv);
        if (!i) co_return;
        written[*i] = inv;
    }
    std::vector<Invoice> missing;
    for (std::size_t i = 0; i < planned.size(); ++i)
        if (!written[i]) missing.push_back(planned[i]);
    if (!missing.empty()) {
        std::exception_ptr error;
        try {
            for (auto& inv : co_await entities.addAll(std::move(missing)))
                if (const auto i = positionOf(inv); i && inv.id) written[*i] = std::move(inv);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            failed(u"⚠️ Demo-Rechnungen nicht angelegt: "_qs, error);
            co_return;
        }
    }

    // Lines first (they change only on drafts), then the status, then the public number as the program
    // gives it when an invoice is issued: from the practice's counter, which moves on.
    auto& children = m_registry.get<UniversalOneToManyService>();
    auto& numbers = m_registry.get<InvoiceNumberService>();
    std::map<qint64, QString> numberOf;  // by invoice id
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!written[i]) {
            ++m_failedWrites;
            continue;
        }
        const Invoice& inv = *written[i];
        if (inv.publicInvoiceNumber && !inv.publicInvoiceNumber->isEmpty()) numberOf[*inv.id] = *inv.publicInvoiceNumber;
        InvoiceItem line;
        line.invoiceId = *inv.id;
        line.officeId = officeId;
        line.description = text;
        line.quantity = 1;
        line.unitPriceCents = line.totalCents = price;
        line.createdAt = inv.createdAt;
        line.deleted = false;
        std::exception_ptr error;
        try {
            if ((co_await children.getAllForParent<InvoiceItem>(*inv.id)).empty() &&
                co_await children.replaceAllForParent(std::vector<InvoiceItem>{line, line}, *inv.id,
                                                      std::vector<InvoiceItem>{}) != UpdateResult::Updated)
                ++m_failedWrites;
            if (statusOf[i] != u"draft") {
                if (inv.status == u"draft" &&
                    !co_await entities.updateFields<Invoice>(*inv.id, Json{{"status", statusOf[i].toStdString()}}))
                    ++m_failedWrites;
                if (!numberOf.count(*inv.id)) {
                    if (const auto number = co_await numbers.assign(*inv.id)) numberOf[*inv.id] = *number;
                    else ++m_failedWrites;
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Rechnungspositionen nicht angelegt: "_qs, error);
    }

    std::set<qint64> received;  // invoices with their receipt
    for (const auto& b : co_await entities.getAll<BankTransaction>())
        if (!b.deleted && b.matchedInvoiceId) received.insert(*b.matchedInvoiceId);
    const Timestamp now = Clock::now();
    std::vector<BankTransaction> receipts;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!written[i] || statusOf[i] != u"paid" || received.count(*written[i]->id)) continue;
        const Invoice& inv = *written[i];
        const auto number = numberOf.find(*inv.id);
        const std::optional<QString> publicNumber =
            number != numberOf.end() ? std::optional<QString>(number->second) : std::nullopt;
        BankTransaction b;
        b.createdAt = b.updatedAt = Clock::nowUtc();
        b.externalId = b.hash = u"demo-"_qs + QString::number(*inv.id);
        b.matchedInvoiceId = inv.id;
        b.matchedPublicInvoiceNumber = publicNumber;
        b.matchingStatus = u"matched"_qs;
        b.amount = double(inv.totalCents) / 100.0;
        b.currency = u"EUR"_qs;
        b.purpose = u"Rechnung "_qs + publicNumber.value_or(QString::number(*inv.id));
        b.bookingText = u"Gutschrift"_qs;
        const auto name = names.find(inv.patientId);
        b.counterpartyName = name != names.end() && !name->second.isEmpty() ? name->second : u"Patient"_qs;
        b.bookingDate = b.valueDate = paymentDate(inv.createdAt, now);
        b.deleted = false;
        b.officeId = officeId;
        receipts.push_back(std::move(b));
    }
    if (!receipts.empty()) {
        std::exception_ptr error;
        try {
            co_await entities.addAll(std::move(receipts));
        } catch (...) {
            error = std::current_exception();
        }
        if (error) failed(u"⚠️ Demo-Kontoeingänge nicht angelegt: "_qs, error);
    }
}

QCoro::Task<void> DemoDataSeeder::seedWaitlist(qint64 officeId, std::vector<qint64> patientIds,
                                               std::vector<qint64> therapistIds) {
    if (patientIds.size() < 3) co_return;
    auto& entities = m_registry.get<UniversalEntityService>();
    for (const auto& w : co_await entities.getAll<WaitlistEntry>())
        if (!w.deleted) co_return;
    std::vector<WaitlistEntry> entries;
    for (std::size_t i = 0; i < demo::kWaitlist.size(); ++i) {
        const auto& t = demo::kWaitlist[i];
        WaitlistEntry e;
        e.createdAt = Clock::now().toLocal();
        e.officeId = officeId;
        e.patientId = patientIds[patientIds.size() - 1 - i];
        if (!therapistIds.empty()) e.preferredTherapistId = therapistIds[i % therapistIds.size()];
        e.urgency = t.urgency.toString();
        e.durationDays = 14;
        e.appointmentMinutes = t.minutes;
        e.note = t.note.toString();
        e.availabilityText = t.availability.toString();
        e.availabilitySlots = u"[]"_qs;
        e.deleted = false;
        entries.push_back(std::move(e));
    }
    std::exception_ptr error;
    try {
        co_await entities.addAll(std::move(entries));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) failed(u"⚠️ Demo-Warteliste nicht angelegt: "_qs, error);
}

}  // namespace halvex
