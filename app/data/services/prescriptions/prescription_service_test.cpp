// The prescription read service over a seeded, encrypted local database: the one shared replaying list,
// its rebuild after the sync engine's teardown, the per-id stream, and the differences of the two joins.
#include "data/services/prescriptions/prescription_service.h"

#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/backend_client.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "test_support/db_fixture.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_crash_reporter.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The service takes references to the base's entity, association and details services. Base
// classes are built before members and destroyed after them, so these references hold for the
// service's whole life. Were the sync services turned into members, they would have to stand above
// it.
struct LocalPractice : LocalSyncServices {
    PrescriptionServiceImpl service{entities, links, details};
};

// Builds a complete row, so inserting an id a second time rewrites it. The delete and restore test
// relies on that: prescription(1, true) turns the live row into a deleted one and prescription(1)
// brings it back.
Prescription prescription(qint64 id, bool deleted = false) {
    Prescription p;
    p.id = id, p.officeId = 7, p.patientId = 10, p.deleted = deleted;
    p.createdAt = Timestamp::localFromParts(QDate(2026, 3, 1), QTime(9, 0));
    p.numberOfAppointments = 6;
    return p;
}

// The deleted flag matters to the joins: a treatment row with it set counts as missing, just like
// an id that was never inserted.
Treatment treatment(qint64 id, const char16_t* name, bool deleted = false) {
    Treatment t;
    t.id = id, t.name = QString::fromUtf16(name), t.officeId = 7, t.duration = 20, t.deleted = deleted;
    return t;
}

// The first three numbers are easy to swap: link(2, 1, 1, 10) is link 2, from prescription 1 to
// treatment 1, with 10 prescribed.
PrescriptionTreatment link(qint64 id, qint64 prescriptionId, qint64 treatmentId, qint64 count) {
    PrescriptionTreatment l;
    l.id = id, l.officeId = 7, l.prescriptionId = prescriptionId, l.treatmentId = treatmentId, l.count = count;
    l.createdAt = Timestamp::localFromParts(QDate(2026, 3, 1), QTime(9, 0));
    return l;
}

// The id also sets the day, 2 March 2026 plus id days, so ascending ids are ascending starts:
// appointment 1 is on 3 March and appointment 8 on 10 March. Id order and time order therefore
// agree in the expected lists. Without a prescriptionId the appointment belongs to no
// prescription.
Appointment appointment(qint64 id, std::optional<qint64> prescriptionId, const char16_t* status = u"planned",
                        bool deleted = false) {
    Appointment a;
    a.id = id, a.patientId = 10, a.therapistId = 1, a.officeId = 7, a.prescriptionId = prescriptionId;
    a.start = Timestamp::localFromParts(QDate(2026, 3, 2).addDays(id), QTime(9, 0));
    a.end = Timestamp::fromMicros(a.start.micros() + 30 * 60'000'000LL, false);
    a.status = QString::fromUtf16(status);
    a.deleted = deleted;
    return a;
}

// The practice of the cases: 1 two treatments (links in the reverse of catalogue order), 2 two links to
// one treatment, 3 links to a deleted and a missing treatment, 4 deleted, 5 nothing linked.
void seed(db::AppDatabase& d) {
    await(d.treatmentDao().insertAll({treatment(1, u"Krankengymnastik"), treatment(2, u"Manuelle Therapie"),
                                      treatment(3, u"Fango", true)}));
    await(d.prescriptionDao().insertAll(
        {prescription(1), prescription(2), prescription(3), prescription(4, true), prescription(5)}));
    // Links 3 and 4 both join prescription 2 to treatment 1, with 6 and then 10, so the later
    // count can be told from the earlier one. Link 5 points at the deleted treatment 3 and link 6
    // at 99, which is never inserted. Link 7 hangs on the deleted prescription 4.
    await(d.prescriptionTreatmentDao().insertAll({link(1, 1, 2, 6), link(2, 1, 1, 10), link(3, 2, 1, 6),
                                                  link(4, 2, 1, 10), link(5, 3, 3, 4), link(6, 3, 99, 2),
                                                  link(7, 4, 1, 6)}));
    // Prescription 1 gets a planned, a cancelled and a deleted appointment. The other three must
    // turn up nowhere: 4 names the unknown prescription 99, 5 names none and 6 names the deleted
    // prescription 4.
    await(d.appointmentDao().insertAll({appointment(1, 1), appointment(2, 1, u"canceledByPatient"),
                                        appointment(3, 1, u"planned", true), appointment(4, 99), appointment(5, std::nullopt),
                                        appointment(6, 4)}));
}

