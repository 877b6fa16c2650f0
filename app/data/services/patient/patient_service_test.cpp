// The patient read service over a fresh encrypted cache: the shared replaying list and its rebuild after
// the sync engine's teardown, the single-patient stream, the join's rules and the postal-code helpers.
#include "data/services/patient/patient_service.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/di/service_registry.h"
#include "test_support/local_sync_services.h"
#include "test_support/test_util.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The fixed "now" of these tests; inHours counts from it.
const Timestamp kNow = Timestamp::localFromParts(QDate(2026, 3, 13), QTime(12, 0));

// First name and practice are the same for all patients, so a test's order depends on what it
// passes in: last name, appointments and id.
Patient patient(qint64 id, const char16_t* last, std::optional<qint64> therapistId = std::nullopt) {
    Patient p;
    p.id = id, p.officeId = 7, p.firstName = u"Vorname"_qs, p.lastName = QString::fromUtf16(last);
    p.therapistId = therapistId;
    return p;
}

Therapist therapist(qint64 id, bool active = true, bool deleted = false) {
    Therapist t;
    t.id = id, t.officeId = 7, t.firstName = u"Eva"_qs, t.lastName = u"Schäfer"_qs, t.active = active, t.deleted = deleted;
    return t;
}

// Lasts 30 minutes, which is 1,800,000,000 microseconds. The therapist is 1 whatever the patient's
// own therapist is, so a joined therapist cannot have come from the appointment by accident.
Appointment appointment(qint64 id, qint64 patientId, Timestamp start, const char16_t* status = u"planned",
                        bool deleted = false) {
    Appointment a;
    a.id = id, a.patientId = patientId, a.therapistId = 1, a.officeId = 7;
    a.start = start, a.end = start.addMicros(30LL * 60 * 1000000);
    a.status = QString::fromUtf16(status), a.deleted = deleted;
    return a;
}

// The cast comes first because one hour is 3,600,000,000 microseconds, more than a 32-bit int
// holds. A negative count gives a time in the past.
Timestamp inHours(int h) { return kNow.addMicros(qint64(h) * 3600 * 1000000); }

// Reads the id without a check, so each patient in the list must have one.
std::vector<qint64> ids(const std::vector<PatientWithDetails>& list) {
    std::vector<qint64> out;
    for (const auto& p : list) out.push_back(*p.patient.id);
    return out;
}
// Returns a reference into the list it was given, so that list must outlive the result. A missing
// id throws, which fails the test instead of comparing against some other patient.
const PatientWithDetails& find(const std::vector<PatientWithDetails>& list, qint64 id) {
    for (const auto& p : list)
        if (p.patient.id == id) return p;
    throw std::logic_error("missing");
}

