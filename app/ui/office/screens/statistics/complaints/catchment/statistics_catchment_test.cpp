// The catchment map's figures over the encrypted cache: the selection's patients by place, and the
// practice's position from its postcode (a recorded lookup).
#include "ui/office/screens/statistics/statistics_test_harness.h"

namespace halvex {
namespace {

using namespace halvex::test;

// Stands in for the backend lookup and records what was asked. The function from fn() keeps a
// pointer to this object, so the Lookup must outlive the view model that uses it.
struct Lookup {
    std::vector<QString> zips;
    std::map<QString, Json> rows;
    Stream<bool> gate;
    bool hold = false;
    bool fail = false;
    std::function<QCoro::Task<Json>(QString)> fn() {
        return [this](QString zip) -> QCoro::Task<Json> {
            // Recorded before the wait and the failure, so a call that hangs or throws is counted
            // too.
            zips.push_back(zip);
            if (hold) co_await gate.first();
            if (fail) throw std::runtime_error("offline");
            // The rows are read after the gate opens, so a test can still set the answer while the
            // call waits. An unknown postcode gives an empty list, not an error.
            const auto it = rows.find(zip);
            co_return it == rows.end() ? Json::array() : it->second;
        };
    }
};

// The patients differ in id, gender and location alone. The insert is awaited, so they are stored
// before appointments refer to them.
void addLocatedPatients(Practice& f, const std::vector<std::tuple<qint64, const char*, std::optional<QString>>>& specs) {
    std::vector<Patient> rows;
    for (const auto& [id, gender, location] : specs) {
        Patient p;
        p.id = id, p.officeId = 1, p.firstName = u"Vorname"_qs, p.lastName = u"Nachname"_qs, p.gender = QString::fromUtf8(gender);
        p.location = location;
        rows.push_back(p);
    }
    await(f.db->patientsDao().insertAll(rows));
}

// Patients 1 and 2 share a place written in two ways, and 3 has its own. The locations of 4 to 6
// have too many parts or lie out of range, and 7 has none.
TEST(StatisticsCatchmentTest, PatientsOfTheSelectionGatherByPlace) {
    Practice f;
    addLocatedPatients(f, {{1, "female", u"48.1,11.5"_qs},
                           {2, "male", u" 48.100000, 11.500000 "_qs},
                           {3, "female", u"47.99,7.85"_qs},
                           {4, "female", u"1,2,3"_qs},
                           {5, "female", u"91,0"_qs},
                           {6, "female", u"0,-181"_qs},
                           {7, "female", std::nullopt}});
    for (qint64 id = 1; id <= 7; ++id) f.addAppointment(id, at(kToday.addDays(-int(id))));
    f.addAppointment(1, at(kToday.addDays(-9)));  // a second appointment adds no weight
    auto vm = f.open();
    // Appointments reach the view model asynchronously, so the points may be read only once all 8
    // are there, seven from the loop and one extra.
    ASSERT_TRUE(spinUntil([&] { return vm->activeAppointments().size() == 8; }));

    const std::vector<StatisticsPatientHeatPoint> points = vm->patientHeatPoints();
    ASSERT_EQ(points.size(), 2u);
    // Three patients with a usable place give a total of 3; a higher sum would mean a bad location
    // or the second appointment was counted.
    EXPECT_EQ(points[0].weight + points[1].weight, 3.0);
    const auto munich = std::find_if(points.begin(), points.end(), [](const auto& p) { return p.latitude == 48.1; });
    ASSERT_NE(munich, points.end());
    EXPECT_EQ(munich->weight, 2.0);
    EXPECT_EQ(munich->longitude, 11.5);
    const QVariantMap before = vm->catchmentMap();
    EXPECT_TRUE(before.value(u"hasPoints"_qs).toBool());

    // A gender filter draws another heat layer over the same map.
    vm->selectGender(StatisticsGender::male);
    // Patient 2 is the only man, so the place he shares with patient 1 drops from weight 2 to 1.
    const QVariantMap men = vm->catchmentMap();
    ASSERT_EQ(men.value(u"points"_qs).toList().size(), 1);
    EXPECT_EQ(men.value(u"points"_qs).toList()[0].toMap().value(u"weight"_qs).toDouble(), 1.0);
    EXPECT_NE(men.value(u"heatKey"_qs), before.value(u"heatKey"_qs));
    EXPECT_EQ(men.value(u"mapKey"_qs), before.value(u"mapKey"_qs));
    // No lookup has set a position here, so the key spells out the fallback.
    EXPECT_EQ(before.value(u"mapKey"_qs).toString(), u"einzugsgebiet-48.775845-9.182932");

    // No patient has this gender, which covers the empty selection.
    vm->selectGender(StatisticsGender::diverse);
    EXPECT_FALSE(vm->catchmentMap().value(u"hasPoints"_qs).toBool());
}

TEST(StatisticsCatchmentTest, ThePracticeMovesWithAPostcodeThatTheTableHolds) {
    Practice f;
    Lookup lookup;
    // Latitude as text and longitude as a number exercise both forms that realOf reads.
    lookup.rows[demo::kPracticeZip.toString()] = Json::array({{{"latitude", "47.9959"}, {"longitude", 7.8494}}});
    lookup.rows[u"10115"_qs] = Json::array({{{"latitude", 52.532}, {"longitude", 13.3849}}});
    lookup.rows[u"20095"_qs] = Json::array({{{"latitude", 53.55}, {"longitude", 10.0}}, {{"latitude", 53.56}, {"longitude", 10.1}}});
    lookup.rows[u"50667"_qs] = Json::array({{{"latitude", "nördlich"}, {"longitude", 6.95}}});
    StatisticsViewModel::Dependencies deps = f.deps();
    deps.lookupZip = lookup.fn();
    auto vm = std::make_unique<StatisticsViewModel>(std::move(deps));
    vm->attachContext(&f.screen);
    // Attaching alone must trigger the lookup, and the next check shows that it ran exactly once.
    ASSERT_TRUE(spinUntil([&] { return vm->officeLocation().has_value(); }));
    EXPECT_EQ(lookup.zips, std::vector<QString>{demo::kPracticeZip.toString()});
    EXPECT_DOUBLE_EQ(vm->officeLocation()->lat, 47.9959);
    const QString freiburg = vm->catchmentMap().value(u"mapKey"_qs).toString();
    EXPECT_EQ(freiburg, u"einzugsgebiet-47.9959-7.8494");

    // Writes the office under the same id, so the view model learns of the new postcode through
    // the database as it would in use.
    const auto moveTo = [&](const QString& zip) {
        Office o;
        o.id = 1, o.name = demo::kPracticeName.toString(), o.zip = zip;
        await(f.db->officeDao().insertAll({o}));
    };
    // Unknown, ambiguous, unreadable, failing or malformed postcodes keep the position; only five
    // digits are looked up.
    for (const QString& zip : {u"99999"_qs, u"20095"_qs, u"50667"_qs, u"7909' OR zip <> '"_qs, u"1011"_qs, u""_qs}) {
        SCOPED_TRACE(zip.toStdString());
        // Taken before the move, so that a lookup started by it shows up as a difference.
        const std::size_t asked = lookup.zips.size();
        moveTo(zip);
        ASSERT_TRUE(spinUntil([&] { return vm->officeZip() == zip; }));
        // Lets a finished lookup deliver its answer; without this the position could look
        // unchanged merely because nothing had run yet.
        QCoreApplication::processEvents();
        // 99999, 20095 and 50667 add one lookup each, the other three none. The size test comes
        // first, so the empty postcode is never indexed.
        EXPECT_EQ(lookup.zips.size(), asked + (zip.size() == 5 && zip[0].isDigit() ? 1 : 0));
        EXPECT_DOUBLE_EQ(vm->officeLocation()->lat, 47.9959);
    }
    lookup.fail = true;
    moveTo(u"10115"_qs);
    // The position is not meant to change, so the recorded postcode is the sign that the failing
    // lookup has started.
    ASSERT_TRUE(spinUntil([&] { return lookup.zips.back() == u"10115"; }));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(vm->officeLocation()->lat, 47.9959);

    // An answer for a postcode the practice has left again is dropped.
    lookup.fail = false;
    // Answers now wait at the gate while the practice moves on from 79098 to 10117.
    lookup.hold = true;
    moveTo(u"79098"_qs);
    moveTo(u"10117"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->officeZip() == u"10117"; }));
    // Set while the call is held; a latitude of 1.0 could come only from the outdated answer, so
    // it would be noticed at once.
    lookup.rows[u"79098"_qs] = Json::array({{{"latitude", 1.0}, {"longitude", 1.0}}});
    lookup.gate.add(true);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(vm->officeLocation()->lat, 47.9959);

    lookup.hold = false;
    // The postcode that failed earlier now succeeds, which shows that a failed lookup does not
    // block a later one and that mapKey follows the position.
    moveTo(u"10115"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->officeLocation()->lat == 52.532; }));
    EXPECT_EQ(vm->catchmentMap().value(u"mapKey"_qs).toString(), u"einzugsgebiet-52.532-13.3849");
}

}  // namespace
}  // namespace halvex