// Keeps the values a stream delivers, in order. The callback stores this, so a Recorder has to
// stay at the address where it was built.
template <typename T>
struct Recorder {
    // Has to be declared before sub: listen can deliver a replayed value while sub is still being
    // initialised, and the callback then pushes into this vector.
    std::vector<T> values;
    Subscription sub;
    explicit Recorder(const Stream<T>& s) : sub(s.listen([this](const T& v) { values.push_back(v); })) {}
};

// Keeps order and repeats, so a comparison also checks the sequence and a treatment listed twice.
// The ids are dereferenced unchecked, which needs rows that have one.
std::vector<qint64> ids(const std::vector<Treatment>& list) {
    std::vector<qint64> out;
    for (const auto& t : list) out.push_back(*t.id);
    return out;
}
std::vector<qint64> ids(const std::vector<Appointment>& list) {
    std::vector<qint64> out;
    for (const auto& a : list) out.push_back(*a.id);
    return out;
}
// The result points into the passed list and is valid as long as that list's elements are. It is
// null for an id that is not there, which the callers either test or rule out through the seed.
const PrescriptionWithDetails* find(const std::vector<PrescriptionWithDetails>& list, qint64 id) {
    for (const auto& p : list)
        if (p.prescription.id == id) return &p;
    return nullptr;
}

// The steps build on each other: first the keep-alive alone, then a late listener beside it, then
// the teardown with both still attached. The listener counts are exact, so a further listener on
// shared would change the expected numbers.
TEST(PrescriptionService, OneSharedReplayingListUntilTheSyncEngineTearsDown) {
    LocalPractice f;
    seed(*f.db);
    auto shared = f.service.observePrescriptionsWithDetails();
    // Streams come back by value, so two handles are compared by their state, which is the same
    // for handles to one stream.
    EXPECT_EQ(shared.state(), f.service.observePrescriptionsWithDetails().state());
    EXPECT_EQ(shared.listenerCount(), 1u);  // the keep-alive alone, however often it is asked for

    // The keep-alive runs the join while nobody listens: the list stands ready.
    ASSERT_TRUE(spinUntil([&] { return shared.lastValue().has_value(); }));
    // A copy, because empty below keeps a pointer into it while later changes replace the stream's
    // last value.
    const auto list = *shared.lastValue();
    std::vector<qint64> prescriptionIds;
    for (const auto& p : list) prescriptionIds.push_back(*p.prescription.id);
    EXPECT_EQ(prescriptionIds, (std::vector<qint64>{1, 2, 3, 5}));  // the deleted one is left out
    EXPECT_EQ(ids(find(list, 1)->appointments), (std::vector<qint64>{1, 2}));  // cancelled stays, deleted goes
    const auto* empty = find(list, 5);
    EXPECT_TRUE(empty->appointments.empty() && empty->treatments.empty() && empty->treatmentCounts.empty());

    // Two changes; a late listener gets only the latest list, then the following ones.
    await(f.db->appointmentDao().insertAll({appointment(7, 5)}));
    // Waiting here before the second insert makes the stream pass through two separate lists.
    // Without the wait both rows could arrive in one list, and the single replayed value would
    // prove nothing about older ones being dropped.
    ASSERT_TRUE(spinUntil([&] { return find(*shared.lastValue(), 5)->appointments.size() == 1; }));
    await(f.db->appointmentDao().insertAll({appointment(8, 5)}));
    ASSERT_TRUE(spinUntil([&] { return find(*shared.lastValue(), 5)->appointments.size() == 2; }));
    Recorder<PrescriptionService::List> late(shared);
    // Checked without spinning: the replay happens inside listen, before the Recorder's
    // constructor returns.
    ASSERT_EQ(late.values.size(), 1u);
    EXPECT_EQ(ids(find(late.values[0], 5)->appointments), (std::vector<qint64>{7, 8}));
    // Appointment 8 is written again with its deleted flag set, which takes the list of
    // prescription 5 from two appointments back to one.
    await(f.db->appointmentDao().insertAll({appointment(8, 5, u"planned", true)}));
    ASSERT_TRUE(spinUntil([&] { return late.values.size() == 2; }));
    EXPECT_EQ(ids(find(late.values[1], 5)->appointments), (std::vector<qint64>{7}));

    // After the teardown the old join keeps its keep-alive until the next call, which builds a new one.
    f.entities.disposeStreams();
    f.links.disposeStreams();
    // The two are the keep-alive and late.
    EXPECT_EQ(shared.listenerCount(), 2u);
    auto rebuilt = f.service.observePrescriptionsWithDetails();
    EXPECT_NE(rebuilt.state(), shared.state());
    EXPECT_EQ(shared.listenerCount(), 1u);  // only the late listener: the old keep-alive is cancelled
    EXPECT_EQ(rebuilt.state(), f.service.observePrescriptionsWithDetails().state());
    Recorder<PrescriptionService::List> fresh(rebuilt);
    ASSERT_TRUE(spinUntil([&] { return !fresh.values.empty(); }));
    // The seed's five prescriptions less the deleted one.
    EXPECT_EQ(fresh.values.back().size(), 4u);
}