TEST(PatientServiceJoin, NextAppointmentTherapistAndListOrder) {
    const std::vector<Patient> patients = {
        patient(1, u"Zander", 1), patient(2, u"Ärmel", 2),   patient(3, u"adler", 3), patient(4, u"Berg"),
        patient(5, u"Zoll", 1),   patient(6, u"Ernst", 99),  patient(7, u"Frei", 1),  patient(8, u"Gold", 1),
    };
    // 2 is inactive (still joined), 3 deleted (not in the live list the engine hands out), a later 1 replaces
    // the earlier one.
    Therapist replaced = therapist(1);
    // Same id as the last therapist in the list but another name, so the name shows which of the
    // two a join picked.
    replaced.lastName = u"Alt"_qs;
    const std::vector<Therapist> therapists = {replaced, therapist(2, false), therapist(1)};
    const std::vector<Appointment> appointments = {
        appointment(10, 5, inHours(48)),  appointment(11, 5, inHours(24)), appointment(12, 5, inHours(24)),  // tie: first met
        appointment(13, 4, inHours(1), u"requested"), appointment(14, 7, kNow),                               // exactly now
        appointment(15, 8, inHours(-1)), appointment(16, 8, inHours(5), u"planned", true),                    // past, deleted
        appointment(17, 1, inHours(72)), appointment(18, 2, inHours(72)),
    };
    const auto list = joinPatientsWithDetails(patients, therapists, appointments, kNow);

    // Appointment 10 at +48 h gives way to 11 at +24 h, while 12 with the same start does not
    // displace 11: a later entry has to start strictly earlier to win.
    EXPECT_EQ(find(list, 5).nextAppointment->id, 11);
    // Patients 3 and 6 have no appointment at all. Patient 4's is merely requested, 7's starts
    // exactly now and so is not after now, and 8 has a past one and a deleted one.
    for (qint64 none : {3, 4, 6, 7, 8}) EXPECT_FALSE(find(list, none).nextAppointment) << none;
    EXPECT_EQ(find(list, 1).therapist->lastName, u"Schäfer"_qs);
    EXPECT_EQ(find(list, 2).therapist->id, 2);  // inactive, still shown
    EXPECT_FALSE(find(list, 3).therapist);      // not a live therapist
    EXPECT_FALSE(find(list, 4).therapist);
    EXPECT_FALSE(find(list, 6).therapist);
    // With a next appointment first by its start (equal starts by name: "zander" before "ärmel", code
    // units); then by lower-cased last name, an umlaut after z.
    EXPECT_EQ(ids(list), (std::vector<qint64>{5, 1, 2, 3, 4, 6, 7, 8}));
    // Without appointments the lower-cased last name alone decides: "ahrens", "zett", "özdemir",
    // since ö is code unit 246 and z is 122. A locale-aware comparison would put Özdemir before
    // zett.
    const auto byName = joinPatientsWithDetails({patient(1, u"Özdemir"), patient(2, u"zett"), patient(3, u"Ahrens")}, {},
                                                {}, kNow);
    EXPECT_EQ(ids(byName), (std::vector<qint64>{3, 2, 1}));

    // One patient: the first therapist of the id, the earliest planned appointment after now.
    const auto one = joinPatientWithDetails(patients[4], therapists, appointments, kNow);
    EXPECT_EQ(one->therapist->lastName, u"Alt"_qs);
    EXPECT_EQ(one->nextAppointment->id, 11);
    EXPECT_FALSE(joinPatientWithDetails(std::nullopt, therapists, appointments, kNow));
    // Index 3 is patient 4, whose single appointment is requested. The result itself is present;
    // just its next appointment is empty.
    EXPECT_FALSE(joinPatientWithDetails(patients[3], therapists, appointments, kNow)->nextAppointment);
}

TEST(PatientServiceJoin, CopyWithKeepsTheNextAppointmentAndANullTherapistKeepsTheOld) {
    PatientWithDetails d{.patient = patient(1, u"Alt", 1), .therapist = therapist(1),
                         .nextAppointment = appointment(5, 1, inHours(3))};
    // No therapist is passed here, so the old one stays. A caller therefore cannot clear the
    // therapist by leaving the argument out.
    const auto same = d.copyWith(patient(1, u"Neu", 1));
    EXPECT_EQ(same.patient.lastName, u"Neu"_qs);
    EXPECT_EQ(same.therapist->id, 1);
    EXPECT_EQ(same.nextAppointment->id, 5);
    EXPECT_EQ(d.copyWith(patient(1, u"Neu", 2), therapist(2)).therapist->id, 2);
}

// The base is constructed before the member, so entities, details and client exist when the
// service receives them, and the service is destroyed before they are.
struct LocalPractice : LocalSyncServices {
    PatientServiceImpl service{entities, details, client};
};

