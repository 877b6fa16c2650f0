// The differences between a prescription and the patient record, and the queue the view model's writes
// run on.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_test_harness.h"

#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"

#include <gtest/gtest.h>

namespace halvex::prescription_detail_test {
namespace {

// Runs a table of prescriptions against one patient record, then checks the helpers that turn a
// difference into a written value and an updated patient.
TEST(PrescriptionDetailViewModelTest, TheDifferencesToThePatientRecord) {
    Patient patient = patientRecord();
    patient.houseNumber = u"12a"_qs;
    patient.street.reset();
    patient.birthDate = Timestamp::localFromParts(QDate(1980, 5, 4), QTime(0, 0));
    // change edits a row that starts out without differences. keys and patientVals are the
    // expected result, paired by position.
    struct Case {
        const char* name;
        std::function<void(Prescription&)> change;
        std::vector<QString> keys;
        std::vector<QString> patientVals;
    };
    const Case cases[] = {
        {"trimmed equal texts", [](Prescription& r) { r.patientHouseNumber = u" 12a "_qs; }, {}, {}},
        {"letter case counts", [](Prescription& r) { r.patientHouseNumber = u"12A"_qs; }, {u"house_number"_qs}, {u"12a"_qs}},
        {"an empty prescription value is never offered",
         [](Prescription& r) { r.firstName = u"  "_qs, r.lastName.reset(), r.patientCity = QString(); }, {}, {}},
        {"the patient lacks the street", [](Prescription& r) { r.patientStreet = u"Lindenweg"_qs; }, {u"street"_qs}, {u"–"_qs}},
        {"same birth date at another time of day",
         [](Prescription& r) { r.birthDate = Timestamp::localFromParts(QDate(1980, 5, 4), QTime(13, 30)); }, {}, {}},
        {"another birth date", [](Prescription& r) { r.birthDate = Timestamp::localMidnight(QDate(1980, 5, 5)); },
         {u"birth_date"_qs}, {u"04.05.1980"_qs}},
        {"dismissed keys stay hidden",
         [](Prescription& r) { r.lastName = u"Weiß"_qs, r.patientZipCode = u"10115"_qs, r.dismissedPatientDiffKeys = {u"last_name"_qs}; },
         {u"zip"_qs}, {u"79098"_qs}},
        {"all in table order",
         [](Prescription& r) {
             // The fields are set as city, first name, zip, while the expected order is first
             // name, zip, city. The result therefore follows the table of differences and not the
             // order of assignment.
             r.patientCity = u"Berlin"_qs, r.firstName = u"Johanna"_qs, r.patientZipCode = u"10115"_qs;
         },
         {u"first_name"_qs, u"zip"_qs, u"city"_qs}, {u"Jo"_qs, u"79098"_qs, u"Freiburg"_qs}},
    };
    for (const Case& c : cases) {
        // Names and house number are copied from the patient so that each case shows only the
        // differences its own change makes.
        Prescription r = storedRow(50);
        r.firstName = patient.firstName, r.lastName = patient.lastName, r.patientHouseNumber = u"12a"_qs;
        c.change(r);
        const auto diffs = patientDiffs(patient, r);
        std::vector<QString> keys, vals;
        for (const auto& d : diffs) keys.push_back(d.key), vals.push_back(d.patientVal);
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(vals, c.patientVals) << c.name;
        // The count and the yes/no answer have to agree with the list in every case, dismissed
        // keys included.
        EXPECT_EQ(patientDiffCount(patient, r), int(c.keys.size())) << c.name;
        EXPECT_EQ(hasPatientDiffs(patient, r), !c.keys.empty()) << c.name;
    }

    // What a take-over writes, and the patient it gives.
    Prescription r = storedRow(50);
    // The birth date travels as local ISO text with milliseconds, and patientWithField below has
    // to read the same text back to the same midnight.
    r.birthDate = Timestamp::localMidnight(QDate(1979, 12, 31));
    r.patientStreet = u" Lindenweg "_qs;
    EXPECT_EQ(prescriptionValueForKey(u"birth_date"_qs, r), u"1979-12-31T00:00:00.000"_qs);
    // Surrounding spaces are ignored when comparing but kept when taking over.
    EXPECT_EQ(prescriptionValueForKey(u"street"_qs, r), u" Lindenweg "_qs);  // untrimmed
    // A known key without a value and an unknown key give the same empty result, which applyFields
    // skips.
    EXPECT_EQ(prescriptionValueForKey(u"city"_qs, r), std::nullopt);
    EXPECT_EQ(prescriptionValueForKey(u"email"_qs, r), std::nullopt);
    const Patient born = patientWithField(patient, u"birth_date"_qs, u"1979-12-31T00:00:00.000"_qs);
    EXPECT_EQ(born.birthDate, Timestamp::localMidnight(QDate(1979, 12, 31)));
    EXPECT_EQ(patientWithField(patient, u"email"_qs, u"x"_qs), patient);
    EXPECT_EQ(withLocationFromFields(patient, Json{{"zip", "10115"}, {"location", "52.53,13.38"}}).location, u"52.53,13.38"_qs);
    // Only the location is taken from the fields: zip 10115 differs from the patient's 79098, yet
    // the patient comes back unchanged.
    EXPECT_EQ(withLocationFromFields(patient, Json{{"zip", "10115"}}), patient);
    // Existing keys keep their place, new ones follow in order, and the repeated city and street
    // are added once at most.
    EXPECT_EQ(mergedDismissedKeys({u"zip"_qs, u"city"_qs}, {u"city"_qs, u"street"_qs, u"street"_qs}),
              (QStringList{u"zip"_qs, u"city"_qs, u"street"_qs}));
}

// Checks that an operation starts only after the one before it has ended, and that a failing one
// does not hold up the rest.
TEST(PrescriptionDetailViewModelTest, TheWriteQueueRunsOperationsOneAfterAnother) {
    WriteQueue queue;
    QStringList log;
    // Each operation waits for its own gate; the gates open in another order than the queue's.
    std::map<QString, Stream<int>> gates{{u"a"_qs, {}}, {u"b"_qs, {}}, {u"c"_qs, {}}};
    // The name is captured by value because op has returned by the time a queued operation runs.
    // The log and the gates are shared by reference and outlive the queue's work.
    const auto op = [&](QString name) {
        return [&, name]() -> QCoro::Task<void> {
            log << name + u" start"_qs;
            co_await gates[name].first();
            log << name + u" end"_qs;
            // The throw comes after the log entry, so "b end" appears even though b fails.
            if (name == u"b") throw std::runtime_error("b failed");
        };
    };
    // The tasks are not awaited here. The first operation starts within run itself, while b and c
    // only wait and count as pending.
    auto a = queue.run(op(u"a"_qs));
    auto b = queue.run(op(u"b"_qs));
    auto c = queue.run(op(u"c"_qs));
    EXPECT_EQ(queue.pending(), 3);
    EXPECT_EQ(log, QStringList{u"a start"_qs});
    // The event is lost for c, which is why the gate is opened a second time further down.
    gates[u"c"_qs].add(1);  // nobody listens yet: c has not started
    EXPECT_EQ(log, QStringList{u"a start"_qs});
    gates[u"a"_qs].add(1);
    ASSERT_TRUE(spinUntil([&] { return log.size() == 3; }, 20000));
    EXPECT_EQ(log, (QStringList{u"a start"_qs, u"a end"_qs, u"b start"_qs}));
    gates[u"b"_qs].add(1);
    // Five entries mean that "b end" and "c start" have been added, so c has started after b's
    // exception and now waits at its gate.
    ASSERT_TRUE(spinUntil([&] { return log.size() == 5; }, 20000));
    gates[u"c"_qs].add(1);
    ASSERT_TRUE(spinUntil([&] { return queue.pending() == 0; }, 20000));
    EXPECT_EQ(log, (QStringList{u"a start"_qs, u"a end"_qs, u"b start"_qs, u"b end"_qs, u"c start"_qs, u"c end"_qs}));
    await(std::move(a));
    EXPECT_THROW(await(std::move(b)), std::runtime_error);  // its own caller sees the failure; c ran all the same
    await(std::move(c));
}

}  // namespace
}  // namespace halvex::prescription_detail_test