// Reads the same seeded rows through the shared list and through the stream by id, and compares
// both with a table that has one expectation for each join. A change to one join that is meant to
// reach the other has to change both columns.
TEST(PrescriptionService, TheTwoJoinsDifferInFourCases) {
    LocalPractice f;
    seed(*f.db);
    Recorder<PrescriptionService::List> all(f.service.observePrescriptionsWithDetails());
    ASSERT_TRUE(spinUntil([&] { return !all.values.empty(); }));
    using Ids = std::vector<qint64>;
    struct Case {
        const char* name;
        qint64 id;
        // None and an empty list mean different things: prescription 4 is absent, while
        // prescription 3 is present without treatments.
        std::optional<std::vector<qint64>> listTreatments;  // none: not in the list
        std::map<qint64, qint64> listCounts;
        std::optional<std::vector<qint64>> singleTreatments;  // none: null emitted
        std::map<qint64, qint64> singleCounts;
    };
    // Prescription 3 shows the widest gap. Links 5 and 6 lead to treatments the join cannot find,
    // so the list drops them with their counts, while the single join keeps 4 for treatment 3 and
    // 2 for treatment 99 beside an empty treatment list.
    const std::vector<Case> cases = {
        {"order of the treatments: links, catalogue", 1, Ids{2, 1}, {{1, 10}, {2, 6}}, Ids{1, 2}, {{1, 10}, {2, 6}}},
        {"two links to one treatment: twice, once; the later count", 2, Ids{1, 1}, {{1, 10}}, Ids{1}, {{1, 10}}},
        {"links to a deleted and a missing treatment", 3, Ids{}, {}, Ids{}, {{3, 4}, {99, 2}}},
        {"a deleted prescription", 4, std::nullopt, {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays valid even if another list arrives while the loop spins: when values grows, its
        // inner vectors are moved, and a moved std::vector keeps its elements where they are.
        const auto* inList = find(all.values.back(), c.id);
        // An ASSERT, since the lines below dereference listTreatments whenever the prescription
        // was found.
        ASSERT_EQ(inList != nullptr, c.listTreatments.has_value());
        if (inList) {
            EXPECT_EQ(ids(inList->treatments), *c.listTreatments);
            EXPECT_EQ(inList->treatmentCounts, c.listCounts);
        }
        // The stream handle is a temporary that ends with this statement; from here on the values
        // come through the subscription alone.
        Recorder<std::optional<PrescriptionWithDetails>> one(f.service.observePrescriptionWithDetailsById(c.id));
        ASSERT_TRUE(spinUntil([&] { return !one.values.empty(); }));
        const auto& single = one.values.back();
        ASSERT_EQ(single.has_value(), c.singleTreatments.has_value());
        if (single) {
            EXPECT_EQ(ids(single->treatments), *c.singleTreatments);
            EXPECT_EQ(single->treatmentCounts, c.singleCounts);
            // The joins do not differ in appointments, so the list serves as the expectation here.
            EXPECT_EQ(ids(single->appointments), inList ? ids(inList->appointments) : std::vector<qint64>{});
        }
    }
    // An appointment of no live prescription belongs to none.
    for (const auto& p : all.values.back())
        for (const auto& a : p.appointments) EXPECT_NE(a.prescriptionId, 99);
}

// One subscription runs through all the changes, so null is an ordinary value and not the end of
// the stream.
TEST(PrescriptionService, OnePrescriptionStreamFollowsDeleteAndRestore) {
    LocalPractice f;
    seed(*f.db);
    auto byId = f.service.observePrescriptionWithDetailsById(1);
    EXPECT_NE(byId.state(), f.service.observePrescriptionWithDetailsById(1).state());  // a new stream per call
    Recorder<std::optional<PrescriptionWithDetails>> one(byId);
    ASSERT_TRUE(spinUntil([&] { return !one.values.empty(); }));
    ASSERT_TRUE(one.values.back().has_value());
    EXPECT_EQ(ids(one.values.back()->appointments), (std::vector<qint64>{1, 2}));

    await(f.db->treatmentDao().insertAll({treatment(2, u"Manuelle Therapie", true)}));
    // The predicate waits for a state and not for a number of values, so extra values in between
    // do no harm. The optional is tested before it is dereferenced.
    ASSERT_TRUE(spinUntil([&] { return one.values.back() && ids(one.values.back()->treatments) == std::vector<qint64>{1}; }));

    await(f.db->prescriptionDao().insertAll({prescription(1, true)}));
    ASSERT_TRUE(spinUntil([&] { return !one.values.back().has_value(); }));
    await(f.db->prescriptionDao().insertAll({prescription(1)}));
    ASSERT_TRUE(spinUntil([&] { return one.values.back().has_value(); }));
    // Treatment 2 is still deleted at this point, yet its count of 6 is there, because the counts
    // come from the links and link 1 was never touched.
    EXPECT_EQ(one.values.back()->treatmentCounts, (std::map<qint64, qint64>{{1, 10}, {2, 6}}));

    // A missing prescription gives null as its first value.
    Recorder<std::optional<PrescriptionWithDetails>> missing(f.service.observePrescriptionWithDetailsById(404));
    ASSERT_TRUE(spinUntil([&] { return !missing.values.empty(); }));
    // Looks at the first value, not the last: a listener learns at once that the id is unknown and
    // is not left waiting.
    EXPECT_FALSE(missing.values.front().has_value());
}

// Nothing is seeded. The join must still emit, otherwise a listener could not tell an empty
// practice from one that is still loading.
TEST(PrescriptionService, AnEmptyCacheGivesAnEmptyList) {
    LocalPractice f;
    Recorder<PrescriptionService::List> all(f.service.observePrescriptionsWithDetails());
    ASSERT_TRUE(spinUntil([&] { return !all.values.empty(); }));
    EXPECT_TRUE(all.values.front().empty());
}

}  // namespace
}  // namespace halvex