TEST(PatientService, OneSharedReplayingListUntilTheSyncEngineTearsDown) {
    ScopedFixedClock clock(kNow);
    LocalPractice f;
    // Therapist 2 is marked deleted and is patient 2's therapist, which sets up the check that a
    // deleted therapist is not joined.
    await(f.db->therapistDao().insertAll({therapist(1), therapist(2, true, true)}));
    await(f.db->patientsDao().insertAll({patient(1, u"Wagner", 1), patient(2, u"Becker", 2)}));
    await(f.db->appointmentDao().insertAll({appointment(10, 1, inHours(2))}));

    auto shared = f.service.observePatientsWithDetails();
    // Equal states mean that both calls handed out the same underlying stream, not two that happen
    // to emit alike.
    EXPECT_EQ(shared.state(), f.service.observePatientsWithDetails().state());
    std::vector<PatientService::List> seen;
    Subscription sub = shared.listen([&](const PatientService::List& l) { seen.push_back(l); });
    ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }));
    // Becker sorts before Wagner by name, but Wagner has the planned appointment at +2 h and so
    // comes first.
    EXPECT_EQ(ids(seen.back()), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(find(seen.back(), 1).nextAppointment->id, 10);
    EXPECT_FALSE(find(seen.back(), 2).therapist);  // its therapist is deleted

    // "Now" is read per emission: once the appointment has begun, the next change drops it.
    clock.set(inHours(3));
    // The clock now stands at +3 h, past the start of appointment 10 at +2 h. Inserting a patient
    // supplies the change that makes the list be joined again.
    await(f.db->patientsDao().insertAll({patient(3, u"Adler")}));
    ASSERT_TRUE(spinUntil([&] { return seen.back().size() == 3; }));
    // Nobody has a next appointment any more, so the names decide: adler, becker, wagner.
    EXPECT_EQ(ids(seen.back()), (std::vector<qint64>{3, 2, 1}));
    EXPECT_FALSE(find(seen.back(), 1).nextAppointment);

    // A late listener gets the current list at once.
    std::optional<PatientService::List> late;
    Subscription lateSub = shared.listen([&](const PatientService::List& l) { late = l; });
    // There is no waiting between listen and this check, so the replay has to happen inside listen
    // itself.
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->size(), 3u);

    // After the teardown the next call builds a new stream over the new patient stream.
    f.entities.disposeStreams();
    auto rebuilt = f.service.observePatientsWithDetails();
    // The old stream is still held here, so the comparison is between two streams that both exist.
    EXPECT_NE(rebuilt.state(), shared.state());
    EXPECT_EQ(rebuilt.state(), f.service.observePatientsWithDetails().state());
    std::optional<PatientService::List> fresh;
    Subscription freshSub = rebuilt.listen([&](const PatientService::List& l) { fresh = l; });
    ASSERT_TRUE(spinUntil([&] { return fresh.has_value(); }));
    // The three patients come from the database, which the teardown of the streams leaves filled.
    EXPECT_EQ(fresh->size(), 3u);
}

TEST(PatientService, OnePatientIsNoneWhileMissingOrDeleted) {
    ScopedFixedClock clock(kNow);
    LocalPractice f;
    await(f.db->therapistDao().insertAll({therapist(1)}));
    auto stream = f.service.observePatientWithDetailsById(1);
    EXPECT_NE(stream.state(), f.service.observePatientWithDetailsById(1).state());  // a new one per call
    std::vector<std::optional<PatientWithDetails>> seen;
    Subscription sub = stream.listen([&](const std::optional<PatientWithDetails>& v) { seen.push_back(v); });
    ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }));
    // A missing patient is reported as an empty value and not by silence, so a screen can tell
    // "none" from "still loading".
    EXPECT_FALSE(seen.back());

    await(f.db->patientsDao().insertAll({patient(1, u"Wagner", 1)}));
    // Patient and appointments are written separately, so a value with the patient but no
    // appointment may come in between; the wait below asks for both.
    await(f.db->appointmentDao().insertAll(
        {appointment(10, 1, inHours(5)), appointment(11, 1, inHours(2), u"requested"), appointment(12, 1, inHours(4))}));
    ASSERT_TRUE(spinUntil([&] { return seen.back() && seen.back()->nextAppointment; }));
    // Appointment 11 at +2 h is the earliest but only requested. Of the planned ones, 12 at +4 h
    // comes before 10 at +5 h.
    EXPECT_EQ(seen.back()->nextAppointment->id, 12);
    EXPECT_EQ(seen.back()->therapist->id, 1);

    Patient deleted = patient(1, u"Wagner", 1);
    deleted.deleted = true;
    // Inserting the same id again replaces the stored row, so this marks the patient as deleted.
    await(f.db->patientsDao().insertAll({deleted}));
    ASSERT_TRUE(spinUntil([&] { return !seen.back(); }));
}

TEST(PatientService, AFailingGeocodeCallGivesNone) {
    LocalPractice f;  // its backend address answers nobody
    EXPECT_EQ(await(f.service.geocodeZip(u"80331"_qs)), std::nullopt);
}

TEST(PatientService, NeedsZipGeocodingForNewOrChangedCodesOnly) {
    Patient known = patient(1, u"Wagner");
    known.zip = u"80331"_qs, known.location = u"48.13,11.57"_qs;
    Patient noLocation = known;
    // A location of nothing but blanks counts as none, so an unchanged postal code is looked up
    // again.
    noLocation.location = u"  "_qs;
    struct Case {
        const Patient* patient;
        std::optional<QString> zip;
        bool needed;
    };
    // A usable code is exactly five ASCII digits once trimmed: four digits, a trailing letter and
    // full-width digits are refused. A known patient needs a lookup when the trimmed code differs
    // from the stored one or the location is blank.
    const std::vector<Case> cases = {
        {nullptr, u" 80331 "_qs, true},      {nullptr, u"8033"_qs, false},     {nullptr, u"80331a"_qs, false},
        {nullptr, std::nullopt, false},      {nullptr, u"８０３３１"_qs, false}, {&known, u"80331"_qs, false},
        {&known, u" 80331"_qs, false},       {&known, u"80333"_qs, true},      {&noLocation, u"80331"_qs, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needsZipGeocoding(c.patient, c.zip), c.needed) << c.zip.value_or(u"<none>"_qs).toStdString();
}

// Answers every postal code with a fixed text and records what it was asked.
struct FixedGeocoder : PatientService {
    // Empty stands for a lookup that found nothing.
    std::optional<QString> answer;
    std::vector<QString> asked;
    Stream<List> observePatientsWithDetails() override { return {}; }
    Stream<std::optional<PatientWithDetails>> observePatientWithDetailsById(qint64) override { return {}; }
    QCoro::Task<std::optional<QString>> geocodeZip(QString zip) override {
        asked.push_back(zip);
        // Returns a copy, so the same answer serves further calls until a test changes it.
        co_return std::optional<QString>(answer);
    }
};

TEST(PatientService, AddsTheLocationOnlyForAZipInTheFields) {
    ServiceRegistry registry;
    // Nothing registered yet: nothing is looked up.
    Json early = {{"zip", "80331"}};
    await(addGeocodedLocationToFields(early, std::nullopt, registry));
    EXPECT_FALSE(early.contains("location"));

    // The registry takes ownership and gives back a reference to the interface. The cast holds
    // because the object just registered is a FixedGeocoder, and the reference is good while the
    // registry keeps it.
    auto& geo = static_cast<FixedGeocoder&>(registry.registerSingleton<PatientService>(std::make_unique<FixedGeocoder>()));
    geo.answer = u"48.1372,11.5755"_qs;
    // The code may be a JSON number; it is turned into the text "80331" before the geocoder is
    // asked.
    Json number = {{"zip", 80331}, {"city", "München"}};
    await(addGeocodedLocationToFields(number, std::nullopt, registry));
    EXPECT_EQ(number["location"], "48.1372,11.5755");
    EXPECT_EQ(geo.asked, (std::vector<QString>{u"80331"_qs}));

    Json untouched = {{"city", "München"}, {"location", "1,2"}};
    await(addGeocodedLocationToFields(untouched, std::nullopt, registry));
    EXPECT_EQ(untouched["location"], "1,2");
    // Without a zip in the fields the geocoder is not called, so the count stays at the one
    // earlier request.
    EXPECT_EQ(geo.asked.size(), 1u);

    geo.answer = std::nullopt;  // a failed or empty lookup leaves the fields as they were
    Json failed = {{"zip", " 85221 "}, {"location", "1,2"}};
    await(addGeocodedLocationToFields(failed, std::nullopt, registry));
    EXPECT_EQ(failed["location"], "1,2");
    // The blanks are gone before the geocoder sees the code.
    EXPECT_EQ(geo.asked.back(), u"85221"_qs);
}

}  // namespace
}  // namespace halvex
